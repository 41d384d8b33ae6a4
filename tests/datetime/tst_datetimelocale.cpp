/*
 * Runs one data-driven test that sets the process default QLocale to each of several locales and
 * checks that the modDataHora date, calendar and time routines still give the same
 * Brazilian-format answers. Each row sets the default inside the test body and cleanup puts the
 * system locale back afterwards. A faked clock pins today to 4 July 2013, so inputs without a year
 * resolve the same way in every row.
 */
#include "DateTestSupport.h"
#include "datetime/Clock.h"
#include "datetime/modDataHora.h"
#include "errors/modErros.h"
#include "support/AppIdentity.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using datetest::date;
using datetime::Currency;

// The routines must give Brazilian results whatever the process locale is: other date
// orders (en_US), a decimal comma (de_DE), other digits (ar_EG), other case rules (tr_TR).
class TestDateTimeLocale : public QObject
{
    Q_OBJECT

private slots:
    void init() { useAppIdentity(); }
    // Restoring the system locale after every row keeps one row's setDefault from leaking into the
    // next row or into later tests.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void sameResultsUnderOtherLocales_data()
    {
        QTest::addColumn<QLocale>("locale");
        // The first row is whatever locale the process started with, and its name goes into the
        // row title.
        QTest::addRow("process default, %s", qPrintable(QLocale().name())) << QLocale();
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("ar_EG") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("tr_TR") << QLocale(QLocale::Turkish, QLocale::Turkey);
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil);
    }

    void sameResultsUnderOtherLocales()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const datetime::ScopedClockFake clock(QDate(2013, 7, 4));
        using namespace modDataHora;

        // Date entry: 12/03 must stay the 12th of March, not December 3rd.
        QCOMPARE(ValidateDate(u"12/03/2010"_s, false), u"12/03/2010"_s);
        QCOMPARE(ValidateDate(u"12.03.10"_s, false), u"12/03/2010"_s);
        // In month-year mode four bare digits read as month and then two-digit year, so 0310
        // becomes 03/2010.
        QCOMPARE(ValidateDate(u"0310"_s, true), u"03/2010"_s);
        QCOMPARE(ValidateDate(u"15/06/2010"_s, false, u"01/01/2010"_s, u"31/12/2010"_s),
                 u"15/06/2010"_s);
        // 03/12/2010 is past the upper bound 30/11/2010, so the routine returns an empty string
        // instead of the date.
        QCOMPARE(ValidateDate(u"03/12/2010"_s, false, QVariant(), u"30/11/2010"_s), QString());
        QCOMPARE(TextToDate(u"12/3"_s), date(2013, 3, 12));
        std::int16_t key = 43;
        QCOMPARE(ChangeDate(u"28/02/2010"_s, key, false), u"01/03/2010"_s);
        QString start = u"010110"_s;
        QString end = u"311210"_s;
        QVERIFY(ConfereDatasPeriodo(start, end, false));
        QCOMPARE(end, u"31/12/2010"_s);

        // Calendar helpers.
        QCOMPARE(PegarMes(3, true), u"março"_s);
        QCOMPARE(NumeroMes(u"jul"_s), std::int16_t(7));
        QCOMPARE(NumeroMes(u"set"_s), std::int16_t(9));
        QCOMPARE(GetMonthYear(date(2010, 3, 5)), u"03/2010"_s);
        QCOMPARE(GetYearMonthValue(date(2010, 3, 5)), 201003);
        // Month 13 rolls over into January of the next year.
        QCOMPARE(YearMonthToDate(201013), date(2011, 1, 1));

        // Times and durations: "." stays the decimal point of typed hours.
        QCOMPARE(GetShortTime(date(2010, 3, 12, 14, 30, 45)), u"14:30"_s);
        QCOMPARE(MinutesToTime(-90, 2, false), u"-01:30"_s);
        QCOMPARE(SecondsToTime(3725, 2, false), u"01:02:05"_s);
        QCOMPARE(HoursToTime(Currency::fromUnits(1250), 2, false), u"00:07"_s);
        QCOMPARE(TimeToHours(u"0:10"_s), Currency::fromUnits(1700));
        // Digits after the point are taken as minutes, so 1.5 gives 01:50 rather than one and a
        // half hours.
        QCOMPARE(ValidateTime(u"1.5"_s, 2, false, false), u"01:50"_s);
        QCOMPARE(ValidateTime(u"1,30"_s, 2, false, false), u"01:30"_s);
        QCOMPARE(ValidateTime(u"0.29"_s, 2, false, false), u"00:29"_s);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeLocale)
#include "tst_datetimelocale.moc"
