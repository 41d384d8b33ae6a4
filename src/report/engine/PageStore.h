#pragma once

#include "pages/Page.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine
{

// Laid-out pages kept compact: each item holds its place, its text and the number of a
// shared style (font, colours, picture), so memory follows the pages, not the styles.
//
// One thread lays the pages out (style(), newPage(), current(), finish()); any other may read
// the pages finished so far (pageCount(), page(), pageText(), groups()) meanwhile. A page is
// finished when the next one begins, or at finish().
//
// A long report does not stay on the heap: once `keepInMemory` pages are finished, every
// further finished page goes to a page file of the store's own (unnamed, in the temporary
// folder) and is read back when asked for. Where no such file can be written the pages stay in
// memory.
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

    static constexpr int kKeptInMemory = 200;
    explicit PageStore(QSizeF pageSize = {}, int keepInMemory = kKeptInMemory);
    ~PageStore();

    // The style of `key` (an object or section), made by `make` the first time.
    template <typename Make> int style(const void *key, Make &&make)
    {
        const auto it = m_styleOf.constFind(key);
        if (it != m_styleOf.cend())
            return *it;
        pages::DrawItem made = make();
        const std::lock_guard<std::mutex> lock(m_lock);
        const int index = static_cast<int>(m_styles.size());
        m_styles.push_back(std::move(made));
        m_styleOf.insert(key, index);
        return index;
    }

    // Finishes the page being laid out, if any, and begins the next.
    void newPage();
    // The page being laid out, for the thread laying out only.
    Items &current() { return m_pages.back(); }
    // Every page is finished: the layout is over.
    void finish();
    // Told, on the laying-out thread, how many pages are finished each time one is.
    void onFinished(std::function<void(int)> heard) { m_heard = std::move(heard); }
    // The finished pages.
    int pageCount() const { return m_finished.load(std::memory_order_acquire); }
    void addGroup(const pages::GroupEntry &entry);
    QList<pages::GroupEntry> groups() const;
    QSizeF pageSize() const { return m_pageSize; }
    const pages::DrawItem &styleAt(int style) const
    {
        return m_styles[static_cast<std::size_t>(style)];
    }
    pages::Page page(int index) const;
    QString pageText(int index) const;

private:
    pages::DrawItem drawItem(const Item &item) const;

    void publish(int finished);
    QString textOf(const Items &items) const;
    // The items of a finished page: in memory, or read from the page file into `scratch`.
    const Items &itemsOf(int index, Items &scratch) const;
    void spill(int index);

    struct Spilled {
        qint64 offset = -1; // -1: in memory
        qint64 size = 0;
    };
    QSizeF m_pageSize; // points
    std::vector<pages::DrawItem> m_styles;
    QHash<const void *, int> m_styleOf;
    std::vector<Items> m_pages;
    QList<pages::GroupEntry> m_groups;
    std::atomic<int> m_finished{0};
    std::function<void(int)> m_heard;
    int m_keepInMemory;
    std::vector<Spilled> m_spilled; // by page
    std::unique_ptr<QFile> m_file;  // the page file, once one is needed
    bool m_fileFailed = false;
    // Held by readers, and by the laying-out thread whenever it moves what readers may see.
    mutable std::mutex m_lock;
};

} // namespace engine
