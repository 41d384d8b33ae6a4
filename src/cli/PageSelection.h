#pragma once

#include <QList>
#include <QString>

// The pages a user asked for, as typed after --pages: "2-5", "7", "1,3,10-" (from 1; an
// open end runs to the last page). Empty means every page.
class PageSelection
{
public:
    // False with a Portuguese message when the text is not a list of pages.
    static bool parse(const QString &text, PageSelection &selection, QString &message);

    bool isEmpty() const { return m_ranges.isEmpty(); }
    QString text() const { return m_text; }

    // The chosen pages of a document of `pageCount` pages, from 0, in document order and
    // each once; pages beyond the end are left out.
    QList<int> indices(int pageCount) const;

private:
    struct Range {
        int first = 1;
        int last = -1; // -1: to the end
    };

    QList<Range> m_ranges;
    QString m_text;
};
