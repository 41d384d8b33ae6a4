#include "BatchRun.h"
#include "CommandLine.h"
#include "Console.h"
#include "Interrupt.h"

#include "errors/modErros.h"
#include "platform/LibraryMessages.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace
{
constexpr int kUsageError = 2;
} // namespace

// zvprelo-render [OPÇÕES] ARQUIVO... (-o SAÍDA | --print); --help tells the rest.
int main(int argc, char *argv[])
{
    // Rendering needs fonts but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries one line of our own on failure; Qt's and libraries' notes
    // would only crowd it.
    libraryMessages::install();
    QGuiApplication app(argc, argv);
    modErros::DefinirNomeAplicacao(u"ZVPrelo"_s);
    installInterruptHandlers();

    Console console(Console::errorIsTerminal());
    CommandLine line;
    QString message;
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    if (!CommandLine::parse(arguments, line, message)) {
        console.err(u"zvprelo-render: "_s + message);
        console.err(u"Use 'zvprelo-render --help' para ver as opções."_s);
        return kUsageError;
    }
    switch (line.action) {
    case CommandLine::Action::Help: console.out(CommandLine::helpText().chopped(1)); return 0;
    case CommandLine::Action::Version: console.out(CommandLine::versionText()); return 0;
    case CommandLine::Action::Render: break;
    }
    return runBatch(line, console);
}
