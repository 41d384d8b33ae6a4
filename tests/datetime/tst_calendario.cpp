/*
 * Checks the calendar helpers in modDataHora against worked dates. These cover Portuguese month
 * names both ways, days in a month, whole years between two dates and year-month numbers such as
 * 201003. They also cover building a date serial from parts that overflow. Dates are built with
 * datetest::date, and error rows check which routines add their own name to the error Source.
 */
#include "DateTestSupport.h"
#include "datetime/modDataHora.h"
#include "errors/modErros.h"
#include "support/AppIdentity.h"

#include <QTest>

using namespace Qt::StringLiterals;
using datetest::date;

class TestCalendario : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Err is shared state, so it is cleared before every row; otherwise an error left by an
        // earlier row could show up in a later one.
        useAppIdentity();
        Err.Clear();
    }

    void pegarMes_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("shortName");

        const QStringList names = {u"janeiro"_s,  u"fevereiro"_s, u"março"_s,    u"abril"_s,
                                   u"maio"_s,     u"junho"_s,     u"julho"_s,    u"agosto"_s,
                                   u"setembro"_s, u"outubro"_s,   u"novembro"_s, u"dezembro"_s};
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("%d", m) << m << names[m - 1] << names[m - 1].left(3);
        QTest::newRow("13") << 13 << QString() << QString();
        QTest::newRow("0") << 0 << QString() << QString();
        QTest::newRow("-1") << -1 << QString() << QString();
    }

    void pegarMes()
    {
        QFETCH(int, month);
        QFETCH(QString, full);
        QFETCH(QString, shortName);
        QCOMPARE(modDataHora::PegarMes(static_cast<std::int16_t>(month), true), full);
        QCOMPARE(modDataHora::PegarMes(static_cast<std::int16_t>(month), false), shortName);
    }

    void numeroMes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");

        QTest::newRow("dezembro") << u"dezembro"_s << 12;
        QTest::newRow("Março") << u"Março"_s << 3;
        QTest::newRow("MARÇO") << u"MARÇO"_s << 3;
        QTest::newRow("mar") << u"mar"_s << 3;
        // Matching goes on the first three letters and ignores case, so "setembrino" gives 9 and
        // "MARÇO" 3. Two letters, an English abbreviation or a leading blank find nothing and give
        // 0.
        QTest::newRow("short name with more text") << u"setembrino"_s << 9;
        QTest::newRow("fev") << u"fev"_s << 2;
        QTest::newRow("English Dec") << u"Dec"_s << 0;
        QTest::newRow("two letters") << u"ja"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("blank in front") << u" jan"_s << 0;
    }

    void numeroMes()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        const std::int16_t month = modDataHora::NumeroMes(name);
        QCOMPARE(month, static_cast<std::int16_t>(expected));
    }

    void daysInMonth_data()
    {
        QTest::addColumn<double>("day");
        QTest::addColumn<int>("expected");

        // 2000 is divisible by 400 and so is a leap year; 1900 is divisible by 100 but not 400 and
        // is not.
        QTest::newRow("February 2000") << date(2000, 2, 10) << 29;
        QTest::newRow("February 2008") << date(2008, 2, 1) << 29;
        QTest::newRow("February 1900") << date(1900, 2, 1) << 28;
        QTest::newRow("February 2010") << date(2010, 2, 28) << 28;
        QTest::newRow("December") << date(2010, 12, 5) << 31;
        QTest::newRow("November") << date(2010, 11, 5) << 30;
        QTest::newRow("January") << date(2010, 1, 31) << 31;
        QTest::newRow("April") << date(2010, 4, 1) << 30;
        // Serial 0 falls in December 1899, so that month's 31 days come back.
        QTest::newRow("the date 0 is December 1899") << 0.0 << 31;
    }

    void daysInMonth()
    {
        QFETCH(double, day);
        QFETCH(int, expected);
        QCOMPARE(modDataHora::DaysInMonth(day), static_cast<std::int16_t>(expected));
    }

    void numeroDeAnos_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("expected");

        // Only completed years count: from 20 May 1980 to 15 March 2010 the 30th anniversary has
        // not come yet, so 29.
        QTest::newRow("before the anniversary") << date(1980, 5, 20) << date(2010, 3, 15) << 29;
        QTest::newRow("on the anniversary") << date(1980, 3, 15) << date(2010, 3, 15) << 30;
        // A 29 February start reaches its anniversary on 1 March in a common year, not on 28
        // February.
        QTest::newRow("leap day, 28 Feb next year") << date(2000, 2, 29) << date(2001, 2, 28) << 0;
        QTest::newRow("leap day, 1 Mar next year") << date(2000, 2, 29) << date(2001, 3, 1) << 1;
        QTest::newRow("leap day to leap day") << date(2000, 2, 29) << date(2004, 2, 29) << 4;
        // Going backwards, even one day counts as -1 and a year and a day as -2, so partial years
        // round away from zero.
        QTest::newRow("one day back") << date(2010, 3, 15) << date(2010, 3, 14) << -1;
        QTest::newRow("a year and a day back") << date(2010, 3, 15) << date(2009, 3, 14) << -2;
        QTest::newRow("same day") << date(2010, 3, 15) << date(2010, 3, 15) << 0;
        // The times of day are ignored; 23:59 against 00:01 on the same date still gives 30 full
        // years.
        QTest::newRow("time of day plays no part")
            << date(1980, 3, 15, 23, 59) << date(2010, 3, 15, 0, 1) << 30;
        QTest::newRow("outside 1024-2047") << date(100, 1, 1) << date(9999, 12, 31) << 9899;
        QTest::newRow("centuries back") << date(9999, 1, 1) << date(100, 1, 1) << -9899;
    }

    void numeroDeAnos()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, expected);
        QCOMPARE(modDataHora::NumeroDeAnos(first, second), static_cast<std::int16_t>(expected));
    }

    void monthYearAndFirstDay()
    {
        // A zero date gives an empty string rather than the month of serial 0.
        QCOMPARE(modDataHora::GetMonthYear(0.0), QString());
        QCOMPARE(modDataHora::GetMonthYear(date(2010, 3, 5)), u"03/2010"_s);
        QCOMPARE(modDataHora::FirstDayOfMonth(date(2010, 3, 31, 18, 30)), date(2010, 3, 1));
        // Before serial 0 the result is still the first of that month, with the time of day
        // dropped.
        QCOMPARE(modDataHora::FirstDayOfMonth(date(1899, 12, 29, 6, 0)), date(1899, 12, 1));
    }

    void yearMonth_data()
    {
        QTest::addColumn<double>("day");
        QTest::addColumn<int>("expected");
        // The number is year * 100 + month, e.g. 2010 and 3 give 201003; year 100 gives 10001.
        QTest::newRow("15/03/2010") << date(2010, 3, 15) << 201003;
        QTest::newRow("31/12/1999 late") << date(1999, 12, 31, 23, 59, 59) << 199912;
        QTest::newRow("year 100") << date(100, 1, 1) << 10001;
    }

    void yearMonth()
    {
        QFETCH(double, day);
        QFETCH(int, expected);
        QCOMPARE(modDataHora::GetYearMonth(day), expected);
        QCOMPARE(modDataHora::GetYearMonthValue(day), expected);
    }

    void yearMonthToDate_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<double>("expected");

        // The last two digits are the month and the rest the year, and the month may overflow.
        // Month 99 of 2010 moves on 8 years to March 2018, and month 0 falls back to December
        // 2009.
        QTest::newRow("201003") << 201003 << date(2010, 3, 1);
        QTest::newRow("month 13 rolls into January") << 201013 << date(2011, 1, 1);
        QTest::newRow("month 0 rolls into December") << 201000 << date(2009, 12, 1);
        QTest::newRow("month 99") << 201099 << date(2018, 3, 1);
        // Only six characters are read: 20103 and 2010031 fail, as does -10003 with its sign, and
        // 99912 (year 999) too; 100001 is the first year accepted.
        QTest::newRow("five characters") << 20103 << 0.0;
        QTest::newRow("zero") << 0 << 0.0;
        QTest::newRow("seven characters") << 2010031 << 0.0;
        QTest::newRow("negative, six characters with the sign") << -10003 << 0.0;
        QTest::newRow("year 0999") << 99912 << 0.0;
        QTest::newRow("year 1000") << 100001 << date(1000, 1, 1);
    }

    void yearMonthToDate()
    {
        QFETCH(int, number);
        QFETCH(double, expected);
        QCOMPARE(modDataHora::YearMonthToDate(number), expected);
    }

    void dateTimeSerial_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<double>("expected");

        QTest::newRow("plain") << QList<int>{2010, 3, 12, 14, 30, 0} << date(2010, 3, 12, 14, 30);
        // Each part overflows into the next larger one: hour 25 is 01:00 the next day, and month
        // 13 with day 0 is 31 December 2010.
        QTest::newRow("hour 25 is the next day")
            << QList<int>{2010, 3, 12, 25, 0, 0} << date(2010, 3, 13, 1, 0);
        QTest::newRow("negative hour is the day before")
            << QList<int>{2010, 3, 12, -1, 0, 0} << date(2010, 3, 11, 23, 0);
        QTest::newRow("minute 90") << QList<int>{2010, 3, 12, 0, 90, 0} << date(2010, 3, 12, 1, 30);
        QTest::newRow("second 3600")
            << QList<int>{2010, 3, 12, 0, 0, 3600} << date(2010, 3, 12, 1, 0);
        QTest::newRow("month 13 and day 0")
            << QList<int>{2010, 13, 0, 0, 0, 0} << date(2010, 12, 31);
        // A two-digit year 10 is taken as 2010.
        QTest::newRow("two-digit year")
            << QList<int>{10, 3, 12, 8, 0, 0} << date(2010, 3, 12, 8, 0);
        // 29 December 1899 is day -1, and the 6 hours (0.25) are added away from zero, giving
        // -1.25 rather than -0.75.
        QTest::newRow("before the epoch") << QList<int>{1899, 12, 29, 6, 0, 0} << -1.25;
    }

    void dateTimeSerial()
    {
        QFETCH(QList<int>, parts);
        QFETCH(double, expected);
        const auto p = [&](int i) { return static_cast<std::int16_t>(parts[i]); };
        QCOMPARE(modDataHora::DateTimeSerial(p(0), p(1), p(2), p(3), p(4), p(5)), expected);
    }

    void handlerEndings()
    {
        // 1e12 lies far past any date these routines can convert, so each call fails.
        const double noDate = 1e12;
        const QString link = u"modDataHora."_s;
        struct Case {
            QString routine;
            std::function<void()> call;
        };
        const QList<Case> passOn = {
            {u"DaysInMonth()"_s, [&] { modDataHora::DaysInMonth(noDate); }},
            {u"NumeroDeAnos()"_s, [&] { modDataHora::NumeroDeAnos(0.0, noDate); }},
            {u"GetMonthYear()"_s, [&] { modDataHora::GetMonthYear(noDate); }},
            {u"DateTimeSerial()"_s, [&] { modDataHora::DateTimeSerial(9999, 12, 31, 24, 0, 0); }},
        };
        // These routines catch the error and pass it on with "modDataHora." plus their own name as
        // Source.
        for (const Case &c : passOn) {
            const auto err = datetest::raisedBy(c.call);
            QVERIFY2(err, qPrintable(c.routine));
            QCOMPARE(err->Source, link + c.routine);
        }
        // No handler: the error reaches the caller with no link of these routines.
        for (const auto &call :
             {std::function<void()>([&] { modDataHora::FirstDayOfMonth(noDate); }),
              std::function<void()>([&] { modDataHora::GetYearMonth(noDate); })}) {
            // The error comes back with number 6 and the Source "ZVPrelo", untouched by these two
            // routines.
            const auto err = datetest::raisedBy(call);
            QVERIFY(err);
            QCOMPARE(err->Number, 6);
            QCOMPARE(err->Source, u"ZVPrelo"_s);
        }
        // Swallowed.
        QCOMPARE(modDataHora::GetYearMonthValue(noDate), 0);
        QCOMPARE(modDataHora::YearMonthToDate(999999), 0.0); // past 9999
    }
};

QTEST_GUILESS_MAIN(TestCalendario)
#include "tst_calendario.moc"
