// Conditions on objects and sections, and the summaries the layout computes itself (running
// totals and the functions formulas do not have), read back from the laid-out pages.
#include "EngineTestSupport.h"
#include "LayoutFixtures.h"

#include "report/engine/TextWrap.h"

#include "pages/TextMetrics.h"
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace
{

// Values by record: group A holds 1, -2, 3, -4, 5; group B holds 10, 10, 20, -30, 40, 50, 60.
std::shared_ptr<engine::RowSet> signedSales()
{
    // Three columns (region, name, value). The first five records are region A and the remaining
    // seven region B. Names run from "item 1" to "item 12" in record order, so each detail line
    // can be matched to its record by name.
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    // Group A sums to 1 - 2 + 3 - 4 + 5 = 3 and group B to 10 + 10 + 20 - 30 + 40 + 50 + 60 = 160,
    // so the whole set sums to 163. Three values are negative (-2, -4 and -30), and 10 occurs
    // twice, which the distinct counts rely on.
    const double values[] = {1, -2, 3, -4, 5, 10, 10, 20, -30, 40, 50, 60};
    for (int i = 0; i < 12; ++i)
        rows->addRow({i < 5 ? u"A"_s : u"B"_s, u"item %1"_s.arg(i + 1), values[i]});
    return rows;
}

// Builds a summary object over {V.Valor} with a fixed width, height and "0.##" format. Any key in
// `extra` is written afterwards and so replaces a default of the same name. For example,
// `summary("sum", {{"group", 1}}, 4000)` yields a group sum at x 4000.
QJsonObject summary(const QString &function, const QJsonObject &extra, int x)
{
    QJsonObject object{{u"type"_s, u"summary"_s},    {u"function"_s, function},
                       {u"field"_s, u"{V.Valor}"_s}, {u"x"_s, x},
                       {u"width"_s, 2000},           {u"height"_s, 300},
                       {u"format"_s, u"0.##"_s}};
    // QJsonObject::insert replaces an existing key, so `extra` can override format, width or
    // height as well as add options such as running or reset.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Starts from baseReport() and replaces only its sections, so whatever groups and other settings
// baseReport() defines stay in place. Tests that must not group set "groups" to an empty array
// themselves.
QJsonObject report(const QJsonArray &sections)
{
    QJsonObject definition = baseReport();
    definition[u"sections"_s] = sections;
    return definition;
}

// A page's texts by line (rounded top), each line's texts left to right.
std::map<int, QStringList> linesOf(const pages::Page &page)
{
    // Keyed by the rounded top, so texts whose tops differ by less than half a point fall on the
    // same line. std::map then yields the lines from the top of the page downwards.
    std::map<int, std::vector<std::pair<double, QString>>> byTop;
    for (const pages::DrawItem &item : page.items) {
        if (item.kind == pages::DrawItem::Kind::Text)
            byTop[qRound(item.rect.top())].emplace_back(item.rect.left(), item.text);
    }
    std::map<int, QStringList> lines;
    for (auto &[top, texts] : byTop) {
        // Sorting the (left, text) pairs orders a line's texts by their left edge. Two texts
        // starting at the same x are ordered by their text.
        std::sort(texts.begin(), texts.end());
        for (const auto &text : texts)
            lines[top].append(text.second);
    }
    return lines;
}

// The texts that follow `label` on each line it begins, in page order ("" where the line
// holds only the label).
QStringList afterLabel(const engine::LaidOutReport &pages, const QString &label)
{
    // Only lines whose leftmost text equals `label` count. The rest of such a line is joined with
    // single spaces, so a label followed by two summaries yields "a b", and a line holding the
    // label alone yields "".
    QStringList found;
    for (int i = 0; i < pages.pageCount(); ++i) {
        for (const auto &[top, texts] : linesOf(pages.page(i))) {
            if (!texts.isEmpty() && texts.first() == label)
                found.append(texts.mid(1).join(u' '));
        }
    }
    return found;
}

QString number(double value)
{
    // Uses the same "0.##" pattern as the summary objects built by summary(), so expected values
    // compare as strings with what the page prints. The tests' data show this output uses a comma
    // as the decimal separator, for example "7,5".
    return engine::formatValue(value, u"0.##"_s);
}

// Returns the first item whose text matches exactly, or null. The pointer refers into
// `page.items`, so it is only usable while that Page object lives.
const pages::DrawItem *itemWithText(const pages::Page &page, const QString &text)
{
    const auto it = std::find_if(page.items.begin(), page.items.end(),
                                 [&](const pages::DrawItem &d) { return d.text == text; });
    return it == page.items.end() ? nullptr : &*it;
}

// Dated sales, not in date order: 1 + 2 in January 2024, 4 in February, 8 in March, 16 in
// April and 32 in January 2025.
std::shared_ptr<engine::RowSet> datedSales()
{
    // Month sums in date order are January 2024 = 3, February = 4, March = 8, April = 16 and
    // January 2025 = 32, giving 63 in all. Because the rows are out of date order, any grouping
    // must regroup them rather than rely on consecutive records.
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Data"_s, engine::RowSet::Date},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    const std::pair<QDate, double> sales[] = {{QDate(2024, 4, 1), 16}, {QDate(2024, 1, 20), 2},
                                              {QDate(2025, 1, 1), 32}, {QDate(2024, 1, 15), 1},
                                              {QDate(2024, 3, 30), 8}, {QDate(2024, 2, 3), 4}};
    for (const auto &[date, value] : sales)
        rows->addRow({date, u"venda"_s, value});
    return rows;
}

// Group headers print the group's name, footers "Total" with the summary object and the
// formula summary: the texts of both, in order.
struct GroupLines {
    // Second text of each group-header line: what the "groupName" special field printed.
    QStringList names;
    // Third text of the same header line, so it can be compared with `names` entry by entry.
    QStringList byFunction; // GroupName(1) beside the special field
    // Everything after "Total" on each footer line: the summary object's value, then the formula's
    // value, joined with a space.
    QStringList totals;
};

GroupLines groupLines(const engine::LaidOutReport &pages)
{
    GroupLines lines;
    for (int i = 0; i < pages.pageCount(); ++i) {
        for (const auto &[top, texts] : linesOf(pages.page(i))) {
            // A header line is recognised only when it holds exactly three texts. A header whose
            // name or GroupName text is missing would not be collected, so `names` and
            // `byFunction` always stay the same length.
            if (texts.size() == 3 && texts[0] == u"Grupo"_s) {
                lines.names.append(texts[1]);
                lines.byFunction.append(texts[2]);
            }
            if (!texts.isEmpty() && texts[0] == u"Total"_s)
                lines.totals.append(texts.mid(1).join(u' '));
        }
    }
    return lines;
}

// Headers and footers of group `level`, the innermost.
QJsonObject groupedBy(const QJsonObject &group, const QString &formulaTotal, int level = 1)
{
    // The header places its label at the default x, the group-name special field at 4000 and
    // GroupName(level) at 8000. The footer places "Total" first, the group sum at 4000 and the
    // formula at 7000. These x positions fix the left-to-right order that linesOf() and
    // groupLines() read back.
    QJsonObject definition = report(
        {section(u"groupHeader"_s,
                 {text(u"Grupo"_s),
                  QJsonObject{{u"type"_s, u"special"_s},
                              {u"special"_s, u"groupName"_s},
                              {u"x"_s, 4000},
                              {u"width"_s, 4000}},
                  field(u"GroupName(%1)"_s.arg(level), 8000)},
                 level),
         section(u"details"_s, {field(u"{V.Nome}"_s)}),
         section(u"groupFooter"_s,
                 {text(u"Total"_s), summary(u"sum"_s, QJsonObject{{u"group"_s, level}}, 4000),
                  field(formulaTotal, 7000)},
                 level)});
    // Replaces the groups with just `group`. topGroupsWithinOuterGroups passes level 2 and
    // afterwards swaps in two groups of its own, so the sections then belong to the inner group.
    definition[u"groups"_s] = QJsonArray{group};
    return definition;
}

} // namespace

