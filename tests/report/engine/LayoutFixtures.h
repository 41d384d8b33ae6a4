/*
 * Builds small JSON report definitions and twenty rows of sales data for the layout tests. layOut
 * writes a definition to a file in a temporary folder, opens it through engine::Application,
 * attaches the rows to its first table, lays it out and collects each page's text. text, field and
 * section build the pieces that baseReport puts together. pageOf searches the page texts, and
 * withSection returns a copy of a section list with one key changed.
 */
#pragma once

// Small report definitions and data that the layout tests share.

#include "EngineTestSupport.h"

#include "report/engine/Application.h"
#include "report/engine/Database.h"
#include "report/engine/DatabaseTable.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/Report.h"
#include "report/engine/RowSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace enginetest
{

using namespace Qt::StringLiterals;

// Objects are 300 high and 3000 wide by default, in the same units as the page size.
inline QJsonObject text(const QString &value, int x = 0, int width = 3000)
{
    return {{u"type"_s, u"text"_s},
            {u"text"_s, value},
            {u"x"_s, x},
            {u"width"_s, width},
            {u"height"_s, 300}};
}

// Every field gets the format "0", so numbers print with no decimals.
inline QJsonObject field(const QString &formula, int x = 0, int width = 3000)
{
    return {{u"type"_s, u"field"_s}, {u"field"_s, formula}, {u"x"_s, x},
            {u"width"_s, width},     {u"height"_s, 300},    {u"format"_s, u"0"_s}};
}

// A group of 0 leaves out the "group" key, which is how sections that belong to no group are
// written.
inline QJsonObject section(const QString &kind, const QJsonArray &objects, int group = 0)
{
    // Sizes are in twentieths of a point: 400 is one 20-point section, and the page's 5760 is 288
    // points, or 4 inches.
    QJsonObject s{{u"kind"_s, kind}, {u"height"_s, 400}, {u"objects"_s, objects}};
    if (group)
        s.insert(QStringLiteral("group"), group);
    return s;
}

// A page 4 inches high with half-inch margins: 176 points between the page header and the
// page footer, room for eight sections of 20 points.
inline QJsonObject baseReport()
{
    return QJsonObject{
        {u"page"_s, QJsonObject{{u"width"_s, 11906}, {u"height"_s, 5760}}},
        {u"tables"_s, QJsonArray{QJsonObject{{u"name"_s, u"V"_s}, {u"type"_s, 1}}}},
        {u"groups"_s, QJsonArray{QJsonObject{{u"field"_s, u"{V.Regiao}"_s}}}},
        {u"sections"_s,
         QJsonArray{
             section(u"pageHeader"_s, {text(u"Cabeçalho"_s)}),
             section(u"groupHeader"_s, {field(u"\"Região \" & {V.Regiao}"_s)}, 1),
             section(u"details"_s, {field(u"{V.Nome}"_s), field(u"{V.Valor}"_s, 4000)}),
             section(
                 u"groupFooter"_s,
                 {field(
                     u"\"Total \" & {V.Regiao} & \": \" & ToText(Sum({V.Valor}, {V.Regiao}), \"0\")"_s)},
                 1),
             section(u"reportFooter"_s,
                     {field(u"\"Total geral: \" & ToText(Sum({V.Valor}), \"0\")"_s)}),
             section(u"pageFooter"_s, QJsonArray{QJsonObject{{u"type"_s, u"special"_s},
                                                             {u"special"_s, u"pageNofM"_s},
                                                             {u"width"_s, 3000}}})}}};
}

// Region A: 12 items of value 1; region B: 8 items of value 10.
inline std::shared_ptr<engine::RowSet> sales()
{
    // The column order must match the order of values in each addRow call below.
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{QStringLiteral("Regiao"), engine::RowSet::String},
                                      {QStringLiteral("Nome"), engine::RowSet::String},
                                      {QStringLiteral("Valor"), engine::RowSet::Double}});
    for (int i = 1; i <= 20; ++i) {
        // Rows 1 to 12 go to region A with value 1, and rows 13 to 20 go to region B with value
        // 10.
        const bool b = i > 12;
        rows->addRow({b ? QStringLiteral("B") : QStringLiteral("A"),
                      QStringLiteral("item %1").arg(i), b ? 10.0 : 1.0});
    }
    return rows;
}

struct Laid {
    std::shared_ptr<engine::Report> report;
    std::unique_ptr<engine::LaidOutReport> pages;
    QStringList texts;
};

inline Laid layOut(const QTemporaryDir &dir, const QJsonObject &definition,
                   std::shared_ptr<engine::RowSet> rows = sales())
{
    Laid laid;
    laid.report = engine::Application().OpenReport(
        writeFile(dir, QStringLiteral("r.rpt"), QJsonDocument(definition).toJson()));
    laid.report->Database().Tables().Item(1)->SetDataSource(std::move(rows), 3);
    laid.pages = std::make_unique<engine::LaidOutReport>(laid.report);
    // pageText is read once per page, so texts[i] holds the text of page i.
    for (int i = 0; i < laid.pages->pageCount(); ++i)
        laid.texts << laid.pages->pageText(i);
    return laid;
}

// Gives the index of the first page whose text contains the needle, or -1 when no page does.
inline int pageOf(const QStringList &texts, const QString &needle)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].contains(needle))
            return i;
    }
    return -1;
}

// Changes every section of the given kind in a copy of the list; the list comes back unchanged if
// no section has that kind.
inline QJsonArray withSection(QJsonArray sections, const QString &kind, const QString &key,
                              const QJsonValue &value)
{
    for (int i = 0; i < sections.size(); ++i) {
        // toObject gives a copy, so the edited object has to be written back into the array.
        QJsonObject s = sections[i].toObject();
        if (s.value(QStringLiteral("kind")).toString() == kind) {
            s.insert(key, value);
            sections[i] = s;
        }
    }
    return sections;
}

} // namespace enginetest
