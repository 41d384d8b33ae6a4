#include "SqlStatement.h"

namespace engine
{

namespace
{

// Where the quoted text or comment that starts at `i` ends (one past it); `i` itself when
// nothing starts there.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
    if (c == u'-' && next == u'-') {
        const qsizetype end = sql.indexOf(u'\n', i);
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = sql.indexOf(u"*/", i + 2);
        return end < 0 ? n : end + 2;
    }
    if (c != u'\'' && c != u'"' && c != u'`' && c != u'[')
        return i;
    const QChar close = c == u'[' ? QChar(u']') : c;
    for (qsizetype j = i + 1; j < n; ++j) {
        if (sql.at(j) != close)
            continue;
        if (close != u']' && j + 1 < n && sql.at(j + 1) == close) { // a doubled quote
            ++j;
            continue;
        }
        return j + 1;
    }
    return n;
}

} // namespace

std::optional<QString> singleSqlStatement(const QString &sql)
{
    qsizetype end = -1; // the ';' that closes the first statement
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype skipped = skipQuotedOrComment(sql, i);
        if (skipped > i) {
            if (end >= 0 && sql.at(i) != u'-' && sql.at(i) != u'/')
                return std::nullopt; // quoted text after the ';'
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u';') {
            if (end < 0)
                end = i;
        } else if (end >= 0 && !c.isSpace()) {
            return std::nullopt;
        }
        ++i;
    }
    return end < 0 ? sql : sql.left(end);
}

} // namespace engine
