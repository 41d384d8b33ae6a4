#include "components/folha/FolhaError.h"
#include "components/folha/MappedFile.h"
#include "components/folha/TextReportSource.h"
#include "pages/PageExport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using folha::TextReportSource;

namespace
{

const QByteArray kEsc("\x1b", 1);

QByteArray esc(const char *rest, int length)
{
    return kEsc + QByteArray(rest, length);
}

QByteArray lines(int count, const QByteArray &prefix = "L", const QByteArray &end = "\r\n")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += prefix + QByteArray::number(i) + end;
    return out;
}

} // namespace

class TestTextReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("rel%1.txt").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

    std::shared_ptr<TextReportSource> load(const QByteArray &bytes)
    {
        try {
            auto source = TextReportSource::open(write(bytes));
            source->waitForFinished();
            return source;
        } catch (const ErrRaised &raised) {
            qFatal("refused: %s", qPrintable(raised.err().Description));
        }
    }

    // The pages' texts, pages joined by '|'.
    static QString allText(const TextReportSource &source)
    {
        QStringList texts;
        for (int i = 0; i < source.pageCount(); ++i)
            texts << source.pageText(i);
        return texts.join(QLatin1Char('|'));
    }

    static QStringList firstLines(const TextReportSource &source)
    {
        QStringList result;
        for (int i = 0; i < source.pageCount(); ++i)
            result << source.pageText(i).section(QLatin1Char('\n'), 0, 0);
        return result;
    }

private slots:
    void pagination_data();
    void pagination();
    void encodings_data();
    void encodings();
    void printerCodes_data();
    void printerCodes();
    void attributes_data();
    void attributes();
    void overprint_data();
    void overprint();
    void positionsStayOnTheCarriage_data();
    void positionsStayOnTheCarriage();
    void widestLineFit_data();
    void widestLineFit();
    void refusals_data();
    void refusals();
    void bigFileIsIndexedInSlices();
    void rewrittenWhileOpen_data();
    void rewrittenWhileOpen();
    void truncatedMappingReadsZeros();
    void samplePagesDrawNothingPastTheirText_data();
    void samplePagesDrawNothingPastTheirText();
};

void TestTextReport::pagination_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("firstLines");

    QByteArray full;
    for (int page = 0; page < 3; ++page)
        full += lines(66, "P" + QByteArray::number(page + 1) + "L") + "\f";
    QTest::newRow("66-line pages each with a form feed")
        << full << QStringList{u"P1L1"_qs, u"P2L1"_qs, u"P3L1"_qs};
    QTest::newRow("full pages without form feeds")
        << lines(132, "L", "\n") << QStringList{u"L1"_qs, u"L67"_qs};
    QTest::newRow("one line over") << lines(67) << QStringList{u"L1"_qs, u"L67"_qs};
    QTest::newRow("form feed on an empty page")
        << QByteArray("A\f\f\fB\f") << QStringList{u"A"_qs, u"B"_qs};
    QTest::newRow("form feed first") << QByteArray("\f\x1b@A\r\n\f") << QStringList{u"A"_qs};
    QTest::newRow("blank lines then form feed")
        << QByteArray("A\f\r\n\r\n\fB") << QStringList{u"A"_qs, u"B"_qs};
    QTest::newRow("ESC C sets lines")
        << esc("C\x0a", 2) + lines(25) << QStringList{u"L1"_qs, u"L11"_qs, u"L21"_qs};
    QTest::newRow("ESC C 0 sets inches")
        << esc("C\x00\x01", 3) + lines(13) << QStringList{u"L1"_qs, u"L7"_qs, u"L13"_qs};
    QTest::newRow("ESC C with eight lines per inch")
        << esc("0", 1) + esc("C\x10", 2) + lines(17) << QStringList{u"L1"_qs, u"L17"_qs};
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QStringList{u"A"_qs};
    QTest::newRow("LF") << QByteArray("A\nB\n") << QStringList{u"A"_qs};
    QTest::newRow("CR only") << lines(67, "L", "\r") << QStringList{u"L1"_qs, u"L67"_qs};
    QTest::newRow("empty file") << QByteArray() << QStringList{QString()};
}

