/*
 * Keeps laid-out pages as compact items that point into a shared style table, and rebuilds them as
 * drawable pages for readers on other threads. newPage() finishes the previous page, writes it to
 * an unnamed temporary page file once at least keepInMemory pages come before it, and then
 * publishes the new count of finished pages. spill() writes each item as a fixed head followed by
 * its UTF-16 text. itemsOf() decodes those bytes into a scratch vector, which page() and
 * pageText() use under the lock. m_spilled runs alongside m_pages, and an offset of -1 marks a
 * page still in memory.
 */
#include "PageStore.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

namespace engine
{

// Starts from a copy of the shared style, so only the place and the text come from the item
// itself.
pages::DrawItem PageStore::drawItem(const Item &item) const
{
    pages::DrawItem d = m_styles[item.style];
    d.rect = QRectF(item.x, item.y, item.width, item.height);
    d.text = item.text;
    return d;
}

PageStore::PageStore(QSizeF pageSize, int keepInMemory)
    : m_pageSize(pageSize), m_keepInMemory(keepInMemory)
{
}

PageStore::~PageStore() = default;

void PageStore::newPage()
{
    int finished = 0;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // The pages that exist before the new one are the finished ones, so the page just finished
        // has index finished - 1.
        finished = static_cast<int>(m_pages.size());
        m_pages.emplace_back();
        // Each new page gets a default Spilled entry, with offset -1, so it counts as in memory
        // until spill() records an offset.
        m_spilled.emplace_back();
    }
    // Only the page just finished may spill, and only once its index reaches keepInMemory. With
    // 200, pages 0 to 199 stay in memory, and the page at index 200 is written out when the page
    // at index 201 begins.
    if (finished > 0 && finished - 1 >= m_keepInMemory)
        spill(finished - 1);
    // The count is published after the spill, so a reader told of a page finds it where m_spilled
    // says it is.
    publish(finished);
}

namespace
{

// An item in the page file: its place, its style, the length of its text, then the text.
struct ItemHead {
    // The struct's raw bytes go into the file, and itemsOf() reads them back with the same layout.
    float x, y, width, height;
    qint32 style;
    qint32 length;
};

} // namespace

// Writes a finished page to the page file and lets its items go; on the laying-out thread.
void PageStore::spill(int index)
{
    if (m_fileFailed)
        return;
    Items &items = m_pages[static_cast<std::size_t>(index)];
    // The bytes are built before the lock is taken, so readers wait only for the file write.
    QByteArray bytes;
    qsizetype size = 0;
    // The first pass sizes the buffer: one head per item plus two bytes per UTF-16 unit. A
    // five-letter text takes 24 + 10 bytes.
    for (const Item &item : items)
        size += qsizetype(sizeof(ItemHead)) + item.text.size() * qsizetype(sizeof(char16_t));
    bytes.resize(size);
    char *out = bytes.data();
    for (const Item &item : items) {
        const ItemHead head{
            item.x, item.y, item.width, item.height, qint32(item.style), qint32(item.text.size())};
        std::memcpy(out, &head, sizeof head);
        out += sizeof head;
        if (item.text.isEmpty()) // lines, boxes and pictures
            continue;
        std::memcpy(out, item.text.utf16(), std::size_t(item.text.size()) * sizeof(char16_t));
        out += item.text.size() * qsizetype(sizeof(char16_t));
    }
    const std::lock_guard<std::mutex> lock(m_lock);
    // The file is created at the first spill.
    if (!m_file) {
        auto file = std::make_unique<QTemporaryFile>(
            QDir::temp().filePath(QStringLiteral("zvprelo-paginas-XXXXXX")));
        if (!file->open()) {
            m_fileFailed = true;
            return;
        }
        // Open and nameless: nothing is left behind, whatever ends the program.
        QFile::remove(file->fileName());
        m_file = std::move(file);
    }
    // Each page is appended at the end, with its offset and size recorded, so itemsOf() can read
    // that page alone.
    const qint64 offset = m_file->size();
    if (!m_file->seek(offset) || m_file->write(bytes) != bytes.size()) {
        m_fileFailed = true; // a full disk: the pages from here on stay in memory
        return;
    }
    m_spilled[static_cast<std::size_t>(index)] = {offset, bytes.size()};
    // Swapping with an empty vector gives back the items' memory, which clear() would keep
    // reserved.
    Items().swap(items);
}

const PageStore::Items &PageStore::itemsOf(int index, Items &scratch) const
{
    const Spilled &spilled = m_spilled[static_cast<std::size_t>(index)];
    // A page that was never spilled is returned in place, and scratch stays unused.
    if (spilled.offset < 0)
        return m_pages[static_cast<std::size_t>(index)];
    QByteArray bytes;
    // A failed seek leaves bytes empty, so the loop reads nothing and the page comes back with no
    // items.
    if (m_file->seek(spilled.offset))
        bytes = m_file->read(spilled.size);
    const char *in = bytes.constData();
    const char *end = in + bytes.size();
    // Decoding stops when fewer bytes than one head remain.
    while (end - in >= qsizetype(sizeof(ItemHead))) {
        ItemHead head;
        std::memcpy(&head, in, sizeof head);
        in += sizeof head;
        const qsizetype bytesOfText = qsizetype(head.length) * qsizetype(sizeof(char16_t));
        if (head.length < 0 || end - in < bytesOfText || head.style < 0 ||
            std::size_t(head.style) >= m_styles.size())
            break; // the file was cut short under us: what was read stays
        Item item{head.x, head.y, head.width, head.height, QString(), head.style};
        if (head.length > 0) {
            item.text.resize(head.length);
            std::memcpy(item.text.data(), in, std::size_t(bytesOfText));
            in += bytesOfText;
        }
        scratch.push_back(std::move(item));
    }
    return scratch;
}

void PageStore::finish()
{
    // Counts the last page, which no later newPage() finishes.
    publish(static_cast<int>(m_pages.size()));
}

void PageStore::publish(int finished)
{
    // A repeated count neither stores nor calls the listener.
    if (finished == m_finished.load(std::memory_order_relaxed))
        return;
    // This release pairs with the acquire in pageCount(), so a reader that sees the count also
    // sees what came before it.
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
    // The lock is held across the file read and the conversion, so a spill cannot move the page
    // while it is read.
    const std::lock_guard<std::mutex> lock(m_lock);
    pages::Page page;
    page.size = m_pageSize;
    // scratch must outlive items, which may refer to it.
    Items scratch;
    const Items &items = itemsOf(index, scratch);
    page.items.reserve(items.size());
    for (const Item &item : items)
        page.items.push_back(drawItem(item));
    page.text = textOf(items);
    return page;
}

QString PageStore::pageText(int index) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    Items scratch;
    return textOf(itemsOf(index, scratch));
}

QString PageStore::textOf(const Items &items) const
{
    // Texts in reading order: rows by their top, then left to right.
    std::vector<const Item *> texts;
    for (const Item &item : items) {
        if (!item.text.isEmpty() && m_styles[item.style].kind == pages::DrawItem::Kind::Text)
            texts.push_back(&item);
    }
    // A stable sort, so items at the same place keep their laid-out order.
    std::stable_sort(texts.begin(), texts.end(), [](const Item *a, const Item *b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    QString text;
    // lineTop is the top of the first item on the current line. An item more than 2 points below
    // it starts a new line. Items at y 100, 101.5 and 103 put the first two on one line, joined by
    // a space, and the third on the next line, since 103 − 100 > 2.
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
