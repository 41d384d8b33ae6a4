/*
 * Evaluates a parsed formula tree for the current record: it turns context values (fields, formula
 * fields, parameters, summaries, specials) into formula values and combines them with operators,
 * conditions and built-in calls. Every node kind passes through evaluate, which counts frames per
 * thread, while FormulaNesting counts formulas entered one inside another. Both counters are
 * thread_local, so each thread gets its own limits. Operator chains fold left to right, and an
 * operator's place in Op decides whether it compares or computes. Every error goes through fail,
 * which raises FormulaEvaluation naming the formula and the position in its text.
 */
#include "report/engine/formula/Evaluator.h"
#include "report/engine/formula/Builtins.h"
#include "report/engine/formula/FormulaNesting.h"
#include "report/engine/formula/Interruption.h"

#include "report/engine/EngineError.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace engine::formula_detail
{

namespace
{

// Frames of the tree walk on one thread, across formulas that read other formulas; far more
// than any real report needs, far less than the stack holds.
constexpr int kMaxFrames = 2048;
// Formulas entered at once on one thread through FormulaNesting; past this count the constructor
// raises an error that suggests a formula referring to itself.
constexpr int kMaxFormulas = 200;
// Every increment of either counter is undone on the way out, by the Leave guard in evaluate or by
// ~FormulaNesting, so an exception leaves the counts as they were.
thread_local int t_frames = 0;
thread_local int t_formulas = 0;

// The message of a condition is passed on every evaluation and read only on an error: built
// once, it costs the evaluation nothing.
const QString kIfCondition = QStringLiteral("a condição do 'if' deve ser verdadeira ou falsa");
const QString kIIfCondition = QStringLiteral("a condição de IIf deve ser verdadeira ou falsa");

// An unnamed formula is called just "a fórmula" in messages, while a named one gets its name
// quoted; e.g. name "@Total" gives "a fórmula '@Total'".
QString formulaLabel(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("a fórmula")
                          : QStringLiteral("a fórmula '%1'").arg(name);
}

// specialValue takes the name as a QString on every evaluation, so the six names are built once
// and indexed by the Special value; the array's order must therefore match the enum's values 0 to
// 5.
const QString &cachedSpecialName(Special special)
{
    static const std::array<QString, 6> names = {
        specialName(Special::PageNumber),   specialName(Special::TotalPageCount),
        specialName(Special::RecordNumber), specialName(Special::GroupNumber),
        specialName(Special::PrintDate),    specialName(Special::PrintTime)};
    return names[std::size_t(special)];
}

// Relative tolerance of 1e-12 of the larger magnitude: 0.1 + 0.2 compares equal to 0.3, while
// 1e-20 and 0 stay different. The exact test comes first because two equal infinities differ by
// NaN, and NaN fails the <= test.
bool nearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

bool isDateLike(const Value &value)
{
    return typeOf(value) == ValueType::Date || typeOf(value) == ValueType::DateTime;
}

// A Date becomes midnight of that day, so a date and a date-time can be ordered or subtracted on
// one scale; it is only called on values that isDateLike accepts.
QDateTime asDateTime(const Value &value)
{
    if (typeOf(value) == ValueType::Date)
        return QDateTime(std::get<QDate>(value), QTime(0, 0));
    return std::get<QDateTime>(value);
}

// Needs only operator<, so it serves QDate, QTime, QDateTime, bool and double alike; it gives -1,
// 0 or 1 as a is smaller, equal or larger.
template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Indexed by the Op value, so the texts follow the enum's order; type error messages use them.
QString operatorText(Op op)
{
    static const char *const texts[] = {"+",  "-", "*",  "/", "mod", "&",   "=",
                                        "<>", "<", "<=", ">", ">=",  "and", "or"};
    return QLatin1String(texts[std::size_t(op)]);
}

// Counts one more formula on this thread for the object's lifetime. On overflow the count is
// lowered before raising, because a destructor never runs for an object whose constructor throws.
FormulaNesting::FormulaNesting(const Program &program)
{
    if (++t_formulas > kMaxFormulas) {
        --t_formulas;
        raise(FormulaEvaluation,
              QStringLiteral("Erro ao avaliar %1: fórmulas encadeadas em mais de %2 níveis "
                             "(uma fórmula se refere a si mesma?)")
                  .arg(formulaLabel(program.name))
                  .arg(kMaxFormulas));
    }
}

FormulaNesting::~FormulaNesting()
{
    --t_formulas;
}

// Every evaluation error ends here; describePosition turns the position into a place in the
// formula text, so the message points at the part that failed.
void Evaluator::fail(int position, const QString &what) const
{
    raise(FormulaEvaluation,
          QStringLiteral("Erro ao avaliar %1 %2: %3")
              .arg(formulaLabel(m_program.name), describePosition(m_program.text, position), what));
}

void Evaluator::wrongType(int position, const QString &what, const Value &value) const
{
    fail(position,
         QStringLiteral("tipo incorreto: %1, recebeu %2").arg(what, typeName(typeOf(value))));
}

// A QVariant that fromVariant cannot map stops the evaluation with a message naming the reference
// (via describe) and the QVariant's type name.
Value Evaluator::fromContext(const QVariant &variant, const Node &node) const
{
    Value value;
    if (!fromVariant(variant, value))
        fail(node.position,
             QStringLiteral("o valor de %1 é de um tipo que as fórmulas não usam (%2)")
                 .arg(describe(node), QLatin1String(variant.typeName())));
    return value;
}

// Renders a reference node in the formula's own syntax for messages; e.g. a field node for table V
// and field Valor gives {V.Valor}. Other kinds give an empty text.
QString Evaluator::describe(const Node &node) const
{
    switch (node.kind) {
    case NodeKind::Field:
    case NodeKind::FieldAt: {
        const FieldRef &field = m_program.fields[std::size_t(node.index)];
        return QStringLiteral("{%1.%2}").arg(field.table, field.field);
    }
    case NodeKind::FormulaRef:
        return QStringLiteral("{@%1}").arg(m_program.formulaNames.at(node.index));
    case NodeKind::Parameter:
        return QStringLiteral("{?%1}").arg(m_program.parameterNames.at(node.index));
    case NodeKind::Special: return specialName(Special(node.index));
    case NodeKind::Summary:
        return QStringLiteral("resumo de %1")
            .arg(m_program.summaries[std::size_t(node.index)].argumentText);
    default: break;
    }
    return QString();
}

// Null counts as false, so a condition on a missing field takes the else branch. Any other type
// besides boolean fails, naming `what`.
bool Evaluator::condition(const Value &value, int position, const QString &what) const
{
    switch (typeOf(value)) {
    case ValueType::Null: return false;
    case ValueType::Boolean: return std::get<bool>(value);
    default: wrongType(position, what, value);
    }
}

// The frame count rises before any work, so deep trees and formulas that reach one another end in
// an error instead of a stack overflow.
Value Evaluator::evaluate(int index)
{
    const Node &node = m_program.nodes[std::size_t(index)];
    // On overflow the count is lowered here, because the Leave guard that would do it is not
    // constructed yet.
    if (++t_frames > kMaxFrames) {
        --t_frames;
        fail(node.position, QStringLiteral("aninhamento excessivo na avaliação "
                                           "(fórmulas que se referem umas às outras sem fim?)"));
    }
    // Lowers the frame count on every exit from this call, whether by return or by exception.
    struct Leave {
        ~Leave() { --t_frames; }
    } leave;

    switch (node.kind) {
    case NodeKind::Constant: return node.constant;
    case NodeKind::Field: {
        const FieldRef &field = m_program.fields[std::size_t(node.index)];
        return fromContext(m_context.fieldValue(field.table, field.field), node);
    }
    case NodeKind::FormulaRef:
        return fromContext(m_context.formulaValue(m_program.formulaNames.at(node.index)), node);
    case NodeKind::Parameter:
        return fromContext(m_context.parameterValue(m_program.parameterNames.at(node.index)), node);
    case NodeKind::Special: return evaluateSpecial(node);
    case NodeKind::Chain:
        if (node.op == Op::And || node.op == Op::Or)
            return evaluateLogical(node);
        return evaluateChain(node);
    case NodeKind::Negate: {
        // Negating null stays null; any non-number is a type error.
        const Value value = evaluate(m_program.child(node, 0));
        if (isNull(value))
            return value;
        if (typeOf(value) != ValueType::Number)
            wrongType(node.position, QStringLiteral("o sinal '-' espera um número"), value);
        return -std::get<double>(value);
    }
    case NodeKind::Not:
        // Because condition reads null as false, 'not' of a null gives true.
        return !condition(evaluate(m_program.child(node, 0)), node.position,
                          QStringLiteral("'not' espera verdadeiro ou falso"));
    case NodeKind::If: return evaluateIf(node);
    case NodeKind::Call: return evaluateCall(node);
    // The context computes summaries; m_formula tells it which formula's summary list `node.index`
    // counts in.
    case NodeKind::Summary: return fromContext(m_context.summaryValue(m_formula, node.index), node);
    case NodeKind::Unknown:
        // A nonzero index marks an unknown function, zero an unknown name. Evaluation fails only
        // when such a node is actually reached; checkNames finds them all up front.
        fail(node.position, node.index ? QStringLiteral("função desconhecida '%1'").arg(node.name)
                                       : QStringLiteral("nome desconhecido '%1'").arg(node.name));
    case NodeKind::FieldAt: return evaluateFieldAt(node);
    case NodeKind::Array: return evaluateArray(node);
    case NodeKind::Index: return evaluateIndex(node);
    case NodeKind::In: return evaluateIn(node);
    case NodeKind::Select: return evaluateSelect(node);
    // Range and Case nodes are read only through their 'in' or 'select', so reaching one here
    // gives a null Value.
    case NodeKind::Range:
    case NodeKind::Case: break; // read by their 'in' or 'select'
    }
    return {};
}

// If the context has no print date or time, the context's currentDate or the clock is used, with
// the time cut to whole seconds; e.g. 14:03:27.512 becomes 14:03:27. Other specials stay null.
Value Evaluator::evaluateSpecial(const Node &node)
{
    const auto special = Special(node.index);
    Value value = fromContext(m_context.specialValue(cachedSpecialName(special)), node);
    if (isNull(value)) {
        if (special == Special::PrintDate)
            return m_context.currentDate();
        if (special == Special::PrintTime) {
            const QTime now = QTime::currentTime();
            return QTime(now.hour(), now.minute(), now.second());
        }
    }
    return value;
}

// Previous and PreviousIsNull read offset -1; any other function reads offset 1. The IsNull
// variants return whether that value is null rather than the value itself.
Value Evaluator::evaluateFieldAt(const Node &node)
{
    const FieldRef &field = m_program.fields[std::size_t(node.index)];
    const bool previous =
        node.function == Function::Previous || node.function == Function::PreviousIsNull;
    const Value value =
        fromContext(m_context.fieldValueAt(field.table, field.field, previous ? -1 : 1), node);
    if (node.function == Function::PreviousIsNull || node.function == Function::NextIsNull)
        return isNull(value);
    return value;
}

Value Evaluator::evaluateChain(const Node &node)
{
    if (node.op == Op::Concat) {
        // Each operand is formatted and appended in turn, and the length is checked after each
        // piece, so a runaway text stops as soon as it passes kMaxTextLength.
        QString text;
        for (int i = 0; i < node.count; ++i) {
            const int child = m_program.child(node, i);
            const Value value = evaluate(child);
            if (typeOf(value) == ValueType::Array)
                wrongType(m_program.nodes[std::size_t(child)].position,
                          QStringLiteral("'&' não junta os itens de uma lista (use Join)"), value);
            text += formatText(value);
            if (text.size() > kMaxTextLength)
                fail(node.position, QStringLiteral("o texto resultante passaria de %1 caracteres")
                                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                 .toString(kMaxTextLength)));
        }
        return text;
    }
    // Other chains fold left to right: operands a, b, c with operators o1, o2 give (a o1 b) o2 c.
    // Operator i-1 of the node is at ops[opsFirst + i - 1], together with its own text position
    // for messages.
    Value result = evaluate(m_program.child(node, 0));
    for (int i = 1; i < node.count; ++i) {
        const std::size_t at = std::size_t(node.opsFirst + i - 1);
        const Op op = m_program.ops[at];
        const int position = m_program.opPositions[at];
        const Value right = evaluate(m_program.child(node, i));
        // Operators from Equal onward compare and yield a boolean, which becomes the left operand
        // of the next operator in the chain.
        if (op >= Op::Equal)
            result = compare(op, result, right, position);
        else
            result = arithmetic(op, result, right, position);
    }
    return result;
}

Value Evaluator::evaluateLogical(const Node &node)
{
    // Later operands are never evaluated once the result is known, so their errors never show. A
    // null operand counts as false. If the loop ends without stopping, 'and' gives true and 'or'
    // gives false, which is exactly isAnd.
    const bool isAnd = node.op == Op::And;
    const QString what = isAnd ? QStringLiteral("'and' espera verdadeiro ou falso")
                               : QStringLiteral("'or' espera verdadeiro ou falso");
    for (int i = 0; i < node.count; ++i) {
        const int child = m_program.child(node, i);
        const bool value =
            condition(evaluate(child), m_program.nodes[std::size_t(child)].position, what);
        if (value != isAnd)
            return value; // short-circuit: the first false of an 'and', first true of an 'or'
    }
    return isAnd;
}

Value Evaluator::evaluateIf(const Node &node)
{
    // node.index only picks the message for IIf or 'if'. Without an else branch the result is an
    // empty text when the parser typed the 'if' as text, otherwise null.
    const bool chosen = condition(evaluate(m_program.child(node, 0)), node.position,
                                  node.index ? kIIfCondition : kIfCondition);
    if (chosen)
        return evaluate(m_program.child(node, 1));
    if (node.count > 2)
        return evaluate(m_program.child(node, 2));
    if (node.staticType == ValueType::Text)
        return QString();
    return {};
}

Value Evaluator::evaluateCall(const Node &node)
{
    // A function can be the costly part of a formula (a long Replace), so a stop is looked
    // for at every call, not only between records.
    Interruption::checkpoint();
    // Arguments are evaluated left to right into a fixed array, so node.count may not exceed
    // kMaxArguments.
    std::array<Value, kMaxArguments> args;
    for (int i = 0; i < node.count; ++i)
        args[std::size_t(i)] = evaluate(m_program.child(node, i));
    return callFunction(*this, node, args.data(), node.count);
}

// Null on either side gives null. Two numbers take every arithmetic operator, text + text joins,
// and a date or date-time plus or minus a number moves by days, with number + date swapped round.
// Date minus date gives days. Any other pairing fails, naming both types.
Value Evaluator::arithmetic(Op op, const Value &left, const Value &right, int position) const
{
    if (isNull(left) || isNull(right))
        return {};
    const ValueType l = typeOf(left);
    const ValueType r = typeOf(right);
    double number = 0;
    if (l == ValueType::Number && r == ValueType::Number) {
        const double a = std::get<double>(left);
        const double b = std::get<double>(right);
        switch (op) {
        case Op::Add: number = a + b; break;
        case Op::Subtract: number = a - b; break;
        case Op::Multiply: number = a * b; break;
        case Op::Divide:
        case Op::Mod:
            // A zero divisor fails for both / and mod. fmod keeps the sign of a, so -7 mod 3 is
            // -1.
            if (b == 0)
                fail(position, QStringLiteral("divisão por zero"));
            number = op == Op::Divide ? a / b : std::fmod(a, b);
            break;
        default: break;
        }
    } else if (op == Op::Add && l == ValueType::Text && r == ValueType::Text) {
        return std::get<QString>(left) + std::get<QString>(right);
    } else if ((op == Op::Add || op == Op::Subtract) && isDateLike(left) &&
               r == ValueType::Number) {
        const double days = op == Op::Add ? std::get<double>(right) : -std::get<double>(right);
        Value moved;
        // A Date moves by whole days with the fraction dropped (2.9 gives 2). A date-time moves by
        // rounded milliseconds (0.5 gives 12 hours). A shift of 1e9 days or more leaves moved
        // null, which fails as out of range, just as results Qt marks invalid do.
        if (std::abs(days) < 1e9) {
            if (l == ValueType::Date)
                moved = std::get<QDate>(left).addDays(qint64(std::trunc(days)));
            else
                moved = std::get<QDateTime>(left).addMSecs(qint64(std::llround(days * 86400000.0)));
        }
        if (isNull(moved) || !(l == ValueType::Date ? std::get<QDate>(moved).isValid()
                                                    : std::get<QDateTime>(moved).isValid()))
            fail(position, QStringLiteral("data fora do intervalo"));
        return moved;
    } else if (op == Op::Add && l == ValueType::Number && isDateLike(right)) {
        return arithmetic(op, right, left, position);
    } else if (op == Op::Subtract && l == ValueType::Date && r == ValueType::Date) {
        // Two Dates differ in whole days; e.g. 10/03 minus 01/03 gives 9.
        return double(std::get<QDate>(right).daysTo(std::get<QDate>(left)));
    } else if (op == Op::Subtract && isDateLike(left) && isDateLike(right)) {
        // If either side is a date-time, the difference is in fractional days computed from
        // milliseconds, with a Date taken as midnight; 36 hours gives 1.5.
        return double(asDateTime(right).msecsTo(asDateTime(left))) / 86400000.0;
    } else {
        fail(position, QStringLiteral("tipo incorreto: o operador '%1' não se aplica a %2 e %3")
                           .arg(operatorText(op), typeName(l), typeName(r)));
    }
    // Catches overflow to infinity, e.g. 1e308 * 10.
    if (!std::isfinite(number))
        fail(position, QStringLiteral("resultado numérico fora do intervalo"));
    return number;
}

// A null on either side makes every comparison false, '<>' included, so null = null is false.
// Texts compare case-sensitively by UTF-16 code unit, false orders before true, and a date orders
// against a date-time through asDateTime. Unlike types fail.
bool Evaluator::compare(Op op, const Value &left, const Value &right, int position) const
{
    if (isNull(left) || isNull(right))
        return false;
    const ValueType l = typeOf(left);
    const ValueType r = typeOf(right);
    int order = 0;
    if (l == ValueType::Number && r == ValueType::Number) {
        const double a = std::get<double>(left);
        const double b = std::get<double>(right);
        order = nearlyEqual(a, b) ? 0 : threeWay(a, b);
    } else if (l == ValueType::Text && r == ValueType::Text) {
        order = std::get<QString>(left).compare(std::get<QString>(right));
    } else if (l == ValueType::Boolean && r == ValueType::Boolean) {
        order = threeWay(std::get<bool>(left), std::get<bool>(right));
    } else if (l == ValueType::Date && r == ValueType::Date) {
        order = threeWay(std::get<QDate>(left), std::get<QDate>(right));
    } else if (isDateLike(left) && isDateLike(right)) {
        order = threeWay(asDateTime(left), asDateTime(right));
    } else if (l == ValueType::Time && r == ValueType::Time) {
        order = threeWay(std::get<QTime>(left), std::get<QTime>(right));
    } else {
        fail(position, QStringLiteral("tipo incorreto: não é possível comparar %1 com %2")
                           .arg(typeName(l), typeName(r)));
    }
    switch (op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::LessEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterEqual: return order >= 0;
    default: break;
    }
    return false;
}

} // namespace engine::formula_detail
