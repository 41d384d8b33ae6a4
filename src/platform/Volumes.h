#pragma once

#include "ScopedValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform
{

// What the system answers about the kind of a drive, with the values the original answers carry.
enum class DriveKind : std::uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The kind of the file system that holds a folder (given with its trailing separator), as the
// system reads the path: a missing folder is NoRootDir (with the last error set). The kind comes
// from the file system's type and device: network file systems (NFS, CIFS/SMB, ...) and sources
// such as "//srv/share" or "srv:/export" are Remote, ISO 9660/UDF and optical devices CdRom,
// tmpfs/ramfs RamDisk, a device the kernel flags as removable Removable, the system's pseudo
// file systems (proc, sysfs, ...) Unknown, and any other Fixed.
DriveKind GetDriveType(const QString &root);

// The rule above on its own: a file system's type, its device or source text (a device path
// already resolved to its /dev name) and the device's removable flag.
DriveKind volumeKind(const QByteArray &fileSystemType, const QString &device, bool removable);

// Bytes free for the caller on the file system that holds the path (statvfs: available blocks
// times fragment size, saturating at the largest 64-bit value). False, with the last error set,
// when the system cannot tell.
bool GetDiskFreeSpace(const QString &path, std::uint64_t &freeBytes);

// The path itself, or where it does not exist yet its nearest ancestor that does: the place
// whose file system would hold it. Any failure other than a missing name keeps the path, so the
// next system call reports it.
QString nearestExistingPath(const QString &path);

// While alive, drive-kind questions are answered by the given function instead of the system.
using DriveTypeHandler = std::function<DriveKind(const QString &root)>;
class ScopedDriveTypeFake : public ScopedValue<DriveTypeHandler>
{
public:
    explicit ScopedDriveTypeFake(DriveTypeHandler handler);
};

} // namespace platform
