/*
 * Parses and formats dates, times and numbers in fixed Brazilian forms, passing dates on as
 * DateValue's numeric values. Text becomes a QDate through three anchored patterns tried in turn,
 * and every produced date is checked against DateValue's first and last date. Unreadable input
 * raises a type mismatch through modErros, and date arithmetic that leaves the range raises an
 * invalid call. The rounding helpers send halves to the even neighbour, and roundToInt32 reports
 * values out of range through DateValue's overflow error.
 */
#include "BrazilianLocale.h"

#include "Clock.h"
#include "DateValue.h"
#include "errors/modErros.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace datetime::BrazilianLocale
{

namespace
{

// Declared noreturn, which lets the default case of valueToDate's switch end without a return
// value.
[[noreturn]] void typeMismatch()
{
    modErros::RaiseOwn(modErros::TypeMismatch);
}

[[noreturn]] void invalidCall()
{
    modErros::RaiseOwn(modErros::InvalidCall);
}

// Pads to at least two digits without cutting wider values: 7 gives "07", 123 stays "123".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString fourDigits(int value)
{
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

// Rejects impossible dates such as 31/02 as well as dates outside DateValue's range, so a parsed
// text always names a date DateValue can hold.
std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || date < DateValue::firstDate() || date > DateValue::lastDate())
        return std::nullopt;
    return date;
}

// Only ASCII digits: \d would also take other scripts' digits.
std::optional<QDate> parseDate(QStringView text)
{
    static const QRegularExpression dayMonthYear(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    static const QRegularExpression dayMonth(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})$"));
    static const QRegularExpression monthYear(QStringLiteral("^([0-9]{1,2})/([0-9]{4})$"));

    // The three-part form is tried first; "5/6/24" matches here and, after the year window, gives
    // 5 June 2024 (day from the first group, month from the second).
    QRegularExpressionMatch match = dayMonthYear.match(text);
    if (match.hasMatch()) {
        const QStringView yearText = match.capturedView(3);
        int year = yearText.toInt();
        if (yearText.size() == 2)
            year = expandTwoDigitYear(year);
        return validDate(year, match.capturedView(2).toInt(), match.capturedView(1).toInt());
    }
    // A day and month alone take the year from currentDate(), which a live ScopedClockFake
    // replaces.
    match = dayMonth.match(text);
    if (match.hasMatch())
        return validDate(currentDate().year(), match.capturedView(2).toInt(),
                         match.capturedView(1).toInt());
    // Only reached when the second group is not one or two digits, so "12/2024" lands here and
    // gives 1 December 2024, while "12/20" was already read as day and month.
    match = monthYear.match(text);
    if (match.hasMatch())
        return validDate(match.capturedView(2).toInt(), match.capturedView(1).toInt(), 1);
    return std::nullopt;
}

} // namespace

// Only 0-99 are mapped, so four-digit and negative years come back untouched; 29 becomes 2029 and
// 30 becomes 1930.
int expandTwoDigitYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

bool isDate(QStringView text)
{
    return parseDate(text).has_value();
}

double textToDate(QStringView text)
{
    const std::optional<QDate> date = parseDate(text);
    if (!date)
        typeMismatch();
    return DateValue::fromDate(*date);
}

// Numeric types keep their exact value, fraction included, once DateValue::toDate has accepted it;
// a bool or any type not listed goes to the type mismatch.
double valueToDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return textToDate(value.toString());
    case QMetaType::QDate: return DateValue::fromDate(value.toDate());
    case QMetaType::QDateTime: return DateValue::fromDateTime(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const double number = value.toDouble();
        DateValue::toDate(number); // a number that is no date raises here
        return number;
    }
    default: typeMismatch();
    }
}

QString shortDate(double value)
{
    const QDate date = DateValue::toDate(value);
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           fourDigits(date.year());
}

QString monthYear(double value)
{
    const QDate date = DateValue::toDate(value);
    return twoDigits(date.month()) + QLatin1Char('/') + fourDigits(date.year());
}

QString yearMonth(double value)
{
    const QDate date = DateValue::toDate(value);
    return fourDigits(date.year()) + twoDigits(date.month());
}

