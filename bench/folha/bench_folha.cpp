// Benchmark of the text-report component (not a test).
//   bench_folha [--mb N] [--lines N] [--keep DIR] [--png FIRST_PAGE.png] [--no-compare]
// Generates a line-printer report of N megabytes (Windows-1252, printer codes, form feeds),
// then reports the time to the first page, the time to index the whole file and the peak
// memory; then writes a report of --lines lines to PDF and, when enscript and ps2pdf are
// installed and --no-compare is not given, converts the same file with enscript | ps2pdf
// for comparison (bench/run compares them as whole processes instead).
#include "components/folha/TextReportSource.h"
#include "pages/PagePainter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace
{

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One report line in Windows-1252 with a few printer codes, like a COBOL listing.
QByteArray reportLine(qint64 n)
{
    QByteArray line = QByteArray::number(n).rightJustified(8, '0');
    line += "  Cliente Jo\xe3o da Concei\xe7\xe3o   ";
    line += "\x1b"
            "E"
            "Pedido"
            "\x1b"
            "F";
    line += "  S\xe3o Paulo  ";
    line += QByteArray::number(n * 37 % 100000).rightJustified(10, ' ');
    line += ",00  ";
    line += QByteArray("\x1b-\x01"
                       "OK"
                       "\x1b-\x00",
                       8);
    line += "\r\n";
    return line;
}

bool generate(const QString &path, qint64 bytes, qint64 maxLines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    qint64 written = 0;
    qint64 lineNo = 0;
    file.write("\x1b@\x1b"
               "C\x42");
    while (written < bytes && (maxLines <= 0 || lineNo < maxLines)) {
        block += reportLine(++lineNo);
        if (lineNo % 60 == 0)
            block += "\f";
        if (block.size() > (1 << 20)) {
            written += file.write(block);
            block.clear();
        }
    }
    written += file.write(block);
    return true;
}

double toPdf(folha::TextReportSource &source, const QString &pdfPath)
{
    QElapsedTimer timer;
    timer.start();
    source.waitForFinished();
    for (int i = 0; i < source.pageCount(); ++i)
        source.page(i);
    const double built = timer.elapsed() / 1000.0;
    QPdfWriter writer(pdfPath);
    // One device unit per point, as paintPage expects for fonts sized in points.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(source.pageSize(0), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (int i = 0; i < source.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        pages::paintPage(painter, source.page(i));
    }
    painter.end();
    QTextStream(stdout) << "  (indexed and built every page in " << built << " s)\n";
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    qint64 megabytes = 100;
    qint64 pdfLines = 20000;
    QString keep;
    QString png;
    const QStringList args = app.arguments();
    const bool compare = !args.contains(QLatin1String("--no-compare"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--mb"))
            megabytes = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--lines"))
            pdfLines = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
        else if (args[i] == QLatin1String("--png"))
            png = args[++i];
    }
    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;

    // 1. The large report: first page, whole index, peak memory.
    const QString big = dir + QStringLiteral("/grande.txt");
    if (!generate(big, megabytes << 20, 0)) {
        out << "cannot write " << big << "\n";
        return 1;
    }
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    auto source = folha::TextReportSource::open(big);
    const pages::Page first = source->page(0);
    const double firstPage = timer.nsecsElapsed() / 1e6;
    QEventLoop loop;
    QObject::connect(source.get(), &pages::PageSource::finished, &loop, &QEventLoop::quit);
    if (!source->isComplete())
        loop.exec();
    const double total = timer.nsecsElapsed() / 1e6;
    const qint64 size = QFileInfo(big).size();
    out << "large report: " << size / 1048576.0 << " MB, " << source->pageCount() << " pages, "
        << first.items.size() << " draw items on page 1\n";
    out << "  first page: " << firstPage << " ms\n";
    out << "  whole index: " << total << " ms\n";
    out << "  peak memory: " << peakKilobytes() / 1024.0 << " MB (before opening "
        << before / 1024.0 << " MB; file " << size / 1048576.0 << " MB)\n";
    out << "metric " << size / 1048576.0 << " MB large report: size\n"
        << "metric " << source->pageCount() << " pages large report: pages\n"
        << "metric " << firstPage << " ms large report: first page built\n"
        << "metric " << total << " ms large report: whole file indexed\n";
    if (!png.isEmpty()) {
        // Page 1 at 150 dpi, to look at.
        const double dpi = 150;
        QImage image((source->pageSize(0) * dpi / 72).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Font sizes are in points and the painter's unit is one point, so the device
        // must count 72 dots per inch or the type would be scaled twice.
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpi / 72, dpi / 72);
        pages::paintPage(painter, first);
        painter.end();
        image.save(png);
    }
    timer.restart();
    const pages::Page last = source->page(source->pageCount() - 1);
    out << "  last page built in " << timer.nsecsElapsed() / 1e6 << " ms\n";
    source.reset();
    if (keep.isEmpty())
        QFile::remove(big);

    // 2. PDF of a shorter report, against enscript | ps2pdf.
    const QString small = dir + QStringLiteral("/vinte-mil.txt");
    generate(small, qint64(1) << 40, pdfLines);
    out.flush(); // toPdf prints through a stream of its own
    const double cpuBefore = cpuSeconds();
    auto report = folha::TextReportSource::open(small);
    const double ours = toPdf(*report, dir + QStringLiteral("/folha.pdf"));
    out << pdfLines << "-line report: " << report->pageCount() << " pages to PDF in " << ours
        << " s (" << cpuSeconds() - cpuBefore << " s of CPU), "
        << QFileInfo(dir + QStringLiteral("/folha.pdf")).size() / 1024 << " KB\n";

    const QString enscript = QStandardPaths::findExecutable(QStringLiteral("enscript"));
    const QString ps2pdf = QStandardPaths::findExecutable(QStringLiteral("ps2pdf"));
    out << "metric " << report->pageCount() << " pages " << pdfLines << "-line report: pages\n"
        << "metric " << ours << " s " << pdfLines << "-line report: PDF written\n";
    if (!compare)
        return 0;
    if (enscript.isEmpty() || ps2pdf.isEmpty()) {
        out << "enscript | ps2pdf: skipped (install the Debian packages enscript and "
               "ghostscript)\n";
        return 0;
    }
    QProcess first1, second;
    first1.setStandardOutputProcess(&second);
    second.setStandardOutputFile(dir + QStringLiteral("/enscript.pdf"));
    timer.restart();
    first1.start(enscript, {QStringLiteral("-q"), QStringLiteral("-B"), QStringLiteral("-p"),
                            QStringLiteral("-"), small});
    second.start(ps2pdf, {QStringLiteral("-"), QStringLiteral("-")});
    first1.waitForFinished(-1);
    second.closeWriteChannel();
    second.waitForFinished(-1);
    const double theirs = timer.elapsed() / 1000.0;
    out << "enscript | ps2pdf: " << theirs << " s, "
        << QFileInfo(dir + QStringLiteral("/enscript.pdf")).size() / 1024 << " KB; ratio "
        << theirs / ours << "x\n";
    Q_UNUSED(last)
    return 0;
}
