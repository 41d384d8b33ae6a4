#pragma once

#include "datetime/Currency.h"
#include "datetime/DateValue.h"
#include "errors/ErrObject.h"

#include <QDate>
#include <QString>
#include <QTest>
#include <QTime>

#include <functional>
#include <optional>

// Small helpers shared by the date and time tests.
namespace datetest
{

inline double date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return datetime::DateValue::fromDate(QDate(year, month, day), QTime(hour, minute, second));
}

// Runs a call that must raise and hands back the error it carried.
inline std::optional<ErrObject> raisedBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ErrRaised &raised) {
        return raised.err();
    }
    return std::nullopt;
}

} // namespace datetest

namespace datetime
{
// Lets QCOMPARE print decimal hours.
inline char *toString(const Currency &value)
{
    return QTest::toString(value.toString());
}
} // namespace datetime
