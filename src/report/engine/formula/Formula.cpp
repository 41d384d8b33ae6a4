/*
 * Wraps a shared parsed Program and runs it against a FormulaContext. evaluate and
 * evaluateSummaryArgument first look for a stop request, then try directResult for a tree that is
 * a single field or formula field. Only otherwise do they build an Evaluator under a
 * FormulaNesting guard. A list as the final value is rejected, and any other value leaves through
 * toVariant. A formula without a program answers its accessors from one shared empty Program.
 */
#include "report/engine/formula/Formula.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Evaluator.h"
#include "report/engine/formula/FormulaNesting.h"
#include "report/engine/formula/Interruption.h"
#include "report/engine/formula/Lexer.h"
#include "report/engine/formula/Parser.h"

#include <optional>

namespace engine
{

using formula_detail::Program;

namespace
{

// A function-local static, built on first use, lets accessors return references even when a
// formula has no program of its own.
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

// A formula that is one field or one formula field, the most usual kind (groups, sorts,
// summaries), gives the value as the context has it when that is already a formula value
// (a number, text, boolean, valid date, or null): the evaluator would turn it into its own
// value and back into the same. Anything else goes the long way.
inline std::optional<QVariant> directResult(const Program &program, int node,
                                            FormulaContext &context)
{
    const formula_detail::Node &n = program.nodes[std::size_t(node)];
    QVariant value;
    if (n.kind == formula_detail::NodeKind::Field) {
        const FieldRef &field = program.fields[std::size_t(n.index)];
        value = context.fieldValue(field.table, field.field);
    } else if (n.kind == formula_detail::NodeKind::FormulaRef) {
        // The shortcut still counts a nesting level around the formula field's read, so a chain of
        // formula fields reaching one another hits kMaxFormulas here too.
        const formula_detail::FormulaNesting nesting(program);
        value = context.formulaValue(program.formulaNames.at(n.index));
    } else {
        return std::nullopt;
    }
    // Any null QVariant from the context, typed or not, becomes the invalid QVariant that stands
    // for the formula null.
    if (value.isNull())
        return QVariant();
    // Double, QString, bool and a valid QDate pass through unchanged. An invalid date, a
    // QDateTime, an int and every other type return nullopt and take the evaluator's path, which
    // converts or rejects them.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::Bool: return value;
    case QMetaType::QDate:
        if (static_cast<const QDate *>(value.constData())->isValid())
            return value;
        break;
    default: break;
    }
    return std::nullopt;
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
    // A formula never parsed, or one with no root (empty text or only comments), gives null
    // without reading the context.
    if (!m_program || m_program->root < 0)
        return {};
    // A stop request is looked for once per evaluation, before any context read.
    Interruption::checkpoint();
    if (std::optional<QVariant> direct = directResult(*m_program, m_program->root, context))
        return *std::move(direct);
    // Declared before the evaluator, the nesting guard is destroyed after it, so the guard covers
    // the whole walk.
    const formula_detail::FormulaNesting nesting(*m_program);
    formula_detail::Evaluator evaluator(*m_program, *this, context);
    return resultOf(evaluator, *m_program, m_program->root);
}

// Scans every node, including branches no record reaches, and reports the Unknown node earliest in
// the text; e.g. unknown names at positions 12 and 4 report the one at 4.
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
    // A negative index or one past the summary arguments raises InvalidIndex, and the message
    // names the formula and the index.
    if (index < 0 || std::size_t(index) >= program.summaryArguments.size())
        raise(InvalidIndex, QStringLiteral("A fórmula '%1' não tem o resumo número %2")
                                .arg(program.name)
                                .arg(index));
    Interruption::checkpoint();
    const int node = program.summaryArguments[std::size_t(index)];
    if (std::optional<QVariant> direct = directResult(program, node, context))
        return *std::move(direct);
    const formula_detail::FormulaNesting nesting(program);
    formula_detail::Evaluator evaluator(program, *this, context);
    return resultOf(evaluator, program, node);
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

// Returns copies of the name lists, whereas fields() and summaries() return references.
QStringList Formula::formulaNames() const
{
    return (m_program ? *m_program : emptyProgram()).formulaNames;
}

QStringList Formula::parameterNames() const
{
    return (m_program ? *m_program : emptyProgram()).parameterNames;
}

// True when the program recorded at least one special name.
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
