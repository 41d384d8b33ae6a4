#pragma once

#include "report/engine/formula/Formula.h"

#include <QVariant>

namespace engine
{

// Running value of one summary (Sum, Count, Average, Minimum, Maximum) over the records of a
// group or the report. Nulls are skipped, as they are by the classic engine.
class SummaryAccumulator final
{
public:
    explicit SummaryAccumulator(SummaryFunction function = SummaryFunction::Sum);

    // Raises FormulaEvaluation for a value the function cannot take (Sum of a text...).
    void add(const QVariant &value);
    // Sum and Count of nothing are 0; Average, Minimum and Maximum of nothing are null.
    QVariant result() const;
    void reset();

    SummaryFunction function() const { return m_function; }

private:
    SummaryFunction m_function;
    double m_sum = 0;
    qint64 m_count = 0;
    QVariant m_extreme;
};

} // namespace engine
