// Temporary files and free space of modFiles. Three routines report a failed system call
// themselves, in the system-error form of the standard message, and return an empty result.
#include "modFiles.h"

#include "errors/modErros.h"
#include "platform/FileSystem.h"
#include "platform/TempFiles.h"
#include "platform/Volumes.h"

#include <limits>

namespace modFiles
{

namespace
{
const QString kModulo = QStringLiteral("modFiles");

void showSystemError(const QString &rotina)
{
    modErros::MostrarErro(kModulo, rotina, QString(), true);
}
} // namespace

QString GetTempFolder()
{
    const QString rotina = QStringLiteral("GetTempFolder()");
    return modErros::PassOn(kModulo, rotina, [&] {
        const QString folder = platform::GetTempPath();
        if (!folder.isEmpty())
            return AddBackslash(folder);
        showSystemError(rotina);
        return QString();
    });
}

QString CriarNomeArquivoTemp(const QString &prefixo)
{
    const QString rotina = QStringLiteral("CriarNomeArquivoTemp()");
    return modErros::PassOn(kModulo, rotina, [&] {
        const QString folder = GetTempFolder();
        if (folder.isEmpty())
            return QString(); // the failure has been shown already
        const QString name = platform::GetTempFileName(folder, prefixo);
        if (!name.isEmpty()) {
            ApagarArquivo(name); // only the name is wanted
            return name;
        }
        showSystemError(rotina);
        return QString();
    });
}

bool ApagarArquivo(const QString &caminho)
{
    return modErros::Swallow(
        [&] {
            if (ArquivoExiste(caminho)) {
                if (!platform::ClearReadOnly(caminho) || !platform::DeleteFile(caminho))
                    modErros::RaiseOwn(modErros::PathFileAccess);
            }
            return true;
        },
        false);
}

std::int64_t GetFreeSpace(const QString &caminho)
{
    // Each step that fails is skipped; the result then stays 0.
    std::int64_t result = 0;
    QString drive = caminho;
    modErros::Ignore([&] { drive = GetDriveName(drive); });
    modErros::Ignore([&] {
        // Without a drive part, the empty text would answer for the current folder.
        const QString asked = drive.isEmpty() ? platform::nearestExistingPath(caminho) : drive;
        std::uint64_t freeBytes = 0;
        if (!platform::GetDiskFreeSpace(asked, freeBytes)) {
            showSystemError(QStringLiteral("GetFreeSpace()"));
            return;
        }
        if (freeBytes <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            result = std::int64_t(freeBytes);
    });
    return result;
}

} // namespace modFiles
