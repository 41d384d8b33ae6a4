#include "ReportLayout.h"

#include "EngineError.h"
#include "Report.h"
#include "ReportRun.h"
#include "SectionRenderer.h"
#include "SectionWalker.h"

namespace engine {

namespace {

class Paginator final : public SectionWalker
{
public:
    Paginator(const Report &report, ReportRun &run, PageStore &store, const QDateTime &printTime, int totalPages,
              bool draw)
        : m_report(report), m_run(run), m_store(store), m_renderer(store, printTime), m_totalPages(totalPages),
          m_draw(draw)
    {
        const PageSetup &page = report.m_page;
        m_left = SectionRenderer::points(int(page.margins.left()));
        m_top = SectionRenderer::points(int(page.margins.top()));
        m_width = SectionRenderer::points(int(page.size.width() - page.margins.left() - page.margins.right()));
        m_pageBottom = SectionRenderer::points(int(page.size.height() - page.margins.bottom()));
        for (const auto &section : report.Sections()) {
            if (section->m_area == Section::Area::PageHeader)
                m_pageHeaders.push_back(section.get());
            else if (section->m_area == Section::Area::PageFooter) {
                m_pageFooters.push_back(section.get());
                if (!section->m_suppress)
                    m_footerHeight += SectionRenderer::points(section->m_height);
            } else if (section->m_area == Section::Area::GroupHeader)
                m_groupHeaderHeight[section->m_group - 1] += SectionRenderer::points(section->m_height);
            else if (section->m_area == Section::Area::GroupFooter)
                m_groupFooterHeight[section->m_group - 1] += SectionRenderer::points(section->m_height);
            else if (section->m_area == Section::Area::Details)
                m_detailHeight += SectionRenderer::points(section->m_height);
        }
        m_bottom = m_pageBottom - m_footerHeight;
        m_activeGroups.assign(report.m_groups.size(), -1);
    }

    void run()
    {
        m_position = m_run.recordTotal() > 0 ? 0 : -1;
        startPage(false);
        walk(m_report, m_run);
        finishPage();
    }

    int pageCount() const { return m_page; }
    QList<pages::GroupEntry> groups;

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
        // A group header never stands alone at the foot of a page; a group kept together
        // starts on a new page when it fits on one but not in what is left of this one.
        double needed = m_detailHeight;
        for (int l = level; l < static_cast<int>(m_activeGroups.size()); ++l)
            needed += m_groupHeaderHeight[l];
        if (m_report.m_groups[level].keepTogether) {
            int end = position;
            while (end + 1 < m_run.recordTotal() && m_run.groupInstance(end + 1, level) == m_run.groupInstance(position, level))
                ++end;
            needed = (end - position + 1) * m_detailHeight;
            for (int l = level; l < static_cast<int>(m_activeGroups.size()); ++l) {
                const int instances = m_run.groupInstance(end, l) - m_run.groupInstance(position, l) + 1;
                needed += instances * (m_groupHeaderHeight[l] + m_groupFooterHeight[l]);
            }
            if (needed > bodyHeight())
                needed = m_detailHeight + m_groupHeaderHeight[level];
        }
        if (m_bodyOnPage && m_y + needed > m_bottom + 0.01)
            newPage();
        m_activeGroups[level] = position;
        pages::GroupEntry entry;
        entry.title = formatValue(m_run.groupValue(level, m_run.groupInstance(position, level)));
        entry.level = level;
        entry.pageIndex = m_page - 1;
        groups.append(entry);
    }

    void groupEnd(int level) override { m_activeGroups[level] = -1; }

    void section(const Section &section, int position) override
    {
        if (section.m_area != Section::Area::ReportHeader) // placed by startPage
            place(section, position, true);
    }

private:
    double bodyHeight() const { return m_bottom - m_top; }

