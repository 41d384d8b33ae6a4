#pragma once

#include "formula/Formula.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace engine
{

class Report;
class ReportObject;
class Section;

// Every formula of one report, parsed from the texts it holds now (a program may change a
// formula field after opening it), each under a name unique in the report. Formulas are
// numbered in the order they are registered; those of sections and objects are found by the
// ids the loader gave them.
class ReportFormulas final
{
public:
    ReportFormulas() = default;                    // none
    explicit ReportFormulas(const Report &report); // raises FormulaSyntax

    int count() const { return static_cast<int>(m_formulas.size()); }
    const Formula &at(int index) const;
    // The number of `formula` when it is one of these (not a copy), or -1.
    int indexOf(const Formula &formula) const;

    // The formula of a field object (every field object has one).
    const Formula &of(const ReportObject &object) const;
    // The main report's side of subreport link number `link` of `object`.
    const Formula &link(const ReportObject &object, int link) const;
    // The suppression condition of `section`, or null when it has none.
    const Formula *condition(const Section &section) const;
    // The suppression condition of `object`, or null when it has none.
    const Formula *suppression(const ReportObject &object) const;
    // The `when` of condition number `index` of an object or a section.
    const Formula &condition(const ReportObject &object, int index) const;
    const Formula &condition(const Section &section, int index) const;

    // The formula field {@name} (any case), or -1.
    int named(const QString &name) const { return m_named.value(name.toLower(), -1); }
    int selection() const { return m_selection; }               // -1 when every record is kept
    const std::vector<int> &groups() const { return m_groups; } // outermost first
    // The formula whose summary orders the groups of `level`, or -1 when they go by value.
    int groupOrder(int level) const { return m_groupOrders[static_cast<std::size_t>(level)]; }
    const std::vector<std::pair<int, bool>> &sorts() const
    {
        return m_sorts;
    } // formula, descending
    bool usesTotalPageCount() const { return m_usesTotalPages; }

private:
    int add(const QString &name, const QString &text);
    int add(const Formula &parsed); // parsed and checked when the report was opened
    int store(Formula formula);

    std::vector<Formula> m_formulas;
    QHash<QString, int> m_byName;                      // by the unique name
    QHash<QString, int> m_named;                       // formula fields, by lower-case name
    std::vector<int> m_ofObject;                       // by object id; -1 for none
    std::vector<int> m_ofSection;                      // by section id; -1 for none
    std::vector<std::vector<int>> m_links;             // by object id, one per link
    std::vector<int> m_objectSuppression;              // by object id; -1 for none
    std::vector<std::vector<int>> m_objectConditions;  // by object id, one per condition
    std::vector<std::vector<int>> m_sectionConditions; // by section id, one per condition
    std::vector<int> m_groups;
    std::vector<int> m_groupOrders; // by level; -1 for none
    std::vector<std::pair<int, bool>> m_sorts;
    int m_selection = -1;
    bool m_usesTotalPages = false;
};

} // namespace engine
