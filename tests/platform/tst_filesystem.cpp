/*
 * Tests the platform file-system wrappers against a temporary folder. initTestCase creates four
 * empty files, one with brackets in its name and one that starts with a dot, and a folder whose
 * name ends in .rpt. dirLookup then checks how platform::Dir matches names and wildcards,
 * attributes checks GetFileAttributes, and makeOneFolder checks MkDir's failures and the system
 * error they leave behind.
 */
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFileSystem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every path handed to the functions under test is absolute, under the temporary folder.
    QString at(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Opening a file for writing creates it empty, and each QFile closes at the end of its
        // loop pass.
        for (const QString &name : {u"vendas.rpt"_s, u"a[1].txt"_s, u".oculto.rpt"_s, u"b.txt"_s}) {
            QFile f(at(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The folder's name matches *.rpt, so the star row can show that folders are left out of
        // the lookup.
        QVERIFY(QDir(m_dir.path()).mkdir(u"pasta.rpt"_s));
    }

    void dirLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << u"vendas.rpt"_s << u"vendas.rpt"_s;
        // Lookup is case-sensitive: a name that differs only in case finds nothing.
        QTest::newRow("other case is another name") << u"Vendas.rpt"_s << QString();
        QTest::newRow("star") << u"*.rpt"_s
                              << u"vendas.rpt"_s; // not the hidden file, not the folder
        QTest::newRow("question mark") << u"v?ndas.rpt"_s << u"vendas.rpt"_s;
        QTest::newRow("brackets are plain characters") << u"a[1].txt"_s << u"a[1].txt"_s;
        // The star still works as a wildcard after brackets that are matched literally.
        QTest::newRow("brackets in a pattern") << u"a[1]*"_s << u"a[1].txt"_s;
        // A dot-file is not returned even when it is named exactly.
        QTest::newRow("hidden file") << u".oculto.rpt"_s << QString();
        QTest::newRow("folder") << u"pasta.rpt"_s << QString();
        QTest::newRow("nothing matches") << u"*.pdf"_s << QString();
    }

    void dirLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        // Dir takes a full path or pattern and returns only the bare name of the match, or an
        // empty string when nothing matches.
        QCOMPARE(platform::Dir(at(name)), found);
    }

    void attributes()
    {
        using namespace platform;
        QCOMPARE(GetFileAttributes(at(u"nada"_s)), INVALID_FILE_ATTRIBUTES);
        QVERIFY(GetFileAttributes(at(u"pasta.rpt"_s)) & FILE_ATTRIBUTE_DIRECTORY);
        QCOMPARE(GetFileAttributes(at(u"b.txt"_s)) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        // The file has no attribute set on disk, so the hidden flag can only come from the leading
        // dot in its name.
        QVERIFY(GetFileAttributes(at(u".oculto.rpt"_s)) & FILE_ATTRIBUTE_HIDDEN);
        QCOMPARE(GetFileAttributes(QString()), INVALID_FILE_ATTRIBUTES);
    }

    void makeOneFolder()
    {
        using namespace platform;
        // The order matters: the first call creates "nova", so the second must fail because it
        // already exists.
        QVERIFY(MkDir(at(u"nova"_s)));
        QVERIFY(!MkDir(at(u"nova"_s)));    // exists
        QVERIFY(!MkDir(at(u"b.txt"_s)));   // a file of that name
        QVERIFY(!MkDir(at(u"sem/pai"_s))); // parent missing
        QVERIFY(!MkDir(QString()));        // empty name
        // The error is read right after the empty-name failure, which must leave a nonzero code.
        QVERIFY(lastSystemError() != 0);
        QVERIFY(!systemErrorText(lastSystemError()).isEmpty());
        // The error text must be usable inline in a message, so no trailing newline is allowed.
        QVERIFY(!systemErrorText(lastSystemError()).endsWith(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
