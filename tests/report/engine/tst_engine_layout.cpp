/*
 * Tests for the report engine's layout, run under QTest. Each case builds a report definition as
 * JSON from the shared fixtures, writes it to a temporary directory and opens it through
 * engine::Application. It then attaches row sets and lays the report out into pages. Assertions
 * check page text, group entries, item rectangles, error numbers and descriptions, progress
 * callbacks and printer results. Most cases go through the fixture helpers; the others call
 * OpenReport, SetDataSource and LaidOutReport::layOut themselves, always in that order.
 */
#include "EngineTestSupport.h"
#include "LayoutFixtures.h"

#include "report/engine/ReportRun.h"

#include "report/engine/Application.h"
#include "report/engine/EngineError.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/RowSet.h"
#include "report/engine/formula/Interruption.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace enginetest;

// Each private slot is one QTest case; a slot with a _data partner runs once per row that partner
// adds.
class tst_EngineLayout : public QObject
{
    Q_OBJECT

private slots:
    void groupsTotalsAndPages();
    void everyRecordOnce();
    void repeatedGroupHeader();
    void keepGroupTogether();
    void newPageOptions_data();
    void newPageOptions();
    void subreportRowsInsideSection();
    void selectionSortAndParameter();
    void sortsEachKindOfValue_data();
    void sortsEachKindOfValue();
    void previousAndNextFollowTheReportOrder();
    void errors_data();
    void errors();
    void sectionsThatCannotBePlaced_data();
    void sectionsThatCannotBePlaced();
    void printerThatDoesNotExist();
    void printsOnAReadyPrinter();
    void printerThatCannotStartIsAFailedResult();
    void progressAndCancel();
    void interruptionStopsTheLayout_data();
    void interruptionStopsTheLayout();
};

void tst_EngineLayout::groupsTotalsAndPages()
{
    QTemporaryDir dir;
    // The base report fills the default row set, which has regions A and B. Later cases show B
    // starting at item 13, so A holds items 1 to 12 and B holds 13 to 20.
    const Laid laid = layOut(dir, baseReport());
    // 2 group headers + 20 details + 2 footers + report footer = 25 sections, 8 a page.
    QCOMPARE(laid.pages->pageCount(), 4);
    for (int i = 0; i < laid.texts.size(); ++i) {
        QVERIFY2(laid.texts[i].startsWith(QStringLiteral("Cabeçalho")), qPrintable(laid.texts[i]));
        // Page numbers in the text count from 1, so index i shows "Página i+1 de 4". The total is
        // only known after every page is placed.
        QVERIFY2(laid.texts[i].endsWith(QStringLiteral("Página %1 de 4").arg(i + 1)),
                 qPrintable(laid.texts[i]));
    }
    // Group A runs over a page break; its footer counts all twelve of its records.
    QCOMPARE(laid.texts.join(u'\n').count(QStringLiteral("Total A: 12")), 1);
    // The grand total checked below is the sum of the two group totals: 12 + 80 = 92.
    QCOMPARE(laid.texts.join(u'\n').count(QStringLiteral("Total B: 80")), 1);
    QCOMPARE(laid.texts.join(u'\n').count(QStringLiteral("Região A")), 1);
    QVERIFY(laid.texts.last().contains(QStringLiteral("Total geral: 92")));
    // Page indices from pageOf count from zero, so 1 means the second page. This agrees with
    // groups[1].pageIndex below.
    QCOMPARE(pageOf(laid.texts, QStringLiteral("Região B")), 1);

    // groups() yields one entry per group, with its title and the zero-based page where the group
    // starts.
    const QList<pages::GroupEntry> groups = laid.pages->groups();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].title, QStringLiteral("A"));
    QCOMPARE(groups[0].pageIndex, 0);
    QCOMPARE(groups[1].title, QStringLiteral("B"));
    QCOMPARE(groups[1].pageIndex, 1);

    // The page footer sits at the foot of every page, the same place on each.
    const pages::Page first = laid.pages->page(0);
    const pages::Page last = laid.pages->page(3);
    // Page geometry is given in twips and divided by 20, so page width 11906 becomes 595.3.
    QCOMPARE(first.size, QSizeF(11906 / 20.0, 5760 / 20.0));
    // The last item of a page is taken to be the page footer; it must sit at the same top on the
    // first and the last page.
    QCOMPARE(first.items.back().rect.top(), last.items.back().rect.top());
    QCOMPARE(first.items.back().rect.top(), (5760 - 720 - 400) / 20.0);
}

