#include "TextWrap.h"

#include <QStringList>

namespace engine
{

namespace
{

// How many characters of `word` from `from` fit in `width`; at least one, so a line always
// moves on.
qsizetype fittingPrefix(const QString &word, qsizetype from, double width,
                        const std::function<double(const QString &)> &advance)
{
    qsizetype low = 1;
    qsizetype high = word.size() - from;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (advance(word.mid(from, middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // Never split a surrogate pair.
    if (from + low < word.size() && word.at(from + low).isLowSurrogate() && low > 1)
        --low;
    return low;
}

} // namespace

std::vector<WrappedLine> wrapText(const QString &text, double width,
                                  const std::function<double(const QString &)> &advance,
                                  int maxLines)
{
    std::vector<WrappedLine> lines;
    const auto full = [&] { return maxLines > 0 && static_cast<int>(lines.size()) >= maxLines; };
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString &paragraph : normalised.split(u'\n')) {
        if (full())
            break;
        QString line;
        const auto flush = [&](bool endsParagraph) {
            if (!full())
                lines.push_back({line, endsParagraph});
            line.clear();
        };
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (advance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                flush(false);
            // A word wider than the line is broken where it reaches the edge.
            qsizetype from = 0;
            while (advance(word.mid(from)) > width) {
                const qsizetype n = fittingPrefix(word, from, width, advance);
                line = word.mid(from, n);
                flush(false);
                from += n;
                if (full())
                    return lines;
            }
            line = word.mid(from);
        }
        flush(true);
    }
    return lines;
}

} // namespace engine
