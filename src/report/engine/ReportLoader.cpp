/*
 * Loads a report definition from a JSON file and builds a Report and its subreports from it,
 * checking every key, name and formula as it reads. ReportLoader::load checks the path and the
 * file size, then hands the bytes to parse. parse rejects text that starts with a fixed binary
 * signature and turns a JSON syntax error into a message with line and column. It then gives the
 * root object to Loader::load, which reads the page setup, then each subreport's body, then the
 * main body. checkSectionsFit runs last over the sections that Loader gathered in m_sections
 * during those reads. Every problem is reported through JsonNode::fail or raise, each with an
 * engine error code.
 */
#include "ReportLoader.h"

#include "EngineError.h"
#include "JsonNode.h"
#include "Report.h"
#include "ReportObjectReader.h"
#include "SectionOrder.h"
#include "SqlStatement.h"
#include "formula/Formula.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace engine
{

namespace
{

// Gives a Portuguese phrase for each QJsonParseError code; parse puts it at the end of its
// malformed-definition message. NoError, and any code not listed, fall through to the generic
// syntax-error text.
QString parseErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("um objeto não foi fechado com '}'");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("falta ':' depois do nome da chave");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("uma lista não foi fechada com ']'");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("falta ',' entre dois valores");
    case QJsonParseError::IllegalValue: return QStringLiteral("valor inválido");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("o texto termina no meio de um número");
    case QJsonParseError::IllegalNumber: return QStringLiteral("número inválido");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("sequência de escape inválida");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("texto que não está em UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("um texto não foi fechado com aspas");
    case QJsonParseError::MissingObject:
        return QStringLiteral("esperava um valor ou um objeto aqui (há uma vírgula sobrando?)");
    case QJsonParseError::DeepNesting: return QStringLiteral("aninhamento profundo demais");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("documento grande demais");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("há texto depois do fim da definição");
    case QJsonParseError::NoError: break;
    }
    return QStringLiteral("erro de sintaxe");
}

// Scans the items in order and returns the first one whose Name() equals `name` ignoring case, or
// null. readBody calls it only after the exact-name find has failed, so a hit means a name that
// differs only in letter case.
template <typename T>
std::shared_ptr<T> findIgnoringCase(const Collection<T> &items, const QString &name)
{
    for (const auto &item : items) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// A builder used once per parse. It copies the file name and folder into every Report it makes.
// Across all its readBody calls it gathers the sections of the subreports and of the main report
// in m_sections, so checkSectionsFit can see all of them at the end.
class Loader
{
public:
    Loader(QString fileName, QString folder)
        : m_file(std::move(fileName)), m_folder(std::move(folder))
    {
    }

    // Subreports are read before the main body, so the main body's objects are read with the
    // complete subreport list. Each subreport body gets an empty list instead.
    std::shared_ptr<Report> load(const QJsonObject &root)
    {
        const JsonNode node(m_file, root, QString());
        node.allowOnly({"format", "version", "title", "page", "tables", "links", "selection",
                        "sort", "groups", "formulas", "parameters", "sections", "subreports"});
        // A missing format key is accepted; only a non-empty, different string fails.
        const QString format = node.string("format");
        if (!format.isEmpty() && format != u"zvprelo-report")
            node.fail(QStringLiteral("o formato '%1' não é conhecido (use \"zvprelo-report\")")
                          .arg(format));
        // A missing version counts as 1.
        if (node.number("version", 1) != 1)
            node.fail(QStringLiteral("só a versão 1 do formato é conhecida"));
        auto report = std::make_shared<Report>();
        report->m_fileName = m_file;
        report->m_folder = m_folder;
        report->m_title = node.string("title");
        readPage(node.child("page"), report->m_page);

        for (const JsonNode &sub : node.list("subreports")) {
            sub.allowOnly({"name", "tables", "links", "selection", "sort", "groups", "formulas",
                           "parameters", "sections"});
            auto subreport = std::make_shared<Report>();
            subreport->m_name = sub.requiredString("name");
            // Subreport names are compared exactly here, so names that differ only in case are
            // both accepted.
            if (findSubreport(report->m_subreports, subreport->m_name))
                sub.fail(QStringLiteral("já existe um sub-relatório com o nome '%1'")
                             .arg(subreport->m_name));
            subreport->m_fileName = m_file;
            subreport->m_folder = m_folder;
            // A subreport takes the main page setup, so its section heights are checked against
            // the main page.
            subreport->m_page = report->m_page;
            readBody(sub, *subreport, {});
            report->m_subreports.push_back(subreport);
        }
        readBody(node, *report, report->m_subreports);
        // Runs after every body has been read, because m_sections must hold the subreports'
        // sections as well as the main ones.
        checkSectionsFit(*report);
        return report;
    }

private:
    static std::shared_ptr<Report> findSubreport(const std::vector<std::shared_ptr<Report>> &list,
                                                 const QString &name)
    {
        for (const auto &sub : list) {
            if (sub->m_name == name)
                return sub;
        }
        return nullptr;
    }

    // All sizes are in twips, 1440 to the inch. Explicit width and height override the named size,
    // and the named size defaults to A4. Example: "size": "A4" with "orientation": "landscape"
    // gives 11906×16838, and since the width is smaller it is transposed to 16838×11906.
    void readPage(const JsonNode &node, PageSetup &page)
    {
        node.allowOnly({"size", "width", "height", "orientation", "margins"});
        const QSizeF size = node.choice<QSizeF>("size",
                                                {{"A4", QSizeF(11906, 16838)},
                                                 {"A5", QSizeF(8391, 11906)},
                                                 {"Letter", QSizeF(12240, 15840)},
                                                 {"Legal", QSizeF(12240, 20160)}},
                                                QSizeF(11906, 16838));
        page.size = QSizeF(node.twips("width", int(size.width())),
                           node.twips("height", int(size.height())));
        page.landscape =
            node.choice<bool>("orientation", {{"portrait", false}, {"landscape", true}}, false);
        // Transposes only when the page is taller than wide, so an explicit size that is already
        // wide is not flipped back.
        if (page.landscape && page.size.width() < page.size.height())
            page.size.transpose();
        const JsonNode margins = node.child("margins");
        margins.allowOnly({"left", "top", "right", "bottom"});
        // Each margin defaults to 720 twips, half an inch.
        page.margins = QMarginsF(margins.twips("left", 720), margins.twips("top", 720),
                                 margins.twips("right", 720), margins.twips("bottom", 720));
        if (page.size.width() < 1440 || page.size.height() < 1440)
            node.fail(QStringLiteral(
                "a página deve ter pelo menos 1440 twips (uma polegada) de cada lado"));
        // At least 720 twips must remain between the margins on each axis. Example: on portrait
        // A4, which is 11906 wide, a left plus right margin of 11186 or more fails.
        if (page.margins.left() + page.margins.right() >= page.size.width() - 720 ||
            page.margins.top() + page.margins.bottom() >= page.size.height() - 720)
            node.fail(QStringLiteral("as margens não deixam espaço para o conteúdo da página"));
    }

    // Parses the text only to check it and then discards the result. The node is not used, so a
    // formula error names the formula given in `name`, not the JSON path.
    void checkFormula(const JsonNode &node, const QString &name, const QString &text)
    {
        Q_UNUSED(node)
        // Raises FormulaSyntax naming the formula and the position.
        Formula::parse(name, text).checkNames();
    }

    // Tables, links, selection, sorts, groups, formulas and parameters are read before the
    // sections. A section's group number and its formulas can then be checked against a complete
    // report.
    void readBody(const JsonNode &node, Report &report,
                  const std::vector<std::shared_ptr<Report>> &subreports)
    {
        for (const JsonNode &t : node.list("tables", true)) {
            t.allowOnly({"name", "type", "location", "table", "query"});
            const QString name = t.requiredString("name");
            // Table names must be unique by exact comparison.
            if (report.Database().Tables().find(name))
                t.fail(QStringLiteral("já existe uma tabela com o nome '%1'").arg(name));
            const int type = t.integer("type", DatabaseTable::DatabaseTableType);
            // The database table name defaults to the report's own name for the table.
            const QString table = t.string("table", name);
            const QString query = t.string("query");
            // Drivers run only the first of several statements, or fail with no useful text.
            if (!query.isEmpty() && !singleSqlStatement(query))
                t.fail(QStringLiteral(
                           "a consulta da tabela '%1' tem mais de um comando: só é permitido um "
                           "único comando SELECT (um ';' só pode vir no fim)")
                           .arg(name));
            report.Database().Tables().append(
                std::make_shared<DatabaseTable>(name, type, t.string("location"), table, query));
        }
        // Rejects a tables list that is present but empty.
        if (report.Database().Tables().Count() == 0)
            node.fail(QStringLiteral("o relatório precisa de pelo menos uma tabela em 'tables'"));
        // Both ends of a link must name tables declared under "tables". Those are all read by this
        // point, whatever order the keys have in the JSON.
        for (const JsonNode &l : node.list("links")) {
            l.allowOnly({"from", "to"});
            TableLink link;
            splitField(l, l.requiredString("from"), link.fromTable, link.fromField);
            splitField(l, l.requiredString("to"), link.toTable, link.toField);
            for (const QString &table : {link.fromTable, link.toTable}) {
                if (!report.Database().Tables().find(table))
                    l.fail(QStringLiteral("a tabela '%1' não está em 'tables'").arg(table));
            }
            report.m_links.push_back(link);
        }
        // An empty selection means no selection formula, so only a non-empty one is parsed.
        report.m_selection = node.string("selection");
        if (!report.m_selection.isEmpty())
            checkFormula(node, QStringLiteral("seleção de registros"), report.m_selection);
        // A sort field is formula text and is checked as one; false stands for ascending.
        for (const JsonNode &s : node.list("sort")) {
            s.allowOnly({"field", "order"});
            SortField sort{
                s.requiredString("field"),
                s.choice<bool>("order", {{"ascending", false}, {"descending", true}}, false)};
            checkFormula(s, QStringLiteral("ordenação"), sort.field);
            report.m_sorts.push_back(sort);
        }
        // A group's position in this list, counted from 1, is the number that group header and
        // group footer sections give in "group".
        for (const JsonNode &g : node.list("groups")) {
            g.allowOnly({"field", "order", "keepTogether", "repeatHeader", "by", "sortBy", "top",
                         "others"});
            GroupDefinition group;
            group.field = g.requiredString("field");
            using I = GroupDefinition::Interval;
            group.by = g.choice<I>("by",
                                   {{"day", I::Day},
                                    {"week", I::Week},
                                    {"month", I::Month},
                                    {"quarter", I::Quarter},
                                    {"year", I::Year}},
                                   I::None);
            group.descending =
                g.choice<bool>("order", {{"ascending", false}, {"descending", true}}, false);
            group.keepTogether = g.boolean("keepTogether", false);
            group.repeatHeader = g.boolean("repeatHeader", false);
            checkFormula(g, QStringLiteral("grupo"), group.field);
            if (g.has("sortBy")) {
                const JsonNode s = g.child("sortBy");
                s.allowOnly({"function", "field", "order"});
                group.sortBy = GroupDefinition::Order{
                    readSummaryFunction(s, "function"), s.requiredString("field"),
                    s.choice<bool>("order", {{"ascending", false}, {"descending", true}}, false)};
                checkFormula(s, QStringLiteral("ordem dos grupos"), group.sortBy->field);
            }
            // Without a "top" key, top stays 0, meaning no limit. When the key is present it must
            // be at least 1, so "top": 0 fails.
            group.top = g.integer("top", 0);
            if (g.has("top") && group.top < 1)
                g.fail(QStringLiteral("a chave 'top' deve ser um número inteiro a partir de 1"));
            group.others = g.string("others");
            // "others" needs a non-empty text and a top limit to apply to.
            if (g.has("others") && (group.others.isEmpty() || group.top == 0))
                g.fail(QStringLiteral("a chave 'others' dá o nome do grupo que reúne os que "
                                      "ficam fora de 'top': deve ser um texto e vir com 'top'"));
            report.m_groups.push_back(group);
        }
        for (const JsonNode &f : node.list("formulas")) {
            f.allowOnly({"name", "text"});
            const QString name = f.requiredString("name");
            // The exact duplicate is checked first, so the case-insensitive check below can only
            // find a name that differs in case alone.
            if (report.FormulaFields().find(name))
                f.fail(QStringLiteral("já existe uma fórmula com o nome '%1'").arg(name));
            // References find formulas without regard to case, so one of the two could never be
            // read.
            if (const auto other = findIgnoringCase(report.FormulaFields(), name))
                f.fail(QStringLiteral(
                           "os nomes das fórmulas '%1' e '%2' diferem só em maiúsculas e "
                           "minúsculas, que {@Nome} não distingue; dê outro nome a uma delas")
                           .arg(other->Name(), name));
            const QString text = f.string("text", QString(), true);
            // The formula is checked under its name prefixed with '@'.
            checkFormula(f, u'@' + name, text);
            report.FormulaFields().append(std::make_shared<FormulaFieldDefinition>(name, text));
        }
        for (const JsonNode &p : node.list("parameters")) {
            p.allowOnly({"name", "type", "prompt", "default"});
            const QString name = p.requiredString("name");
            if (report.ParameterFields().find(name))
                p.fail(QStringLiteral("já existe um parâmetro com o nome '%1'").arg(name));
            if (const auto other = findIgnoringCase(report.ParameterFields(), name))
                p.fail(QStringLiteral(
                           "os nomes dos parâmetros '%1' e '%2' diferem só em maiúsculas e "
                           "minúsculas, que {?Nome} não distingue; dê outro nome a um deles")
                           .arg(other->Name(), name));
            using VT = ParameterFieldDefinition::ValueType;
            const VT type = p.choice<VT>("type",
                                         {{"string", VT::String},
                                          {"number", VT::Number},
                                          {"currency", VT::Currency},
                                          {"date", VT::Date},
                                          {"dateTime", VT::DateTime},
                                          {"boolean", VT::Boolean}},
                                         VT::String);
            // The fallback stays an invalid QVariant when "default" is missing or null. When
            // convert returns an invalid value, the given default does not fit the declared type.
            QVariant fallback;
            if (p.has("default") && !p.value("default").isNull()) {
                fallback = ParameterFieldDefinition::convert(p.value("default").toVariant(), type);
                if (!fallback.isValid())
                    p.fail(QStringLiteral("o valor padrão não serve para um parâmetro do tipo %1")
                               .arg(ParameterFieldDefinition::typeName(type)));
            }
            report.ParameterFields().append(std::make_shared<ParameterFieldDefinition>(
                name, type, p.string("prompt"), fallback));
        }
        // m_sections keeps raw pointers taken before sorting. SectionOrder::sort reorders the
        // shared_ptrs, not the Section objects, so those pointers stay valid.
        std::vector<std::shared_ptr<Section>> sections;
        for (const JsonNode &s : node.list("sections", true)) {
            sections.push_back(readSection(s, report, subreports));
            m_sections.push_back({s, sections.back().get()});
        }
        SectionOrder::sort(sections);
        // Numbers that stay with each section and object while the report is open: a run
        // finds their formulas by them.
        int objects = 0;
        // A section's id is its position after sorting. Object ids run on across all sections of
        // this report and start again at 0 for each report. Example: sections with 2 and 3 objects
        // give ids 0–1 and 2–4.
        for (std::size_t i = 0; i < sections.size(); ++i) {
            sections[i]->m_id = static_cast<int>(i);
            for (const auto &object : sections[i]->ReportObjects())
                object->m_id = objects++;
            report.Sections().append(sections[i]);
        }
    }

    // Splits at the first dot and rejects text with no dot, a dot first, or a dot last. Example:
    // "Pedidos.Cliente.Id" gives table "Pedidos" and field "Cliente.Id".
    void splitField(const JsonNode &node, const QString &text, QString &table, QString &field)
    {
        const qsizetype dot = text.indexOf(u'.');
        if (dot <= 0 || dot == text.size() - 1)
            node.fail(QStringLiteral("'%1' deve ter a forma Tabela.Campo").arg(text));
        table = text.left(dot);
        field = text.mid(dot + 1);
    }

    // The kind key is read with the required flag. Group sections must give a group number from 1
    // to the number of groups read for this report.
    std::shared_ptr<Section> readSection(const JsonNode &node, Report &report,
                                         const std::vector<std::shared_ptr<Report>> &subreports)
    {
        node.allowOnly({"kind", "group", "name", "height", "suppress", "suppressWhen",
                        "newPageBefore", "newPageAfter", "keepTogether", "background", "conditions",
                        "objects"});
        using A = Section::Area;
        auto section = std::make_shared<Section>();
        section->m_area = node.choice<A>("kind",
                                         {{"reportHeader", A::ReportHeader},
                                          {"pageHeader", A::PageHeader},
                                          {"groupHeader", A::GroupHeader},
                                          {"details", A::Details},
                                          {"groupFooter", A::GroupFooter},
                                          {"reportFooter", A::ReportFooter},
                                          {"pageFooter", A::PageFooter}},
                                         A::Details, true);
        if (section->m_area == A::GroupHeader || section->m_area == A::GroupFooter) {
            section->m_group = node.integer("group", 0, true);
            if (section->m_group < 1 || section->m_group > static_cast<int>(report.m_groups.size()))
                node.fail(QStringLiteral("o grupo %1 não existe (o relatório tem %2 grupo(s), "
                                         "numerados a partir de 1)")
                              .arg(section->m_group)
                              .arg(report.m_groups.size()));
        }
        // The name defaults to the node's JSON path; checkSectionsFit compares the two to word its
        // message.
        section->m_name = node.string("name", node.path());
        section->m_height = node.twips("height", 0, true);
        section->m_suppress = node.boolean("suppress", false);
        section->m_suppressWhen = node.string("suppressWhen");
        if (!section->m_suppressWhen.isEmpty())
            checkFormula(node, section->m_name, section->m_suppressWhen);
        section->m_newPageBefore = node.boolean("newPageBefore", false);
        section->m_newPageAfter = node.boolean("newPageAfter", false);
        // Sections default to keepTogether true, while groups default to false.
        section->m_keepTogether = node.boolean("keepTogether", true);
        section->m_background = node.color("background", QColor());
        for (const JsonNode &c : node.list("conditions")) {
            c.allowOnly({"when", "background"});
            SectionCondition condition{c.requiredString("when"), c.color("background", QColor())};
            checkFormula(c, section->m_name, condition.when);
            section->m_conditions.push_back(std::move(condition));
        }
        // The usable height is the page height minus the top and bottom margins. Example: portrait
        // A4 with 720-twip margins gives 16838 − 1440 = 15398, so a page band may be up to 5132
        // twips and fails at 5133.
        const double usable = report.m_page.size.height() - report.m_page.margins.top() -
                              report.m_page.margins.bottom();
        if ((section->m_area == A::PageHeader || section->m_area == A::PageFooter) &&
            section->m_height > usable / 3)
            node.fail(QStringLiteral(
                "um cabeçalho ou rodapé de página não pode passar de um terço da altura útil"));
        if (section->m_height > usable)
            node.fail(QStringLiteral("a seção é mais alta que a área útil da página (%1 twips)")
                          .arg(usable));
        const bool pageBand = section->m_area == A::PageHeader || section->m_area == A::PageFooter;
        // Each object is read with the subreport list passed to this body, which is empty inside a
        // subreport.
        for (const JsonNode &o : node.list("objects")) {
            auto object = readReportObject(o, report, subreports);
            // A page band has a fixed height on every page: the subreport's lines would run off it.
            if (pageBand && object->Kind() == ReportObject::Subreport)
                o.fail(
                    QStringLiteral(
                        "o sub-relatório '%1' não pode ficar em um cabeçalho ou rodapé de página, "
                        "porque suas linhas não passam para a página seguinte; coloque-o em outra "
                        "seção")
                        .arg(object->SubreportName()));
            section->ReportObjects().append(std::move(object));
        }
        return section;
    }

    // A section placed on a new page because it does not fit on this one must fit there,
    // between the page header and the page footer, or no page would ever hold it. Subreport
    // sections are laid out on the main report's pages.
    void checkSectionsFit(const Report &report) const
    {
        using A = Section::Area;
        const PageSetup &page = report.m_page;
        // The usable height is truncated to whole twips.
        const int usable = int(page.size.height() - page.margins.top() - page.margins.bottom());
        int header = 0;
        int footer = 0;
        // Header and footer heights come from this report, the main one. They are summed over the
        // unsuppressed page bands, because several page headers stack on each page.
        for (const auto &section : report.Sections()) {
            if (!section->m_suppress && section->m_area == A::PageHeader)
                header += section->m_height;
            else if (!section->m_suppress && section->m_area == A::PageFooter)
                footer += section->m_height;
        }
        // Example: a usable height of 15398, a 1000-twip header and a 500-twip footer leave 13898,
        // so a 14000-twip details section fails.
        const int room = usable - header - footer;
        // Covers the subreports' sections as well as the main ones. Suppressed sections and page
        // bands are skipped, since readSection already limits each page band to a third of the
        // usable height.
        for (const auto &[node, section] : m_sections) {
            if (section->m_suppress || section->m_area == A::PageHeader ||
                section->m_area == A::PageFooter || section->m_height <= room)
                continue;
            // A section still named by its default JSON path is called just "a seção"; a named
            // section is quoted by its name.
            const QString which = section->m_name == node.path()
                                      ? QStringLiteral("a seção")
                                      : QStringLiteral("a seção '%1'").arg(section->m_name);
            node.fail(
                QStringLiteral("%1 tem %2 twips de altura, mas entre o cabeçalho e o rodapé de "
                               "página só cabem %3 twips (%4 de altura útil, menos %5 do "
                               "cabeçalho e %6 do rodapé)")
                    .arg(which)
                    .arg(section->m_height)
                    .arg(room)
                    .arg(usable)
                    .arg(header)
                    .arg(footer));
        }
    }

    // Pairs each section with the node it was read from, so a failure found after reading can
    // still be reported at that node.
    struct ReadSection {
        JsonNode node;
        // Owned by the report's section list through a shared_ptr, which outlives this Loader.
        const Section *section;
    };

    QString m_file;
    QString m_folder;
    std::vector<ReadSection> m_sections; // of the report and its subreports, as read
};

} // namespace

// Compares only the start of `head` with a fixed 8-byte signature, so fewer than 8 bytes never
// match. parse passes the whole text, but a caller may pass just the first bytes of a file.
bool ReportLoader::isCompoundFile(const QByteArray &head)
{
    static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    return head.startsWith(signature);
}

// The checks run from the most basic to the most specific, so each failure gets its own message. A
// missing path gives ReportNotFound. A folder, a non-regular file, a denied permission or a failed
// open gives ReportUnreadable with the reason.
std::shared_ptr<Report> ReportLoader::load(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!info.exists())
        raise(ReportNotFound,
              QStringLiteral("O arquivo de relatório '%1' não foi encontrado.").arg(shown));
    // A file that is there but cannot be read says why, so the cause is not lost.
    auto unreadable = [&](const QString &reason) {
        raise(ReportUnreadable,
              QStringLiteral("Não foi possível ler o arquivo de relatório '%1': %2.")
                  .arg(shown, reason));
    };
    if (info.isDir())
        unreadable(QStringLiteral("o caminho é uma pasta, não um arquivo"));
    if (!info.isFile())
        unreadable(QStringLiteral("o caminho não é um arquivo comum"));
    if (!info.isReadable())
        unreadable(QStringLiteral("permissão negada"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(file.errorString());
    // The limit is 64 MiB, 67108864 bytes. It is checked on the open file before readAll, so an
    // oversized file is never loaded into memory.
    if (file.size() > 64 * 1024 * 1024)
        raise(MalformedDefinition,
              QStringLiteral(
                  "O arquivo de relatório '%1' é grande demais para uma definição de relatório.")
                  .arg(shown));
    const QByteArray text = file.readAll();
    // readAll returns whatever it got, so the device error is checked separately.
    if (file.error() != QFileDevice::NoError)
        unreadable(file.errorString());
    // The absolute folder of the file is stored in every Report built from it.
    return parse(text, fileName, info.absolutePath());
}

std::shared_ptr<Report> ReportLoader::parse(const QByteArray &text, const QString &fileName,
                                            const QString &folder)
{
    if (isCompoundFile(text)) {
        raise(UnsupportedFormat,
              QStringLiteral("O arquivo '%1' está no formato binário de outro gerador de "
                             "relatórios, que não é suportado. "
                             "Use uma definição de relatório em texto (.rpt em JSON).")
                  .arg(QDir::toNativeSeparators(fileName)));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Qt's offset stands just past the character that broke the parse; name that character.
        const qsizetype offset = error.error == QJsonParseError::NoError
                                     ? 0
                                     : std::clamp<qsizetype>(error.offset - 1, 0, text.size());
        const QByteArray before = text.left(offset);
        const qsizetype line = before.count('\n') + 1;
        // The column counts the UTF-16 units of the decoded text after the last newline, plus 1. A
        // multi-byte UTF-8 character therefore counts as one column.
        const qsizetype column =
            QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
        raise(MalformedDefinition,
              QStringLiteral(
                  "A definição de relatório '%1' está malformada na linha %2, coluna %3: %4.")
                  .arg(QDir::toNativeSeparators(fileName))
                  .arg(line)
                  .arg(column)
                  .arg(error.error == QJsonParseError::NoError
                           ? QStringLiteral("o arquivo deve conter um objeto JSON")
                           : parseErrorText(error.error)));
    }
    // A fresh Loader per parse, so m_sections never carries sections over from another file.
    return Loader(fileName, folder).load(document.object());
}

} // namespace engine
