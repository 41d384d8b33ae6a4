// Temporary files and free space of modFiles, against real folders: the temporary folder is
// steered through TMPDIR, system failures are real ones, and message boxes go to a fake.
#include "errors/modErros.h"
#include "files/modFiles.h"
#include "platform/MessageBox.h"
#include "support/AppIdentity.h"
#include "support/PathHelper.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Sets TMPDIR (or unsets it) for the guard's lifetime.
class ScopedTmpDir
{
public:
    // Saves whether TMPDIR was set and its value before changing it. The destructor can then tell
    // "unset" from "set to empty", which qgetenv alone cannot. When set is false, value is
    // ignored.
    explicit ScopedTmpDir(const QString &value, bool set = true)
        : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_previous(qgetenv("TMPDIR"))
    {
        if (set)
            qputenv("TMPDIR", QFile::encodeName(value));
        else
            qunsetenv("TMPDIR");
    }
    ~ScopedTmpDir()
    {
        // Restores the exact earlier state, even when the test fails partway, because the guard is
        // a local that is always destroyed.
        if (m_had)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

// Reference free space, taken straight from statvfs as blocks available to unprivileged users
// times the fragment size. For example, 1,000,000 blocks × 4096 gives 4,096,000,000 bytes. Returns
// 0 on failure, which freeSpace rejects through its expected > 0 check.
std::uint64_t statvfsFree(const QString &path)
{
    struct statvfs fs {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return 0;
    // Widened to 64 bits before multiplying, so the product cannot wrap in a narrower field type.
    return std::uint64_t(fs.f_bavail) * fs.f_frsize;
}

// The system-error form of the standard message, one box.
void verifySystemError(const platform::ScopedMessageBoxFake &boxes, int code, const QString &rotina)
{
    // Exactly one box: a repeated report would fail here.
    QCOMPARE(boxes.messages().size(), 1);
    // Only the lines from the third one on are compared, as CRLF-separated text: the error number,
    // the strerror description and the routine of origin.
    const QStringList lines = boxes.messages().first().text.split(u"\r\n"_s);
    // strerror text is in the locale encoding, hence fromLocal8Bit.
    const QString text = QString::fromLocal8Bit(std::strerror(code));
    QCOMPARE(lines.mid(2),
             (QStringList{u"Erro de API número: "_s + QString::number(code),
                          u"Descrição: '"_s + text + u"'"_s, u"Origem: modFiles."_s + rotina}));
    QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Critical);
}

} // namespace

class TestTemporarios : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_previousCurrent;

