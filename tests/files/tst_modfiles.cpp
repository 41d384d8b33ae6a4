/*
 * Tests the modFiles path helpers against a real scratch tree: whether a path is a file or a
 * folder, adding a trailing separator, and creating nested folders. initTestCase builds the tree
 * and makes it the current folder, so rows with relative paths resolve inside it. cleanupTestCase
 * puts the previous current folder back. Paths are written in Windows form and passed through
 * nativePath. `at` joins them to the scratch root. Every test depends on the folder "Windows", the
 * plain file and the dot-named file created in initTestCase.
 */
#include "errors/modErros.h"
#include "files/modFiles.h"
#include "support/AppIdentity.h"
#include "support/PathHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestModFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The current folder before initTestCase, restored in cleanupTestCase so the change does not
    // outlive this test object.
    QString m_previousCurrent;

    // Takes a relative path in Windows form, maps it through nativePath and joins it to the
    // scratch root.
    QString at(const QString &windowsForm) const
    {
        return m_root.filePath(nativePath(windowsForm));
    }

    // Creates an empty file, or truncates an existing one. QVERIFY only returns from this helper,
    // so a failure is recorded but the calling test goes on.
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
        QVERIFY(QDir(m_root.path()).mkpath(u"Windows"_s));
        touch(at(u"relatorio.rpt"_s));
        touch(at(u".oculto.txt"_s));
        m_previousCurrent = QDir::currentPath();
        // The current folder is changed last, after the fixtures exist, so the relative rows below
        // find them.
        QDir::setCurrent(m_root.path());
    }

    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }

    void existence_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<bool>("isFolder");

        // A null path counts as neither a file nor a folder.
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("file") << at(u"relatorio.rpt"_s) << true << false;
        QTest::newRow("hidden file") << at(u".oculto.txt"_s) << true << false;
        QTest::newRow("folder") << at(u"Windows"_s) << false << true;
        // A trailing separator still names the folder.
        QTest::newRow("folder with separator") << at(u"Windows\\"_s) << false << true;
        QTest::newRow("missing") << at(u"nada.rpt"_s) << false << false;
        // The asterisk is taken as a literal name, and no such file exists.
        QTest::newRow("wildcard is not expanded") << at(u"*.rpt"_s) << false << false;
        QTest::newRow("relative to the current folder") << u"relatorio.rpt"_s << true << false;
        // The trailing space makes a different name, which does not exist.
        QTest::newRow("blanks are not trimmed") << at(u"relatorio.rpt "_s) << false << false;
    }

    void existence()
    {
        QFETCH(QString, path);
        QFETCH(bool, isFile);
        QFETCH(bool, isFolder);
        // Both functions run on every row, so each row also shows that a path is never reported as
        // both a file and a folder.
        QCOMPARE(modFiles::ArquivoExiste(path), isFile);
        QCOMPARE(modFiles::PastaExiste(path), isFolder);
    }

    void addBackslash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("adds") << nativePath(u"C:\\Temp"_s) << nativePath(u"C:\\Temp\\"_s);
        QTest::newRow("keeps") << nativePath(u"C:\\Temp\\"_s) << nativePath(u"C:\\Temp\\"_s);
        // An empty path yields just the separator.
        QTest::newRow("empty") << QString() << nativePath(u"\\"_s);
    }

    void addBackslash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(modFiles::AddBackslash(path), expected);
    }

    // "A" already exists, so only B and C are created. The second call finds every level present
    // and must still return true.
    void criarPastasCreatesEveryLevel()
    {
        QVERIFY(QDir(m_root.path()).mkpath(u"A"_s));
        const QString target = at(u"A\\B\\C"_s);
        QVERIFY(modFiles::CriarPastas(target));
        QVERIFY(QFileInfo(at(u"A\\B"_s)).isDir());
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(modFiles::CriarPastas(target)); // again: nothing to create, still true
    }

    void criarPastasDoubledSeparator()
    {
        // The doubled separator leaves an empty segment between D and E. The expected result is
        // the single folder D\E.
        QVERIFY(modFiles::CriarPastas(at(u"D\\\\E"_s)));
        QVERIFY(QFileInfo(at(u"D\\E"_s)).isDir());
    }

    void criarPastasRelative()
    {
        // This path has no root, so it resolves against the current folder set in initTestCase and
        // lands under the scratch root.
        QVERIFY(modFiles::CriarPastas(nativePath(u"saida\\2010"_s)));
        QVERIFY(QFileInfo(at(u"saida\\2010"_s)).isDir());
    }

    void criarPastasFailures_data()
    {
        QTest::addColumn<QString>("path");
        // Creation must stop at relatorio.rpt because it is a file, not a folder.
        QTest::newRow("a prefix is a file") << at(u"relatorio.rpt\\sub"_s);
        QTest::newRow("a share") << nativePath(u"\\\\servidor\\share\\novo"_s);
    }

    void criarPastasFailures()
    {
        QFETCH(QString, path);
        QVERIFY(!modFiles::CriarPastas(path));
        // For both rows, nothing named after the server appears in the current folder, which is
        // the scratch root.
        QVERIFY(!QFileInfo::exists(nativePath(u"\\\\servidor"_s)));
    }

    void criarPastasRootAndDrive()
    {
        // The root already exists, so there is nothing to create and the result is true.
        QVERIFY(modFiles::CriarPastas(QDir::rootPath()));
        // A drive letter alone is skipped, never created.
        QVERIFY(modFiles::CriarPastas(u"C:"_s));
        // On POSIX, "C:" would be an ordinary relative name. This checks that no folder of that
        // name appeared in the scratch root.
        QVERIFY(!QFileInfo::exists(at(u"C:"_s)));
    }
};

QTEST_GUILESS_MAIN(TestModFiles)
#include "tst_modfiles.moc"