void tst_EngineLayout::everyRecordOnce()
{
    QTemporaryDir dir;
    const Laid laid = layOut(dir, baseReport());
    const QString all = laid.texts.join(u'\n');
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bitem %1\\b").arg(i))), 1);
}

void tst_EngineLayout::repeatedGroupHeader()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    // Replacing "groups" swaps the whole group list for a single group on {V.Regiao} with
    // repeatHeader set.
    definition[QStringLiteral("groups")] =
        QJsonArray{QJsonObject{{u"field"_s, u"{V.Regiao}"_s}, {u"repeatHeader"_s, true}}};
    const Laid laid = layOut(dir, definition);
    // Page 2 goes on with group A, so its header stands again under the page header.
    QVERIFY2(laid.texts[1].startsWith(QStringLiteral("Cabeçalho\nRegião A\nitem 8")),
             qPrintable(laid.texts[1]));
    // A repeated header is only drawn again; it must not add a second group entry.
    QCOMPARE(laid.pages->groups().size(), 2);
}

void tst_EngineLayout::keepGroupTogether()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    definition[QStringLiteral("groups")] =
        QJsonArray{QJsonObject{{u"field"_s, u"{V.Regiao}"_s}, {u"keepTogether"_s, true}}};
    // Only the columns of the default data are reused; the rows are replaced by a smaller set
    // built below.
    auto rows = sales();
    // Region A shrinks to 3 items and B to 5.
    auto small = std::make_shared<engine::RowSet>(rows->columns());
    for (int i = 0; i < 3; ++i)
        small->addRow({QStringLiteral("A"), QStringLiteral("item %1").arg(i + 1), 1.0});
    for (int i = 0; i < 5; ++i)
        small->addRow({QStringLiteral("B"), QStringLiteral("item %1").arg(i + 4), 10.0});
    const Laid laid = layOut(dir, definition, small);
    // A takes 5 sections of page 1; B needs 7 (header, 5 items, footer), more than the 3 left
    // there, but fits on a page of 8: it starts on page 2.
    QCOMPARE(pageOf(laid.texts, QStringLiteral("Região B")), 1);
    // Group A and its total stay together on the first page (index 0).
    QCOMPARE(pageOf(laid.texts, QStringLiteral("Total A: 3")), 0);
}

void tst_EngineLayout::newPageOptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("pageOfB");
    QTest::addColumn<int>("pages");
    // Columns: section kind, option name, expected zero-based page of "Região B", and expected
    // page count. Breaking before a header only moves B, but a break after each group footer also
    // moves the report footer, so that case has one page more.
    QTest::newRow("before group header") << u"groupHeader"_s << u"newPageBefore"_s << 2 << 4;
    QTest::newRow("after group footer") << u"groupFooter"_s << u"newPageAfter"_s << 2 << 5;
    QTest::newRow("none") << u""_s << u""_s << 1 << 4;
}

void tst_EngineLayout::newPageOptions()
{
    QFETCH(QString, kind);
    QFETCH(QString, option);
    QFETCH(int, pageOfB);
    QFETCH(int, pages);
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    // The "none" row leaves the sections as built, as the control case.
    if (!kind.isEmpty()) {
        // withSection sets the option to true on the section of the given kind and returns a new
        // array. The result must be stored back into the definition.
        definition[QStringLiteral("sections")] =
            withSection(definition.value(QStringLiteral("sections")).toArray(), kind, option, true);
    }
    const Laid laid = layOut(dir, definition);
    QCOMPARE(pageOf(laid.texts, QStringLiteral("Região B")), pageOfB);
    QCOMPARE(laid.pages->pageCount(), pages);
    // The first group header never leaves a page empty before it, nor the last footer after it.
    QVERIFY(laid.texts.first().contains(QStringLiteral("Região A")));
    QVERIFY(laid.texts.last().contains(QStringLiteral("Total geral")));
}

