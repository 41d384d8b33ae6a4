/*
 * Checks how modDataHora reads typed dates. ValidateDate turns the text into dd/mm/yyyy or
 * mm/yyyy, or empty when it is invalid or out of bounds. ChangeDate steps a date with the + and -
 * keys. ConfereDatasPeriodo checks a start and end pair in place. TextToDate, DateToText and
 * MonthYearToDate convert between text and serials. Each row runs against a faked clock set to 4
 * July 2013, created in init and ended in cleanup, so readings that use the current year are
 * predictable. The error rows check the chain of routine names that builds up in Source.
 */
#include "DateTestSupport.h"
#include "datetime/Clock.h"
#include "datetime/modDataHora.h"
#include "errors/modErros.h"
#include "support/AppIdentity.h"

#include <QTest>

using namespace Qt::StringLiterals;
using datetest::date;

namespace
{

// A default, invalid QVariant, passed wherever a bound is left out.
const QVariant kAbsent;

// Builds the expected Source, innermost routine first, e.g. {"ValidateDate()", "ChangeDate()"}
// gives "modDataHora.ValidateDate()", a CR LF, spaces, then "<- modDataHora.ChangeDate()".
QString chain(const QStringList &routines)
{
    QStringList links;
    for (const QString &routine : routines)
        links << u"modDataHora."_s + routine;
    return links.join(u"\r\n         <- "_s);
}

} // namespace

class TestDataEntrada : public QObject
{
    Q_OBJECT

private:
    // Today for the d/m form; far from the years of the cases, so a wrong reading shows.
    std::unique_ptr<datetime::ScopedClockFake> m_clock;

private slots:
    void init()
    {
        useAppIdentity();
        Err.Clear();
        // A new fake per row, held in a unique_ptr so cleanup can end it before the next init.
        m_clock = std::make_unique<datetime::ScopedClockFake>(QDate(2013, 7, 4));
    }
    void cleanup() { m_clock.reset(); }

    void validateDate_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("monthYear");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QString>("expected");

