/*
 * Runs a report over its data: prepare() registers formulas, gives each summary reference a slot,
 * loads the records, keeps those the selection accepts and sorts them by group keys then sort
 * keys. analyse() walks the chosen records to number group instances, can reorder groups by a
 * summary or cut them to a top count, and walks again to compute summary values. The current
 * record or position, the page, and a stamp that invalidates cached formula values are the shared
 * state formulas read through the value callbacks. matching() answers subreport links from an
 * index built once per set of link formulas.
 */
#include "ReportRun.h"

#include "EngineError.h"
#include "RangeSummary.h"
#include "Report.h"

#include <QCollator>

#include <optional>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine
{

namespace
{

// Running totals for one summary slot and one group instance; only the fields the slot's function
// uses change.
struct Accumulator {
    double sum = 0;
    qint64 count = 0;
    QVariant min;
    QVariant max;
};

} // namespace

ReportRun::ReportRun(const Report &report, QDateTime printTime)
    : m_report(report), m_printTime(std::move(printTime)), m_sections(report)
{
}

void ReportRun::prepare()
{
    // The order matters: slots need the registered formulas, and select() and sort() evaluate
    // formulas against the loaded records.
    registerFormulas();
    setUpSummaries();
    m_source.load(m_report);
    select();
    sort();
}

void ReportRun::registerFormulas()
{
    // The per-formula cache, its stamps and the in-progress flags are sized to the formula count
    // and emptied.
    m_formulas = ReportFormulas(m_report);
    const auto count = static_cast<std::size_t>(m_formulas.count());
    m_cache.assign(count, QVariant());
    m_cacheStamp.assign(count, 0);
    m_evaluating.assign(count, 0);
}

// Every summary any formula holds gets a slot; its group level is settled now.
void ReportRun::setUpSummaries()
{
    // One formula's slots are contiguous and m_firstSlot points at the first, -1 for a formula
    // without summaries: with two summaries in formula 0 and one in formula 2, m_firstSlot is {0,
    // -1, 2} and summaryValue() finds formula 2's summary at slot 2.
    m_firstSlot.assign(static_cast<std::size_t>(m_formulas.count()), -1);
    for (int f = 0; f < m_formulas.count(); ++f) {
        const auto &refs = m_formulas.at(f).summaries();
        if (refs.empty())
            continue;
        m_firstSlot[static_cast<std::size_t>(f)] = static_cast<int>(m_slots.size());
        for (int i = 0; i < static_cast<int>(refs.size()); ++i)
            m_slots.push_back({f, i, levelFor(refs[i], m_formulas.at(f)), refs[i].function});
    }
}

void ReportRun::select()
{
    // Records are visited by their index in the source with no position, so neighbour fields and
    // RecordNumber give nothing here.
    const int count = m_source.recordTotal();
    const int selection = m_formulas.selection();
    m_order.clear();
    m_order.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        // With no selection formula (index below 0) every record is kept.
        if (selection >= 0) {
            moveToRecord(r);
            const QVariant keep = value(selection);
            // The selection must give a boolean or null; a null result converts to false and drops
            // the record.
            if (!keep.isNull() && keep.metaType().id() != QMetaType::Bool)
                raise(FormulaEvaluation,
                      QStringLiteral(
                          "A fórmula de seleção de registros deve dar verdadeiro ou falso."));
            if (!keep.toBool())
                continue;
        }
        m_order.push_back(r);
    }
}

