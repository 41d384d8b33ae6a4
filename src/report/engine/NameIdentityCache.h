#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace engine
{

// Values looked up by one or two names, found by the identity of the names' text rather than
// by hashing it: a formula hands the same QString objects on every record it is evaluated
// for, so a lookup is a pointer compare. The cache keeps a copy of each name it holds, so no
// text it knows can be freed and its storage reused for another text while it lives; a name
// seen through another copy of its text just gets an entry of its own.
template <typename T> class NameIdentityCache
{
public:
    const T *find(const QString &first, const QString &second = QString()) const
    {
        if (m_slots.empty())
            return nullptr;
        const Key key = Key::of(first, second);
        for (std::size_t at = key.hash() & m_mask;; at = (at + 1) & m_mask) {
            const int entry = m_slots[at];
            if (entry < 0)
                return nullptr;
            if (m_entries[std::size_t(entry)].key == key)
                return &m_entries[std::size_t(entry)].value;
        }
    }
    const T &insert(const QString &first, const QString &second, T value)
    {
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const Key key = Key::of(first, second);
        std::size_t at = key.hash() & m_mask;
        while (m_slots[at] >= 0)
            at = (at + 1) & m_mask;
        m_slots[at] = int(m_entries.size());
        m_entries.push_back(Entry{key, first, second, std::move(value)});
        return m_entries.back().value;
    }

private:
    struct Key {
        const QChar *first;
        qsizetype firstSize;
        const QChar *second;
        qsizetype secondSize;
        static Key of(const QString &a, const QString &b)
        {
            return {a.constData(), a.size(), b.constData(), b.size()};
        }
        std::size_t hash() const
        {
            const auto a = reinterpret_cast<std::uintptr_t>(first);
            const auto b = reinterpret_cast<std::uintptr_t>(second);
            return std::size_t(((a >> 3) ^ (b >> 1) ^ std::uintptr_t(firstSize) ^
                                (std::uintptr_t(secondSize) << 7)) *
                                   0x9E3779B97F4A7C15ull >>
                               20);
        }
        friend bool operator==(const Key &, const Key &) = default;
    };
    struct Entry {
        Key key;
        QString first; // held so that the key's text stays where it is
        QString second;
        T value;
    };
    void grow()
    {
        const std::size_t size = m_slots.empty() ? 16 : m_slots.size() * 2;
        m_slots.assign(size, -1);
        m_mask = size - 1;
        for (std::size_t e = 0; e < m_entries.size(); ++e) {
            std::size_t at = m_entries[e].key.hash() & m_mask;
            while (m_slots[at] >= 0)
                at = (at + 1) & m_mask;
            m_slots[at] = int(e);
        }
    }

    std::vector<Entry> m_entries;
    std::vector<int> m_slots; // open addressing: an entry's number, -1 for none
    std::size_t m_mask = 0;
};

} // namespace engine
