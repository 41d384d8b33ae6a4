#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>

// The locale services the date routines rely on, fixed to Brazilian settings (day/month/year,
// "/" between the parts, "." as decimal point of typed numbers) whatever the user's own locale.
namespace datetime::BrazilianLocale
{

// Years 00-29 are 2000-2029, 30-99 are 1930-1999; any other year is returned unchanged.
int expandTwoDigitYear(int year);

// The forms read as a date: d/m/yy and d/m/yyyy (one or two digits for day and month),
// d/m (a day of the current year) and m/yyyy (the month's first day). Nothing else.
bool isDate(QStringView text);
// The date of a text that isDate() accepts; raises a type mismatch for any other.
double textToDate(QStringView text);
// A date value (number), QDate, QDateTime or date text as a date; raises for anything else.
double valueToDate(const QVariant &value);

QString shortDate(double value); // "dd/MM/yyyy"
QString monthYear(double value); // "MM/yyyy"
QString yearMonth(double value); // "yyyyMM"
QString shortTime(double value); // "HH:mm"

// Moves a date, keeping its time of day; a month step from the 31st lands on the month's
// last day. Raises when the result leaves the supported range.
double addDays(double value, std::int64_t days);
double addMonths(double value, std::int64_t months);

// The date of year, month and day: a two-digit year goes through the window first, then
// months outside 1-12 roll into the neighbouring years and days outside the month into
// the neighbouring months. Raises an invalid-call error when no date results.
QDate dateFromParts(std::int64_t year, std::int64_t month, std::int64_t day);
double dateSerial(std::int64_t year, std::int64_t month, std::int64_t day);
// Seconds from hour, minute and second, rolling over (25:00:00 is one day and an hour).
std::int64_t secondsFromParts(std::int64_t hour, std::int64_t minute, std::int64_t second);

// Digits with at most one "." and an optional leading sign ("8", "-1.30", "0.5", "1.").
bool isNumeric(QStringView text);
// The number a text begins with: optional sign, digits, at most one "."; empty when none.
QStringView leadingNumberText(QStringView text);
// Its value, 0 when the text begins with no number.
double leadingNumber(QStringView text);

// The whole number nearest to value, halves to the even neighbour.
double roundHalfEven(double value);
// The same as a 32-bit integer; raises an overflow error out of range.
std::int32_t roundToInt32(double value);

} // namespace datetime::BrazilianLocale
