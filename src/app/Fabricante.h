#pragma once

#include <QString>

// The maker's details as the About text shows them; they are kept here and nowhere else.
namespace fabricante
{

inline const QString kNome = QStringLiteral("Zarvela Informática S/S Ltda");
inline const QString kTelefone = QStringLiteral("(11) 3456-7890");
inline const QString kEmail = QStringLiteral("suporte@zarvela.com.br");
inline const QString kSite = QStringLiteral("https://www.zarvela.com.br");

} // namespace fabricante
