#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>

// The shared date value: days since 30 December 1899, the fraction being the time of day.
// Before that day the whole part counts back while the fraction still runs forward
// (-1.25 is 29/12/1899 06:00), as the original's dates did.
namespace datetime::DateValue
{

// 0 is "no date" to the date routines.
constexpr double kNoDate = 0.0;

// The error raised for a value that is no date (out of 01/01/0100 to 31/12/9999, or not finite).
constexpr std::int32_t kOverflow = 6;
[[noreturn]] void raiseOverflow();

QDate epoch();
QDate firstDate();
QDate lastDate();

// The value of a date at a time of day; raises kOverflow outside the supported range.
double fromDate(QDate date, QTime time = QTime(0, 0));
// The value of a date plus a number of seconds that may leave the day (either way).
double fromDateAndSeconds(QDate date, std::int64_t seconds);
// A time of day alone, on day 0 (30/12/1899).
double fromSecondsOfDay(std::int64_t seconds);

// A date value has no time zone: QDateTime values are read by their own date and clock
// time, and are given back in UTC so that no daylight-saving gap can move them.
double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double value);

// The calendar day of a value, its time rounded to the second first; raises kOverflow.
QDate toDate(double value);
// The time of day of a value in whole seconds (0 to 86399); raises kOverflow.
int secondsOfDay(double value);
QTime toTime(double value);

} // namespace datetime::DateValue
