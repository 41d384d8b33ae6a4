/*
 * Parses a comma-separated list of page numbers and ranges into Range pairs. It turns them back
 * into sorted, 0-based page indices, each listed once, for a given page count.
 */
#include "PageSelection.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

bool PageSelection::parse(const QString &text, PageSelection &selection, QString &message)
{
    // Each item is a number, optionally followed by '-' and another number, with spaces allowed
    // around them. At most nine digits keeps toInt from overflowing.
    static const QRegularExpression item(u"^\\s*(\\d{1,9})\\s*(?:(-)\\s*(\\d{1,9})?\\s*)?$"_s);
    PageSelection parsed;
    parsed.m_text = text.trimmed();
    for (const QString &part : text.split(u',')) {
        const QRegularExpressionMatch match = item.match(part);
        // A part that fails the pattern, such as the empty one in "1,,3", a trailing comma or an
        // empty text, gets first 0 and is refused below.
        const int first = match.hasMatch() ? match.captured(1).toInt() : 0;
        int last = first;
        if (match.hasMatch() && match.hasCaptured(2))
            last = match.hasCaptured(3) ? match.captured(3).toInt() : -1;
        // Example: "5-3" gives first 5 and last 3 and is refused, while "10-" gives last -1,
        // meaning to the end.
        if (first < 1 || (last != -1 && last < first)) {
            message = u"Páginas inválidas: '%1' (use, por exemplo, 2-5 ou 1,3,10-; a primeira "
                      "página é a 1)."_s.arg(text);
            return false;
        }
        parsed.m_ranges.append({first, last});
    }
    selection = parsed;
    return true;
}

QList<int> PageSelection::indices(int pageCount) const
{
    QList<int> chosen;
    if (m_ranges.isEmpty()) {
        for (int index = 0; index < pageCount; ++index)
            chosen.append(index);
        return chosen;
    }
    for (const Range &range : m_ranges) {
        // Example: ranges 3-5 and 4- on 6 pages give indices 2,3,4 and 3,4,5, merged into 2,3,4,5.
        // A range starting past the last page adds nothing.
        const int last = range.last == -1 ? pageCount : std::min(range.last, pageCount);
        for (int number = range.first; number <= last; ++number)
            chosen.append(number - 1);
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}