    void place(const Section &section, int position, bool body)
    {
        m_position = position;
        m_run.setPosition(position);
        if (m_renderer.suppressed(m_run, section))
            return;
        const double height = SectionRenderer::points(section.m_height);
        std::vector<SectionRenderer::SubreportBlock> blocks = m_renderer.subreports(m_run, section);
        double total = height;
        for (const auto &block : blocks)
            total = std::max(total, block.top + block.height);
        if (body) {
            if (m_pendingBreak || (section.m_newPageBefore && m_bodyOnPage))
                newPage();
            // A group header keeps with what follows it down to the first detail.
            double keepWith = 0;
            if (section.m_area == Section::Area::GroupHeader) {
                keepWith = m_detailHeight;
                for (int l = section.m_group; l < static_cast<int>(m_activeGroups.size()); ++l)
                    keepWith += m_groupHeaderHeight[l];
            }
            if (m_bodyOnPage && m_y + total + keepWith > m_bottom + 0.01
                && (section.m_keepTogether || blocks.empty() || m_y + height + keepWith > m_bottom + 0.01))
                newPage();
            m_run.setPosition(position);
        }
        const double top = m_y;
        const double limit = section.m_area == Section::Area::PageFooter ? m_pageBottom : m_bottom;
        if (top + height > limit + 0.01)
            doesNotFit(QStringLiteral("A seção '%1'").arg(section.Name()), height, top);
        if (m_draw)
            m_renderer.render(m_run, section, m_left, top, m_width, m_store.current());
        double end = top + height;
        for (const auto &block : blocks) {
            double y = top + block.top;
            for (const auto &band : block.bands) {
                if (body && y + band.height > m_bottom + 0.01 && y > m_yAfterHeaders + 0.01) {
                    newPage();
                    y = m_y;
                    end = m_y;
                }
                if (y + band.height > limit + 0.01) {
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
        m_y = end;
        if (body) {
            m_bodyOnPage = true;
            if (section.m_newPageAfter)
                m_pendingBreak = true;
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
                  .arg(qRound(std::max(0.0, m_bottom - top) * 20)));
    }

    void startPage(bool repeatHeaders)
    {
        m_store.newPage();
        ++m_page;
        m_run.setPage(m_page, m_totalPages);
        m_y = m_top;
        m_bodyOnPage = false;
        m_pendingBreak = false;
        const int position = m_position;
        bool breakAfterHeader = false;
        bool headerPlaced = false;
        if (m_page == 1) {
            // The report header stands above the first page header.
            for (const auto &section : m_report.Sections()) {
                if (section->m_area != Section::Area::ReportHeader)
                    continue;
                const double before = m_y;
                place(*section, position, false);
                headerPlaced = headerPlaced || m_y > before;
                breakAfterHeader = breakAfterHeader || (m_y > before && section->m_newPageAfter);
            }
        }
        for (const Section *section : m_pageHeaders)
            place(*section, position, false);
        m_bodyOnPage = headerPlaced;
        m_pendingBreak = breakAfterHeader;
        if (repeatHeaders) {
            for (std::size_t level = 0; level < m_activeGroups.size(); ++level) {
                if (m_activeGroups[level] < 0 || !m_report.m_groups[level].repeatHeader)
                    continue;
                for (const auto &section : m_report.Sections()) {
                    if (section->m_area == Section::Area::GroupHeader && section->m_group == int(level) + 1)
                        place(*section, position, false);
                }
            }
        }
        m_yAfterHeaders = m_y;
        m_run.setPosition(position);
        m_position = position;
    }

    void finishPage()
    {
        const double saved = m_y;
        m_y = m_pageBottom - m_footerHeight;
        for (const Section *section : m_pageFooters)
            place(*section, m_position, false);
        m_y = saved;
    }

    void newPage()
    {
        finishPage();
        startPage(true);
    }

    const Report &m_report;
    ReportRun &m_run;
    PageStore &m_store;
    SectionRenderer m_renderer;
    int m_totalPages;
    bool m_draw;

    double m_left = 0, m_top = 0, m_width = 0, m_pageBottom = 0, m_bottom = 0, m_footerHeight = 0;
    double m_detailHeight = 0;
    std::map<int, double> m_groupHeaderHeight, m_groupFooterHeight;
    std::vector<const Section *> m_pageHeaders, m_pageFooters;
    std::vector<int> m_activeGroups;
    double m_y = 0, m_yAfterHeaders = 0;
    int m_page = 0;
    int m_position = -1;
    bool m_bodyOnPage = false;
    bool m_pendingBreak = false;
    ReportLayout::Progress m_progress;
    int m_progressFrom = 0;
    int m_progressTo = 100;

    void recordDone(int position, int count) override
    {
        constexpr int kStep = 1000; // often enough to feel live, rare enough to cost nothing
        if (!m_progress || (position + 1) % kStep != 0)
            return;
        const int percent = m_progressFrom + int(qint64(m_progressTo - m_progressFrom) * (position + 1) / count);
        if (!m_progress(percent))
            raise(Cancelled, QStringLiteral("A preparação do relatório foi cancelada."));
    }
};

} // namespace

ReportLayout::Result ReportLayout::layOut(const Report &report, const QDateTime &printTime,
                                          const Progress &progress)
{
    const PageSetup &setup = report.m_page;
    const QSizeF pageSize(setup.size.width() / 20.0, setup.size.height() / 20.0);
    ReportRun run(report, printTime);
    run.prepare();
    run.analyse(run.order());
    int totalPages = 0;
    if (run.usesTotalPageCount()) {
        PageStore counting(pageSize);
        Paginator pass(report, run, counting, printTime, 0, false);
        pass.reportProgress(progress, 0, 50);
        pass.run();
        totalPages = pass.pageCount();
    }
    Result result;
    result.pages = std::make_unique<PageStore>(pageSize);
    Paginator pass(report, run, *result.pages, printTime, totalPages, true);
    pass.reportProgress(progress, run.usesTotalPageCount() ? 50 : 0, 100);
    pass.run();
    result.groups = pass.groups;
    return result;
}

} // namespace engine
