#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run render(const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A text report whose page N reads "Relatório <name> - página N".
void writeTextReport(const QString &path, int pages)
{
    const QByteArray name = QFileInfo(path).completeBaseName().toUtf8();
    QByteArray text;
    for (int page = 1; page <= pages; ++page)
        text += "Relatório " + name + " - página " + QByteArray::number(page) + "\r\n\f";
    write(path, text);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of each page of a PDF, read back with poppler's pdftotext.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The PDF's bytes without its creation time, the one thing two renders may differ in.
QByteArray withoutCreationTime(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    static const QRegularExpression date(u"/CreationDate \\(D:[0-9Z+\\-']*\\)"_s);
    return QString::fromLatin1(bytes).remove(date).toLatin1();
}

// Every file below a folder, by its path there, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder, bool pdfWithoutTime)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readAll(path);
        files.insert(QDir(folder).relativeFilePath(path),
                     pdfWithoutTime && path.endsWith(u".pdf"_s) ? withoutCreationTime(bytes) : bytes);
    }
    return files;
}

// Runs the renderer with a terminal as its standard error; returns what the terminal got.
Run renderOnTerminal(const QStringList &arguments)
{
    Run run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return run;
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray received;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    };
    QProcess process;
    process.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    process.waitForStarted();
    ::close(terminal);
    while (!process.waitForFinished(50))
        drain();
    drain();
    ::close(master);
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(received);
    return run;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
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
        QCOMPARE(run.out.trimmed().split(u'\n').last(), u"3"_s);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(QDir(pngs).entryList({u"*.png"_s}).size(), 3);
    }

    // Every sample opens from where it lies in the checkout, not only from the build folder.
    void examplesRenderFromTheirFolder_data()
    {
        QTest::addColumn<QString>("example");
        const QDir examples(QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR));
        const QStringList files = examples.entryList({u"*.rpt"_s, u"*.txt"_s}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 5);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << examples.filePath(name);
    }

    void examplesRenderFromTheirFolder()
    {
        QFETCH(QString, example);
        const QString pdf = m_dir.filePath(QFileInfo(example).fileName() + u".pdf"_s);
        const Run run = render({example, u"-o"_s, pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.trimmed().split(u'\n').last().toInt() > 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void failuresLeaveNoOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing file") << u"nada.txt"_s << QByteArray() << u"não existe"_s;
        QTest::newRow("malformed report") << u"quebrado.rpt"_s << QByteArray("{ \"titulo\": ")
                                          << u"linha"_s;
        QTest::newRow("other engine's binary report")
            << u"antigo.RPT"_s << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')
            << u"formato"_s;
        QTest::newRow("binary text file") << u"imagem.txt"_s << QByteArray("GIF89a\0\0\0\x01", 10)
                                          << u"bin"_s;
    }

    void failuresLeaveNoOutput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, messagePart);
        const QString input = m_dir.filePath(name);
        if (!content.isNull())
            write(input, content);
        const QString pdf = m_dir.filePath(name + u".pdf"_s);
        const Run run = render({input, u"-o"_s, pdf});
        QVERIFY(run.exitCode != 0);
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
        QTest::newRow("output is the input") << u"rel.txt"_s << QString() << u"entrada"_s;
        QTest::newRow("output reaches the input another way") << u"sub/../rel.txt"_s << QString()
                                                               << u"entrada"_s;
        QTest::newRow("output through a link to the input") << u"link.pdf"_s << QString()
                                                            << u"entrada"_s;
        QTest::newRow("output is a folder") << u"sub"_s << QString() << u"pasta"_s;
        QTest::newRow("image folder holds the input") << u"saida.pdf"_s << u"."_s
                                                      << u"contém o arquivo de entrada"_s;
        QTest::newRow("image folder is a file") << u"saida.pdf"_s << u"rel.txt"_s
                                                << u"não é uma pasta"_s;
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
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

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
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            QSKIP("creating a device node needs root");
        write(dir.filePath(u"rel.txt"_s), "Linha\r\n");
        const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, node});
        QCOMPARE(run.exitCode == 0, succeeds);
        if (!succeeds)
            QVERIFY2(run.err.contains(u"Não foi possível gravar"_s), qPrintable(run.err));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(node).constData(), &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
    }

    // A FIFO is written straight through, for a reader on the other side.
    void fifoOutput()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"canal"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        write(dir.filePath(u"rel.txt"_s), "Linha\r\n");
        QProcess reader;
        reader.start(u"cat"_s, {fifo});
        QVERIFY(reader.waitForStarted());
        const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, fifo});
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
        for (const QString &pdf : {u"novo.pdf"_s, u"antigo.pdf"_s}) {
            const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(pdf),
                                    u"--png"_s, dir.filePath(u"arquivo/png"_s)});
            QVERIFY(run.exitCode != 0);
            QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        }
        QVERIFY(!QFile::exists(dir.filePath(u"novo.pdf"_s)));
        QFile old(dir.filePath(u"antigo.pdf"_s));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("%PDF-antigo"));
    }

    // Rendering again into the same folder leaves exactly this run's pages there.
    void imagesOfAnEarlierRunAreReplaced()
    {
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
        const Run run = render({dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(u"x.pdf"_s),
                                u"--png"_s, pngs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QDir(pngs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{u"leia-me.txt"_s, u"pagina-0001.png"_s, u"pagina-0002.png"_s,
                              u"pagina-0003.png"_s}));
        QVERIFY(!QImage(QDir(pngs).filePath(u"pagina-0003.png"_s)).isNull());
    }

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

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = render(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(u"zvprelo-render: "_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"--help"_s), qPrintable(run.err));
    }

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
        const Run run = render({dir.filePath(u"seis.txt"_s), u"--pages"_s, pages, u"-o"_s, pdf,
                                u"--png"_s, pngs});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed().split(u'\n').last().toInt(), expected.size());
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), expected.size());
        QStringList images;
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(texts.at(i).contains(u"página %1"_s.arg(expected.at(i))), qPrintable(texts.at(i)));
            images << u"pagina-%1.png"_s.arg(expected.at(i), 4, 10, QLatin1Char('0'));
        }
        QCOMPARE(QDir(pngs).entryList(QDir::Files), images);
    }

    void pagesOutsideTheDocumentWriteNothing()
    {
        QTemporaryDir dir;
        writeTextReport(dir.filePath(u"tres.txt"_s), 3);
        const QString pdf = dir.filePath(u"tres.pdf"_s);
        const Run run = render({dir.filePath(u"tres.txt"_s), u"--pages"_s, u"10-12"_s, u"-o"_s, pdf});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(u"tres.txt"_s) && run.err.contains(u"10-12"_s), qPrintable(run.err));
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
        const Run run = render({dir.filePath(u"a/caixa.txt"_s), dir.filePath(u"b/caixa.txt"_s),
                                u"-o"_s, out});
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
        const Run run = render({dir.filePath(u"entrada/balanco.txt"_s),
                                dir.filePath(u"saida/balanco.pdf"_s), u"-o"_s,
                                dir.filePath(u"saida/"_s)});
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
        QJsonObject report = QJsonDocument::fromJson(
            readAll(QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/vendas-por-regiao.rpt"))).object();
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
                                      u"--png"_s, dir.filePath(u"png"_s + jobs)}
                              + inputs);
            QVERIFY(process.waitForFinished(240000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            outputs[run] = filesBelow(dir.filePath(u"pdf"_s + jobs), true);
            for (const auto &[name, bytes] : filesBelow(dir.filePath(u"png"_s + jobs), false).asKeyValueRange())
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
        QVERIFY2(run.err.contains(u"'Impressora-Que-Nao-Existe' não existe"_s), qPrintable(run.err));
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
        const QStringList arguments{dir.filePath(u"rel.txt"_s), u"-o"_s, dir.filePath(u"rel.pdf"_s)};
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

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
