#pragma once

#include "pages/Page.h"

#include <QHash>
#include <QSizeF>
#include <QString>

#include <vector>

namespace engine
{

// Laid-out pages kept compact: each item holds its place, its text and the number of a
// shared style (font, colours, picture), so memory follows the pages, not the styles.
class PageStore final
{
public:
    struct Item {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        QString text;
        int style = 0;
    };
    using Items = std::vector<Item>;

    explicit PageStore(QSizeF pageSize = {}) : m_pageSize(pageSize) {}

    // The style of `key` (an object or section), made by `make` the first time.
    template <typename Make> int style(const void *key, Make &&make)
    {
        const auto it = m_styleOf.constFind(key);
        if (it != m_styleOf.cend())
            return *it;
        const int index = static_cast<int>(m_styles.size());
        m_styles.push_back(make());
        m_styleOf.insert(key, index);
        return index;
    }

    void newPage() { m_pages.emplace_back(); }
    Items &current() { return m_pages.back(); }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QSizeF pageSize() const { return m_pageSize; }
    const pages::DrawItem &styleAt(int style) const
    {
        return m_styles[static_cast<std::size_t>(style)];
    }
    pages::Page page(int index) const;
    QString pageText(int index) const;

private:
    pages::DrawItem drawItem(const Item &item) const;

    QSizeF m_pageSize; // points
    std::vector<pages::DrawItem> m_styles;
    QHash<const void *, int> m_styleOf;
    std::vector<Items> m_pages;
};

} // namespace engine
