/*
 * Runs the renderer as a separate process through render(), then checks its exit code, its
 * captured stdout and stderr, and the files it leaves behind. Inputs are written with write() into
 * temporary folders. m_dir is shared across the test object. Tests that compare a folder's whole
 * listing make their own QTemporaryDir. The checks cover output formats chosen by extension, and
 * the count on the last stdout line. They also cover one-line error messages and exit code 2 for
 * usage errors. Refused or failed runs must leave no new output and leave existing files byte for
 * byte unchanged.
 */
#include "RenderProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;
using namespace rendertest;

class TestRender : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Builds three pages of 66 CRLF lines, each page closed by a form feed. The run must then
    // report 3 pages and write one PNG per page.
    void textReportToPdfAndPng()
    {
        QByteArray text;
        for (int page = 0; page < 3; ++page) {
            for (int line = 0; line < 66; ++line)
                text += "Relatório de vendas - página " + QByteArray::number(page + 1) + "\r\n";
            text += '\f';
        }
        const QString input = m_dir.filePath(u"listagem.txt"_s);
        write(input, text);
        const QString pdf = m_dir.filePath(u"saida.pdf"_s);
        const QString pngs = m_dir.filePath(u"png"_s);
        const Run run = render({input, u"-o"_s, pdf, u"--png"_s, pngs});
        QCOMPARE(run.exitCode, 0);
        // Only the last stdout line is checked; it carries the page count, and earlier lines may
        // hold anything.
        QCOMPARE(run.out.trimmed().split(u'\n').last(), u"3"_s);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(QDir(pngs).entryList({u"*.png"_s}).size(), 3);
    }

    // Every sample opens from where it lies in the checkout, not only from the build folder.
    void examplesRenderFromTheirFolder_data()
    {
        QTest::addColumn<QString>("example");
        // Rows come from the examples folder named by ZV_SOURCE_EXAMPLES_DIR, sorted by name.
        // Requiring at least five makes a wrong or empty path fail instead of silently yielding no
        // rows.
        const QDir examples(QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR));
        const QStringList files =
            examples.entryList({u"*.rpt"_s, u"*.txt"_s}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 5);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << examples.filePath(name);
    }

    void examplesRenderFromTheirFolder()
    {
        QFETCH(QString, example);
        // The output keeps the full example name plus ".pdf", so examples sharing a base name with
        // different extensions don't overwrite each other in m_dir.
        const QString pdf = m_dir.filePath(QFileInfo(example).fileName() + u".pdf"_s);
        const Run run = render({example, u"-o"_s, pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Any positive count is accepted, since the examples differ in length.
        QVERIFY(run.out.trimmed().split(u'\n').last().toInt() > 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void failuresLeaveNoOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("messagePart");
        // A null QByteArray means no file is written, which gives the missing-file case. Other
        // rows write content that must be refused with a message containing messagePart, compared
        // case-insensitively.
        QTest::newRow("missing file") << u"nada.txt"_s << QByteArray() << u"não existe"_s;
        QTest::newRow("malformed report")
            << u"quebrado.rpt"_s << QByteArray("{ \"titulo\": ") << u"linha"_s;
        QTest::newRow("other engine's binary report")
            << u"antigo.RPT"_s
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')
            << u"formato"_s;
        QTest::newRow("binary text file")
            << u"imagem.txt"_s << QByteArray("GIF89a\0\0\0\x01", 10) << u"bin"_s;
    }

    void failuresLeaveNoOutput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, messagePart);
        const QString input = m_dir.filePath(name);
        // isNull rather than isEmpty tells "don't create the file" apart from content that merely
        // happens to be short.
        if (!content.isNull())
            write(input, content);
        const QString pdf = m_dir.filePath(name + u".pdf"_s);
        const Run run = render({input, u"-o"_s, pdf});
        QVERIFY(run.exitCode != 0);
        // trimmed drops the trailing newline, so zero remaining newlines means the error is
        // exactly one line.
        QCOMPARE(run.err.trimmed().count(u'\n'), 0); // one line
        QVERIFY2(run.err.contains(messagePart, Qt::CaseInsensitive), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // Outputs that would destroy something are refused before anything is written.
    void refusedOutputs_data()
    {
        QTest::addColumn<QString>("output"); // relative to a fresh folder holding rel.txt
        QTest::addColumn<QString>("pngFolder");
        QTest::addColumn<QString>("messagePart");
        // The output reaches the input by its own name, through "sub/..", or through the link.pdf
        // symlink, and all three must be recognised as the input.
        QTest::newRow("output is the input") << u"rel.txt"_s << QString() << u"entrada"_s;
        QTest::newRow("output reaches the input another way")
            << u"sub/../rel.txt"_s << QString() << u"entrada"_s;
        QTest::newRow("output through a link to the input")
            << u"link.pdf"_s << QString() << u"entrada"_s;
        // An existing folder given as a single output file is refused, unlike in tst_commandline,
        // where a folder takes several inputs.
        QTest::newRow("output is a folder") << u"sub"_s << QString() << u"pasta"_s;
        QTest::newRow("image folder holds the input")
            << u"saida.pdf"_s << u"."_s << u"contém o arquivo de entrada"_s;
        QTest::newRow("image folder is a file")
            << u"saida.pdf"_s << u"rel.txt"_s << u"não é uma pasta"_s;
    }

    void refusedOutputs()
    {
        QFETCH(QString, output);
        QFETCH(QString, pngFolder);
        QFETCH(QString, messagePart);
        QTemporaryDir dir;
        const QByteArray report = "Linha 1\r\nLinha 2\r\n";
        write(dir.filePath(u"rel.txt"_s), report);
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        QVERIFY(QFile::link(dir.filePath(u"rel.txt"_s), dir.filePath(u"link.pdf"_s)));
        // The listing includes hidden entries, so a temporary file left behind by a refused run
        // would also show up as a difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        // Every row creates the same layout first: rel.txt, an empty sub folder, and link.pdf
        // pointing at rel.txt. The run must leave that listing and rel.txt's bytes exactly as they
        // were.
        QStringList arguments{dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(output)};
        if (!pngFolder.isEmpty())
            arguments << u"--png"_s << dir.filePath(pngFolder);
        const Run run = render(arguments);
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(messagePart), qPrintable(run.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QFile input(dir.filePath(u"rel.txt"_s));
        QVERIFY(input.open(QIODevice::ReadOnly));
        QCOMPARE(input.readAll(), report);
    }

    // A device node takes the bytes and stays a device; a full one is a write error.
    void deviceOutputs_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("like /dev/null") << 3 << true;
        QTest::newRow("like /dev/full") << 7 << false;
    }

    void deviceOutputs()
    {
        QFETCH(int, minor);
        QFETCH(bool, succeeds);
        QTemporaryDir dir;
        const QString node = dir.filePath(u"dispositivo"_s);
        // The node is a character device whose minor number comes from the row. Creating it
        // usually fails without privileges, so the test is skipped rather than failed.
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            QSKIP("creating a device node needs root");
        write(dir.filePath(u"rel.txt"_s), "Linha\r\n");
        const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, node});
        // Only success or failure is compared with the row; the write-error text is checked just
        // for the device expected to fail.
        QCOMPARE(run.exitCode == 0, succeeds);
        if (!succeeds)
            QVERIFY2(run.err.contains(u"Não foi possível gravar"_s), qPrintable(run.err));
        struct stat info {
        };
        QCOMPARE(::stat(QFile::encodeName(node).constData(), &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
        // QDir::System is needed to list the device node. Exactly two entries, rel.txt and the
        // node, means the node was neither replaced by a regular file nor joined by a leftover
        // temporary.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
    }

    // A FIFO is written straight through, for a reader on the other side.
    void fifoOutput()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"canal"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        write(dir.filePath(u"rel.txt"_s), "Linha\r\n");
        // cat must hold the FIFO's read end first, because opening a FIFO for writing blocks until
        // a reader opens it. cat then copies what arrives to its stdout.
        QProcess reader;
        reader.start(u"cat"_s, {fifo});
        QVERIFY(reader.waitForStarted());
        const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, fifo});
        // cat ends once the renderer closes the write end; its captured output must begin with
        // "%PDF-".
        QVERIFY(reader.waitForFinished());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(reader.readAllStandardOutput().startsWith("%PDF-"));
    }

    // One render is one unit: when the images cannot be written, no PDF is left either, and
    // an older PDF stays as it was.
    void failedImagesLeaveNoPdf()
    {
        QTemporaryDir dir;
        write(dir.filePath(u"rel.txt"_s), "Linha\r\n");
        write(dir.filePath(u"arquivo"_s), "não é pasta");
        write(dir.filePath(u"antigo.pdf"_s), "%PDF-antigo");
        // The PNG folder lies under a regular file, so it can't be created. This is tried once
        // with a fresh PDF name and once with a PDF that already exists.
        for (const QString &pdf : {u"novo.pdf"_s, u"antigo.pdf"_s}) {
            const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(pdf),
                                    u"--png"_s, dir.filePath(u"arquivo/png"_s)});
            QVERIFY(run.exitCode != 0);
            QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        }
        QVERIFY(!QFile::exists(dir.filePath(u"novo.pdf"_s)));
        // The old PDF keeps its original bytes, so a failed run must neither overwrite it in place
        // nor remove it.
        QFile old(dir.filePath(u"antigo.pdf"_s));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("%PDF-antigo"));
    }

    // Rendering again into the same folder leaves exactly this run's pages there.
    void imagesOfAnEarlierRunAreReplaced()
    {
        // Eight stale PNGs with zero-padded four-digit names, plus an unrelated file, are placed
        // first. After a three-page run only pages 1 to 3 remain beside leia-me.txt, so the extra
        // stale pages must have been removed.
        QTemporaryDir dir;
        const QString pngs = dir.filePath(u"png"_s);
        QVERIFY(QDir().mkpath(pngs));
        for (int i = 1; i <= 8; ++i)
            write(QDir(pngs).filePath(u"pagina-%1.png"_s.arg(i, 4, 10, QLatin1Char('0'))), "velha");
        write(QDir(pngs).filePath(u"leia-me.txt"_s), "do usuário");
        QByteArray text;
        for (int page = 0; page < 3; ++page)
            text += "Página " + QByteArray::number(page + 1) + "\r\n\f";
        write(dir.filePath(u"rel.txt"_s), text);
        const Run run = render(
            {dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(u"x.pdf"_s), u"--png"_s, pngs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QDir(pngs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{u"leia-me.txt"_s, u"pagina-0001.png"_s, u"pagina-0002.png"_s,
                              u"pagina-0003.png"_s}));
        // The stale files hold "velha", which QImage can't load, so a non-null image proves page 3
        // was written by this run.
        QVERIFY(!QImage(QDir(pngs).filePath(u"pagina-0003.png"_s)).isNull());
    }

    // The output's extension chooses the format; the last line counts pages, or data rows.
    void formatsByExtension_data()
    {
        // starts holds the bytes the output file must begin with. lastLine is the stdout count:
        // the same report gives 360 data rows for CSV and plain workbooks, but 9 pages with
        // --xlsx-layout.
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("starts");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("report data to CSV")
            << u"vendas-por-regiao.rpt"_s << u"v.csv"_s << QStringList()
            << QByteArray("\xEF\xBB\xBFGrupo 1;") << u"360"_s;
        QTest::newRow("report data to a workbook") << u"vendas-por-regiao.rpt"_s << u"v.xlsx"_s
                                                   << QStringList() << QByteArray("PK") << u"360"_s;
        QTest::newRow("report pages to a workbook")
            << u"vendas-por-regiao.rpt"_s << u"p.xlsx"_s << QStringList{u"--xlsx-layout"_s}
            << QByteArray("PK") << u"9"_s;
        QTest::newRow("text report to text")
            << u"vendas-cp1252.txt"_s << u"t.txt"_s << QStringList() << QByteArray("ZV PAPELARIA")
            << u"3"_s;
    }

    void formatsByExtension()
    {
        QFETCH(QString, example);
        QFETCH(QString, output);
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, starts);
        QFETCH(QString, lastLine);
        const QString path = m_dir.filePath(output);
        // The example is opened straight from the source examples folder; the macro and "/" join
        // by literal concatenation.
        const Run run = render(
            QStringList{QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/") + example, u"-o"_s, path} +
            extra);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed().split(u'\n').last(), lastLine);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(starts));
    }

    // An extension outside the four supported ones is a usage error with exit code 2, and the
    // message lists the accepted extensions; no file may be created.
    void unknownFormatIsAUsageError()
    {
        const QString path = m_dir.filePath(u"saida.doc"_s);
        const Run run =
            render({QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/vendas-lista.rpt"), u"-o"_s, path});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(u".pdf, .xlsx, .csv ou .txt"_s), qPrintable(run.err));
        QVERIFY(!QFile::exists(path));
    }

    // Each row gives a --param value that the vendas-parametros example must refuse: an impossible
    // date, a word for a date, or a word for a number.
    void badParameterNamesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("param");
        QTest::newRow("no such day") << u"DataInicial=31/02/2024"_s;
        QTest::newRow("not a date") << u"DataInicial=ontem"_s;
        QTest::newRow("not a number") << u"ValorMinimo=mil"_s;
    }

    void badParameterNamesWhatWasTyped()
    {
        QFETCH(QString, param);
        const QString pdf = m_dir.filePath(u"parametro.pdf"_s);
        const Run run = render({QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/vendas-parametros.rpt"),
                                u"-o"_s, pdf, u"--param"_s, param});
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        // section(u'=', 1) takes the text after the first "="; the one-line error must quote that
        // value in single quotes.
        QVERIFY2(run.err.contains(u'\'' + param.section(u'=', 1) + u'\''), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // A command line that cannot be used exits with 2, says why and where help is.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no output") << QStringList{u"a.txt"_s};
        QTest::newRow("parameter without =")
            << QStringList{u"a.txt"_s, u"-o"_s, u"x.pdf"_s, u"--param"_s, u"semigual"_s};
        QTest::newRow("unknown option") << QStringList{u"a.txt"_s, u"-o"_s, u"x.pdf"_s, u"--cor"_s};
        QTest::newRow("bad pages")
            << QStringList{u"a.txt"_s, u"-o"_s, u"x.pdf"_s, u"--pages"_s, u"0-3"_s};
        QTest::newRow("bad jobs") << QStringList{u"a.txt"_s, u"-o"_s, u"x/"_s, u"-j"_s, u"0"_s};
        QTest::newRow("several files into one PDF")
            << QStringList{u"a.txt"_s, u"b.txt"_s, u"-o"_s, u"x.pdf"_s};
    }

    // Every row must exit with 2 and print nothing to stdout. stderr must start with the program
    // name prefix and point to --help. This holds for parse-level refusals such as page 0 and zero
    // jobs too.
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = render(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(u"zvprelo-render: "_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"--help"_s), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