// By the group fields first, then by the sort fields; equal records keep the data's order.
void ReportRun::sort()
{
    // Group keys come first, each with its group's direction, then the sort formulas; the bool in
    // each pair is true for descending.
    std::vector<std::pair<int, bool>> keys;
    for (std::size_t g = 0; g < m_formulas.groups().size(); ++g)
        keys.emplace_back(m_formulas.groups()[g], m_report.m_groups[g].descending);
    keys.insert(keys.end(), m_formulas.sorts().begin(), m_formulas.sorts().end());
    if (keys.empty())
        return;
    const std::size_t k = keys.size();
    const std::size_t groups = m_formulas.groups().size();
    // values is a records × keys table with record i's key j at i * k + j, so with 3 keys record
    // 2's second key is at 7. Group columns use groupKey(), which folds dates to their interval.
    std::vector<QVariant> values(m_order.size() * k);
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        moveToRecord(m_order[i]);
        for (std::size_t j = 0; j < k; ++j)
            values[i * k + j] = j < groups ? groupKey(static_cast<int>(j)) : value(keys[j].first);
    }
    // Each value is reduced once to what compares fast, as compareValues() would order it:
    // numbers, days and moments to a number, texts to their rank among the texts. Values of
    // two different kinds (rare) are compared as they stand.
    enum class Kind : quint8 { Null, Number, Day, Moment, Text, Other };
    struct Reduced {
        Kind kind = Kind::Other;
        double number = 0; // for a text: its rank
    };
    std::vector<Reduced> reduced(values.size());
    std::vector<QString> texts; // each distinct text once: groups repeat theirs
    QHash<QString, int> textKeyOf;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        Reduced &r = reduced[i];
        if (v.isNull()) {
            r.kind = Kind::Null;
        } else if (isNumericVariant(v)) {
            r.kind = Kind::Number;
            r.number = numericValue(v);
        } else if (v.metaType().id() == QMetaType::QDate) {
            r.kind = Kind::Day;
            r.number = double(v.toDate().toJulianDay());
        } else if (v.metaType().id() == QMetaType::QDateTime) {
            r.kind = Kind::Moment;
            r.number = double(v.toDateTime().toMSecsSinceEpoch());
        } else if (v.metaType().id() == QMetaType::QString) {
            r.kind = Kind::Text;
            const QString text = v.toString();
            auto found = textKeyOf.constFind(text);
            if (found == textKeyOf.cend()) {
                found = textKeyOf.insert(text, int(texts.size()));
                texts.push_back(text);
            }
            r.number = *found;
        }
    }
    // Distinct texts are ranked once, by collation and then as they are written (the order
    // compareValues() gives); records then compare their texts' ranks.
    if (!texts.empty()) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString &text : texts)
            keys.push_back(collator().sortKey(text));
        std::vector<int> byText(texts.size());
        for (std::size_t i = 0; i < byText.size(); ++i)
            byText[i] = int(i);
        // Texts the collator finds equal are ordered by their raw text, so distinct texts get
        // distinct ranks.
        std::sort(byText.begin(), byText.end(), [&](int a, int b) {
            const int c = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
            return c != 0 ? c < 0 : texts[std::size_t(a)].compare(texts[std::size_t(b)]) < 0;
        });
        std::vector<double> rank(texts.size());
        for (std::size_t i = 0; i < byText.size(); ++i)
            rank[std::size_t(byText[i])] = double(i);
        // Each text's number changes from its index in texts to its rank.
        for (Reduced &r : reduced)
            if (r.kind == Kind::Text)
                r.number = rank[std::size_t(r.number)];
    }
    const auto compare = [&](std::size_t x, std::size_t y) {
        const Reduced &a = reduced[x];
        const Reduced &b = reduced[y];
        // Values of different kinds, or of kind Other, go through compareValues(), except that
        // null sorts before anything, as compareValues() also does.
        if (a.kind != b.kind || a.kind == Kind::Other) {
            if (a.kind == Kind::Null || b.kind == Kind::Null)
                return a.kind == b.kind ? 0 : (a.kind == Kind::Null ? -1 : 1);
            return compareValues(values[x], values[y]);
        }
        if (a.kind == Kind::Null)
            return 0;
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    };
    std::vector<int> positions(m_order.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<int>(i);
    // Sorting positions keeps each record tied to its row of the values table; stable_sort keeps
    // the data's order among equal keys.
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        for (std::size_t j = 0; j < k; ++j) {
            const int c = compare(a * k + j, b * k + j);
            // A descending key reverses only its own comparison.
            if (c != 0)
                return keys[j].second ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int> sorted(m_order.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        sorted[i] = m_order[positions[i]];
    // The keys go before the records are moved: a million records' keys are as large.
    std::vector<QVariant>().swap(values);
    std::vector<Reduced>().swap(reduced);
    // The source is put in sorted order, so record indices and sorted positions now coincide and
    // m_order becomes 0, 1, 2, …; the current record is cleared because its index now names
    // another record.
    m_source.reorder(sorted);
    std::iota(sorted.begin(), sorted.end(), 0);
    m_order = std::move(sorted);
    moveToRecord(-1);
}

int ReportRun::levelFor(const SummaryRef &ref, const Formula &formula) const
{
    // A summary with no group argument is over the whole report (level -1).
    if (!ref.groupBy && !ref.groupFormula)
        return -1;
    for (int level = 0; level < static_cast<int>(m_formulas.groups().size()); ++level) {
        const Formula &group = m_formulas.at(m_formulas.groups()[level]);
        // Only a group formula of exactly one field or one formula name, with no special names,
        // can match; names compare without regard to case, so a summary by {vendas.regiao} matches
        // a group on {Vendas.Regiao}.
        const bool onlyOneName = group.fields().size() + group.formulaNames().size() == 1;
        if (!onlyOneName || !group.specialNames().isEmpty())
            continue;
        if (ref.groupBy && group.fields().size() == 1 &&
            group.fields().front().table.compare(ref.groupBy->table, Qt::CaseInsensitive) == 0 &&
            group.fields().front().field.compare(ref.groupBy->field, Qt::CaseInsensitive) == 0)
            return level;
        if (ref.groupFormula && group.formulaNames().size() == 1 &&
            group.formulaNames().front().compare(*ref.groupFormula, Qt::CaseInsensitive) == 0)
            return level;
    }
    // When no level matches, the error writes the group argument in formula form.
    const QString by = ref.groupBy
                           ? QStringLiteral("{%1.%2}").arg(ref.groupBy->table, ref.groupBy->field)
                           : QStringLiteral("{@%1}").arg(*ref.groupFormula);
    raise(
        FormulaEvaluation,
        QStringLiteral("A fórmula %1 resume por %2, mas o relatório não tem grupo por esse campo.")
            .arg(formula.name(), by));
}

std::vector<int> ReportRun::matching(const std::vector<SubreportLink> &links,
                                     const QVariantList &values)
{
    // Numbers are written with 17 significant digits, so one double gives one text and 5 and 5.0
    // share the key "5"; null has a marker of its own, and parts are joined by a separator
    // character.
    auto keyOf = [](const QVariantList &list) {
        QStringList parts;
        for (const QVariant &v : list)
            parts.append(v.isNull()            ? QStringLiteral("\x01")
                         : isNumericVariant(v) ? QString::number(v.toDouble(), 'g', 17)
                                               : v.toString());
        return parts.join(QChar(0x1F));
    };
    // The index is cached per combination of "sub" formula texts, so links with the same sub sides
    // share one index built in one pass over the selected records.
    QString id;
    for (const SubreportLink &link : links)
        id += link.sub.text() + QChar(0x1E);
    auto it = m_linkIndex.find(id);
    if (it == m_linkIndex.end()) {
        QHash<QString, std::vector<int>> index;
        for (int record : m_order) {
            moveToRecord(record);
            QVariantList key;
            for (const SubreportLink &link : links)
                key.append(link.sub.evaluate(*this));
            // Records enter each key's list in m_order's order, which after sort() is the sorted
            // order.
            index[keyOf(key)].push_back(record);
        }
        moveToRecord(-1);
        it = m_linkIndex.insert(id, index);
    }
    // A key no record has gives an empty list.
    return it->value(keyOf(values));
}

void ReportRun::analyse(std::vector<int> records)
{
    m_records = std::move(records);
    m_others.clear();
    const auto &groups = m_report.m_groups;
    // When any group sorts by a summary or keeps only its top groups, a first walk without
    // summaries numbers the instances arrange() needs and the records are rearranged; the final
    // walk with summaries then runs on the new order.
    if (std::any_of(groups.begin(), groups.end(),
                    [](const GroupDefinition &g) { return g.sortBy || g.top > 0; })) {
        walk(false);
        arrangeGroups();
    }
    walk(true);
}

void ReportRun::arrangeGroups()
{
    Arrangement out;
    // under holds, per level, whether the group being arranged lies past the top count and goes to
    // the others group.
    std::vector<char> under(static_cast<std::size_t>(groupLevels()), 0);
    if (!m_records.empty())
        arrange(0, 0, recordTotal() - 1, under, out);
    std::vector<int> records;
    records.reserve(out.positions.size());
    for (int p : out.positions)
        records.push_back(m_records[static_cast<std::size_t>(p)]);
    m_records = std::move(records);
    // m_others, one flag per position and level, is kept only when some record went to an others
    // group; an empty m_others means none did.
    if (std::find(out.others.begin(), out.others.end(), 1) != out.others.end())
        m_others = std::move(out.others);
    moveTo(-1);
}

// Positions first..last are one group of the level above (or every record); their groups of
// `level` are put in order, cut to `top`, and each is arranged in turn.
void ReportRun::arrange(int level, int first, int last, std::vector<char> &under, Arrangement &out)
{
    // Below the last level each position is output with a copy of the current flags, so out.others
    // is a positions × levels table like m_groupInstance.
    if (level == groupLevels()) {
        for (int p = first; p <= last; ++p) {
            out.positions.push_back(p);
            out.others.insert(out.others.end(), under.begin(), under.end());
        }
        return;
    }
    const GroupDefinition &group = m_report.m_groups[static_cast<std::size_t>(level)];
    std::vector<int> instances;
    // A level's instances inside one outer group are consecutive, so the first and last positions
    // bound them.
    for (int i = groupInstance(first, level); i <= groupInstance(last, level); ++i)
        instances.push_back(i);
    if (group.sortBy) {
        const Formula &field = m_formulas.at(m_formulas.groupOrder(level));
        // Each instance is keyed by the sort function over its own records, evaluating the group's
        // order formula at each position; stable_sort keeps ties in their current order.
        RangeSummary summary(group.sortBy->function, field.name());
        std::vector<QVariant> keys(instances.size());
        for (std::size_t i = 0; i < instances.size(); ++i)
            keys[i] = summary.over(groupFirst(level, instances[i]), groupLast(level, instances[i]),
                                   [&](int p) { return evaluate(field, p); });
        std::vector<std::size_t> order(instances.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const bool descending = group.sortBy->descending;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compareValues(keys[a], keys[b]);
            return descending ? c > 0 : c < 0;
        });
        std::vector<int> sorted;
        for (std::size_t i : order)
            sorted.push_back(instances[i]);
        instances = std::move(sorted);
    }
    // With top 3 and five groups, groups 0 to 2 are kept; groups 3 and 4 go under the others text
    // when it is set and are left out when it is empty.
    const std::size_t kept =
        group.top > 0 ? std::min(instances.size(), std::size_t(group.top)) : instances.size();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        if (i >= kept && group.others.isEmpty())
            break; // without `others` the rest is not printed, nor counted
        under[static_cast<std::size_t>(level)] = i >= kept;
        arrange(level + 1, groupFirst(level, instances[i]), groupLast(level, instances[i]), under,
                out);
    }
    // The flag is cleared so the next sibling of the outer level does not inherit it.
    under[static_cast<std::size_t>(level)] = 0;
}

