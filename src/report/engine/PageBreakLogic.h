#pragma once

#include <vector>

namespace engine
{

// Where the page being filled stands. Heights and places are in points from the top edge of
// the sheet.
struct PageCursor {
    double y = 0;              // where the next section goes
    double bodyTop = 0;        // below the page header and any repeated group headers
    bool bodyOnPage = false;   // the page holds a body section (or the report header)
    bool breakPending = false; // a section asked for a new page after it

    // The same page with the cursor at `place`.
    PageCursor at(double place) const
    {
        PageCursor moved = *this;
        moved.y = place;
        return moved;
    }
};

// The page-break rules, apart from any report, record or drawing: given the heights of a
// report's bands and its group rules, says whether the next thing goes where the cursor
// stands, must go to a new page first, is left out, or cannot be placed at all.
//
//     sheet top ─┬─────────────────────────
//                │ top margin
//     top ───────┼─ report header (page 1), page header, repeated group headers
//     bodyTop ───┼─ the body: group headers, details, group footers, report footer;
//                │  subreport lines run on under the headers of the next page
//     bottom ────┼─ page footers (the footer reserve: those not suppressed outright)
//     pageBottom ┼─ bottom margin
//                └─────────────────────────
class PageBreakLogic final
{
public:
    // Heights are sums of twips / 20 in doubles, so one that fits exactly may come out a hair
    // too tall; anything within this many points of fitting fits.
    static constexpr double kTolerance = 0.01;

    struct Group {
        double headerHeight = 0; // every header section of the group
        double footerHeight = 0; // every footer section of the group
        bool keepTogether = false;
        bool repeatHeader = false;
    };

    struct Heights {
        double top = 0;                  // the top margin
        double pageBottom = 0;           // where the bottom margin starts
        std::vector<double> pageFooters; // the page footers that take room on every page
        double details = 0;              // every detail section of one record
        std::vector<Group> groups;       // outermost first
    };

    // Where a section stands: the body flows down the page and on to the next; the report
    // header, the page header and repeated group headers stand at the top, and page footers
    // in the reserve at the foot, each on the page they are put on.
    enum class Where { Body, PageTop, PageFoot };

    // What the paginator is about to place.
    struct Placement {
        enum class Kind { GroupStart, Section, SubreportLine };
        Kind kind = Kind::Section;
        Where where = Where::Body;
        double height = 0; // the section or line itself
        double extent = 0; // a section with its subreports, which may run below it
        int level = -1;    // the group of a group start or a group header section
        bool keepTogether = true;
        bool newPageBefore = false;
        // A group that keeps together: its records and, from its own level inwards, how many
        // groups of each level it holds.
        int records = 0;
        std::vector<int> groupsInside;

        // A group begins (before its header sections).
        static Placement groupStart(int level);
        static Placement wholeGroup(int level, int records, std::vector<int> groupsInside);
        // A body section; `headerLevel` is the group of a group header, -1 for the others.
        static Placement bodySection(double height, double extent, int headerLevel,
                                     bool keepTogether, bool newPageBefore);
        // A section that stands where the page puts it; `headerLevel` is the group of a
        // repeated group header, -1 for the others.
        static Placement fixed(double height, Where where, int headerLevel = -1);
        // One line of a subreport of a section that stands `where`.
        static Placement subreportLine(double height, Where where);
    };

    enum class Decision {
        Place,    // where the cursor stands
        NewPage,  // on a new page: finish this one and ask again
        Skip,     // not at all (a group header whose group does not repeat it)
        Overflow, // nowhere: it does not fit where it must stand, and a new page would not help
    };

    explicit PageBreakLogic(Heights heights);

    double top() const { return m_heights.top; }
    double bottom() const { return m_bottom; } // the body ends and the page footers start here
    double pageBottom() const { return m_heights.pageBottom; }
    const Group &group(int level) const;

    Decision decide(const PageCursor &cursor, const Placement &next) const;

private:
    Decision groupStart(const PageCursor &cursor, const Placement &next) const;
    Decision section(const PageCursor &cursor, const Placement &next) const;
    Decision subreportLine(const PageCursor &cursor, const Placement &next) const;
    double keepWithFirstDetail(int fromLevel) const;
    double limit(Where where) const
    {
        return where == Where::PageFoot ? m_heights.pageBottom : m_bottom;
    }
    static bool exceeds(double end, double limit) { return end > limit + kTolerance; }

    Heights m_heights;
    double m_bottom = 0;
};

} // namespace engine
