/*
 * Finds the DejaVu Sans Mono file behind a painter's font and answers its glyph ids, advances and
 * metrics in a 1000-unit glyph space. resolve is the entry point: a short per-thread list of
 * recent fonts in front of resolveByKey, which caches per font key and fills a Sized only for that
 * family, through forRawFont. forRawFont picks the file name by weight and style, then searches
 * the font folders for a file whose head table equals the painter's. It keeps one shared face per
 * name and thread, or a null one when nothing matches. Each face fills its glyph and advance
 * tables only as they are asked for.
 */
#include "MonoFontFile.h"

#include "TextMetrics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pages
{

namespace
{

constexpr double kUnits = 1000.0; // glyph space of PDF fonts
const QString kFamily = QStringLiteral("DejaVu Sans Mono");

// Bold and italic give DejaVuSansMono-BoldOblique.ttf; neither gives DejaVuSansMono.ttf.
QString faceFileName(bool bold, bool italic)
{
    QString name = QStringLiteral("DejaVuSansMono");
    if (bold || italic)
        name += QLatin1Char('-');
    if (bold)
        name += QStringLiteral("Bold");
    if (italic)
        name += QStringLiteral("Oblique");
    return name + QStringLiteral(".ttf");
}

// Qt's font locations come first, each with two dejavu subfolders, then fixed system folders;
// duplicates are dropped so that no folder is read twice.
QStringList fontFolders()
{
    QStringList folders;
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        folders << base << base + QStringLiteral("/truetype/dejavu")
                << base + QStringLiteral("/dejavu");
    folders << QStringLiteral("/usr/share/fonts/truetype/dejavu")
            << QStringLiteral("/usr/share/fonts/dejavu") << QStringLiteral("/usr/share/fonts/TTF")
            << QStringLiteral("/usr/local/share/fonts");
    folders.removeDuplicates();
    return folders;
}

// A table of a TrueType file as it stands in the file; empty when the file has none.
QByteArray sfntTable(const QByteArray &file, const char tag[4])
{
    // The table count sits at offset 4 of the 12-byte header; each 16-byte record after it holds
    // its offset at 8 and its length at 12.
    if (file.size() < 12)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const int tables = qFromBigEndian<quint16>(data + 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        // A count larger than the file can hold ends with empty instead of reading past the end.
        if (record + 16 > file.size())
            return {};
        if (memcmp(data + record, tag, 4) != 0)
            continue;
        const quint32 offset = qFromBigEndian<quint32>(data + record + 8);
        const quint32 length = qFromBigEndian<quint32>(data + record + 12);
        // Adding in 64 bits keeps a large offset plus length from wrapping before the bounds
        // check.
        if (qint64(offset) + length > file.size())
            return {};
        return file.mid(offset, length);
    }
    return {};
}

} // namespace

const MonoFontFile::Sized &MonoFontFile::resolve(const QFont &font)
{
    // Runs mostly repeat a few fonts (plain, bold, italic); comparing fonts is much cheaper
    // than keys. A font that is not one of ours is remembered too.
    struct Recent {
        QFont font;
        Sized sized;
    };
    constexpr std::size_t kRecent = 4;
    // Per thread, so no lock is taken; a returned reference points into this list, and a later
    // miss can overwrite its slot once the list is full.
    thread_local std::vector<Recent> recent;
    thread_local std::size_t next = 0;
    for (const Recent &r : recent)
        if (r.font == font)
            return r.sized;
    Recent found{font, resolveByKey(font)};
    if (recent.size() < kRecent) {
        // Reserving the full size first keeps push_back from reallocating, which would move
        // entries already returned by reference.
        recent.reserve(kRecent);
        recent.push_back(std::move(found));
        return recent.back().sized;
    }
    // Once the list is full, misses replace the slots in turn: next starts at 0, so slot 1 goes
    // first, then 2, 3 and 0.
    next = (next + 1) % kRecent;
    recent[next] = std::move(found);
    return recent[next].sized;
}

MonoFontFile::Sized MonoFontFile::resolveByKey(const QFont &font)
{
    thread_local QHash<QString, Sized> resolved;
    const QString key = font.key();
    auto found = resolved.constFind(key);
    if (found != resolved.constEnd())
        return *found;

    Sized sized;
    {
        // The painter places glyphs with the face at one pixel per point.
        const QRawFont raw = pointSizedRawFont(font);
        // Any other family leaves sized with a null file, and that result is cached under the key
        // as well.
        if (raw.isValid() && raw.familyName() == kFamily) {
            sized.file = forRawFont(raw);
            sized.size = font.pointSizeF();
            sized.ascent = raw.ascent();
            sized.descent = raw.descent();
            sized.underlinePosition = raw.underlinePosition();
            sized.lineThickness = raw.lineThickness();
            const QList<quint32> space = raw.glyphIndexesForString(QStringLiteral(" "));
            const QList<QPointF> advances =
                raw.advancesForGlyphIndexes(space, QRawFont::UseDesignMetrics);
            // A missing face file, or a space without exactly one positive advance, also nulls the
            // file, the same outcome as another family.
            if (!sized.file || advances.size() != 1 || !(advances[0].x() > 0))
                sized.file = nullptr;
            else
                sized.advance = advances[0].x();
        }
    }
    return *resolved.insert(key, sized);
}

const MonoFontFile *MonoFontFile::forRawFont(const QRawFont &raw)
{
    // DemiBold or heavier counts as bold, and any style other than normal counts as italic,
    // choosing among the four file names.
    const bool bold = raw.weight() >= QFont::DemiBold;
    const bool italic = raw.style() != QFont::StyleNormal;
    const QString name = faceFileName(bold, italic);
    thread_local QHash<QString, std::shared_ptr<MonoFontFile>> files;
    auto found = files.constFind(name);
    if (found != files.constEnd())
        return found->get();

    std::shared_ptr<MonoFontFile> face;
    // The painter's head table is the match; an empty one matches no file and leaves the face
    // null.
    const QByteArray head = raw.fontTable("head");
    for (const QString &folder : fontFolders()) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        // The same file the painter's font came from, so glyph ids mean the same glyphs.
        if (!head.isEmpty() && sfntTable(data, "head") == head) {
            face.reset(new MonoFontFile(path, raw, bold, italic));
            face->m_file = data;
            break;
        }
    }
    // A null face is cached too, so a missing file is searched for only once per thread.
    return files.insert(name, face)->get();
}

