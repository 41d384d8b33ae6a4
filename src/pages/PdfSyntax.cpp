#include "PdfSyntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pages::pdf
{

namespace
{

constexpr std::size_t kUnicodeEntriesPerBlock = 100; // the most a bfchar block may hold

} // namespace

// Three decimals, finer than any printer dot, are enough but for amounts that add up along
// a line. Trailing zeros are left out.
void appendNumber(QByteArray &out, double value, int decimals)
{
    static constexpr double kUnits[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr long long kWhole[] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, 9);
    const double unit = kUnits[decimals];
    const double scaled = std::round(value * unit);
    char buffer[48];
    char *end = buffer;
    if (std::abs(scaled) < 9e15) {
        // A whole number of units, written as digits with the point put in: what the
        // general form below writes, without formatting a double (pages hold many numbers).
        long long units = static_cast<long long>(scaled);
        if (units < 0) {
            *end++ = '-';
            units = -units;
        }
        const long long whole = units / kWhole[decimals];
        long long fraction = units % kWhole[decimals];
        end = std::to_chars(end, buffer + sizeof buffer, whole).ptr;
        if (fraction != 0) {
            int digits = decimals;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            *end++ = '.';
            char *last = end + digits;
            for (char *p = last; p != end;) {
                *--p = char('0' + fraction % 10);
                fraction /= 10;
            }
            end = last;
        }
        out.append(buffer, end - buffer);
        return;
    }
    value = scaled / unit;
    auto [general, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    end = general;
    while (decimals > 0 && end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(buffer, end - buffer);
}

void appendHex4(QByteArray &out, unsigned value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15],
                         digits[(value >> 4) & 15], digits[value & 15]};
    out.append(hex, 4);
}

// A byte of a two-byte glyph code in a literal string: half the size of hex. Line ends are
// escaped since a reader would turn a bare CR into LF. Writes at most two bytes.
char *putCode(char *out, char byte)
{
    switch (byte) {
    case '(':
    case ')':
    case '\\': *out++ = '\\'; break;
    case '\r':
        *out++ = '\\';
        byte = 'r';
        break;
    case '\n':
        *out++ = '\\';
        byte = 'n';
        break;
    default: break;
    }
    *out++ = byte;
    return out;
}

void appendColor(QByteArray &out, QRgb color, const char *op)
{
    appendNumber(out, qRed(color) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(color) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(color) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// A text string for the document information: UTF-16 big-endian with its byte order mark.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

QByteArray number(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return out;
}

QByteArray toUnicodeCMap(const std::vector<std::pair<unsigned, char16_t>> &glyphs)
{
    std::vector<std::pair<unsigned, QString>> strings;
    strings.reserve(glyphs.size());
    for (const auto &[glyph, c] : glyphs)
        strings.emplace_back(glyph, QString(QChar(c)));
    return toUnicodeCMap(strings);
}

QByteArray toUnicodeCMap(const std::vector<std::pair<unsigned, QString>> &glyphs)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t first = 0; first < glyphs.size(); first += kUnicodeEntriesPerBlock) {
        const std::size_t last = std::min(glyphs.size(), first + kUnicodeEntriesPerBlock);
        cmap += QByteArray::number(quint64(last - first)) + " beginbfchar\n";
        for (std::size_t i = first; i < last; ++i) {
            cmap += '<';
            appendHex4(cmap, glyphs[i].first);
            cmap += "> <";
            for (const QChar c : glyphs[i].second)
                appendHex4(cmap, c.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

} // namespace pages::pdf
