#include "report/engine/formula/Formula.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Evaluator.h"
#include "report/engine/formula/FormulaNesting.h"
#include "report/engine/formula/Interruption.h"
#include "report/engine/formula/Lexer.h"
#include "report/engine/formula/Parser.h"

namespace engine
{

using formula_detail::Program;

namespace
{

const Program &emptyProgram()
{
    static const Program program;
    return program;
}

// Lists live inside a formula only: what a formula gives the report is one value.
[[noreturn, gnu::cold]] void listAsResult(const formula_detail::Evaluator &evaluator,
                                          const Program &program, int node)
{
    evaluator.fail(program.nodes[std::size_t(node)].position,
                   QStringLiteral("o resultado é uma lista; use Join para fazer dela um texto"));
}

inline QVariant resultOf(formula_detail::Evaluator &evaluator, const Program &program, int node)
{
    const formula_detail::Value value = evaluator.evaluate(node);
    if (formula_detail::typeOf(value) == formula_detail::ValueType::Array) [[unlikely]]
        listAsResult(evaluator, program, node);
    return formula_detail::toVariant(value);
}

} // namespace

Formula::Formula() = default;

Formula Formula::parse(const QString &name, const QString &text)
{
    Formula formula;
    formula.m_program = formula_detail::parseProgram(name, text);
    return formula;
}

QVariant Formula::evaluate(FormulaContext &context) const
{
    if (!m_program || m_program->root < 0)
        return {};
    Interruption::checkpoint();
    const formula_detail::FormulaNesting nesting(*m_program);
    formula_detail::Evaluator evaluator(*m_program, *this, context);
    return resultOf(evaluator, *m_program, m_program->root);
}

void Formula::checkNames() const
{
    if (!m_program)
        return;
    const formula_detail::Node *first = nullptr;
    for (const formula_detail::Node &node : m_program->nodes) {
        if (node.kind == formula_detail::NodeKind::Unknown &&
            (!first || node.position < first->position))
            first = &node;
    }
    if (!first)
        return;
    formula_detail::raiseSyntax(m_program->name, m_program->text, first->position,
                                first->index
                                    ? QStringLiteral("função desconhecida '%1'").arg(first->name)
                                    : QStringLiteral("nome desconhecido '%1'").arg(first->name));
}

QVariant Formula::evaluateSummaryArgument(int index, FormulaContext &context) const
{
    const Program &program = m_program ? *m_program : emptyProgram();
    if (index < 0 || std::size_t(index) >= program.summaryArguments.size())
        raise(InvalidIndex, QStringLiteral("A fórmula '%1' não tem o resumo número %2")
                                .arg(program.name)
                                .arg(index));
    Interruption::checkpoint();
    const formula_detail::FormulaNesting nesting(program);
    formula_detail::Evaluator evaluator(program, *this, context);
    return resultOf(evaluator, program, program.summaryArguments[std::size_t(index)]);
}

const QString &Formula::name() const
{
    return (m_program ? *m_program : emptyProgram()).name;
}

const QString &Formula::text() const
{
    return (m_program ? *m_program : emptyProgram()).text;
}

bool Formula::isEmpty() const
{
    return !m_program || m_program->root < 0;
}

const std::vector<SummaryRef> &Formula::summaries() const
{
    return (m_program ? *m_program : emptyProgram()).summaries;
}

const std::vector<FieldRef> &Formula::fields() const
{
    return (m_program ? *m_program : emptyProgram()).fields;
}

QStringList Formula::formulaNames() const
{
    return (m_program ? *m_program : emptyProgram()).formulaNames;
}

QStringList Formula::parameterNames() const
{
    return (m_program ? *m_program : emptyProgram()).parameterNames;
}

bool Formula::usesSpecialFields() const
{
    return !specialNames().isEmpty();
}

bool Formula::usesPageFields() const
{
    return (m_program ? *m_program : emptyProgram()).usesPageFields;
}

QStringList Formula::specialNames() const
{
    return (m_program ? *m_program : emptyProgram()).specialNames;
}

} // namespace engine
