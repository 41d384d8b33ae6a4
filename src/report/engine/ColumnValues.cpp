/*
 * Stores one column of values compactly and hands them back as QVariant. The first non-null value
 * fixes the storage: numbers, booleans and dates become 64-bit words in m_bare, strings become
 * numbers into a text table, other types stay variants. Null rows are bits in a bitset that all
 * answer with the one null kept in m_null. A value that does not fit turns the whole column into
 * variants for good, and the typed appends skip the QVariant when the storage already matches.
 */
#include "ColumnValues.h"

#include <QDate>

#include <cstring>

namespace engine
{

namespace
{

// A text of no characters is not the null text; the two must not share a number. (A RowSet
// has fewer rows than this, so no text gets this number.)
constexpr std::uint32_t kNullText = 0xFFFFFFFFu;
// Texts stop being shared once this many are distinct and they are more than half the
// rows: a column of notes or names repeats too little to pay for the lookup.
constexpr std::size_t kSharedTextsChecked = 4096;

} // namespace

// Types whose value bareOf packs into 64 bits and at() rebuilds exactly.
bool ColumnValues::isBareType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::QDate: return true;
    default: return false;
    }
}

std::uint64_t ColumnValues::bareOf(const QVariant &value)
{
    std::uint64_t bits = 0;
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = *static_cast<const double *>(value.constData());
        std::memcpy(&bits, &d, sizeof d);
        break;
    }
    case QMetaType::LongLong:
        bits = std::uint64_t(*static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::Int:
        // Sign-extended through qint64 so that at() gets -1 back from the same bits.
        bits = std::uint64_t(qint64(*static_cast<const int *>(value.constData())));
        break;
    case QMetaType::Bool: bits = *static_cast<const bool *>(value.constData()) ? 1 : 0; break;
    case QMetaType::QDate:
        bits = std::uint64_t(static_cast<const QDate *>(value.constData())->toJulianDay());
        break;
    default: break;
    }
    return bits;
}

// A null fits only if it has the type of the nulls seen before, because at() answers every null
// row with the single m_null.
bool ColumnValues::fits(const QVariant &value) const
{
    if (value.isNull())
        return !m_nullSeen || value.metaType() == m_null.metaType();
    return value.typeId() == m_typeId;
}

void ColumnValues::decide(const QVariant &value)
{
    m_typeId = value.typeId();
    if (isBareType(m_typeId))
        m_storage = Storage::Bare;
    else if (m_typeId == QMetaType::QString)
        m_storage = Storage::Text;
    else
        return keepAsVariants();
    // The zeros keep m_bare at one word per row for the null rows before the first value, whose
    // null bits are already set.
    m_bare.assign(m_size, 0); // the rows so far are all null
}

// Every row is read back through at() before the packed storage is dropped, since at() needs it.
void ColumnValues::keepAsVariants()
{
    std::deque<QVariant> variants;
    for (std::size_t row = 0; row < m_size; ++row)
        variants.push_back(at(row));
    m_storage = Storage::Variants;
    m_variants = std::move(variants);
    m_bare = {};
    m_nulls = {};
    m_texts = {};
    m_textNumbers = {};
}

// Grows the bitset only as far as the row needs: row 130 is bit 2 of word 2.
void ColumnValues::setNull(std::size_t row, bool null)
{
    const std::size_t word = row / 64;
    if (m_nulls.size() <= word)
        m_nulls.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t(1) << (row % 64);
    m_nulls[word] = null ? (m_nulls[word] | bit) : (m_nulls[word] & ~bit);
}

// Repeats share a number while sharing lasts; it stops when a new text arrives with at least 4096
// texts kept and more than half the rows, e.g. 4096 texts over 8000 rows (8192 > 8000), and from
// then on every text is stored again.
std::uint32_t ColumnValues::textIndex(const QString &text)
{
    if (text.isNull())
        return kNullText;
    if (m_sharingTexts) {
        const auto found = m_textNumbers.constFind(text);
        if (found != m_textNumbers.cend())
            return *found;
        if (m_texts.size() >= kSharedTextsChecked && m_texts.size() * 2 > m_size) {
            m_sharingTexts = false;
            m_textNumbers = {};
            m_utf8Numbers = {};
        } else {
            m_textNumbers.insert(text, std::uint32_t(m_texts.size()));
        }
    }
    m_texts.push_back(text);
    return std::uint32_t(m_texts.size() - 1);
}

void ColumnValues::append(const QVariant &value)
{
    if (m_storage == Storage::Undecided && !value.isNull())
        decide(value);
    // A value of another type, or a null of another type, moves the column to variants before it
    // is stored.
    if (m_storage != Storage::Variants && !fits(value))
        keepAsVariants();
    if (m_storage == Storage::Variants) {
        m_variants.push_back(value);
        ++m_size;
        return;
    }
    const std::size_t row = m_size++;
    if (value.isNull()) {
        m_null = value;
        m_nullSeen = true;
        setNull(row, true);
        // While undecided there is no m_bare to grow; decide fills it later.
        if (m_storage != Storage::Undecided)
            m_bare.push_back(0);
        return;
    }
    // A new row's null bit is clear already.
    if (m_storage == Storage::Bare) {
        m_bare.push_back(bareOf(value));
        return;
    }
    m_bare.push_back(textIndex(*static_cast<const QString *>(value.constData())));
}

