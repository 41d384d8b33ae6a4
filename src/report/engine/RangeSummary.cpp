/*
 * Computes one summary function over a range of record positions, and keeps running state so that
 * a request which only moves the last position forward takes in just the new records. over()
 * starts over when the first position changes or the last one moves back. It then passes each new
 * value to add() and reads result(). add() counts every non-null value and then updates the state
 * the function needs: a minimum or maximum, or a distinct set, each by ReportRun::compareValues;
 * or for the numeric functions a sum, Welford's mean and squared deviations, and two heaps for the
 * median.
 */
#include "RangeSummary.h"

#include "EngineError.h"
#include "ReportRun.h"
#include "formula/Formula.h"

#include <cmath>

namespace engine
{

bool RangeSummary::Less::operator()(const QVariant &a, const QVariant &b) const
{
    // The distinct set orders values by the same comparison as Minimum and Maximum, so values that
    // compare equal count once.
    return ReportRun::compareValues(a, b) < 0;
}

RangeSummary::RangeSummary(const QString &function, QString name) : m_name(std::move(name))
{
    static const std::pair<const char *, Function> names[] = {
        {"Sum", Function::Sum},         {"Count", Function::Count},
        {"Average", Function::Average}, {"Minimum", Function::Minimum},
        {"Maximum", Function::Maximum}, {"DistinctCount", Function::DistinctCount},
        {"Median", Function::Median},   {"StdDev", Function::StdDev},
    };
    // An unknown function name falls back to Sum.
    m_function = Function::Sum;
    for (const auto &[text, f] : names) {
        if (function == QLatin1String(text))
            m_function = f;
    }
}

QVariant RangeSummary::over(int first, int last, const std::function<QVariant(int)> &valueAt)
{
    if (last < first)
        return {};
    // After 1..5, a request for 1..8 adds only records 6 to 8, while a request for 1..4 or 2..8
    // starts over.
    if (first != m_first || last < m_last)
        restart(first);
    for (int p = m_last + 1; p <= last; ++p)
        add(valueAt(p));
    m_last = last;
    return result();
}

void RangeSummary::restart(int first)
{
    m_first = first;
    m_last = first - 1;
    m_count = 0;
    m_sum = m_mean = m_squares = 0;
    m_min = m_max = QVariant();
    m_distinct.clear();
    m_lower = {};
    m_upper = {};
}

void RangeSummary::add(const QVariant &value)
{
    // Nulls are left out of every function, Count included.
    if (value.isNull())
        return;
    ++m_count;
    switch (m_function) {
    case Function::Count: return;
    case Function::Minimum:
        if (!m_min.isValid() || ReportRun::compareValues(value, m_min) < 0)
            m_min = value;
        return;
    case Function::Maximum:
        if (!m_max.isValid() || ReportRun::compareValues(value, m_max) > 0)
            m_max = value;
        return;
    case Function::DistinctCount: m_distinct.insert(value); return;
    default: break;
    }
    // Only Sum, Average, Median and StdDev reach this point, and they need numbers.
    if (!isNumericVariant(value))
        raise(FormulaEvaluation, QStringLiteral("O resumo %1 soma um valor que não é número: '%2'.")
                                     .arg(m_name, value.toString()));
    const double x = numericValue(value);
    m_sum += x;
    // Welford's update. With values 2 then 4, the mean goes 2 then 3 and m_squares goes 0 then 2,
    // which gives a sample deviation of √2.
    const double delta = x - m_mean;
    m_mean += delta / double(m_count);
    m_squares += delta * (x - m_mean);
    if (m_function == Function::Median) {
        // The lower max-heap holds the smaller half and never more than one value beyond the upper
        // min-heap. The rebalancing below keeps that size rule after each push.
        if (m_lower.empty() || x <= m_lower.top())
            m_lower.push(x);
        else
            m_upper.push(x);
        if (m_lower.size() > m_upper.size() + 1) {
            m_upper.push(m_lower.top());
            m_lower.pop();
        } else if (m_upper.size() > m_lower.size()) {
            m_lower.push(m_upper.top());
            m_upper.pop();
        }
    }
}

QVariant RangeSummary::result() const
{
    switch (m_function) {
    case Function::Sum: return m_sum;
    // Counts come back as doubles, like the other numeric results.
    case Function::Count: return double(m_count);
    case Function::Average: return m_count ? QVariant(m_sum / double(m_count)) : QVariant();
    case Function::Minimum: return m_min;
    case Function::Maximum: return m_max;
    case Function::DistinctCount: return double(m_distinct.size());
    case Function::Median:
        if (m_lower.empty())
            return {};
        // With an odd count the lower heap is one larger and its top is the median. With an even
        // count the median is the mean of the two tops.
        return m_lower.size() > m_upper.size() ? m_lower.top()
                                               : (m_lower.top() + m_upper.top()) / 2;
    case Function::StdDev: // of a sample: undefined for fewer than two values
        return m_count > 1 ? QVariant(std::sqrt(m_squares / double(m_count - 1))) : QVariant();
    }
    return {};
}

} // namespace engine
