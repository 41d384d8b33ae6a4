#include "PageLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace folha
{

namespace
{

constexpr double kMargin = 28.35; // 10 mm
constexpr int kMinimumColumns = 80;

struct MonoFont {
    QFont font;
    double advance; // per point of size
};

const MonoFont &monoFont()
{
    static const MonoFont mono = [] {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setKerning(false);
        font.setStyleHint(QFont::TypeWriter);
        QFont probe = font;
        probe.setPixelSize(1000);
        const double advance = QFontMetricsF(probe).horizontalAdvance(QLatin1Char('M')) / 1000.0;
        return MonoFont{font, advance > 0 ? advance : 0.6};
    }();
    return mono;
}

// Text is gathered here and turned into a QString once it is whole.
using TextBuffer = QVarLengthArray<QChar, 256>;

// Appends one character as QString::fromUcs4() would convert it: characters outside the
// basic plane and the byte order mark (which the conversion drops) take the slow way.
void appendChar(TextBuffer &text, char32_t ch)
{
    if (ch < 0x10000 && ch != 0xFEFF) {
        text.append(QChar(static_cast<char16_t>(ch)));
        return;
    }
    const QString converted = QString::fromUcs4(&ch, 1);
    text.append(converted.constData(), converted.size());
}

void appendSpaces(TextBuffer &text, int count)
{
    for (int i = 0; i < count; ++i)
        text.append(QLatin1Char(' '));
}

// std::lround(double(value) / divisor) in whole numbers (halves away from zero).
int roundedDivision(int value, int divisor)
{
    return value >= 0 ? (2 * value + divisor) / (2 * divisor)
                      : -((divisor - 2 * value) / (2 * divisor));
}

// Appends the line as plain text, one column per character of the main pitch.
void appendLineText(TextBuffer &text, const EscpInterpreter::Line &line, int cellWidth)
{
    int column = 0;
    for (const EscpInterpreter::Cell &cell : line.cells) {
        const int at = roundedDivision(cell.x, cellWidth);
        if (at > column) {
            appendSpaces(text, at - column);
            column = at;
        }
        appendChar(text, cell.ch);
        column += std::max(1, roundedDivision(cell.width, cellWidth));
    }
}

} // namespace

PageLayout::PageLayout(int widestLine, int cellWidth, int formLength)
    : m_cellWidth(cellWidth > 0 ? cellWidth : kHorizontalUnitsPerInch / 10),
      m_paper(QPageSize(QPageSize::A4).size(QPageSize::Point))
{
    if (formLength <= 0)
        formLength = 66 * (kVerticalUnitsPerInch / 6);
    m_columns = std::max(kMinimumColumns, (widestLine + m_cellWidth - 1) / m_cellWidth);
    // The file's main pitch is drawn as ten characters per inch whatever it was printed at,
    // so a condensed 132-column report gets the paper a 132-column report needs.
    const double formWidth = m_columns / 10.0;
    const double formHeight = double(formLength) / kVerticalUnitsPerInch;

    const auto scaleFor = [&](QSizeF paper) {
        return std::min((paper.width() - 2 * kMargin) / formWidth,
                        (paper.height() - 2 * kMargin) / formHeight);
    };
    const double portrait = scaleFor(m_paper);
    const double landscape = scaleFor(m_paper.transposed());
    m_landscape = landscape > portrait * 1.0001;
    m_scale = m_landscape ? landscape : portrait;

    const QSizeF page = pageSize();
    m_originX = (page.width() - formWidth * m_scale) / 2;
    m_originY = kMargin;

    m_advance = monoFont().advance;
    const double cell = m_scale / 10.0;
    m_unitX = cell / m_cellWidth;
    const double sixth = m_scale / 6; // type no taller than a line at six lines per inch
    m_fontSize = std::min(cell / m_advance, sixth);
    // The main pitch is drawn unscaled unless the type had to be kept below the line height.
    m_baseStretch = cell / (m_advance * m_fontSize);
    if (std::abs(m_baseStretch - 1.0) < 1e-9)
        m_baseStretch = 1.0;
}

QFont PageLayout::font() const
{
    QFont font = monoFont().font;
    font.setPointSizeF(m_fontSize);
    return font;
}

pages::Page PageLayout::build(const std::vector<EscpInterpreter::Line> &lines) const
{
    pages::Page page;
    page.size = pageSize();
    const double sx = m_unitX;
    const double sy = m_scale / kVerticalUnitsPerInch;

    // One font per bold/italic combination, shared by every item that uses it.
    std::array<QFont, 4> fonts;
    for (std::size_t style = 0; style < fonts.size(); ++style) {
        fonts[style] = font();
        fonts[style].setBold(style & EscpInterpreter::Bold);
        fonts[style].setItalic(style & EscpInterpreter::Italic);
    }

    TextBuffer text;
    TextBuffer run;
    int textLines = 0;
    const auto newTextLine = [&] {
        if (textLines++ > 0)
            text.append(QLatin1Char('\n'));
    };
    int previousY = 0;
    int previousHeight = 0;
    for (const EscpInterpreter::Line &line : lines) {
        // Blank lines between printed ones, so the page text reads as the page does.
        if (textLines > 0 || line.y > 0) {
            const int step = previousHeight > 0 ? previousHeight : line.height;
            const int gap = textLines == 0 ? line.y / step : (line.y - previousY) / step - 1;
            for (int i = 0; i < gap; ++i)
                newTextLine();
        }
        newTextLine();
        appendLineText(text, line, m_cellWidth);
        previousY = line.y;
        previousHeight = line.height;

        const auto &cells = line.cells;
        for (std::size_t i = 0; i < cells.size();) {
            const EscpInterpreter::Cell &first = cells[i];
            const int width = first.width;
            run.clear();
            appendChar(run, first.ch);
            int end = first.x + width;
            std::size_t j = i + 1;
            for (; j < cells.size(); ++j) {
                const EscpInterpreter::Cell &next = cells[j];
                if (next.flags != first.flags || next.width != width || next.x < end)
                    break;
                const int gap = next.x - end;
                // Whole blank columns join the run; underlined runs must not underline gaps.
                if (gap != 0 && (gap % width != 0 || (first.flags & EscpInterpreter::Underline)))
                    break;
                appendSpaces(run, gap / width);
                appendChar(run, next.ch);
                end = next.x + width;
            }

            pages::DrawItem item;
            item.kind = pages::DrawItem::Kind::Text;
            item.rect = QRectF(m_originX + first.x * sx, m_originY + line.y * sy,
                               (end - first.x) * sx, line.height * sy);
            item.text = QString(run.constData(), run.size());
            item.font = fonts[first.flags & (EscpInterpreter::Bold | EscpInterpreter::Italic)];
            item.underline = first.flags & EscpInterpreter::Underline;
            item.stretchX =
                width == m_cellWidth ? m_baseStretch : width * sx / (m_advance * m_fontSize);
            item.alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
            page.items.push_back(std::move(item));
            i = j;
        }
    }
    // A page without text has a null one.
    if (!text.isEmpty())
        page.text = QString(text.constData(), text.size());
    return page;
}

} // namespace folha
