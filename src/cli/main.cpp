#include "RenderJob.h"

#include "errors/modErros.h"

#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Standard error carries one line of our own on failure; Qt's notes would only crowd it.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}
} // namespace

// zvprelo-render ARQUIVO -o SAIDA.pdf [--png PASTA] [--param NOME=VALOR]...
int main(int argc, char *argv[])
{
    // Rendering needs fonts but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ZV_DEBUG"))
        qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    modErros::DefinirNomeAplicacao(u"ZVPrelo"_s);

    RenderJob job;
    QString message;
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    if (!RenderJob::parse(arguments, job, message)) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        return 2;
    }
    const int pages = render(job, message);
    if (pages < 0) {
        std::fprintf(stderr, "zvprelo-render: %s\n", message.simplified().toUtf8().constData());
        return 1;
    }
    std::printf("%d %s em %s\n", pages, pages == 1 ? "página gravada" : "páginas gravadas",
                job.pdfPath.toUtf8().constData());
    std::printf("%d\n", pages);
    return 0;
}