MonoFontFile::MonoFontFile(const QString &path, const QRawFont &raw, bool bold, bool italic)
    : m_path(path), m_raw(raw), m_postScriptName(QFileInfo(path).completeBaseName().toLatin1()),
      m_bold(bold), m_italic(italic), m_glyphs(0x10000, -2)
{
    // At a pixel size of 1000, the metrics and advances read below come out directly in
    // glyph-space units.
    m_raw.setPixelSize(kUnits);
    const QByteArray head = m_raw.fontTable("head");
    if (head.size() >= 54) {
        const auto *data = reinterpret_cast<const uchar *>(head.constData());
        // With 2048 in the 16-bit field at 18, a coordinate of 2048 becomes 1000; taking at least
        // 1 keeps a zero field from dividing by zero.
        const double scale = kUnits / std::max<quint16>(1, qFromBigEndian<quint16>(data + 18));
        const double left = qFromBigEndian<qint16>(data + 36) * scale;
        const double bottom = qFromBigEndian<qint16>(data + 38) * scale;
        const double right = qFromBigEndian<qint16>(data + 40) * scale;
        const double top = qFromBigEndian<qint16>(data + 42) * scale;
        m_box = QRectF(QPointF(left, bottom), QPointF(right, top));
    }
    const QByteArray post = m_raw.fontTable("post");
    if (post.size() >= 8)
        m_italicAngle = qFromBigEndian<qint32>(post.constData() + 4) / 65536.0;
    m_ascent = m_raw.ascent();
    m_descent = m_raw.descent();
    m_capHeight = m_raw.capHeight();
    const int space = glyph(QLatin1Char(' '));
    // A face without a space glyph gets a default advance of 0.
    m_defaultAdvance = space >= 0 ? advance(space) : 0;
}

int MonoFontFile::glyph(QChar c) const
{
    // One entry per UTF-16 code unit: -2 not yet asked, -1 no glyph, otherwise the glyph id.
    int &known = m_glyphs[c.unicode()];
    if (known != -2)
        return known;
    // Set to -1 first so that every early return below also caches the failure.
    known = -1;
    if (c.isSurrogate() || c.category() == QChar::Other_Control)
        return known;
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(QString(c));
    // Glyph 0 is accepted only for a space; ids that need more than 16 bits are refused.
    if (glyphs.size() == 1 && glyphs[0] <= 0xFFFF && (glyphs[0] != 0 || c == QLatin1Char(' ')))
        known = int(glyphs[0]);
    return known;
}

double MonoFontFile::advance(int glyph) const
{
    if (glyph < 0)
        return 0;
    // The table grows on demand, filled with -1 for not yet read, since a real advance is clamped
    // to 0 or more below.
    if (std::size_t(glyph) >= m_advances.size())
        m_advances.resize(std::size_t(glyph) + 1, -1);
    double &known = m_advances[std::size_t(glyph)];
    if (known < 0) {
        const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(
            QList<quint32>{quint32(glyph)}, QRawFont::UseDesignMetrics);
        known = advances.isEmpty() ? 0 : std::max(0.0, advances[0].x());
    }
    return known;
}

// A face without file data gives an empty array, and the empty check repeats on every call.
const QByteArray &MonoFontFile::deflatedFileData() const
{
    // Done once a thread. Level 1 is a few percent larger than the best, in half the time.
    if (m_deflated.isEmpty() && !m_file.isEmpty())
        m_deflated = qCompress(m_file, 1).mid(4); // without Qt's length prefix it is plain zlib
    return m_deflated;
}

} // namespace pages
