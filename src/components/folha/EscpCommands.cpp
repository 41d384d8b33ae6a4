#include "EscpInterpreter.h"

#include <algorithm>

// The ESC commands of the interpreter.

namespace folha
{

namespace
{

constexpr unsigned char kSo = 0x0E, kSi = 0x0F, kEm = 0x19;
constexpr int kLineSixth = kVerticalUnitsPerInch / 6;

bool on(int n)
{
    return (n & 1) != 0; // 0/1 or the characters '0'/'1'
}

} // namespace

qint64 EscpInterpreter::skipGraphics(qint64 pos, qint64 count)
{
    return std::min(m_size, pos + std::max<qint64>(count, 0));
}

// pos is just after the ESC. Every command is consumed with its exact parameters; a command
// cut off by the end of the file consumes the rest of it.
qint64 EscpInterpreter::escape(qint64 pos, Listener &listener)
{
    if (pos >= m_size)
        return pos;
    const unsigned char c = static_cast<unsigned char>(m_data[pos++]);
    const auto need = [&](qint64 n) { return pos + n <= m_size; };
    const qint64 end = m_size;

    switch (c) {
    // No parameters.
    case '@': {
        const int form = m_state.formLength; // the form length outlives a reset
        m_state = PrinterState();
        m_state.formLength = form;
        return pos;
    }
    case 'E': m_state.bold = true; return pos;
    case 'F': m_state.bold = false; return pos;
    case 'G': m_state.doubleStrike = true; return pos;
    case 'H': m_state.doubleStrike = false; return pos;
    case '4': m_state.italic = true; return pos;
    case '5': m_state.italic = false; return pos;
    case 'P': m_state.pitch = PrinterState::Pitch::Pica; return pos;
    case 'M': m_state.pitch = PrinterState::Pitch::Elite; return pos;
    case 'g': m_state.pitch = PrinterState::Pitch::Fifteen; return pos;
    case kSi: m_state.condensed = true; return pos;
    case kSo: m_state.doubleWidthLine = true; return pos;
    case '0': m_state.lineSpacing = kVerticalUnitsPerInch / 8; return pos;
    case '1': m_state.lineSpacing = kVerticalUnitsPerInch * 7 / 72; return pos;
    case '2': m_state.lineSpacing = kLineSixth; return pos;
    case '#':
    case '<':
    case '=':
    case '>':
    case '6':
    case '7':
    case '8':
    case '9':
    case 'O':
    case 'T': return pos;

    // One parameter.
    case '-':
        if (!need(1))
            return end;
        m_state.underline = on(param(pos));
        return pos + 1;
    case 'W':
        if (!need(1))
            return end;
        m_state.doubleWidth = on(param(pos));
        return pos + 1;
    case '!': {
        if (!need(1))
            return end;
        const int n = param(pos);
        m_state.pitch = (n & 0x01) ? PrinterState::Pitch::Elite : PrinterState::Pitch::Pica;
        m_state.condensed = (n & 0x04) != 0;
        m_state.bold = (n & 0x08) != 0;
        m_state.doubleStrike = (n & 0x10) != 0;
        m_state.doubleWidth = (n & 0x20) != 0;
        m_state.italic = (n & 0x40) != 0;
        m_state.underline = (n & 0x80) != 0;
        return pos + 1;
    }
    case '3':
        if (!need(1))
            return end;
        m_state.lineSpacing = param(pos) * (kVerticalUnitsPerInch / 180);
        return pos + 1;
    case 'A':
        if (!need(1))
            return end;
        m_state.lineSpacing = param(pos) * (kVerticalUnitsPerInch / 60);
        return pos + 1;
    case '+':
        if (!need(1))
            return end;
        m_state.lineSpacing = param(pos) * (kVerticalUnitsPerInch / 360);
        return pos + 1;
    case 'J':
        if (!need(1))
            return end;
        if (param(pos) > 0) {
            endLine(listener, true);
            feed(param(pos) * (kVerticalUnitsPerInch / 180), pos + 1, listener);
        }
        return pos + 1;
    case 'C':
        if (!need(1))
            return end;
        if (param(pos) != 0) {
            setFormLength(param(pos) * m_state.lineSpacing);
            return pos + 1;
        }
        if (!need(2))
            return end;
        setFormLength(param(pos + 1) * kVerticalUnitsPerInch);
        return pos + 2;
    case 't': {
        if (!need(1))
            return end;
        int n = param(pos);
        if (n >= '0')
            n -= '0';
        if (n >= 0 && n <= 3)
            m_state.table = static_cast<std::int8_t>(n);
        return pos + 1;
    }
    case 'R': {
        if (!need(1))
            return end;
        const int n = param(pos);
        if (n <= 13 || n == 64)
            m_state.national = static_cast<std::uint8_t>(n);
        return pos + 1;
    }
    case 'l': {
        if (!need(1))
            return end;
        const int margin = param(pos) * charWidth();
        if (m_x == m_state.leftMargin)
            m_x = margin; // at the start of a line the new margin applies at once
        m_state.leftMargin = margin;
        return pos + 1;
    }
    case ' ':
    case '%':
    case '/':
    case 'I':
    case 'N':
    case 'Q':
    case 'S':
    case 'U':
    case 'a':
    case 'h':
    case 'i':
    case 'j':
    case 'k':
    case 'm':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 'w':
    case 'x':
    case kEm: return need(1) ? pos + 1 : end;

    // Two or three parameters.
    case '$':
        if (!need(2))
            return end;
        moveTo(qint64(param(pos) + 256 * param(pos + 1)) * (kHorizontalUnitsPerInch / 60));
        return pos + 2;
    case '\\': {
        if (!need(2))
            return end;
        const auto step = static_cast<std::int16_t>(param(pos) + 256 * param(pos + 1));
        moveTo(qint64(m_x) + step * (kHorizontalUnitsPerInch / 120));
        return pos + 2;
    }
    case 'f': {
        if (!need(2))
            return end;
        const int n = param(pos + 1);
        if (param(pos) == 0) {
            moveTo(qint64(m_x) + qint64(n) * charWidth());
        } else {
            for (int i = 0; i < n && !m_stopped; ++i) {
                endLine(listener);
                feed(m_state.lineSpacing, pos + 2, listener);
            }
        }
        return pos + 2;
    }
    case 'c':
    case 'e':
    case '?': return need(2) ? pos + 2 : end;
    case 'X':
    case ':': return need(3) ? pos + 3 : end;

    // Tab stops: a list ended by NUL.
    case 'D':
    case 'B':
    case 'b': {
        qint64 p = pos + (c == 'b' ? 1 : 0);
        while (p < m_size && m_data[p] != 0 && p - pos < 40)
            ++p;
        return std::min(m_size, p + 1);
    }

    // Bit images, skipped by their byte counts.
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
        if (!need(2))
            return end;
        return skipGraphics(pos + 2, param(pos) + 256 * param(pos + 1));
    case '*': {
        if (!need(3))
            return end;
        const int m = param(pos);
        const qint64 columns = param(pos + 1) + 256 * param(pos + 2);
        const int bytes = m >= 64 ? 6 : m >= 32 ? 3 : 1;
        return skipGraphics(pos + 3, columns * bytes);
    }
    case '^': {
        if (!need(3))
            return end;
        return skipGraphics(pos + 3, 2 * qint64(param(pos + 1) + 256 * param(pos + 2)));
    }
    case '.': {
        // Raster graphics: ESC . c v h m nL nH, then m rows of (n + 7) / 8 bytes.
        if (!need(6))
            return end;
        const int compression = param(pos);
        const qint64 rows = param(pos + 3);
        const qint64 dots = param(pos + 4) + 256 * param(pos + 5);
        qint64 remaining = rows * ((dots + 7) / 8);
        qint64 p = pos + 6;
        if (compression == 0)
            return skipGraphics(p, remaining);
        if (compression == 1) {
            while (remaining > 0 && p < m_size) {
                const int counter = param(p++);
                if (counter < 128) {
                    p += counter + 1;
                    remaining -= counter + 1;
                } else {
                    p += 1;
                    remaining -= 257 - counter;
                }
            }
            return std::min(p, m_size);
        }
        return p;
    }
    case '&': {
        // User-defined characters: ESC & 0 n1 n2, then per character a0 a1 a2 and 3 * a1 bytes.
        if (!need(3))
            return end;
        const int first = param(pos + 1), last = param(pos + 2);
        qint64 p = pos + 3;
        for (int i = first; i <= last && p + 3 <= m_size; ++i)
            p += 3 + 3 * qint64(param(p + 1));
        return std::min(p, m_size);
    }
    case '(': return extended(pos);

    default:
        // An unknown command prints nothing. A control code in its place is not a parameter:
        // leave it to be read on its own, so a line end is never lost.
        return c < 0x20 ? pos - 1 : pos;
    }
}

// ESC ( c nL nH and nL + 256 * nH bytes; pos is just after the '('.
qint64 EscpInterpreter::extended(qint64 pos)
{
    if (pos + 3 > m_size)
        return m_size;
    const unsigned char c = static_cast<unsigned char>(m_data[pos]);
    const qint64 length = param(pos + 1) + 256 * param(pos + 2);
    const qint64 body = pos + 3;
    const qint64 end = std::min(m_size, body + length);
    if (body + length > m_size)
        return m_size;
    switch (c) {
    case 't': // assign a registered table to an ESC t slot
        if (length >= 3 && param(body) <= 3) {
            const CodePage table = tableForRegistration(param(body + 1), param(body + 2));
            m_state.tableSlots[param(body)] = table;
        }
        break;
    case 'U': // the unit of the other extended commands
        if (length >= 1 && param(body) > 0)
            m_state.definedUnit = param(body);
        break;
    case 'C': // page length in defined units
        if (length >= 2) {
            const qint64 units = param(body) + 256 * param(body + 1);
            setFormLength(
                static_cast<int>(units * m_state.definedUnit * kVerticalUnitsPerInch / 3600));
        }
        break;
    default: break;
    }
    return end;
}

} // namespace folha
