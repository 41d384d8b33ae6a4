/*
 * Builds the Debian package once with cpack into a scratch folder, then checks that one .deb
 * through dpkg-deb. field reads a single control field. The tests cover fixed fields, the Depends
 * list and the package's file listing. Every test uses m_deb, which only initTestCase sets. A
 * missing dpkg tool fails the run instead of skipping it.
 */
#include "../support/RunTool.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The Debian package that `cpack -G DEB` builds: its control fields, with the run-time
// dependencies read from the linked libraries, and the files a desktop needs.
class TestDebPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // Path of the single package built in initTestCase.
    QString m_deb;

    // Returns dpkg-deb's trimmed output without checking its exit code. An absent field becomes an
    // empty string, which then fails the comparison that uses it.
    QString field(const char *name)
    {
        const ToolRun shown = runTool(QStringLiteral("dpkg-deb"),
                                      {QStringLiteral("-f"), m_deb, QString::fromLatin1(name)});
        return shown.out.trimmed();
    }

private slots:
    void initTestCase()
    {
        // QFAIL here ends initTestCase, and QTest then runs none of the other tests.
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(
                    qPrintable(QStringLiteral("%1 is missing (scripts/bootstrap installs dpkg-dev)")
                                   .arg(QString::fromLatin1(tool))));
        }
        QVERIFY(m_out.isValid());
        const ToolRun built =
            runTool(QStringLiteral(ZV_CPACK_COMMAND),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                     QStringLiteral(ZV_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                     m_out.path()});
        // On failure, cpack's output and errors go into the message.
        QVERIFY2(built.exitCode == 0, qPrintable(built.out + built.err));
        const QStringList debs =
            QDir(m_out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one .deb must come out; more would leave the package under test ambiguous.
        QCOMPARE(debs.size(), 1);
        m_deb = m_out.filePath(debs.first());
    }

    void controlFields()
    {
        QCOMPARE(field("Package"), QStringLiteral("zvprelo"));
        QCOMPARE(field("Version"), QStringLiteral(ZV_VERSION));
        // The architecture must match what dpkg reports for this machine.
        QCOMPARE(field("Architecture"),
                 runTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
                     .out.trimmed());
        QVERIFY(field("Maintainer").contains(QStringLiteral("Zarvela")));
        QVERIFY(field("Description")
                    .startsWith(QStringLiteral("visualizador e impressor de relatórios")));
    }

    void dependsOnWhatItLinksAndLoads_data()
    {
        QTest::addColumn<QString>("package");
        // From the libraries the programs link, found by dpkg-shlibdeps.
        for (const char *linked : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6",
                                   "libqt6widgets6", "libqt6printsupport6", "libqt6sql6"})
            QTest::newRow(linked) << QString::fromLatin1(linked);
        // Loaded at run time, so named by hand.
        QTest::newRow("SQLite driver") << QStringLiteral("libqt6sql6-sqlite");
        QTest::newRow("SVG icons") << QStringLiteral("libqt6svg6");
        QTest::newRow("fonts") << QStringLiteral("fonts-dejavu-core");
        // Real italics: without them the PDF writer must leave slanted text to Qt's writer.
        QTest::newRow("italic fonts") << QStringLiteral("fonts-dejavu-extra");
    }

    void dependsOnWhatItLinksAndLoads()
    {
        QFETCH(QString, package);
        QStringList names;
        // Entries such as "libc6 (>= 2.34)" are split at commas and cut at the first space,
        // leaving "libc6".
        for (const QString &entry : field("Depends").split(QLatin1Char(',')))
            names << entry.trimmed().section(QLatin1Char(' '), 0, 0);
        QVERIFY2(names.contains(package), qPrintable(field("Depends")));
    }

    void holdsTheDesktopFiles_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
             {"./usr/bin/zvprelo", "./usr/bin/zvprelo-render",
              "./usr/share/applications/zvprelo.desktop", "./usr/share/mime/packages/zvprelo.xml",
              "./usr/share/icons/hicolor/scalable/apps/zvprelo.svg",
              "./usr/share/icons/hicolor/scalable/mimetypes/application-x-zvprelo-report.svg",
              "./usr/share/man/man1/zvprelo.1.gz", "./usr/share/man/man1/zvprelo-render.1.gz"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void holdsTheDesktopFiles()
    {
        QFETCH(QString, path);
        const ToolRun listed = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        QCOMPARE(listed.exitCode, 0);
        QStringList paths;
        // Each listing line ends with the path, such as "./usr/bin/zvprelo", taken as the last
        // space-separated field.
        for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths << line.section(QLatin1Char(' '), -1);
        QVERIFY2(paths.contains(path), qPrintable(listed.out));
    }
};

QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
