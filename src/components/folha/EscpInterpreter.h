#pragma once

#include "PrinterState.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace folha
{

// Reads a line-printer byte stream (ESC/P and the plain control codes) and reports lines
// and page breaks. The same machine indexes a file (collect off: it only measures) and
// lays out one page (collect on: it also gathers the characters), so both always agree
// on where pages begin.
class EscpInterpreter final
{
public:
    enum CellFlag : std::uint8_t { Bold = 1, Italic = 2, Underline = 4 };

    struct Cell {
        char32_t ch;
        int x;               // horizontal units from the paper's left edge
        std::uint16_t width; // horizontal units
        std::uint8_t flags;
    };

    struct Line {
        int y;      // vertical units from the top of the form
        int height; // the line step in force when the line ended
        std::vector<Cell> cells;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void lineEnded(Line &line) { Q_UNUSED(line) }
        // The page ended; hadInk is false when nothing was printed on it. Returning false
        // stops the run right after the byte that ended the page.
        virtual bool pageBreak(qint64 nextOffset, bool hadInk) = 0;
    };

    EscpInterpreter(const char *data, qint64 size, bool crEndsLine, bool collect);

    void setData(const char *data, qint64 size);
    void setState(const PrinterState &state) { m_state = state; }
    const PrinterState &state() const { return m_state; }
    // Whether bytes of the file's own encoding are still read as UTF-8; the first byte
    // that is not valid UTF-8 turns this off for good.
    void setUtf8(bool utf8) { m_utf8 = utf8; }
    bool utf8() const { return m_utf8; }

    // Runs from `from` until the first command that starts at or after `to`, or until the
    // listener stops it; returns the offset reached.
    qint64 run(qint64 from, qint64 to, Listener &listener);
    bool stopped() const { return m_stopped; }
    // The end of the input: ends the open line and the page if it holds anything.
    void finish(Listener &listener);

    // Measures for the layout, over printed characters only.
    int widestLine() const { return m_widest; }
    int dominantWidth() const;
    int longestForm() const { return m_longestForm; }
    // The first NUL byte read as text rather than as a command's parameter; -1 if none.
    qint64 firstStrayNul() const { return m_firstStrayNul; }

private:
    qint64 text(qint64 pos, qint64 to);
    qint64 character(qint64 pos, int width);
    qint64 escape(qint64 pos, Listener &listener);
    qint64 extended(qint64 pos);
    qint64 skipGraphics(qint64 pos, qint64 count);
    void put(char32_t ch, int width);
    void moveTo(qint64 x);
    void place(char32_t ch, int width, std::uint8_t flags);
    int charWidth() const;
    void endLine(Listener &listener, bool keepX = false);
    void feed(int step, qint64 nextOffset, Listener &listener);
    void breakPage(qint64 nextOffset, Listener &listener);
    void setFormLength(int length);
    int param(qint64 pos) const { return static_cast<unsigned char>(m_data[pos]); }

    const char *m_data;
    qint64 m_size;
    bool m_crEndsLine;
    bool m_collect;
    bool m_utf8 = true;
    bool m_stopped = false;

    PrinterState m_state;
    int m_x = 0;
    int m_y = 0;
    bool m_pageHasInk = false;
    int m_lineInkEnd = 0;
    int m_lineAppendX = 0;
    bool m_lineCut = false;
    bool m_overprinted = false;
    std::unordered_map<int, std::size_t> m_cellAt; // first cell at each position
    Line m_line{0, 0, {}};

    int m_widest = 0;
    int m_longestForm = 0;
    qint64 m_firstStrayNul = -1;
    std::array<qint64, 80> m_widthCounts{}; // printed characters by width in units
};

} // namespace folha