void ReportRun::walk(bool summaries)
{
    // Summaries are unavailable while group keys are computed, so a group formula asking for one
    // raises an error.
    m_summariesReady = false;
    const int levels = groupLevels();
    const std::size_t n = m_records.size();
    // m_groupInstance is a positions × levels table; m_groupValues and m_groupFirst get one entry
    // per instance at each level.
    m_groupInstance.assign(n * levels, 0);
    m_groupValues.assign(levels, {});
    m_groupFirst.assign(levels, {});
    ++m_analysis;
    std::vector<std::vector<Accumulator>> accumulators(m_slots.size());
    // Each slot starts with one accumulator, instance 0, which whole-report slots use throughout.
    for (std::size_t s = 0; s < m_slots.size(); ++s)
        accumulators[s].resize(1);
    std::vector<QVariant> previous(levels);
    for (std::size_t p = 0; p < n; ++p) {
        moveTo(static_cast<int>(p));
        // changed carries down: a new group at one level starts a new group at every deeper level,
        // even where the key there is equal.
        bool changed = p == 0;
        for (int level = 0; level < levels; ++level) {
            const std::size_t at = p * levels + level;
            // A record gathered into the others group takes the others text as its key. The look
            // at the previous record never runs at position 0, because changed is already true
            // there.
            const bool gathered = !m_others.empty() && m_others[at];
            const QVariant group =
                gathered ? QVariant(m_report.m_groups[std::size_t(level)].others) : groupKey(level);
            // The others group is a group of its own even beside a group of the same value.
            if (!changed && (compareValues(group, previous[level]) != 0 ||
                             (gathered && !m_others[at - levels])))
                changed = true;
            if (changed) {
                m_groupValues[level].push_back(group);
                m_groupFirst[level].push_back(static_cast<int>(p));
                previous[level] = group;
            }
            // The instance is the number of groups so far at this level minus one, so instances
            // count from 0.
            m_groupInstance[p * levels + level] = static_cast<int>(m_groupValues[level].size()) - 1;
        }
        if (!summaries)
            continue;
        for (std::size_t s = 0; s < m_slots.size(); ++s) {
            const SummarySlot &slot = m_slots[s];
            // Accumulators grow as instances appear, before the null check, so every instance up
            // to the last reached has one.
            const int instance = slot.level < 0 ? 0 : m_groupInstance[p * levels + slot.level];
            if (static_cast<int>(accumulators[s].size()) <= instance)
                accumulators[s].resize(instance + 1);
            Accumulator &acc = accumulators[s][instance];
            const QVariant value =
                m_formulas.at(slot.formula).evaluateSummaryArgument(slot.index, *this);
            // Null values are skipped entirely, so Count is the number of non-null values.
            if (value.isNull())
                continue;
            ++acc.count;
            if (slot.function == SummaryFunction::Sum ||
                slot.function == SummaryFunction::Average) {
                // Sum and Average raise an error naming the formula on a non-numeric value.
                if (!isNumericVariant(value))
                    raise(FormulaEvaluation,
                          QStringLiteral("A fórmula %1 soma um valor que não é número: '%2'.")
                              .arg(m_formulas.at(slot.formula).name(), value.toString()));
                acc.sum += numericValue(value);
            }
            if (slot.function == SummaryFunction::Minimum &&
                (!acc.min.isValid() || compareValues(value, acc.min) < 0))
                acc.min = value;
            if (slot.function == SummaryFunction::Maximum &&
                (!acc.max.isValid() || compareValues(value, acc.max) > 0))
                acc.max = value;
        }
    }
    moveTo(-1);
    if (!summaries)
        return;
    // Results per slot follow instance order: Count is a double, Average over nothing is null, and
    // Minimum or Maximum over nothing stays invalid. Values 2, null and 4 give Sum 6, Count 2,
    // Average 3.
    m_summaryValues.assign(m_slots.size(), {});
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        for (const Accumulator &acc : accumulators[s]) {
            QVariant result;
            switch (m_slots[s].function) {
            case SummaryFunction::Sum: result = acc.sum; break;
            case SummaryFunction::Count: result = double(acc.count); break;
            case SummaryFunction::Average:
                result = acc.count ? QVariant(acc.sum / double(acc.count)) : QVariant();
                break;
            case SummaryFunction::Minimum: result = acc.min; break;
            case SummaryFunction::Maximum: result = acc.max; break;
            }
            m_summaryValues[s].push_back(result);
        }
    }
    m_summariesReady = true;
    moveTo(-1);
}

