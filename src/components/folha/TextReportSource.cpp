#include "TextReportSource.h"

#include "FolhaError.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

#include <sys/stat.h>

namespace folha
{

namespace
{

constexpr qint64 kBinaryProbe = 4096;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString changedMessage(const QString &path)
{
    return QStringLiteral("O arquivo '%1' foi alterado enquanto era exibido.").arg(shown(path));
}

qint64 modificationTime(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

class TextReportSource::IndexListener final : public EscpInterpreter::Listener
{
public:
    explicit IndexListener(TextReportSource &source) : m_source(source) {}
    bool pageBreak(qint64 nextOffset, bool hadInk) override
    {
        // A page that held nothing is no page: a form feed on a fresh page, or one that only
        // fed blank lines, leaves the next page starting after it.
        if (hadInk)
            m_source.m_pages.push_back(m_source.m_candidate);
        m_source.m_candidate = {nextOffset, m_source.m_indexer->state()};
        return true;
    }

private:
    TextReportSource &m_source;
};

namespace
{

class RenderListener final : public EscpInterpreter::Listener
{
public:
    // A copy takes one allocation of the line's exact size, and leaves the interpreter its
    // buffer for the next line.
    void lineEnded(EscpInterpreter::Line &line) override { lines.push_back(line); }
    bool pageBreak(qint64, bool hadInk) override
    {
        if (!hadInk) {
            lines.clear();
            return true;
        }
        return false;
    }
    std::vector<EscpInterpreter::Line> lines;
};

} // namespace

std::shared_ptr<TextReportSource> TextReportSource::open(const QString &path)
{
    std::shared_ptr<TextReportSource> source(new TextReportSource());
    source->load(path);
    return source;
}

TextReportSource::~TextReportSource() = default;

void TextReportSource::load(const QString &path)
{
    m_path = path;
    const QFileInfo info(path);
    if (path.isEmpty())
        raise(NoFileGiven, QStringLiteral("Nenhum arquivo de relatório foi informado."));
    if (!info.exists())
        raise(FileNotFound, QStringLiteral("O arquivo '%1' não foi encontrado.").arg(shown(path)));
    if (info.isDir())
        raise(FileAccess,
              QStringLiteral("'%1' é uma pasta, não um arquivo de relatório.").arg(shown(path)));
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        raise(FileAccess, QStringLiteral("Não foi possível ler o arquivo '%1'.").arg(shown(path)));
    struct stat stamp {
    };
    if (::fstat(m_file.handle(), &stamp) == 0) {
        m_stampSize = stamp.st_size;
        m_stampTime = modificationTime(stamp);
    }
    m_size = m_file.size();
    if (!map()) {
        m_copy = m_file.readAll();
        m_data = m_copy.constData();
        m_size = m_copy.size();
    }
    if (isBinary())
        raise(NotATextReport,
              QStringLiteral("O arquivo '%1' não é um relatório em texto: contém dados binários.")
                  .arg(shown(path)));

    if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
        m_begin = 3;
    // A file without a single line feed ends its lines with CR alone; in any other file a
    // bare CR returns the carriage to print over the line.
    m_crEndsLine = std::memchr(m_data, '\n', static_cast<size_t>(m_size)) == nullptr;

    m_indexer = std::make_unique<EscpInterpreter>(m_data, m_size, m_crEndsLine, false);
    m_indexed = m_begin;
    m_candidate = {m_begin, PrinterState()};
    indexSlice(kFirstSlice);
    scheduleNextSlice();
}

// NUL bytes in the first block mark a binary file, but printer codes carry NUL as a
// parameter (ESC C 0 n, ESC t 0, bit images), so only NULs read as text count.
bool TextReportSource::isBinary() const
{
    const qint64 probe = std::min(m_size, kBinaryProbe);
    if (probe == 0 || !std::memchr(m_data, 0, static_cast<size_t>(probe)))
        return false;
    class Ignore final : public EscpInterpreter::Listener
    {
        bool pageBreak(qint64, bool) override { return true; }
    } ignore;
    EscpInterpreter reader(m_data, m_size, false, false);
    reader.run(0, probe, ignore);
    return reader.firstStrayNul() >= 0 && reader.firstStrayNul() < probe;
}

bool TextReportSource::map()
{
    if (m_size <= 0) {
        m_data = "";
        return true;
    }
    if (!m_mapping.map(m_file, m_size))
        return false;
    m_data = m_mapping.data();
    return true;
}

// The file is as it was opened: same size and time, and no read fell past its end.
bool TextReportSource::unchanged() const
{
    struct stat now {
    };
    if (::fstat(m_file.handle(), &now) != 0)
        return false;
    return now.st_size == m_stampSize && modificationTime(now) == m_stampTime && !m_mapping.stale();
}

// Called with the lock held: stops the reading for good.
void TextReportSource::noteChange() const
{
    if (m_changed)
        return;
    m_changed = true;
    m_complete = true;
    m_cache.clear();
    auto *self = const_cast<TextReportSource *>(this);
    QMetaObject::invokeMethod(
        self, [self] { emit self->sourceFailed(changedMessage(self->m_path)); },
        Qt::QueuedConnection);
}

bool TextReportSource::changed() const
{
    return m_changed;
}

void TextReportSource::refresh()
{
    {
        m_mapping.unmap();
        m_file.close();
        m_copy.clear();
        m_data = nullptr;
        m_size = m_begin = 0;
        m_indexer.reset();
        m_indexed = 0;
        m_candidate = {0, {}};
        m_pages.clear();
        m_complete = m_changed = false;
        m_utf8 = true;
        m_layout = PageLayout();
        m_cache.clear();
    }
    load(m_path);
    emit reset();
    emit pageCountChanged(pageCount());
    if (isComplete())
        emit finished();
}

void TextReportSource::indexSlice(qint64 bytes)
{
    int countBefore = 0, countAfter = 0;
    bool changed = false;
    bool done = false;
    {
        if (m_complete)
            return;
        countBefore = static_cast<int>(m_pages.size());
        // A file rewritten under the reader is not read on: what it reads may be garbage.
        const bool wasUnchanged = unchanged();
        IndexListener listener(*this);
        if (wasUnchanged)
            m_indexed = m_indexer->run(m_indexed, m_indexed + bytes, listener);
        if (!wasUnchanged || !unchanged()) {
            noteChange();
            done = true;
        } else if (m_indexed >= m_size) {
            m_indexer->finish(listener);
            if (m_pages.empty())
                m_pages.push_back({m_begin, PrinterState()}); // an empty report still has a page
            m_complete = done = true;
        } else if (m_copy.isEmpty() && m_size > 0) {
            // Map the file afresh so the pages read so far leave this process's memory.
            m_mapping.unmap();
            if (!map()) {
                m_copy = m_file.readAll();
                m_data = m_copy.constData();
            }
            m_indexer->setData(m_data, m_size);
        }
        countAfter = static_cast<int>(m_pages.size());
        const PageLayout layout(m_indexer->widestLine(), m_indexer->dominantWidth(),
                                m_indexer->longestForm());
        if (!(layout == m_layout) || m_utf8 != m_indexer->utf8()) {
            changed = countBefore > 0;
            m_layout = layout;
            m_utf8 = m_indexer->utf8();
            m_cache.clear();
        }
    }
    if (changed)
        emit reset();
    if (countAfter != countBefore)
        emit pageCountChanged(countAfter);
    if (done)
        emit finished();
}

void TextReportSource::scheduleNextSlice()
{
    if (isComplete())
        return;
    QTimer::singleShot(0, this, [this] {
        indexSlice(kSlice);
        scheduleNextSlice();
    });
}

void TextReportSource::waitForFinished()
{
    while (!isComplete())
        indexSlice(kSlice);
}

int TextReportSource::pageCount() const
{
    return static_cast<int>(m_pages.size());
}

bool TextReportSource::isComplete() const
{
    return m_complete;
}

PageLayout TextReportSource::layout() const
{
    return m_layout;
}

bool TextReportSource::isUtf8() const
{
    return m_utf8;
}

QSizeF TextReportSource::pageSize(int) const
{
    return m_layout.pageSize();
}

pages::Page TextReportSource::page(int index) const
{
    if (m_changed)
        raise(FileChanged, changedMessage(m_path));
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return pages::Page{m_layout.pageSize(), {}, QString()};
    if (const pages::Page *cached = m_cache.object(index))
        return *cached;
    if (!unchanged()) {
        noteChange();
        raise(FileChanged, changedMessage(m_path));
    }
    pages::Page built = render(m_pages[static_cast<std::size_t>(index)], m_utf8);
    if (!unchanged()) {
        noteChange();
        raise(FileChanged, changedMessage(m_path));
    }
    m_cache.insert(index, new pages::Page(built));
    return built;
}

pages::Page TextReportSource::render(const PageStart &start, bool utf8) const
{
    EscpInterpreter interpreter(m_data, m_size, m_crEndsLine, true);
    interpreter.setState(start.state);
    interpreter.setUtf8(utf8);
    RenderListener listener;
    interpreter.run(start.offset, m_size, listener);
    if (!interpreter.stopped())
        interpreter.finish(listener);
    return m_layout.build(listener.lines);
}

} // namespace folha