// Qt Test runs each private slot as one test. A slot whose name ends in _data supplies the rows
// for the slot of the same name without that suffix, and the test slot runs once per row.
class tst_EngineFeatures : public QObject
{
    Q_OBJECT

private slots:
    void conditionsChangeOnlyWhatTheyName();
    void objectSuppression_data();
    void objectSuppression();
    void zebraRows();
    void runningTotalsInDetailsAndGroupFooters_data();
    void runningTotalsInDetailsAndGroupFooters();
    void carryForwardInPageFooterAndHeader();
    void summaryFunctions_data();
    void summaryFunctions();
    void groupsByDateInterval_data();
    void groupsByDateInterval();
    void groupsOnFormulas_data();
    void groupsOnFormulas();
    void groupsOrderedByTotal_data();
    void groupsOrderedByTotal();
    void topGroupsWithinOuterGroups();
    void textCutAtTheBox_data();
    void textCutAtTheBox();
    void wrapText_data();
    void wrapText();
    void fitsAgreesWithShaping_data();
    void fitsAgreesWithShaping();
    void grownTextPushesWhatIsBelow();
    void grownObjectsPushInChain();
    void grownSectionMovesToTheNextPage();
    void grownSectionTallerThanAPageIsSplit();
    void receivablesExampleAddsUp();
};

// Both conditions apply to the value field, which has a blue base colour. The first condition
// (below -3) sets bold and the "0.00" format; the second (below 0) sets a red colour and a pink
// fill. -4 meets both conditions but only the first applies, so it prints as "-4,00", bold, still
// blue and without fill. -2 meets only the second condition, and 3 meets neither.
void tst_EngineFeatures::conditionsChangeOnlyWhatTheyName()
{
    QTemporaryDir dir;
    QJsonObject value = field(u"{V.Valor}"_s, 4000);
    value[u"color"_s] = u"#0000ff"_s;
    value[u"conditions"_s] = QJsonArray{
        QJsonObject{{u"when"_s, u"{V.Valor} < -3"_s}, {u"bold"_s, true}, {u"format"_s, u"0.00"_s}},
        QJsonObject{{u"when"_s, u"{V.Valor} < 0"_s},
                    {u"color"_s, u"#c00000"_s},
                    {u"fill"_s, u"#ffe0e0"_s}}};
    // Only the first page is inspected. It holds all twelve records, since every item looked up
    // below is found on it.
    const Laid laid =
        layOut(dir, report({section(u"details"_s, {field(u"{V.Nome}"_s), value})}), signedSales());
    const pages::Page page = laid.pages->page(0);

    const pages::DrawItem *positive = itemWithText(page, u"3"_s);
    const pages::DrawItem *negative = itemWithText(page, u"-2"_s);
    const pages::DrawItem *veryNegative =
        itemWithText(page, u"-4,00"_s); // the first true condition wins
    QVERIFY(positive && negative && veryNegative);
    QCOMPARE(positive->color, QColor(u"#0000ff"_s));
    // An invalid QColor means the item has no fill at all, which is the state expected when no
    // condition applied.
    QVERIFY(!positive->fill.isValid());
    QCOMPARE(negative->color, QColor(u"#c00000"_s));
    QCOMPARE(negative->fill, QColor(u"#ffe0e0"_s));
    QVERIFY(!negative->font.bold());
    QCOMPARE(veryNegative->color, QColor(u"#0000ff"_s)); // bold and format only: the colour stays
    QVERIFY(veryNegative->font.bold());
    // The name field has neither a colour nor conditions. It staying black shows that the
    // conditions changed only the object that declares them.
    QCOMPARE(itemWithText(page, u"item 1"_s)->color, QColor(Qt::black)); // other objects untouched
}

void tst_EngineFeatures::objectSuppression_data()
{
    // Each row gives one object type placed at x 6000 and the DrawItem kind that object produces,
    // stored as an int so the test can compare it with the item's kind.
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<int>("kind");
    QTest::newRow("text") << text(u"linha"_s, 6000) << int(pages::DrawItem::Kind::Text);
    QTest::newRow("field") << field(u"\"campo \" & {V.Nome}"_s, 6000)
                           << int(pages::DrawItem::Kind::Text);
    QTest::newRow("line") << QJsonObject{{u"type"_s, u"line"_s}, {u"x"_s, 6000}, {u"width"_s, 2000}}
                          << int(pages::DrawItem::Kind::Line);
    QTest::newRow("box") << QJsonObject{{u"type"_s, u"box"_s},
                                        {u"x"_s, 6000},
                                        {u"width"_s, 2000},
                                        {u"height"_s, 200}}
                         << int(pages::DrawItem::Kind::Box);
    QTest::newRow("picture") << QJsonObject{{u"type"_s, u"picture"_s},
                                            {u"file"_s, u"p.png"_s},
                                            {u"x"_s, 6000},
                                            {u"width"_s, 200},
                                            {u"height"_s, 200}}
                             << int(pages::DrawItem::Kind::Image);
}

void tst_EngineFeatures::objectSuppression()
{
    QFETCH(QJsonObject, object);
    QFETCH(int, kind);
    QTemporaryDir dir;
    // The picture row names "p.png". The image is written into the same temporary directory that
    // layOut() receives, so the picture object has a real file to draw.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(dir.filePath(u"p.png"_s)));
    // Every object type gets the same suppression formula, so each of them should disappear on
    // exactly the negative records.
    object[u"suppressWhen"_s] = u"{V.Valor} < 0"_s;
    const Laid laid =
        layOut(dir, report({section(u"details"_s, {field(u"{V.Nome}"_s), object})}), signedSales());
    int shown = 0;
    for (int i = 0; i < laid.pages->pageCount(); ++i) {
        for (const pages::DrawItem &item : laid.pages->page(i).items)
            shown += int(item.kind) == kind && item.rect.left() >= 6720 / 20.0 ? 1 : 0;
    }
    // The three negative records are -2, -4 and -30, so 12 - 3 = 9 objects remain.
    QCOMPARE(shown, 9); // three of the twelve values are negative
}

void tst_EngineFeatures::zebraRows()
{
    QTemporaryDir dir;
    QJsonObject details = section(u"details"_s, {field(u"{V.Nome}"_s)});
    // The base background is white, and the condition overrides it only on even record numbers.
    // The test expects exactly one box per record, so the collected fills line up with records 1
    // to 12.
    details[u"background"_s] = u"#ffffff"_s;
    details[u"conditions"_s] = QJsonArray{
        QJsonObject{{u"when"_s, u"RecordNumber mod 2 = 0"_s}, {u"background"_s, u"#f2f2f2"_s}}};
    const Laid laid = layOut(dir, report({details}), signedSales());
    QStringList shading;
    for (int i = 0; i < laid.pages->pageCount(); ++i) {
        for (const pages::DrawItem &item : laid.pages->page(i).items) {
            if (item.kind == pages::DrawItem::Kind::Box)
                shading.append(item.fill.name());
        }
    }
    QCOMPARE(shading.size(), 12);
    // For example, r = 0 is record 1 and expects white, while r = 1 is record 2 and expects
    // "#f2f2f2".
    for (int r = 0; r < 12; ++r)
        QCOMPARE(shading[r], (r + 1) % 2 == 0 ? u"#f2f2f2"_s : u"#ffffff"_s);
}