// The value records are grouped by at `level`: the group formula's value, or for a group by
// a date interval the interval's first day.
QVariant ReportRun::groupKey(int level)
{
    const QVariant v = value(m_formulas.groups()[static_cast<std::size_t>(level)]);
    const GroupDefinition::Interval by = m_report.m_groups[static_cast<std::size_t>(level)].by;
    // Null values and groups without an interval pass unchanged; any other value that is not a
    // date raises an error.
    if (by == GroupDefinition::Interval::None || v.isNull())
        return v;
    QDate date;
    if (v.metaType().id() == QMetaType::QDate)
        date = v.toDate();
    else if (v.metaType().id() == QMetaType::QDateTime)
        date = v.toDateTime().date();
    else
        raise(FormulaEvaluation,
              QStringLiteral(
                  "O grupo %1 agrupa por intervalo de datas, mas o valor '%2' não é uma data.")
                  .arg(level + 1)
                  .arg(v.toString()));
    using I = GroupDefinition::Interval;
    switch (by) {
    case I::None:
    case I::Day: return date;
    // dayOfWeek runs from Monday 1 to Sunday 7, so modulo 7 steps back to Sunday: a Wednesday (3)
    // moves back 3 days and a Sunday (7 % 7 = 0) stays.
    case I::Week: return date.addDays(-(date.dayOfWeek() % 7)); // weeks begin on Sunday
    case I::Month: return QDate(date.year(), date.month(), 1);
    // The quarter's first month: August (8) gives (7 / 3) * 3 + 1 = 7, July.
    case I::Quarter: return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
    case I::Year: return QDate(date.year(), 1, 1);
    }
    return date;
}

