/*
 * Table-driven checks of engine::formatValue, which turns a value and a format string into text.
 * Rows with an empty format show the defaults for numbers, dates, times, date-times and booleans.
 * The other rows give numeric, currency, date and true;false patterns, and show that a pattern the
 * value's type cannot use falls back to the default. Every number comes out with a comma before
 * the decimals and dots between groups of thousands, whatever separators the pattern itself uses.
 */
#include "report/engine/formula/Formula.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFormatValue : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        QTest::newRow("number") << QVariant(1234.56) << QString() << u"1.234,56"_s;
        QTest::newRow("negative number") << QVariant(-1234.5) << QString() << u"-1.234,50"_s;
        QTest::newRow("zero") << QVariant(0.0) << QString() << u"0,00"_s;
        // An integer gets the default two decimals, just like a double.
        QTest::newRow("integer") << QVariant(42) << QString() << u"42,00"_s;
        QTest::newRow("64-bit integer")
            << QVariant(qlonglong(1234567)) << u"#,##0"_s << u"1.234.567"_s;
        QTest::newRow("millions") << QVariant(1234567.891) << u"#,##0.00"_s << u"1.234.567,89"_s;
        // 1e20 has to come out in full digits with grouping, never in exponent form.
        QTest::newRow("large") << QVariant(1e20) << QString()
                               << u"100.000.000.000.000.000.000,00"_s;
        QTest::newRow("no decimals, no grouping") << QVariant(1234.5) << u"0"_s << u"1235"_s;
        QTest::newRow("no decimals, grouping") << QVariant(1234.5) << u"#,##0"_s << u"1.235"_s;
        // As a double, 2.675 is stored just below 2.675, so rounding the stored value plainly
        // would give 2,67; the row requires 2,68.
        QTest::newRow("half away from zero") << QVariant(2.675) << u"0.00"_s << u"2,68"_s;
        // -0.001 rounds to zero, and the minus sign must go with it.
        QTest::newRow("tiny negative rounds to zero") << QVariant(-0.001) << QString() << u"0,00"_s;
        QTest::newRow("currency keyword") << QVariant(1234.5) << u"moeda"_s << u"R$ 1.234,50"_s;
        QTest::newRow("currency in English")
            << QVariant(1234.5) << u"Currency"_s << u"R$ 1.234,50"_s;
        // The minus sign goes in front of the currency text, not between it and the digits.
        QTest::newRow("currency pattern")
            << QVariant(-1234.5) << u"R$ #,##0.00"_s << u"-R$ 1.234,50"_s;
        QTest::newRow("suffix") << QVariant(12.0) << u"0 un."_s << u"12 un."_s;
        QTest::newRow("Brazilian pattern") << QVariant(1234.5) << u"#.##0,00"_s << u"1.234,50"_s;
        // In "0,00" the comma is the decimal point, though in "#,##0" the same comma groups
        // thousands.
        QTest::newRow("comma as decimal") << QVariant(12.5) << u"0,00"_s << u"12,50"_s;
        QTest::newRow("optional decimals") << QVariant(3.14159) << u"0.0##"_s << u"3,142"_s;
        QTest::newRow("optional decimals trimmed") << QVariant(3.1) << u"0.0##"_s << u"3,1"_s;
        QTest::newRow("leading zeros") << QVariant(7) << u"000"_s << u"007"_s;
        // With no required integer digit, 0.5 prints with nothing before the comma.
        QTest::newRow("no integer digit") << QVariant(0.5) << u"#.##"_s << u",5"_s;
        QTest::newRow("date pattern on a number falls back")
            << QVariant(1234.5) << u"dd/MM/yyyy"_s << u"1.234,50"_s;
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QString() << u"05/03/2024"_s;
        QTest::newRow("date, short year")
            << QVariant(QDate(2024, 3, 5)) << u"dd/MM/yy"_s << u"05/03/24"_s;
        QTest::newRow("month name")
            << QVariant(QDate(2024, 3, 5)) << u"MMMM 'de' yyyy"_s << u"março de 2024"_s;
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30)))
                                   << QString() << u"05/03/2024 14:30:00"_s;
        QTest::newRow("date-time pattern") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30)))
                                           << u"dd/MM/yyyy HH:mm"_s << u"05/03/2024 14:30"_s;
        QTest::newRow("time") << QVariant(QTime(9, 5, 7)) << QString() << u"09:05:07"_s;
        QTest::newRow("true") << QVariant(true) << QString() << u"Verdadeiro"_s;
        // The text before the semicolon is used for true and the text after it for false.
        QTest::newRow("false with texts") << QVariant(false) << u"Sim;Não"_s << u"Não"_s;
        // A numeric pattern leaves text untouched, accents included.
        QTest::newRow("text") << QVariant(u"ação"_s) << u"#,##0"_s << u"ação"_s;
        QTest::newRow("null") << QVariant() << QString() << QString();
        QTest::newRow("typed null")
            << QVariant(QMetaType::fromType<double>()) << QString() << QString();
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(engine::formatValue(value, format), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormatValue)
#include "tst_formatvalue.moc"
