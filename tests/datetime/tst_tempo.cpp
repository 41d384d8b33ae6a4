/*
 * Checks modDataHora's time-of-day and duration helpers with data-driven Qt tests. Each *_data
 * slot builds a table of rows, and the slot of the same name fetches the columns and compares the
 * helpers' results with them. Serial date-time values come from datetest::date, and decimal hour
 * amounts are parsed into Currency by the local hours helper. Because init clears the global Err
 * before each test, an error left by one case cannot show up in the next. The last slot checks the
 * three ways an error raised by the helpers can end.
 */
#include "DateTestSupport.h"
#include "datetime/modDataHora.h"
#include "errors/modErros.h"
#include "support/AppIdentity.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using datetest::date;
using datetime::Currency;

namespace
{

// Expected hour amounts are written as decimal text and parsed into Currency, so a row compares
// against the decimal it shows rather than a computed double.
Currency hours(const QString &text)
{
    return Currency::fromString(text).value();
}

} // namespace

class TestTempo : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; clearing Err here lets handlerEndings inspect only what its
    // own calls raised.
    void init()
    {
        useAppIdentity();
        Err.Clear();
    }

    // value is a serial date-time. Take 14:30:45: 14*60+30 = 870 minutes and 870*60+45 = 52245
    // seconds. The clean time keeps only the time on 1899-12-30, and the short time drops the
    // seconds.
    void timeOfDay_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("cleanTime");
        QTest::addColumn<QString>("shortTime");

        QTest::newRow("14:30:45") << date(2010, 3, 12, 14, 30, 45) << 870 << 52245
                                  << date(1899, 12, 30, 14, 30, 45) << u"14:30"_s;
        QTest::newRow("midnight with a date") << date(2010, 3, 12) << 0 << 0 << 0.0 << u"00:00"_s;
        // A value of exactly 0 gives an empty short time, while a real date at midnight gives
        // "00:00".
        QTest::newRow("bare midnight is the date 0") << 0.0 << 0 << 0 << 0.0 << QString();
        QTest::newRow("a bare time")
            << date(1899, 12, 30, 9, 5) << 545 << 32700 << date(1899, 12, 30, 9, 5) << u"09:05"_s;
        QTest::newRow("last second of the day") << date(2010, 3, 12, 23, 59, 59) << 1439 << 86399
                                                << date(1899, 12, 30, 23, 59, 59) << u"23:59"_s;
        // The time part of -1.25 is taken as 0.25 of a day, which is 6 hours, 360 minutes and
        // 21600 seconds.
        QTest::newRow("before the epoch") << -1.25 << 360 << 21600 << 0.25 << u"06:00"_s;
    }

    void timeOfDay()
    {
        QFETCH(double, value);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(double, cleanTime);
        QFETCH(QString, shortTime);
        QCOMPARE(modDataHora::GetMinutesOfDay(value), minutes);
        QCOMPARE(modDataHora::GetSecondsOfDay(value), seconds);
        QCOMPARE(modDataHora::GetCleanTime(value), cleanTime);
        QCOMPARE(modDataHora::GetShortTime(value), shortTime);
    }

    // digits is the zero-fill width of the hour part. Hours are not wrapped at 24, so 1500 minutes
    // shows as 25:00.
    void minutesToTime_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QString>("expected");

        QTest::newRow("90") << 90 << 2 << false << u"01:30"_s;
        QTest::newRow("-90") << -90 << 2 << false << u"-01:30"_s;
        // The minus sign is kept even when the hour part is 0.
        QTest::newRow("-30") << -30 << 2 << false << u"-00:30"_s;
        QTest::newRow("zero hidden") << 0 << 2 << false << QString();
        QTest::newRow("zero shown") << 0 << 2 << true << u"00:00"_s;
        QTest::newRow("over a day") << 1500 << 2 << false << u"25:00"_s;
        QTest::newRow("130 hours") << 7800 << 2 << false << u"130:00"_s;
        QTest::newRow("three digits") << 5 << 3 << false << u"000:05"_s;
        QTest::newRow("no zero fill") << 90 << 0 << false << u"1:30"_s;
        QTest::newRow("one digit") << 5 << 1 << false << u"0:05"_s;
        // A negative width or an absurdly large one yields an empty string instead of a padded
        // one.
        QTest::newRow("negative digits") << 90 << -1 << false << QString();
        QTest::newRow("absurd digits") << 90 << 1000000000 << false << QString();
        // The lowest int32 is 2147483648 minutes, which is 35791394*60 + 8. That magnitude does
        // not fit a positive int32, yet it still prints whole.
        QTest::newRow("lowest count")
            << std::numeric_limits<std::int32_t>::min() << 2 << false << u"-35791394:08"_s;
    }

    void minutesToTime()
    {
        QFETCH(int, count);
        QFETCH(int, digits);
        QFETCH(bool, showZero);
        QFETCH(QString, expected);
        QCOMPARE(modDataHora::MinutesToTime(count, digits, showZero), expected);
    }

    // Same rules as MinutesToTime, with a seconds field added. For example, 3725 = 1 h 2 min 5 s
    // and 90061 = 25 h 1 min 1 s.
    void secondsToTime_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QString>("expected");

        QTest::newRow("3725") << 3725 << 2 << false << u"01:02:05"_s;
        QTest::newRow("-61") << -61 << 1 << false << u"-0:01:01"_s;
        QTest::newRow("zero shown") << 0 << 2 << true << u"00:00:00"_s;
        QTest::newRow("zero hidden") << 0 << 2 << false << QString();
        QTest::newRow("over a day") << 90061 << 2 << false << u"25:01:01"_s;
        QTest::newRow("negative digits") << 61 << -2 << false << QString();
    }

    void secondsToTime()
    {
        QFETCH(int, count);
        QFETCH(int, digits);
        QFETCH(bool, showZero);
        QFETCH(QString, expected);
        QCOMPARE(modDataHora::SecondsToTime(count, digits, showZero), expected);
    }

    // The rows show the hours being rounded to two decimals, half to even, before they become
    // minutes. So 0.125 becomes 0.12, which is 7.2 minutes and shows as 00:07. Likewise 0.135
    // becomes 0.14, which is 8.4 minutes and shows as 00:08.
    void hoursToTime_data()
    {
        QTest::addColumn<QString>("decimalHours");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QString>("expected");

        QTest::newRow("1.5") << u"1.5"_s << false << u"01:30"_s;
        QTest::newRow("0.125 rounds to 0.12") << u"0.125"_s << false << u"00:07"_s;
        QTest::newRow("0.135 rounds to 0.14") << u"0.135"_s << false << u"00:08"_s;
        QTest::newRow("2.999") << u"2.999"_s << false << u"03:00"_s;
        QTest::newRow("negative") << u"-1.5"_s << false << u"-01:30"_s;
        QTest::newRow("0.17 is 10 minutes") << u"0.17"_s << false << u"00:10"_s;
        QTest::newRow("zero hidden") << u"0"_s << false << QString();
        // 0.004 rounds to 0.00 and is hidden like a true zero.
        QTest::newRow("rounds to zero, hidden") << u"0.004"_s << false << QString();
        QTest::newRow("zero shown") << u"0"_s << true << u"00:00"_s;
        // 100000000 hours is 6e9 minutes, which is past int32, so the result is empty.
        QTest::newRow("too many minutes for 32 bits") << u"100000000"_s << false << QString();
    }

    void hoursToTime()
    {
        QFETCH(QString, decimalHours);
        QFETCH(bool, showZero);
        QFETCH(QString, expected);
        QCOMPARE(modDataHora::HoursToTime(hours(decimalHours), 2, showZero), expected);
    }

    // The text is "hours:minutes". Minutes over 59 carry, so 1:75 = 135 minutes = 2.25 h. The hour
    // amount is rounded to two places, so 0:10 gives 0.17 and 0:20 gives 0.33.
    void timeToMinutesAndHours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("decimalHours");

        QTest::newRow("1:30") << u"1:30"_s << 90 << u"1.5"_s;
        QTest::newRow("-1:30") << u"-1:30"_s << -90 << u"-1.5"_s;
        QTest::newRow("-0:30 keeps its sign") << u"-0:30"_s << -30 << u"-0.5"_s;
        QTest::newRow("minutes over 59") << u"1:75"_s << 135 << u"2.25"_s;
        // Text without a colon is not read as minutes; both results are 0.
        QTest::newRow("no colon") << u"130"_s << 0 << u"0"_s;
        QTest::newRow("0:10") << u"0:10"_s << 10 << u"0.17"_s;
        QTest::newRow("0:20") << u"0:20"_s << 20 << u"0.33"_s;
        QTest::newRow("-0:10") << u"-0:10"_s << -10 << u"-0.17"_s;
        QTest::newRow("130:00") << u"130:00"_s << 7800 << u"130"_s;
        // The hour and minute parts round half to even, so 2.5 becomes 2 and 30.5 becomes 30,
        // giving 150 minutes.
        QTest::newRow("decimal parts round half to even") << u"2.5:30.5"_s << 150 << u"2.5"_s;
        QTest::newRow("letters") << u"ab:cd"_s << 0 << u"0"_s;
        QTest::newRow("empty") << QString() << 0 << u"0"_s;
        QTest::newRow("too many minutes for 32 bits") << u"99999999:00"_s << 0 << u"0"_s;
    }

    void timeToMinutesAndHours()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QFETCH(QString, decimalHours);
        QCOMPARE(modDataHora::TimeToMinutes(text), minutes);
        QCOMPARE(modDataHora::TimeToHours(text), hours(decimalHours));
    }

    // zero makes a rejected or empty entry come back as "00:00" instead of empty. timeOfDay limits
    // the hours to 24, and 24 wraps to 00.
    void validateTime_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("timeOfDay");
        QTest::addColumn<QString>("expected");

        QTest::newRow("1:30") << u"1:30"_s << false << false << u"01:30"_s;
        QTest::newRow("1,30") << u"1,30"_s << false << false << u"01:30"_s;
        // After a dot the digits are minutes as written, not a fraction of an hour: .5 reads as 50
        // minutes, .05 as 5 minutes, and a third digit is cut off.
        QTest::newRow("1.5 is 1 hour 50") << u"1.5"_s << false << false << u"01:50"_s;
        QTest::newRow("1.05") << u"1.05"_s << false << false << u"01:05"_s;
        QTest::newRow("1.555 cuts the third place") << u"1.555"_s << false << false << u"01:55"_s;
        QTest::newRow(".3") << u".3"_s << false << false << u"00:30"_s;
        QTest::newRow("0.29 is 29 minutes") << u"0.29"_s << false << false << u"00:29"_s;
        QTest::newRow("0.57") << u"0.57"_s << false << false << u"00:57"_s;
        QTest::newRow("1.5599995 rounds up at the fourth place")
            << u"1.5599995"_s << false << false << u"01:56"_s;
        QTest::newRow("1.559999 is cut") << u"1.559999"_s << false << false << u"01:55"_s;
        QTest::newRow("hours alone") << u"8"_s << false << false << u"08:00"_s;
        QTest::newRow("130") << u"130"_s << false << false << u"130:00"_s;
        QTest::newRow("130 as a time of day") << u"130"_s << false << true << QString();
        QTest::newRow("24:00 as a time of day") << u"24:00"_s << false << true << u"00:00"_s;
        QTest::newRow("24:30 as a time of day") << u"24:30"_s << false << true << u"00:30"_s;
        QTest::newRow("25:00 as a time of day") << u"25:00"_s << false << true << QString();
        QTest::newRow("1:60") << u"1:60"_s << false << false << QString();
        // With zero set, the rejected 1:60 still becomes 00:00.
        QTest::newRow("1:60 with zero") << u"1:60"_s << true << false << u"00:00"_s;
        QTest::newRow("empty") << QString() << false << false << QString();
        QTest::newRow("empty with zero") << QString() << true << false << u"00:00"_s;
        // A zero duration is hidden, but midnight as a time of day is shown.
        QTest::newRow("0:00") << u"0:00"_s << false << false << QString();
        QTest::newRow("0:00 as a time of day") << u"0:00"_s << false << true << u"00:00"_s;
        QTest::newRow("-1:30") << u"-1:30"_s << false << false << u"-01:30"_s;
        QTest::newRow("-0:30") << u"-0:30"_s << false << false << u"-00:30"_s;
        QTest::newRow("-1:60 with zero carries no sign")
            << u"-1:60"_s << true << false << u"00:00"_s;
        QTest::newRow("-0:00 as a time of day") << u"-0:00"_s << false << true << u"00:00"_s;
        QTest::newRow("abc") << u"abc"_s << false << false << QString();
        QTest::newRow("abc with zero") << u"abc"_s << true << false << u"00:00"_s;
        QTest::newRow("two colons") << u"1:30:00"_s << false << false << QString();
        // Only the first separator counts, so "1:3,0" keeps a stray comma and is rejected.
        QTest::newRow("colon and comma, only the first replaced")
            << u"1:3,0"_s << false << false << QString();
        // A leading blank is enough to reject the entry.
        QTest::newRow("blank") << u" 1:30"_s << false << false << QString();
        QTest::newRow("too many hours for 32 bits")
            << u"99999999999"_s << false << false << QString();
    }

    void validateTime()
    {
        QFETCH(QString, entry);
        QFETCH(bool, zero);
        QFETCH(bool, timeOfDay);
        QFETCH(QString, expected);
        QCOMPARE(modDataHora::ValidateTime(entry, 2, zero, timeOfDay), expected);
    }

    // The width argument behaves as in MinutesToTime: 0 means no fill, 3 pads to three digits, and
    // a negative width gives an empty result.
    void validateTimeDigits()
    {
        QCOMPARE(modDataHora::ValidateTime(u"1:30"_s, 0, false, false), u"1:30"_s);
        QCOMPARE(modDataHora::ValidateTime(u"1:30"_s, 3, false, false), u"001:30"_s);
        QCOMPARE(modDataHora::ValidateTime(u"1:30"_s, -1, false, false), QString());
    }

    void handlerEndings()
    {
        // This value makes every one of these helpers raise. What raisedBy returns shows whether
        // each helper passes the error on.
        const double noDate = 1e12;
        // Passed on with its own link.
        auto err = datetest::raisedBy([&] { modDataHora::GetCleanTime(noDate); });
        QVERIFY(err);
        QCOMPARE(err->Number, 6);
        QCOMPARE(err->Source, u"modDataHora.GetCleanTime()"_s);
        // No handler: reaches the caller without a link.
        err = datetest::raisedBy([&] { modDataHora::GetMinutesOfDay(noDate); });
        QVERIFY(err);
        // The source carries no modDataHora link, unlike the GetCleanTime case above.
        QCOMPARE(err->Source, u"ZVPrelo"_s);
        // Swallowed.
        QCOMPARE(modDataHora::GetSecondsOfDay(noDate), 0);
        QCOMPARE(modDataHora::GetShortTime(noDate), QString());
    }
};

// The tests use no widgets, so a core application suffices.
QTEST_GUILESS_MAIN(TestTempo)
#include "tst_tempo.moc"