void tst_EngineLayout::subreportRowsInsideSection()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    QJsonArray sections = definition.value(QStringLiteral("sections")).toArray();
    // Index 1 of the base section list is the section given the region heading and the subreport
    // object here. It is taller (700) so that it has room for the subreport's rows.
    QJsonObject header = sections[1].toObject();
    header[QStringLiteral("height")] = 700;
    header[QStringLiteral("objects")] =
        QJsonArray{field(u"\"Região \" & {V.Regiao}"_s),
                   QJsonObject{{u"type"_s, u"subreport"_s},
                               {u"subreport"_s, u"Metas"_s},
                               {u"x"_s, 500},
                               {u"y"_s, 300},
                               {u"width"_s, 5000},
                               {u"height"_s, 400},
                               {u"links"_s, QJsonArray{QJsonObject{{u"main"_s, u"{V.Regiao}"_s},
                                                                   {u"sub"_s, u"{M.Regiao}"_s}}}}}};
    sections[1] = header;
    definition[QStringLiteral("sections")] = sections;
    definition[QStringLiteral("subreports")] = QJsonArray{
        QJsonObject{{u"name"_s, u"Metas"_s},
                    {u"tables"_s, QJsonArray{QJsonObject{{u"name"_s, u"M"_s}, {u"type"_s, 1}}}},
                    {u"sections"_s,
                     QJsonArray{section(u"details"_s,
                                        {field(u"\"Meta \" & {M.Regiao} & \" \" & {M.Mes}"_s)})}}}};
    // Built by hand instead of through layOut, because the subreport's table needs its own data
    // source before the layout runs.
    Laid laid;
    laid.report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), QJsonDocument(definition).toJson()));
    // Table items count from 1.
    laid.report->Database().Tables().Item(1)->SetDataSource(sales(), 3);
    auto goals = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{QStringLiteral("Regiao"), engine::RowSet::String},
                                      {QStringLiteral("Mes"), engine::RowSet::String}});
    // Goal rows are out of region order: B jan, A jan, B fev. Region A must get only "Meta A jan";
    // region B gets jan and then fev, in data order, for 3 goal lines in all.
    goals->addRow({QStringLiteral("B"), QStringLiteral("jan")});
    goals->addRow({QStringLiteral("A"), QStringLiteral("jan")});
    goals->addRow({QStringLiteral("B"), QStringLiteral("fev")});
    laid.report->OpenSubreport(QStringLiteral("Metas"))
        ->Database()
        .Tables()
        .Item(1)
        ->SetDataSource(goals, 3);
    const auto pages = engine::LaidOutReport::layOut(*laid.report);
    QString all;
    for (int i = 0; i < pages->pageCount(); ++i)
        all += pages->pageText(i) + u'\n';
    QVERIFY2(all.contains(QStringLiteral("Região A\nMeta A jan\nitem 1")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Região B\nMeta B jan\nMeta B fev\nitem 13")),
             qPrintable(all));
    // Every goal row is printed once, and only inside its own region's section.
    QCOMPARE(all.count(QStringLiteral("Meta ")), 3);
    // The subreport's rows sit inside the section: from the object's top, indented by its left.
    const pages::Page first = pages->page(0);
    const auto meta =
        std::find_if(first.items.begin(), first.items.end(),
                     [](const pages::DrawItem &d) { return d.text == u"Meta A jan"; });
    QVERIFY(meta != first.items.end());
    // The subreport's x of 500 and y of 300 are added to the position of the section that holds
    // it, then divided by 20 like all twips.
    QCOMPARE(meta->rect.left(), (720 + 500) / 20.0);
    QCOMPARE(meta->rect.top(), (720 + 400 + 300) / 20.0);
}

