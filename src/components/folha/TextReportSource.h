#pragma once

#include "EscpInterpreter.h"
#include "MappedFile.h"
#include "PageLayout.h"
#include "pages/PageSource.h"

#include <QCache>
#include <QFile>

#include <memory>
#include <vector>

namespace folha
{

// The pages of a line-printer text report. The file is memory-mapped and indexed in one
// streaming pass: the first slice at once, the rest in slices from the event loop, each
// page remembered by its first byte and the printer state there. A page's drawing is
// built only when asked for, and the last few are kept. A file rewritten while it is
// shown stops the reading: pages then raise FileChanged until refresh() reads it anew.
// Every use is on the thread that made it (the viewer's, or one renderer job's), so it
// holds no lock.
class TextReportSource final : public pages::PageSource
{
    Q_OBJECT
public:
    // Raises (source "ZVFolha") when the file is missing, unreadable or not text.
    static std::shared_ptr<TextReportSource> open(const QString &path);
    ~TextReportSource() override;

    int pageCount() const override;
    bool isComplete() const override;
    QSizeF pageSize(int index) const override;
    pages::Page page(int index) const override;

    // Indexes the rest of the file now (for callers without an event loop).
    void waitForFinished();

    bool canRefresh() const override { return true; }
    void refresh() override;
    bool changed() const;

    QString fileName() const { return m_path; }
    QStringList inputFiles() const override { return {m_path}; }
    PageLayout layout() const;
    bool isUtf8() const;

    // Bytes indexed per step; the first step runs inside open().
    static constexpr qint64 kFirstSlice = 1 << 20;
    static constexpr qint64 kSlice = 4 << 20;

private:
    struct PageStart {
        qint64 offset;
        PrinterState state;
    };
    class IndexListener;

    TextReportSource() = default;
    void load(const QString &path);
    bool map();
    bool unchanged() const;
    void noteChange() const;
    bool isBinary() const;
    void indexSlice(qint64 bytes);
    void scheduleNextSlice();
    pages::Page render(const PageStart &start, bool utf8) const;

    QString m_path;
    QFile m_file;
    MappedFile m_mapping;
    QByteArray m_copy;      // the file's bytes when it cannot be mapped
    qint64 m_stampSize = 0; // what the file was when it was opened
    qint64 m_stampTime = 0;
    mutable bool m_changed = false;
    const char *m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_begin = 0; // after a byte order mark
    bool m_crEndsLine = false;

    std::unique_ptr<EscpInterpreter> m_indexer;
    qint64 m_indexed = 0;
    PageStart m_candidate{0, {}};
    std::vector<PageStart> m_pages;
    mutable bool m_complete = false; // also set when the file changed under the reader
    bool m_utf8 = true;
    PageLayout m_layout;

    mutable QCache<int, pages::Page> m_cache{6};
};

} // namespace folha
