/*
 * Turns one JSON object of a section into a ReportObject: keys are checked against an allowed
 * list, the settings all kinds share are read, then the type decides the kind and what else is
 * read. Each formula met here is parsed and its names checked at load time, so a bad reference
 * fails when the report opens. Summaries become formula text such as Sum({Vendas.Valor},
 * {Vendas.Regiao}) or are marked as range summaries for the layout. Pictures are read relative to
 * the report's folder, and subreports are picked by name from the list the caller passes in.
 */
#include "ReportObjectReader.h"

#include "JsonNode.h"
#include "Report.h"
#include "formula/Formula.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

namespace engine
{

namespace
{

// Formula text a special field evaluates to. ReportTitle, GroupName and None give an empty text;
// the title is copied into m_text instead, and GroupName gets no expression here.
QString specialFormula(ReportObject::Special special)
{
    using S = ReportObject::Special;
    switch (special) {
    case S::PageNumber: return QStringLiteral("PageNumber");
    case S::TotalPageCount: return QStringLiteral("TotalPageCount");
    // Builds the "Página N de M" text from both counters, each converted with the "0" format.
    case S::PageNofM:
        return QStringLiteral(
            "\"Página \" & ToText(PageNumber, \"0\") & \" de \" & ToText(TotalPageCount, \"0\")");
    case S::PrintDate: return QStringLiteral("PrintDate");
    case S::PrintTime: return QStringLiteral("PrintTime");
    case S::RecordNumber: return QStringLiteral("RecordNumber");
    case S::GroupNumber: return QStringLiteral("GroupNumber");
    case S::ReportTitle:
    case S::GroupName:
    case S::None: break;
    }
    return {};
}

// Reads the optional font block; keys left out give DejaVu Sans, 9 points, neither bold, italic
// nor underlined.
void readFont(const JsonNode &node, ReportObject &object)
{
    const JsonNode font = node.child("font");
    font.allowOnly({"family", "size", "bold", "italic", "underline"});
    QFont f(font.string("family", QStringLiteral("DejaVu Sans")));
    const double size = font.number("size", 9);
    // Sizes outside 1..200 points raise an error on the font node: 0.5 or 250 is refused, while 1
    // and 200 pass.
    if (size < 1 || size > 200)
        font.fail(QStringLiteral("o tamanho da fonte deve estar entre 1 e 200 pontos"));
    f.setPointSizeF(size);
    f.setBold(font.boolean("bold", false));
    f.setItalic(font.boolean("italic", false));
    f.setUnderline(font.boolean("underline", false));
    object.m_font = f;
}

// A picture, or a null image with the reason in `why`: a sentence of ours, with Qt's text
// after it as detail.
QImage readPicture(const QString &path, QString &why)
{
    QImageReader reader(path);
    // Qt refuses images past its allocation limit; say so in the user's terms before trying.
    const QSize size = reader.size();
    // Qt's allocation limit is in megabytes and an image takes four bytes a pixel. With a 256 MB
    // limit, limitBytes is 268435456 and the message states 67 million pixels; a 5000 × 4000 image
    // needs 80000000 bytes and passes. An unreadable header size or a limit of 0 skips this check
    // and leaves any failure to read().
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes) {
        why = QStringLiteral("a imagem tem %1 × %2 pontos, grande demais para um relatório (o "
                             "limite é %3 milhões de pontos)")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(limitBytes / 4 / 1000000);
        return {};
    }
    QImage image = reader.read();
    if (!image.isNull())
        return image;
    // After a failed read, the reader's error code picks the Portuguese sentence, and Qt's own
    // text is added in parentheses when it has one.
    switch (reader.error()) {
    case QImageReader::FileNotFoundError: why = QStringLiteral("o arquivo não existe"); break;
    case QImageReader::DeviceError: why = QStringLiteral("o arquivo não pôde ser lido"); break;
    case QImageReader::UnsupportedFormatError:
        why = QStringLiteral("o formato da imagem não é conhecido");
        break;
    default: why = QStringLiteral("os dados da imagem estão corrompidos"); break;
    }
    if (!reader.errorString().isEmpty())
        why += QStringLiteral(" (%1)").arg(reader.errorString());
    return {};
}

ObjectCondition readCondition(const JsonNode &node, const QString &objectName)
{
    // Each optional key is stored only when present, so a condition naming just "color" leaves
    // fill, bold and the rest as empty optionals and they keep the object's own settings.
    node.allowOnly({"when", "color", "fill", "bold", "italic", "underline", "format"});
    ObjectCondition condition;
    condition.when = node.requiredString("when");
    // The condition is parsed here only to check its names under the object's name; the parsed
    // formula is dropped and the text kept.
    Formula::parse(objectName, condition.when).checkNames();
    if (node.has("color"))
        condition.color = node.color("color", QColor());
    if (node.has("fill"))
        condition.fill = node.color("fill", QColor());
    if (node.has("bold"))
        condition.bold = node.boolean("bold", false);
    if (node.has("italic"))
        condition.italic = node.boolean("italic", false);
    if (node.has("underline"))
        condition.underline = node.boolean("underline", false);
    if (node.has("format"))
        condition.format = node.string("format");
    return condition;
}

// "reset": "never" (the default), "page", or a group number; only for running summaries.
void readReset(const JsonNode &node, const Report &report, ReportObject &object)
{
    const QJsonValue reset = node.value("reset");
    if (reset.isUndefined())
        return;
    // Depends on m_running having been read before this call; a reset on a summary that is not
    // running is refused.
    if (!object.m_running)
        node.fail(QStringLiteral("a chave 'reset' só vale para um resumo com \"running\": true"));
    // A number selects Reset::Group: with three groups, 1 to 3 pass and 0 or 4 fail. Any other
    // value must be "never" or "page".
    if (reset.isDouble()) {
        object.m_reset = ReportObject::Reset::Group;
        object.m_resetGroup = node.integer("reset", 0);
        if (object.m_resetGroup < 1 ||
            object.m_resetGroup > static_cast<int>(report.m_groups.size()))
            node.fail(QStringLiteral("o grupo %1 de 'reset' não existe").arg(object.m_resetGroup));
        return;
    }
    object.m_reset = node.choice<ReportObject::Reset>(
        "reset", {{"never", ReportObject::Reset::Never}, {"page", ReportObject::Reset::Page}},
        ReportObject::Reset::Never);
}

} // namespace

