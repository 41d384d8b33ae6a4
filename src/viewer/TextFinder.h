#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace viewer
{

// Walks the occurrences of a text through the pages, forwards or backwards, wrapping at
// the ends; case and accents are ignored. A page is searched by its text first; only a
// page that holds the text is laid open to place its hits.
class TextFinder final
{
public:
    struct Hit {
        int page = -1;
        int index = -1; // among the page's placed hits; -1 when none could be placed
    };

    struct Pages {
        std::function<int()> count;
        std::function<QString(int)> text;
        std::function<int(int)> hitCount; // placed hits on a page
    };

    explicit TextFinder(Pages pages) : m_pages(std::move(pages)) {}

    // The next (or previous) occurrence; a new text starts on fromPage.
    std::optional<Hit> next(const QString &text, int fromPage);
    std::optional<Hit> previous(const QString &text, int fromPage);
    void reset() { m_hit = {}; }

    Hit hit() const { return m_hit; }
    QString text() const { return m_text; }

private:
    std::optional<Hit> step(const QString &text, int fromPage, int direction);
    std::optional<Hit> searchPages(int firstPage, int direction, int pagesToTry);

    Pages m_pages;
    QString m_text;
    Hit m_hit;
};

} // namespace viewer
