#pragma once

#include "PageStore.h"
#include "TextWrap.h"
#include "pages/TextMetrics.h"

#include <QDateTime>
#include <QHash>

#include <map>
#include <memory>
#include <vector>

namespace engine
{

class Report;
class ReportObject;
class Formula;
class ReportRun;
class Section;

// Turns one section of one record into draw items, and lays out the subreports a section
// holds as a run of bands that the paginator places (and may carry on to the next page).
class SectionRenderer final
{
public:
    struct Band {
        double height = 0;      // points
        PageStore::Items items; // relative to the band's top left
    };
    struct SubreportBlock {
        const ReportObject *object = nullptr;
        double top = 0;  // points from the section's top
        double left = 0; // points from the section's left
        std::vector<Band> bands;
        double height = 0;
    };

    // The records the paginator has placed, by position in the main run: what page headers
    // and footers and per-page running totals count.
    struct PageRecords {
        int first = -1;         // first record placed on this page
        int last = -1;          // last record placed so far (on any page)
        int previousFirst = -1; // first record placed on the previous page
        int previousLast = -1;  // last record placed before this page
    };

    SectionRenderer(PageStore &store, QDateTime printTime);
    ~SectionRenderer();

    void setMainRun(const ReportRun *run) { m_mainRun = run; }
    PageRecords &pageRecords() { return m_pageRecords; }

    // `position` names the record of `run` the section is drawn for (-1: none).
    // True when the section is left out for that record.
    bool suppressed(ReportRun &run, const Section &section, int position);
    // The section's own objects (not its subreports) at (left, top), in points.
    void render(ReportRun &run, const Section &section, int position, double left, double top,
                double width, PageStore::Items &out);
    // How many points the section grows by for that record, its growing objects wrapped.
    double growth(ReportRun &run, const Section &section, int position);
    // The subreports of the section.
    std::vector<SubreportBlock> subreports(ReportRun &run, const Section &section, int position);

    static double points(int twips) { return twips / 20.0; }

private:
    struct RangeState;
    struct Plan;

    const Plan &plan(ReportRun &run, const Section &section, int position);
    QString fieldText(ReportRun &run, const Section &section, const ReportObject &object,
                      int position, const QString &format);
    bool objectSuppressed(ReportRun &run, const ReportObject &object, int position);

    ReportRun &subreportRun(const Report &subreport);
    void renderObject(ReportRun &run, const Section &section, const ReportObject &object,
                      int position, double left, double top, const Plan &plan, int index,
                      PageStore::Items &out);
    // True where `formula` (a condition) gives true; `what` names it in the error otherwise.
    // `what` gives that name only when it is needed.
    template <typename What>
    static bool holds(ReportRun &run, const Formula &formula, int position, What &&what);
    int activeCondition(ReportRun &run, const ReportObject &object, int position);
    QVariant rangeSummary(ReportRun &run, const Section &section, const ReportObject &object,
                          int position);
    // What of an item's text shows in its box: text that does not grow is cut at whole
    // characters, so that the page's text (and a PDF's text layer) holds only what is seen.
    QString visiblePart(const PageStore::Item &item);

    PageStore &m_store;
    QDateTime m_printTime;
    std::map<const Report *, std::unique_ptr<ReportRun>> m_subruns;
    std::map<const ReportObject *, QString> m_lastText; // for suppress-if-duplicated
    std::map<const ReportObject *, std::unique_ptr<RangeState>> m_ranges;
    std::unique_ptr<Plan> m_plan; // the last one worked out, as the paginator asks before drawing
    const ReportRun *m_mainRun = nullptr;
    PageRecords m_pageRecords;
    std::vector<std::unique_ptr<pages::TextMetrics>> m_metrics; // by style, made when needed
    // Lines of texts already wrapped, by growing object and active condition (which may change
    // the font): a customer's address or a product's note comes back record after record.
    struct Wrapped {
        QHash<QString, std::vector<WrappedLine>> lines;
        qsizetype characters = 0; // kept, so that long texts do not pile up
    };
    std::map<std::pair<const ReportObject *, int>, Wrapped> m_wrapped;
};

} // namespace engine
