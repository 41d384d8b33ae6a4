/*
 * Runs pages::pdf::appendNumber over a table of rows. numbers_data gives each row a value, a
 * number of decimals and the exact text expected. numbers appends that value to a buffer that
 * already holds one marker byte, so the check also proves the call appends and does not replace.
 */
#include "pages/PdfSyntax.h"

#include <QTest>

#include <limits>

// Numbers in page content: rounded to their decimals, no trailing zeros, no "-0", and the
// same text whether written by the short path for ordinary values or the general one.
class TestPdfSyntax : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
};

void TestPdfSyntax::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("zero") << 0.0 << 3 << QByteArray("0");
    // -0.0004 rounds to -0.000 at three decimals, and the row requires that to print as a bare 0
    // with no sign.
    QTest::newRow("negative zero after rounding") << -0.0004 << 3 << QByteArray("0");
    QTest::newRow("half") << 1.5 << 3 << QByteArray("1.5");
    QTest::newRow("page height") << 841.89 << 3 << QByteArray("841.89");
    QTest::newRow("rounded up") << -12.3456 << 3 << QByteArray("-12.346");
    // 3.05 at three decimals is 3.050: only the trailing zero may go, and the zero right after the
    // point must stay.
    QTest::newRow("zeros inside the fraction") << 3.05 << 3 << QByteArray("3.05");
    QTest::newRow("tiny, six decimals") << 0.000001 << 6 << QByteArray("0.000001");
    // Nine decimals must come out in full positional form, with no exponent notation.
    QTest::newRow("nine decimals") << 1e-9 << 9 << QByteArray("0.000000001");
    QTest::newRow("no decimals keeps the zeros of a whole number")
        << 100.0 << 0 << QByteArray("100");
    QTest::newRow("whole number") << 595.0 << 3 << QByteArray("595");
    // The expected text is all 17 digits written out, with no exponent and no decimal point.
    QTest::newRow("too large for the short path") << 1e16 << 3 << QByteArray("10000000000000000");
    // NaN has no digits to round, and the row requires it to come out as 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3
                                  << QByteArray("0");
}

void TestPdfSyntax::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, expected);
    // The marker byte must survive in front of the number.
    QByteArray out = "x";
    pages::pdf::appendNumber(out, value, decimals);
    QCOMPARE(out, "x" + expected);
}

QTEST_APPLESS_MAIN(TestPdfSyntax)
#include "tst_pdfsyntax.moc"
