// bench_engine [records] [--keep DIR] [--report FILE.rpt] [--png PREFIX] [--features]
//
// Generates a SQLite database of `records` sales (100000 by default), lays out a report
// grouped by region with two formulas and group and report summaries, writes it to PDF and
// prints records per second, pages per second and the peak memory. With --report it lays out
// that report instead; --png writes the first pages as images (to look at a layout).
// --features lays out the same listing with growing text, conditions, shaded alternate rows
// and running totals on every detail line, and a carried total in the page footer.

#include "errors/ErrObject.h"
#include "pages/PageExport.h"
#include "report/engine/Application.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/Report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace
{

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool generateDatabase(const QString &path, int records)
{
    // Each step runs only while ok is still true, so the first failure (open, a table, an insert
    // or the commit) skips the rest and the function returns false.
    bool ok = true;
    {
        // A named connection rather than the default one; the inner scope destroys db and q before
        // removeDatabase below, since Qt warns when a connection is removed while objects still
        // use it.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok &&
             q.exec(QStringLiteral("CREATE TABLE regioes (id INTEGER PRIMARY KEY, nome TEXT)"));
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE vendas (id INTEGER PRIMARY KEY, regiao_id INTEGER, data DATE, "
                       "cliente TEXT, quantidade INTEGER, valor DECIMAL(12,2))"));
        // All inserts go into one transaction; SQLite would otherwise commit each row on its own,
        // which is far slower for 100000 rows.
        ok = ok && db.transaction();
        // Regions get ids 1 to 12, and 1 + (i * 7) % 12 also stays within 1 to 12, so every sale
        // links to an existing region.
        for (int r = 1; ok && r <= 12; ++r)
            ok = q.exec(QStringLiteral("INSERT INTO regioes VALUES (%1, 'Região %1')").arg(r));
        // Prepared once and re-bound for each row; addBindValue fills the six placeholders in
        // column order.
        ok = ok && q.prepare(QStringLiteral("INSERT INTO vendas VALUES (?, ?, ?, ?, ?, ?)"));
        const QDate start(2024, 1, 1);
        // Every value is derived from i alone, so the same record count always gives the same
        // data. For i = 1: region 8, date 2024-01-14, "Cliente 32", quantity 4, valor 79.19.
        for (int i = 1; ok && i <= records; ++i) {
            q.addBindValue(i);
            q.addBindValue(1 + (i * 7) % 12);
            // The offset runs from 0 to 365 days, which stays within 2024 because it is a leap
            // year; the date is stored as ISO text.
            q.addBindValue(start.addDays((i * 13) % 366).toString(Qt::ISODate));
            q.addBindValue(QStringLiteral("Cliente %1").arg(1 + (i * 31) % 997));
            q.addBindValue(1 + (i * 3) % 9);
            // Values run from 0.00 to 999.99.
            q.addBindValue(double((i * 7919) % 100000) / 100.0);
            ok = q.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    // Must follow the scope above, once no QSqlDatabase or QSqlQuery for "bench" is left.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

// The report definition written to bench.rpt next to bench.db: sales linked to their region,
// grouped by region name, sorted by date, with Imposto as 18% of valor rounded to cents and
// Liquido as valor minus Imposto. Group footers sum valor and Liquido, and the report footer sums
// Liquido over all records.
const char *kReport = R"json({
  "title": "Benchmark",
  "tables": [{"name": "Vendas", "location": "bench.db", "table": "vendas"},
             {"name": "Regioes", "location": "bench.db", "table": "regioes"}],
  "links": [{"from": "Vendas.regiao_id", "to": "Regioes.id"}],
  "groups": [{"field": "{Regioes.nome}"}],
  "sort": [{"field": "{Vendas.data}"}],
  "formulas": [{"name": "Imposto", "text": "Round({Vendas.valor} * 0.18, 2)"},
               {"name": "Liquido", "text": "{Vendas.valor} - {@Imposto}"}],
  "sections": [
    {"kind": "pageHeader", "height": 400, "objects": [{"type": "text", "text": "Vendas", "width": 4000, "font": {"bold": true}}]},
    {"kind": "groupHeader", "group": 1, "height": 360, "objects": [{"type": "field", "field": "{Regioes.nome}", "width": 4000, "font": {"bold": true}}]},
    {"kind": "details", "height": 260, "objects": [
      {"type": "field", "field": "{Vendas.id}", "format": "0", "width": 800, "align": "right"},
      {"type": "field", "field": "{Vendas.data}", "x": 900, "width": 1100},
      {"type": "field", "field": "{Vendas.cliente}", "x": 2100, "width": 2500},
      {"type": "field", "field": "{Vendas.valor}", "format": "R$ #,##0.00", "x": 4700, "width": 1600, "align": "right"},
      {"type": "field", "field": "{@Imposto}", "format": "#,##0.00", "x": 6400, "width": 1400, "align": "right"},
      {"type": "field", "field": "{@Liquido}", "format": "R$ #,##0.00", "x": 7900, "width": 1600, "align": "right"}]},
    {"kind": "groupFooter", "group": 1, "height": 360, "objects": [
      {"type": "summary", "function": "sum", "field": "{Vendas.valor}", "group": 1, "format": "R$ #,##0.00", "x": 4700, "width": 1600, "align": "right"},
      {"type": "summary", "function": "sum", "field": "{@Liquido}", "group": 1, "format": "R$ #,##0.00", "x": 7900, "width": 1600, "align": "right"}]},
    {"kind": "reportFooter", "height": 360, "objects": [
      {"type": "summary", "function": "sum", "field": "{@Liquido}", "format": "R$ #,##0.00", "x": 7900, "width": 1600, "align": "right"}]},
    {"kind": "pageFooter", "height": 300, "objects": [{"type": "special", "special": "pageNofM", "width": 3000}]}
  ]
})json";

// The same listing with every detail line using growing text, conditions and a running total.
QByteArray featuresReport()
{
    // Each replace must match the text of kReport exactly, spaces and line breaks included;
    // QByteArray::replace leaves the text unchanged when a pattern is not found, so an edit to
    // kReport can quietly make this report equal to the plain one.
    QByteArray text(kReport);
    // The client field becomes an expression that appends the region name, at about half the
    // width, and may grow so the longer text wraps into a taller line.
    text.replace(
        R"j({"type": "field", "field": "{Vendas.cliente}", "x": 2100, "width": 2500},)j",
        R"j({"type": "field", "field": "{Vendas.cliente} & ' de ' & {Regioes.nome}", "x": 2100, "width": 1300, "canGrow": true},)j");
    // The pattern includes the start of the following Imposto field so that only the detail valor
    // field matches, not the group-footer summary at the same x and width. Values above 900 then
    // print in red and bold.
    text.replace(R"j("x": 4700, "width": 1600, "align": "right"},
      {"type": "field", "field": "{@Imposto}")j",
                 R"j("x": 4700, "width": 1600, "align": "right",
       "conditions": [{"when": "{Vendas.valor} > 900", "color": "#c00000", "bold": true}]},
      {"type": "field", "field": "{@Imposto}")j");
    // The detail Liquido field becomes a running sum that resets at each region group, and the
    // details section shades every even record number.
    text.replace(
        R"j({"type": "field", "field": "{@Liquido}", "format": "R$ #,##0.00", "x": 7900, "width": 1600, "align": "right"}]},)j",
        R"j({"type": "summary", "function": "sum", "field": "{@Liquido}", "running": true, "reset": 1,
       "format": "R$ #,##0.00", "x": 7900, "width": 1600, "align": "right"}],
     "conditions": [{"when": "RecordNumber mod 2 = 0", "background": "#f2f2f2"}]},)j");
    // Adds a running sum of valor to the page footer, which carries the total so far onto each
    // page.
    text.replace(R"j({"type": "special", "special": "pageNofM", "width": 3000}]})j",
                 R"j({"type": "special", "special": "pageNofM", "width": 3000},
      {"type": "summary", "function": "sum", "field": "{Vendas.valor}", "running": true, "format": "R$ #,##0.00",
       "x": 4700, "width": 1600, "align": "right"}]})j");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // An offscreen platform lets the benchmark run without a display unless the caller chose a
    // platform. QGuiApplication is needed because PDF writing and page images paint text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int records = 100000;
    QString keep, reportFile, pngPrefix;
    bool features = false;
    // Any argument that is not one of the options is taken as the record count.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--keep" && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == u"--report" && i + 1 < args.size())
            reportFile = args[++i];
        else if (args[i] == u"--png" && i + 1 < args.size())
            pngPrefix = args[++i];
        else if (args[i] == u"--features")
            features = true;
        else
            records = args[i].toInt();
    }
    // The temporary directory and its files are removed when temp goes out of scope; with --keep
    // the files stay in DIR.
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QTextStream out(stdout);
    try {
        if (reportFile.isEmpty()) {
            QElapsedTimer generation;
            generation.start();
            // An old bench.db is removed first, because CREATE TABLE would fail on existing
            // tables.
            QFile::remove(dir + QStringLiteral("/bench.db"));
            if (!generateDatabase(dir + QStringLiteral("/bench.db"), records)) {
                out << "could not generate the database\n";
                return 1;
            }
            QFile file(dir + QStringLiteral("/bench.rpt"));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(features ? featuresReport() : QByteArray(kReport));
            file.close();
            reportFile = file.fileName();
            out << "generated " << records << " records in " << generation.elapsed() << " ms\n";
        }
        // OpenReport is outside the timed part; engine errors from here on are caught below as
        // ErrRaised.
        const auto report = engine::Application().OpenReport(reportFile);
        QElapsedTimer timer;
        timer.start();
        // Constructing the LaidOutReport lays out the whole report, so the timer measures only
        // this constructor.
        engine::LaidOutReport laidOut(report);
        // Nanoseconds keep the figures precise for short runs. With --report, records is still the
        // count from the command line, or 100000.
        const double layoutSeconds = timer.nsecsElapsed() / 1e9;
        const int pageCount = laidOut.pageCount();
        out << "layout: " << pageCount << " pages in " << QString::number(layoutSeconds, 'f', 2)
            << " s, " << QString::number(records / layoutSeconds, 'f', 0) << " records/s, "
            << QString::number(pageCount / layoutSeconds, 'f', 0) << " pages/s; peak memory "
            << peakKilobytes() / 1024 << " MB\n";
        // Flushed so the layout figures appear before the PDF writing starts, which may take a
        // while.
        out.flush();
        timer.restart();
        const QString pdf = dir + QStringLiteral("/bench.pdf");
        const pages::ExportResult result = pages::writePdf(laidOut, pdf);
        const double pdfSeconds = timer.nsecsElapsed() / 1e9;
        if (!result.ok()) {
            out << "PDF failed: " << result.error << "\n";
            return 1;
        }
        out << "pdf: " << pageCount << " pages in " << QString::number(pdfSeconds, 'f', 2) << " s, "
            << QString::number(pageCount / pdfSeconds, 'f', 0) << " pages/s, "
            << QFile(pdf).size() / 1024 << " KB\n";
        out << "total: " << QString::number(layoutSeconds + pdfSeconds, 'f', 2)
            << " s; peak memory " << peakKilobytes() / 1024 << " MB\n";
        // Lines of the form "metric VALUE UNIT DESCRIPTION" for bench_proc to collect; in "pages
        // pages" the first word is the unit and the second the description.
        out << "metric " << pageCount << " pages pages\n"
            << "metric " << layoutSeconds << " s layout\n"
            << "metric " << records / layoutSeconds << " records/s layout: records per second\n"
            << "metric " << pageCount / layoutSeconds << " pages/s layout: pages per second\n"
            << "metric " << pdfSeconds << " s PDF writing\n"
            << "metric " << pageCount / pdfSeconds << " pages/s PDF writing: pages per second\n";
        // At most the first three pages, as PREFIX-1.png, PREFIX-2.png and PREFIX-3.png.
        for (int i = 0; !pngPrefix.isEmpty() && i < std::min(pageCount, 3); ++i)
            pages::renderPageImage(laidOut.page(i), 100)
                .save(QStringLiteral("%1-%2.png").arg(pngPrefix).arg(i + 1));
    } catch (const ErrRaised &raised) {
        // The error number is printed in hexadecimal.
        out << "engine error " << Qt::hex << raised.err().Number << ": " << raised.err().Description
            << "\n";
        return 1;
    }
    return 0;
}
