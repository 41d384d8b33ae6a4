/*
 * Folds the values of successive records into one summary result. Each add turns the QVariant into
 * a formula Value, skips nulls, and updates the sum, the count or the extreme, depending on the
 * function. result reads that state, and reset clears it before the next group. Minimum and
 * Maximum store the extreme as a QVariant and convert it back for every comparison. Failures go
 * through raise, with messages that name the function.
 */
#include "report/engine/formula/SummaryAccumulator.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Value.h"

namespace engine
{

using formula_detail::Value;
using formula_detail::ValueType;

namespace
{

QString functionName(SummaryFunction function)
{
    switch (function) {
    case SummaryFunction::Sum: return QStringLiteral("Sum");
    case SummaryFunction::Count: return QStringLiteral("Count");
    case SummaryFunction::Average: return QStringLiteral("Average");
    case SummaryFunction::Minimum: return QStringLiteral("Minimum");
    case SummaryFunction::Maximum: return QStringLiteral("Maximum");
    }
    return QString();
}

// Raises FormulaEvaluation when fromVariant cannot map the variant's type to a Value.
Value convert(SummaryFunction function, const QVariant &variant)
{
    Value value;
    if (!formula_detail::fromVariant(variant, value))
        raise(FormulaEvaluation,
              QStringLiteral("%1: valor de um tipo que os resumos não usam (%2)")
                  .arg(functionName(function), QLatin1String(variant.typeName())));
    return value;
}

// Orders two values of one kind; a date and a date-time compare as date-times.
int order(SummaryFunction function, const Value &a, const Value &b)
{
    // Uses only operator<, so the same lambda serves doubles, bools, texts, dates and times.
    const auto threeWay = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const ValueType ta = formula_detail::typeOf(a);
    const ValueType tb = formula_detail::typeOf(b);
    // A Date becomes that day at 00:00, so it equals a DateTime at midnight of the same day and
    // sorts before any later time that day.
    const auto dateTime = [](const Value &v) {
        return formula_detail::typeOf(v) == ValueType::Date
                   ? QDateTime(std::get<QDate>(v), QTime(0, 0))
                   : std::get<QDateTime>(v);
    };
    const auto isDate = [](ValueType t) {
        return t == ValueType::Date || t == ValueType::DateTime;
    };
    if (ta == tb) {
        switch (ta) {
        case ValueType::Number: return threeWay(std::get<double>(a), std::get<double>(b));
        case ValueType::Text: return std::get<QString>(a).compare(std::get<QString>(b));
        case ValueType::Boolean: return threeWay(std::get<bool>(a), std::get<bool>(b));
        case ValueType::Date: return threeWay(std::get<QDate>(a), std::get<QDate>(b));
        case ValueType::DateTime: return threeWay(std::get<QDateTime>(a), std::get<QDateTime>(b));
        case ValueType::Time: return threeWay(std::get<QTime>(a), std::get<QTime>(b));
        default: break;
        }
    } else if (isDate(ta) && isDate(tb)) {
        return threeWay(dateTime(a), dateTime(b));
    }
    // Reached for unlike types other than two date kinds, and for like types that the switch does
    // not order.
    raise(FormulaEvaluation, QStringLiteral("%1: não é possível comparar %2 com %3")
                                 .arg(functionName(function), formula_detail::typeName(ta),
                                      formula_detail::typeName(tb)));
}

} // namespace

SummaryAccumulator::SummaryAccumulator(SummaryFunction function) : m_function(function) {}

void SummaryAccumulator::add(const QVariant &variant)
{
    const Value value = convert(m_function, variant);
    // Nulls are left out before the switch, so Count counts only non-null values.
    if (formula_detail::isNull(value))
        return;
    switch (m_function) {
    case SummaryFunction::Count: ++m_count; return;
    case SummaryFunction::Sum:
    case SummaryFunction::Average:
        if (formula_detail::typeOf(value) != ValueType::Number)
            raise(FormulaEvaluation,
                  QStringLiteral("%1 só aceita números, recebeu %2")
                      .arg(functionName(m_function),
                           formula_detail::typeName(formula_detail::typeOf(value))));
        m_sum += std::get<double>(value);
        ++m_count;
        return;
    case SummaryFunction::Minimum:
    case SummaryFunction::Maximum: {
        // m_count grows here too, though result does not read it for Minimum or Maximum.
        ++m_count;
        // An invalid QVariant means no value has been kept yet, so the first non-null value is
        // stored unchanged.
        if (!m_extreme.isValid()) {
            m_extreme = formula_detail::toVariant(value);
            return;
        }
        // Raises when the new value cannot be ordered against the kept one, such as a number after
        // a text.
        const int cmp = order(m_function, value, convert(m_function, m_extreme));
        // Ties keep the earlier value.
        if ((m_function == SummaryFunction::Minimum && cmp < 0) ||
            (m_function == SummaryFunction::Maximum && cmp > 0))
            m_extreme = formula_detail::toVariant(value);
        return;
    }
    }
}

QVariant SummaryAccumulator::result() const
{
    switch (m_function) {
    case SummaryFunction::Sum: return m_sum;
    // Returned as a double, so it reads as an ordinary Number.
    case SummaryFunction::Count: return double(m_count);
    // For 2, 4 and a null, the sum is 6 and the count is 2, giving 3. With no values it gives a
    // null instead of dividing by zero.
    case SummaryFunction::Average: return m_count ? QVariant(m_sum / double(m_count)) : QVariant();
    case SummaryFunction::Minimum:
    case SummaryFunction::Maximum: return m_extreme;
    }
    return {};
}

// Keeps m_function, so one accumulator can be reused group after group.
void SummaryAccumulator::reset()
{
    m_sum = 0;
    m_count = 0;
    m_extreme = QVariant();
}

} // namespace engine