void tst_EngineFeatures::runningTotalsInDetailsAndGroupFooters_data()
{
    // The reset value is either the string "never" or the number of the group level whose start
    // resets the total. The test tells the two apart by the JSON type.
    QTest::addColumn<QJsonValue>("reset");
    QTest::newRow("never reset") << QJsonValue(u"never"_s);
    QTest::newRow("reset by the group") << QJsonValue(1);
}

void tst_EngineFeatures::runningTotalsInDetailsAndGroupFooters()
{
    QFETCH(QJsonValue, reset);
    const bool byGroup = reset.isDouble();
    QTemporaryDir dir;
    // The same running options serve both the detail summary and the footer summary, so a footer
    // shows the running value reached at the end of its group rather than the group's own sum.
    const QJsonObject running{{u"running"_s, true}, {u"reset"_s, reset}};
    const Laid laid = layOut(
        dir,
        report({section(u"groupHeader"_s, {field(u"\"Região \" & {V.Regiao}"_s)}, 1),
                section(u"details"_s, {field(u"{V.Nome}"_s), summary(u"sum"_s, running, 4000)}),
                section(u"groupFooter"_s, {text(u"Subtotal"_s), summary(u"sum"_s, running, 4000)},
                        1)}),
        signedSales());
    // Repeats signedSales() values so the expected running totals can be recomputed here.
    const double values[] = {1, -2, 3, -4, 5, 10, 10, 20, -30, 40, 50, 60};
    std::map<QString, QString> printed; // "item N" -> its running total
    QStringList subtotals;
    for (int i = 0; i < laid.pages->pageCount(); ++i) {
        for (const auto &[top, texts] : linesOf(laid.pages->page(i))) {
            // A detail line holds exactly two texts: the name and its running total. The one-text
            // group-header lines and the footers, whose first text is not a name, are filtered
            // out.
            if (texts.size() == 2 && texts[0].startsWith(u"item "_s))
                printed[texts[0]] = texts[1];
            if (texts.size() == 2 && texts[0] == u"Subtotal"_s)
                subtotals.append(texts[1]);
        }
    }
    // Without reset the totals run 1, -1, 2, -2, 3, 13, 23, 43, 13, 53, 103, 163. With the group
    // reset, the total restarts at record 6, the first record of group B, and runs 10, 20, 40, 10,
    // 50, 100, 160.
    double total = 0;
    for (int r = 0; r < 12; ++r) {
        if (byGroup && r == 5)
            total = 0;
        total += values[r];
        QCOMPARE(printed[u"item %1"_s.arg(r + 1)], number(total));
    }
    // Group A's footer shows 3 either way. Group B's footer shows 160 when the total is reset by
    // the group, and 163, the sum of all twelve values, when it never resets.
    const QStringList expected{number(3), number(byGroup ? 160 : 163)};
    QCOMPARE(subtotals, expected);
}

// Eight detail lines fit on a page between the page header and footer.
void tst_EngineFeatures::carryForwardInPageFooterAndHeader()
{
    QTemporaryDir dir;
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    // All records share region A and carry values 1 to 30, whose sum is 465.
    for (int i = 1; i <= 30; ++i)
        rows->addRow({u"A"_s, u"item %1"_s.arg(i), double(i)});
    // Without a reset key, this summary accumulates over the whole report. `perPage` starts again
    // on every page.
    const QJsonObject running{{u"running"_s, true}};
    const QJsonObject perPage{{u"running"_s, true}, {u"reset"_s, u"page"_s}};
    QJsonObject definition = report(
        {section(u"pageHeader"_s, {text(u"Transporte"_s), summary(u"sum"_s, running, 4000)}),
         section(u"details"_s, {field(u"{V.Nome}"_s)}),
         section(u"pageFooter"_s, {text(u"A transportar"_s), summary(u"sum"_s, running, 4000),
                                   summary(u"sum"_s, perPage, 7000)})});
    // Clears whatever groups baseReport() sets, so the page holds only the page header, detail
    // lines and page footer.
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, rows);
    // More than two pages means at least one page both receives a carried value in its header and
    // passes one on in its footer.
    QVERIFY(laid.pages->pageCount() > 2);

    // What the test sees on each page: its items, their sum and the running sum.
    QStringList expectedHeader, expectedFooter;
    double carried = 0;
    for (int i = 0; i < laid.pages->pageCount(); ++i) {
        double onPage = 0;
        for (int n = 1; n <= 30; ++n) {
            // The word boundaries stop "item 1" from matching inside "item 10" through "item 19",
            // so each value is added to one page only.
            if (laid.texts[i].contains(QRegularExpression(u"\\bitem %1\\b"_s.arg(n))))
                onPage += n;
        }
        // The first page's header has nothing carried yet, so only the label is printed and
        // afterLabel() yields "". Each later page's header shows the running total at the end of
        // the page before it.
        expectedHeader.append(i == 0 ? QString() : number(carried)); // empty on the first page
        carried += onPage;
        // If eight records fit per page, page 1 expects the footer "36 36". Page 2 then expects
        // the header "36" and the footer "136 100", because items 9 to 16 add 100.
        expectedFooter.append(number(carried) + u' ' + number(onPage));
    }
    QCOMPARE(afterLabel(*laid.pages, u"Transporte"_s), expectedHeader);
    QCOMPARE(afterLabel(*laid.pages, u"A transportar"_s), expectedFooter);
    // Reaching 30 × 31 / 2 = 465 shows every record was found on exactly one page.
    QCOMPARE(carried, 465.0);
}

void tst_EngineFeatures::summaryFunctions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QStringList>("footers"); // group A's, group B's, then the report's
    // A: 1, -2, 3, -4, 5; B: 10, 10, 20, -30, 40, 50, 60.
    QTest::newRow("distinctCount")
        << u"distinctCount"_s << QJsonObject{} << QStringList{u"5"_s, u"6"_s, u"11"_s};
    // Group A sorted is -4, -2, 1, 3, 5, with median 1. Group B sorted is -30, 10, 10, 20, 40, 50,
    // 60, with median 20. All twelve values have 5 and 10 in the middle, giving 7.5.
    QTest::newRow("median") << u"median"_s << QJsonObject{}
                            << QStringList{u"1"_s, u"20"_s, u"7,5"_s};
    // These match the sample standard deviation. For group A the mean is 0.6, the squared
    // deviations sum to 53.2, and sqrt(53.2 / 4) ≈ 3.65.
    QTest::newRow("stdDev") << u"stdDev"_s << QJsonObject{}
                            << QStringList{u"3,65"_s, u"30,39"_s, u"25,3"_s};
    // A running median in group B's footer has seen all twelve records, so it equals the report's
    // median of 7.5 and not group B's 20.
    QTest::newRow("running median") << u"median"_s << QJsonObject{{u"running"_s, true}}
                                    << QStringList{u"1"_s, u"7,5"_s, u"7,5"_s};
    // Reset by the group, the running distinct count restarts at group B. The report footer
    // therefore shows B's 6 rather than the 11 distinct values of the whole set.
    QTest::newRow("running distinctCount reset by group")
        << u"distinctCount"_s << QJsonObject{{u"running"_s, true}, {u"reset"_s, 1}}
        << QStringList{u"5"_s, u"6"_s, u"6"_s};
}

