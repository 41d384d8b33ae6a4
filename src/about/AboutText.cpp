/*
 * Turns the About window's raw text and link masks into captions and link targets, turns a link
 * text into a URL only for mail or http(s) with a host, and formats byte counts as kilobytes.
 */
#include "AboutText.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace aboutText
{

namespace
{
const QString kLineEnd = u"\r\n"_s;
const QString kMailto = u"mailto:"_s;
} // namespace

Lines split(const QString &text, std::int32_t webMask, std::int32_t mailMask)
{
    Lines lines;
    qsizetype start = 0;
    for (int i = 0; i < kLineCount; ++i) {
        const qsizetype end = text.indexOf(kLineEnd, start);
        lines.captions[i] = end < 0 ? text.mid(start) : text.mid(start, end - start);
        const std::int32_t bit = std::int32_t(1) << i;
        if ((webMask | mailMask) & bit) {
            lines.marked[i] = true;
            lines.links[i] = lines.captions[i];
        }
        // Applied after the copy, so a line in both masks ends up as a mail link.
        if (mailMask & bit)
            lines.links[i] = kMailto + lines.links[i];
        if (end < 0)
            break;
        start = end + kLineEnd.size();
    }
    return lines;
}

QUrl linkUrl(const QString &link)
{
    if (link.startsWith(kMailto, Qt::CaseInsensitive)) {
        const QUrl url(link, QUrl::StrictMode);
        return url.isValid() && url.scheme() == u"mailto"_s ? url : QUrl();
    }
    const QUrl url = QUrl::fromUserInput(link);
    const bool web = url.scheme() == u"http"_s || url.scheme() == u"https"_s;
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

QString kilobytes(qint64 bytes)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // Integer division truncates, so 1023 bytes show as "0 KB".
    return brazil.toString(bytes / 1024) + u" KB"_s;
}

} // namespace aboutText