QString ReportRun::groupName(int level, int instance) const
{
    // An instance gathered into the others group is named by the others text, read at the
    // instance's first position.
    if (!m_others.empty() &&
        m_others[static_cast<std::size_t>(groupFirst(level, instance)) * groupLevels() + level])
        return m_report.m_groups[static_cast<std::size_t>(level)].others;
    const QVariant v = groupValue(level, instance);
    const QDate date = v.toDate();
    using I = GroupDefinition::Interval;
    switch (m_report.m_groups[static_cast<std::size_t>(level)].by) {
    // A month prints as MM/yyyy, a quarter as its number and year (August gives 3º trimestre), a
    // year as its number; days, weeks and groups without an interval go through formatValue().
    case I::Month: return date.toString(QStringLiteral("MM/yyyy"));
    case I::Quarter:
        return QStringLiteral("%1º trimestre de %2")
            .arg((date.month() - 1) / 3 + 1)
            .arg(date.year());
    case I::Year: return QString::number(date.year());
    case I::None:
    case I::Day:
    case I::Week: break;
    }
    return formatValue(v);
}

int ReportRun::groupLast(int level, int instance) const
{
    const auto &firsts = m_groupFirst[level];
    // An instance ends one before the next starts, or at the last record: with firsts {0, 4, 9}
    // and 12 records, instance 1 ends at 8 and instance 2 at 11.
    return instance + 1 < static_cast<int>(firsts.size()) ? firsts[instance + 1] - 1
                                                          : recordTotal() - 1;
}