void tst_EngineFeatures::summaryFunctions()
{
    QFETCH(QString, function);
    QFETCH(QJsonObject, extra);
    QFETCH(QStringList, footers);
    QTemporaryDir dir;
    QJsonObject inGroup = extra;
    // Non-running rows summarise per group in the group footer and over everything in the report
    // footer. Running rows keep their own options in both places, so the footer shows the running
    // value at that point.
    if (!extra.contains(u"running"_s))
        inGroup[u"group"_s] = 1;
    const Laid laid = layOut(
        dir,
        report(
            {section(u"details"_s, {field(u"{V.Nome}"_s)}),
             section(u"groupFooter"_s, {text(u"Grupo"_s), summary(function, inGroup, 4000)}, 1),
             section(u"reportFooter"_s, {text(u"Relatório"_s), summary(function, extra, 4000)})}),
        signedSales());
    QStringList printed;
    // Group footers are read before the report footer, which gives the order the `footers` column
    // lists. Lines where the label stands alone are dropped.
    for (const QString &label : {u"Grupo"_s, u"Relatório"_s}) {
        for (const QString &value : afterLabel(*laid.pages, label)) {
            if (!value.isEmpty())
                printed.append(value);
        }
    }
    QCOMPARE(printed, footers);
}

void tst_EngineFeatures::groupsByDateInterval_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QStringList>("names");
    // Each row gives the grouping interval, the expected group names in date order, and each
    // group's sum.
    QTest::addColumn<QList<int>>("totals");
    QTest::newRow("day") << u"day"_s
                         << QStringList{u"15/01/2024"_s, u"20/01/2024"_s, u"03/02/2024"_s,
                                        u"30/03/2024"_s, u"01/04/2024"_s, u"01/01/2025"_s}
                         << QList<int>{1, 2, 4, 8, 16, 32};
    // Weeks begin on Sunday; the group is named by that day.
    QTest::newRow("week") << u"week"_s
                          << QStringList{u"14/01/2024"_s, u"28/01/2024"_s, u"24/03/2024"_s,
                                         u"31/03/2024"_s, u"29/12/2024"_s}
                          << QList<int>{3, 4, 8, 16, 32};
    QTest::newRow("month") << u"month"_s
                           << QStringList{u"01/2024"_s, u"02/2024"_s, u"03/2024"_s, u"04/2024"_s,
                                          u"01/2025"_s}
                           << QList<int>{3, 4, 8, 16, 32};
    // The first quarter of 2024 holds 1 + 2 + 4 + 8 = 15, the second quarter holds April's 16, and
    // 2025 holds 32.
    QTest::newRow("quarter") << u"quarter"_s
                             << QStringList{u"1º trimestre de 2024"_s, u"2º trimestre de 2024"_s,
                                            u"1º trimestre de 2025"_s}
                             << QList<int>{15, 16, 32};
    QTest::newRow("year") << u"year"_s << QStringList{u"2024"_s, u"2025"_s} << QList<int>{31, 32};
}

void tst_EngineFeatures::groupsByDateInterval()
{
    QFETCH(QString, by);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, totals);
    QTemporaryDir dir;
    // The formula sums by the same date field the group uses. The expectations require it to give
    // the same per-interval total as the summary object.
    const Laid laid = layOut(dir,
                             groupedBy(QJsonObject{{u"field"_s, u"{V.Data}"_s}, {u"by"_s, by}},
                                       u"Sum({V.Valor}, {V.Data})"_s),
                             datedSales());
    const GroupLines lines = groupLines(*laid.pages);
    QCOMPARE(lines.names, names);
    // GroupName(1) must print the same text as the groupName special field for every interval
    // kind.
    QCOMPARE(lines.byFunction, names);
    QStringList expected;
    for (int total : totals)
        expected.append(number(total) + u' ' +
                        number(total)); // the summary object and the formula agree
    QCOMPARE(lines.totals, expected);
    // The group tree names the groups as the headers do.
    QStringList tree;
    // The page set's group list must hold one entry per printed group, titled as the group headers
    // are.
    for (const pages::GroupEntry &entry : laid.pages->groups())
        tree.append(entry.title);
    QCOMPARE(tree, names);
}

void tst_EngineFeatures::groupsOnFormulas_data()
{
    QTest::addColumn<QString>("groupField");
    QTest::addColumn<QString>("formulaTotal");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("totals");
    // Month({V.Data}) joins January 2024 and January 2025 into group 1, which sums to 1 + 2 + 32 =
    // 35. Months 2 to 4 hold 4, 8 and 16.
    QTest::newRow("formula field")
        << u"{@Mes}"_s << u"Sum({V.Valor}, {@Mes})"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}
        << QList<int>{35, 4, 8, 16};
    // The year groups sum to 31 (2024) and 32 (2025). The names include a thousands separator
    // because the group value is a number.
    QTest::newRow("expression") << u"Year({V.Data})"_s << u"Sum({V.Valor}, {V.Data})"_s
                                << QStringList{u"2.024"_s, u"2.025"_s}
                                << QList<int>{31, 32}; // numbers, unformatted
}

void tst_EngineFeatures::groupsOnFormulas()
{
    QFETCH(QString, groupField);
    QFETCH(QString, formulaTotal);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, totals);
    QTemporaryDir dir;
    // The Mes formula is added to the definition before layout, so {@Mes} can be resolved both as
    // the group field and inside the formula summary.
    QJsonObject definition = groupedBy(QJsonObject{{u"field"_s, groupField}}, formulaTotal);
    definition[u"formulas"_s] =
        QJsonArray{QJsonObject{{u"name"_s, u"Mes"_s}, {u"text"_s, u"Month({V.Data})"_s}}};
    QJsonArray sections = definition[u"sections"_s].toArray();
    // The group field counts as a formula field only when it starts with "{@". Anything else is
    // treated as an expression.
    const bool byExpression = !groupField.startsWith(u"{@"_s);
    if (byExpression) { // formulas cannot summarise by an expression; the summary object can
        // The footer is the third section that groupedBy() builds. Its last object is the formula
        // field at x 7000, so removing it leaves "Total" and the summary object.
        QJsonObject footer = sections[2].toObject();
        QJsonArray objects = footer[u"objects"_s].toArray();
        objects.removeLast();
        footer[u"objects"_s] = objects;
        sections[2] = footer;
        definition[u"sections"_s] = sections;
    }
    const Laid laid = layOut(dir, definition, datedSales());
    const GroupLines lines = groupLines(*laid.pages);
    QStringList names0;
    for (const QString &name : lines.names)
        names0.append(name.section(u',', 0, 0)); // "1,00" for a number without format
    QCOMPARE(names0, names);
    QStringList expected;
    for (int total : totals)
        expected.append(byExpression ? number(total) : number(total) + u' ' + number(total));
    QCOMPARE(lines.totals, expected);
}

