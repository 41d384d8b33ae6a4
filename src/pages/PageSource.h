#pragma once

#include "Page.h"

#include <QObject>

namespace pages
{

// Anything the page viewer can show: a laid-out report, a text report's pages.
// Pages may be produced lazily; pageCount() may grow while the source reads on,
// announcing each growth with pageCountChanged() and the end with finished().
class PageSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PageSource() override = default;

    virtual int pageCount() const = 0;
    virtual bool isComplete() const { return true; }
    // Blocks until the source has every page; for a source that lays pages out on a thread of
    // its own (one that reads on when asked has them all at once).
    virtual void waitUntilComplete() {}
    // Blocks until page `index` exists or the source has every page; whether the page exists.
    // Writers that follow a source laying pages out on its own thread go page by page so.
    virtual bool hasPage(int index) const { return index < pageCount(); }
    // Why the source stopped before its last page; empty when it did not.
    virtual QString failure() const { return {}; }
    virtual QSizeF pageSize(int index) const = 0;
    virtual Page page(int index) const = 0;
    virtual QString pageText(int index) const { return page(index).text; }
    virtual QList<GroupEntry> groups() const { return {}; }
    // The files the pages are made from; no output may be written over them.
    virtual QStringList inputFiles() const { return {}; }

    // Reads the data again and lays the pages out anew; false when the source cannot.
    virtual bool canRefresh() const { return false; }
    virtual void refresh() {}

signals:
    void pageCountChanged(int count);
    void finished();
    void reset(); // every page may have changed (after refresh)
    // The pages can no longer be given as they were (the file changed under them); the
    // message says so, and refresh() may bring them back.
    void sourceFailed(const QString &message);
};

} // namespace pages
