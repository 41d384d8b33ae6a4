// A formula: parsed, its names checked, evaluated against fixed values.
#include "FuzzSupport.h"

#include "errors/modErros.h"
#include "report/engine/formula/Formula.h"

namespace
{

class Values final : public engine::FormulaContext
{
public:
    QVariant fieldValue(const QString &, const QString &field) override
    {
        // A text, a number or a date, by the field's name, so every kind is met.
        switch (field.size() % 3) {
        case 0: return QStringLiteral("Antônio");
        case 1: return 1234.5;
        default: return QDate(2024, 2, 29);
        }
    }
    QVariant formulaValue(const QString &) override { return 7; }
    QVariant parameterValue(const QString &) override { return QStringLiteral("P"); }
    QVariant summaryValue(const engine::Formula &, int index) override { return index; }
    QDate currentDate() override { return QDate(2024, 3, 15); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const engine::Formula formula = engine::Formula::parse(QStringLiteral("@Fuzz"), text);
        formula.checkNames();
        Values values;
        formula.evaluate(values);
        for (int i = 0; i < int(formula.summaries().size()); ++i)
            formula.evaluateSummaryArgument(i, values);
    } catch (...) {
        modErros::CaptureCurrentException();
    }
    return 0;
}