// Seconds are dropped, not rounded: a time of 13:45:59 shows as "13:45".
QString shortTime(double value)
{
    const QTime time = DateValue::toTime(value);
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

// The first check stops a step longer than the whole supported span before QDate::addDays sees it;
// the time of day is carried over as seconds since midnight and rebuilt on the moved date.
double addDays(double value, std::int64_t days)
{
    const QDate date = DateValue::toDate(value);
    const int seconds = DateValue::secondsOfDay(value);
    if (std::abs(days) > DateValue::firstDate().daysTo(DateValue::lastDate()))
        invalidCall();
    const QDate moved = date.addDays(days);
    if (moved < DateValue::firstDate() || moved > DateValue::lastDate())
        invalidCall();
    return DateValue::fromDate(moved, QTime(0, 0).addSecs(seconds));
}

double addMonths(double value, std::int64_t months)
{
    const QDate date = DateValue::toDate(value);
    const int seconds = DateValue::secondsOfDay(value);
    // The cap, ten thousand years of months, keeps the cast to int below within range.
    if (std::abs(months) > 12 * 10000)
        invalidCall();
    const QDate moved = date.addMonths(static_cast<int>(months));
    if (!moved.isValid() || moved < DateValue::firstDate() || moved > DateValue::lastDate())
        invalidCall();
    return DateValue::fromDate(moved, QTime(0, 0).addSecs(seconds));
}

// Example: year 2024, month 14, day 0 gives months = 24301, so rolled year 2025 and month index 1;
// first is 1 February 2025 and day 0 steps back one day to 31 January 2025.
QDate dateFromParts(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Far beyond any reachable date; keeps the arithmetic below from overflowing.
    constexpr std::int64_t limit = 1'000'000'000;
    if (year < 0 || year > limit || std::abs(month) > limit || std::abs(day) > limit)
        invalidCall();
    // The cast is exact, year being at most a billion here; 0-99 then pass through the two-digit
    // window.
    year = expandTwoDigitYear(static_cast<int>(year));
    std::int64_t months = year * 12 + (month - 1);
    std::int64_t rolledYear = months / 12;
    std::int64_t rolledMonth = months % 12;
    // Truncating division leaves a negative remainder for a negative month count; moving it into
    // 0-11 and borrowing a year makes rolledYear the floor of months / 12.
    if (rolledMonth < 0) {
        rolledMonth += 12;
        --rolledYear;
    }
    // Days can move a date by less than three million days, so a start this far out
    // cannot come back into range.
    if (rolledYear < 1 || rolledYear > 20000)
        invalidCall();
    const QDate first(static_cast<int>(rolledYear), static_cast<int>(rolledMonth) + 1, 1);
    const QDate date = first.addDays(day - 1);
    if (!date.isValid() || date < DateValue::firstDate() || date > DateValue::lastDate())
        invalidCall();
    return date;
}

double dateSerial(std::int64_t year, std::int64_t month, std::int64_t day)
{
    return DateValue::fromDate(dateFromParts(year, month, day));
}

std::int64_t secondsFromParts(std::int64_t hour, std::int64_t minute, std::int64_t second)
{
    // A plain sum with no bounds check: 25, 0, 0 gives 90000 seconds, and negative parts subtract.
    return hour * 3600 + minute * 60 + second;
}

bool isNumeric(QStringView text)
{
    // Anchored at both ends, so spaces, a comma as decimal point or an exponent make the text
    // non-numeric; a lone sign or a lone "." fails too.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    return pattern.match(text).hasMatch();
}

QStringView leadingNumberText(QStringView text)
{
    // The pattern can also match an empty or digit-less prefix such as "-."; the loop keeps the
    // match only when it holds a digit, so "12.5kg" gives "12.5" and "-.x" gives empty.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]*(?:\\.[0-9]*)?"));
    const QRegularExpressionMatch match = pattern.match(text);
    const QStringView found = match.capturedView(0);
    for (const QChar c : found) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            return found;
    }
    return {};
}

double leadingNumber(QStringView text)
{
    const QStringView found = leadingNumberText(text);
    if (found.isEmpty())
        return 0.0;
    // Spelled out in full so that the C locale reads "1." and ".5" alike.
    QString number = found.toString();
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    const qsizetype digitsStart =
        (number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (number.mid(digitsStart).startsWith(QLatin1Char('.')))
        number.insert(digitsStart, QLatin1Char('0'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

// For an exact half, twice the rounded half is the even neighbour: 2.5 gives 2 * round(1.25) = 2,
// 3.5 gives 2 * round(1.75) = 4, and -2.5 gives -2; NaN and infinities come back as they are.
double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double nearest = std::round(value); // halves away from zero
    if (std::abs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

std::int32_t roundToInt32(double value)
{
    // The range test runs on the rounded value, so 2147483647.4 rounds to the 32-bit maximum and
    // passes, while NaN, infinity and anything rounding past either limit raise.
    const double rounded = roundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        DateValue::raiseOverflow();
    return static_cast<std::int32_t>(rounded);
}

} // namespace datetime::BrazilianLocale