QString readSummaryFunction(const JsonNode &node, const char *key)
{
    // Maps the JSON names to the layout's function names; the final true makes the key required,
    // so a missing or unlisted name raises an error.
    return node.choice<QString>(key,
                                {{"sum", QStringLiteral("Sum")},
                                 {"count", QStringLiteral("Count")},
                                 {"average", QStringLiteral("Average")},
                                 {"minimum", QStringLiteral("Minimum")},
                                 {"maximum", QStringLiteral("Maximum")},
                                 {"distinctCount", QStringLiteral("DistinctCount")},
                                 {"median", QStringLiteral("Median")},
                                 {"stdDev", QStringLiteral("StdDev")}},
                                QString(), true);
}

std::shared_ptr<ReportObject>
readReportObject(const JsonNode &node, const Report &report,
                 const std::vector<std::shared_ptr<Report>> &subreports)
{
    // Any key outside this list raises an error, so a misspelt key is reported instead of ignored.
    node.allowOnly({"type",
                    "name",
                    "x",
                    "y",
                    "width",
                    "height",
                    "text",
                    "field",
                    "special",
                    "function",
                    "group",
                    "font",
                    "color",
                    "fill",
                    "lineWidth",
                    "align",
                    "format",
                    "suppress",
                    "suppressIfDuplicated",
                    "file",
                    "subreport",
                    "links",
                    "suppressWhen",
                    "conditions",
                    "running",
                    "reset",
                    "canGrow",
                    "maxLines"});
    auto object = std::make_shared<ReportObject>();
    // The JSON type is finer than ObjectKind: special and summary objects both become
    // ReportObject::Field with a different FieldSource.
    enum class T { Text, Field, Special, Summary, Line, Box, Picture, Subreport };
    // The trailing true makes "type" required; T::Text is only the fallback passed to choice().
    const T type = node.choice<T>("type",
                                  {{"text", T::Text},
                                   {"field", T::Field},
                                   {"special", T::Special},
                                   {"summary", T::Summary},
                                   {"line", T::Line},
                                   {"box", T::Box},
                                   {"picture", T::Picture},
                                   {"subreport", T::Subreport}},
                                  T::Text, true);
    // Without a name, the object is named by its node's path.
    object->m_name = node.string("name", node.path());
    // Positions and sizes are in twips. Width may be left out only for a line; height defaults to
    // 240 twips (12 points) except for a line, whose default of 0 makes it horizontal.
    object->m_rect =
        QRect(node.twips("x", 0), node.twips("y", 0), node.twips("width", 0, type != T::Line),
              node.twips("height", type == T::Line ? 0 : 240));
    readFont(node, *object);
    object->m_color = node.color("color", Qt::black);
    object->m_fill = node.color("fill", QColor());
    // Line width is in points and must lie in 0..20.
    object->m_lineWidth = node.number("lineWidth", 0.75);
    if (object->m_lineWidth < 0 || object->m_lineWidth > 20)
        node.fail(QStringLiteral("'lineWidth' deve estar entre 0 e 20 pontos"));
    // Vertical centring is always added; only the horizontal part comes from "align", left by
    // default, so "center" gives AlignHCenter | AlignVCenter.
    object->m_alignment = Qt::AlignVCenter | node.choice<int>("align",
                                                              {{"left", Qt::AlignLeft},
                                                               {"center", Qt::AlignHCenter},
                                                               {"right", Qt::AlignRight},
                                                               {"justify", Qt::AlignJustify}},
                                                              Qt::AlignLeft);
    object->m_format = node.string("format");
    object->m_suppress = node.boolean("suppress", false);
    object->m_suppressIfDuplicated = node.boolean("suppressIfDuplicated", false);
    object->m_canGrow = node.boolean("canGrow", false);
    object->m_maxLines = node.integer("maxLines", 0);
    // canGrow is accepted only for "text" and "field" types, so a special or summary object with
    // canGrow fails although its kind is Field. maxLines must be 0..10000 and may only appear with
    // canGrow true, so "maxLines": 3 alone fails.
    if (object->m_canGrow && type != T::Text && type != T::Field)
        node.fail(QStringLiteral("só objetos 'text' e 'field' podem crescer ('canGrow')"));
    if (object->m_maxLines < 0 || object->m_maxLines > 10000)
        node.fail(QStringLiteral("'maxLines' deve estar entre 0 (sem limite) e 10000"));
    if (node.has("maxLines") && !object->m_canGrow)
        node.fail(QStringLiteral("a chave 'maxLines' só vale com \"canGrow\": true"));
    // An empty suppressWhen means no formula; a present one is parsed only to check its names.
    object->m_suppressWhen = node.string("suppressWhen");
    if (!object->m_suppressWhen.isEmpty())
        Formula::parse(object->m_name, object->m_suppressWhen).checkNames();
    // Conditions keep the order they are written in.
    for (const JsonNode &c : node.list("conditions"))
        object->m_conditions.push_back(readCondition(c, object->m_name));

    switch (type) {
    case T::Text:
        object->m_kind = ReportObject::Text;
        // The trailing true makes the text required for a text object.
        object->m_text = node.string("text", QString(), true);
        break;
    case T::Field:
        object->m_kind = ReportObject::Field;
        object->m_expression = node.requiredString("field");
        Formula::parse(object->m_name, object->m_expression).checkNames();
        break;
    case T::Special: {
        using S = ReportObject::Special;
        object->m_kind = ReportObject::Field;
        object->m_fieldSource = ReportObject::FieldSource::Special;
        object->m_special = node.choice<S>("special",
                                           {{"pageNumber", S::PageNumber},
                                            {"totalPageCount", S::TotalPageCount},
                                            {"pageNofM", S::PageNofM},
                                            {"printDate", S::PrintDate},
                                            {"printTime", S::PrintTime},
                                            {"recordNumber", S::RecordNumber},
                                            {"groupNumber", S::GroupNumber},
                                            {"reportTitle", S::ReportTitle},
                                            {"groupName", S::GroupName}},
                                           S::None, true);
        // For ReportTitle the expression stays empty and the title is copied into m_text at load
        // time.
        object->m_expression = specialFormula(object->m_special);
        if (object->m_special == S::ReportTitle)
            object->m_text = report.m_title;
        break;
    }
    case T::Summary: {
        object->m_kind = ReportObject::Field;
        object->m_fieldSource = ReportObject::FieldSource::Summary;
        object->m_summaryFunction = readSummaryFunction(node, "function");
        const QString field = node.requiredString("field");
        // 0 means the whole report; 1 up to the number of groups names a group.
        object->m_summaryGroup = node.integer("group", 0);
        if (object->m_summaryGroup < 0 ||
            object->m_summaryGroup > static_cast<int>(report.m_groups.size()))
            node.fail(QStringLiteral("o grupo %1 não existe (use 0 para o relatório inteiro)")
                          .arg(object->m_summaryGroup));
        // A running summary must not carry "group"; where it restarts comes from "reset", read
        // next.
        object->m_running = node.boolean("running", false);
        if (object->m_running && node.has("group"))
            node.fail(QStringLiteral("um resumo com \"running\": true não leva 'group': diga em "
                                     "'reset' onde ele recomeça"));
        readReset(node, report, *object);
        // Sum, Count, Average, Minimum and Maximum can be written as formula calls; DistinctCount,
        // Median and StdDev cannot.
        const bool formulaFunction = object->m_summaryFunction != u"DistinctCount" &&
                                     object->m_summaryFunction != u"Median" &&
                                     object->m_summaryFunction != u"StdDev";
        // Formulas summarise by a group named by a plain {Tabela.Campo} or {@Formula}; a group
        // on any other expression, or by a date interval, is summarised by the layout.
        static const QRegularExpression plainReference(QStringLiteral("^\\{[^{}]*\\}$"));
        // A group qualifies only with no date interval and a trimmed field that is one braces pair
        // with no braces inside: {Vendas.Regiao} matches, while {Vendas.Regiao} & {Vendas.UF} does
        // not. Group 0 always qualifies, and the index is in range because of the check above.
        const bool plainGroup =
            object->m_summaryGroup == 0 ||
            (report.m_groups[object->m_summaryGroup - 1].by == GroupDefinition::Interval::None &&
             plainReference.match(report.m_groups[object->m_summaryGroup - 1].field.trimmed())
                 .hasMatch());
        // Running, a non-formula function or a non-plain group each send the summary to the
        // layout; m_expression is then the summarised value, such as {Vendas.Valor}, and not a
        // call.
        if (object->m_running || !formulaFunction || !plainGroup) {
            // The layout sums these over the records it places; the formula is the value.
            object->m_rangeSummary = true;
            object->m_expression = field;
            Formula::parse(object->m_name, field).checkNames();
            break;
        }
        // Otherwise the summary becomes a call: Sum, {Vendas.Valor} and group 0 give
        // Sum({Vendas.Valor}); group 2 adds that group's field as a second argument.
        object->m_expression = object->m_summaryGroup == 0
                                   ? QStringLiteral("%1(%2)").arg(object->m_summaryFunction, field)
                                   : QStringLiteral("%1(%2, %3)")
                                         .arg(object->m_summaryFunction, field,
                                              report.m_groups[object->m_summaryGroup - 1].field);
        Formula::parse(object->m_name, object->m_expression).checkNames();
        break;
    }
    case T::Line: object->m_kind = ReportObject::Line; break;
    case T::Box: object->m_kind = ReportObject::Box; break;
    case T::Picture: {
        object->m_kind = ReportObject::Picture;
        const QString file = node.requiredString("file");
        // A relative file is joined to the report's folder with a slash; an absolute one is used
        // as written.
        const QString path = QFileInfo(file).isAbsolute() ? file : report.m_folder + u'/' + file;
        QString why;
        object->m_image = readPicture(path, why);
        // A null image fails the load with the file as written and readPicture's reason.
        if (object->m_image.isNull())
            node.fail(QStringLiteral("a imagem '%1' não pode ser lida: %2").arg(file, why));
        break;
    }
    case T::Subreport: {
        object->m_kind = ReportObject::Subreport;
        const QString name = node.requiredString("subreport");
        // Every subreport is scanned, so when two share the name the later one is kept.
        for (const auto &sub : subreports) {
            if (sub->Name() == name)
                object->m_subreport = sub;
        }
        if (!object->m_subreport)
            node.fail(QStringLiteral("o sub-relatório '%1' não está em 'subreports'").arg(name));
        // "links" may be absent or empty; both sides of each link are parsed and name-checked
        // under the object's name.
        for (const JsonNode &link : node.list("links")) {
            link.allowOnly({"main", "sub"});
            const QString main = link.requiredString("main");
            const QString sub = link.requiredString("sub");
            SubreportLink parsed;
            parsed.main = Formula::parse(object->m_name, main);
            parsed.main.checkNames();
            parsed.sub = Formula::parse(object->m_name, sub);
            parsed.sub.checkNames();
            // The subreport's records are matched on this side before its summaries exist.
            if (!parsed.sub.summaries().empty())
                link.fail(QStringLiteral(
                    "o lado 'sub' de um vínculo deve ser um campo ou uma expressão sem resumos"));
            object->m_links.push_back(std::move(parsed));
        }
        break;
    }
    }
    return object;
}

} // namespace engine
