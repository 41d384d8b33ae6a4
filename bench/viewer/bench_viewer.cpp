// Benchmark of the page viewer (not a test).
//   QT_QPA_PLATFORM=offscreen bench_viewer [--pages N]...
//   QT_QPA_PLATFORM=offscreen bench_viewer --open FILE [--png WINDOW.png]
// For each page count (default 5 and 5000): time from setSource to the first page painted,
// then the mean time of a scroll step with a repaint of the whole view over 300 steps spread
// through the document, and the peak memory. Pages hold 66 lines of monospaced text, like a
// listing.
// With --open: the time from opening FILE (a ".rpt" report through the engine, anything
// else through the text-report component) until the viewer's window has painted its first
// page, through the event loop as a user's window would; then until the source knows all
// its pages and until the last page is painted. Figures go out as "metric" lines too;
// --png saves the window as it was at the first page, to look at.
#include "components/folha/TextReportSource.h"
#include "errors/ErrObject.h"
#include "pages/PageSource.h"
#include "report/engine/Application.h"
#include "report/engine/LaidOutReport.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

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
    std::printf("metric %.3f ms %d pages: first page painted\n", first, count);
    std::printf("metric %.3f ms %d pages: scroll step with a full repaint\n", perStep, count);
}

// Waits until the watched widget has been painted: the paint event is seen, and once it
// has been handled (and the window flushed) the event loop gets back to a zero timer.
// Arm it before the step that causes the paint, so that no earlier paint counts.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }

    void arm(const QElapsedTimer &timer)
    {
        m_timer = &timer;
        m_done = -1;
        m_armed = true;
    }

    // Milliseconds on the timer when the first paint since arm() was done; -1 on a time-out.
    double wait()
    {
        if (m_armed) {
            QTimer::singleShot(60000, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        m_armed = false;
        return m_done;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && m_armed) {
            QTimer::singleShot(0, this, [this] {
                if (!m_armed)
                    return;
                m_done = m_timer->nsecsElapsed() / 1e6;
                m_armed = false;
                m_loop.quit();
            });
        }
        return false;
    }

private:
    QWidget *m_widget;
    const QElapsedTimer *m_timer = nullptr;
    QEventLoop m_loop;
    bool m_armed = false;
    double m_done = -1;
};

void metric(double value, const char *unit, const char *description)
{
    std::printf("metric %.3f %s %s\n", value, unit, description);
}

int openAndPaint(const QString &path, const QString &png)
{
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<pages::PageSource> source;
    try {
        if (path.right(4).toLower() == QLatin1String(".rpt"))
            // As the preview does: the data read now, the pages laid out in the background.
            source = std::make_shared<engine::LaidOutReport>(
                engine::Application().OpenReport(path), nullptr, std::function<bool(int)>(),
                engine::LaidOutReport::Pages::InBackground);
        else
            source = folha::TextReportSource::open(path);
    } catch (const ErrRaised &raised) {
        std::fprintf(stderr, "error %d: %s\n", int(raised.err().Number),
                     qPrintable(raised.err().Description));
        return 1;
    }
    const double opened = timer.nsecsElapsed() / 1e6;

    viewer::PageViewer view;
    view.resize(1000, 800);
    view.setSource(source);
    PaintWatch watch(view.pageArea()->viewport());
    watch.arm(timer);
    view.show();
    if (source->pageCount() == 0) { // the window is up; its first page is still being laid out
        QEventLoop loop;
        QObject::connect(source.get(), &pages::PageSource::pageCountChanged, &loop,
                         &QEventLoop::quit);
        QObject::connect(source.get(), &pages::PageSource::finished, &loop, &QEventLoop::quit);
        loop.exec();
        watch.arm(timer);
        view.pageArea()->viewport()->update();
    }
    const double first = watch.wait();
    const qsizetype firstItems = view.pageArea()->page(0).items.size();
    if (first < 0 || firstItems == 0) {
        std::fprintf(stderr, "the first page was not painted\n");
        return 1;
    }
    if (!png.isEmpty())
        view.grab().save(png);
    if (!source->isComplete()) {
        QEventLoop loop;
        QObject::connect(source.get(), &pages::PageSource::finished, &loop, &QEventLoop::quit);
        if (!source->isComplete())
            loop.exec();
    }
    const double complete = timer.nsecsElapsed() / 1e6;
    watch.arm(timer);
    view.setCurrentPage(view.pageCount() - 1);
    const double last = watch.wait();
    if (last < 0 || view.currentPage() != source->pageCount() - 1) {
        std::fprintf(stderr, "the last page was not painted\n");
        return 1;
    }
    std::printf("%s: %d pages, %lld draw items on page 1; opened in %.1f ms, first page painted "
                "at %.1f ms, all pages known at %.1f ms, last page painted at %.1f ms; peak "
                "memory %ld MB\n",
                qPrintable(QFileInfo(path).fileName()), source->pageCount(), qlonglong(firstItems),
                opened, first, complete, last, peakKilobytes() / 1024);
    metric(source->pageCount(), "pages", "pages");
    metric(first, "ms", "viewer: first page painted");
    metric(complete, "ms", "viewer: all pages known");
    metric(last, "ms", "viewer: last page painted");
    // After the data is read: the first page (for a report that prints its page count, the
    // pass that counts the pages comes before it) against the whole layout.
    metric(first - opened, "ms", "viewer: first page after the data is read");
    metric(complete - opened, "ms", "viewer: every page after the data is read");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leave the user's viewer settings alone
    QList<int> counts;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--pages"))
            counts.append(args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--open"))
            return openAndPaint(args.at(i + 1),
                                args.indexOf(QLatin1String("--png")) > 0
                                    ? args.value(args.indexOf(QLatin1String("--png")) + 1)
                                    : QString());
    }
    if (counts.isEmpty())
        counts = {5, 5000};
    for (int count : counts)
        run(count);
    return 0;
}
