#include "RenderProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace rendertest;

// The command line beyond one file: help and version, pages, several files side by side,
// printing and progress.
class TestRenderBatch : public QObject
{
    Q_OBJECT

private slots:
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{u"--help"_s};
        QTest::newRow("-h") << QStringList{u"-h"_s};
        QTest::newRow("--help among other options")
            << QStringList{u"a.txt"_s, u"--pages"_s, u"x"_s, u"--help"_s};
    }

    // The usage text names every option, the exit codes and an example.
    void help()
    {
        QFETCH(QStringList, arguments);
        const Run run = render(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.startsWith(u"Uso: zvprelo-render"_s));
        for (const QString &option :
             {u"-o, --output"_s, u"--png"_s, u"--pages"_s, u"--param"_s, u"--print"_s,
              u"--printer"_s, u"--copies"_s, u"-j, --jobs"_s, u"-h, --help"_s, u"-V, --version"_s})
            QVERIFY2(run.out.contains(option), qPrintable(option));
        QVERIFY(run.out.contains(u"Códigos de saída"_s));
        for (const QString &code : {u"\n  0  "_s, u"\n  1  "_s, u"\n  2  "_s})
            QVERIFY(run.out.contains(code));
        QVERIFY(run.out.contains(u"Exemplos:\n  zvprelo-render "_s));
        for (const QString &line : run.out.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line)); // fits a terminal
    }

    void version_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("--version") << u"--version"_s;
        QTest::newRow("-V") << u"-V"_s;
    }

    void version()
    {
        QFETCH(QString, option);
        const Run run = render({option});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"zvprelo-render " ZV_PROJECT_VERSION "\n"_s);
        QVERIFY(run.err.isEmpty());
    }

    // --pages keeps the chosen pages, in order, in the PDF and the images; the images keep
    // the pages' own numbers.
    void pagesChooseWhatIsWritten_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("a run") << u"2-5"_s << QList<int>{2, 3, 4, 5};
        QTest::newRow("a list") << u"6,1,3"_s << QList<int>{1, 3, 6};
        QTest::newRow("to the end") << u"5-"_s << QList<int>{5, 6};
        QTest::newRow("past the end") << u"4-9"_s << QList<int>{4, 5, 6};
    }

    void pagesChooseWhatIsWritten()
    {
        QFETCH(QString, pages);
        QFETCH(QList<int>, expected);
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"seis.txt"_s), 6);
        const QString pdf = dir.filePath(u"seis.pdf"_s);
        const QString pngs = dir.filePath(u"png"_s);
        const Run run = render(
            {dir.filePath(u"seis.txt"_s), u"--pages"_s, pages, u"-o"_s, pdf, u"--png"_s, pngs});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed().split(u'\n').last().toInt(), expected.size());
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), expected.size());
        QStringList images;
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(texts.at(i).contains(u"página %1"_s.arg(expected.at(i))),
                     qPrintable(texts.at(i)));
            images << u"pagina-%1.png"_s.arg(expected.at(i), 4, 10, QLatin1Char('0'));
        }
        QCOMPARE(QDir(pngs).entryList(QDir::Files), images);
    }

    void pagesOutsideTheDocumentWriteNothing()
    {
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"tres.txt"_s), 3);
        const QString pdf = dir.filePath(u"tres.pdf"_s);
        const Run run =
            render({dir.filePath(u"tres.txt"_s), u"--pages"_s, u"10-12"_s, u"-o"_s, pdf});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(u"tres.txt"_s) && run.err.contains(u"10-12"_s),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // The nightly batch: one bad file among good ones. The good ones are written, the bad
    // one is one line on standard error, and the exit code says something failed.
    void batchWithABadFile_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one at a time") << u"1"_s;
        QTest::newRow("two at a time") << u"2"_s;
    }

    void batchWithABadFile()
    {
        QFETCH(QString, jobs);
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"janeiro.txt"_s), 2);
        write(dir.filePath(u"fevereiro.rpt"_s), "{ \"titulo\": ");
        writeTextReport(dir.filePath(u"marco.txt"_s), 3);
        const QString out = dir.filePath(u"saida/"_s);
        const Run run = render({u"-j"_s, jobs, u"-o"_s, out, dir.filePath(u"janeiro.txt"_s),
                                dir.filePath(u"fevereiro.rpt"_s), dir.filePath(u"marco.txt"_s)});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"janeiro.pdf"_s, u"marco.pdf"_s}));
        QCOMPARE(pdfPages(QDir(out).filePath(u"marco.pdf"_s)).size(), 3);
        const QStringList errors = run.err.trimmed().split(u'\n');
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(dir.filePath(u"fevereiro.rpt"_s)), qPrintable(run.err));
        // One line per file written, in the order given, then the pages of all of them.
        const QStringList lines = run.out.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith(QDir(out).filePath(u"janeiro.pdf"_s)));
        QVERIFY(lines.at(1).endsWith(QDir(out).filePath(u"marco.pdf"_s)));
        QCOMPARE(lines.at(2), u"5"_s);
    }

    // Two inputs that would write the same NAME.pdf: the first is written, the second is
    // refused, so neither output is lost.
    void batchNamesThatMeet()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"a"_s) && QDir(dir.path()).mkpath(u"b"_s));
        writeTextReport(dir.filePath(u"a/caixa.txt"_s), 1);
        writeTextReport(dir.filePath(u"b/caixa.txt"_s), 2);
        const QString out = dir.filePath(u"saida"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"saida"_s)); // an existing folder needs no "/"
        const Run run =
            render({dir.filePath(u"a/caixa.txt"_s), dir.filePath(u"b/caixa.txt"_s), u"-o"_s, out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{u"caixa.pdf"_s});
        QCOMPARE(pdfPages(QDir(out).filePath(u"caixa.pdf"_s)).size(), 1);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(dir.filePath(u"b/caixa.txt"_s)), qPrintable(run.err));
    }

    // One file's output may not fall on another file of the batch.
    void batchNeverWritesOverAnInput()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"entrada"_s) && QDir(dir.path()).mkpath(u"saida"_s));
        writeTextReport(dir.filePath(u"entrada/balanco.txt"_s), 1);
        writeTextReport(dir.filePath(u"saida/balanco.pdf"_s), 2); // a text report, oddly named
        const QByteArray second = readAll(dir.filePath(u"saida/balanco.pdf"_s));
        const Run run =
            render({dir.filePath(u"entrada/balanco.txt"_s), dir.filePath(u"saida/balanco.pdf"_s),
                    u"-o"_s, dir.filePath(u"saida/"_s)});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(readAll(dir.filePath(u"saida/balanco.pdf"_s)), second);
        QCOMPARE(run.err.trimmed().count(u'\n'), 1); // both refused, one line each
        QVERIFY2(run.err.contains(dir.filePath(u"entrada/balanco.txt"_s)), qPrintable(run.err));
    }

    // With -o FOLDER/ each input's images go to a folder of its own name.
    void oneFileIntoAFolder()
    {
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"notas.fiscais.txt"_s), 2);
        const Run run = render({dir.filePath(u"notas.fiscais.txt"_s), u"-o"_s,
                                dir.filePath(u"novo/pdf/"_s), u"--png"_s, dir.filePath(u"img"_s)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(dir.filePath(u"novo/pdf/notas.fiscais.pdf"_s)));
        QCOMPARE(QDir(dir.filePath(u"img/notas.fiscais"_s)).entryList(QDir::Files),
                 (QStringList{u"pagina-0001.png"_s, u"pagina-0002.png"_s}));
    }

    // Laying files out side by side gives the very files one at a time gives.
    void parallelGivesTheSameOutputs()
    {
        QTemporaryDir dir;
        QStringList inputs;
        for (const auto &[name, pages] :
             {std::pair{u"curto.txt"_s, 1}, std::pair{u"medio.txt"_s, 7},
              std::pair{u"longo.txt"_s, 120}, std::pair{u"outro.txt"_s, 3}}) {
            writeTextReport(dir.filePath(name), pages);
            inputs << dir.filePath(name);
        }
        // The grouped example with its subreport, without the clock's time on its pages.
        QFile::copy(QString::fromUtf8(ZV_EXAMPLES_DIR "/vendas.db"), dir.filePath(u"vendas.db"_s));
        QJsonObject report =
            QJsonDocument::fromJson(
                readAll(QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/vendas-por-regiao.rpt")))
                .object();
        QJsonArray sections = report.value(u"sections"_s).toArray();
        for (auto section = sections.begin(); section != sections.end(); ++section) {
            QJsonObject s = section->toObject();
            QJsonArray objects;
            for (const QJsonValue &object : s.value(u"objects"_s).toArray())
                if (!object.toObject().value(u"field"_s).toString().contains(u"PrintTime"_s))
                    objects.append(object);
            s.insert(u"objects"_s, objects);
            *section = s;
        }
        report.insert(u"sections"_s, sections);
        write(dir.filePath(u"regiao.rpt"_s), QJsonDocument(report).toJson());
        inputs.insert(2, dir.filePath(u"regiao.rpt"_s));

        QMap<QString, QByteArray> outputs[2];
        for (int run = 0; run < 2; ++run) {
            const QString jobs = QString::number(run + 1);
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"QT_HASH_SEED"_s, u"0"_s); // Qt's PDF writer orders objects by hash
            process.setProcessEnvironment(environment);
            process.start(QString::fromUtf8(ZV_RENDER_BIN),
                          QStringList{u"-j"_s, jobs, u"-o"_s, dir.filePath(u"pdf"_s + jobs + u'/'),
                                      u"--png"_s, dir.filePath(u"png"_s + jobs)} +
                              inputs);
            QVERIFY(process.waitForFinished(240000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            outputs[run] = filesBelow(dir.filePath(u"pdf"_s + jobs), true);
            for (const auto &[name, bytes] :
                 filesBelow(dir.filePath(u"png"_s + jobs), false).asKeyValueRange())
                outputs[run].insert(u"png/"_s + name, bytes);
        }
        QCOMPARE(outputs[0].size(), 5 + 1 + 7 + 120 + 3 + 9);
        QCOMPARE(outputs[1].keys(), outputs[0].keys());
        for (const QString &name : outputs[0].keys())
            QVERIFY2(outputs[1].value(name) == outputs[0].value(name), qPrintable(name));
    }

    // A printer that is not there is one clear line, and nothing is laid out or printed.
    void missingPrinter()
    {
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"rel.txt"_s), 1);
        const Run run = render({dir.filePath(u"rel.txt"_s), u"--print"_s, u"--printer"_s,
                                u"Impressora-Que-Nao-Existe"_s});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(u"'Impressora-Que-Nao-Existe' não existe"_s),
                 qPrintable(run.err));
    }

    // Progress is one line rewritten in place on a terminal, and nothing elsewhere.
    void progressOnlyOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("terminal") << true;
        QTest::newRow("pipe") << false;
    }

    void progressOnlyOnATerminal()
    {
        QFETCH(bool, terminal);
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"rel.txt"_s), 1787);
        const QStringList arguments{dir.filePath(u"rel.txt"_s), u"-o"_s,
                                    dir.filePath(u"rel.pdf"_s)};
        const Run run = terminal ? renderOnTerminal(arguments) : render(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.trimmed().split(u'\n').last(), u"1787"_s);
        if (!terminal) {
            QVERIFY(run.err.isEmpty());
            return;
        }
        QVERIFY2(run.err.startsWith(u"\r"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"\rPágina 1.787 de 1.787"_s), qPrintable(run.err));
        QVERIFY(!run.err.contains(u'\n')); // one line, taken back at the end
        QVERIFY(run.err.endsWith(u"\r\x1b[K"_s));
    }
};

QTEST_GUILESS_MAIN(TestRenderBatch)
#include "tst_renderbatch.moc"
