#include "PageBreakLogic.h"

#include <QtGlobal>

#include <utility>

namespace engine
{

using Placement = PageBreakLogic::Placement;
using Decision = PageBreakLogic::Decision;

Placement Placement::groupStart(int level)
{
    Placement p;
    p.kind = Kind::GroupStart;
    p.level = level;
    return p;
}

Placement Placement::wholeGroup(int level, int records, std::vector<int> groupsInside)
{
    Placement p = groupStart(level);
    p.records = records;
    p.groupsInside = std::move(groupsInside);
    return p;
}

Placement Placement::bodySection(double height, double extent, int headerLevel, bool keepTogether,
                                 bool newPageBefore)
{
    Placement p;
    p.height = height;
    p.extent = extent;
    p.level = headerLevel;
    p.keepTogether = keepTogether;
    p.newPageBefore = newPageBefore;
    return p;
}

Placement Placement::fixed(double height, Where where, int headerLevel)
{
    Placement p;
    p.where = where;
    p.height = height;
    p.extent = height;
    p.level = headerLevel;
    return p;
}

Placement Placement::subreportLine(double height, Where where)
{
    Placement p;
    p.kind = Kind::SubreportLine;
    p.where = where;
    p.height = height;
    p.extent = height;
    return p;
}

PageBreakLogic::PageBreakLogic(Heights heights) : m_heights(std::move(heights))
{
    // The footer reserve: the body stops where the page footers begin, on every page, so
    // that they stand at the same place whatever the body holds.
    double reserve = 0;
    for (double footer : m_heights.pageFooters)
        reserve += footer;
    m_bottom = m_heights.pageBottom - reserve;
}

const PageBreakLogic::Group &PageBreakLogic::group(int level) const
{
    Q_ASSERT(level >= 0 && static_cast<std::size_t>(level) < m_heights.groups.size());
    return m_heights.groups[static_cast<std::size_t>(level)];
}

Decision PageBreakLogic::decide(const PageCursor &cursor, const Placement &next) const
{
    switch (next.kind) {
    case Placement::Kind::GroupStart: return groupStart(cursor, next);
    case Placement::Kind::Section: return section(cursor, next);
    case Placement::Kind::SubreportLine: return subreportLine(cursor, next);
    }
    Q_UNREACHABLE();
    return Decision::Place;
}

// The group-header rule: a group header never stands alone at the foot of a page, so what
// follows it down to the first detail must fit below it too. When a group starts that is
// its own header and the headers of the groups inside it (`fromLevel` is its level); when
// one of its header sections is placed, only the inner headers (`fromLevel` one deeper).
double PageBreakLogic::keepWithFirstDetail(int fromLevel) const
{
    double needed = m_heights.details;
    for (std::size_t l = static_cast<std::size_t>(fromLevel); l < m_heights.groups.size(); ++l)
        needed += m_heights.groups[l].headerHeight;
    return needed;
}

// A group that keeps together starts on a new page when the whole of it fits on one page but
// not in what is left of this one; a group longer than a page starts where it stands, with
// only its header and first detail kept together.
Decision PageBreakLogic::groupStart(const PageCursor &cursor, const Placement &next) const
{
    double needed = keepWithFirstDetail(next.level);
    if (group(next.level).keepTogether) {
        needed = next.records * m_heights.details;
        for (std::size_t l = static_cast<std::size_t>(next.level); l < m_heights.groups.size();
             ++l) {
            const std::size_t inside = l - static_cast<std::size_t>(next.level);
            Q_ASSERT(inside < next.groupsInside.size());
            needed += next.groupsInside[inside] *
                      (m_heights.groups[l].headerHeight + m_heights.groups[l].footerHeight);
        }
        if (needed > m_bottom - m_heights.top)
            needed = m_heights.details + group(next.level).headerHeight;
    }
    return cursor.bodyOnPage && exceeds(cursor.y + needed, m_bottom) ? Decision::NewPage
                                                                     : Decision::Place;
}

// A body section goes to a new page when one was asked for (after the last section, or
// before this one on a page that holds some body already), or when it does not fit in what is
// left: with its subreports when it keeps together, else by its own height, and for a group
// header with what must follow it. On a page that holds no body yet a new page would not
// help, so there it either fits or overflows.
Decision PageBreakLogic::section(const PageCursor &cursor, const Placement &next) const
{
    if (next.where == Where::PageTop && next.level >= 0 && !group(next.level).repeatHeader)
        return Decision::Skip;
    if (next.where == Where::Body) {
        if (cursor.breakPending || (next.newPageBefore && cursor.bodyOnPage))
            return Decision::NewPage;
        const double keepWith = next.level >= 0 ? keepWithFirstDetail(next.level + 1) : 0;
        if (cursor.bodyOnPage && exceeds(cursor.y + next.extent + keepWith, m_bottom) &&
            (next.keepTogether || exceeds(cursor.y + next.height + keepWith, m_bottom)))
            return Decision::NewPage;
    }
    return exceeds(cursor.y + next.height, limit(next.where)) ? Decision::Overflow
                                                              : Decision::Place;
}

// A subreport line that does not fit goes on under the headers of the next page, unless
// nothing but those headers stands above it already.
Decision PageBreakLogic::subreportLine(const PageCursor &cursor, const Placement &next) const
{
    if (next.where == Where::Body && exceeds(cursor.y + next.height, m_bottom) &&
        exceeds(cursor.y, cursor.bodyTop))
        return Decision::NewPage;
    return exceeds(cursor.y + next.height, limit(next.where)) ? Decision::Overflow
                                                              : Decision::Place;
}

} // namespace engine