        // Bounds default to kAbsent, so most rows name only the entry, the mode and the result.
        const auto row = [](const char *name, const QString &entry, bool monthYear,
                            const QString &expected, const QVariant &lower = kAbsent,
                            const QVariant &upper = kAbsent) {
            QTest::newRow(name) << entry << monthYear << lower << upper << expected;
        };
        // Normalisation without bounds.
        row("slashes", u"12/03/2010"_s, false, u"12/03/2010"_s);
        // Dots and dashes work as separators, and short parts are padded, so 12-3-10 becomes
        // 12/03/2010.
        row("dots", u"12.03.2010"_s, false, u"12/03/2010"_s);
        row("dashes, short parts", u"12-3-10"_s, false, u"12/03/2010"_s);
        // Four digits are read as one-digit day, one-digit month and two-digit year, so 1203 is 1
        // February 2003. Six digits are ddmmyy and eight are ddmmyyyy.
        row("four digits", u"1203"_s, false, u"01/02/2003"_s);
        row("six digits", u"120310"_s, false, u"12/03/2010"_s);
        row("eight digits", u"12032010"_s, false, u"12/03/2010"_s);
        // A single separator, five or seven digits, or an impossible day all give an empty result.
        row("one separator only", u"12/03"_s, false, QString());
        row("five characters", u"12345"_s, false, QString());
        row("31 February", u"31/02/2010"_s, false, QString());
        // In month-year mode six digits are mmyyyy, five are myyyy and four are mmyy.
        row("month-year six digits", u"032010"_s, true, u"03/2010"_s);
        row("month-year five digits", u"32010"_s, true, u"03/2010"_s);
        row("month-year four digits", u"0310"_s, true, u"03/2010"_s);
        row("month-year dots", u"03.2010"_s, true, u"03/2010"_s);
        row("month-year slashes", u"3/2010"_s, true, u"03/2010"_s);
        row("empty", QString(), false, QString());
        row("empty month-year", QString(), true, QString());
        // Mixed separators or a separator in front make the entry invalid.
        row("dot stays beside a slash", u"12/03.2010"_s, false, QString());
        row("leading separator counts as none", u"/1203"_s, false, QString());
        row("letters", u"ab/cd/efgh"_s, false, QString());
        row("seven digits", u"1203201"_s, false, QString());
        // Two-digit years 30 and above fall in the 1900s, and 29 and below in the 2000s.
        row("two-digit year window, 1930s", u"010130"_s, false, u"01/01/1930"_s);
        row("two-digit year window, 2029", u"311229"_s, false, u"31/12/2029"_s);
        // A month of 13 is rejected, and so is a full date given where a month and year are
        // wanted.
        row("month-year month 13", u"132010"_s, true, QString());
        // With a two-digit year these read as day/month; they are still no month and year.
        row("month-year month 13, two-digit year", u"1310"_s, true, QString());
        row("month-year month 31, two-digit year", u"3110"_s, true, QString());
        row("month-year given a whole date", u"12/03/2010"_s, true, QString());
        // Serial 0 is accepted here; zero does not mean "no date" for ValidateDate.
        row("the date 0 is a day like any other", u"30/12/1899"_s, false, u"30/12/1899"_s);
        // Bounds, both inclusive.
        const QVariant jan1 = u"01/01/2010"_s;
        const QVariant dec31 = u"31/12/2010"_s;
        row("inside the bounds", u"15/06/2010"_s, false, u"15/06/2010"_s, jan1, dec31);
        row("before the lower bound", u"31/12/2009"_s, false, QString(), jan1, dec31);
        row("after the upper bound", u"01/01/2011"_s, false, QString(), jan1, dec31);
        row("equal to the lower bound", u"01/01/2010"_s, false, u"01/01/2010"_s, jan1, dec31);
        row("equal to the upper bound", u"311210"_s, false, u"31/12/2010"_s, jan1, dec31);
        row("lower bound only", u"01/01/2011"_s, false, u"01/01/2011"_s, jan1);
        row("upper bound only", u"31/12/2009"_s, false, u"31/12/2009"_s, kAbsent, dec31);
        // A bound given as a serial is compared as a date. The 13 March lower bound rejects 12
        // March, while a QDate bound on the same day accepts it.
        row("bound as a date value", u"12/03/2010"_s, false, QString(),
            QVariant(date(2010, 3, 13)));
        row("bound as QDate", u"12/03/2010"_s, false, u"12/03/2010"_s,
            QVariant(QDate(2010, 3, 12)));
        // The bound's time counts: a 08:00 lower bound on 12 March rejects 12 March at midnight.
        row("bound with a time of day", u"12/03/2010"_s, false, QString(),
            QVariant(date(2010, 3, 12, 8, 0)));
        // A month and year is checked by its first day, so a 02/03/2010 lower bound rejects
        // 03/2010.
        row("month-year bounded by its first day", u"03/2010"_s, true, u"03/2010"_s,
            QVariant(u"01/03/2010"_s));
        row("month-year first day before the bound", u"03/2010"_s, true, QString(),
            QVariant(u"02/03/2010"_s));
        // Read as a plain date, 03/10 would be 3 October 2013 and fail this bound.
        row("month-year two-digit year bounded by its month", u"03/10"_s, true, u"03/2010"_s,
            kAbsent, QVariant(u"31/03/2010"_s));
    }

    void validateDate()
    {
        QFETCH(QString, entry);
        QFETCH(bool, monthYear);
        QFETCH(QVariant, lower);
        QFETCH(QVariant, upper);
        QFETCH(QString, expected);
        QCOMPARE(modDataHora::ValidateDate(entry, monthYear, lower, upper), expected);
    }

    void changeDate_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("monthYear");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("keyAfter");

        // Key 43 is '+' and 45 is '-' in ASCII; each steps one day, crossing month, year and
        // leap-day ends.
        QTest::newRow("+ across a month end")
            << u"28/02/2010"_s << 43 << false << kAbsent << kAbsent << u"01/03/2010"_s << 0;
        QTest::newRow("- across a month end")
            << u"01/03/2010"_s << 45 << false << kAbsent << kAbsent << u"28/02/2010"_s << 0;
        QTest::newRow("+ across a year end")
            << u"31/12/2010"_s << 43 << false << kAbsent << kAbsent << u"01/01/2011"_s << 0;
        QTest::newRow("- across a year end")
            << u"01/01/2010"_s << 45 << false << kAbsent << kAbsent << u"31/12/2009"_s << 0;
        QTest::newRow("+ into a leap day")
            << u"28/02/2008"_s << 43 << false << kAbsent << kAbsent << u"29/02/2008"_s << 0;
        QTest::newRow("short form is stepped")
            << u"280210"_s << 43 << false << kAbsent << kAbsent << u"01/03/2010"_s << 0;
        // In month-year mode the step is one month.
        QTest::newRow("month + across a year end")
            << u"12/2010"_s << 43 << true << kAbsent << kAbsent << u"01/2011"_s << 0;
        QTest::newRow("month - across a year end")
            << u"01/2010"_s << 45 << true << kAbsent << kAbsent << u"12/2009"_s << 0;
        // A step that leaves the bounds gives an empty result, while landing exactly on a bound is
        // allowed.
        QTest::newRow("+ past the upper bound") << u"31/12/2010"_s << 43 << false << kAbsent
                                                << QVariant(u"31/12/2010"_s) << QString() << 0;
        QTest::newRow("- past the lower bound")
            << u"01/01/2010"_s << 45 << false << QVariant(u"01/01/2010"_s) << kAbsent << QString()
            << 0;
        QTest::newRow("+ onto the upper bound")
            << u"30/12/2010"_s << 43 << false << kAbsent << QVariant(u"31/12/2010"_s)
            << u"31/12/2010"_s << 0;
        QTest::newRow("month + past the upper bound")
            << u"12/2010"_s << 43 << true << kAbsent << QVariant(u"31/12/2010"_s) << QString() << 0;
        // Any other key, an empty entry or an invalid entry gives an empty result. Only + and -
        // reset the key to 0.
        QTest::newRow("other key is left alone")
            << u"28/02/2010"_s << 97 << false << kAbsent << kAbsent << QString() << 97;
        QTest::newRow("no key") << u"28/02/2010"_s << 0 << false << kAbsent << kAbsent << QString()
                                << 0;
        QTest::newRow("+ on an empty entry")
            << QString() << 43 << false << kAbsent << kAbsent << QString() << 0;
        QTest::newRow("+ on an invalid entry")
            << u"31/02/2010"_s << 43 << false << kAbsent << kAbsent << QString() << 0;
    }

    void changeDate()
    {
        QFETCH(QString, entry);
        QFETCH(int, key);
        QFETCH(bool, monthYear);
        QFETCH(QVariant, lower);
        QFETCH(QVariant, upper);
        QFETCH(QString, expected);
        QFETCH(int, keyAfter);
        // Kept to check that ChangeDate leaves the entry text itself as it was.
        const QString before = entry;
        auto keyCode = static_cast<std::int16_t>(key);
        QCOMPARE(modDataHora::ChangeDate(entry, keyCode, monthYear, lower, upper), expected);
        // A zeroed key code tells the caller the keystroke was used up.
        QCOMPARE(keyCode, static_cast<std::int16_t>(keyAfter));
        QCOMPARE(entry, before);
    }

    void confereDatasPeriodo_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("monthYear");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("startAfter");
        QTest::addColumn<QString>("endAfter");

        // Both strings are rewritten in place in normalised form, so the expected start and end
        // after the call differ from the input.
        QTest::newRow("both short forms") << u"010110"_s << u"311210"_s << false << kAbsent << true
                                          << u"01/01/2010"_s << u"31/12/2010"_s;
        // An end before the start, invalid or past the upper bound is emptied, and the start is
        // kept.
        QTest::newRow("end before start") << u"010110"_s << u"01/12/2009"_s << false << kAbsent
                                          << false << u"01/01/2010"_s << QString();
        QTest::newRow("same day") << u"15/06/2010"_s << u"15.06.2010"_s << false << kAbsent << true
                                  << u"15/06/2010"_s << u"15/06/2010"_s;
        // An empty start empties the end too, while an invalid start is emptied and the end is
        // left alone.
        QTest::newRow("empty start empties the end")
            << QString() << u"31/12/2010"_s << false << kAbsent << false << QString() << QString();
        QTest::newRow("invalid start, end left")
            << u"32/01/2010"_s << u"31/12/2010"_s << false << kAbsent << false << QString()
            << u"31/12/2010"_s;
        // An empty end is allowed, and the period still passes.
        QTest::newRow("open end") << u"15/06/2010"_s << QString() << false << kAbsent << true
                                  << u"15/06/2010"_s << QString();
        QTest::newRow("invalid end") << u"15/06/2010"_s << u"99"_s << false << kAbsent << false
                                     << u"15/06/2010"_s << QString();
        QTest::newRow("end after the upper bound")
            << u"15/06/2010"_s << u"01/01/2011"_s << false << QVariant(u"31/12/2010"_s) << false
            << u"15/06/2010"_s << QString();
        QTest::newRow("month-year period") << u"032010"_s << u"12/2010"_s << true << kAbsent << true
                                           << u"03/2010"_s << u"12/2010"_s;
        QTest::newRow("month-year end before start")
            << u"03/2010"_s << u"02/2010"_s << true << kAbsent << false << u"03/2010"_s
            << QString();
    }

    void confereDatasPeriodo()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, monthYear);
        QFETCH(QVariant, upper);
        QFETCH(bool, expected);
        QFETCH(QString, startAfter);
        QFETCH(QString, endAfter);
        // The lower bound is always left out here; only the upper bound varies by row.
        QCOMPARE(modDataHora::ConfereDatasPeriodo(start, end, monthYear, kAbsent, upper), expected);
        QCOMPARE(start, startAfter);
        QCOMPARE(end, endAfter);
    }

    void textToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");

        // Blank or empty text gives 0.
        QTest::newRow("blanks") << u"  "_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("read directly") << u"12/03/2010"_s << date(2010, 3, 12);
        // Day and month with no year take the year from the faked clock, 2013.
        QTest::newRow("d/m of this year") << u"12/3"_s << date(2013, 3, 12);
        // Forms that don't read directly, such as digits only or dots, go through ValidateDate.
        QTest::newRow("short form through ValidateDate") << u"120310"_s << date(2010, 3, 12);
        QTest::newRow("dots through ValidateDate") << u"12.03.2010"_s << date(2010, 3, 12);
        QTest::newRow("letters") << u"abc"_s << 0.0;
        QTest::newRow("not a date") << u"31/02/2010"_s << 0.0;
    }

    void textToDate()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(modDataHora::TextToDate(text), expected);
    }

    void dateToTextAndMonthYearToDate()
    {
        // A zero date gives an empty string in both modes, and the time of day is dropped.
        QCOMPARE(modDataHora::DateToText(0.0, false), QString());
        QCOMPARE(modDataHora::DateToText(0.0, true), QString());
        QCOMPARE(modDataHora::DateToText(date(2010, 3, 12, 18, 0), false), u"12/03/2010"_s);
        QCOMPARE(modDataHora::DateToText(date(2010, 3, 12), true), u"03/2010"_s);
        QCOMPARE(modDataHora::DateToText(1e12, false), QString()); // swallowed

        // A month and year become the first day of that month; "3/10" uses the two-digit year
        // window. Month 13, "31/10" and a full date give 0.
        QCOMPARE(modDataHora::MonthYearToDate(u"03/2010"_s), date(2010, 3, 1));
        QCOMPARE(modDataHora::MonthYearToDate(u"3/10"_s), date(2010, 3, 1));
        QCOMPARE(modDataHora::MonthYearToDate(u"abc"_s), 0.0);
        QCOMPARE(modDataHora::MonthYearToDate(QString()), 0.0);
        QCOMPARE(modDataHora::MonthYearToDate(u"13/2010"_s), 0.0);
        QCOMPARE(modDataHora::MonthYearToDate(u"31/10"_s), 0.0);
        QCOMPARE(modDataHora::MonthYearToDate(u"12/03/2010"_s), 0.0);
    }

    void badBoundIsPassedOn_data()
    {
        QTest::addColumn<int>("routine");
        QTest::addColumn<QString>("expectedSource");
        // The routine number picks the call made in the switch below.
        QTest::newRow("ValidateDate") << 0 << chain({u"ValidateDate()"_s});
        QTest::newRow("ChangeDate") << 1 << chain({u"ValidateDate()"_s, u"ChangeDate()"_s});
        QTest::newRow("ConfereDatasPeriodo")
            << 2 << chain({u"ValidateDate()"_s, u"ConfereDatasPeriodo()"_s});
    }

    void badBoundIsPassedOn()
    {
        QFETCH(int, routine);
        QFETCH(QString, expectedSource);
        // "abc" can't be read as a date bound. ValidateDate raises error 13, and each routine that
        // called it adds its own name to the chain.
        const QVariant bad = u"abc"_s;
        const auto err = datetest::raisedBy([&] {
            std::int16_t key = 43;
            QString start = u"12/03/2010"_s;
            QString end = u"13/03/2010"_s;
            switch (routine) {
            case 0: modDataHora::ValidateDate(start, false, bad); break;
            case 1: modDataHora::ChangeDate(start, key, false, kAbsent, bad); break;
            default: modDataHora::ConfereDatasPeriodo(start, end, false, bad); break;
            }
        });
        QVERIFY(err);
        QCOMPARE(err->Number, 13);
        QCOMPARE(err->Description, u"Tipos incompatíveis"_s);
        QCOMPARE(err->Source, expectedSource);
    }

    void upperBoundNotReadBelowTheLowerBound()
    {
        // The lower bound already rejects the entry, so the unreadable upper bound is never read
        // and no error is raised.
        QCOMPARE(modDataHora::ValidateDate(u"31/12/2009"_s, false, QVariant(u"01/01/2010"_s),
                                           QVariant(u"abc"_s)),
                 QString());
    }

    void steppingPastTheLastDateIsPassedOn()
    {
        // One day past 31/12/9999 can't be a date. The error starts in ChangeDate itself, so the
        // chain holds that one name.
        const auto err = datetest::raisedBy([] {
            std::int16_t key = 43;
            modDataHora::ChangeDate(u"31/12/9999"_s, key, false);
        });
        QVERIFY(err);
        QCOMPARE(err->Number, 5);
        QCOMPARE(err->Source, chain({u"ChangeDate()"_s}));
    }
};

QTEST_GUILESS_MAIN(TestDataEntrada)
#include "tst_dataentrada.moc"