void TestTextReport::pagination()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, firstLines);
    const auto source = load(bytes);
    QVERIFY(source->isComplete());
    QCOMPARE(TestTextReport::firstLines(*source), firstLines);
}

void TestTextReport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("UTF-8") << QByteArray("Relat\xc3\xb3rio de a\xc3\xa7\xc3\xa3o\r\n")
                           << u"Relatório de ação"_qs << true;
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xef\xbb\xbfS\xc3\xa3o Paulo") << u"São Paulo"_qs << true;
    QTest::newRow("Windows-1252") << QByteArray("Relat\xf3rio de a\xe7\xe3o \x80 10,00\r\n")
                                  << u"Relatório de ação € 10,00"_qs << false;
    QTest::newRow("Windows-1252 after ASCII lines")
        << lines(3) + QByteArray("Jo\xe3o") << u"L1\nL2\nL3\nJoão"_qs << false;
    QTest::newRow("CP850 by ESC t 1")
        << esc("t\x01", 2) + QByteArray("Relat\xa2rio a\x87\xc6o") << u"Relatório ação"_qs << true;
    QTest::newRow("CP850 by ESC t '1'")
        << esc("t1", 2) + QByteArray("\xb5gua \xc7") << u"Água Ã"_qs << true;
    QTest::newRow("ABICOMP assigned by ESC ( t")
        << esc("(t\x03\x00\x01\x1a\x00", 7) + esc("t\x01", 2) + QByteArray("a\xc6\xc4o \xa6")
        << u"ação Ç"_qs << true;
    QTest::newRow("BRASCII assigned by ESC ( t")
        << esc("(t\x03\x00\x01\x19\x00", 7) + esc("t\x01", 2) + QByteArray("a\xe7\xe3o \xd7")
        << u"ação Œ"_qs << true;
    QTest::newRow("ESC @ returns to the file's own encoding")
        << esc("t\x01", 2) + QByteArray("\x87") + esc("@", 1) + QByteArray("\xe7") << u"çç"_qs
        << false;
    QTest::newRow("Latin America set by ESC R")
        << esc("R\x0c", 2) + QByteArray("J@ [Ol}") << u"Já ¡Oló"_qs << true;
}

void TestTextReport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    const auto source = load(bytes);
    QCOMPARE(allText(*source), text);
    QCOMPARE(source->isUtf8(), utf8);
}

