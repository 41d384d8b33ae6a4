/*
 * Classifies the file system under a path into DriveKind values and reports free space, using
 * stat, statvfs, QStorageInfo and the kernel's sysfs removable flag. GetDriveType checks that the
 * path exists, resolves the device behind the mount and passes the type, device and removable flag
 * to volumeKind. volumeKind checks in a fixed order: network, optical, RAM, pseudo, then removable
 * or fixed. ScopedDriveTypeFake replaces the whole GetDriveType lookup for tests, though free
 * space and path lookups still use the system.
 */
#include "Volumes.h"

#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform
{

namespace
{

DriveTypeHandler g_driveType;

bool isNetworkSource(const QString &device)
{
    // SMB names its source "//server/share", NFS "server:/export".
    if (device.startsWith(QLatin1String("//")))
        return true;
    // A ":/" after at least one character, in a source not starting with '/', marks an NFS source.
    // "srv:/export" matches; "/dev/sda1" and ":/x" do not.
    const qsizetype colon = device.indexOf(QLatin1String(":/"));
    return colon > 0 && !device.startsWith(QLatin1Char('/'));
}

QString deviceName(const QString &device)
{
    // /dev/sdb1 yields "sdb1". A source outside /dev yields empty, which the name prefixes and the
    // sysfs lookup never match.
    return device.startsWith(QLatin1String("/dev/")) ? QFileInfo(device).fileName() : QString();
}

// The kernel's removable flag sits on the whole disk, so a partition asks its parent.
bool removableMedium(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString base = QLatin1String("/sys/class/block/") + name;
    // The partition's own flag file is tried first. The first file that opens decides, and only
    // the content "1" means removable.
    for (const QString &file :
         {base + QLatin1String("/removable"), base + QLatin1String("/../removable")}) {
        QFile flag(file);
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

DriveKind volumeKind(const QByteArray &fileSystemType, const QString &device, bool removable)
{
    static const QSet<QByteArray> network{
        "nfs",       "nfs4",  "cifs",       "smb3",   "smbfs",          "ncpfs",
        "afs",       "ceph",  "glusterfs",  "lustre", "fuse.glusterfs", "fuse.sshfs",
        "fuse.s3fs", "davfs", "fuse.rclone"};
    static const QSet<QByteArray> optical{"iso9660", "udf"};
    static const QSet<QByteArray> ram{"tmpfs", "ramfs", "devtmpfs"};
    static const QSet<QByteArray> pseudo{
        "proc",     "sysfs",       "cgroup", "cgroup2",   "devpts",    "securityfs", "debugfs",
        "tracefs",  "pstore",      "bpf",    "configfs",  "fusectl",   "mqueue",     "autofs",
        "efivarfs", "binfmt_misc", "nsfs",   "selinuxfs", "rpc_pipefs"};

    const QString name = deviceName(device);
    // Network is checked first, so a network source is Remote whatever its file system type.
    if (network.contains(fileSystemType) || isNetworkSource(device))
        return DriveKind::Remote;
    if (optical.contains(fileSystemType) || name.startsWith(QLatin1String("sr")) ||
        name.startsWith(QLatin1String("cdrom")))
        return DriveKind::CdRom;
    if (ram.contains(fileSystemType) || name.startsWith(QLatin1String("ram")) ||
        name.startsWith(QLatin1String("zram")))
        return DriveKind::RamDisk;
    if (pseudo.contains(fileSystemType))
        return DriveKind::Unknown;
    // The removable flag counts only after no type or name rule matched.
    return removable ? DriveKind::Removable : DriveKind::Fixed;
}

DriveKind GetDriveType(const QString &root)
{
    if (g_driveType)
        return g_driveType(root);
    const QByteArray encoded = QFile::encodeName(root);
    struct stat st {
    };
    if (encoded.isEmpty() || ::stat(encoded.constData(), &st) != 0) {
        // An empty path fails with ENOENT without calling stat.
        setLastSystemError(encoded.isEmpty() ? ENOENT : static_cast<std::uint32_t>(errno));
        return DriveKind::NoRootDir;
    }
    const QStorageInfo volume(root);
    // An invalid volume gives Unknown without setting the last error.
    if (!volume.isValid())
        return DriveKind::Unknown;
    QString device = QFile::decodeName(volume.device());
    // Resolving symlinks gives the real /dev name for the prefix checks and the sysfs lookup. If
    // resolving fails, the original device text is kept.
    const QString resolved = QFileInfo(device).canonicalFilePath(); // by-uuid and mapper links
    if (device.startsWith(QLatin1String("/dev/")) && !resolved.isEmpty())
        device = resolved;
    return volumeKind(volume.fileSystemType(), device, removableMedium(deviceName(device)));
}

bool GetDiskFreeSpace(const QString &path, std::uint64_t &freeBytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct statvfs fs {
    };
    if (encoded.isEmpty() || ::statvfs(encoded.constData(), &fs) != 0) {
        setLastSystemError(encoded.isEmpty() ? ENOENT : static_cast<std::uint32_t>(errno));
        return false;
    }
    // A zero f_frsize falls back to f_bsize.
    const std::uint64_t blockSize = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // On overflow the builtin reports true and the largest value replaces the wrapped product.
    if (__builtin_mul_overflow(std::uint64_t(fs.f_bavail), blockSize, &freeBytes))
        freeBytes = std::numeric_limits<std::uint64_t>::max();
    return true;
}

QString nearestExistingPath(const QString &path)
{
    QString current = path;
    while (!current.isEmpty()) {
        struct stat st {
        };
        // errno is read only when stat failed, because the || skips it on success.
        if (::stat(QFile::encodeName(current).constData(), &st) == 0 || errno != ENOENT)
            return current;
        const QString parent = QFileInfo(current).path();
        // The parent of "/" is "/" itself, which ends the climb. "/a/b" climbs to "/a" and then
        // "/".
        if (parent == current)
            return current;
        current = parent;
    }
    // Reached only for an empty input, which is returned unchanged.
    return path;
}

ScopedDriveTypeFake::ScopedDriveTypeFake(DriveTypeHandler handler)
    : ScopedValue(g_driveType, std::move(handler))
{
}

} // namespace platform
