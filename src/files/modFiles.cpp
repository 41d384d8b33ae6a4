/*
 * Checks files and folders and creates folders on top of the platform layer. The two checks read a
 * path's attributes and answer false for an empty path or unreadable attributes. They tell a
 * folder from a file by the directory bit. CriarPastas walks the path one separator at a time and
 * creates each missing folder; any error there ends it with false.
 */
#include "modFiles.h"

#include "errors/modErros.h"
#include "platform/FileSystem.h"

namespace modFiles
{

namespace
{
const QString kModulo = QStringLiteral("modFiles");
}

QChar Separador()
{
    return platform::pathSeparator();
}

bool ArquivoExiste(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("ArquivoExiste()"), [&] {
        if (caminho.isEmpty())
            return false;
        const std::uint32_t attributes = platform::GetFileAttributes(caminho);
        if (attributes == platform::INVALID_FILE_ATTRIBUTES)
            return false;
        return (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
    });
}

bool PastaExiste(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("PastaExiste()"), [&] {
        if (caminho.isEmpty())
            return false;
        const std::uint32_t attributes = platform::GetFileAttributes(caminho);
        if (attributes == platform::INVALID_FILE_ATTRIBUTES)
            return false;
        return (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
    });
}

QString AddBackslash(const QString &caminho)
{
    // A trailing separator that is already there is kept, so applying this twice still adds only
    // one.
    if (caminho.endsWith(Separador()))
        return caminho;
    return caminho + Separador();
}

bool CriarPastas(const QString &caminho)
{
    return modErros::Swallow(
        [&] {
            const QString q = AddBackslash(caminho);
            const QChar sep = Separador();
            qsizetype position = -1;
            do {
                // With "/" as separator and "/a/b", q is "/a/b/" and the prefixes are "" (the
                // root, skipped), "/a" and "/a/b". The added trailing separator makes the last
                // prefix the whole path.
                position = q.indexOf(sep, position + 1);
                const QString prefix = q.left(position);
                // A drive is never created. On POSIX an absolute path's first prefix is empty:
                // that is the root, skipped like a drive; a share ("//srv") still fails below.
                const bool isDrive = prefix.endsWith(QLatin1Char(':')) ||
                                     (sep == QLatin1Char('/') && position == 0 &&
                                      !q.startsWith(QStringLiteral("//")));
                if (!isDrive && !PastaExiste(prefix)) {
                    // Folders made before a failure are left in place.
                    if (!platform::MkDir(prefix))
                        modErros::RaiseOwn(modErros::PathFileAccess);
                }
            } while (position + 1 < q.size());
            return true;
        },
        false);
}

} // namespace modFiles
