#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <queue>
#include <set>
#include <vector>

namespace engine
{

// A summary of one value over consecutive records (positions first..last), for the summary
// objects the layout computes itself: running totals, which grow one record at a time, and
// the functions formulas do not have. A request that extends the previous one (same first,
// a later last) costs only the new records.
class RangeSummary final
{
public:
    // `function` as summary objects name it: Sum, Count, Average, Minimum, Maximum,
    // DistinctCount, Median or StdDev; `name` is how errors name the object.
    RangeSummary(const QString &function, QString name);

    // Null for an empty range (last < first); nulls among the values are skipped.
    QVariant over(int first, int last, const std::function<QVariant(int)> &valueAt);

private:
    enum class Function { Sum, Count, Average, Minimum, Maximum, DistinctCount, Median, StdDev };
    struct Less {
        bool operator()(const QVariant &a, const QVariant &b) const;
    };

    void restart(int first);
    void add(const QVariant &value);
    QVariant result() const;

    Function m_function;
    QString m_name;
    int m_first = 0;
    int m_last = -1; // the range taken in so far; empty when below m_first
    qint64 m_count = 0;
    double m_sum = 0;
    double m_mean = 0, m_squares = 0; // Welford's running mean and sum of squared deviations
    QVariant m_min, m_max;
    std::set<QVariant, Less> m_distinct;
    std::priority_queue<double> m_lower;                                      // median: lower half
    std::priority_queue<double, std::vector<double>, std::greater<>> m_upper; // and upper half
};

} // namespace engine
