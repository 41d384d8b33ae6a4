#pragma once

#include "ReportRun.h"
#include "SectionOrder.h"

namespace engine
{

// Goes through a report's sections in print order for the analysed records of a run:
// report header, then per record the group footers of the groups that end, the group
// headers of the groups that begin and the details, then the last footers and the report
// footer. Each section comes with the position of its record. Page headers and footers are
// the paginator's.
class SectionWalker
{
public:
    virtual ~SectionWalker() = default;

    void walk(const ReportRun &run)
    {
        const SectionOrder &order = run.sections();
        const int levels = run.groupLevels();
        const int n = run.recordTotal();
        for (const Section *s : order.reportHeaders())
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
                    for (const Section *s : order.groupFooters(level))
                        section(*s, p - 1);
                    groupEnd(level);
                }
            }
            for (int level = changed; level < levels; ++level) {
                groupStart(level, p);
                for (const Section *s : order.groupHeaders(level))
                    section(*s, p);
            }
            for (const Section *s : order.details())
                section(*s, p);
            recordDone(p, n);
        }
        for (int level = levels - 1; n > 0 && level >= 0; --level) {
            for (const Section *s : order.groupFooters(level))
                section(*s, n - 1);
            groupEnd(level);
        }
        for (const Section *s : order.reportFooters())
            section(*s, n > 0 ? n - 1 : -1);
    }

protected:
    virtual void groupStart(int level, int position)
    {
        Q_UNUSED(level)
        Q_UNUSED(position)
    }
    virtual void groupEnd(int level) { Q_UNUSED(level) }
    virtual void recordDone(int position, int count)
    {
        Q_UNUSED(position)
        Q_UNUSED(count)
    }
    virtual void section(const Section &section, int position) = 0;
};

} // namespace engine
