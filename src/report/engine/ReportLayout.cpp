#include "ReportLayout.h"

#include "EngineError.h"
#include "PageBreakLogic.h"
#include "Report.h"
#include "ReportRun.h"
#include "SectionRenderer.h"
#include "SectionWalker.h"
#include "formula/Interruption.h"

namespace engine
{

namespace
{

using Decision = PageBreakLogic::Decision;
using Placement = PageBreakLogic::Placement;
using Where = PageBreakLogic::Where;

double points(int twips)
{
    return SectionRenderer::points(twips);
}

PageBreakLogic::Heights heightsOf(const Report &report, const SectionOrder &order)
{
    const PageSetup &page = report.m_page;
    PageBreakLogic::Heights heights;
    heights.top = points(int(page.margins.top()));
    heights.pageBottom = points(int(page.size.height() - page.margins.bottom()));
    for (const Section *section : order.pageFooters()) {
        if (!section->m_suppress)
            heights.pageFooters.push_back(points(section->m_height));
    }
    for (const Section *section : order.details())
        heights.details += points(section->m_height);
    for (int level = 0; level < order.groupLevels(); ++level) {
        PageBreakLogic::Group group;
        for (const Section *section : order.groupHeaders(level))
            group.headerHeight += points(section->m_height);
        for (const Section *section : order.groupFooters(level))
            group.footerHeight += points(section->m_height);
        group.keepTogether = report.m_groups[level].keepTogether;
        group.repeatHeader = report.m_groups[level].repeatHeader;
        heights.groups.push_back(group);
    }
    return heights;
}

// Places a run's sections on pages: asks the page-break rules where each goes, starts new
// pages (page footers, then page header and repeated group headers) and draws.
class Paginator final : public SectionWalker
{
public:
    Paginator(const Report &report, ReportRun &run, PageStore &store, const QDateTime &printTime,
              int totalPages, bool draw)
        : m_run(run), m_sections(run.sections()), m_logic(heightsOf(report, run.sections())),
          m_store(store), m_renderer(store, printTime), m_totalPages(totalPages), m_draw(draw)
    {
        const PageSetup &page = report.m_page;
        m_left = points(int(page.margins.left()));
        m_width = points(int(page.size.width() - page.margins.left() - page.margins.right()));
        m_activeGroups.assign(report.m_groups.size(), false);
        m_renderer.setMainRun(&run);
    }

    void run()
    {
        m_position = m_run.recordTotal() > 0 ? 0 : -1;
        startPage();
        walk(m_run);
        finishPage();
    }

    int pageCount() const { return m_page; }

    // Reports this pass's records as the share [from, to] of the whole work.
    void reportProgress(const ReportLayout::Progress &progress, int from, int to)
    {
        m_progress = progress;
        m_progressFrom = from;
        m_progressTo = to;
    }

protected:
    void groupStart(int level, int position) override
    {
        m_position = position;
        settle(groupStartAt(level, position));
        m_activeGroups[level] = true;
        if (!m_draw)
            return;
        pages::GroupEntry entry;
        entry.title = m_run.groupName(level, m_run.groupInstance(position, level));
        entry.level = level;
        entry.pageIndex = m_page - 1;
        m_store.addGroup(entry);
    }

    void groupEnd(int level) override { m_activeGroups[level] = false; }

