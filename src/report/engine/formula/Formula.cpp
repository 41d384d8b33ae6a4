#include "report/engine/formula/Formula.h"

namespace engine {

namespace formula_detail {
struct Program
{
    QString name;
    QString text;
    std::vector<SummaryRef> summaries;
    std::vector<FieldRef> fields;
};
} // namespace formula_detail

namespace {
const formula_detail::Program &emptyProgram()
{
    static const formula_detail::Program program;
    return program;
}
} // namespace

Formula::Formula() = default;

Formula Formula::parse(const QString &name, const QString &text)
{
    auto program = std::make_shared<formula_detail::Program>();
    program->name = name;
    program->text = text;
    Formula formula;
    formula.m_program = std::move(program);
    return formula;
}

QVariant Formula::evaluate(FormulaContext &) const { return {}; }
const QString &Formula::name() const { return m_program ? m_program->name : emptyProgram().name; }
const QString &Formula::text() const { return m_program ? m_program->text : emptyProgram().text; }
bool Formula::isEmpty() const { return true; }
const std::vector<SummaryRef> &Formula::summaries() const { return emptyProgram().summaries; }
QVariant Formula::evaluateSummaryArgument(int, FormulaContext &) const { return {}; }
const std::vector<FieldRef> &Formula::fields() const { return emptyProgram().fields; }
QStringList Formula::formulaNames() const { return {}; }
QStringList Formula::parameterNames() const { return {}; }
bool Formula::usesSpecialFields() const { return false; }
bool Formula::usesPageFields() const { return false; }
QStringList Formula::specialNames() const { return {}; }

QString formatValue(const QVariant &value, const QString &) { return value.toString(); }

} // namespace engine
