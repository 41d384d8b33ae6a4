/*
 * Adapts a report to DataRows by preparing a run of it once, at construction, and reading its
 * values per record afterwards. The constructor collects the expression fields of the details
 * sections, sorts them by left edge, and builds the columns: one per group level, then one per
 * field, typed from the first record's values. forEachRow then walks every record position and
 * puts the group values before the field values, in the same order as the columns.
 */
#include "ReportData.h"

#include "report/engine/Report.h"
#include "report/engine/ReportObject.h"
#include "report/engine/ReportRun.h"
#include "report/engine/Section.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exports
{

namespace
{

using engine::ReportObject;

// The header text whose span covers the field's left edge, nearest above it.
QString titleAbove(const engine::SectionOrder &order, const ReportObject &field)
{
    std::vector<const engine::Section *> headers(order.pageHeaders().begin(),
                                                 order.pageHeaders().end());
    for (int level = 0; level < order.groupLevels(); ++level)
        headers.insert(headers.end(), order.groupHeaders(level).begin(),
                       order.groupHeaders(level).end());
    QString title;
    for (const engine::Section *section : headers) {
        for (const auto &object : section->ReportObjects()) {
            // Only text objects with visible text can name a column.
            if (object->m_kind != ReportObject::Text || object->m_text.trimmed().isEmpty())
                continue;
            const QRect &r = object->m_rect;
            // The test point is the field's middle, but at most 200 units right of its left edge;
            // a left of 100 and a width of 1000 give 300.
            const int middle = field.m_rect.left() + std::min(field.m_rect.width() / 2, 200);
            // A header matches when it starts at or before that point and ends at or after the
            // field's left. Later matches overwrite earlier ones, so group headers win over page
            // headers, and the last match in a section wins.
            if (r.left() <= middle && r.right() >= field.m_rect.left())
                title = object->m_text.trimmed();
        }
    }
    return title;
}

DataColumn::Type typeOf(const ReportObject &field, const QVariant &sample)
{
    const QString format = field.m_format.toLower();
    // A currency format wins over the sample's type; an invalid sample, as when there are no
    // records, falls to Text.
    if (format.contains(u"r$"_s) || format == u"moeda"_s || format == u"currency"_s)
        return DataColumn::Type::Currency;
    switch (sample.typeId()) {
    case QMetaType::QDate: return DataColumn::Type::Date;
    case QMetaType::QDateTime: return DataColumn::Type::DateTime;
    case QMetaType::Bool: return DataColumn::Type::Boolean;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: return DataColumn::Type::Number;
    default: return DataColumn::Type::Text;
    }
}

class ReportDataRows final : public DataRows
{
public:
    explicit ReportDataRows(const engine::Report &report)
        : m_run(report, QDateTime::currentDateTime())
    {
        m_run.prepare();
        m_run.analyse(m_run.order());
        for (const engine::Section *section : m_run.sections().details()) {
            for (const auto &object : section->ReportObjects()) {
                if (object->m_kind == ReportObject::Field &&
                    object->m_fieldSource == ReportObject::FieldSource::Expression)
                    m_fields.push_back(object.get());
            }
        }
        // stable_sort keeps the section order among fields that share the same left edge.
        std::stable_sort(m_fields.begin(), m_fields.end(),
                         [](const ReportObject *a, const ReportObject *b) {
                             return a->m_rect.left() < b->m_rect.left();
                         });
        for (int level = 0; level < m_run.groupLevels(); ++level)
            m_columns.append({u"Grupo %1"_s.arg(level + 1), DataColumn::Type::Text});
        // With no records there is no sample to evaluate, so each column is typed by its format
        // alone.
        const int first = m_run.recordTotal() > 0 ? 0 : -1;
        for (const ReportObject *field : m_fields) {
            const QString title = titleAbove(m_run.sections(), *field);
            const QVariant sample =
                first >= 0 ? m_run.evaluate(m_run.formulas().of(*field), first) : QVariant();
            m_columns.append({title.isEmpty() ? field->Name() : title, typeOf(*field, sample)});
        }
        for (int level = 0; level < m_run.groupLevels() && first >= 0; ++level) {
            const QVariant sample = m_run.groupValue(level, m_run.groupInstance(first, level));
            // Group columns are typed from the first record's group value alone, through a
            // default-constructed ReportObject.
            m_columns[level].type = typeOf(ReportObject(), sample);
        }
    }

    QList<DataColumn> columns() const override { return m_columns; }
    int rowCountHint() const override { return m_run.recordTotal(); }

    bool forEachRow(const std::function<bool(const QVariantList &)> &visit) const override
    {
        QVariantList row;
        for (int position = 0; position < m_run.recordTotal(); ++position) {
            row.clear();
            for (int level = 0; level < m_run.groupLevels(); ++level)
                row << m_run.groupValue(level, m_run.groupInstance(position, level));
            for (const ReportObject *field : m_fields)
                row << m_run.evaluate(m_run.formulas().of(*field), position);
            if (!visit(row))
                return false;
        }
        return true;
    }

private:
    // It is mutable so the const columns and forEachRow can still call the run's evaluation
    // methods.
    mutable engine::ReportRun m_run;
    std::vector<const ReportObject *> m_fields;
    QList<DataColumn> m_columns;
};

} // namespace

std::unique_ptr<DataRows> reportData(const engine::Report &report)
{
    return std::make_unique<ReportDataRows>(report);
}

} // namespace exports
