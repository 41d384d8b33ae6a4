#pragma once

#include <memory>
#include <vector>

namespace engine
{

class Report;
class Section;

// The one place that knows the order sections print in: report header, page header, group
// headers (outer to inner), details, group footers (inner to outer), report footer, page
// footer; sections of the same place keep the order they were read in. The loader sorts a
// report's sections by it, and the walker and the paginator read its lists.
class SectionOrder final
{
public:
    using Sections = std::vector<const Section *>;

    // True when `a` prints before `b`.
    static bool before(const Section &a, const Section &b);
    // Sorts `sections` into print order, keeping the order of equals.
    static void sort(std::vector<std::shared_ptr<Section>> &sections);

    // The sections of `report` by where they print (its sections are in print order).
    explicit SectionOrder(const Report &report);

    int groupLevels() const { return static_cast<int>(m_groupHeaders.size()); }
    const Sections &reportHeaders() const { return m_reportHeaders; }
    const Sections &pageHeaders() const { return m_pageHeaders; }
    const Sections &groupHeaders(int level) const;
    const Sections &details() const { return m_details; }
    const Sections &groupFooters(int level) const;
    const Sections &reportFooters() const { return m_reportFooters; }
    const Sections &pageFooters() const { return m_pageFooters; }

private:
    Sections m_reportHeaders, m_pageHeaders, m_details, m_reportFooters, m_pageFooters;
    std::vector<Sections> m_groupHeaders, m_groupFooters; // by level, outermost first
};

} // namespace engine
