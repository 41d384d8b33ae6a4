/*
 * Tests the lower-level date services: the day-count date value, Brazilian date text parsing and
 * formatting, date arithmetic, number helpers and the fixed-point Currency type. Date values count
 * days from 30 December 1899 and carry the time of day as the fraction. Failures surface as raised
 * errors, which datetest::raisedBy captures so their Number can be checked. Tests whose results
 * depend on today use ScopedClockFake, which pins the current date for its scope and brings back
 * the outer fake when that scope ends.
 */
#include "DateTestSupport.h"
#include "datetime/BrazilianLocale.h"
#include "datetime/Clock.h"
#include "datetime/Currency.h"
#include "datetime/DateValue.h"
#include "errors/modErros.h"
#include "support/AppIdentity.h"

#include <QTest>

using namespace Qt::StringLiterals;
using datetest::date;
using datetime::Currency;
namespace loc = datetime::BrazilianLocale;
namespace dv = datetime::DateValue;

class TestDateTimeServices : public QObject
{
    Q_OBJECT

private slots:
    void init() { useAppIdentity(); }

    void dateValue_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("value");

        // 40249 is the day count from the epoch to 12 March 2010, and 12:00 adds half a day,
        // giving 40249.5.
        QTest::newRow("the epoch is 0") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
        QTest::newRow("the day after") << QDate(1899, 12, 31) << QTime(0, 0) << 1.0;
        QTest::newRow("2010-03-12") << QDate(2010, 3, 12) << QTime(0, 0) << 40249.0;
        QTest::newRow("noon") << QDate(2010, 3, 12) << QTime(12, 0) << 40249.5;
        // Before the epoch the whole part still picks the day and the fraction is added as a
        // forward time. So -1.25 is day -1, 29 December, at 0.25 of a day, which is 06:00, and not
        // 28 December at 18:00.
        QTest::newRow("before the epoch, time runs forward")
            << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
        // These two rows are the range ends, and values beyond them raise, as
        // dateValueOutOfRangeRaisesOverflow checks.
        QTest::newRow("first date") << QDate(100, 1, 1) << QTime(0, 0) << -657434.0;
        QTest::newRow("last date") << QDate(9999, 12, 31) << QTime(0, 0) << 2958465.0;
    }

    void dateValue()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(double, value);
        QCOMPARE(dv::fromDate(day, time), value);
        QCOMPARE(dv::toDate(value), day);
        QCOMPARE(dv::toTime(value), time);
        // toDateTime returns a UTC QDateTime, yet fromDateTime of a local-time QDateTime with the
        // same fields gives the same number, so conversion goes by the date and time fields as
        // they stand.
        QCOMPARE(dv::toDateTime(value), QDateTime(day, time, Qt::UTC));
        QCOMPARE(dv::fromDateTime(QDateTime(day, time)), value);
    }

    void dateValueRoundsToTheSecond()
    {
        const double value = date(2010, 3, 12, 14, 30, 45);
        // 14:30:45 is 14*3600 + 30*60 + 45 = 52245 seconds.
        QCOMPARE(dv::secondsOfDay(value), 52245);
        // The fraction .9999999 is about 86399.991 seconds, which rounds to a full 86400. The
        // value therefore lands at midnight of the next day, and secondsOfDay reports 0.
        QCOMPARE(dv::toDate(40249.9999999), QDate(2010, 3, 13));
        QCOMPARE(dv::secondsOfDay(40249.9999999), 0);
    }

    void dateValueOutOfRangeRaisesOverflow_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("after 9999") << 2958466.0;
        // The whole part -657435 is the day before year 100 begins.
        QTest::newRow("before year 100") << -657435.5;
        QTest::newRow("huge") << 1e300;
        // NaN and infinity name no day at all and must raise the same error as values merely past
        // the ends.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }

    void dateValueOutOfRangeRaisesOverflow()
    {
        QFETCH(double, value);
        const auto err = datetest::raisedBy([&] { dv::toDate(value); });
        QVERIFY(err);
        // Every row expects error 6 with this description and source, whatever way the value is
        // out of range.
        QCOMPARE(err->Number, 6);
        QCOMPARE(err->Description, u"Estouro"_s);
        QCOMPARE(err->Source, u"ZVPrelo"_s);
    }

    void isDateAndTextToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: not a date

        QTest::newRow("d/m/yyyy") << u"12/03/2010"_s << QDate(2010, 3, 12);
        QTest::newRow("one-digit day and month") << u"5/3/2010"_s << QDate(2010, 3, 5);
        QTest::newRow("two-digit year, 2000s") << u"12/3/10"_s << QDate(2010, 3, 12);
        // Two-digit years use a window: 00 to 29 go to the 2000s and 30 to 99 to the 1900s, so 29
        // gives 2029 and 30 gives 1930.
        QTest::newRow("window lower end 29") << u"1/1/29"_s << QDate(2029, 1, 1);
        QTest::newRow("window upper end 30") << u"1/1/30"_s << QDate(1930, 1, 1);
        QTest::newRow("window 99") << u"31/12/99"_s << QDate(1999, 12, 31);
        QTest::newRow("window 00") << u"1/2/00"_s << QDate(2000, 2, 1);
        // With no year given, the faked current year 2013 is used.
        QTest::newRow("d/m is the current year") << u"12/3"_s << QDate(2013, 3, 12);
        QTest::newRow("m/yyyy is the first day") << u"03/2010"_s << QDate(2010, 3, 1);
        QTest::newRow("m/yyyy one-digit month") << u"3/2010"_s << QDate(2010, 3, 1);
        QTest::newRow("leap day") << u"29/02/2000"_s << QDate(2000, 2, 29);
        QTest::newRow("no leap day in 1900") << u"29/02/1900"_s << QDate();
        QTest::newRow("31 February") << u"31/02/2010"_s << QDate();
        // 29/2 takes the faked year 2013, which is not a leap year, so it is rejected.
        QTest::newRow("d/m 29 February outside a leap year") << u"29/2"_s << QDate();
        QTest::newRow("month 13") << u"1/13/2010"_s << QDate();
        QTest::newRow("day 0") << u"0/3/2010"_s << QDate();
        QTest::newRow("m/yyyy month 13") << u"13/2010"_s << QDate();
        // This parser only accepts slash-separated fields, so bare digits, dots and dashes are not
        // dates here.
        QTest::newRow("bare digits") << u"120310"_s << QDate();
        QTest::newRow("dots") << u"12.03.2010"_s << QDate();
        QTest::newRow("dashes") << u"12-03-2010"_s << QDate();
        QTest::newRow("three-digit year") << u"12/03/201"_s << QDate();
        QTest::newRow("one-digit year") << u"12/03/1"_s << QDate();
        QTest::newRow("three-digit day") << u"012/03/2010"_s << QDate();
        // Two fields whose second is two digits are read as day and month, so 3/10 is 3 October of
        // the faked year, not March 2010.
        QTest::newRow("m/yy is a day, not a month") << u"3/10"_s << QDate(2013, 10, 3);
        QTest::newRow("year before 100") << u"1/1/0099"_s << QDate();
        QTest::newRow("blanks around") << u" 12/03/2010"_s << QDate();
        QTest::newRow("time part") << u"12/03/2010 10:00"_s << QDate();
        // Only ASCII digits count, so Arabic-Indic digits are rejected even though they spell a
        // valid date.
        QTest::newRow("other digits") << u"١٢/٠٣/٢٠١٠"_s << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("letters") << u"abc"_s << QDate();
    }

    void isDateAndTextToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const datetime::ScopedClockFake clock(QDate(2013, 7, 4));
        // isDate and textToDate must agree: any text that isDate rejects makes textToDate raise
        // error 13 rather than return a value.
        QCOMPARE(loc::isDate(text), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(dv::toDate(loc::textToDate(text)), expected);
        } else {
            const auto err = datetest::raisedBy([&] { loc::textToDate(text); });
            QVERIFY(err);
            QCOMPARE(err->Number, 13);
        }
    }

    // An inner fake overrides the outer one only for its own scope, and once that scope ends the
    // outer date is current again.
    void clockFakeNests()
    {
        const datetime::ScopedClockFake outer(QDate(2001, 1, 1));
        {
            const datetime::ScopedClockFake inner(QDate(2002, 2, 2));
            QCOMPARE(datetime::currentDate(), QDate(2002, 2, 2));
        }
        QCOMPARE(datetime::currentDate(), QDate(2001, 1, 1));
    }

    void valueToDate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("error"); // 0 when it converts

        QTest::newRow("date value") << QVariant(40249.5) << 40249.5 << 0;
        // Whole numbers, QDate, QDateTime and date text all become date values, and 12/03/2010
        // gives 40249, the same as the QDate row.
        QTest::newRow("whole number") << QVariant(40249) << 40249.0 << 0;
        QTest::newRow("QDate") << QVariant(QDate(2010, 3, 12)) << 40249.0 << 0;
        QTest::newRow("QDateTime")
            << QVariant(QDateTime(QDate(2010, 3, 12), QTime(12, 0))) << 40249.5 << 0;
        QTest::newRow("date text") << QVariant(u"12/03/2010"_s) << 40249.0 << 0;
        QTest::newRow("text that is no date") << QVariant(u"abc"_s) << 0.0 << 13;
        QTest::newRow("empty text") << QVariant(QString()) << 0.0 << 13;
        // A number converts directly only when it is in range, so 1e12 raises 6 rather than 13,
        // while Booleans and lists raise 13 like unparsable text.
        QTest::newRow("number out of range") << QVariant(1e12) << 0.0 << 6;
        QTest::newRow("Boolean") << QVariant(true) << 0.0 << 13;
        QTest::newRow("list") << QVariant(QStringList{u"1"_s}) << 0.0 << 13;
    }

    void valueToDate()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        QFETCH(int, error);
        if (error == 0) {
            QCOMPARE(loc::valueToDate(value), expected);
            return;
        }
        const auto err = datetest::raisedBy([&] { loc::valueToDate(value); });
        QVERIFY(err);
        QCOMPARE(err->Number, error);
    }

    void formats()
    {
        const double value = date(2010, 3, 5, 14, 30, 45);
        QCOMPARE(loc::shortDate(value), u"05/03/2010"_s);
        QCOMPARE(loc::monthYear(value), u"03/2010"_s);
        QCOMPARE(loc::yearMonth(value), u"201003"_s);
        QCOMPARE(loc::shortTime(value), u"14:30"_s);
        // Years below 1000 are zero-padded to four digits, and hours and minutes to two.
        QCOMPARE(loc::shortDate(date(100, 1, 1)), u"01/01/0100"_s);
        QCOMPARE(loc::shortTime(date(2010, 3, 5, 9, 5)), u"09:05"_s);
    }

    void addDaysAndMonths_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("expected");

        QTest::newRow("day across a month end") << date(2010, 2, 28) << 1 << 0 << date(2010, 3, 1);
        QTest::newRow("day back across a year end")
            << date(2010, 1, 1) << -1 << 0 << date(2009, 12, 31);
        QTest::newRow("day keeps the time")
            << date(2010, 1, 1, 18, 30) << 1 << 0 << date(2010, 1, 2, 18, 30);
        // A month step onto a day the target month lacks clamps to that month's last day: 31
        // January goes to 28 February, or to 29 in a leap year.
        QTest::newRow("month from the 31st lands on the last day")
            << date(2010, 1, 31) << 0 << 1 << date(2010, 2, 28);
        QTest::newRow("month from the 31st in a leap year")
            << date(2008, 1, 31) << 0 << 1 << date(2008, 2, 29);
        QTest::newRow("month across a year end") << date(2010, 12, 1) << 0 << 1 << date(2011, 1, 1);
        QTest::newRow("month back") << date(2010, 3, 31) << 0 << -1 << date(2010, 2, 28);
    }

    void addDaysAndMonths()
    {
        QFETCH(double, start);
        QFETCH(int, days);
        QFETCH(int, months);
        QFETCH(double, expected);
        // Each row moves by either months or days, and a row with months set ignores its days.
        const double moved =
            months != 0 ? loc::addMonths(start, months) : loc::addDays(start, days);
        QCOMPARE(moved, expected);
    }

    void addPastTheLastDateRaises()
    {
        // 9999-12-31 is the last date, so one more day raises error 5, and one month before 15
        // January 100 leaves the range too.
        const auto err = datetest::raisedBy([] { loc::addDays(date(9999, 12, 31), 1); });
        QVERIFY(err);
        QCOMPARE(err->Number, 5);
        QVERIFY(datetest::raisedBy([] { loc::addMonths(date(100, 1, 15), -1); }));
    }

    void dateFromParts_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("expected"); // invalid: raises

        QTest::newRow("plain") << 2010 << 3 << 12 << QDate(2010, 3, 12);
        // Years below 100 are windowed as in text parsing, so 10 gives 2010 and 45 gives 1945.
        QTest::newRow("two-digit year 10") << 10 << 3 << 1 << QDate(2010, 3, 1);
        QTest::newRow("two-digit year 45") << 45 << 3 << 1 << QDate(1945, 3, 1);
        QTest::newRow("month 13 rolls forward") << 2010 << 13 << 1 << QDate(2011, 1, 1);
        QTest::newRow("month 0 rolls back") << 2010 << 0 << 1 << QDate(2009, 12, 1);
        // Months outside 1 to 12 roll the year: month 0 is December of the year before, and -13 is
        // one month further back than -12, November 2008.
        QTest::newRow("month -13") << 2010 << -13 << 1 << QDate(2008, 11, 1);
        // Day 0 is the last day of the previous month, and day 32 of January overflows into 1
        // February.
        QTest::newRow("day 0 is the last of the month before")
            << 2010 << 3 << 0 << QDate(2010, 2, 28);
        QTest::newRow("day 32") << 2010 << 1 << 32 << QDate(2010, 2, 1);
        // The window is applied before rolling, so 99 becomes 1999 and month 13 then moves it to
        // January 2000.
        QTest::newRow("window first, then roll") << 99 << 13 << 1 << QDate(2000, 1, 1);
        // A negative year is not windowed and raises error 5.
        QTest::newRow("negative year") << -1 << 1 << 1 << QDate();
        // Only the final date is range-checked. 9999 with month 13 lands in 10000 and raises 5,
        // but day 0 of that month steps back to 31 December 9999.
        QTest::newRow("past 9999") << 9999 << 13 << 1 << QDate();
        QTest::newRow("back into range by days") << 9999 << 13 << 0 << QDate(9999, 12, 31);
    }

    void dateFromParts()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, expected);
        if (expected.isValid()) {
            QCOMPARE(loc::dateFromParts(year, month, day), expected);
            return;
        }
        const auto err = datetest::raisedBy([&] { loc::dateFromParts(year, month, day); });
        QVERIFY(err);
        QCOMPARE(err->Number, 5);
    }

    void numericTestAndLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("leading");

        QTest::newRow("digits") << u"8"_s << true << 8.0;
        // isNumeric needs the whole text to be a plain decimal with an optional sign and one
        // point. leadingNumber reads the longest such prefix and gives 0 when there is none.
        QTest::newRow("decimal") << u"1.30"_s << true << 1.3;
        QTest::newRow("negative") << u"-1.30"_s << true << -1.3;
        QTest::newRow("plus") << u"+2"_s << true << 2.0;
        QTest::newRow("point first") << u".5"_s << true << 0.5;
        QTest::newRow("point last") << u"1."_s << true << 1.0;
        // The second point ends the prefix, so 1.2.3 reads as 1.2; in the same way the comma in
        // 1,5 and the e in 1e3 stop at 1.
        QTest::newRow("two points") << u"1.2.3"_s << false << 1.2;
        QTest::newRow("comma") << u"1,5"_s << false << 1.0;
        QTest::newRow("trailing letters") << u"12abc"_s << false << 12.0;
        QTest::newRow("letters") << u"abc"_s << false << 0.0;
        QTest::newRow("sign alone") << u"-"_s << false << 0.0;
        QTest::newRow("point alone") << u"."_s << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        // A leading blank is not skipped, so nothing numeric starts the text.
        QTest::newRow("blank") << u" 1"_s << false << 0.0;
        QTest::newRow("exponent") << u"1e3"_s << false << 1.0;
        QTest::newRow("other digits") << u"١٢"_s << false << 0.0;
    }

    void numericTestAndLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, leading);
        QCOMPARE(loc::isNumeric(text), numeric);
        QCOMPARE(loc::leadingNumber(text), leading);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Exact halves go to the nearest even integer in both signs: 0.5 to 0, 1.5 to 2 and -3.5
        // to -4. Other values round normally.
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-3.5") << -3.5 << -4.0;
        QTest::newRow("2.6") << 2.6 << 3.0;
        QTest::newRow("-2.4") << -2.4 << -2.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(loc::roundHalfEven(value), expected);
    }

    void currencyFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");

        // Currency keeps four decimal places as an integer count of units, so 1.5 is 15000 and
        // 0.125 is 1250.
        QTest::newRow("1.5") << u"1.5"_s << true << qint64(15000);
        QTest::newRow("0.125") << u"0.125"_s << true << qint64(1250);
        QTest::newRow("negative") << u"-2.25"_s << true << qint64(-22500);
        QTest::newRow("point first") << u".25"_s << true << qint64(2500);
        // A fifth decimal is rounded half to even into the fourth. 0.00005 is half a unit and goes
        // to 0, and 0.00015 is 1.5 units and goes to 2. Anything above half, such as 0.000051,
        // goes up to 1.
        QTest::newRow("fifth place half to even, down") << u"0.00005"_s << true << qint64(0);
        QTest::newRow("fifth place half to even, up") << u"0.00015"_s << true << qint64(2);
        QTest::newRow("fifth place above half") << u"0.000051"_s << true << qint64(1);
        // 922337203685476 times 10000 still fits in a signed 64-bit integer. 922337203685478 times
        // 10000 is 9223372036854780000, which is past the maximum 9223372036854775807, so parsing
        // fails.
        QTest::newRow("largest") << u"922337203685476"_s << true << qint64(9223372036854760000);
        QTest::newRow("too large") << u"922337203685478"_s << false << qint64(0);
        QTest::newRow("letters") << u"abc"_s << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        // Parsing takes only a point as the decimal separator.
        QTest::newRow("comma") << u"1,5"_s << false << qint64(0);
    }

    void currencyFromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        const std::optional<Currency> value = Currency::fromString(text);
        QCOMPARE(value.has_value(), ok);
        if (ok)
            QCOMPARE(value->units(), units);
    }

    void currencyRounding_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("places");
        QTest::addColumn<qint64>("expected");

        // Rounding to fewer places is half to even at the last kept place: 0.125 keeps the even 2
        // and 0.135 rounds up to the even 4, and negatives behave the same.
        QTest::newRow("0.125 to 2 is 0.12") << qint64(1250) << 2 << qint64(1200);
        QTest::newRow("0.135 to 2 is 0.14") << qint64(1350) << 2 << qint64(1400);
        QTest::newRow("-0.125 to 2 is -0.12") << qint64(-1250) << 2 << qint64(-1200);
        QTest::newRow("-0.135 to 2 is -0.14") << qint64(-1350) << 2 << qint64(-1400);
        QTest::newRow("2.999 to 2 is 3") << qint64(29990) << 2 << qint64(30000);
        // Zero places rounds to whole units the same way, 2.5 to 2 and 3.5 to 4, and 4 places
        // leaves the units untouched.
        QTest::newRow("2.5 to 0 is 2") << qint64(25000) << 0 << qint64(20000);
        QTest::newRow("3.5 to 0 is 4") << qint64(35000) << 0 << qint64(40000);
        QTest::newRow("4 places unchanged") << qint64(12345) << 4 << qint64(12345);
    }

    void currencyRounding()
    {
        QFETCH(qint64, units);
        QFETCH(int, places);
        QFETCH(qint64, expected);
        QCOMPARE(Currency::fromUnits(units).rounded(places).units(), expected);
    }

    void currencyText()
    {
        // Text drops trailing zeros, so 15000 units print as 1.5 and a whole 3 prints as 3.
        QCOMPARE(Currency::fromUnits(15000).toString(), u"1.5"_s);
        QCOMPARE(Currency::fromUnits(-1200).toString(), u"-0.12"_s);
        QCOMPARE(Currency::fromWhole(3).toString(), u"3"_s);
        // The most negative unit count prints every digit, with all four decimal places.
        QCOMPARE(Currency::fromUnits(std::numeric_limits<std::int64_t>::min()).toString(),
                 u"-922337203685477.5808"_s);
        QVERIFY(Currency::fromUnits(1) < Currency::fromUnits(2));
    }
};

QTEST_GUILESS_MAIN(TestDateTimeServices)
#include "tst_datetimeservices.moc"