    void section(const Section &section, int position) override
    {
        if (section.m_area == Section::Area::ReportHeader) // placed by startPage
            return;
        m_position = position;
        if (m_renderer.suppressed(m_run, section, position))
            return;
        const double height =
            points(section.m_height) + m_renderer.growth(m_run, section, position);
        const std::vector<SectionRenderer::SubreportBlock> blocks =
            m_renderer.subreports(m_run, section, position);
        double extent = height;
        for (const auto &block : blocks)
            extent = std::max(extent, block.top + block.height);
        const int headerLevel =
            section.m_area == Section::Area::GroupHeader ? section.m_group - 1 : -1;
        if (blocks.empty() && height > pageRoom() + PageBreakLogic::kTolerance &&
            m_renderer.growth(m_run, section, position) > 0)
            split(section, position, height, headerLevel);
        else
            put(section, position,
                Placement::bodySection(height, extent, headerLevel, section.m_keepTogether,
                                       section.m_newPageBefore),
                blocks);
        m_cursor.bodyOnPage = true;
        if (section.m_newPageAfter)
            m_cursor.breakPending = true;
        // Running totals count a record once its details are on a page (its group footer,
        // when the report has no details).
        if (position >= 0 &&
            (section.m_area == Section::Area::Details ||
             (section.m_area == Section::Area::GroupFooter && m_sections.details().empty()))) {
            SectionRenderer::PageRecords &records = m_renderer.pageRecords();
            if (records.first < 0)
                records.first = position;
            records.last = position;
        }
    }

private:
    // A group kept together is measured to its last record.
    Placement groupStartAt(int level, int position) const
    {
        if (!m_logic.group(level).keepTogether)
            return Placement::groupStart(level);
        const int first = m_run.groupInstance(position, level);
        int end = position;
        while (end + 1 < m_run.recordTotal() && m_run.groupInstance(end + 1, level) == first)
            ++end;
        std::vector<int> inside;
        for (int l = level; l < m_run.groupLevels(); ++l)
            inside.push_back(m_run.groupInstance(end, l) - m_run.groupInstance(position, l) + 1);
        return Placement::wholeGroup(level, end - position + 1, std::move(inside));
    }

    // Asks where `next` goes, starting a new page first when the rules say so.
    Decision settle(const Placement &next)
    {
        Decision decision = m_logic.decide(m_cursor, next);
        if (decision == Decision::NewPage) {
            newPage();
            decision = m_logic.decide(m_cursor, next);
            Q_ASSERT(decision != Decision::NewPage); // a new page holds no body yet
        }
        return decision;
    }

    // Report header, page headers, repeated group headers and page footers stand where the
    // page puts them, for the record the page was started or finished with.
    void placeFixed(const Section &section, const Placement &next)
    {
        if (m_logic.decide(m_cursor, next) == Decision::Skip)
            return;
        if (m_renderer.suppressed(m_run, section, m_position))
            return;
        put(section, m_position, next, m_renderer.subreports(m_run, section, m_position));
    }

    // Places a section at the cursor (on a new page first when the rules say so), then its
    // subreports' lines from their places in it, carrying them on to new pages as needed.
    void put(const Section &section, int position, const Placement &next,
             const std::vector<SectionRenderer::SubreportBlock> &blocks)
    {
        if (settle(next) == Decision::Overflow)
            doesNotFit(QStringLiteral("A seção '%1'").arg(section.Name()), next.height, m_cursor.y);
        const double top = m_cursor.y;
        if (m_draw)
            m_renderer.render(m_run, section, position, m_left, top, m_width, m_store.current());
        double end = top + next.height;
        for (const auto &block : blocks) {
            double y = top + block.top;
            for (const auto &band : block.bands) {
                const Placement line = Placement::subreportLine(band.height, next.where);
                Decision decision = m_logic.decide(m_cursor.at(y), line);
                if (decision == Decision::NewPage) {
                    newPage();
                    y = m_cursor.y;
                    end = m_cursor.y;
                    decision = m_logic.decide(m_cursor, line);
                }
                if (decision == Decision::Overflow) {
                    doesNotFit(QStringLiteral("Uma linha do sub-relatório '%1' (na seção '%2')")
                                   .arg(block.object->SubreportName(), section.Name()),
                               band.height, y);
                }
                if (m_draw) {
                    for (PageStore::Item item : band.items) {
                        item.x += float(m_left + block.left);
                        item.y += float(y);
                        m_store.current().push_back(std::move(item));
                    }
                }
                y += band.height;
            }
            end = std::max(end, y);
        }
        m_cursor.y = end;
    }

    // The body's height on a page after the first: what the page header and the repeated
    // group headers of the current page leave.
    double pageRoom() const { return m_logic.bottom() - (m_cursor.bodyTop - m_reportHeaders); }

