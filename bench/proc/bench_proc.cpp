// Times whole commands (not a test).
//   bench_proc [--label TEXT] [--runs N] [--warmup N] [--vs 'COMMAND' [--vs-label TEXT]]
//              [--summary FILE] [--log FILE] -- 'COMMAND'
//   bench_proc --table FILE
// Runs each command through /bin/sh -c (so a pipeline counts as one command) and measures,
// for every counted run, the wall time, the CPU time and the peak memory of the largest
// single process, from the kernel's accounting of the finished run. A command may report
// figures of its own on lines "metric VALUE UNIT DESCRIPTION"; these are collected too.
// With --vs the two commands run in turn, A B A B ..., and the ratio B/A of the wall times
// is taken pair by pair, so that a drift in the machine's speed hits both alike.
// Prints median, minimum and maximum of each figure; --summary appends them to a
// tab-separated file that --table prints as one table.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// One named figure with its values from every counted run. The unit comes from the first value
// added.
struct Figure {
    std::string name;
    std::string unit;
    std::vector<double> values;
};

// The figures of one command, in the order they first appeared.
class Figures
{
public:
    // Finds the figure by name with a linear search and appends the value; a new name adds a
    // figure at the end. The unit given with later values is ignored. Each figure therefore holds
    // at least one value.
    void add(const std::string &name, const std::string &unit, double value)
    {
        for (Figure &f : m_figures) {
            if (f.name == name) {
                f.values.push_back(value);
                return;
            }
        }
        m_figures.push_back({name, unit, {value}});
    }
    const std::vector<Figure> &all() const { return m_figures; }

private:
    std::vector<Figure> m_figures;
};

// ok is true only for a normal exit with status 0. status holds the exit code, or 128 plus the
// signal number when a signal ended the run (SIGKILL, 9, gives 137). output holds stdout and
// stderr together.
struct RunResult {
    bool ok = false;
    int status = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    std::string output;
};

// Runs the command once through /bin/sh -c, collects its merged output, then waits for it and
// reads the resources the kernel counted for it.
RunResult runOnce(const std::string &command)
{
    RunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        result.output = "pipe failed: " + std::string(std::strerror(errno));
        return result;
    }
    // The clock starts before fork, so wall time includes starting the shell.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        result.output = "fork failed: " + std::string(std::strerror(errno));
        return result;
    }
    if (pid == 0) {
        // stdout and stderr share the pipe, so their lines keep the order in which they were
        // written.
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // If exec fails, the child exits with 127, the shell's status for a command that cannot be
        // run.
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file while the parent
    // itself still held the pipe open.
    close(pipeFds[1]);
    char buffer[65536];
    // All output is read before waiting. A child that fills the pipe would block forever if the
    // parent were waiting instead of reading. EINTR retries the read; end of file or any other
    // error ends the loop.
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    rusage usage{};
    int status = 0;
    // wait4 retries when a signal interrupts it, and returns the resource use of this child and of
    // the processes it waited for.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();
    result.wallSeconds = std::chrono::duration<double>(end - start).count();
    // The shell's figures include every process it waited for, the pipeline's too.
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in kilobytes on Linux and gives the largest single process, not a sum.
    result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// "metric VALUE UNIT DESCRIPTION" lines of a run's output.
void collectMetrics(const std::string &output, Figures &figures)
{
    // For "metric 12.5 s layout" the value is 12.5, the unit s and the figure's name "layout". A
    // line whose value is not a number, or which has no description, is dropped. Equal
    // descriptions in later runs add to the same figure.
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("metric ", 0) != 0)
            continue;
        std::istringstream words(line.substr(7));
        std::string value, unit, description;
        words >> value >> unit;
        std::getline(words >> std::ws, description);
        char *end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (end != value.c_str() && !description.empty())
            figures.add(description, unit, number);
    }
}

// Added after the command's own metrics, so on the first run these figures come last and are
// printed last.
void addProcessFigures(const RunResult &run, Figures &figures)
{
    figures.add("wall time (whole process)", "s", run.wallSeconds);
    figures.add("CPU time, user + system", "s", run.cpuSeconds);
    figures.add("peak memory (largest process)", "MB", run.peakMegabytes);
}