void TestTextReport::printerCodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const auto row = [](const char *name, const QByteArray &code) {
        QTest::newRow(name) << QByteArray("AB") + code + QByteArray("CD\r\n") << u"ABCD"_qs;
    };
    row("ESC E", esc("E", 1));
    row("ESC F", esc("F", 1));
    row("ESC G H", esc("G", 1) + esc("H", 1));
    row("ESC - 1", esc("-\x01", 2));
    row("ESC - '1'", esc("-1", 2));
    row("ESC 4 5", esc("4", 1) + esc("5", 1));
    row("SI DC2", QByteArray("\x0f\x12"));
    row("ESC SI", esc("\x0f", 1));
    row("SO DC4", QByteArray("\x0e\x14"));
    row("ESC SO", esc("\x0e", 1));
    row("ESC W 1 0", esc("W\x01", 2) + esc("W0", 2));
    row("ESC P M g", esc("P", 1) + esc("M", 1) + esc("g", 1));
    row("ESC ! n", esc("!\xff", 2) + esc("!\x00", 2));
    row("ESC @", esc("@", 1));
    row("ESC 0 2", esc("0", 1) + esc("2", 1));
    row("ESC 3 n", esc("3\x1b", 2));
    row("ESC A n", esc("A\x0c", 2));
    row("ESC C n", esc("CB", 2));
    row("ESC C 0 n", esc("C\x00\x0b", 3));
    row("ESC t n", esc("t\x00", 2));
    row("ESC R n", esc("R\x00", 2));
    row("ESC K", esc("K\x03\x00XYZ", 6));
    row("ESC L", esc("L\x02\x00\r\n", 5));
    row("ESC Y", esc("Y\x01\x00\x0c", 4));
    row("ESC Z", esc("Z\x01\x00\x1b", 4));
    row("ESC * 8-dot", esc("*\x00\x02\x00QQ", 6));
    row("ESC * 24-dot", esc("*\x27\x02\x00QQQQQQ", 10));
    row("ESC * 48-dot", esc("*\x48\x01\x00QQQQQQ", 10));
    row("ESC ( c", esc("(c\x04\x00WXYZ", 8));
    row("ESC ( ^", esc("(^\x02\x00QQ", 6));
    row("ESC . raster", esc(".\x00\x14\x14\x02\x08\x00QQ", 9));
    row("ESC . compressed", esc(".\x01\x14\x14\x01\x10\x00\xffQ", 9));
    row("ESC D tabs", esc("D\x08\x10\x00", 4));
    row("ESC J n", esc("J\x00", 2));
    row("ESC x n", esc("x\x01", 2));
    row("ESC k n", esc("k\x01", 2));
    row("unknown ESC", esc("~", 1));
    row("BEL CAN DEL", QByteArray("\x07\x18\x7f"));

    QTest::newRow("ESC before a line end keeps it") << QByteArray("AB\x1b\nCD") << u"AB\nCD"_qs;
    QTest::newRow("code cut off at the end") << QByteArray("AB\x1bK\x10") << u"AB"_qs;
    QTest::newRow("tab") << QByteArray("A\tB") << u"A       B"_qs;
    // A NUL byte only marks a binary file within the first block.
    QTest::newRow("NUL after the first block")
        << QByteArray(4100, '\f') + "AB" + QByteArray(1, '\0') + "CD" << u"ABCD"_qs;
    QTest::newRow("left margin") << esc("l\x02", 2) + QByteArray("A\r\nB") << u"  A\n  B"_qs;
}

void TestTextReport::printerCodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto source = load(bytes);
    QCOMPARE(allText(*source), text);
}

void TestTextReport::attributes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("runs");      // text of each draw item
    QTest::addColumn<QString>("flags");         // per item: b bold, i italic, u underline, - none
    QTest::addColumn<QList<double>>("stretch"); // per item, relative to the main pitch

    QTest::newRow("bold") << QByteArray("N ") + esc("E", 1) + "BOLD" + esc("F", 1) + " N"
                          << QStringList{u"N"_qs, u"BOLD"_qs, u"N"_qs} << u"-b-"_qs
                          << QList<double>{1, 1, 1};
    QTest::newRow("double strike is bold")
        << esc("G", 1) + "X" << QStringList{u"X"_qs} << u"b"_qs << QList<double>{1};
    QTest::newRow("underline") << QByteArray("a") + esc("-1", 2) + "sub" + esc("-0", 2) + "b"
                               << QStringList{u"a"_qs, u"sub"_qs, u"b"_qs} << u"-u-"_qs
                               << QList<double>{1, 1, 1};
    QTest::newRow("italic") << esc("4", 1) + "it" << QStringList{u"it"_qs} << u"i"_qs
                            << QList<double>{1};
    QTest::newRow("master select")
        << esc("!\xc8", 2) + "X" << QStringList{u"X"_qs} << u"b"_qs // bold, italic, underline
        << QList<double>{1};
    QTest::newRow("double width for one line") << QByteArray("AAAAAAAAAA\r\n\x0eWIDE\r\nN")
                                               << QStringList{u"AAAAAAAAAA"_qs, u"WIDE"_qs, u"N"_qs}
                                               << u"---"_qs << QList<double>{1, 2, 1};
    QTest::newRow("DC4 cancels double width")
        << QByteArray("AAAAAAAAAA\x0eW\x14N") << QStringList{u"AAAAAAAAAA"_qs, u"W"_qs, u"N"_qs}
        << u"---"_qs << QList<double>{1, 2, 1};
    QTest::newRow("condensed") << QByteArray("AAAAAAAAAA\x0f") + "cc\x12" + "N"
                               << QStringList{u"AAAAAAAAAA"_qs, u"cc"_qs, u"N"_qs} << u"---"_qs
                               << QList<double>{1, 21.0 / 36.0, 1};
}