    // A grown section taller than a page: placed where its ungrown self would go, then cut
    // between lines and continued under the headers of the next page, as often as needed.
    void split(const Section &section, int position, double height, int headerLevel)
    {
        const double fixedHeight = points(section.m_height);
        if (settle(Placement::bodySection(fixedHeight, fixedHeight, headerLevel, false,
                                          section.m_newPageBefore)) == Decision::Overflow)
            doesNotFit(QStringLiteral("A seção '%1'").arg(section.Name()), fixedHeight, m_cursor.y);
        PageStore::Items items;
        m_renderer.render(m_run, section, position, m_left, 0, m_width, items);
        double from = 0;
        for (;;) {
            const double room = m_logic.bottom() - m_cursor.y;
            double to = height;
            if (height - from > room + PageBreakLogic::kTolerance) {
                to = cutAbove(items, from + room);
                if (to <= from + PageBreakLogic::kTolerance) {
                    if (m_cursor.bodyOnPage) { // not one line fits below what is there
                        newPage();
                        continue;
                    }
                    to = from + room; // a line taller than the page: cut through it
                }
            }
            if (m_draw)
                placeSlice(items, from, to);
            m_cursor.y += to - from;
            m_cursor.bodyOnPage = true;
            if (to >= height)
                return;
            from = to;
            newPage();
        }
    }

    // The lowest cut at or above `limit` that passes through no text or picture.
    double cutAbove(const PageStore::Items &items, double limit) const
    {
        double cut = limit;
        for (bool moved = true; moved;) {
            moved = false;
            for (const PageStore::Item &item : items) {
                const auto kind = m_store.styleAt(item.style).kind;
                const bool whole =
                    kind == pages::DrawItem::Kind::Text || kind == pages::DrawItem::Kind::Image;
                if (whole && item.y < cut - PageBreakLogic::kTolerance &&
                    item.y + item.height > cut + PageBreakLogic::kTolerance) {
                    cut = item.y;
                    moved = true;
                }
            }
        }
        return cut;
    }

    // The part of the section between `from` and `to` at the cursor: texts and pictures
    // that begin in it, boxes, lines and fills cut to it.
    void placeSlice(const PageStore::Items &items, double from, double to)
    {
        const double shift = m_cursor.y - from;
        for (const PageStore::Item &item : items) {
            const auto kind = m_store.styleAt(item.style).kind;
            PageStore::Item piece = item;
            if (kind == pages::DrawItem::Kind::Text || kind == pages::DrawItem::Kind::Image) {
                if (item.y < from - PageBreakLogic::kTolerance ||
                    item.y >= to - PageBreakLogic::kTolerance)
                    continue;
            } else {
                const double top = std::max<double>(item.y, from);
                const double bottom = std::min<double>(item.y + item.height, to);
                if (bottom < top || (item.height > 0 && bottom <= top))
                    continue;
                piece.y = float(top);
                piece.height = float(bottom - top);
            }
            piece.y = float(piece.y + shift);
            m_store.current().push_back(std::move(piece));
        }
    }

    // Placed where it stands, it would be drawn over the page footer or off the page, and on
    // a new page it would not fit either: that would be page after page without it.
    [[noreturn]] void doesNotFit(const QString &what, double height, double top) const
    {
        raise(PageOverflow,
              QStringLiteral(
                  "%1 não cabe na página %2: precisa de %3 twips e só restam %4 twips acima do "
                  "rodapé de página.")
                  .arg(what)
                  .arg(m_page)
                  .arg(qRound(height * 20))
                  .arg(qRound(std::max(0.0, m_logic.bottom() - top) * 20)));
    }

    Placement fixed(const Section &section, Where where, int headerLevel = -1) const
    {
        return Placement::fixed(points(section.m_height), where, headerLevel);
    }