// Months of datedSales() by their sums (3, 4, 8, 16 and 32 in date order) and by their counts
// (January 2024 holds two sales).
void tst_EngineFeatures::groupsOrderedByTotal_data()
{
    QTest::addColumn<QJsonObject>("order");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("totals");
    const QJsonObject bySumDescending{{u"sortBy"_s, QJsonObject{{u"function"_s, u"sum"_s},
                                                                {u"field"_s, u"{V.Valor}"_s},
                                                                {u"order"_s, u"descending"_s}}}};
    // Sorted by sum from largest to smallest: 32, 16, 8, 4, 3.
    QTest::newRow("sum, descending")
        << bySumDescending
        << QStringList{u"01/2025"_s, u"04/2024"_s, u"03/2024"_s, u"02/2024"_s, u"01/2024"_s}
        << QList<int>{32, 16, 8, 4, 3};
    // Ties keep the groups' own order.
    QTest::newRow("count, ascending")
        << QJsonObject{{u"sortBy"_s,
                        QJsonObject{{u"function"_s, u"count"_s}, {u"field"_s, u"{V.Valor}"_s}}}}
        << QStringList{u"02/2024"_s, u"03/2024"_s, u"04/2024"_s, u"01/2025"_s, u"01/2024"_s}
        << QList<int>{4, 8, 16, 32, 3};
    QJsonObject top = bySumDescending;
    top[u"top"_s] = 2;
    // Only the two largest months print. The remaining 15 (3 + 4 + 8) are not shown anywhere.
    QTest::newRow("top two, the rest left out")
        << top << QStringList{u"01/2025"_s, u"04/2024"_s} << QList<int>{32, 16};
    // Naming the others adds one more group that holds the months left out, 3 + 4 + 8 = 15.
    top[u"others"_s] = u"Outros meses"_s;
    QTest::newRow("top two and the others")
        << top << QStringList{u"01/2025"_s, u"04/2024"_s, u"Outros meses"_s}
        << QList<int>{32, 16, 15};
    // Without sortBy, top takes the first three groups in their own date order. "Demais" gets
    // April and January 2025, 16 + 32 = 48.
    QTest::newRow("top by value") << QJsonObject{{u"top"_s, 3}, {u"others"_s, u"Demais"_s}}
                                  << QStringList{u"01/2024"_s, u"02/2024"_s, u"03/2024"_s,
                                                 u"Demais"_s}
                                  << QList<int>{3, 4, 8, 48};
}

void tst_EngineFeatures::groupsOrderedByTotal()
{
    QFETCH(QJsonObject, order);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, totals);
    QJsonObject group{{u"field"_s, u"{V.Data}"_s}, {u"by"_s, u"month"_s}};
    // The row's ordering keys are added to the month grouping, replacing any key of the same name.
    for (auto it = order.begin(); it != order.end(); ++it)
        group.insert(it.key(), it.value());
    QJsonObject definition = groupedBy(group, u"Sum({V.Valor}, {V.Data})"_s);
    QJsonArray sections = definition[u"sections"_s].toArray();
    // The report footer shows the summary object's grand sum, the Sum formula and the Count
    // formula. The expectations require all three to cover only what was printed.
    sections.append(section(u"reportFooter"_s, {text(u"Geral"_s), summary(u"sum"_s, {}, 4000),
                                                field(u"Sum({V.Valor})"_s, 7000),
                                                field(u"Count({V.Valor})"_s, 10000)}));
    definition[u"sections"_s] = sections;
    QTemporaryDir dir;
    const Laid laid = layOut(dir, definition, datedSales());
    const GroupLines lines = groupLines(*laid.pages);
    QCOMPARE(lines.names, names);
    QCOMPARE(lines.byFunction, names);
    QStringList expected;
    int total = 0;
    // `total` is the sum of the printed group totals. For "top two, the rest left out" it is 32 +
    // 16 = 48, against 63 for all sales.
    for (int t : totals) {
        expected.append(number(t) + u' ' + number(t));
        total += t;
    }
    QCOMPARE(lines.totals, expected);
    QStringList tree;
    for (const pages::GroupEntry &entry : laid.pages->groups())
        tree.append(entry.title);
    QCOMPARE(tree, names);
    // Grand totals count what is printed: groups left out of `top` are not in them.
    int records = 0;
    for (int i = 0; i < laid.pages->pageCount(); ++i)
        for (const auto &[top, texts] : linesOf(laid.pages->page(i)))
            records += texts == QStringList{u"venda"_s};
    const QStringList grand = afterLabel(*laid.pages, u"Geral"_s);
    QCOMPARE(grand, QStringList{number(total) + u' ' + number(total) + u' ' + number(records)});
}

// Within each year, the month with the largest sum and then the others of that year.
void tst_EngineFeatures::topGroupsWithinOuterGroups()
{
    // The formula is the constant "-", so each footer reads "<sum> -". Level 2 puts the headers
    // and footers on the month group, the inner one.
    QJsonObject definition = groupedBy(QJsonObject{}, u"\"-\""_s, 2);
    // Years are grouped first and months within each year. Months are ranked by sum with only the
    // top one kept and the rest gathered as "Outros".
    definition[u"groups"_s] =
        QJsonArray{QJsonObject{{u"field"_s, u"{V.Data}"_s}, {u"by"_s, u"year"_s}},
                   QJsonObject{{u"field"_s, u"{V.Data}"_s},
                               {u"by"_s, u"month"_s},
                               {u"sortBy"_s, QJsonObject{{u"function"_s, u"sum"_s},
                                                         {u"field"_s, u"{V.Valor}"_s},
                                                         {u"order"_s, u"descending"_s}}},
                               {u"top"_s, 1},
                               {u"others"_s, u"Outros"_s}}};
    QTemporaryDir dir;
    const Laid laid = layOut(dir, definition, datedSales());
    const GroupLines lines = groupLines(*laid.pages);
    // For 2024, April (16) is the top month and "Outros" holds 3 + 4 + 8 = 15. 2025 has only
    // January, so no "Outros" group appears for it.
    QCOMPARE(lines.names, (QStringList{u"04/2024"_s, u"Outros"_s, u"01/2025"_s}));
    QCOMPARE(lines.totals, (QStringList{u"16 -"_s, u"15 -"_s, u"32 -"_s}));
}

// Text that does not grow keeps only the whole characters its box shows: the start for text
// aligned left, the end for text aligned right, the middle for centred text; a letter with a
// combining accent is one character.
void tst_EngineFeatures::textCutAtTheBox_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("value");
    // Both texts are far wider than the 50-point box, so each alignment must cut them. The "fits"
    // row uses a short text that needs no cut.
    const QString money = u"R$ 309.157.220.310,20"_s;
    // The letters are followed by separate combining marks (acute, circumflex, tilde), so a cut
    // between a letter and its mark would split one character.
    const QString accents = u"Sa\u0301o Jose\u0301 do Rio Pre\u0302to, Sa\u0303o Paulo"_s;
    QTest::newRow("left") << u"left"_s << money;
    QTest::newRow("right") << u"right"_s << money;
    QTest::newRow("centre") << u"center"_s << money;
    QTest::newRow("justify") << u"justify"_s << money;
    QTest::newRow("combining accents, right") << u"right"_s << accents;
    QTest::newRow("combining accents, left") << u"left"_s << accents;
    QTest::newRow("fits") << u"right"_s << u"R$ 1"_s;
}

void tst_EngineFeatures::textCutAtTheBox()
{
    QFETCH(QString, align);
    QFETCH(QString, value);
    QTemporaryDir dir;
    // The width of 1000 twentieths of a point gives a 50-point box, the bound checked below.
    QJsonObject object = text(value, 0, 1000); // 50 points
    object[u"align"_s] = align;
    QJsonObject definition = report({section(u"details"_s, {object})});
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, signedSales());
    const pages::Page page = laid.pages->page(0);
    // The section's only object is this text and the section has no background, so the first drawn
    // item on the page is taken as that text.
    const pages::DrawItem &item = page.items.front();
    const pages::TextMetrics metrics(item.font);
    const QString shown = item.text;
    // The shown part must fit the 50-point box, with a hundredth of a point of rounding allowed.
    QVERIFY2(metrics.advance(shown) <= 50.01, qPrintable(shown));
    // The shown text must be one unbroken piece of the value. Its position tells which end was
    // kept.
    const qsizetype at = value.indexOf(shown);
    QVERIFY2(!shown.isEmpty() && at >= 0, qPrintable(shown));
    // Right alignment keeps the end, so the piece must finish at the value's last character. For
    // the "fits" row, the whole value satisfies this with at = 0.
    if (align == u"right"_s)
        QCOMPARE(at + shown.size(), value.size());
    else if (align == u"left"_s || align == u"justify"_s)
        QCOMPARE(at, 0);
    else
        QVERIFY(at > 0 && at + shown.size() < value.size());
    // A combining accent stays with its letter.
    QVERIFY(!shown.front().isMark());
    // The character after the cut must not be a combining mark, otherwise the mark would have been
    // separated from the last letter shown.
    if (at + shown.size() < value.size())
        QVERIFY(!value.at(at + shown.size()).isMark());
    // Not one more character would fit.
    if (shown != value && align == u"left"_s) {
        // Steps one grapheme past the shown prefix. Adding that whole character, with any accent,
        // must overflow 50 points, which proves the cut kept as much as fits.
        QTextBoundaryFinder next(QTextBoundaryFinder::Grapheme, value);
        next.setPosition(shown.size());
        QVERIFY(metrics.advance(value.left(next.toNextBoundary())) > 50);
    }
}