void tst_EngineLayout::selectionSortAndParameter()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    definition[QStringLiteral("parameters")] =
        QJsonArray{QJsonObject{{u"name"_s, u"Minimo"_s}, {u"type"_s, u"number"_s}}};
    definition[QStringLiteral("selection")] = QStringLiteral("{V.Valor} >= {?Minimo}");
    definition[QStringLiteral("sort")] =
        QJsonArray{QJsonObject{{u"field"_s, u"{V.Nome}"_s}, {u"order"_s, u"descending"_s}}};
    // Grouping is removed, and the loop below drops every section whose kind starts with "group",
    // so no group header or footer stays without a group.
    definition[QStringLiteral("groups")] = QJsonArray{};
    QJsonArray sections;
    for (const QJsonValue &s : definition.value(QStringLiteral("sections")).toArray()) {
        if (!s.toObject().value(QStringLiteral("kind")).toString().startsWith(u"group"))
            sections.append(s);
    }
    definition[QStringLiteral("sections")] = sections;
    const QString path =
        writeFile(dir, QStringLiteral("p.rpt"), QJsonDocument(definition).toJson());
    const auto report = engine::Application().OpenReport(path);
    report->Database().Tables().Item(1)->SetDataSource(sales(), 3);

    // The selection formula uses {?Minimo}, which has no value yet. The layout must fail with
    // MissingParameter and name the parameter.
    const ErrObject missing = errorOf([&] { engine::LaidOutReport::layOut(*report); });
    QCOMPARE(missing.Number, static_cast<std::int32_t>(engine::MissingParameter));
    QVERIFY(missing.Description.contains(QStringLiteral("{?Minimo}")));

    // With a minimum of 5, only region B rows (valued 10) pass. They are sorted by name,
    // descending, so item 20 comes first, and the grand total is 8 × 10 = 80.
    report->ParameterFields().Item(1)->SetCurrentValue(5);
    const auto pages = engine::LaidOutReport::layOut(*report);
    const QString first = pages->pageText(0);
    QVERIFY2(first.startsWith(QStringLiteral("Cabeçalho\nitem 20 10\nitem 19 10")),
             qPrintable(first));
    QVERIFY(pages->pageText(pages->pageCount() - 1).contains(QStringLiteral("Total geral: 80")));
}

// Sorting reduces each value once (numbers, days and moments to numbers, texts to collation
// keys); the order must be the one compareValues() gives, nulls first, ties in data order.
void tst_EngineLayout::sortsEachKindOfValue_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<bool>("descending");
    // Rows cover accents, case, a null and an exact duplicate ("banana" twice), so that collation,
    // null placement and tie order are all tested.
    const QVariantList texts{u"banana"_s,  u"Árvore"_s, u"abacaxi"_s, QVariant(),
                             u"Abacaxi"_s, u"ação"_s,   u"banana"_s,  u"acao"_s};
    QTest::newRow("texts with accents and case") << texts << false;
    QTest::newRow("texts, descending") << texts << true;
    // -0.0 and 0 compare as equal numbers, so their order must follow the data.
    QTest::newRow("numbers") << QVariantList{3.5, -2, QVariant(), 10, 3.5, 0, -0.0, 1e12} << false;
    QTest::newRow("days") << QVariantList{QDate(2024, 3, 1), QDate(2023, 12, 31), QVariant(),
                                          QDate(2024, 3, 1), QDate(1999, 1, 1)}
                          << false;
    QTest::newRow("moments") << QVariantList{QDateTime(QDate(2024, 1, 1), QTime(10, 0)),
                                             QDateTime(QDate(2024, 1, 1), QTime(9, 59, 59)),
                                             QVariant(), QDateTime(QDate(2023, 6, 1), QTime(23, 0))}
                             << true;
    // Texts, numbers, a date and a null in one column. The expected order is whatever
    // compareValues gives across kinds.
    QTest::newRow("mixed kinds") << QVariantList{u"10"_s,    2, QDate(2024, 1, 1),
                                                 QVariant(), 1, u"abc"_s}
                                 << false;
}

