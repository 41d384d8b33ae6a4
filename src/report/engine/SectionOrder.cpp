/*
 * Ranks each section by its area and group number so that a plain pair comparison gives print
 * order, sorts a report's sections by that rank, and splits an already sorted report into one list
 * per area, with group headers and footers further split by group level. Sorting must come before
 * construction, since the constructor asserts the sections are already in print order.
 */
#include "SectionOrder.h"

#include "Report.h"

#include <algorithm>
#include <utility>

namespace engine
{

namespace
{

// Areas are declared in print order; footers of inner groups come before outer ones.
std::pair<int, int> rank(const Section &section)
{
    // Negating a footer's group gives group 2's footer the rank (GroupFooter, -2), below group 1's
    // (GroupFooter, -1), so inner footers come first while headers keep group 1 before group 2.
    const int group =
        section.m_area == Section::Area::GroupFooter ? -section.m_group : section.m_group;
    return {static_cast<int>(section.m_area), group};
}

} // namespace

bool SectionOrder::before(const Section &a, const Section &b)
{
    return rank(a) < rank(b);
}

void SectionOrder::sort(std::vector<std::shared_ptr<Section>> &sections)
{
    std::stable_sort(sections.begin(), sections.end(),
                     [](const auto &a, const auto &b) { return before(*a, *b); });
}

SectionOrder::SectionOrder(const Report &report)
    : m_groupHeaders(report.m_groups.size()), m_groupFooters(report.m_groups.size())
{
    using A = Section::Area;
    Q_ASSERT(std::is_sorted(report.Sections().begin(), report.Sections().end(),
                            [](const auto &a, const auto &b) { return before(*a, *b); }));
    for (const auto &section : report.Sections()) {
        switch (section->m_area) {
        case A::ReportHeader: m_reportHeaders.push_back(section.get()); break;
        case A::PageHeader: m_pageHeaders.push_back(section.get()); break;
        case A::GroupHeader:
            // A group number outside 1 to the report's group count makes at() throw
            // std::out_of_range; the same holds for footers below.
            m_groupHeaders.at(section->m_group - 1).push_back(section.get());
            break;
        case A::Details: m_details.push_back(section.get()); break;
        case A::GroupFooter:
            m_groupFooters.at(section->m_group - 1).push_back(section.get());
            break;
        case A::ReportFooter: m_reportFooters.push_back(section.get()); break;
        case A::PageFooter: m_pageFooters.push_back(section.get()); break;
        }
    }
}

const SectionOrder::Sections &SectionOrder::groupHeaders(int level) const
{
    Q_ASSERT(level >= 0 && level < groupLevels());
    return m_groupHeaders[static_cast<std::size_t>(level)];
}

const SectionOrder::Sections &SectionOrder::groupFooters(int level) const
{
    Q_ASSERT(level >= 0 && level < groupLevels());
    return m_groupFooters[static_cast<std::size_t>(level)];
}

} // namespace engine