// Every character one point wide, so widths count characters.
void tst_EngineFeatures::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    // The rule is "fits" when a line has at most 8 characters. A trailing "|" marks a line with
    // endsParagraph set.
    QTest::addColumn<QStringList>("lines"); // a paragraph's last line ends in "|"
    QTest::newRow("fits") << u"Rua A, 1"_s << 0 << QStringList{u"Rua A, 1|"_s};
    // "Rua das" has 7 characters and adding "Flores," would make 15. "123 apto" is exactly 8 and
    // fits, while "123 apto 4" is 10, so "4" starts a new line.
    QTest::newRow("breaks at spaces")
        << u"Rua das Flores, 123 apto 4"_s << 0
        << QStringList{u"Rua das"_s, u"Flores,"_s, u"123 apto"_s, u"4|"_s};
    // A word with no break that fits is cut at the width: "Paralele" is 8 characters and "pípedo"
    // the remaining 6. "pípedo grande" has 13, so "grande" goes to the next line.
    QTest::newRow("a word wider than the line")
        << u"Paralelepípedo grande"_s << 0 << QStringList{u"Paralele"_s, u"pípedo"_s, u"grande|"_s};
    // "\r\n" counts as one break. The empty paragraph between the two breaks still yields an empty
    // line that ends a paragraph.
    QTest::newRow("line breaks in the data")
        << u"Rua A\nBairro B\r\n\nCidade"_s << 0
        << QStringList{u"Rua A|"_s, u"Bairro B|"_s, u"|"_s, u"Cidade|"_s};
    // With two lines at most, wrapping stops after "três". That line does not end the paragraph
    // because the text continues beyond it.
    QTest::newRow("maxLines") << u"um dois três quatro cinco"_s << 2
                              << QStringList{u"um dois"_s, u"três"_s};
    QTest::newRow("blanks collapse at a break")
        << u"aaaa    bbbb"_s << 0 << QStringList{u"aaaa"_s, u"bbbb|"_s};
    // An empty text still yields one empty line that ends its paragraph.
    QTest::newRow("empty") << QString() << 0 << QStringList{u"|"_s};
}

void tst_EngineFeatures::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    QStringList got;
    // The lambda is the whole width test, so these rows check the breaking rules without any font.
    // A maxLines of 0 gives every line, as the "fits" row shows.
    for (const engine::WrappedLine &line : engine::wrapText(
             text, [](const QString &s) { return s.size() <= 8; }, maxLines))
        got.append(line.text + (line.endsParagraph ? u"|"_s : QString()));
    QCOMPARE(got, lines);
}

// Lines with spaces are measured word by word: the verdict must be the shaped line's, at the
// edge too, with kerning pairs, ligatures and accents beside the spaces.
void tst_EngineFeatures::fitsAgreesWithShaping_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    // Two weights, three sizes and six texts make 36 rows. Italic is switched on only at 9.5
    // points.
    const QStringList texts{u"AV AV Ta. Te, Yo WA LT"_s,
                            u"office fi fl ffi, efficient"_s,
                            u"Rua T. Vieira, 1º andar — Região Ávila"_s,
                            u"  blanks   between\twords  "_s,
                            u"Cliente 123 de Região 7"_s,
                            u"ver https://exemplo.com.br/relatorios/2024/contas-a-receber/"
                            "extrato-mensal-completo.pdf agora"_s};
    for (const bool bold : {false, true}) {
        for (const double size : {8.0, 9.5, 12.0}) {
            QFont font(u"DejaVu Sans"_s);
            font.setPointSizeF(size);
            font.setBold(bold);
            font.setItalic(size == 9.5);
            for (const QString &text : texts)
                QTest::addRow("%s %g: %s", bold ? "bold" : "plain", size, qPrintable(text))
                    << font << text;
        }
    }
}

void tst_EngineFeatures::fitsAgreesWithShaping()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    const pages::TextMetrics metrics(font);
    const double shaped = metrics.advance(text);
    // Widths just under, at and over the shaped advance. At exactly the advance `fits` must say
    // yes, because the comparison it must match is `<=`.
    for (const double width : {shaped - 1.0, shaped - 0.02, shaped, shaped + 0.02, shaped + 1.0})
        QCOMPARE(metrics.fits(text, width), shaped <= width);
    // Its prefixes too, as wrapping tries them.
    for (qsizetype n = 1; n < text.size(); n += 3) {
        const QString part = text.left(n);
        QCOMPARE(metrics.fits(part, shaped / 2), metrics.advance(part) <= shaped / 2);
    }
}

void tst_EngineFeatures::grownTextPushesWhatIsBelow()
{
    QTemporaryDir dir;
    // The address field is 1200 twentieths wide, 60 points, which is the width each wrapped line
    // is checked against below.
    QJsonObject address = field(u"{V.Nome}"_s, 0, 1200);
    address[u"canGrow"_s] = true;
    address[u"format"_s] = QString();
    QJsonObject below = text(u"abaixo"_s, 0);
    // y 320 is 16 points down, below the address box's 300 twentieths (15 points). The section is
    // 700 twentieths, 35 points, high.
    below[u"y"_s] = 320;
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    // Only the first record's address is too long for one line. "Rua B" fits, so the second record
    // should show no growth.
    rows->addRow({u"A"_s, u"Rua das Palmeiras Imperiais, 1234, fundos"_s, 1.0});
    rows->addRow({u"A"_s, u"Rua B"_s, 2.0});
    QJsonObject details = section(u"details"_s, {address, text(u"ao lado"_s, 4000), below});
    details[u"height"_s] = 700;
    QJsonObject definition = report({details});
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, rows);
    const pages::Page page = laid.pages->page(0);

    std::vector<const pages::DrawItem *> lines, belows, besides;
    for (const pages::DrawItem &item : page.items) {
        if (item.text == u"abaixo"_s)
            belows.push_back(&item);
        else if (item.text == u"ao lado"_s)
            besides.push_back(&item);
        else if (item.rect.left() < (720 + 100) / 20.0 &&
                 item.rect.top() < belows.size() * 1000 + 1000)
            lines.push_back(&item);
    }
    QCOMPARE(belows.size(), std::size_t(2));
    QCOMPARE(besides.size(), std::size_t(2));
    // The first address wrapped into several lines, each no wider than the object.
    QStringList first;
    for (const pages::DrawItem *line : lines) {
        if (line->rect.top() < belows[0]->rect.top()) {
            first.append(line->text);
            // Each wrapped line must fit the 60-point width, with a hundredth of a point allowed
            // for rounding.
            QVERIFY(pages::TextMetrics(line->font).advance(line->text) <= 60.0 + 0.01);
        }
    }
    QVERIFY2(first.size() > 2, qPrintable(first.join(u'|')));
    // Joining the lines with spaces must give the address back, so the wrapping lost no word.
    QCOMPARE(first.join(u' '), u"Rua das Palmeiras Imperiais, 1234, fundos"_s);
    // The line height is the step between the first two address lines.
    const double lineHeight = lines[1]->rect.top() - lines[0]->rect.top();
    // The box was 15 points high. With 4 lines of 11 points, for instance, the growth is 4 × 11 -
    // 15 = 29 points.
    const double growth = first.size() * lineHeight - 300 / 20.0;
    // What stands below moved down by the growth, what stands beside did not, and the
    // section grew by it: the second record starts that much lower.
    const double top = 720 / 20.0;
    // "abaixo" sat 16 points under the section top and must now sit that much plus the growth.
    QCOMPARE(qRound(belows[0]->rect.top()), qRound(top + 16 + growth));
    QCOMPARE(qRound(besides[0]->rect.top()), qRound(top));
    // The second record starts 35 points (the section height) plus the growth below the first, so
    // its "ao lado" carries the growth too.
    QCOMPARE(qRound(besides[1]->rect.top()), qRound(top + 35 + growth));
    QCOMPARE(qRound(belows[1]->rect.top()),
             qRound(top + 35 + growth + 16)); // "Rua B" fits: no growth
}