void tst_EngineLayout::sortsEachKindOfValue()
{
    QFETCH(QVariantList, keys);
    QFETCH(bool, descending);
    auto rows = std::make_shared<engine::RowSet>(QList<engine::RowSet::Column>{
        {u"Nome"_s, engine::RowSet::String}, {u"Chave"_s, engine::RowSet::String}});
    // Each row's name records its position in keys, so the printed names show where each key went.
    for (int i = 0; i < keys.size(); ++i)
        rows->addRow({u"r%1"_s.arg(i), keys[i]});
    QJsonObject definition = baseReport();
    definition[u"groups"_s] = QJsonArray{};
    definition[u"sort"_s] = QJsonArray{QJsonObject{
        {u"field"_s, u"{V.Chave}"_s}, {u"order"_s, descending ? u"descending"_s : u"ascending"_s}}};
    // A single details section, so each printed line is exactly one row name.
    definition[u"sections"_s] = QJsonArray{section(u"details"_s, {field(u"{V.Nome}"_s)})};
    QTemporaryDir dir;
    const Laid laid = layOut(dir, definition, rows);

    std::vector<int> expected(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        expected[i] = i;
    // The expected order comes from stable_sort over the indices with compareValues as the order.
    // For descending the test flips the comparison rather than reversing the list, so equal keys
    // still come out in data order.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = engine::ReportRun::compareValues(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    QStringList wanted;
    for (int i : expected)
        wanted << u"r%1"_s.arg(i);
    // Pages are joined and split again into lines, so page breaks do not matter to the comparison.
    QCOMPARE(laid.texts.join(u'\n').split(u'\n'), wanted);
}

// Neighbours are those of the selected and sorted records, not of the data's order.
void tst_EngineLayout::previousAndNextFollowTheReportOrder()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    definition[QStringLiteral("selection")] = QStringLiteral("{V.Valor} >= 5");
    definition[QStringLiteral("sort")] =
        QJsonArray{QJsonObject{{u"field"_s, u"{V.Nome}"_s}, {u"order"_s, u"descending"_s}}};
    definition[QStringLiteral("groups")] = QJsonArray{};
    // Previous and Next of the first and last record are null. IIf prints "[início]" or "[fim]"
    // instead, which makes the ends of the sequence visible.
    const QString neighbours =
        u"IIf(PreviousIsNull({V.Nome}), '[início]', Previous({V.Nome})) & ' > ' & {V.Nome} "
        u"& ' > ' & IIf(NextIsNull({V.Nome}), '[fim]', Next({V.Nome}))"_s;
    QJsonArray sections;
    for (const QJsonValue &s : definition.value(QStringLiteral("sections")).toArray()) {
        const QString kind = s.toObject().value(QStringLiteral("kind")).toString();
        if (kind == u"details")
            sections.append(section(kind, {field(neighbours, 0, 9000)}));
        else if (!kind.startsWith(u"group"))
            sections.append(s);
    }
    definition[QStringLiteral("sections")] = sections;
    const QString all = layOut(dir, definition).texts.join(u'\n');
    // Selection keeps items 13 to 20 and sorts them by name descending. Item 20 therefore has no
    // previous and item 13 no next, whatever their order in the data.
    QVERIFY2(all.contains(u"[início] > item 20 > item 19\n"_s), qPrintable(all));
    QVERIFY2(all.contains(u"item 18 > item 17 > item 16"_s), qPrintable(all));
    QVERIFY2(all.contains(u"item 14 > item 13 > [fim]"_s), qPrintable(all));
    // Item 12 belongs to region A, valued below 5, so it never appears, not even as a neighbour.
    QVERIFY2(!all.contains(u"item 12"_s), qPrintable(all));
}

void tst_EngineLayout::errors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    // Columns: formula placed in the details section, expected error number, and a text the
    // description must contain.
    QTest::newRow("unknown field")
        << u"{V.Nada}"_s << int(engine::FormulaEvaluation) << u"{V.Nada}"_s;
    QTest::newRow("unknown table")
        << u"{X.Nome}"_s << int(engine::FormulaEvaluation) << u"tabela"_s;
    // {@Ciclo} adds 1 to {@Outra}, which reads {@Ciclo} back. The formulas set in the test body
    // form this cycle.
    QTest::newRow("cycle") << u"{@Ciclo}"_s << int(engine::FormulaEvaluation) << u"ciclo"_s;
    // Sum with a second argument names a group field, but this report has no group on {V.Nome}.
    QTest::newRow("summary by a field with no group")
        << u"Sum({V.Valor}, {V.Nome})"_s << int(engine::FormulaEvaluation) << u"não tem grupo"_s;
}

