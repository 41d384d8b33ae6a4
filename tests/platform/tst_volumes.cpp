/*
 * Tests the platform volume helpers. volumeKind sorts a file-system type, a device name and a
 * removable flag into a DriveKind using only those strings. GetDriveType, GetDiskFreeSpace and
 * nearestExistingPath run on real paths under a temporary folder, and lastSystemError is checked
 * after the calls that fail.
 */
#include "platform/FileSystem.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using platform::DriveKind;

// This registration lets DriveKind be a QTest data column and go into QCOMPARE.
Q_DECLARE_METATYPE(platform::DriveKind)

class TestVolumes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void kindOfFileSystem_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<DriveKind>("kind");

        QTest::newRow("local disk") << "ext4"_ba << u"/dev/sda1"_s << false << DriveKind::Fixed;
        QTest::newRow("container root")
            << "overlay"_ba << u"overlay"_s << false << DriveKind::Fixed;
        QTest::newRow("subvolume")
            << "btrfs"_ba << u"/dev/nvme0n1p2"_s << false << DriveKind::Fixed;
        QTest::newRow("USB stick") << "vfat"_ba << u"/dev/sdb1"_s << true << DriveKind::Removable;
        QTest::newRow("NFS") << "nfs4"_ba << u"srv:/export"_s << false << DriveKind::Remote;
        QTest::newRow("CIFS") << "cifs"_ba << u"//srv/dados"_s << false << DriveKind::Remote;
        QTest::newRow("SMB3") << "smb3"_ba << u"//srv/dados"_s << false << DriveKind::Remote;
        QTest::newRow("SSH through FUSE")
            << "fuse.sshfs"_ba << u"u@srv:"_s << false << DriveKind::Remote;
        // An unknown FUSE type whose device has the host:path form still counts as remote.
        QTest::newRow("unknown type from a server")
            << "fuse.outro"_ba << u"srv:/dados"_s << false << DriveKind::Remote;
        QTest::newRow("CD") << "iso9660"_ba << u"/dev/sr0"_s << true << DriveKind::CdRom;
        QTest::newRow("DVD") << "udf"_ba << u"/dev/sr0"_s << true << DriveKind::CdRom;
        // A loop device that is not removable still counts as CdRom, so the iso9660 type decides
        // here over the device name.
        QTest::newRow("image of a CD")
            << "iso9660"_ba << u"/dev/loop3"_s << false << DriveKind::CdRom;
        QTest::newRow("tmpfs") << "tmpfs"_ba << u"tmpfs"_s << false << DriveKind::RamDisk;
        QTest::newRow("ramfs") << "ramfs"_ba << u"none"_s << false << DriveKind::RamDisk;
        // ext2 is a disk file system, yet /dev/ram0 makes it a RamDisk: here the device decides
        // over the type.
        QTest::newRow("RAM block device")
            << "ext2"_ba << u"/dev/ram0"_s << false << DriveKind::RamDisk;
        QTest::newRow("proc") << "proc"_ba << u"proc"_s << false << DriveKind::Unknown;
        QTest::newRow("sysfs") << "sysfs"_ba << u"sysfs"_s << false << DriveKind::Unknown;
    }

    void kindOfFileSystem()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, device);
        QFETCH(bool, removable);
        QFETCH(DriveKind, kind);
        QCOMPARE(platform::volumeKind(type, device, removable), kind);
    }

    void kindOfRealFolders()
    {
        using platform::GetDriveType;
        // A missing folder must give NoRootDir and leave ENOENT as the last system error.
        QCOMPARE(GetDriveType(m_dir.filePath(u"nada/"_s)), DriveKind::NoRootDir);
        QCOMPARE(platform::lastSystemError(), std::uint32_t(ENOENT));
        QCOMPARE(GetDriveType(u"/proc/"_s), DriveKind::Unknown);
        // This is checked only where /dev/shm really is tmpfs, so the test still passes on
        // machines without it.
        if (QStorageInfo(u"/dev/shm"_s).fileSystemType() == "tmpfs")
            QCOMPARE(GetDriveType(u"/dev/shm/"_s), DriveKind::RamDisk);
        const bool inRam = QStorageInfo(m_dir.path()).fileSystemType() == "tmpfs";
        // The temporary folder may itself live on tmpfs, so the expected kind follows what
        // QStorageInfo reports for it.
        QCOMPARE(GetDriveType(m_dir.path() + u'/'), inRam ? DriveKind::RamDisk : DriveKind::Fixed);
    }

    void freeSpaceOfAMissingPath()
    {
        // The count starts at a nonzero value; only the successful call below is required to write
        // a positive count into it.
        std::uint64_t bytes = 7;
        QVERIFY(!platform::GetDiskFreeSpace(m_dir.filePath(u"nada"_s), bytes));
        QCOMPARE(platform::lastSystemError(), std::uint32_t(ENOENT));
        QVERIFY(platform::GetDiskFreeSpace(m_dir.path(), bytes));
        QVERIFY(bytes > 0);
    }

    void nearestExistingPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("nearest");

        const QString dir = m_dir.path();
        QTest::newRow("existing folder") << dir << dir;
        QTest::newRow("missing name") << dir + u"/novo.pdf"_s << dir;
        QTest::newRow("missing folders") << dir + u"/a/b/c/"_s << dir;
        // A relative path with no existing part climbs back to ".", the current folder.
        QTest::newRow("relative and missing") << u"nada-aqui/x"_s << u"."_s;
        // Not a missing name: left for the next call to report.
        QTest::newRow("under a file") << dir + u"/arquivo/x"_s << dir + u"/arquivo/x"_s;
        // An empty path gives an empty result rather than ".".
        QTest::newRow("empty") << QString() << QString();
    }

    void nearestExistingPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, nearest);
        // The file is created before every row, so "arquivo" exists as a plain file when the
        // "under a file" row runs.
        QFile file(m_dir.filePath(u"arquivo"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(platform::nearestExistingPath(path), nearest);
    }
};

QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_volumes.moc"
