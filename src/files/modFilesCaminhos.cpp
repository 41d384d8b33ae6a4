// Path and drive helpers of modFiles: the text rules of drive, folder and file parts, and the
// two questions about a drive that go to the system.
#include "modFiles.h"

#include "errors/modErros.h"
#include "platform/FileSystem.h"
#include "platform/Volumes.h"

namespace modFiles
{

namespace
{

const QString kModulo = QStringLiteral("modFiles");

bool isDriveLetter(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    return c.unicode() < 128 && upper >= u'A' && upper <= u'Z';
}

// A server name alone ("//srv"): the last separator is the second of the two that open it.
bool isBareServer(const QString &caminho, qsizetype lastSeparator)
{
    const QString twoSeparators = QString(2, Separador());
    return lastSeparator == 1 && caminho.startsWith(twoSeparators);
}

} // namespace

QString GetDriveName(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("GetDriveName()"), [&] {
        const QChar sep = Separador();
        if (caminho.size() < 2)
            return QString();
        if (caminho.at(1) == QLatin1Char(':'))
            return isDriveLetter(caminho.at(0)) ? caminho.left(2) : QString();
        if (!caminho.startsWith(QString(2, sep)))
            return QString();
        const qsizetype s1 = caminho.indexOf(sep, 2);
        if (s1 < 0 || s1 == caminho.size() - 1)
            return QString();
        const qsizetype s2 = caminho.indexOf(sep, s1 + 1);
        if (s2 < 0)
            return caminho;
        return s2 - s1 > 1 ? caminho.left(s2) : QString(); // an empty share name is no share
    });
}

bool IsDriveReady(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("IsDriveReady()"), [&] {
        const QString drive = GetDriveName(caminho);
        if (drive.isEmpty())
            return false;
        return platform::GetFileAttributes(drive) != platform::INVALID_FILE_ATTRIBUTES;
    });
}

std::int32_t DriveType(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("DriveType()"), [&]() -> std::int32_t {
        const QString drive = GetDriveName(caminho);
        if (drive.isEmpty())
            return 0;
        switch (platform::GetDriveType(drive + Separador())) {
        case platform::DriveKind::Removable: return 1;
        case platform::DriveKind::Fixed: return 2;
        case platform::DriveKind::Remote: return 3;
        case platform::DriveKind::CdRom: return 4;
        case platform::DriveKind::RamDisk: return 5;
        default: return 0;
        }
    });
}

QString GetFolderPart(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("GetFolderPart()"), [&] {
        const qsizetype last = caminho.lastIndexOf(Separador());
        if (last >= 0)
            return isBareServer(caminho, last) ? caminho + Separador() : caminho.left(last + 1);
        // No separator: a text with a colon is taken for a drive.
        return caminho.contains(QLatin1Char(':')) ? caminho + Separador() : QString();
    });
}

QString GetFilePart(const QString &caminho)
{
    return modErros::PassOn(kModulo, QStringLiteral("GetFilePart()"), [&] {
        const qsizetype last = caminho.lastIndexOf(Separador());
        if (last >= 0)
            return isBareServer(caminho, last) ? QString() : caminho.mid(last + 1);
        return caminho.contains(QLatin1Char(':')) ? QString() : caminho;
    });
}

} // namespace modFiles