void TestTextReport::attributes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, runs);
    QFETCH(QString, flags);
    QFETCH(QList<double>, stretch);
    const auto source = load(bytes);
    const pages::Page page = source->page(0);
    QStringList texts;
    QString seen;
    for (const pages::DrawItem &item : page.items) {
        QCOMPARE(item.kind, pages::DrawItem::Kind::Text);
        texts << item.text;
        seen += item.font.bold() ? u'b' : item.font.italic() ? u'i' : item.underline ? u'u' : u'-';
    }
    QCOMPARE(texts, runs);
    QCOMPARE(seen, flags);
    const double unit = page.items.front().stretchX / stretch.front();
    for (std::size_t i = 0; i < page.items.size(); ++i)
        QVERIFY2(qAbs(page.items[i].stretchX / unit - stretch[qsizetype(i)]) < 1e-6,
                 qPrintable(page.items[i].text));
    if (QTest::currentDataTag() == QByteArray("master select")) {
        QVERIFY(page.items.front().font.italic());
        QVERIFY(page.items.front().underline);
    }
}

void TestTextReport::overprint_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("flags"); // per draw item

    QTest::newRow("CR and the same text is bold")
        << QByteArray("ABC\rABC\nD") << u"ABC\nD"_qs << u"b-"_qs;
    QTest::newRow("CR and underscores underline")
        << QByteArray("ABC\r___\nD") << u"ABC\nD"_qs << u"u-"_qs;
    QTest::newRow("BS and the same letter is bold")
        << QByteArray("xA\bAx\n") << u"xAx"_qs << u"-b-"_qs;
    QTest::newRow("BS and underscore") << QByteArray("A\b_\n") << u"A"_qs << u"u"_qs;
    QTest::newRow("underscore then BS letter") << QByteArray("_\bA\n") << u"A"_qs << u"u"_qs;
    QTest::newRow("CR CR LF is one line end") << QByteArray("A\r\r\nB\n") << u"A\nB"_qs << u"--"_qs;
    QTest::newRow("CR before a form feed") << QByteArray("A\r\fB\n") << u"A|B"_qs << u"-"_qs;
    QTest::newRow("CR-only file ends lines")
        << QByteArray("ABC\rDEF\r") << u"ABC\nDEF"_qs << u"--"_qs;
    // Found by position, not by a walk over the line for every character.
    QTest::newRow("a long line printed over itself")
        << QByteArray(300, 'A') + '\r' + QByteArray(300, 'A') + "\nB"
        << QString(300, u'A') + u"\nB"_qs << u"b-"_qs;
}

void TestTextReport::overprint()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, flags);
    const auto source = load(bytes);
    QCOMPARE(allText(*source), text);
    QString seen;
    for (const pages::DrawItem &item : source->page(0).items)
        seen += item.font.bold() ? u'b' : item.underline ? u'u' : u'-';
    QCOMPARE(seen, flags);
}

void TestTextReport::widestLineFit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("columns");

    QTest::newRow("80 columns") << QByteArray(80, 'x') + "\r\n" + QByteArray(10, 'y') << false
                                << 80;
    QTest::newRow("short lines still 80") << QByteArray("abc") << false << 80;
    QTest::newRow("132 columns") << QByteArray(132, 'x') + "\r\n" << true << 132;
    QTest::newRow("trailing blanks do not count")
        << QByteArray(80, 'x') + QByteArray(60, ' ') << false << 80;
    QTest::newRow("condensed file is measured in its own pitch")
        << QByteArray("\x0f") + QByteArray(132, 'x') << true << 132;
    QTest::newRow("200 columns") << QByteArray(200, 'x') << true << 200;
    // A file without a single line break is one endless line; the carriage ends at 40
    // inches (400 columns at 10 per inch) and a mark replaces what is cut.
    QTest::newRow("endless line is cut") << QByteArray(3 << 20, 'x') << true << 400;
}