    void startPage()
    {
        SectionRenderer::PageRecords &records = m_renderer.pageRecords();
        records.previousFirst = records.first;
        records.previousLast = records.last;
        records.first = -1;
        m_store.newPage();
        ++m_page;
        m_run.setPage(m_page, m_totalPages);
        m_cursor = PageCursor();
        m_cursor.y = m_logic.top();
        bool bodyOnPage = false;
        bool breakPending = false;
        if (m_page == 1) {
            // The report header stands above the first page header; it counts as body, and
            // its new page after holds.
            m_reportHeaders = 0;
            for (const Section *section : m_sections.reportHeaders()) {
                const double before = m_cursor.y;
                placeFixed(*section, fixed(*section, Where::PageTop));
                const bool placed = m_cursor.y > before;
                bodyOnPage = bodyOnPage || placed;
                m_reportHeaders += m_cursor.y - before;
                breakPending = breakPending || (placed && section->m_newPageAfter);
            }
        }
        for (const Section *section : m_sections.pageHeaders())
            placeFixed(*section, fixed(*section, Where::PageTop));
        m_cursor.bodyOnPage = bodyOnPage;
        m_cursor.breakPending = breakPending;
        for (int level = 0; level < static_cast<int>(m_activeGroups.size()); ++level) {
            if (!m_activeGroups[level])
                continue;
            for (const Section *section : m_sections.groupHeaders(level))
                placeFixed(*section, fixed(*section, Where::PageTop, level));
        }
        m_cursor.bodyTop = m_cursor.y;
        if (m_page > 1)
            m_reportHeaders = 0;
    }

    void finishPage()
    {
        const double saved = m_cursor.y;
        m_cursor.y = m_logic.bottom();
        for (const Section *section : m_sections.pageFooters())
            placeFixed(*section, fixed(*section, Where::PageFoot));
        m_cursor.y = saved;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    ReportRun &m_run;
    const SectionOrder &m_sections;
    const PageBreakLogic m_logic;
    PageStore &m_store;
    SectionRenderer m_renderer;
    int m_totalPages;
    bool m_draw;

    double m_left = 0, m_width = 0;
    std::vector<bool> m_activeGroups;
    PageCursor m_cursor;
    int m_page = 0;
    double m_reportHeaders = 0; // on the first page: what the report header takes
    int m_position = -1;        // the record being placed, which page headers and footers show
    ReportLayout::Progress m_progress;
    int m_progressFrom = 0;
    int m_progressTo = 100;

    void recordDone(int position, int count) override
    {
        Interruption::checkpoint(); // a report without formulas is stopped here
        constexpr int kStep = 1000; // often enough to feel live, rare enough to cost nothing
        if (!m_progress || (position + 1) % kStep != 0)
            return;
        const int percent =
            m_progressFrom + int(qint64(m_progressTo - m_progressFrom) * (position + 1) / count);
        if (!m_progress(percent))
            Interruption::raiseCancelled();
    }
};

} // namespace

QSizeF ReportLayout::pageSize(const Report &report)
{
    const PageSetup &setup = report.m_page;
    return {setup.size.width() / 20.0, setup.size.height() / 20.0};
}

std::unique_ptr<ReportRun> ReportLayout::prepare(const Report &report, const QDateTime &printTime)
{
    auto run = std::make_unique<ReportRun>(report, printTime);
    run->prepare();
    run->analyse(run->order());
    return run;
}

void ReportLayout::paginate(const Report &report, ReportRun &run, PageStore &store,
                            const QDateTime &printTime, const Progress &progress)
{
    int totalPages = 0;
    if (run.usesTotalPageCount()) {
        PageStore counting(store.pageSize());
        Paginator pass(report, run, counting, printTime, 0, false);
        pass.reportProgress(progress, 0, 50);
        pass.run();
        totalPages = pass.pageCount();
    }
    Paginator pass(report, run, store, printTime, totalPages, true);
    pass.reportProgress(progress, run.usesTotalPageCount() ? 50 : 0, 100);
    pass.run();
    store.finish();
}

ReportLayout::Result ReportLayout::layOut(const Report &report, const QDateTime &printTime,
                                          const Progress &progress)
{
    const std::unique_ptr<ReportRun> run = prepare(report, printTime);
    Result result;
    result.pages = std::make_unique<PageStore>(pageSize(report));
    paginate(report, *run, *result.pages, printTime, progress);
    result.groups = result.pages->groups();
    return result;
}

} // namespace engine
