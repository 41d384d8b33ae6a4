/*
 * Installs the build into a scratch prefix once, then checks the installed pieces. The desktop's
 * own tools are run on them: desktop-file-validate, xmllint, update-mime-database,
 * update-desktop-database and groff. initTestCase points the XDG data variables at the prefix's
 * share folder and an empty home, so QMimeDatabase and the tools see the installed definitions.
 * tool only warns when a program is missing, and each test then fails on the empty path it gets
 * back.
 */
#include "../support/RunTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The keys of a desktop entry's main group (no localized keys, no other groups).
QHash<QString, QString> desktopEntry(const QString &path)
{
    // Reads the file line by line: a "[...]" line switches the current group, and only lines in
    // "[Desktop Entry]" are kept. Keys split at the first '=' and keep the rest, so "Exec=zvprelo
    // %f" gives "Exec" and "zvprelo %f". A later duplicate key replaces the earlier one. An
    // unreadable file gives an empty hash.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Lines before the first group header are ignored.
    bool inMain = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QStringLiteral("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

// `cmake --install` into a scratch prefix: the programs, the desktop entry, the MIME type of
// report definitions, the icons and the manual pages, checked with the desktop's own tools.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;
    // An empty home, so XDG_DATA_HOME adds nothing of the user's own.
    QTemporaryDir m_home;
    // The prefix's share folder, where the desktop files, MIME definitions, icons and manual pages
    // are installed.
    QString m_share;

    // Looks a program up in PATH and only warns if it is absent. Callers check for the empty
    // result.
    QString tool(const char *name)
    {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty())
            qWarning("%s is missing (scripts/bootstrap installs it)", name);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_home.isValid());
        m_share = m_prefix.filePath(QStringLiteral("share"));
        // The desktop's lookups see the scratch prefix first and nothing of the user's own.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // The scratch share folder comes first, ahead of the system folders, so its definitions
        // are the ones found.
        qputenv("XDG_DATA_DIRS",
                (m_share + QStringLiteral(":/usr/local/share:/usr/share")).toUtf8());
        const ToolRun install = runTool(QStringLiteral(ZV_CMAKE_COMMAND),
                                        {QStringLiteral("--install"), QStringLiteral(ZV_BUILD_DIR),
                                         QStringLiteral("--prefix"), m_prefix.path()});
        // On failure, cmake's output and errors go into the message.
        QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    }

    void installsEveryPiece_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << QStringLiteral("bin/zvprelo") << true;
        QTest::newRow("renderer") << QStringLiteral("bin/zvprelo-render") << true;
        QTest::newRow("desktop entry")
            << QStringLiteral("share/applications/zvprelo.desktop") << false;
        QTest::newRow("MIME type") << QStringLiteral("share/mime/packages/zvprelo.xml") << false;
        QTest::newRow("program icon")
            << QStringLiteral("share/icons/hicolor/scalable/apps/zvprelo.svg") << false;
        QTest::newRow("report icon")
            << QStringLiteral(
                   "share/icons/hicolor/scalable/mimetypes/application-x-zvprelo-report.svg")
            << false;
        QTest::newRow("manual page") << QStringLiteral("share/man/man1/zvprelo.1.gz") << false;
        QTest::newRow("renderer manual page")
            << QStringLiteral("share/man/man1/zvprelo-render.1.gz") << false;
        QTest::newRow("report format")
            << QStringLiteral("share/doc/zvprelo/report-format.md") << false;
    }

    void installsEveryPiece()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(m_prefix.filePath(path));
        QVERIFY2(info.isFile(), qPrintable(info.filePath()));
        // Compared both ways: the two programs must be executable and the data files must not be.
        QCOMPARE(info.isExecutable(), executable);
    }

    void desktopEntryIsValid()
    {
        const QString validator = tool("desktop-file-validate");
        QVERIFY(!validator.isEmpty());
        const QString entry = m_share + QStringLiteral("/applications/zvprelo.desktop");
        const ToolRun check = runTool(validator, {entry});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        // The validator must print nothing at all, hints included.
        QCOMPARE(check.out + check.err, QString()); // not even a hint

        const QHash<QString, QString> keys = desktopEntry(entry);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("ZV Vadared ev Erudadaza"));
        QCOMPARE(keys.value(QStringLiteral("GenericName")),
                 QStringLiteral("Visualizador de relatórios"));
        QCOMPARE(keys.value(QStringLiteral("Comment")),
                 QStringLiteral("Visualize e imprima relatórios (.rpt) e relatórios de texto"));
        // The program is given one file through %f.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("zvprelo %f"));
        const QStringList categories =
            keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("Office")));
        QVERIFY(categories.contains(QStringLiteral("Viewer")));
        const QStringList types = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'));
        QVERIFY(types.contains(QStringLiteral("application/x-zvprelo-report")));
        QVERIFY(types.contains(QStringLiteral("text/plain")));
        // The icon it names is in the theme the desktop looks in.
        QVERIFY(QFileInfo::exists(m_share + QStringLiteral("/icons/hicolor/scalable/apps/") +
                                  keys.value(QStringLiteral("Icon")) + QStringLiteral(".svg")));
    }

    // Checks that the MIME definition is well-formed XML, then that update-mime-database compiles
    // it without complaint.
    void mimeDefinitionIsValid()
    {
        const QString xmllint = tool("xmllint");
        QVERIFY(!xmllint.isEmpty());
        const ToolRun wellFormed =
            runTool(xmllint, {QStringLiteral("--noout"),
                              m_share + QStringLiteral("/mime/packages/zvprelo.xml")});
        QVERIFY2(wellFormed.exitCode == 0, qPrintable(wellFormed.err));
        // xmllint must also print no warnings.
        QCOMPARE(wellFormed.err, QString());

        // The database tool reads it as the desktop will, and says nothing about it.
        const QString update = tool("update-mime-database");
        QVERIFY(!update.isEmpty());
        const ToolRun built =
            runTool(update, {QStringLiteral("-V"), m_share + QStringLiteral("/mime")});
        QVERIFY2(built.exitCode == 0, qPrintable(built.err));
        QVERIFY2(!built.err.contains(QStringLiteral("zvprelo.xml")), qPrintable(built.err));
        // This per-type file only appears once the definition has been compiled into the database.
        QVERIFY(
            QFileInfo::exists(m_share + QStringLiteral("/mime/application/x-zvprelo-report.xml")));
    }

    void reportsOpenWithTheProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("report") << QStringLiteral("vendas.rpt")
                                << QStringLiteral("application/x-zvprelo-report");
        QTest::newRow("report, upper case")
            << QStringLiteral("VENDAS.RPT") << QStringLiteral("application/x-zvprelo-report");
        QTest::newRow("text report")
            << QStringLiteral("estoque.txt") << QStringLiteral("text/plain");
    }

    void reportsOpenWithTheProgram()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        // Built here, not in another test, so this one stands alone with -R.
        const QString mime = tool("update-mime-database");
        const QString desktop = tool("update-desktop-database");
        QVERIFY(!mime.isEmpty() && !desktop.isEmpty());
        QCOMPARE(runTool(mime, {m_share + QStringLiteral("/mime")}).exitCode, 0);
        QCOMPARE(runTool(desktop, {m_share + QStringLiteral("/applications")}).exitCode, 0);

        // MatchExtension looks at the name only, since no such file exists. The upper-case row
        // shows the pattern matches regardless of case.
        const QMimeType found =
            QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
        QCOMPARE(found.name(), type);
        if (type != QStringLiteral("text/plain")) {
            // Inheriting text/plain keeps text editors among the offered handlers.
            QVERIFY(found.inherits(QStringLiteral("text/plain"))); // editors still offer it
            QVERIFY(found.comment().contains(QStringLiteral("relatório")) ||
                    found.comment().contains(QStringLiteral("report")));
            QCOMPARE(found.iconName(), QStringLiteral("application-x-zvprelo-report"));
        }
        // The desktop's table of handlers lists the program for the type.
        QFile cache(m_share + QStringLiteral("/applications/mimeinfo.cache"));
        QVERIFY(cache.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString handlers = QString::fromUtf8(cache.readAll());
        // Looks for a line "type=" whose list, entries each ending in ';', includes
        // zvprelo.desktop. For example,
        // "application/x-zvprelo-report=other.desktop;zvprelo.desktop;" matches. The type is
        // escaped so its punctuation is matched literally.
        QVERIFY2(handlers.contains(
                     QRegularExpression(QStringLiteral("(^|\\n)%1=([^\\n]*;)?zvprelo\\.desktop;")
                                            .arg(QRegularExpression::escape(type)))),
                 qPrintable(handlers));
    }

    void manualPagesRenderInPortuguese_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("synopsis");
        QTest::newRow("zvprelo") << QStringLiteral("zvprelo")
                                 << QStringLiteral("zvprelo [arquivo]");
        QTest::newRow("zvprelo-render")
            << QStringLiteral("zvprelo-render")
            << QStringLiteral("zvprelo-render [opções] arquivo... -o saida");
    }

    void manualPagesRenderInPortuguese()
    {
        QFETCH(QString, page);
        QFETCH(QString, synopsis);
        const QString gzip = tool("gzip");
        const QString groff = tool("groff");
        QVERIFY(!gzip.isEmpty() && !groff.isEmpty());
        const ToolRun source = runTool(
            gzip, {QStringLiteral("-dc"), m_share + QStringLiteral("/man/man1/%1.1.gz").arg(page)});
        QCOMPARE(source.exitCode, 0);
        // The decompressed page must begin with the .TH title macro.
        QVERIFY(source.out.startsWith(QStringLiteral(".TH ")));
        // -ww: every warning groff knows; -k reads the UTF-8 accents.
        const ToolRun shown =
            runTool(groff,
                    {QStringLiteral("-k"), QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                     QStringLiteral("-ww"), QStringLiteral("-P-cbou")},
                    source.out.toUtf8());
        // Any warning at all fails the page.
        QVERIFY2(shown.exitCode == 0 && shown.err.isEmpty(), qPrintable(shown.err));
        for (const char *heading : {"NOME", "SINOPSE", "DESCRIÇÃO", "VEJA TAMBÉM"})
            QVERIFY2(shown.out.contains(QString::fromUtf8(heading)), heading);
        // simplified folds line breaks and runs of spaces, so the synopsis matches however groff
        // laid it out.
        QVERIFY2(shown.out.simplified().contains(synopsis), qPrintable(shown.out));
        // The version string from the build must appear in the rendered page.
        QVERIFY(shown.out.contains(QStringLiteral("ZVPrelo " ZV_VERSION)));
    }

    void installedRendererRuns()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("vendas.pdf"));
        // The installed renderer, not the one in the build folder, turns an example text report
        // into a PDF, which must be non-empty.
        const ToolRun render = runTool(m_prefix.filePath(QStringLiteral("bin/zvprelo-render")),
                                       {QStringLiteral(ZV_SOURCE_EXAMPLES_DIR "/vendas-cp1252.txt"),
                                        QStringLiteral("-o"), pdf});
        QVERIFY2(render.exitCode == 0, qPrintable(render.err));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