void tst_EngineLayout::errors()
{
    QFETCH(QString, formula);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    // Both formulas are defined in every row; only the cycle row places one of them on the page.
    definition[QStringLiteral("formulas")] =
        QJsonArray{QJsonObject{{u"name"_s, u"Ciclo"_s}, {u"text"_s, u"{@Outra} + 1"_s}},
                   QJsonObject{{u"name"_s, u"Outra"_s}, {u"text"_s, u"{@Ciclo}"_s}}};
    definition[QStringLiteral("sections")] =
        withSection(definition.value(QStringLiteral("sections")).toArray(),
                    QStringLiteral("details"), u"objects"_s, QJsonArray{field(formula)});
    // The failure may come from opening or laying out. Only the error's number and text are
    // checked.
    const ErrObject err = errorOf([&] { layOut(dir, definition); });
    QCOMPARE(err.Number, number);
    QVERIFY2(err.Description.contains(expected), qPrintable(err.Description));
}

void tst_EngineLayout::sectionsThatCannotBePlaced_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    // Each fits between the page header and footer, so the report opens; placed where the
    // layout must put it, it does not fit, and no new page would change that.
    QTest::newRow("detail under a repeated group header")
        << u"details"_s
        << u"A seção 'Detalhe' não cabe na página 2: precisa de 3300 twips e só restam 3120 twips"_s;
    // The report header holds a subreport row that is taller than any page can hold.
    QTest::newRow("subreport in the report header, longer than the page")
        << u"reportHeader"_s
        << u"Uma linha do sub-relatório 'Notas' (na seção 'Abertura') não cabe na página 1"_s;
}

void tst_EngineLayout::sectionsThatCannotBePlaced()
{
    QFETCH(QString, where);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    QJsonArray sections = definition.value(QStringLiteral("sections")).toArray();
    if (where == u"details") {
        definition[QStringLiteral("groups")] =
            QJsonArray{QJsonObject{{u"field"_s, u"{V.Regiao}"_s}, {u"repeatHeader"_s, true}}};
        // The details section is made 3300 twips tall and named "Detalhe", the name the message
        // must quote.
        sections = withSection(sections, u"details"_s, u"height"_s, 3300);
        sections = withSection(sections, u"details"_s, u"name"_s, u"Detalhe"_s);
    } else {
        sections.append(
            QJsonObject{{u"kind"_s, u"reportHeader"_s},
                        {u"name"_s, u"Abertura"_s},
                        {u"height"_s, 400},
                        {u"objects"_s, QJsonArray{QJsonObject{{u"type"_s, u"subreport"_s},
                                                              {u"subreport"_s, u"Notas"_s},
                                                              {u"width"_s, 5000}}}}});
        definition[QStringLiteral("subreports")] = QJsonArray{QJsonObject{
            {u"name"_s, u"Notas"_s},
            {u"tables"_s, QJsonArray{QJsonObject{{u"name"_s, u"V"_s}, {u"type"_s, 1}}}},
            {u"sections"_s, QJsonArray{section(u"details"_s, {field(u"{V.Nome}"_s)})}}}};
    }
    definition[QStringLiteral("sections")] = sections;
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), QJsonDocument(definition).toJson()));
    report->Database().Tables().Item(1)->SetDataSource(sales(), 3);
    // Only the report-header case has the "Notas" subreport, so only then does it get data.
    if (where != u"details")
        report->OpenSubreport(u"Notas"_s)->Database().Tables().Item(1)->SetDataSource(sales(), 3);
    const ErrObject err = errorOf([&] { engine::LaidOutReport::layOut(*report); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::PageOverflow));
    // The description must start with the expected text; any further detail after it is not
    // checked.
    QVERIFY2(err.Description.startsWith(expected), qPrintable(err.Description));
}

void tst_EngineLayout::printerThatDoesNotExist()
{
    QTemporaryDir dir;
    const Laid laid = layOut(dir, baseReport());
    // Selecting a printer that does not exist succeeds here; the failure must come from PrintOut
    // as a PrintError naming the printer.
    laid.report->SelectPrinter(u"winspool"_s, u"Impressora que não existe"_s, u"LPT1:"_s);
    const ErrObject err = errorOf([&] { laid.report->PrintOut(false); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::PrintError));
    QVERIFY2(err.Description.contains(u"Impressora que não existe"_s), qPrintable(err.Description));
}