// A grown object that was itself pushed down pushes what is below it from its new place: the
// rule under both ends below the second text's last line, not across it.
void tst_EngineFeatures::grownObjectsPushInChain()
{
    QTemporaryDir dir;
    // Both fields are 60 points wide and can grow. The second starts 16 points down and the rule
    // 32 points down, so the first field's growth moves the second, whose own growth must then
    // move the rule.
    QJsonObject first = field(u"{V.Nome}"_s, 0, 1200);
    first[u"canGrow"_s] = true;
    first[u"format"_s] = QString();
    QJsonObject second = field(u"{V.Regiao}"_s, 0, 1200);
    second[u"canGrow"_s] = true;
    second[u"y"_s] = 320;
    QJsonObject rule{{u"type"_s, u"line"_s}, {u"x"_s, 0},      {u"y"_s, 640},
                     {u"width"_s, 1200},     {u"height"_s, 0}, {u"lineWidth"_s, 1}};
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    // The region text and the name are both long enough to wrap in 60 points.
    rows->addRow({u"um dois três quatro cinco seis sete oito"_s,
                  u"Rua das Palmeiras Imperiais, 1234, fundos"_s, 1.0});
    QJsonObject details = section(u"details"_s, {first, second, rule});
    details[u"height"_s] = 700;
    QJsonObject definition = report({details});
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, rows);
    const pages::Page page = laid.pages->page(0);
    // `lastText` is the lowest bottom of any text, and `ruleTop` is where the single line item was
    // drawn.
    double lastText = 0, ruleTop = -1;
    for (const pages::DrawItem &item : page.items) {
        if (item.kind == pages::DrawItem::Kind::Text)
            lastText = std::max(lastText, double(item.rect.bottom()));
        else if (item.kind == pages::DrawItem::Kind::Line)
            ruleTop = item.rect.top();
    }
    // The last word of the region text must be on the page, either as its own item or inside the
    // page's text.
    QVERIFY(itemWithText(page, u"oito"_s) || laid.texts[0].contains(u"oito"_s));
    // The rule must start at or below the lowest text line (within 0.01), which holds only if the
    // second field's growth was counted from its pushed-down place.
    QVERIFY2(ruleTop >= lastText - 0.01, qPrintable(u"%1 < %2"_s.arg(ruleTop).arg(lastText)));
}

// Nine sections of 20 points fit under the page header; the eighth grows past the page's
// end and moves whole to the next.
void tst_EngineFeatures::grownSectionMovesToTheNextPage()
{
    QTemporaryDir dir;
    // Only record 8 gets the long text. Every other record prints its name, which stays on one
    // line in 75 points (1500 twentieths).
    QJsonObject note = field(
        u"if RecordNumber = 8 then \"um texto que ocupa várias linhas, tantas que esta seção não cabe mais no que resta da primeira página\" else {V.Nome}"_s,
        0, 1500);
    note[u"canGrow"_s] = true;
    note[u"format"_s] = QString();
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    for (int i = 1; i <= 9; ++i)
        rows->addRow({u"A"_s, u"linha %1"_s.arg(i), double(i)});
    QJsonObject definition =
        report({section(u"pageHeader"_s, {text(u"Cabeçalho"_s)}), section(u"details"_s, {note})});
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, rows);
    // Records 1 to 7 stay on the first page, and record 8 with record 9 go to the second, so there
    // are exactly two pages.
    QCOMPARE(laid.pages->pageCount(), 2);
    QVERIFY(laid.texts[0].contains(u"linha 7"_s));
    QVERIFY(!laid.texts[0].contains(u"um texto"_s));
    // All its lines are on the second page, under the page header, then the next record.
    const QString second = laid.texts[1];
    // The long text ends with "página". Finding that word before "linha 9" shows the whole grown
    // section was placed ahead of the next record.
    QVERIFY2(second.indexOf(u"Cabeçalho"_s) < second.indexOf(u"um texto"_s), qPrintable(second));
    QVERIFY2(second.indexOf(u"página"_s) < second.indexOf(u"linha 9"_s), qPrintable(second));
}

// Taller than a page: cut between lines, continued under the page header of each next page,
// the section's fill cut with it; nothing lost, nothing drawn twice or below the body.
void tst_EngineFeatures::grownSectionTallerThanAPageIsSplit()
{
    QTemporaryDir dir;
    QJsonObject note = field(u"{V.Nome}"_s, 0, 1500);
    note[u"canGrow"_s] = true;
    note[u"format"_s] = QString();
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    QStringList words;
    // Forty lines joined by "\n" make one field value whose section is taller than a page.
    for (int i = 1; i <= 40; ++i)
        words.append(u"palavra %1"_s.arg(i));
    rows->addRow({u"A"_s, u"antes"_s, 1.0});
    rows->addRow({u"A"_s, words.join(u'\n'), 2.0});
    rows->addRow({u"A"_s, u"depois"_s, 3.0});
    QJsonObject details = section(u"details"_s, {note});
    // The background gives the section a fill. Its boxes are items too, so they fall under the
    // bounds check below.
    details[u"background"_s] = u"#eeeeee"_s;
    QJsonObject definition = report({section(u"pageHeader"_s, {text(u"Cabeçalho"_s, 4000)}),
                                     details, section(u"pageFooter"_s, {text(u"Rodapé"_s)})});
    definition[u"groups"_s] = QJsonArray{};
    const Laid laid = layOut(dir, definition, rows);
    QVERIFY(laid.pages->pageCount() >= 3);
    QStringList seen;
    for (int i = 0; i < laid.pages->pageCount(); ++i) {
        const pages::Page page = laid.pages->page(i);
        const pages::DrawItem *header = itemWithText(page, u"Cabeçalho"_s);
        const pages::DrawItem *footer = itemWithText(page, u"Rodapé"_s);
        QVERIFY(header && footer);
        double firstTop = 1e9;
        for (const pages::DrawItem &item : page.items) {
            // Header and footer are skipped by address, since `itemWithText` returned pointers
            // into this same `page`.
            if (&item == header || &item == footer)
                continue;
            // Every part stands between the page header and the page footer.
            QVERIFY2(item.rect.top() >= header->rect.bottom() - 0.01, qPrintable(item.text));
            QVERIFY2(item.rect.bottom() <= footer->rect.top() + 0.01, qPrintable(item.text));
            if (item.kind == pages::DrawItem::Kind::Text) {
                seen.append(item.text);
                firstTop = std::min(firstTop, item.rect.top());
            }
        }
        // Each later page starts with the continued section, whose first text sits 20 points under
        // the top of the page header.
        if (i > 0) // continued right under the page header, 20 points high
            QCOMPARE(qRound(firstTop), qRound(header->rect.top() + 20));
    }
    // Collecting texts page by page must give "antes", the forty words and "depois", each exactly
    // once and in order. That shows the split lost nothing and repeated nothing.
    QCOMPARE(seen, QStringList{u"antes"_s} + words + QStringList{u"depois"_s});
    // It began on the first page, below the record before it.
    QVERIFY(itemWithText(laid.pages->page(0), u"palavra 1"_s));
}