int ReportRun::groupInstance(int position, int level) const
{
    return m_groupInstance[static_cast<std::size_t>(position) * groupLevels() + level];
}

void ReportRun::moveToRecord(int record)
{
    // Addresses a source record directly, with no position; the stamp change makes every cached
    // formula value stale.
    m_record = record;
    m_position = -1;
    ++m_stamp;
}

void ReportRun::moveTo(int position)
{
    // The same position is skipped only while it still holds the same record, because
    // arrangeGroups() replaces m_records.
    if (position == m_position && (position < 0 || m_record == m_records[position]))
        return;
    m_position = position;
    // A position out of range gives no record (-1).
    m_record = position < 0 || position >= recordTotal() ? -1 : m_records[position];
    ++m_stamp;
}

void ReportRun::setPage(int page, int totalPages)
{
    // Page values feed PageNumber and TotalPageCount, so the stamp moves here too.
    m_page = page;
    m_totalPages = totalPages;
    ++m_stamp;
}

QVariant ReportRun::evaluate(const Formula &formula, int position)
{
    // Moves first, so the formula reads the record at that position.
    moveTo(position);
    return formula.evaluate(*this);
}

// Every field read goes through here, once per record and formula: no text is hashed.
RecordSource::Slot ReportRun::slotOf(const QString &table, const QString &field)
{
    // Slots are resolved once per table and field and kept; fieldValue() resolves even with no
    // current record, so the slot is cached on first use.
    if (const RecordSource::Slot *known = m_fieldSlots.find(table, field))
        return *known;
    return m_fieldSlots.insert(table, field, m_source.resolve(table, field));
}