// The engine prints on a printer the caller has set up; it opens no dialog of its own.
void tst_EngineLayout::printsOnAReadyPrinter()
{
    QTemporaryDir dir;
    const Laid laid = layOut(dir, baseReport());
    // A PDF output file stands in for a real device. The first five bytes of the written file must
    // be the PDF signature.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"impresso.pdf"_s));
    const pages::ExportResult result = laid.report->print(printer);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // Every laid-out page must be sent to the printer.
    QCOMPARE(result.pagesWritten, laid.pages->pageCount());
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

void tst_EngineLayout::printerThatCannotStartIsAFailedResult()
{
    QTemporaryDir dir;
    const Laid laid = layOut(dir, baseReport());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The output folder is never created, so the printer cannot start.
    printer.setOutputFileName(dir.filePath(u"pasta que não existe/impresso.pdf"_s));
    pages::ExportResult result;
    const ErrObject err = errorOf([&] { result = laid.report->print(printer); });
    // The test expects err.Number 0 while result.failed(), so this failure comes back in the
    // ExportResult, not as an error.
    QCOMPARE(err.Number, 0);
    QVERIFY(result.failed());
    QCOMPARE(result.error, u"Não foi possível iniciar a impressão."_s);
}

void tst_EngineLayout::progressAndCancel()
{
    QTemporaryDir dir;
    auto many = std::make_shared<engine::RowSet>(sales()->columns());
    // 5000 rows, half per region, make the layout long enough for several progress calls.
    for (int i = 0; i < 5000; ++i)
        many->addRow({i < 2500 ? QStringLiteral("A") : QStringLiteral("B"),
                      QStringLiteral("item %1").arg(i), 1.0});
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), QJsonDocument(baseReport()).toJson()));
    report->Database().Tables().Item(1)->SetDataSource(many, 3);

    // The total page count takes a counting pass first: progress runs through both passes.
    QList<int> seen;
    // The callback gets a percentage and returns true to go on.
    engine::LaidOutReport whole(report, nullptr, [&](int percent) {
        seen << percent;
        return true;
    });
    QVERIFY(whole.pageCount() > 1);
    QVERIFY(!seen.isEmpty());
    // Percentages must never go down, even as the layout passes from counting pages to placing
    // them, and must stay above 0 and at most 100.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(seen.first() > 0 && seen.last() <= 100);

    const ErrObject err = errorOf(
        [&] { engine::LaidOutReport cancelled(report, nullptr, [](int) { return false; }); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::Cancelled));
    QCOMPARE(err.Source, engine::errorSource());
}

void tst_EngineLayout::interruptionStopsTheLayout_data()
{
    QTest::addColumn<QJsonObject>("definition");
    QTest::addColumn<bool>("flagSet"); // else its poll answers stop
    // Columns: definition to lay out, and whether the stop flag starts set.
    QTest::newRow("poll answers stop while formulas run") << baseReport() << false;
    // Nothing but texts: no formula is evaluated, the records are still placed one by one.
    QJsonObject plain = baseReport();
    plain.remove(u"groups"_s);
    // Replaces every section with a single details section holding only literal text, so only
    // record placement can notice the interruption.
    plain.insert(u"sections"_s, QJsonArray{section(u"details"_s, {text(u"Linha"_s)})});
    QTest::newRow("flag set, no formulas") << plain << true;
}

void tst_EngineLayout::interruptionStopsTheLayout()
{
    QFETCH(QJsonObject, definition);
    QFETCH(bool, flagSet);
    QTemporaryDir dir;
    const auto report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), QJsonDocument(definition).toJson()));
    report->Database().Tables().Item(1)->SetDataSource(sales(), 3);
    std::atomic<bool> stop{flagSet};
    // The Interruption lives in the lambda's optional, so it is gone before the second layOut
    // below.
    const ErrObject err = errorOf([&] {
        std::optional<engine::Interruption> interruption;
        if (flagSet)
            interruption.emplace(stop);
        else
            interruption.emplace(stop, [] { return false; });
        engine::LaidOutReport::layOut(*report);
    });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::Cancelled));
    // With no Interruption left, the same report lays out again and yields pages.
    QVERIFY(engine::LaidOutReport::layOut(*report)->pageCount() > 0); // no scope: done as before
}

QTEST_MAIN(tst_EngineLayout)
#include "tst_engine_layout.moc"