void TestTextReport::positionsStayOnTheCarriage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QByteArray forward, back;
    for (int i = 0; i < 70000; ++i) {
        forward += esc("\\\xff\x7f", 3); // ESC \ +32767 units each
        back += esc("\\\x00\x80", 3);    // ESC \ -32768 units each
    }
    QTest::newRow("relative moves far to the right") << forward + "ABC\r\nD" << u"»\nD"_qs;
    QTest::newRow("relative moves far to the left") << back + "ABC\r\nD" << u"ABC\nD"_qs;
    QTest::newRow("absolute move past the carriage")
        << esc("$\xff\xff", 3) + "AB\r\nD" << u"»\nD"_qs;
    QTest::newRow("endless line ends in a mark")
        << QByteArray(5000, 'x') + "\r\nD" << QString(399, u'x') + u"»\nD"_qs;
}

// Whatever the commands sum to, text lands on the carriage; past its end it is cut.
void TestTextReport::positionsStayOnTheCarriage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto source = load(bytes);
    QCOMPARE(allText(*source).trimmed(), text);
}

void TestTextReport::widestLineFit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, landscape);
    QFETCH(int, columns);
    const auto source = load(bytes);
    const folha::PageLayout layout = source->layout();
    QCOMPARE(layout.isLandscape(), landscape);
    QCOMPARE(layout.columns(), columns);
    const QSizeF size = source->pageSize(0);
    QCOMPARE(size.width() > size.height(), landscape);

    // The widest line fits the paper and the type grows no taller than a line.
    const pages::Page page = source->page(0);
    for (const pages::DrawItem &item : page.items) {
        QVERIFY(item.rect.left() >= 0);
        QVERIFY(item.rect.right() <= size.width());
        QVERIFY(item.font.pointSizeF() <= item.rect.height() + 1e-6);
    }
}

void TestTextReport::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("words");

    QTest::newRow("binary") << QByteArray("%PDF\x00\x01\x02", 7) << true
                            << int(folha::NotATextReport)
                            << u"não é um relatório em texto: contém dados binários."_qs;
    QTest::newRow("missing") << QByteArray() << false << int(folha::FileNotFound)
                             << u"não foi encontrado"_qs;
}

void TestTextReport::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);
    QFETCH(int, number);
    QFETCH(QString, words);
    const QString path = create ? write(bytes) : m_dir.filePath(QStringLiteral("nada.txt"));
    try {
        TextReportSource::open(path);
        QFAIL("the file was accepted");
    } catch (const ErrRaised &raised) {
        QCOMPARE(raised.err().Source, u"ZVFolha"_qs);
        QCOMPARE(raised.err().Number, number);
        QVERIFY2(raised.err().Description.contains(words), qPrintable(raised.err().Description));
        QVERIFY(raised.err().Description.contains(QDir::toNativeSeparators(path)));
    }
}

void TestTextReport::bigFileIsIndexedInSlices()
{
    // Four times the first slice: the first pages are there before the rest is read.
    QByteArray bytes;
    const QByteArray line = QByteArray(90, 'x') + " linha ação\r\n";
    int written = 0;
    while (bytes.size() < 4 * TextReportSource::kFirstSlice + 1000) {
        bytes += line;
        if (++written % 60 == 0)
            bytes += "\f";
    }
    const int expected = (written + 59) / 60;
    auto source = TextReportSource::open(write(bytes));
    QVERIFY(!source->isComplete());
    QVERIFY(source->pageCount() > 0);
    QVERIFY(source->page(0).text.startsWith(QString::fromUtf8(line.trimmed())));

    QSignalSpy finished(source.get(), &pages::PageSource::finished);
    QSignalSpy counted(source.get(), &pages::PageSource::pageCountChanged);
    QVERIFY(finished.wait(60000));
    QVERIFY(source->isComplete());
    QCOMPARE(source->pageCount(), expected);
    QCOMPARE(counted.last().first().toInt(), expected);
    QVERIFY(source->page(expected - 1).text.endsWith(u"linha ação"_qs));
}

