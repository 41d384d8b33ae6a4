// Benchmark of the program's start (not a test).
//   QT_QPA_PLATFORM=offscreen bench_startup
// Starts as zvprelo does (the same application object, set-up and main window, with no file
// named) and prints the milliseconds from the process's start to the main window's first
// paint event, then quits. The start is the kernel's (/proc/self/stat, counted in clock
// ticks of 10 ms, taken when the process was created, before the program and its libraries
// were loaded), so the figure may run up to one tick long. The time from main() is printed
// too, for the part the loader takes. Figures go out as "metric" lines.
#include "app/ZVApplication.h"
#include "app/frmZVPrelo.h"

#include "platform/EventPump.h"
#include "platform/LibraryMessages.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{

double bootClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The process's start on the same clock, in ms; empty when /proc does not say.
std::optional<double> processStartMs()
{
    std::ifstream file("/proc/self/stat");
    std::string stat;
    std::getline(file, stat);
    // The command name (field 2) may hold blanks and parentheses: count from its last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    // Field 3 (the state) follows the name; the start time is field 22.
    for (int index = 3; index < 22; ++index)
        rest >> field;
    unsigned long long ticks = 0;
    if (!(rest >> ticks))
        return std::nullopt;
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0)
        return std::nullopt;
    return double(ticks) * 1000.0 / double(perSecond);
}

class FirstPaint final : public QObject
{
public:
    std::optional<double> at; // on the boot clock
    QEventLoop loop;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !at) {
            at = bootClockMs();
            loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const double mainEntered = bootClockMs();
    // As zvprelo's main(), step by step.
    libraryMessages::install();
    ZVApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    ZVApplication::instalarCaixasDeMensagem();
    ZVApplication::instalarComponentes();
    ZVApplication::instalarTraducoesQt();

    // Whatever this program was given, the window opens with no file to view.
    platform::ScopedCommandLine noFile{QString()};
    FirstPaint firstPaint;
    auto *janela = new frmZVPrelo;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->installEventFilter(&firstPaint);
    janela->Form_Load();
    if (!firstPaint.at) {
        QTimer::singleShot(10000, &firstPaint.loop, &QEventLoop::quit);
        firstPaint.loop.exec();
    }
    janela->removeEventFilter(&firstPaint);
    janela->close();

    if (!firstPaint.at) {
        std::fprintf(stdout, "bench_startup: the main window was not painted within 10 s\n");
        return 1;
    }
    const std::optional<double> started = processStartMs();
    if (started)
        std::printf("metric %.1f ms main window: first paint (from process start)\n",
                    *firstPaint.at - *started);
    std::printf("metric %.1f ms main window: first paint (from main)\n",
                *firstPaint.at - mainEntered);
    std::fflush(stdout);
    return started ? 0 : 1;
}