QVariant ReportRun::fieldValue(const QString &table, const QString &field)
{
    const RecordSource::Slot slot = slotOf(table, field);
    if (m_record < 0)
        return {};
    return m_source.value(m_record, slot);
}

// Neighbours by position among the analysed records; before analysis (selection, sorting)
// there is no position and so no neighbour.
QVariant ReportRun::groupName(int level)
{
    // level counts from 1 as formulas write it; with no position, or before the summarising walk,
    // the result is null.
    if (m_position < 0 || level < 1 || level > groupLevels() || !m_summariesReady)
        return {};
    return groupName(level - 1, groupInstance(m_position, level - 1));
}

QVariant ReportRun::fieldValueAt(const QString &table, const QString &field, int offset)
{
    const RecordSource::Slot slot = slotOf(table, field);
    // An offset of -1 reads the previous position and 1 the next; no position, or one outside
    // 0..recordTotal() - 1, gives null.
    const int position = m_position < 0 ? -1 : m_position + offset;
    if (position < 0 || position >= recordTotal())
        return {};
    return m_source.value(m_records[static_cast<std::size_t>(position)], slot);
}

QVariant ReportRun::formulaValue(const QString &name)
{
    // By the name as written first: finding it without regard to case costs a lower-casing.
    const int *known = m_formulaNamed.find(name);
    // A name not yet seen is looked up and stored with its index, including -1 for an unknown
    // name, which then raises below.
    const int index =
        known ? *known : m_formulaNamed.insert(name, QString(), m_formulas.named(name));
    if (index < 0)
        raise(FormulaEvaluation,
              QStringLiteral("A fórmula {@%1} não existe neste relatório.").arg(name));
    // A value cached under the current stamp is reused; any move or page change makes it stale.
    if (m_cacheStamp[index] == m_stamp)
        return m_cache[index];
    // A formula reached again while still being evaluated, as when A uses B and B uses A, is a
    // cycle.
    if (m_evaluating[index])
        raise(FormulaEvaluation,
              QStringLiteral("A fórmula {@%1} depende de si mesma (ciclo entre fórmulas).")
                  .arg(name));
    m_evaluating[index] = 1;
    QVariant value;
    try {
        value = this->value(index);
    } catch (...) {
        // The flag is cleared before the error goes on, so a later evaluation is not taken for a
        // cycle.
        m_evaluating[index] = 0;
        throw;
    }
    m_evaluating[index] = 0;
    m_cache[index] = value;
    m_cacheStamp[index] = m_stamp;
    return value;
}

