#include "PageStore.h"

#include <algorithm>

namespace engine
{

pages::DrawItem PageStore::drawItem(const Item &item) const
{
    pages::DrawItem d = m_styles[item.style];
    d.rect = QRectF(item.x, item.y, item.width, item.height);
    d.text = item.text;
    return d;
}

void PageStore::newPage()
{
    int finished = 0;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        finished = static_cast<int>(m_pages.size());
        m_pages.emplace_back();
    }
    publish(finished);
}

void PageStore::finish()
{
    publish(static_cast<int>(m_pages.size()));
}

void PageStore::publish(int finished)
{
    if (finished == m_finished.load(std::memory_order_relaxed))
        return;
    m_finished.store(finished, std::memory_order_release);
    if (m_heard)
        m_heard(finished);
}

void PageStore::addGroup(const pages::GroupEntry &entry)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_groups.append(entry);
}

QList<pages::GroupEntry> PageStore::groups() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_groups;
}

pages::Page PageStore::page(int index) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    pages::Page page;
    page.size = m_pageSize;
    const Items &items = m_pages[index];
    page.items.reserve(items.size());
    for (const Item &item : items)
        page.items.push_back(drawItem(item));
    page.text = textOf(index);
    return page;
}

QString PageStore::pageText(int index) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return textOf(index);
}

QString PageStore::textOf(int index) const
{
    // Texts in reading order: rows by their top, then left to right.
    std::vector<const Item *> texts;
    for (const Item &item : m_pages[index]) {
        if (!item.text.isEmpty() && m_styles[item.style].kind == pages::DrawItem::Kind::Text)
            texts.push_back(&item);
    }
    std::stable_sort(texts.begin(), texts.end(), [](const Item *a, const Item *b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    QString text;
    float lineTop = -1000;
    bool first = true;
    for (const Item *item : texts) {
        if (!first)
            text += item->y - lineTop > 2.0f ? u'\n' : u' ';
        if (first || item->y - lineTop > 2.0f)
            lineTop = item->y;
        text += item->text;
        first = false;
    }
    return text;
}

} // namespace engine
