#include "SectionRenderer.h"

#include "EngineError.h"
#include "RangeSummary.h"
#include "Report.h"
#include "ReportRun.h"
#include "SectionWalker.h"

namespace engine {

namespace {

// Collects a subreport's sections as bands.
class BandCollector final : public SectionWalker
{
public:
    BandCollector(SectionRenderer &renderer, ReportRun &run, double width)
        : m_renderer(renderer), m_run(run), m_width(width)
    {
    }
    std::vector<SectionRenderer::Band> bands;

protected:
    void section(const Section &section, int position) override
    {
        if (m_renderer.suppressed(m_run, section, position))
            return;
        SectionRenderer::Band band;
        band.height = SectionRenderer::points(section.m_height);
        m_renderer.render(m_run, section, position, 0, 0, m_width, band.items);
        bands.push_back(std::move(band));
    }

private:
    SectionRenderer &m_renderer;
    ReportRun &m_run;
    double m_width;
};

} // namespace

// A range summary object's values, read once per record of its run's current analysis.
struct SectionRenderer::RangeState
{
    const ReportRun *run = nullptr;
    quint64 analysis = 0;
    RangeSummary summary;
    std::vector<QVariant> values;
    std::vector<char> known;
};

SectionRenderer::SectionRenderer(PageStore &store, QDateTime printTime)
    : m_store(store), m_printTime(std::move(printTime))
{
}

SectionRenderer::~SectionRenderer() = default;

bool SectionRenderer::holds(ReportRun &run, const Formula &formula, int position, const QString &what)
{
    const QVariant value = run.evaluate(formula, position);
    if (!value.isNull() && value.metaType().id() != QMetaType::Bool)
        raise(FormulaEvaluation, QStringLiteral("%1 deve dar verdadeiro ou falso.").arg(what));
    return value.toBool();
}

bool SectionRenderer::suppressed(ReportRun &run, const Section &section, int position)
{
    if (section.m_suppress)
        return true;
    if (const Formula *condition = run.formulas().condition(section))
        return holds(run, *condition, position, QStringLiteral("A condição de supressão da seção '%1'").arg(section.Name()));
    return false;
}

void SectionRenderer::render(ReportRun &run, const Section &section, int position, double left, double top,
                             double width, PageStore::Items &out)
{
    const void *backgroundKey = &section;
    QColor background = section.m_background;
    for (int i = 0; i < static_cast<int>(section.m_conditions.size()); ++i) {
        if (holds(run, run.formulas().condition(section, i), position,
                  QStringLiteral("A condição %1 da seção '%2'").arg(i + 1).arg(section.Name()))) {
            backgroundKey = &section.m_conditions[static_cast<std::size_t>(i)];
            background = section.m_conditions[static_cast<std::size_t>(i)].background;
            break;
        }
    }
    if (background.isValid()) {
        const int style = m_store.style(backgroundKey, [&] {
            pages::DrawItem d;
            d.kind = pages::DrawItem::Kind::Box;
            d.fill = background;
            d.penWidth = 0;
            return d;
        });
        out.push_back({float(left), float(top), float(width), float(points(section.m_height)), QString(), style});
    }
    for (const auto &object : section.ReportObjects()) {
        if (object->m_suppress || object->Kind() == ReportObject::Subreport)
            continue;
        if (const Formula *suppression = run.formulas().suppression(*object);
            suppression && holds(run, *suppression, position,
                                 QStringLiteral("A condição de supressão do objeto '%1'").arg(object->Name())))
            continue;
        renderObject(run, section, *object, position, left, top, out);
    }
}

int SectionRenderer::activeCondition(ReportRun &run, const ReportObject &object, int position)
{
    for (int i = 0; i < static_cast<int>(object.m_conditions.size()); ++i) {
        if (holds(run, run.formulas().condition(object, i), position,
                  QStringLiteral("A condição %1 do objeto '%2'").arg(i + 1).arg(object.Name())))
            return i;
    }
    return -1;
}

void SectionRenderer::renderObject(ReportRun &run, const Section &section, const ReportObject &object, int position,
                                   double left, double top, PageStore::Items &out)
{
    const int active = activeCondition(run, object, position);
    const ObjectCondition *condition = active < 0 ? nullptr : &object.m_conditions[static_cast<std::size_t>(active)];
    const void *styleKey = condition ? static_cast<const void *>(condition) : static_cast<const void *>(&object);
    const int style = m_store.style(styleKey, [&] {
        pages::DrawItem d;
        d.font = object.m_font;
        d.alignment = object.m_alignment;
        d.color = object.m_color;
        d.fill = object.m_fill;
        d.penWidth = object.m_lineWidth;
        if (condition) {
            d.color = condition->color.value_or(d.color);
            d.fill = condition->fill.value_or(d.fill);
            if (condition->bold)
                d.font.setBold(*condition->bold);
            if (condition->italic)
                d.font.setItalic(*condition->italic);
            if (condition->underline)
                d.font.setUnderline(*condition->underline);
        }
        d.underline = d.font.underline();
        switch (object.Kind()) {
        case ReportObject::Line:
            d.kind = pages::DrawItem::Kind::Line;
            break;
        case ReportObject::Box:
            d.kind = pages::DrawItem::Kind::Box;
            break;
        case ReportObject::Picture:
            d.kind = pages::DrawItem::Kind::Image;
            d.image = object.m_image;
            break;
        default:
            d.kind = pages::DrawItem::Kind::Text;
            break;
        }
        return d;
    });
    PageStore::Item item{float(left + points(object.m_rect.x())), float(top + points(object.m_rect.y())),
                         float(points(object.m_rect.width())), float(points(object.m_rect.height())), QString(), style};
    if (object.Kind() == ReportObject::Text) {
        item.text = object.m_text;
    } else if (object.Kind() == ReportObject::Field) {
        const QString &format = condition && condition->format ? *condition->format : object.m_format;
        if (object.m_special == ReportObject::Special::ReportTitle) {
            item.text = object.m_text;
        } else if (object.m_special == ReportObject::Special::GroupName) {
            const bool groupSection = section.m_area == Section::Area::GroupHeader
                                      || section.m_area == Section::Area::GroupFooter;
            const int level = groupSection ? section.m_group - 1 : run.groupLevels() - 1;
            if (level >= 0 && position >= 0)
                item.text = run.groupName(level, run.groupInstance(position, level));
        } else if (object.m_rangeSummary) {
            item.text = formatValue(rangeSummary(run, section, object, position), format);
        } else {
            item.text = formatValue(run.evaluate(run.formulas().of(object), position), format);
        }
        if (object.m_suppressIfDuplicated) {
            auto &last = m_lastText[&object];
            const bool same = !last.isNull() && last == item.text;
            last = item.text;
            if (same)
                return;
        }
        if (item.text.isEmpty())
            return;
    }
    out.push_back(std::move(item));
}

// The records a summary object counts: for a running one, from where it was last reset
// through the current record (in a page header, the last one of the previous page; in a page
// footer, the last one placed on the page); otherwise its whole group or report.
QVariant SectionRenderer::rangeSummary(ReportRun &run, const Section &section, const ReportObject &object,
                                       int position)
{
    using Area = Section::Area;
    const bool main = &run == m_mainRun;
    const int count = run.recordTotal();
    int first = 0;
    int last = position;
    if (object.m_running) {
        if (main && section.m_area == Area::PageHeader)
            last = m_pageRecords.previousLast;
        else if (main && section.m_area == Area::PageFooter)
            last = m_pageRecords.last;
        switch (object.m_reset) {
        case ReportObject::Reset::Never: break;
        case ReportObject::Reset::Group:
            if (last >= 0)
                first = run.groupFirst(object.m_resetGroup - 1, run.groupInstance(last, object.m_resetGroup - 1));
            break;
        case ReportObject::Reset::Page:
            if (!main) // a subreport's records are not split by the main report's pages here
                break;
            if (section.m_area == Area::PageHeader)
                first = m_pageRecords.previousFirst < 0 ? last + 1 : m_pageRecords.previousFirst;
            else if (section.m_area == Area::PageFooter)
                first = m_pageRecords.first < 0 ? last + 1 : m_pageRecords.first;
            else
                first = m_pageRecords.first < 0 ? position : m_pageRecords.first;
            break;
        }
    } else if (position < 0) {
        return {};
    } else if (object.m_summaryGroup > 0) {
        const int level = object.m_summaryGroup - 1;
        const int instance = run.groupInstance(position, level);
        first = run.groupFirst(level, instance);
        last = run.groupLast(level, instance);
    } else {
        last = count - 1;
    }
    if (last < 0 || last >= count)
        return {};

    auto &state = m_ranges[&object];
    if (!state || state->run != &run || state->analysis != run.analysis()) {
        state = std::make_unique<RangeState>(RangeState{&run, run.analysis(),
                                                        RangeSummary(object.m_summaryFunction, object.Name()), {}, {}});
        state->values.resize(static_cast<std::size_t>(count));
        state->known.assign(static_cast<std::size_t>(count), 0);
    }
    const Formula &value = run.formulas().of(object);
    return state->summary.over(first, last, [&](int p) {
        const auto i = static_cast<std::size_t>(p);
        if (!state->known[i]) {
            state->values[i] = run.evaluate(value, p);
            state->known[i] = 1;
        }
        return state->values[i];
    });
}

ReportRun &SectionRenderer::subreportRun(const Report &subreport)
{
    auto &slot = m_subruns[&subreport];
    if (!slot) {
        slot = std::make_unique<ReportRun>(subreport, m_printTime);
        slot->prepare();
    }
    return *slot;
}

std::vector<SectionRenderer::SubreportBlock> SectionRenderer::subreports(ReportRun &run, const Section &section,
                                                                         int position)
{
    std::vector<SubreportBlock> blocks;
    for (const auto &object : section.ReportObjects()) {
        if (object->Kind() != ReportObject::Subreport || object->m_suppress || !object->m_subreport)
            continue;
        if (const Formula *suppression = run.formulas().suppression(*object);
            suppression && holds(run, *suppression, position,
                                 QStringLiteral("A condição de supressão do objeto '%1'").arg(object->Name())))
            continue;
        ReportRun &sub = subreportRun(*object->m_subreport);
        std::vector<int> records;
        if (object->m_links.empty()) {
            records = sub.order();
        } else {
            QVariantList values;
            for (int i = 0; i < static_cast<int>(object->m_links.size()); ++i)
                values.append(run.evaluate(run.formulas().link(*object, i), position));
            records = sub.matching(object->m_links, values);
        }
        sub.analyse(std::move(records));
        BandCollector collector(*this, sub, points(object->m_rect.width()));
        collector.walk(sub);
        SubreportBlock block;
        block.object = object.get();
        block.top = points(object->m_rect.y());
        block.left = points(object->m_rect.x());
        for (const Band &band : collector.bands)
            block.height += band.height;
        block.bands = std::move(collector.bands);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace engine