QVariant ReportRun::parameterValue(const QString &name)
{
    // Parameters match without regard to case; one with no value raises MissingParameter, and an
    // unknown name a formula error.
    for (const auto &parameter : m_report.ParameterFields()) {
        if (parameter->Name().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant value = parameter->value();
        if (!value.isValid())
            raise(
                MissingParameter,
                QStringLiteral(
                    "O parâmetro {?%1} não tem valor: informe um valor antes de abrir o relatório.")
                    .arg(name));
        return value;
    }
    raise(FormulaEvaluation,
          QStringLiteral("O parâmetro {?%1} não existe neste relatório.").arg(name));
}

QVariant ReportRun::summaryValue(const Formula &formula, int index)
{
    // Summaries are known only after the final walk; selection, sorting and group keys run before
    // it.
    if (!m_summariesReady)
        raise(FormulaEvaluation,
              QStringLiteral("A fórmula %1 usa um resumo onde os resumos ainda não são conhecidos "
                             "(na seleção, na ordenação, nos grupos ou dentro de outro resumo).")
                  .arg(formula.name()));
    // Slots belong to this run's own formulas; a formula of another run (a subreport's, or a
    // link's) must not reach into them, whatever its name.
    const int number = m_formulas.indexOf(formula);
    const int first = number < 0 ? -1 : m_firstSlot[static_cast<std::size_t>(number)];
    if (first < 0 || index < 0 || index >= static_cast<int>(formula.summaries().size()))
        raise(FormulaEvaluation,
              QStringLiteral("O resumo da fórmula %1 não foi preparado.").arg(formula.name()));
    const int s = first + index;
    Q_ASSERT(s < static_cast<int>(m_slots.size()));
    const SummarySlot &slot = m_slots[s];
    int instance = 0;
    // A group-level summary needs a position to find its instance; without one the result is null.
    if (slot.level >= 0) {
        if (m_position < 0)
            return {};
        instance = groupInstance(m_position, slot.level);
    }
    const auto &values = m_summaryValues[s];
    // An instance with no stored result gives 0 for Sum and Count and null for the other
    // functions.
    if (instance >= static_cast<int>(values.size()))
        return slot.function == SummaryFunction::Sum || slot.function == SummaryFunction::Count
                   ? QVariant(0.0)
                   : QVariant();
    return values[instance];
}

QVariant ReportRun::specialValue(const QString &name)
{
    if (name == u"PageNumber")
        return double(m_page);
    if (name == u"TotalPageCount")
        return double(m_totalPages);
    if (name == u"RecordNumber")
        return m_position < 0 ? QVariant() : QVariant(double(m_position + 1));
    // GroupNumber is the innermost group's instance counted from 1, and 1 with no groups or no
    // position.
    if (name == u"GroupNumber") {
        if (groupLevels() == 0 || m_position < 0)
            return 1.0;
        return double(groupInstance(m_position, groupLevels() - 1) + 1);
    }
    if (name == u"PrintDate")
        return m_printTime.date();
    if (name == u"PrintTime")
        return m_printTime.time();
    // Any other name gives null.
    return {};
}

const QCollator &ReportRun::collator()
{
    // One Brazilian Portuguese collator per thread, case-sensitive so that case takes part in the
    // order.
    static thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

int ReportRun::compareValues(const QVariant &a, const QVariant &b)
{
    const bool nullA = a.isNull();
    const bool nullB = b.isNull();
    // Nulls sort first and equal each other.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    // Values of any numeric type compare by their numeric value.
    if (isNumericVariant(a) && isNumericVariant(b)) {
        const double x = numericValue(a);
        const double y = numericValue(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QString &x = *static_cast<const QString *>(a.constData());
        const QString &y = *static_cast<const QString *>(b.constData());
        if (x == y) // most comparisons while grouping: no collation
            return 0;
        // Texts the collator finds equal are then ordered by their raw text, so 0 comes only for
        // identical texts.
        const int c = collator().compare(x, y);
        return c == 0 ? x.compare(y) : c;
    }
    // Other pairs use Qt's comparison; pairs it cannot order compare by their text.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return a.toString().compare(b.toString());
}

} // namespace engine
