#include "TextWrap.h"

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
    if (text.contains(u'\r'))
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // The line being filled, grown word by word in place: a word that does not fit is taken
    // off again, so that trying one costs no new text.
    QString line;
    line.reserve(normalised.size());
    const auto flush = [&](bool endsParagraph) {
        if (!full())
            lines.push_back({QString(line.constData(), line.size()), endsParagraph});
        line.truncate(0);
    };
    const QStringView all(normalised);
    qsizetype paragraphStart = 0;
    while (paragraphStart <= all.size()) {
        if (full())
            break;
        qsizetype paragraphEnd = all.indexOf(u'\n', paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = all.size();
        const QStringView paragraph = all.sliced(paragraphStart, paragraphEnd - paragraphStart);
        paragraphStart = paragraphEnd + 1;
        for (qsizetype from = 0; from < paragraph.size();) {
            qsizetype end = paragraph.indexOf(u' ', from);
            if (end < 0)
                end = paragraph.size();
            const QStringView word = paragraph.sliced(from, end - from);
            from = end + 1;
            if (word.isEmpty())
                continue;
            const qsizetype kept = line.size();
            if (kept > 0)
                line += u' ';
            line += word;
            if (fits(line))
                continue;
            line.truncate(kept);
            if (kept > 0)
                flush(false);
            // A word wider than the line is broken where it reaches the edge.
            const QString whole = word.toString();
            qsizetype at = 0;
            while (!fits(whole.mid(at))) {
                const qsizetype n = fittingPrefix(whole, at, fits);
                line = whole.mid(at, n);
                flush(false);
                at += n;
                if (full())
                    return lines;
            }
            line += QStringView(whole).sliced(at);
        }
        flush(true);
    }
    return lines;
}

} // namespace engine
