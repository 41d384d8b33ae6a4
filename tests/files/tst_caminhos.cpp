// Path and drive helpers of modFiles: the text rules over Windows-form examples written in the
// platform's separator, and the two drive questions against real folders and a fake system.
#include "errors/modErros.h"
#include "files/modFiles.h"
#include "platform/FileSystem.h"
#include "platform/Volumes.h"
#include "support/AppIdentity.h"
#include "support/PathHelper.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCaminhos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Saved because initTestCase moves into the test folder and cleanupTestCase moves back.
    QString m_previousCurrent;

    // A path whose drive part is a share, written so that the system reads it as the test folder.
    QString shareFormOfTestFolder() const { return QDir::separator() + m_root.path(); }

private slots:
    void initTestCase()
    {
        useAppIdentity();
        QVERIFY(m_root.isValid());
        // On POSIX a drive letter is a name in the current folder: give "C:" something to find.
        QVERIFY(QDir(m_root.path()).mkdir(u"C:"_s));
        m_previousCurrent = QDir::currentPath();
        // Moving into the test folder lets the relative name "C:" resolve to the folder made
        // above.
        QDir::setCurrent(m_root.path());
    }

    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }

    // A drive is a letter A-Z plus a colon, with its case kept, or \\server\share with both names
    // non-empty. Anything else gives an empty string.
    void driveName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drive");

        QTest::newRow("local path") << u"C:\\Dados\\a.rpt"_s << u"C:"_s;
        QTest::newRow("drive alone keeps its case") << u"c:"_s << u"c:"_s;
        QTest::newRow("digit before the colon") << u"1:\\x"_s << QString();
        QTest::newRow("letter outside A-Z") << u"é:\\x"_s << QString();
        QTest::newRow("one character") << u"C"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("relative") << u"Dados\\a.rpt"_s << QString();
        QTest::newRow("from the root") << u"\\Dados"_s << QString();
        QTest::newRow("share path") << u"\\\\srv\\dados\\rel\\a.rpt"_s << u"\\\\srv\\dados"_s;
        QTest::newRow("share alone") << u"\\\\srv\\dados"_s << u"\\\\srv\\dados"_s;
        QTest::newRow("server and separator") << u"\\\\srv\\"_s << QString();
        QTest::newRow("bare server") << u"\\\\srv"_s << QString();
        QTest::newRow("empty share name") << u"\\\\srv\\\\x"_s << QString();
        QTest::newRow("two separators alone") << u"\\\\"_s << QString();
    }

    void driveName()
    {
        QFETCH(QString, path);
        QFETCH(QString, drive);
        // Both sides go through nativePath, so the backslash examples run with the platform's
        // separator.
        QCOMPARE(modFiles::GetDriveName(nativePath(path)), nativePath(drive));
    }

    void parts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");

        // The folder part keeps its trailing separator, and a drive alone gains one. "C:a.rpt"
        // counts entirely as a folder, while in a bare share the share name counts as the file.
        QTest::newRow("local file") << u"C:\\Dados\\a.rpt"_s << u"C:\\Dados\\"_s << u"a.rpt"_s;
        QTest::newRow("local folder") << u"C:\\Dados\\"_s << u"C:\\Dados\\"_s << QString();
        QTest::newRow("drive root") << u"C:\\"_s << u"C:\\"_s << QString();
        QTest::newRow("drive alone") << u"C:"_s << u"C:\\"_s << QString();
        QTest::newRow("drive and a name") << u"C:a.rpt"_s << u"C:a.rpt\\"_s << QString();
        QTest::newRow("from the root") << u"\\a.rpt"_s << u"\\"_s << u"a.rpt"_s;
        QTest::newRow("bare name") << u"a.rpt"_s << QString() << u"a.rpt"_s;
        QTest::newRow("relative") << u"Dados\\a.rpt"_s << u"Dados\\"_s << u"a.rpt"_s;
        QTest::newRow("share file")
            << u"\\\\srv\\dados\\a.rpt"_s << u"\\\\srv\\dados\\"_s << u"a.rpt"_s;
        QTest::newRow("share alone") << u"\\\\srv\\dados"_s << u"\\\\srv\\"_s << u"dados"_s;
        QTest::newRow("bare server") << u"\\\\srv"_s << u"\\\\srv\\"_s << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void parts()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QCOMPARE(modFiles::GetFolderPart(nativePath(path)), nativePath(folder));
        QCOMPARE(modFiles::GetFilePart(nativePath(path)), nativePath(file));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path :
             {u"C:\\Dados\\a.rpt"_s, u"C:\\Dados\\"_s, u"C:\\"_s, u"\\a.rpt"_s, u"\\"_s,
              u"Dados\\sub\\a.rpt"_s, u"\\\\srv\\dados\\rel\\a.rpt"_s, u"\\\\srv\\"_s,
              u"\\\\srv\\\\x"_s, u"C:\\A\\\\B"_s})
            QTest::newRow(qPrintable(path)) << path;
    }

    // Folder part followed by file part gives the path again wherever it has a separator and
    // is not a server name alone.
    void roundTrip()
    {
        QFETCH(QString, path);
        // Each row has a separator and is not a server name alone, which is what the round-trip
        // comment above requires.
        const QString native = nativePath(path);
        QCOMPARE(modFiles::GetFolderPart(native) + modFiles::GetFilePart(native), native);
    }

    // asksSystem false means the answer comes from the text alone, so the last system error must
    // keep the sentinel.
    void driveReady_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("asksSystem");

        QTest::newRow("relative path") << nativePath(u"Dados\\a.rpt"_s) << false << false;
        QTest::newRow("no drive behind the letter") << nativePath(u"Q:\\Dados"_s) << false << true;
        QTest::newRow("letter with a drive") << nativePath(u"C:\\Dados\\a.rpt"_s) << true << true;
        QTest::newRow("share out of reach")
            << nativePath(u"\\\\srv-inexistente\\dados\\a.rpt"_s) << false << true;
        QTest::newRow("share the system can reach")
            << shareFormOfTestFolder() + nativePath(u"\\a.rpt"_s) << true << true;
    }

    void driveReady()
    {
        QFETCH(QString, path);
        QFETCH(bool, ready);
        QFETCH(bool, asksSystem);

        // Sentinel set beforehand; if it is still there afterwards, no system call was made.
        const std::uint32_t untouched = 4242;
        platform::setLastSystemError(untouched);
        QCOMPARE(modFiles::IsDriveReady(path), ready);
        if (!asksSystem)
            QCOMPARE(platform::lastSystemError(), untouched);
    }

    void driveTypeAsksForTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root"); // empty: the system is not asked

        QTest::newRow("local path") << u"C:\\Dados\\a.rpt"_s << u"C:\\"_s;
        QTest::newRow("drive alone") << u"c:"_s << u"c:\\"_s;
        QTest::newRow("share") << u"\\\\srv\\dados\\x"_s << u"\\\\srv\\dados\\"_s;
        QTest::newRow("bare name") << u"a.rpt"_s << QString();
    }

    void driveTypeAsksForTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);

        QStringList asked;
        // The fake records each root it is asked about and answers Remote, which DriveType reports
        // as 3.
        const platform::ScopedDriveTypeFake fake([&](const QString &r) {
            asked.append(r);
            return platform::DriveKind::Remote;
        });
        const std::int32_t kind = modFiles::DriveType(nativePath(path));
        if (root.isEmpty()) {
            QVERIFY(asked.isEmpty());
            QCOMPARE(kind, 0);
        } else {
            QCOMPARE(asked, QStringList{nativePath(root)});
            QCOMPARE(kind, 3);
        }
    }

    void driveTypeTranslatesTheAnswer_data()
    {
        QTest::addColumn<quint32>("answer");
        QTest::addColumn<int>("kind");

        // System answers 2 to 6 map to one less (2 gives 1, 6 gives 5); 0, 1 and any other answer
        // give 0.
        QTest::newRow("unknown") << 0u << 0;
        QTest::newRow("no root folder") << 1u << 0;
        QTest::newRow("removable") << 2u << 1;
        QTest::newRow("fixed") << 3u << 2;
        QTest::newRow("network") << 4u << 3;
        QTest::newRow("optical") << 5u << 4;
        QTest::newRow("RAM") << 6u << 5;
        QTest::newRow("any other answer") << 7u << 0;
    }

    void driveTypeTranslatesTheAnswer()
    {
        QFETCH(quint32, answer);
        QFETCH(int, kind);
        const platform::ScopedDriveTypeFake fake(
            [&](const QString &) { return platform::DriveKind(answer); });
        QCOMPARE(modFiles::DriveType(nativePath(u"C:\\x"_s)), kind);
    }

    void driveTypeOfRealFolders()
    {
        QCOMPARE(modFiles::DriveType(nativePath(u"Q:\\Dados"_s)), 0); // nothing behind Q:
        // "C:" lies in the test folder, on a local disk or in RAM.
        const bool inRam = QStorageInfo(m_root.path()).fileSystemType() == "tmpfs";
        QCOMPARE(modFiles::DriveType(nativePath(u"C:\\Dados"_s)), inRam ? 5 : 2);
    }
};

QTEST_GUILESS_MAIN(TestCaminhos)
#include "tst_caminhos.moc"
