#pragma once

#include "PageSelection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// Where a job prints instead of writing a file.
struct PrintTarget {
    QString printer; // an existing printer's name
    int copies = 1;
};

// One headless rendering: a report definition (".rpt", any case) or a text report to a
// PDF, and optionally one PNG per page, or to a printer; all pages or some of them.
// What the output's extension asks for; anything else is a PDF.
enum class OutputFormat { Pdf, Xlsx, Csv, Text };
OutputFormat outputFormat(const QString &path);
// True when the job writes data rows (CSV, data-only workbook) and its count is rows.
struct RenderJob;
bool writesRows(const RenderJob &job);

struct RenderJob {
    QString input;
    QString pdfPath; // empty when printing
    QString pngFolder;
    QList<QPair<QString, QString>> parameters; // name, value as typed
    PageSelection pages;
    std::optional<PrintTarget> print;
    QStringList otherInputs; // the batch's other files: no output may go over them
    bool xlsxLayout = false;
};

// What a running job tells its caller. Every member may be left empty.
struct RenderProgress {
    enum class Stage { Images, Pdf, Print };

    std::function<void(int percent)> layout; // the report's layout, 0-100
    std::function<void(Stage stage, int done, int total)> pages;
    // Runs just before the job starts printing; may wait for the printer's turn.
    std::function<void()> beforePrinting;
    // Once set (from any thread, or a signal handler), the job stops at its next check.
    std::atomic<bool> *stop = nullptr;
};

// What render() returns for a job that `stop` ended; it leaves no output and no message.
constexpr int kRenderStopped = -2;

// Runs the job; returns the number of pages written (or printed), -1 with a one-line
// Portuguese message, or kRenderStopped. Runs in any thread: everything it makes is its own.
int render(const RenderJob &job, QString &message, const RenderProgress &progress = {});
