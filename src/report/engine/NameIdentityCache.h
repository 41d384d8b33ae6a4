#pragma once

#include <QHash>
#include <QString>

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
        const auto it = m_entries.constFind(Key::of(first, second));
        return it == m_entries.cend() ? nullptr : &it->value;
    }
    const T &insert(const QString &first, const QString &second, T value)
    {
        return m_entries.insert(Key::of(first, second), Entry{first, second, std::move(value)})
            ->value;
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
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.first, key.firstSize, key.second, key.secondSize);
        }
    };
    struct Entry {
        QString first; // held so that the key's text stays where it is
        QString second;
        T value;
    };
    QHash<Key, Entry> m_entries;
};

} // namespace engine
