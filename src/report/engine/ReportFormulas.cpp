/*
 * Gathers every formula text of a report into one numbered list and keeps tables that map section
 * and object ids to indexes in it. The constructor walks the report in a fixed order: formula
 * fields, selection, groups and sorts, then each section and its objects. Each text goes through
 * add, which gives it a name unique in the report, parses and checks it, and then through store,
 * which appends it. The lookups turn an id into an index, and that index into the stored Formula.
 */
#include "ReportFormulas.h"

#include "Report.h"

namespace engine
{

namespace
{

// Ids may come in any order: the table grows with -1, meaning no formula, so keep(t, 3, 7) on an
// empty table gives {-1, -1, -1, 7}.
void keep(std::vector<int> &table, int id, int formula)
{
    Q_ASSERT(id >= 0); // given by the loader
    if (table.size() <= static_cast<std::size_t>(id))
        table.resize(static_cast<std::size_t>(id) + 1, -1);
    table[static_cast<std::size_t>(id)] = formula;
}

// Grows the table with empty lists so an id's conditions can be appended whatever ids came before.
std::vector<int> &listFor(std::vector<std::vector<int>> &table, int id)
{
    Q_ASSERT(id >= 0); // given by the loader
    if (table.size() <= static_cast<std::size_t>(id))
        table.resize(static_cast<std::size_t>(id) + 1);
    return table[static_cast<std::size_t>(id)];
}

// Unlike condition(Section), an id past the table is a broken precondition here, not an empty
// result.
const std::vector<int> &listOf(const std::vector<std::vector<int>> &table, int id)
{
    Q_ASSERT(id >= 0 && static_cast<std::size_t>(id) < table.size());
    return table[static_cast<std::size_t>(id)];
}

} // namespace

ReportFormulas::ReportFormulas(const Report &report)
{
    // The order settles which of two formulas of the same name gets a "#2" in its messages.
    for (const auto &definition : report.FormulaFields())
        m_named.insert(definition->Name().toLower(),
                       add(u'@' + definition->Name(), definition->Text()));
    // A selection made only of whitespace counts as none, so m_selection stays -1.
    if (!report.m_selection.trimmed().isEmpty())
        m_selection = add(QStringLiteral("seleção de registros"), report.m_selection);
    for (const GroupDefinition &group : report.m_groups) {
        // Groups count from 1. The sort-by formula of "grupo 3" is added under the same name, so
        // add renames it "grupo 3 #2".
        const QString name = QStringLiteral("grupo %1").arg(m_groups.size() + 1);
        m_groups.push_back(add(name, group.field));
        // Pushed for every group, -1 when there is no summary order, so m_groupOrders stays
        // index-aligned with m_groups.
        m_groupOrders.push_back(group.sortBy ? add(name, group.sortBy->field) : -1);
    }
    for (const SortField &sort : report.m_sorts)
        m_sorts.emplace_back(add(QStringLiteral("ordenação"), sort.field), sort.descending);
    for (const auto &section : report.Sections()) {
        if (!section->m_suppressWhen.trimmed().isEmpty())
            keep(m_ofSection, section->m_id, add(section->Name(), section->m_suppressWhen));
        for (const SectionCondition &condition : section->m_conditions)
            listFor(m_sectionConditions, section->m_id)
                .push_back(add(section->Name(), condition.when));
        for (const auto &object : section->ReportObjects()) {
            if (object->Kind() == ReportObject::Field && !object->m_expression.isEmpty())
                keep(m_ofObject, object->m_id, add(object->Name(), object->m_expression));
            if (!object->m_suppressWhen.trimmed().isEmpty())
                keep(m_objectSuppression, object->m_id,
                     add(object->Name(), object->m_suppressWhen));
            for (const ObjectCondition &condition : object->m_conditions)
                listFor(m_objectConditions, object->m_id)
                    .push_back(add(object->Name(), condition.when));
            if (object->m_links.empty())
                continue;
            if (m_links.size() <= static_cast<std::size_t>(object->m_id))
                m_links.resize(static_cast<std::size_t>(object->m_id) + 1);
            // link.main is already parsed, so the other add overload is used, and it parses again
            // only on a name clash.
            for (const SubreportLink &link : object->m_links)
                m_links[static_cast<std::size_t>(object->m_id)].push_back(add(link.main));
        }
    }
}

int ReportFormulas::add(const QString &name, const QString &text)
{
    QString unique = name;
    // Tries " #2", " #3" and so on until the name is free. With "ordenação" and "ordenação #2"
    // taken, the third sort becomes "ordenação #3".
    for (int n = 2; m_byName.contains(unique); ++n)
        unique = QStringLiteral("%1 #%2").arg(name).arg(n);
    Formula formula = Formula::parse(unique, text);
    formula.checkNames(); // also texts the program set after the report was opened
    return store(std::move(formula));
}

int ReportFormulas::add(const Formula &parsed)
{
    if (m_byName.contains(parsed.name())) // another formula has its name: parse it under a new one
        return add(parsed.name(), parsed.text());
    return store(parsed);
}

int ReportFormulas::store(Formula formula)
{
    const int index = count();
    m_byName.insert(formula.name(), index);
    // Any one formula that uses TotalPageCount is enough to set the flag read by
    // usesTotalPageCount.
    if (formula.specialNames().contains(QStringLiteral("TotalPageCount")))
        m_usesTotalPages = true;
    m_formulas.push_back(std::move(formula));
    return index;
}

const Formula &ReportFormulas::at(int index) const
{
    Q_ASSERT(index >= 0 && index < count());
    return m_formulas[static_cast<std::size_t>(index)];
}

int ReportFormulas::indexOf(const Formula &formula) const
{
    // Compares addresses against the vector's storage: a copy lies outside it and gives -1, and
    // for a stored formula the pointer difference is its index.
    const Formula *first = m_formulas.data();
    if (&formula < first || &formula >= first + m_formulas.size())
        return -1;
    return static_cast<int>(&formula - first);
}

const Formula &ReportFormulas::of(const ReportObject &object) const
{
    Q_ASSERT(object.m_id >= 0 && static_cast<std::size_t>(object.m_id) < m_ofObject.size());
    return at(m_ofObject[static_cast<std::size_t>(object.m_id)]);
}

const Formula &ReportFormulas::link(const ReportObject &object, int link) const
{
    Q_ASSERT(object.m_id >= 0 && static_cast<std::size_t>(object.m_id) < m_links.size());
    const std::vector<int> &links = m_links[static_cast<std::size_t>(object.m_id)];
    Q_ASSERT(link >= 0 && static_cast<std::size_t>(link) < links.size());
    return at(links[static_cast<std::size_t>(link)]);
}

const Formula *ReportFormulas::condition(const Section &section) const
{
    Q_ASSERT(section.m_id >= 0);
    const auto id = static_cast<std::size_t>(section.m_id);
    // An id past the table and an entry of -1 both mean the section has no suppression condition.
    if (id >= m_ofSection.size() || m_ofSection[id] < 0)
        return nullptr;
    return &m_formulas[static_cast<std::size_t>(m_ofSection[id])];
}

const Formula *ReportFormulas::suppression(const ReportObject &object) const
{
    Q_ASSERT(object.m_id >= 0);
    const auto id = static_cast<std::size_t>(object.m_id);
    if (id >= m_objectSuppression.size() || m_objectSuppression[id] < 0)
        return nullptr;
    return &m_formulas[static_cast<std::size_t>(m_objectSuppression[id])];
}

const Formula &ReportFormulas::condition(const ReportObject &object, int index) const
{
    const std::vector<int> &list = listOf(m_objectConditions, object.m_id);
    Q_ASSERT(index >= 0 && static_cast<std::size_t>(index) < list.size());
    return at(list[static_cast<std::size_t>(index)]);
}

const Formula &ReportFormulas::condition(const Section &section, int index) const
{
    const std::vector<int> &list = listOf(m_sectionConditions, section.m_id);
    Q_ASSERT(index >= 0 && static_cast<std::size_t>(index) < list.size());
    return at(list[static_cast<std::size_t>(index)]);
}

} // namespace engine