// Works on a sorted copy; an even count averages the two middle values, so {1, 3, 4, 9} gives 3.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Whole numbers and magnitudes of 100 or more get no decimals, 10 to 100 one, smaller values two:
// 1234.56 prints "1235", 12.345 prints "12.3", 0.0456 prints "0.05" and 7.0 prints "7".
std::string formatNumber(double value)
{
    char text[64];
    const double magnitude = std::abs(value);
    const bool whole = value == std::round(value);
    const int decimals = magnitude >= 100 || whole ? 0 : magnitude >= 10 ? 1 : 2;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Drops the metric lines and prefixes each other line with "    | ", so a command's own output
// stands apart from the figures.
std::string indent(const std::string &text)
{
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("metric ", 0) != 0)
            out += "    | " + line + "\n";
    return out;
}

// minmax_element can be dereferenced because every Figure holds at least one value. Each summary
// line has seven tab-separated fields: label, name, median, minimum, maximum, unit and number of
// runs. printTable needs all seven.
void report(const std::string &label, const Figures &figures, std::ostream *summary)
{
    for (const Figure &f : figures.all()) {
        const auto [low, high] = std::minmax_element(f.values.begin(), f.values.end());
        const double mid = median(f.values);
        std::printf("    %-46s median %10s  (min %s, max %s) %s, %zu runs\n", f.name.c_str(),
                    formatNumber(mid).c_str(), formatNumber(*low).c_str(),
                    formatNumber(*high).c_str(), f.unit.c_str(), f.values.size());
        // The summary keeps to wall time, memory and the commands' own figures.
        if (summary && f.name.rfind("CPU time", 0) != 0)
            *summary << label << '\t' << f.name << '\t' << mid << '\t' << *low << '\t' << *high
                     << '\t' << f.unit << '\t' << f.values.size() << '\n';
    }
}