    QString at(const QString &windowsForm) const
    {
        return m_root.filePath(nativePath(windowsForm));
    }
    // The Temp folder under the scratch root. init empties it before every test, so leftover names
    // from one test cannot mask another.
    QString tempFolder() const { return at(u"Temp"_s); }

    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        useAppIdentity();
        QVERIFY(m_root.isValid());
        touch(at(u"relatorio.rpt"_s));
        // The freeSpace "drive letter" row expects GetFreeSpace to ask statvfs about this folder.
        QVERIFY(QDir(m_root.path()).mkdir(u"C:"_s)); // a drive letter is a name here on POSIX
        m_previousCurrent = QDir::currentPath();
        QDir::setCurrent(m_root.path());
    }

    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }

    // removeRecursively also returns true when the folder is absent, so this works before the
    // first test has created it.
    void init()
    {
        QDir temp(tempFolder());
        QVERIFY(temp.removeRecursively());
        QVERIFY(temp.mkpath(u"."_s));
    }

    void tempFolderFromTmpDir_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<QString>("folder");

        const QString sep = QDir::separator();
        // The expected folder always ends with a separator, whether or not TMPDIR had one.
        QTest::newRow("set") << true << tempFolder() << tempFolder() + sep;
        QTest::newRow("with its separator") << true << tempFolder() + sep << tempFolder() + sep;
        // A relative TMPDIR resolves against the current folder, the scratch root, to the same
        // Temp folder.
        QTest::newRow("relative to the current folder") << true << u"Temp"_s << tempFolder() + sep;
        QTest::newRow("missing folder is not checked")
            << true << at(u"nada"_s) << at(u"nada"_s) + sep;
        // Unset and set-but-empty both fall back to /tmp/.
        QTest::newRow("not set") << false << QString() << u"/tmp/"_s;
        QTest::newRow("empty") << true << QString() << u"/tmp/"_s;
    }

    void tempFolderFromTmpDir()
    {
        QFETCH(bool, set);
        QFETCH(QString, tmpdir);
        QFETCH(QString, folder);
        const ScopedTmpDir env(tmpdir, set);
        platform::ScopedMessageBoxFake boxes;
        QCOMPARE(modFiles::GetTempFolder(), folder);
        // A successful lookup shows no message.
        QVERIFY(boxes.messages().isEmpty());
    }

    // A folder no system call can name: the temporary folder fails, and the name after it
    // fails without a second message.
    void tempFolderFailure()
    {
        // A single 5000-character name is longer than any system call accepts, so the lookup fails
        // with ENAMETOOLONG.
        const ScopedTmpDir env(u"/"_s + QString(5000, u'a'));
        {
            platform::ScopedMessageBoxFake boxes;
            QCOMPARE(modFiles::GetTempFolder(), QString());
            verifySystemError(boxes, ENAMETOOLONG, u"GetTempFolder()"_s);
        }
        // The name routine fails through the folder lookup. The origin is still GetTempFolder()
        // and only one box appears, so no second message is added.
        platform::ScopedMessageBoxFake boxes;
        QCOMPARE(modFiles::CriarNomeArquivoTemp(u"ZVP"_s), QString());
        verifySystemError(boxes, ENAMETOOLONG, u"GetTempFolder()"_s);
    }

    void tempName_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");

        // Only the first three characters of the prefix are kept. Shorter prefixes, including an
        // empty one, are kept whole.
        QTest::newRow("first three characters") << u"ZVPrelo"_s << u"ZVP"_s;
        QTest::newRow("short prefix") << u"ab"_s << u"ab"_s;
        QTest::newRow("empty prefix") << QString() << QString();
        QTest::newRow("accents") << u"Ação"_s << u"Açã"_s;
        // The emoji takes two UTF-16 units, so cutting at three units would split it. The expected
        // start is just "ab".
        QTest::newRow("a character is never cut in half") << u"ab😀"_s << u"ab"_s;
    }

    void tempName()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        const ScopedTmpDir env(tempFolder());
        platform::ScopedMessageBoxFake boxes;

        const QString name = modFiles::CriarNomeArquivoTemp(prefix);
        QCOMPARE(modFiles::GetFolderPart(name), tempFolder() + QDir::separator());
        const QString file = modFiles::GetFilePart(name);
        QVERIFY2(file.startsWith(start) && file.endsWith(u".tmp"_s), qPrintable(file));
        // Prefix part, six more characters, then ".tmp". For "ZVP" that is 3 + 6 + 4 = 13
        // characters.
        QCOMPARE(file.size(), start.size() + 6 + 4);
        // Only a name is produced. No file is left behind, as the empty folder check below also
        // shows.
        QVERIFY(!QFileInfo::exists(name));
        QVERIFY(
            QDir(tempFolder())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(boxes.messages().isEmpty());
    }

    void tempNamesAreUnique()
    {
        const ScopedTmpDir env(tempFolder());
        QSet<QString> names;
        // Fifty calls in a row must give fifty different, non-empty names.
        for (int i = 0; i < 50; ++i)
            names.insert(modFiles::CriarNomeArquivoTemp(u"ZVP"_s));
        QCOMPARE(names.size(), 50);
        QVERIFY(!names.contains(QString()));
        QVERIFY(QDir(tempFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void tempNameFailure_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("code");

        // The rows give the errno each failure must report: ENOTDIR when a file stands where a
        // folder is needed, ENOENT when the folder is missing.
        QTest::newRow("folder is a regular file") << at(u"relatorio.rpt"_s) << u"ZVP"_s << ENOTDIR;
        QTest::newRow("folder under a regular file")
            << at(u"relatorio.rpt\\sub"_s) << u"ZVP"_s << ENOTDIR;
        QTest::newRow("missing folder") << at(u"nada"_s) << u"ZVP"_s << ENOENT;
        // The name must stay in the temporary folder.
        QTest::newRow("prefix that leaves the folder")
            << tempFolder() << nativePath(u"..\\"_s) << EINVAL;
    }

    void tempNameFailure()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, prefix);
        QFETCH(int, code);
        const ScopedTmpDir env(tmpdir);
        // A snapshot of the scratch root, compared after the call to show that a failed name
        // leaves nothing behind.
        const QStringList before = QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden);

        platform::ScopedMessageBoxFake boxes;
        // In the ".." row the folder exists, so the EINVAL comes from the prefix alone.
        QCOMPARE(modFiles::CriarNomeArquivoTemp(prefix), QString());
        verifySystemError(boxes, code, u"CriarNomeArquivoTemp()"_s);
        QCOMPARE(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    void deletes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("heldOpen");

        QTest::newRow("read-only file") << u"somente-leitura.txt"_s << true << false;
        QTest::newRow("hidden read-only file") << u".oculto.txt"_s << true << false;
        QTest::newRow("plain file") << u"comum.txt"_s << false << false;
        // POSIX lets a file held open be deleted; its data lives on until it is closed.
        QTest::newRow("file held open") << u"aberto.txt"_s << false << true;
    }

    void deletes()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(bool, heldOpen);
        const QString path = at(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In the held-open row the QFile stays open through ApagarArquivo and is closed only when
        // it goes out of scope.
        if (!heldOpen)
            file.close();
        // Drops every write bit, so deletion has to cope with protection.
        if (readOnly)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        platform::ScopedMessageBoxFake boxes;
        QVERIFY(modFiles::ApagarArquivo(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(boxes.messages().isEmpty());
    }

    void nothingToDelete()
    {
        // A missing name, an empty path and a folder all count as "nothing to delete" and return
        // true.
        QVERIFY(modFiles::ApagarArquivo(at(u"nada.txt"_s)));
        QVERIFY(modFiles::ApagarArquivo(QString()));
        QVERIFY(modFiles::ApagarArquivo(tempFolder())); // a folder is not a file
        QVERIFY(QFileInfo(tempFolder()).isDir());
    }

    // The name given goes; the file another name reaches keeps its protection.
    void deletesOneNameOnly_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("second hard link") << false;
    }

    void deletesOneNameOnly()
    {
        QFETCH(bool, symbolic);
        const QString target = at(u"alvo.txt"_s);
        touch(target);
        // The target keeps only owner read, so any clearing of its protection would show in the
        // check below.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
        const QString link = at(u"atalho.txt"_s);
        // Symbolic links go through Qt. Hard links use POSIX link(), which returns 0 on success.
        if (symbolic)
            QVERIFY(QFile::link(target, link));
        else
            QCOMPARE(
                ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
                0);

        QVERIFY(modFiles::ApagarArquivo(link));
        // exists() follows links and would also be false for a dangling link, so isSymLink checks
        // that the link itself is gone.
        QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(target).isFile());
        // A hard link shares the target's permissions, so this fails if deleting the link cleared
        // the write protection.
        QVERIFY(!(QFile::permissions(target) & QFile::WriteOwner));
        QVERIFY(QFile::remove(target));
    }

    // Files the system does not let go of, even to root: the result is false and nothing shows.
    void deleteRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("protection cannot be cleared") << u"/proc/self/status"_s;
        QTest::newRow("file cannot be deleted") << u"/proc/self/comm"_s;
    }

    void deleteRefused()
    {
        QFETCH(QString, path);
        // The rows need Linux's /proc. Elsewhere the row is skipped, not failed.
        if (!QFileInfo(path).isFile())
            QSKIP("no /proc on this system");
        platform::ScopedMessageBoxFake boxes;
        QVERIFY(!modFiles::ApagarArquivo(path));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(boxes.messages().isEmpty());
    }

    void freeSpace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("holder"); // where statvfs is asked

        QTest::newRow("test folder") << m_root.path() << m_root.path();
        QTest::newRow("a file in it") << at(u"relatorio.rpt"_s) << m_root.path();
        // A name not yet created is measured on its nearest existing folder, the scratch root.
        QTest::newRow("a name not created yet") << at(u"novo\\saida.pdf"_s) << m_root.path();
        QTest::newRow("relative to the current folder") << u"relatorio.rpt"_s << m_root.path();
        // "C:\Dados" is expected to be measured on the "C:" folder made in initTestCase.
        QTest::newRow("drive letter") << nativePath(u"C:\\Dados"_s) << at(u"C:"_s);
        // On most disks more than 2 GB are free, which a 32-bit count cannot hold.
        QTest::newRow("the test's own program folder")
            << QCoreApplication::applicationDirPath() << QCoreApplication::applicationDirPath();
    }

    void freeSpace()
    {
        QFETCH(QString, path);
        QFETCH(QString, holder);
        platform::ScopedMessageBoxFake boxes;
        const std::int64_t free = modFiles::GetFreeSpace(path);
        const std::int64_t expected = std::int64_t(statvfsFree(holder));
        QVERIFY(boxes.messages().isEmpty());
        QVERIFY(expected > 0);
        // Other programs may write in between.
        const std::int64_t margin = 64 * 1024 * 1024;
        // The two counts must agree within 64 MiB.
        QVERIFY2(std::abs(free - expected) <= margin,
                 qPrintable(u"%1 against %2"_s.arg(free).arg(expected)));
    }

    void freeSpaceFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");

        // No folder "Q:" exists under the current folder, so the lookup fails with ENOENT.
        QTest::newRow("no drive behind the letter") << nativePath(u"Q:\\Dados"_s) << ENOENT;
        QTest::newRow("under a regular file") << at(u"relatorio.rpt\\x"_s) << ENOTDIR;
        QTest::newRow("empty path") << QString() << ENOENT;
    }

    void freeSpaceFailure()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        platform::ScopedMessageBoxFake boxes;
        // Failure returns zero and reports the errno once.
        QCOMPARE(modFiles::GetFreeSpace(path), std::int64_t(0));
        verifySystemError(boxes, code, u"GetFreeSpace()"_s);
    }
};

QTEST_GUILESS_MAIN(TestTemporarios)
#include "tst_temporarios.moc"
