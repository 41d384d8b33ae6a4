/*
 * Checks that pages::placeLaidOutText gives the same result for one text DrawItem whether it is
 * called with its default last argument or with false. Each row builds an item from a string, a
 * font family, a size, weight, alignment, box, horizontal stretch and underline flag.
 * pages::composesText must first accept the item. Both results must then match exactly: text,
 * unit, clip, every run's font, glyphs, positions and characters, and the underlines. The rows
 * cover clipping, stretching, several faces and strings whose last sign draws past its advance.
 */
#include "pages/Page.h"
#include "pages/TextPlacement.h"

#include <QFont>
#include <QGuiApplication>
#include <QTest>

// Numbers, dates and amounts are placed by adding up each character's advance instead of
// being shaped; they must land exactly where shaping puts them, in every alignment, size,
// face and box the pages use.
class TestTextPlacement : public QObject
{
    Q_OBJECT

private slots:
    void composedAsShaped_data();
    void composedAsShaped();
};

void TestTextPlacement::composedAsShaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<double>("stretch");
    QTest::addColumn<bool>("underline");

    const QString sans = QStringLiteral("DejaVu Sans");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The 80 by 14 cell is shared by most rows, so only the string, font or alignment changes
    // between them.
    const QSizeF cell(80, 14);
    QTest::newRow("amount, right")
        << u"R$ 1.234,56"_qs << sans << 9.0 << false << right << cell << 1.0 << false;
    QTest::newRow("date, left") << u"15/03/2024"_qs << sans << 8.0 << false << left << cell << 1.0
                                << false;
    QTest::newRow("negative, centred, bold")
        << u"-98.765,43"_qs << sans << 10.5 << true << centre << cell << 1.0 << false;
    QTest::newRow("time, bottom, serif")
        << u"10:45:07"_qs << u"DejaVu Serif"_qs << 11.176 << false
        << int(Qt::AlignLeft | Qt::AlignBottom) << QSizeF(60, 30) << 1.0 << false;
    QTest::newRow("percent, top, underlined")
        << u"(12,5%)"_qs << sans << 7.3 << false << int(Qt::AlignRight | Qt::AlignTop) << cell
        << 1.0 << true;
    // The string is far wider than the 30-point box, so both results must agree on the clip as
    // well as on the positions.
    QTest::newRow("wider than its box: clipped") << u"1.234.567.890,12"_qs << sans << 12.0 << false
                                                 << right << QSizeF(30, 14) << 1.0 << false;
    // A stretch below 1 narrows the glyph positions, and above 1 widens them; both results must
    // scale them the same way.
    QTest::newRow("condensed") << u"2.024"_qs << sans << 9.0 << false << right << cell << 0.6
                               << false;
    QTest::newRow("expanded, centred")
        << u"+7 * 3"_qs << sans << 9.0 << false << centre << cell << 2.0 << false;
    QTest::newRow("mono") << u"0042"_qs << u"DejaVu Sans Mono"_qs << 10.0 << false << left << cell
                          << 1.0 << false;
    // Holds every digit and sign the numeric strings use in one line, in a box wide enough that
    // nothing is clipped.
    QTest::newRow("every sign") << u"R$ (0123456789) 1+2-3*4/5:6,7.8%9"_qs << sans << 9.5 << false
                                << left << QSizeF(300, 14) << 1.0 << false;
    QTest::newRow("ending in a sign whose ink passes its advance, right")
        << u"12/"_qs << sans << 9.0 << false << right << cell << 1.0 << true;
    QTest::newRow("ending in a slash, centred, serif")
        << u"3/"_qs << u"DejaVu Serif"_qs << 9.0 << false << centre << QSizeF(81, 14) << 1.0
        << false;
    // A 4-point-high box is shorter than a 9-point line, so vertical centring must place the text
    // the same way in both results when it cannot fit.
    QTest::newRow("no room in height")
        << u"31/12/2024"_qs << sans << 9.0 << false << left << QSizeF(80, 4) << 1.0 << false;
}

void TestTextPlacement::composedAsShaped()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(QSizeF, box);
    QFETCH(double, stretch);
    QFETCH(bool, underline);

    pages::DrawItem item;
    item.kind = pages::DrawItem::Kind::Text;
    // The box starts away from the origin, so every position must include the (100, 200) offset.
    item.rect = QRectF(QPointF(100, 200), box);
    item.text = text;
    item.font = QFont(family);
    item.font.setPointSizeF(size);
    item.font.setBold(bold);
    item.alignment = alignment;
    item.stretchX = stretch;
    item.underline = underline;

    // Every row is meant to use the composed path; a row it refuses would compare nothing useful.
    QVERIFY(pages::composesText(item));
    pages::PlacedText composed;
    pages::PlacedText shaped;
    QVERIFY(pages::placeLaidOutText(item, composed));
    QVERIFY(pages::placeLaidOutText(item, shaped, false));
    QCOMPARE(composed.text, shaped.text);
    QCOMPARE(composed.unit, shaped.unit);
    QCOMPARE(composed.clip, shaped.clip);
    // The run counts are compared before the loop, so indexing composed.runs with an index taken
    // from shaped stays in range.
    QCOMPARE(composed.runs.size(), shaped.runs.size());
    for (std::size_t r = 0; r < shaped.runs.size(); ++r) {
        QCOMPARE(composed.runs[r].font, shaped.runs[r].font);
        QCOMPARE(composed.runs[r].glyphs, shaped.runs[r].glyphs);
        QCOMPARE(composed.runs[r].positions, shaped.runs[r].positions);
        QCOMPARE(composed.runs[r].characters, shaped.runs[r].characters);
    }
    QCOMPARE(composed.underlines, shaped.underlines);
}

QTEST_MAIN(TestTextPlacement)
#include "tst_textplacement.moc"