namespace
{

// "R$ -1.234,56", "-1.234,56" → -1234.56.
double amount(QString text)
{
    // Drops "R$", spaces and the "." thousands separators, then turns the decimal comma into a
    // point. For example, "R$ -1.234,56" becomes "-1234.56".
    text.remove(u"R$"_s).remove(u' ').remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Texts that are not a number give NaN, which lets callers tell labels from amounts.
    return ok ? value : std::nan("");
}

// The amount printed on the label's line, right of it.
const pages::DrawItem *amountBeside(const pages::Page &page, const pages::DrawItem &label)
{
    // Takes the first item in drawing order, not the nearest one. A candidate must be text on the
    // same line (centres within 1 point), start no further left than the label's right edge minus
    // 1, and parse as an amount.
    for (const pages::DrawItem &d : page.items) {
        if (&d != &label && d.kind == pages::DrawItem::Kind::Text &&
            std::abs(d.rect.center().y() - label.rect.center().y()) < 1 &&
            d.rect.left() >= label.rect.right() - 1 && !std::isnan(amount(d.text)))
            return &d;
    }
    return nullptr;
}

} // namespace

// The receivables example: addresses that wrap, negative amounts and monthly results in red,
// the balance carried from page to page, against sums the database itself gives.
void tst_EngineFeatures::receivablesExampleAddsUp()
{
    // The examples directory comes from the ZV_EXAMPLES_DIR build macro. The check database and
    // the report file are both read from it.
    const QString examples = QString::fromUtf8(ZV_EXAMPLES_DIR);
    std::map<int, double> byMonth;
    double total = 0;
    {
        // Opens the example SQLite file under its own connection name. The expected per-month sums
        // and the grand total come from SQL here, independently of the report.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(examples + u"/vendas.db"_s);
        QVERIFY(db.open());
        // strftime('%m') gives the month as two digits; the cast makes it 1 to 12, the keys the
        // "Resultado de" check looks up.
        QSqlQuery q(u"SELECT CAST(strftime('%m', data) AS INTEGER), SUM(valor) FROM lancamentos "
                    "GROUP BY 1"_s,
                    db);
        while (q.next()) {
            byMonth[q.value(0).toInt()] = q.value(1).toDouble();
            total += q.value(1).toDouble();
        }
    }
    // The scope above has already destroyed the database and query objects.
    // QSqlDatabase::removeDatabase expects no open handle on the connection when it is called.
    QSqlDatabase::removeDatabase(u"check"_s);
    QCOMPARE(byMonth.size(), std::size_t(6));

    // Loads the report file and lays it out with the data it names. The checks below read only the
    // resulting pages.
    const auto report = engine::Application().OpenReport(examples + u"/contas-a-receber.rpt"_s);
    engine::LaidOutReport laid(report);
    QVERIFY(laid.pageCount() > 2);
    const QStringList months{u"janeiro"_s, u"fevereiro"_s, u"março"_s,
                             u"abril"_s,   u"maio"_s,      u"junho"_s};
    const QColor red(u"#c00000"_s);
    // Holds the amount beside "A transportar" on the page before. It starts as NaN, so a
    // "Transporte" on the first page would not match any parsed amount.
    double carried = std::nan("");
    int results = 0, negatives = 0, shaded = 0;
    bool addressWrapped = false;
    for (int p = 0; p < laid.pageCount(); ++p) {
        const pages::Page page = laid.page(p);
        for (const pages::DrawItem &d : page.items) {
            // Boxes with this fill come from shaded rows. More than 40 are required at the end.
            if (d.kind == pages::DrawItem::Kind::Box && d.fill == QColor(u"#f5f7fa"_s))
                ++shaded;
            if (d.kind != pages::DrawItem::Kind::Text)
                continue;
            // An address line that ends inside the address, not at its end.
            if (d.text.startsWith(u"Av. Beira-Mar Norte, 3000"_s) && !d.text.endsWith(u"000"_s))
                addressWrapped = true;
            // Any text that starts with "-" and parses as an amount must be drawn in red.
            if (d.text.startsWith(u'-') && !std::isnan(amount(d.text))) {
                ++negatives;
                QCOMPARE(d.color, red);
            }
            // Every "Transporte" must show exactly what the previous page's "A transportar"
            // showed.
            if (d.text == u"Transporte"_s) {
                const pages::DrawItem *value = amountBeside(page, d);
                QVERIFY(value);
                QCOMPARE(amount(value->text), carried);
            }
            if (d.text.startsWith(u"Resultado de "_s)) {
                // The third word of "Resultado de <month>" is looked up in `months`. An unknown
                // month gives -1 + 1 = 0, and the check fails.
                const int month = int(months.indexOf(d.text.section(u' ', 2, 2))) + 1;
                QVERIFY2(month > 0, qPrintable(d.text));
                const pages::DrawItem *value = amountBeside(page, d);
                QVERIFY(value);
                // Amounts are compared within half a cent, so printed rounding to two decimals
                // still matches the SQL sum.
                QVERIFY(std::abs(amount(value->text) - byMonth[month]) < 0.005);
                // A month's result is red exactly when its SQL sum is negative.
                QCOMPARE(value->color == red, byMonth[month] < 0);
                ++results;
            }
            if (d.text.startsWith(u"Saldo a receber em"_s)) {
                const pages::DrawItem *value = amountBeside(page, d);
                QVERIFY(value);
                // The closing balance must equal the sum of all six months from the database.
                QVERIFY(std::abs(amount(value->text) - total) < 0.005);
            }
        }
        // The page's "A transportar" is looked up after its items have been checked. The value
        // read here is therefore compared only with the next page's "Transporte".
        const auto forward = std::find_if(page.items.begin(), page.items.end(), [](const auto &d) {
            return d.text == u"A transportar"_s;
        });
        if (p + 1 < laid.pageCount()) {
            QVERIFY(forward != page.items.end());
            carried = amount(amountBeside(page, *forward)->text);
        } else {
            QVERIFY(forward == page.items.end()); // the last page carries nothing forward
        }
    }
    // Each of the six months must show its result exactly once across all pages.
    QCOMPARE(results, 6);
    // At least one month must be negative, so the red and not-red cases of the result check both
    // occur.
    QVERIFY(std::count_if(byMonth.begin(), byMonth.end(), [](auto m) { return m.second < 0; }) > 0);
    QVERIFY(negatives > 40); // payments and returns
    QVERIFY(shaded > 40);
    QVERIFY(addressWrapped);
}

// QTEST_MAIN supplies main(), creates the application object and runs every test slot. The moc
// include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_EngineFeatures)
#include "tst_engine_features.moc"
