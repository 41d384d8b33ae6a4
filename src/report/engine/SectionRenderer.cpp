/*
 * Turns one section for one record into draw items. Suppression and coloured backgrounds come from
 * condition formulas, objects take page-store styles keyed by the address of the object or its
 * active condition, and fields are formatted from formulas, special values or cached range
 * summaries. Growing objects are wrapped once into a Plan that growth() and render() both read, so
 * a height can be asked for and the section then drawn without wrapping again; only the plan for
 * the last section, run, record and analysis is kept. Each subreport gets its own run, made once
 * and re-analysed per use, and is walked into bands by a SectionWalker subclass.
 */
#include "SectionRenderer.h"

#include "EngineError.h"
#include "RangeSummary.h"
#include "Report.h"
#include "ReportRun.h"
#include "SectionWalker.h"
#include "TextWrap.h"

#include "pages/TextMetrics.h"

#include <QGuiApplication>

#include <algorithm>

namespace engine
{

namespace
{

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
    // Each section that is not suppressed becomes one band drawn at (0, 0), so its items are
    // relative to the band; growth() runs before render() with the same arguments, so both read
    // one cached plan.
    void section(const Section &section, int position) override
    {
        if (m_renderer.suppressed(m_run, section, position))
            return;
        SectionRenderer::Band band;
        band.height =
            SectionRenderer::points(section.m_height) + m_renderer.growth(m_run, section, position);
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
struct SectionRenderer::RangeState {
    const ReportRun *run = nullptr;
    // The run's analysis these values belong to; rangeSummary() starts over when the run or its
    // analysis changes.
    quint64 analysis = 0;
    RangeSummary summary;
    std::vector<QVariant> values;
    // known[p] is nonzero once values[p] has been evaluated, so a value that is itself null is not
    // evaluated again.
    std::vector<char> known;
};

// A section for one record once its growing objects have wrapped their text: how far each
// object moves down and the lines of each growing one.
struct SectionRenderer::Plan {
    const Section *section = nullptr;
    const ReportRun *run = nullptr;
    // -2 is neither a record position nor the -1 that means no record.
    int position = -2;
    quint64 analysis = 0;
    double extra = 0;                            // points the section grows by
    std::vector<double> shifts;                  // by object; empty when nothing grows
    std::vector<std::vector<WrappedLine>> lines; // by object; only growing ones have lines
    std::vector<double> lineHeights;             // by object
};

SectionRenderer::SectionRenderer(PageStore &store, QDateTime printTime)
    : m_store(store), m_printTime(std::move(printTime))
{
}

SectionRenderer::~SectionRenderer() = default;

// A null value counts as false; any other non-bool value is reported as a FormulaEvaluation error
// through raise(), and only then is `what` called to build its message.
template <typename What>
bool SectionRenderer::holds(ReportRun &run, const Formula &formula, int position, What &&what)
{
    const QVariant value = run.evaluate(formula, position);
    if (!value.isNull() && value.metaType().id() != QMetaType::Bool)
        raise(FormulaEvaluation, QStringLiteral("%1 deve dar verdadeiro ou falso.").arg(what()));
    return value.toBool();
}

// The fixed suppress flag wins without evaluating anything; a section with no condition formula is
// otherwise never suppressed.
bool SectionRenderer::suppressed(ReportRun &run, const Section &section, int position)
{
    if (section.m_suppress)
        return true;
    if (const Formula *condition = run.formulas().condition(section))
        return holds(run, *condition, position, [&] {
            return QStringLiteral("A condição de supressão da seção '%1'").arg(section.Name());
        });
    return false;
}

void SectionRenderer::render(ReportRun &run, const Section &section, int position, double left,
                             double top, double width, PageStore::Items &out)
{
    // The background style is keyed by the section, or by the first true condition, so each source
    // of colour gets its own style entry in the store.
    const void *backgroundKey = &section;
    QColor background = section.m_background;
    // Conditions are tried in order and the first true one wins; later ones are not evaluated.
    for (int i = 0; i < static_cast<int>(section.m_conditions.size()); ++i) {
        if (holds(run, run.formulas().condition(section, i), position, [&] {
                return QStringLiteral("A condição %1 da seção '%2'").arg(i + 1).arg(section.Name());
            })) {
            backgroundKey = &section.m_conditions[static_cast<std::size_t>(i)];
            background = section.m_conditions[static_cast<std::size_t>(i)].background;
            break;
        }
    }
    // The plan is fetched before the background box so that the box covers the grown height.
    const Plan &grown = plan(run, section, position);
    if (background.isValid()) {
        const int style = m_store.style(backgroundKey, [&] {
            pages::DrawItem d;
            d.kind = pages::DrawItem::Kind::Box;
            d.fill = background;
            d.penWidth = 0;
            return d;
        });
        // A 300-twip section that grows by 12 points gets a box 15 + 12 = 27 points high.
        out.push_back({float(left), float(top), float(width),
                       float(points(section.m_height) + grown.extra), QString(), style});
    }
    // index counts every object, suppressed ones too, so it matches the per-object vectors plan()
    // built over the same collection.
    int index = -1;
    for (const auto &object : section.ReportObjects()) {
        ++index;
        // Subreports are laid out through subreports(), not here; the cheap flags are checked
        // before the suppression formula is evaluated.
        if (object->m_suppress || object->Kind() == ReportObject::Subreport ||
            objectSuppressed(run, *object, position))
            continue;
        // An empty shifts vector means the section does not grow, so every object stays where its
        // rectangle puts it.
        const double shift =
            grown.shifts.empty() ? 0 : grown.shifts[static_cast<std::size_t>(index)];
        renderObject(run, section, *object, position, left, top + shift, grown, index, out);
    }
}

bool SectionRenderer::objectSuppressed(ReportRun &run, const ReportObject &object, int position)
{
    const Formula *suppression = run.formulas().suppression(object);
    return suppression && holds(run, *suppression, position, [&] {
               return QStringLiteral("A condição de supressão do objeto '%1'").arg(object.Name());
           });
}

// Reads the same cached plan that render() uses, so asking for the growth and then drawing wraps
// the text only once.
double SectionRenderer::growth(ReportRun &run, const Section &section, int position)
{
    return plan(run, section, position).extra;
}

// Growing objects wrap their text in their width and grow by whole lines; the objects whose
// top is at or below a grown object's original bottom move down by its growth (and by what
// moved the grown object itself), and the
// section grows by the most any object moved or grew. Page headers and footers keep their
// height.
const SectionRenderer::Plan &SectionRenderer::plan(ReportRun &run, const Section &section,
                                                   int position)
{
    // Page headers and footers, and sections with no growing object, all share this one empty
    // plan: no extra height and empty vectors, which render() and renderObject() read as nothing
    // grows.
    static const Plan fixed;
    if (section.m_area == Section::Area::PageHeader || section.m_area == Section::Area::PageFooter)
        return fixed;
    const auto &objects = section.ReportObjects();
    const bool grows =
        std::any_of(objects.begin(), objects.end(), [](const auto &o) { return o->m_canGrow; });
    if (!grows)
        return fixed;
    // Only the last plan is kept; any change of section, run, record or the run's analysis builds
    // a new one.
    if (m_plan && m_plan->section == &section && m_plan->run == &run &&
        m_plan->position == position && m_plan->analysis == run.analysis())
        return *m_plan;

    auto made = std::make_unique<Plan>();
    made->section = &section;
    made->run = &run;
    made->position = position;
    made->analysis = run.analysis();
    // Every vector is sized to all objects so that an object's slot matches the index render()
    // counts.
    const std::size_t n = static_cast<std::size_t>(objects.Count());
    made->shifts.assign(n, 0);
    made->lines.assign(n, {});
    made->lineHeights.assign(n, 0);
    std::vector<double> growthOf(n, 0);
    std::size_t i = 0;
    for (const auto &object : objects) {
        const std::size_t at = i++;
        // Objects that cannot grow, or are suppressed, keep a growth of 0 and no lines.
        if (!object->m_canGrow || object->m_suppress || objectSuppressed(run, *object, position))
            continue;
        // The active condition can change bold, italic and the number format, so it is part of the
        // wrapped text and of the wrap cache's key.
        const int active = activeCondition(run, *object, position);
        const ObjectCondition *condition =
            active < 0 ? nullptr : &object->m_conditions[static_cast<std::size_t>(active)];
        QFont font = object->m_font;
        if (condition && condition->bold)
            font.setBold(*condition->bold);
        if (condition && condition->italic)
            font.setItalic(*condition->italic);
        const QString text =
            object->Kind() == ReportObject::Text
                ? object->m_text
                : fieldText(run, section, *object, position,
                            condition && condition->format ? *condition->format : object->m_format);
        const pages::TextMetrics metrics(font);
        made->lineHeights[at] = metrics.lineHeight();
        // operator[] makes an empty cache entry for a new object and condition pair.
        Wrapped &wrapped = m_wrapped[{object.get(), active}];
        if (auto found = wrapped.lines.constFind(text); found != wrapped.lines.constEnd()) {
            made->lines[at] = *found;
        } else {
            constexpr qsizetype kKeptTexts = 4096;
            constexpr qsizetype kKeptCharacters = 512 * 1024;
            // When either limit is reached, the whole cache of this object and condition is
            // emptied before the new text is added.
            if (wrapped.lines.size() >= kKeptTexts || wrapped.characters >= kKeptCharacters) {
                wrapped.lines.clear();
                wrapped.characters = 0;
            }
            const double width = points(object->m_rect.width());
            made->lines[at] = wrapText(
                text, [&metrics, width](const QString &line) { return metrics.fits(line, width); },
                object->m_maxLines);
            wrapped.lines.insert(text, made->lines[at]);
            wrapped.characters += 2 * text.size(); // the text and its lines
        }
        const double needed = double(made->lines[at].size()) * made->lineHeights[at];
        // Three 12-point lines in a 600-twip (30-point) box need 36 points, so the object grows by
        // 6; text that fits grows by 0, never by less.
        growthOf[at] = std::max(0.0, needed - points(object->m_rect.height()));
    }
    // Top to bottom, so that what a grown object pushes down it pushes from where the object
    // itself was pushed to: a grown object below a grown object moves by the sum of both.
    std::vector<const ReportObject *> list;
    for (const auto &object : objects)
        list.push_back(object.get());
    // Indices sorted by top, with equal tops keeping collection order, so a grower above an object
    // has its final shift before that object reads it.
    std::vector<std::size_t> byTop(n);
    for (std::size_t k = 0; k < n; ++k)
        byTop[k] = k;
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return list[a]->m_rect.top() < list[b]->m_rect.top();
    });
    for (std::size_t at : byTop) {
        const ReportObject *object = list[at];
        for (std::size_t by = 0; by < n; ++by) {
            const ReportObject *grower = list[by];
            // An object starting below a grower's bottom moves by that grower's shift plus its
            // growth: a grower pushed down 6 points that grows by 10 moves it 16, and the largest
            // such push is kept.
            if (by != at && growthOf[by] > 0 && object->m_rect.top() >= grower->m_rect.bottom() + 1)
                made->shifts[at] = std::max(made->shifts[at], made->shifts[by] + growthOf[by]);
        }
        // The section grows by the furthest any object's bottom moved: its shift plus its own
        // growth.
        made->extra = std::max(made->extra, made->shifts[at] + growthOf[at]);
    }
    m_plan = std::move(made);
    return *m_plan;
}

// The first true condition in order is the active one; -1 means none holds.
int SectionRenderer::activeCondition(ReportRun &run, const ReportObject &object, int position)
{
    for (int i = 0; i < static_cast<int>(object.m_conditions.size()); ++i) {
        if (holds(run, run.formulas().condition(object, i), position, [&] {
                return QStringLiteral("A condição %1 do objeto '%2'").arg(i + 1).arg(object.Name());
            }))
            return i;
    }
    return -1;
}

void SectionRenderer::renderObject(ReportRun &run, const Section &section,
                                   const ReportObject &object, int position, double left,
                                   double top, const Plan &plan, int index, PageStore::Items &out)
{
    const int active = activeCondition(run, object, position);
    const ObjectCondition *condition =
        active < 0 ? nullptr : &object.m_conditions[static_cast<std::size_t>(active)];
    // With a condition active, the style is keyed by that condition, so an object has one style
    // per condition plus its own.
    const void *baseKey =
        condition ? static_cast<const void *>(condition) : static_cast<const void *>(&object);
    const auto styleOf = [&](bool lastLine) {
        // A justified paragraph's last line is set flush left: a style of its own, keyed one
        // byte into the object (or condition), an address no other style uses.
        const bool flush = lastLine && (object.m_alignment & Qt::AlignJustify);
        const void *key =
            flush ? static_cast<const void *>(static_cast<const char *>(baseKey) + 1) : baseKey;
        return m_store.style(key, [&] {
            pages::DrawItem d;
            d.font = object.m_font;
            d.alignment = flush ? (object.m_alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft
                                : object.m_alignment;
            d.color = object.m_color;
            d.fill = object.m_fill;
            d.penWidth = object.m_lineWidth;
            if (condition) {
                // Colours and font settings a condition leaves unset fall back to the object's
                // own.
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
            case ReportObject::Line: d.kind = pages::DrawItem::Kind::Line; break;
            case ReportObject::Box: d.kind = pages::DrawItem::Kind::Box; break;
            case ReportObject::Picture:
                d.kind = pages::DrawItem::Kind::Image;
                d.image = object.m_image;
                break;
            default: d.kind = pages::DrawItem::Kind::Text; break;
            }
            return d;
        });
    };
    const float x = float(left + points(object.m_rect.x()));
    const float width = float(points(object.m_rect.width()));
    // plan.lines is empty in the shared fixed plan, so in page headers and footers a growing
    // object is drawn as one ordinary item.
    if (object.m_canGrow && !plan.lines.empty()) {
        const auto &lines = plan.lines[static_cast<std::size_t>(index)];
        const double lineHeight = plan.lineHeights[static_cast<std::size_t>(index)];
        // Lines that fit in the object's box stand where one line would: centred by default.
        double y = top + points(object.m_rect.y());
        // Two 12-point lines in a 40-point box leave 16 points: vertically centred text starts 8
        // points lower, bottom-aligned 16; when the lines overflow the box, room is negative and
        // they start at its top.
        const double room = points(object.m_rect.height()) - double(lines.size()) * lineHeight;
        if (room > 0 && (object.m_alignment & Qt::AlignVCenter))
            y += room / 2;
        else if (room > 0 && (object.m_alignment & Qt::AlignBottom))
            y += room;
        for (const WrappedLine &line : lines) {
            // Blank lines draw nothing but still take their height.
            if (!line.text.isEmpty())
                out.push_back({x, float(y), width, float(lineHeight), line.text,
                               styleOf(line.endsParagraph)});
            y += lineHeight;
        }
        return;
    }
    PageStore::Item item{x,         float(top + points(object.m_rect.y())),
                         width,     float(points(object.m_rect.height())),
                         QString(), styleOf(false)};
    if (object.Kind() == ReportObject::Text) {
        item.text = object.m_text;
    } else if (object.Kind() == ReportObject::Field) {
        item.text =
            fieldText(run, section, object, position,
                      condition && condition->format ? *condition->format : object.m_format);
        // Compares with the text this object last produced in any earlier call on this renderer; a
        // null last text means none yet, so the first one always shows.
        if (object.m_suppressIfDuplicated) {
            auto &last = m_lastText[&object];
            const bool same = !last.isNull() && last == item.text;
            last = item.text;
            if (same)
                return;
        }
        // An empty field draws nothing, not even its fill or outline.
        if (item.text.isEmpty())
            return;
    }
    // Lines, boxes and pictures have no text and are pushed whole.
    if (!item.text.isEmpty())
        item.text = visiblePart(item);
    out.push_back(std::move(item));
}

QString SectionRenderer::visiblePart(const PageStore::Item &item)
{
    // Without a GUI application there are no fonts to measure with: a program that only
    // reads the pages' texts gets them whole.
    static const bool canMeasure =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (!canMeasure)
        return item.text;
    // One TextMetrics per style index, made the first time that style is measured and kept for the
    // renderer's life.
    const auto style = static_cast<std::size_t>(item.style);
    if (m_metrics.size() <= style)
        m_metrics.resize(style + 1);
    if (!m_metrics[style])
        m_metrics[style] = std::make_unique<pages::TextMetrics>(m_store.styleAt(item.style).font);
    return m_metrics[style]->visiblePart(item.text, item.width,
                                         Qt::Alignment(m_store.styleAt(item.style).alignment));
}

QString SectionRenderer::fieldText(ReportRun &run, const Section &section,
                                   const ReportObject &object, int position, const QString &format)
{
    // The report title is the object's own text, not a formula's value.
    if (object.m_special == ReportObject::Special::ReportTitle)
        return object.m_text;
    if (object.m_special == ReportObject::Special::GroupName) {
        const bool groupSection = section.m_area == Section::Area::GroupHeader ||
                                  section.m_area == Section::Area::GroupFooter;
        // A group section names its own group, other sections the innermost one: group 2's header
        // reads level 1, and details with 3 levels read level 2.
        const int level = groupSection ? section.m_group - 1 : run.groupLevels() - 1;
        // With no groups, or no record, the name is an empty string.
        return level >= 0 && position >= 0
                   ? run.groupName(level, run.groupInstance(position, level))
                   : QString();
    }
    if (object.m_rangeSummary)
        return formatValue(rangeSummary(run, section, object, position), format);
    return formatValue(run.evaluate(run.formulas().of(object), position), format);
}

// The records a summary object counts: for a running one, from where it was last reset
// through the current record (in a page header, the last one of the previous page; in a page
// footer, the last one placed on the page); otherwise its whole group or report.
QVariant SectionRenderer::rangeSummary(ReportRun &run, const Section &section,
                                       const ReportObject &object, int position)
{
    using Area = Section::Area;
    // Page limits apply only to the main run, since the page record positions belong to it.
    const bool main = &run == m_mainRun;
    const int count = run.recordTotal();
    int first = 0;
    // A running summary ends at the current record unless a page header or footer moves that end.
    int last = position;
    if (object.m_running) {
        if (main && section.m_area == Area::PageHeader)
            last = m_pageRecords.previousLast;
        else if (main && section.m_area == Area::PageFooter)
            last = m_pageRecords.last;
        switch (object.m_reset) {
        case ReportObject::Reset::Never: break;
        case ReportObject::Reset::Group:
            // first becomes the first record of the reset group's instance that holds last; with
            // no record it stays 0.
            if (last >= 0)
                first = run.groupFirst(object.m_resetGroup - 1,
                                       run.groupInstance(last, object.m_resetGroup - 1));
            break;
        case ReportObject::Reset::Page:
            if (!main) // a subreport's records are not split by the main report's pages here
                break;
            // With no record yet on that page, first is set one past last; in body sections it
            // falls back to the current record.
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
    // A range ending before the first record or past the run yields a null value.
    if (last < 0 || last >= count)
        return {};

    auto &state = m_ranges[&object];
    // Sized to every record of the run with nothing known, and rebuilt for another run or once the
    // run reports a new analysis.
    if (!state || state->run != &run || state->analysis != run.analysis()) {
        state = std::make_unique<RangeState>(RangeState{
            &run, run.analysis(), RangeSummary(object.m_summaryFunction, object.Name()), {}, {}});
        state->values.resize(static_cast<std::size_t>(count));
        state->known.assign(static_cast<std::size_t>(count), 0);
    }
    const Formula &value = run.formulas().of(object);
    // Each record's value is evaluated at most once per analysis, so a running total at record 100
    // reuses records 0 to 99 from earlier calls.
    return state->summary.over(first, last, [&](int p) {
        const auto i = static_cast<std::size_t>(p);
        if (!state->known[i]) {
            state->values[i] = run.evaluate(value, p);
            state->known[i] = 1;
        }
        return state->values[i];
    });
}

// One run per subreport definition, made and prepared on first use and reused for every later
// record and object that shows it.
ReportRun &SectionRenderer::subreportRun(const Report &subreport)
{
    auto &slot = m_subruns[&subreport];
    if (!slot) {
        slot = std::make_unique<ReportRun>(subreport, m_printTime);
        slot->prepare();
    }
    return *slot;
}

std::vector<SectionRenderer::SubreportBlock>
SectionRenderer::subreports(ReportRun &run, const Section &section, int position)
{
    std::vector<SubreportBlock> blocks;
    for (const auto &object : section.ReportObjects()) {
        if (object->Kind() != ReportObject::Subreport || object->m_suppress || !object->m_subreport)
            continue;
        if (const Formula *suppression = run.formulas().suppression(*object);
            suppression && holds(run, *suppression, position, [&] {
                return QStringLiteral("A condição de supressão do objeto '%1'").arg(object->Name());
            }))
            continue;
        ReportRun &sub = subreportRun(*object->m_subreport);
        std::vector<int> records;
        // Without links, every record in the subreport's order; with links, the records
        // sub.matching() returns for the values the main run's link formulas give at this record.
        if (object->m_links.empty()) {
            records = sub.order();
        } else {
            QVariantList values;
            for (int i = 0; i < static_cast<int>(object->m_links.size()); ++i)
                values.append(run.evaluate(run.formulas().link(*object, i), position));
            records = sub.matching(object->m_links, values);
        }
        // The plan and range caches compare run.analysis(), so what they hold for this subreport
        // run is rebuilt once it reports a new analysis.
        sub.analyse(std::move(records));
        // Bands are laid out at the subreport object's own width.
        BandCollector collector(*this, sub, points(object->m_rect.width()));
        collector.walk(sub);
        SubreportBlock block;
        block.object = object.get();
        block.top = points(object->m_rect.y());
        block.left = points(object->m_rect.x());
        // The block is as tall as its bands together, each already grown.
        for (const Band &band : collector.bands)
            block.height += band.height;
        block.bands = std::move(collector.bands);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace engine
