#pragma once

#include "PageStore.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <vector>

namespace engine {

class Report;
class ReportObject;
class ReportRun;
class Section;

// Turns one section of one record into draw items, and lays out the subreports a section
// holds as a run of bands that the paginator places (and may carry on to the next page).
class SectionRenderer final
{
public:
    struct Band
    {
        double height = 0; // points
        PageStore::Items items; // relative to the band's top left
    };
    struct SubreportBlock
    {
        const ReportObject *object = nullptr;
        double top = 0;  // points from the section's top
        double left = 0; // points from the section's left
        std::vector<Band> bands;
        double height = 0;
    };

    SectionRenderer(PageStore &store, QDateTime printTime);
    ~SectionRenderer();

    // `position` names the record of `run` the section is drawn for (-1: none).
    // True when the section is left out for that record.
    bool suppressed(ReportRun &run, const Section &section, int position);
    // The section's own objects (not its subreports) at (left, top), in points.
    void render(ReportRun &run, const Section &section, int position, double left, double top, double width,
                PageStore::Items &out);
    // The subreports of the section.
    std::vector<SubreportBlock> subreports(ReportRun &run, const Section &section, int position);

    static double points(int twips) { return twips / 20.0; }

private:
    ReportRun &subreportRun(const Report &subreport);
    void renderObject(ReportRun &run, const ReportObject &object, int position, double left, double top,
                      PageStore::Items &out);

    PageStore &m_store;
    QDateTime m_printTime;
    std::map<const Report *, std::unique_ptr<ReportRun>> m_subruns;
    std::map<const ReportObject *, QString> m_lastText; // for suppress-if-duplicated
};

} // namespace engine
