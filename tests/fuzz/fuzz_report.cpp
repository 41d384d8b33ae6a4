// A report definition: loaded, then laid out against a small database, every page built.
#include "FuzzSupport.h"

#include "errors/modErros.h"
#include "report/engine/Application.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/Report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    // The definition sits beside the example database, which its tables may name.
    static const QString folder = [] {
        static QTemporaryDir dir;
        QFile::copy(QStringLiteral(ZV_FUZZ_DATABASE), dir.filePath(QStringLiteral("vendas.db")));
        return dir.path();
    }();
    const QString path = folder + QStringLiteral("/relatorio.rpt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        const auto report = engine::Application().OpenReport(path);
        engine::LaidOutReport pages(report);
        for (int i = 0; i < pages.pageCount() && i < 50; ++i)
            pages.page(i);
    } catch (...) {
        modErros::CaptureCurrentException(); // a refusal is a right answer
    }
    return 0;
}
