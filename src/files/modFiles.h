#pragma once

#include <QString>

namespace modFiles {

// The separator every routine of this module recognises.
QChar Separador();

bool ArquivoExiste(const QString &caminho);
bool PastaExiste(const QString &caminho);
QString AddBackslash(const QString &caminho);
bool CriarPastas(const QString &caminho);

} // namespace modFiles