void TestTextReport::samplePagesDrawNothingPastTheirText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("dpi");
    for (const char *name : {"vendas-cp1252.txt", "estoque-utf8.txt"})
        for (const double dpi : {36.0, 72.0, 96.0, 150.0})
            QTest::addRow("%s at %g dpi", name, dpi)
                << QStringLiteral(ZV_SOURCE_EXAMPLES_DIR "/") + QString::fromLatin1(name) << dpi;
}

// The right margin of every sample page is blank at any zoom: whatever is painted there
// (a stray underline, say) is not on the page.
void TestTextReport::samplePagesDrawNothingPastTheirText()
{
    QFETCH(QString, file);
    QFETCH(double, dpi);
    auto source = TextReportSource::open(file);
    source->waitForFinished();
    QVERIFY(source->pageCount() > 0);
    const double scale = dpi / 72.0;
    for (int i = 0; i < source->pageCount(); ++i) {
        const pages::Page page = source->page(i);
        double right = 0;
        for (const pages::DrawItem &item : page.items)
            right = std::max(right, item.rect.right());
        const QImage image = pages::renderPageImage(page, dpi);
        const int from = qCeil(right * scale) + 2;
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        QVERIFY2(dark == 0,
                 qPrintable(
                     QStringLiteral("page %1: %2 dark pixels in the margin").arg(i + 1).arg(dark)));
    }
}

void TestTextReport::rewrittenWhileOpen_data()
{
    QTest::addColumn<int>("keptBytes");       // of the new text, written in place; -1: all
    QTest::addColumn<bool>("wholeFileFirst"); // indexed to the end before the change
    QTest::newRow("emptied") << 0 << true;
    QTest::newRow("cut short") << 500 << true;
    QTest::newRow("cut short while being read") << 500 << false;
    QTest::newRow("same size, new text") << -1 << true;
}

// The billing program rewrites a report in place while it is shown: no crash, the pages
// say so, and refresh() reads the new text.
void TestTextReport::rewrittenWhileOpen()
{
    QFETCH(int, keptBytes);
    QFETCH(bool, wholeFileFirst);
    QByteArray original;
    for (int page = 0; page < (wholeFileFirst ? 3 : 40000); ++page)
        original += lines(66, "P" + QByteArray::number(page + 1) + "L");
    QByteArray replacement = QByteArray(original).replace('P', 'N');
    if (keptBytes >= 0)
        replacement.truncate(keptBytes);
    const QString path = write(original);
    auto source = TextReportSource::open(path);
    if (wholeFileFirst)
        source->waitForFinished();
    QVERIFY(source->pageCount() > 0);
    QSignalSpy failed(source.get(), &pages::PageSource::sourceFailed);

    QTest::qWait(20); // a new modification time
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, not a new one
        QVERIFY(file.resize(replacement.size()));
        QCOMPARE(file.write(replacement), replacement.size());
    }
    source->waitForFinished();
    bool raised = false;
    try {
        source->page(source->pageCount() - 1);
    } catch (const ErrRaised &e) {
        raised = true;
        QCOMPARE(e.err().Description,
                 QStringLiteral("O arquivo '%1' foi alterado enquanto era exibido.").arg(path));
    }
    QVERIFY(raised);
    QVERIFY(source->changed());
    QTRY_COMPARE(failed.size(), 1);

    source->refresh();
    source->waitForFinished();
    QVERIFY(!source->changed());
    QCOMPARE(allText(*source).isEmpty(), replacement.isEmpty());
    if (!replacement.isEmpty())
        QVERIFY(!allText(*source).contains(u'P'));
}

// Reading a mapped page that the file no longer reaches gives zeros, not SIGBUS.
void TestTextReport::truncatedMappingReadsZeros()
{
    const QString path = write(QByteArray(3 * 65536, 'x'));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    folha::MappedFile mapping;
    QVERIFY(mapping.map(file, file.size()));
    QCOMPARE(mapping.data()[100000], 'x');
    QVERIFY(!mapping.stale());
    QVERIFY(QFile::resize(path, 0));
    QCOMPARE(mapping.data()[150000], '\0');
    QVERIFY(mapping.stale());
}

QTEST_MAIN(TestTextReport)
#include "tst_textreport.moc"