void ColumnValues::appendWhole(qlonglong value)
{
    // Writes the word straight in and relies on a new row's null bit being clear; any other
    // storage goes through append.
    if (m_storage != Storage::Bare || m_typeId != QMetaType::LongLong)
        return append(QVariant(value));
    m_bare.push_back(std::uint64_t(value));
    ++m_size;
}

void ColumnValues::appendReal(double value)
{
    if (m_storage != Storage::Bare || m_typeId != QMetaType::Double)
        return append(QVariant(value));
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof value);
    m_bare.push_back(bits);
    ++m_size;
}

void ColumnValues::appendUtf8(const char *text, qsizetype size)
{
    if (m_storage != Storage::Text)
        return append(QVariant(QString::fromUtf8(text, size)));
    // Repeated UTF-8 bytes are found without decoding them; the lookup reads the caller's bytes in
    // place, while the stored key is a copy.
    if (m_sharingTexts) {
        const auto found = m_utf8Numbers.constFind(QByteArray::fromRawData(text, size));
        if (found != m_utf8Numbers.cend()) {
            m_bare.push_back(*found);
            ++m_size;
            return;
        }
    }
    ++m_size; // counted before the text, as append() counts it
    const std::uint32_t number = textIndex(QString::fromUtf8(text, size));
    // textIndex may have just turned sharing off and emptied m_utf8Numbers, so the bytes are kept
    // only while sharing still holds.
    if (m_sharingTexts)
        m_utf8Numbers.insert(QByteArray(text, size), number);
    m_bare.push_back(number);
}

QVariant ColumnValues::at(std::size_t row) const
{
    if (m_storage == Storage::Variants)
        return m_variants[row];
    // Rows past the bitset are not null.
    if (m_nulls.size() > row / 64 && (m_nulls[row / 64] >> (row % 64)) & 1)
        return m_null;
    const std::uint64_t bits = m_bare[row];
    switch (m_typeId) {
    case QMetaType::Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case QMetaType::LongLong: return qlonglong(bits);
    case QMetaType::Int: return int(qint64(bits));
    case QMetaType::Bool: return bits != 0;
    case QMetaType::QDate: return QDate::fromJulianDay(qint64(bits));
    // kNullText comes back as the null text, kept apart from an empty one.
    case QMetaType::QString: return bits == kNullText ? QString() : m_texts[bits];
    default: return m_null;
    }
}

// Overwrites an existing row; unlike append it clears the null bit, and a replaced text stays in
// the text table.
void ColumnValues::set(std::size_t row, const QVariant &value)
{
    if (m_storage == Storage::Undecided && !value.isNull())
        decide(value);
    if (m_storage != Storage::Variants && !fits(value))
        keepAsVariants();
    if (m_storage == Storage::Variants) {
        m_variants[row] = value;
        return;
    }
    if (value.isNull()) {
        m_null = value;
        m_nullSeen = true;
        setNull(row, true);
        return;
    }
    setNull(row, false);
    if (m_storage == Storage::Bare) {
        m_bare[row] = bareOf(value);
        return;
    }
    m_bare[row] = textIndex(*static_cast<const QString *>(value.constData()));
}

ColumnValues
ColumnValues::converted(const std::function<QVariant(std::size_t, const QVariant &)> &convert) const
{
    ColumnValues out;
    if (m_storage != Storage::Text) {
        for (std::size_t row = 0; row < m_size; ++row)
            out.append(convert(row, at(row)));
        return out;
    }
    // For a text column convert runs once per distinct text, on the row where it first appears,
    // and later rows reuse that result; null rows are converted one by one.
    std::vector<QVariant> made(m_texts.size());
    std::vector<char> done(m_texts.size(), 0);
    for (std::size_t row = 0; row < m_size; ++row) {
        const std::uint64_t number = m_bare[row];
        const bool null = m_nulls.size() > row / 64 && (m_nulls[row / 64] >> (row % 64)) & 1;
        if (null || number == kNullText) {
            out.append(convert(row, at(row)));
        } else {
            if (!done[number]) {
                made[number] = convert(row, QVariant(m_texts[number]));
                done[number] = 1;
            }
            out.append(made[number]);
        }
    }
    return out;
}

// Row i of the result is row rows[i] here; the text tables are copied whole so the numbers in
// m_bare stay valid, and null bits are set again at the new positions.
ColumnValues ColumnValues::permuted(const std::vector<int> &rows) const
{
    ColumnValues out;
    out.m_storage = m_storage;
    out.m_typeId = m_typeId;
    out.m_nullSeen = m_nullSeen;
    out.m_null = m_null;
    out.m_size = rows.size();
    if (m_storage == Storage::Variants) {
        for (int row : rows)
            out.m_variants.push_back(m_variants[std::size_t(row)]);
        return out;
    }
    if (m_storage != Storage::Undecided) {
        out.m_bare.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            out.m_bare[i] = m_bare[std::size_t(rows[i])];
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t row = std::size_t(rows[i]);
        if (m_nulls.size() > row / 64 && (m_nulls[row / 64] >> (row % 64)) & 1)
            out.setNull(i, true);
    }
    out.m_texts = m_texts;
    out.m_textNumbers = m_textNumbers;
    out.m_utf8Numbers = m_utf8Numbers;
    out.m_sharingTexts = m_sharingTexts;
    return out;
}

} // namespace engine
