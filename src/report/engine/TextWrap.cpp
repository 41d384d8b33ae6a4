#include "TextWrap.h"

#include <QStringList>

namespace engine
{

namespace
{

// How many characters of `word` from `from` fit; at least one, so a line always moves on.
qsizetype fittingPrefix(const QString &word, qsizetype from,
                        const std::function<bool(const QString &)> &fits)
{
    qsizetype low = 1;
    qsizetype high = word.size() - from;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(word.mid(from, middle)))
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

std::vector<WrappedLine> wrapText(const QString &text,
                                  const std::function<bool(const QString &)> &fits, int maxLines)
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
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                flush(false);
            // A word wider than the line is broken where it reaches the edge.
            qsizetype from = 0;
            while (!fits(word.mid(from))) {
                const qsizetype n = fittingPrefix(word, from, fits);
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
