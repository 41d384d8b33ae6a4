#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace engine
{

// The values of one column of a RowSet, kept compactly: a million-record table would take
// 32 bytes a value as QVariants, and a separate copy of every text it repeats. A column whose
// values are all of one kind (numbers, whole numbers, booleans, dates, texts) keeps them
// bare, eight bytes each, and each distinct text once; a column that mixes kinds keeps
// QVariants. Either way a value reads back exactly as it was stored, type included.
class ColumnValues final
{
public:
    std::size_t size() const { return m_size; }
    void append(const QVariant &value);
    // append() of a qlonglong, a double and a text given in UTF-8, for a reader that has
    // the values bare: no QVariant is made while the column is of that kind, and a text
    // seen before is not even decoded.
    void appendWhole(qlonglong value);
    void appendReal(double value);
    void appendUtf8(const char *text, qsizetype size);
    QVariant at(std::size_t row) const;
    void set(std::size_t row, const QVariant &value);
    // The column of what `convert` makes of each value (row, value). A text is converted
    // once, at the first row that holds it: the same text makes the same value.
    ColumnValues
    converted(const std::function<QVariant(std::size_t, const QVariant &)> &convert) const;
    // The column of the values at `rows`, in that order.
    ColumnValues permuted(const std::vector<int> &rows) const;

private:
    enum class Storage : std::uint8_t { Undecided, Bare, Text, Variants };

    static bool isBareType(int typeId);
    static std::uint64_t bareOf(const QVariant &value);
    bool fits(const QVariant &value) const;
    void decide(const QVariant &value);
    void keepAsVariants();
    void setNull(std::size_t row, bool null);
    std::uint32_t textIndex(const QString &text);

    Storage m_storage = Storage::Undecided;
    int m_typeId = 0; // Bare and Text: the type of every value that is not null
    bool m_nullSeen = false;
    QVariant m_null; // the null every null row holds (its type included)
    std::size_t m_size = 0;

    std::vector<std::uint64_t> m_bare;           // Bare: the value's bits; Text: the text's number
    std::vector<std::uint64_t> m_nulls;          // Bare and Text: one bit a row
    std::vector<QString> m_texts;                // Text: each distinct text once
    QHash<QString, std::uint32_t> m_textNumbers; // while texts repeat enough to be worth it
    QHash<QByteArray, std::uint32_t> m_utf8Numbers; // the same, by the texts' UTF-8
    bool m_sharingTexts = true;
    std::deque<QVariant> m_variants; // Variants
};

} // namespace engine