std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Lines with fewer than seven fields are skipped. Numbers are read back as text and printed again
// through formatNumber.
int printTable(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        auto f = splitTabs(line);
        if (f.size() < 7)
            continue;
        const std::string range =
            formatNumber(std::atof(f[3].c_str())) + " – " + formatNumber(std::atof(f[4].c_str()));
        rows.push_back({f[0], f[1], formatNumber(std::atof(f[2].c_str())), range, f[5], f[6]});
    }
    const std::vector<std::string> header{"benchmark", "figure", "median",
                                          "min – max", "unit",   "runs"};
    std::vector<std::size_t> widths(header.size());
    // Widths in characters, not bytes: the texts may hold accents and dashes.
    auto length = [](const std::string &s) {
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives code
        // points: the 3-byte dash counts as 1.
        return std::size_t(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    for (std::size_t i = 0; i < header.size(); ++i)
        widths[i] = length(header[i]);
    for (const auto &row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], length(row[i]));
    auto printRow = [&](const std::vector<std::string> &row) {
        std::string out = "|";
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(widths[i] - length(row[i]), ' ');
            // The median, range and runs columns are right-aligned; the others are left-aligned.
            const bool number = i == 2 || i == 3 || i == 5;
            out += " " + (number ? pad + row[i] : row[i] + pad) + " |";
        }
        std::printf("%s\n", out.c_str());
    };
    printRow(header);
    // Each column's rule is two characters wider than its text, for the space on each side of a
    // cell.
    std::string rule = "|";
    for (std::size_t w : widths)
        rule += std::string(w + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
    std::string previous;
    for (auto row : rows) {
        // A benchmark name repeated on the next row is blanked, so a run of rows with the same
        // label shows it once. Summaries written by one call are consecutive, so their rows stay
        // together.
        if (row[0] == previous)
            row[0].clear();
        else
            previous = row[0];
        printRow(row);
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_proc [--label TEXT] [--runs N] [--warmup N] [--vs 'COMMAND' "
                         "[--vs-label TEXT]] [--summary FILE] [--log FILE] -- 'COMMAND'\n"
                         "       bench_proc --table FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string label, vsLabel, command, vs, summaryPath, logPath;
    int runs = 5;
    int warmup = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // --table prints the table and returns at once; any other option is ignored.
        if (a == "--table" && hasValue)
            return printTable(argv[i + 1]);
        // The command after "--" must be the last argument; anything after it gives the usage
        // message.
        if (a == "--" && hasValue) {
            command = argv[++i];
            if (i + 1 != argc)
                return usage();
        } else if (a == "--label" && hasValue) {
            label = argv[++i];
        } else if (a == "--vs-label" && hasValue) {
            vsLabel = argv[++i];
        } else if (a == "--vs" && hasValue) {
            vs = argv[++i];
        } else if (a == "--runs" && hasValue) {
            // atoi gives 0 for text that is not a number, so at least one run is counted; warm-ups
            // cannot go below zero.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--warmup" && hasValue) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--summary" && hasValue) {
            summaryPath = argv[++i];
        } else if (a == "--log" && hasValue) {
            logPath = argv[++i];
        } else {
            return usage();
        }
    }
    if (command.empty())
        return usage();
    if (label.empty())
        label = command;
    if (vsLabel.empty())
        vsLabel = vs;

    std::ofstream log;
    if (!logPath.empty())
        log.open(logPath, std::ios::app);
    std::printf("== %s\n   $ %s\n", label.c_str(), command.c_str());
    if (!vs.empty())
        std::printf("== against %s\n   $ %s\n", vsLabel.c_str(), vs.c_str());
    std::printf("   %d counted runs after %d warm-up%s\n", runs, warmup,
                vs.empty() ? "" : ", the two commands in turn");
    std::fflush(stdout);

    Figures ours, theirs;
    std::vector<double> ratios;
    std::string shownOutput;
    // The first warmup iterations are not counted. Each iteration runs the command and then, with
    // --vs, the other one, giving the A B A B order.
    for (int i = 0; i < warmup + runs; ++i) {
        const bool counted = i >= warmup;
        RunResult results[2];
        // commands[1] is used only when vs is set; the inner loop runs once when it is empty.
        const std::string *commands[2] = {&command, &vs};
        for (int which = 0; which < (vs.empty() ? 1 : 2); ++which) {
            RunResult &r = results[which];
            r = runOnce(*commands[which]);
            if (log.is_open())
                log << "--- " << (which ? vsLabel : label) << (counted ? "" : " (warm-up)") << "\n"
                    << r.output;
            // Any failed run, warm-up or counted, ends the benchmark with status 1 and prints that
            // run's output.
            if (!r.ok) {
                std::printf("   FAILED (exit status %d):\n%s", r.status, indent(r.output).c_str());
                return 1;
            }
            if (!counted)
                continue;
            Figures &figures = which ? theirs : ours;
            collectMetrics(r.output, figures);
            addProcessFigures(r, figures);
            // Only the output of the first counted run of the main command is shown.
            if (which == 0 && shownOutput.empty())
                shownOutput = r.output;
        }
        // One ratio per pair from the same iteration: A at 2.0 s and B at 3.0 s give 1.5.
        if (counted && !vs.empty())
            ratios.push_back(results[1].wallSeconds / results[0].wallSeconds);
    }
    std::printf("%s", indent(shownOutput).c_str());

    std::ofstream summaryFile;
    if (!summaryPath.empty())
        summaryFile.open(summaryPath, std::ios::app);
    // With no --summary, or when the file cannot be opened, figures are only printed.
    std::ostream *summary = summaryFile.is_open() ? &summaryFile : nullptr;
    std::printf("   %s:\n", label.c_str());
    report(label, ours, summary);
    if (!vs.empty()) {
        std::printf("   %s:\n", vsLabel.c_str());
        report(vsLabel, theirs, summary);
        Figures ratio;
        for (double r : ratios)
            ratio.add("wall time ratio (this / " + label + "), pair by pair", "x", r);
        report(vsLabel, ratio, summary);
    }
    std::printf("\n");
    return 0;
}
