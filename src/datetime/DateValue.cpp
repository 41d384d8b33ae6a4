/*
 * Converts between Qt dates and times and the shared double date value. `split` turns a value into
 * a calendar day and whole seconds. `encode` builds a value from a day and a fraction of a day.
 * For days before the epoch, `encode` subtracts the fraction, so the time of day still runs
 * forward. Every `to*` function goes through `split`, and every `from*` function ends in `encode`,
 * so each raises `kOverflow` through `modErros::RaiseOwn` on a value or date outside 01/01/0100 to
 * 31/12/9999.
 */
#include "DateValue.h"

#include "errors/modErros.h"

#include <cmath>

namespace datetime::DateValue
{

namespace
{

constexpr std::int64_t kSecondsPerDay = 86400;

[[noreturn]] void overflow()
{
    raiseOverflow();
}

struct Split {
    QDate date;
    int seconds = 0;
};

Split split(double value)
{
    // Checked before any arithmetic so that huge values cannot wrap.
    const double lowest = static_cast<double>(epoch().daysTo(firstDate())) - 1.0;
    // The bounds lie one day beyond each end, so values within the first or last day pass here;
    // the exact date check after rounding rejects the rest.
    const double highest = static_cast<double>(epoch().daysTo(lastDate())) + 1.0;
    if (!std::isfinite(value) || value <= lowest || value >= highest)
        overflow();
    const double whole = std::trunc(value);
    // trunc(-1.25) is -1, which is 29/12/1899, and the absolute fraction 0.25 gives 06:00. The
    // time of day therefore stays positive below zero.
    const double fraction = std::abs(value - whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    QDate date = epoch().addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day, as 0.999999 x 86400 rounds to 86400, so the value rolls to
    // 00:00 of the next day.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        date = date.addDays(1);
    }
    if (date < firstDate() || date > lastDate())
        overflow();
    return {date, static_cast<int>(seconds)};
}

double encode(QDate date, double fractionOfDay)
{
    if (!date.isValid() || date < firstDate() || date > lastDate())
        overflow();
    const auto days = static_cast<double>(epoch().daysTo(date));
    // Day 0 counts as forward. Day -1 at 06:00 gives -1 - 0.25 = -1.25.
    return days < 0 ? days - fractionOfDay : days + fractionOfDay;
}

} // namespace

void raiseOverflow()
{
    modErros::RaiseOwn(kOverflow, QStringLiteral("Estouro"));
}

QDate epoch()
{
    return QDate(1899, 12, 30);
}

QDate firstDate()
{
    return QDate(100, 1, 1);
}

QDate lastDate()
{
    return QDate(9999, 12, 31);
}

double fromDate(QDate date, QTime time)
{
    // An invalid time counts as midnight; milliseconds are divided by 86,400,000.
    const int msecs = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return encode(date, static_cast<double>(msecs) / (kSecondsPerDay * 1000.0));
}

double fromDateAndSeconds(QDate date, std::int64_t seconds)
{
    if (!date.isValid())
        overflow();
    // Floor division keeps the time of day positive for negative second counts.
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    // Example: -3600 seconds gives days 0 and rest -3600, corrected to rest 82800 and days -1,
    // which is 23:00 of the day before.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const qint64 limit = firstDate().daysTo(lastDate());
    // No day count beyond the span of the whole range can land inside it, so larger counts fail
    // before `addDays`; `encode` checks the exact result.
    if (days < -limit || days > limit)
        overflow();
    return encode(date.addDays(days), static_cast<double>(rest) / kSecondsPerDay);
}

double fromSecondsOfDay(std::int64_t seconds)
{
    return fromDateAndSeconds(epoch(), seconds);
}

double fromDateTime(const QDateTime &dateTime)
{
    return fromDate(dateTime.date(), dateTime.time());
}

QDateTime toDateTime(double value)
{
    const Split parts = split(value);
    return QDateTime(parts.date, QTime(0, 0).addSecs(parts.seconds), Qt::UTC);
}

QDate toDate(double value)
{
    return split(value).date;
}

int secondsOfDay(double value)
{
    return split(value).seconds;
}

QTime toTime(double value)
{
    return QTime(0, 0).addSecs(split(value).seconds);
}

} // namespace datetime::DateValue
