#include "BatchRun.h"

#include "CommandLine.h"
#include "Console.h"
#include "Interrupt.h"
#include "RenderJob.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QPrinterInfo>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace
{

const QString kProgram = u"zvprelo-render"_s;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString grouped(int number)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(number);
}

// One input and what became of it.
struct Item {
    RenderJob job;
    QString refusal; // known before any work: the item fails without running
    std::optional<int> pages;
    QString message;
    bool stopped = false; // by an interrupt: it left nothing and has no line of its own
};

// Jobs are taken in the inputs' order, so when job i waits here for every job before it,
// each of those is already running and will finish: prints leave in the inputs' order.
class OrderedTurn
{
public:
    void wait(int index)
    {
        QMutexLocker lock(&m_mutex);
        while (m_next < index)
            m_changed.wait(&m_mutex);
    }

    void done(int index)
    {
        QMutexLocker lock(&m_mutex);
        m_done.insert(index);
        while (m_done.contains(m_next))
            ++m_next;
        m_changed.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    QSet<int> m_done;
    int m_next = 0;
};

QString baseName(const QString &input)
{
    const QFileInfo info(input);
    return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

// Jobs for every input. In a folder each input writes NAME.pdf (and its images in NAME/);
// an input whose name an earlier input already took is refused rather than written over it.
QList<Item> plan(const CommandLine &line, const QString &printer)
{
    QList<Item> items;
    QHash<QString, QString> takenBy; // output name, input
    for (const QString &input : line.inputs) {
        Item item;
        item.job.input = input;
        item.job.parameters = line.parameters;
        item.job.pages = line.pages;
        item.job.otherInputs = line.inputs;
        item.job.otherInputs.removeAll(input);
        if (line.print) {
            item.job.print = PrintTarget{printer, line.copies};
        } else if (!line.outputIsFolder) {
            item.job.pdfPath = line.output;
            item.job.xlsxLayout = line.xlsxLayout;
            item.job.pngFolder = line.pngFolder;
        } else {
            const QString name = baseName(input);
            item.job.pdfPath = QDir(line.output).filePath(name + u".pdf"_s);
            if (!line.pngFolder.isEmpty())
                item.job.pngFolder = QDir(line.pngFolder).filePath(name);
            if (const auto earlier = takenBy.constFind(name); earlier != takenBy.cend())
                item.refusal = u"a saída '%1' já é a de '%2'; dê nomes diferentes aos dois "
                               "arquivos."_s.arg(native(item.job.pdfPath), native(*earlier));
            else
                takenBy.insert(name, input);
        }
        items.append(item);
    }
    return items;
}

// The printer the jobs go to, or an empty name after telling why there is none.
QString choosePrinter(const CommandLine &line, Console &console)
{
    const QString name = line.printer.isEmpty() ? QPrinterInfo::defaultPrinterName() : line.printer;
    if (name.isEmpty()) {
        console.err(kProgram + u": nenhuma impressora padrão está definida; indique uma com "
                               "--printer NOME."_s);
        return {};
    }
    if (QPrinterInfo::printerInfo(name).isNull()) {
        const QStringList known = QPrinterInfo::availablePrinterNames();
        console.err(kProgram + u": a impressora '%1' não existe"_s.arg(name) +
                    (known.isEmpty() ? u"; não há impressoras instaladas."_s
                                     : u"; as impressoras são: %1."_s.arg(known.join(u", "_s))));
        return {};
    }
    return name;
}

// The output folder, made when missing; false after telling why it cannot be used.
bool prepareFolder(const QString &folder, Console &console, bool &created)
{
    const QFileInfo info(folder);
    created = false;
    if (info.exists() && !info.isDir()) {
        console.err(kProgram + u": a saída '%1' não é uma pasta."_s.arg(native(folder)));
        return false;
    }
    if (!info.exists()) {
        if (!QDir().mkpath(folder)) {
            console.err(kProgram + u": não foi possível criar a pasta '%1'."_s.arg(native(folder)));
            return false;
        }
        created = true;
    }
    return true;
}

QString failureLine(const Item &item)
{
    const QString input = native(item.job.input);
    // A message that names the file already says which it is.
    if (item.message.contains(input))
        return kProgram + u": "_s + item.message;
    return kProgram + u": "_s + input + u": "_s + item.message;
}

QString successLine(const Item &item)
{
    const int pages = *item.pages;
    const QString count = grouped(pages) + (pages == 1 ? u" página"_s : u" páginas"_s);
    if (item.job.print) {
        QString line =
            count + u" %1 para a impressora '%2'"_s.arg(pages == 1 ? u"enviada"_s : u"enviadas"_s,
                                                        item.job.print->printer);
        if (item.job.print->copies > 1)
            line += u" (%1 cópias)"_s.arg(item.job.print->copies);
        return line;
    }
    if (writesRows(item.job))
        return grouped(pages) +
               (pages == 1 ? u" linha de dados gravada"_s : u" linhas de dados gravadas"_s) +
               u" em "_s + native(item.job.pdfPath);
    return count +
           u" %1 em %2"_s.arg(pages == 1 ? u"gravada"_s : u"gravadas"_s, native(item.job.pdfPath));
}

class Runner
{
public:
    Runner(QList<Item> &items, Console &console) : m_items(items), m_console(console) {}

    void run(int threads)
    {
        if (threads <= 1) {
            work();
            return;
        }
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        for (int t = 0; t < threads; ++t)
            pool.start([this] { work(); });
        pool.waitForDone();
    }

private:
    void work()
    {
        for (int index = m_next++; index < m_items.size(); index = m_next++) {
            Item &item = m_items[index];
            if (interruptFlag().load())
                item.stopped = true;
            else if (item.refusal.isEmpty())
                renderItem(index, item);
            else
                item.message = item.refusal;
            m_printTurn.done(index);
            finished(index);
        }
    }

    void renderItem(int index, Item &item)
    {
        const QString prefix = m_items.size() == 1
                                   ? QString()
                                   : u"Arquivo %1 de %2 (%3) — "_s.arg(
                                         grouped(index + 1), grouped(int(m_items.size())),
                                         QFileInfo(item.job.input).fileName());
        RenderProgress progress;
        progress.layout = [&](int percent) {
            m_console.progress(prefix + u"Preparando o relatório: %1%"_s.arg(percent));
        };
        progress.pages = [&](RenderProgress::Stage stage, int done, int total) {
            const QString what = stage == RenderProgress::Stage::Images ? u"Imagem"_s : u"Página"_s;
            m_console.progress(prefix + pageProgressText(what, done, total), done == total);
        };
        progress.beforePrinting = [&] { m_printTurn.wait(index); };
        progress.stop = &interruptFlag();
        QString message;
        const int pages = render(item.job, message, progress);
        if (pages >= 0)
            item.pages = pages;
        else if (pages == kRenderStopped)
            item.stopped = true;
        else
            item.message = message.simplified();
    }

    // Outcomes are told in the inputs' order, each as soon as those before it are told.
    void finished(int index)
    {
        QMutexLocker lock(&m_reportMutex);
        m_finished.insert(index);
        while (m_finished.contains(m_reported)) {
            const Item &item = m_items.at(m_reported++);
            if (item.pages)
                m_console.out(successLine(item));
            else if (!item.stopped)
                m_console.err(failureLine(item));
        }
    }

    QList<Item> &m_items;
    Console &m_console;
    std::atomic<int> m_next{0};
    OrderedTurn m_printTurn;
    QMutex m_reportMutex;
    QSet<int> m_finished;
    int m_reported = 0;
};

} // namespace

int runBatch(const CommandLine &line, Console &console)
{
    QString printer;
    if (line.print) {
        printer = choosePrinter(line, console);
        if (printer.isEmpty())
            return 1;
    }
    bool createdFolder = false;
    if (!line.print && line.outputIsFolder && !prepareFolder(line.output, console, createdFolder))
        return 1;

    QList<Item> items = plan(line, printer);
    Runner(items, console).run(std::min(line.jobs, int(items.size())));
    console.endProgress();

    int pages = 0;
    int done = 0;
    bool stopped = false;
    for (const Item &item : std::as_const(items)) {
        if (item.pages) {
            pages += *item.pages;
            ++done;
        }
        stopped = stopped || item.stopped;
    }
    if (done == 0 && createdFolder)
        QDir().rmdir(line.output); // nothing went into it
    if (stopped) {
        // Files done before the interrupt stay, each told on its line; the total would read
        // as the whole batch's.
        console.err(kProgram + u": interrompido; nada do que estava em andamento foi gravado."_s);
        return interruptExitCode();
    }
    if (done > 0)
        console.out(QString::number(pages)); // for scripts: the pages of every file together
    return done == items.size() ? 0 : 1;
}
