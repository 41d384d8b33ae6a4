// Benchmark of the page viewer (not a test).
//   QT_QPA_PLATFORM=offscreen bench_viewer [--pages N]...
// For each page count (default 5 and 5000): time from setSource to the first page painted,
// then the mean time of a scroll step with a repaint of the whole view over 300 steps spread
// through the document, and the peak memory. Pages hold 66 lines of monospaced text, like a
// listing.
#include "pages/PageSource.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardPaths>

#include <sys/resource.h>

#include <cstdio>

namespace
{

class ListingSource final : public pages::PageSource
{
public:
    explicit ListingSource(int count) : m_count(count) {}
    int pageCount() const override { return m_count; }
    QSizeF pageSize(int) const override { return QSizeF(595, 842); }
    pages::Page page(int index) const override
    {
        pages::Page page;
        page.size = pageSize(index);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSizeF(8.5);
        for (int line = 0; line < 66; ++line) {
            pages::DrawItem item;
            item.rect = QRectF(36, 36 + line * 11.5, 523, 11.5);
            item.text = QStringLiteral("%1 %2 CLIENTE %3 VALOR %4")
                            .arg(index + 1, 5)
                            .arg(line + 1, 3)
                            .arg(index * 66 + line, 8)
                            .arg((index * 66 + line) * 3.17, 12, 'f', 2);
            item.font = font;
            item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            page.items.push_back(item);
        }
        return page;
    }

private:
    int m_count;
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void run(int count)
{
    viewer::PageViewer view;
    view.resize(1000, 800);
    view.show();
    QElapsedTimer timer;
    timer.start();
    view.setSource(std::make_shared<ListingSource>(count));
    view.pageArea()->viewport()->grab();
    const double first = timer.nsecsElapsed() / 1e6;

    QScrollBar *bar = view.pageArea()->verticalScrollBar();
    constexpr int kSteps = 300;
    timer.restart();
    for (int step = 0; step < kSteps; ++step) {
        // Small steps in runs, jumping through the document between runs.
        const int run = step / 30;
        bar->setValue(int(double(bar->maximum()) * run / 10) + (step % 30) * bar->singleStep());
        view.pageArea()->viewport()->grab(); // the whole view, more than a scroll repaints
    }
    const double perStep = timer.nsecsElapsed() / 1e6 / kSteps;
    std::printf("%6d pages: first page painted %.1f ms, scroll step with a full repaint %.2f ms "
                "(mean of %d), "
                "peak memory %ld MB\n",
                count, first, perStep, kSteps, peakKilobytes() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leave the user's viewer settings alone
    QList<int> counts;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--pages"))
            counts.append(args.at(i + 1).toInt());
    if (counts.isEmpty())
        counts = {5, 5000};
    for (int count : counts)
        run(count);
    return 0;
}
