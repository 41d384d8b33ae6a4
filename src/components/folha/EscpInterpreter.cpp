#include "EscpInterpreter.h"

#include <algorithm>

namespace folha
{

namespace
{

constexpr unsigned char kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B, kFf = 0x0C, kCr = 0x0D,
                        kSo = 0x0E, kSi = 0x0F, kDc2 = 0x12, kDc4 = 0x14, kEsc = 0x1B;

constexpr int kLineSixth = kVerticalUnitsPerInch / 6;

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence; returns its length, or 0 when the bytes are not valid UTF-8
// (overlong forms, surrogates and truncated sequences included).
int decodeUtf8(const unsigned char *p, qint64 available, char32_t &ch)
{
    const unsigned char b = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        ch = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        ch = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        ch = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!continuation(p[i]))
            return 0;
        ch = (ch << 6) | (p[i] & 0x3F);
    }
    return length;
}

} // namespace

EscpInterpreter::EscpInterpreter(const char *data, qint64 size, bool crEndsLine, bool collect)
    : m_data(data), m_size(size), m_crEndsLine(crEndsLine), m_collect(collect)
{
    m_longestForm = m_state.formLength;
}

void EscpInterpreter::setData(const char *data, qint64 size)
{
    m_data = data;
    m_size = size;
}

int EscpInterpreter::dominantWidth() const
{
    const auto most = std::max_element(m_widthCounts.begin(), m_widthCounts.end());
    if (*most == 0)
        return kHorizontalUnitsPerInch / 10;
    return static_cast<int>(most - m_widthCounts.begin());
}

int EscpInterpreter::charWidth() const
{
    int width = 36; // 10 characters per inch
    switch (m_state.pitch) {
    case PrinterState::Pitch::Pica: width = m_state.condensed ? 21 : 36; break;
    case PrinterState::Pitch::Elite: width = m_state.condensed ? 18 : 30; break;
    case PrinterState::Pitch::Fifteen: width = 24; break; // condensed has no effect at 15 cpi
    }
    if (m_state.doubleWidth || m_state.doubleWidthLine)
        width *= 2;
    return width;
}

qint64 EscpInterpreter::run(qint64 from, qint64 to, Listener &listener)
{
    m_stopped = false;
    qint64 pos = from;
    to = std::min(to, m_size);
    while (pos < to && !m_stopped) {
        const unsigned char b = static_cast<unsigned char>(m_data[pos]);
        if (b >= 0x20 && b != 0x7F) {
            pos = text(pos, to);
            continue;
        }
        ++pos;
        switch (b) {
        case kLf:
        case kVt: // without vertical tab stops a VT moves one line, as LF does
            endLine(listener);
            feed(m_state.lineSpacing, pos, listener);
            break;
        case kCr:
            if (m_crEndsLine) {
                endLine(listener);
                feed(m_state.lineSpacing, pos, listener);
            } else {
                // In a file with line feeds a bare CR only returns the carriage: what follows
                // on the same line is printed over it.
                m_x = m_state.leftMargin;
            }
            break;
        case kFf:
            endLine(listener);
            breakPage(pos, listener);
            break;
        case kBs: m_x = std::max(m_state.leftMargin, m_x - charWidth()); break;
        case kHt: {
            const int step =
                8 * (charWidth() / (m_state.doubleWidth || m_state.doubleWidthLine ? 2 : 1));
            moveTo(m_state.leftMargin + (qint64(m_x - m_state.leftMargin) / step + 1) * step);
            break;
        }
        case kSo: m_state.doubleWidthLine = true; break;
        case kDc4: m_state.doubleWidthLine = false; break;
        case kSi: m_state.condensed = true; break;
        case kDc2: m_state.condensed = false; break;
        case kEsc: pos = escape(pos, listener); break;
        case 0:
            if (m_firstStrayNul < 0)
                m_firstStrayNul = pos - 1;
            break;
        default: break; // any other control code prints nothing
        }
    }
    return pos;
}

void EscpInterpreter::finish(Listener &listener)
{
    endLine(listener);
    if (m_pageHasInk)
        breakPage(m_size, listener);
}

// Prints the characters up to the next control code. Nothing in such a stretch changes
// the printer's state, so the character width is worked out once for all of it.
qint64 EscpInterpreter::text(qint64 pos, qint64 to)
{
    const int width = charWidth();
    while (pos < to) {
        const auto b = static_cast<unsigned char>(m_data[pos]);
        if (b < 0x20 || b == 0x7F)
            break;
        pos = character(pos, width);
    }
    return pos;
}

