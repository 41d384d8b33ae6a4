#include "SectionRenderer.h"

#include "EngineError.h"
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

SectionRenderer::SectionRenderer(PageStore &store, QDateTime printTime)
    : m_store(store), m_printTime(std::move(printTime))
{
}

SectionRenderer::~SectionRenderer() = default;

bool SectionRenderer::suppressed(ReportRun &run, const Section &section, int position)
{
    if (section.m_suppress)
        return true;
    if (const Formula *condition = run.formulas().condition(section)) {
        const QVariant value = run.evaluate(*condition, position);
        if (!value.isNull() && value.metaType().id() != QMetaType::Bool)
            raise(FormulaEvaluation, QStringLiteral("A condição de supressão da seção '%1' deve dar verdadeiro ou falso.")
                                         .arg(section.Name()));
        return value.toBool();
    }
    return false;
}

void SectionRenderer::render(ReportRun &run, const Section &section, int position, double left, double top,
                             double width, PageStore::Items &out)
{
    if (section.m_background.isValid()) {
        const int style = m_store.style(&section, [&] {
            pages::DrawItem d;
            d.kind = pages::DrawItem::Kind::Box;
            d.fill = section.m_background;
            d.penWidth = 0;
            return d;
        });
        out.push_back({float(left), float(top), float(width), float(points(section.m_height)), QString(), style});
    }
    for (const auto &object : section.ReportObjects()) {
        if (!object->m_suppress && object->Kind() != ReportObject::Subreport)
            renderObject(run, *object, position, left, top, out);
    }
}

void SectionRenderer::renderObject(ReportRun &run, const ReportObject &object, int position, double left,
                                   double top, PageStore::Items &out)
{
    const int style = m_store.style(&object, [&] {
        pages::DrawItem d;
        d.font = object.m_font;
        d.alignment = object.m_alignment;
        d.color = object.m_color;
        d.fill = object.m_fill;
        d.penWidth = object.m_lineWidth;
        d.underline = object.m_font.underline();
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
        if (object.m_special == ReportObject::Special::ReportTitle) {
            item.text = object.m_text;
        } else {
            item.text = formatValue(run.evaluate(run.formulas().of(object), position), object.m_format);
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
