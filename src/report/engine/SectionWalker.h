#pragma once

#include "Report.h"
#include "ReportRun.h"

#include <vector>

namespace engine {

// Goes through a report's sections in print order for the analysed records of a run:
// report header, then per record the group footers of the groups that end, the group
// headers of the groups that begin and the details, then the last footers and the report
// footer. Page headers and footers are the paginator's.
class SectionWalker
{
public:
    virtual ~SectionWalker() = default;

    void walk(const Report &report, ReportRun &run)
    {
        using A = Section::Area;
        const int levels = run.groupLevels();
        std::vector<const Section *> header, details, footer;
        std::vector<std::vector<const Section *>> groupHeaders(levels), groupFooters(levels);
        for (const auto &section : report.Sections()) {
            switch (section->m_area) {
            case A::ReportHeader:
                header.push_back(section.get());
                break;
            case A::GroupHeader:
                groupHeaders[section->m_group - 1].push_back(section.get());
                break;
            case A::Details:
                details.push_back(section.get());
                break;
            case A::GroupFooter:
                groupFooters[section->m_group - 1].push_back(section.get());
                break;
            case A::ReportFooter:
                footer.push_back(section.get());
                break;
            case A::PageHeader:
            case A::PageFooter:
                break;
            }
        }
        const int n = run.recordTotal();
        for (const Section *s : header)
            section(*s, n > 0 ? 0 : -1);
        for (int p = 0; p < n; ++p) {
            int changed = p == 0 ? 0 : levels;
            for (int level = 0; p > 0 && level < levels; ++level) {
                if (run.groupInstance(p, level) != run.groupInstance(p - 1, level)) {
                    changed = level;
                    break;
                }
            }
            if (p > 0) {
                for (int level = levels - 1; level >= changed; --level) {
                    for (const Section *s : groupFooters[level])
                        section(*s, p - 1);
                    groupEnd(level);
                }
            }
            for (int level = changed; level < levels; ++level) {
                groupStart(level, p);
                for (const Section *s : groupHeaders[level])
                    section(*s, p);
            }
            for (const Section *s : details)
                section(*s, p);
            recordDone(p, n);
        }
        for (int level = levels - 1; n > 0 && level >= 0; --level) {
            for (const Section *s : groupFooters[level])
                section(*s, n - 1);
            groupEnd(level);
        }
        for (const Section *s : footer)
            section(*s, n > 0 ? n - 1 : -1);
    }

protected:
    virtual void groupStart(int level, int position) { Q_UNUSED(level) Q_UNUSED(position) }
    virtual void groupEnd(int level) { Q_UNUSED(level) }
    virtual void recordDone(int position, int count) { Q_UNUSED(position) Q_UNUSED(count) }
    virtual void section(const Section &section, int position) = 0;
};

} // namespace engine