qint64 EscpInterpreter::character(qint64 pos, int width)
{
    const auto *p = reinterpret_cast<const unsigned char *>(m_data + pos);
    const unsigned char b = p[0];
    if (b < 0x80) {
        put(m_state.national == 0 ? char32_t(b) : nationalChar(m_state.national, b), width);
        return pos + 1;
    }
    const CodePage table = m_state.currentTable();
    char32_t ch = 0;
    qint64 next = pos + 1;
    if (table == CodePage::FileOwn && m_utf8) {
        const int length = decodeUtf8(p, m_size - pos, ch);
        if (length > 0) {
            next = pos + length;
            if (ch < 0xA0)
                ch = 0; // C1 control characters print nothing
        } else {
            m_utf8 = false;
            ch = decodeHigh(CodePage::Windows1252, b);
        }
    } else {
        ch = decodeHigh(table, b);
    }
    if (ch != 0)
        put(ch, width);
    return next;
}

// Positions stay on the carriage, whatever sums the commands ask for.
void EscpInterpreter::moveTo(qint64 x)
{
    m_x = static_cast<int>(std::clamp<qint64>(x, 0, kCarriageEnd));
}

void EscpInterpreter::put(char32_t ch, int width)
{
    if (m_x + width > kCarriageEnd) {
        // Past the carriage's end the rest of the line is cut, with one mark where it was.
        if (m_lineCut || width > kCarriageEnd)
            return;
        m_lineCut = true;
        ch = U'»';
        m_x = kCarriageEnd - width;
    }
    const bool ink = ch != U' ' || m_state.underline;
    if (ink) {
        m_pageHasInk = true;
        m_lineInkEnd = std::max(m_lineInkEnd, m_x + width);
        if (width < static_cast<int>(m_widthCounts.size()))
            ++m_widthCounts[width];
        if (m_collect) {
            std::uint8_t flags = 0;
            if (m_state.bold || m_state.doubleStrike)
                flags |= Bold;
            if (m_state.italic)
                flags |= Italic;
            if (m_state.underline)
                flags |= Underline;
            place(ch, width, flags);
        }
    }
    m_x += width;
}

void EscpInterpreter::place(char32_t ch, int width, std::uint8_t flags)
{
    const auto w = static_cast<std::uint16_t>(width);
    if (m_x >= m_lineAppendX) {
        if (m_overprinted)
            m_cellAt.emplace(m_x, m_line.cells.size());
        m_line.cells.push_back({ch, m_x, w, flags});
        m_lineAppendX = m_x + width;
        return;
    }
    // Printed over what is already on the line (after a bare CR or a BS). The cells are
    // found by position, indexed once the line is first printed over.
    if (!m_overprinted) {
        m_overprinted = true;
        for (std::size_t i = 0; i < m_line.cells.size(); ++i)
            m_cellAt.emplace(m_line.cells[i].x, i);
    }
    const auto found = m_cellAt.find(m_x);
    if (found != m_cellAt.end()) {
        Cell &cell = m_line.cells[found->second];
        if (cell.ch == ch) {
            cell.flags |= flags | Bold;
        } else if (ch == U'_') {
            cell.flags |= Underline;
        } else if (cell.ch == U'_') {
            cell.ch = ch;
            cell.width = w;
            cell.flags |= flags | Underline;
        } else if (ch != U' ') {
            cell.ch = ch;
            cell.width = w;
            cell.flags = flags;
        }
        return;
    }
    m_cellAt.emplace(m_x, m_line.cells.size());
    m_line.cells.push_back({ch, m_x, w, flags});
}

void EscpInterpreter::endLine(Listener &listener, bool keepX)
{
    if (m_collect && !m_line.cells.empty()) {
        // Only printing over a line puts cells out of order; sorting always would allocate.
        const auto byX = [](const Cell &a, const Cell &b) { return a.x < b.x; };
        if (!std::is_sorted(m_line.cells.begin(), m_line.cells.end(), byX))
            std::stable_sort(m_line.cells.begin(), m_line.cells.end(), byX);
        m_line.y = m_y;
        m_line.height = m_state.lineSpacing > 0 ? m_state.lineSpacing : kLineSixth;
        listener.lineEnded(m_line);
        m_line.cells.clear(); // the listener may have taken them; else the capacity stays
    }
    m_widest = std::max(m_widest, m_lineInkEnd);
    m_lineInkEnd = 0;
    m_lineAppendX = 0;
    m_lineCut = false;
    if (m_overprinted) {
        m_cellAt.clear();
        m_overprinted = false;
    }
    if (!keepX) {
        m_x = m_state.leftMargin;
        m_state.doubleWidthLine = false;
    }
}

void EscpInterpreter::feed(int step, qint64 nextOffset, Listener &listener)
{
    m_y += step;
    // The page is full when the next line would not fit on the form.
    if (m_y + std::max(m_state.lineSpacing, 1) > m_state.formLength)
        breakPage(nextOffset, listener);
}

void EscpInterpreter::breakPage(qint64 nextOffset, Listener &listener)
{
    const bool hadInk = m_pageHasInk;
    m_y = 0;
    m_x = m_state.leftMargin;
    m_pageHasInk = false;
    if (!listener.pageBreak(nextOffset, hadInk))
        m_stopped = true;
}

void EscpInterpreter::setFormLength(int length)
{
    if (length <= 0)
        return;
    m_state.formLength = length;
    m_longestForm = std::max(m_longestForm, length);
}

} // namespace folha
