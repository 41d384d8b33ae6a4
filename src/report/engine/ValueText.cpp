#include "ValueText.h"

#include <QString>

#include <cmath>

namespace engine
{

namespace
{

bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The number `length` digits at `at` make; -1 when they are not all digits.
int digitsAt(QStringView text, qsizetype at, qsizetype length)
{
    if (length <= 0 || at + length > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + length; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// How many digits (at most `most`) stand at `at`.
qsizetype digitRun(QStringView text, qsizetype at, qsizetype most)
{
    qsizetype n = 0;
    while (n < most && at + n < text.size() && text[at + n] >= u'0' && text[at + n] <= u'9')
        ++n;
    return n;
}

// A date at the start of `text`; `used` is how many characters it took.
QDate leadingDate(QStringView text, qsizetype &used)
{
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') { // 2024-03-15
        const int year = digitsAt(text, 0, 4);
        const int month = digitsAt(text, 5, 2);
        const int day = digitsAt(text, 8, 2);
        if (year < 0 || month < 0 || day < 0)
            return {};
        used = 10;
        return QDate(year, month, day);
    }
    const qsizetype day = digitRun(text, 0, 2); // 15/03/2024, 5/3/2024
    if (day == 0 || day >= text.size() || text[day] != u'/')
        return {};
    const qsizetype month = digitRun(text, day + 1, 2);
    const qsizetype yearAt = day + 1 + month + 1;
    if (month == 0 || yearAt > text.size() || text[yearAt - 1] != u'/' ||
        digitRun(text, yearAt, 5) != 4)
        return {};
    used = yearAt + 4;
    return QDate(digitsAt(text, yearAt, 4), digitsAt(text, day + 1, month), digitsAt(text, 0, day));
}

// A time of day: 10:30, 10:30:15, 10:30:15.250; nothing may follow it.
QTime timeOfDay(QStringView text)
{
    const qsizetype hours = digitRun(text, 0, 2);
    if (hours == 0 || hours + 3 > text.size() || text[hours] != u':')
        return {};
    const int h = digitsAt(text, 0, hours);
    const int m = digitsAt(text, hours + 1, 2);
    qsizetype at = hours + 3;
    int s = 0;
    int ms = 0;
    if (at < text.size() && text[at] == u':') {
        s = digitsAt(text, at + 1, 2);
        at += 3;
        if (at < text.size() && text[at] == u'.') {
            const qsizetype fraction = digitRun(text, at + 1, text.size());
            if (fraction == 0)
                return {};
            ms = digitsAt(text, at + 1, std::min<qsizetype>(fraction, 3));
            for (qsizetype i = fraction; i < 3; ++i)
                ms *= 10;
            at += 1 + fraction;
        }
    }
    if (at != text.size() || m < 0 || s < 0)
        return {};
    return QTime(h, m, s, ms);
}

// A date and, when one follows it, its time of day (midnight when none does).
bool splitDateTime(QStringView text, QDate &date, QTime &time)
{
    text = text.trimmed();
    qsizetype used = 0;
    date = leadingDate(text, used);
    if (!date.isValid())
        return false;
    if (used == text.size()) {
        time = QTime(0, 0);
        return true;
    }
    if (text[used] != u' ' && text[used] != u'T')
        return false;
    time = timeOfDay(text.mid(used + 1).trimmed());
    return time.isValid();
}

} // namespace

std::optional<double> numberFromText(QStringView text)
{
    text = text.trimmed();
    bool ok = false;
    const double plain = text.toDouble(&ok);
    if (ok)
        return std::isfinite(plain) ? std::optional(plain) : std::nullopt;
    // The Brazilian form: the comma is the decimal point, dots group the thousands.
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0 || text.indexOf(u',', comma + 1) >= 0)
        return std::nullopt;
    const qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    const QStringView whole = text.mid(start, comma - start);
    const QStringView fraction = text.mid(comma + 1);
    if (fraction.isEmpty() || !allDigits(fraction))
        return std::nullopt;
    const QList<QStringView> groups = whole.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool sized =
            groups.size() == 1 ||
            (i == 0 ? !groups[i].isEmpty() && groups[i].size() <= 3 : groups[i].size() == 3);
        if (!sized || !allDigits(groups[i]))
            return std::nullopt;
    }
    QString normal = text.left(start).toString();
    for (const QStringView group : groups)
        normal += group;
    normal += u'.';
    normal += fraction;
    const double value = normal.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDate> dateFromText(QStringView text)
{
    // No QDateTime on the way: a local midnight may not exist on the day clocks go forward.
    QDate date;
    QTime time;
    if (splitDateTime(text, date, time))
        return date;
    const QDateTime iso = QDateTime::fromString(text.trimmed().toString(), Qt::ISODate);
    return iso.isValid() ? std::optional(iso.date()) : std::nullopt;
}

std::optional<QDateTime> dateTimeFromText(QStringView text)
{
    QDate date;
    QTime time;
    if (splitDateTime(text, date, time))
        return QDateTime(date, time);
    // ISO forms with a time zone (2024-03-15T10:30:00-03:00) are rare: only then QDateTime.
    const QDateTime iso = QDateTime::fromString(text.trimmed().toString(), Qt::ISODate);
    return iso.isValid() ? std::optional(iso) : std::nullopt;
}

std::optional<bool> booleanFromText(QStringView text)
{
    text = text.trimmed();
    if (const std::optional<double> number = numberFromText(text))
        return *number != 0;
    for (const char16_t *yes : {u"true", u"verdadeiro", u"sim"}) {
        if (text.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char16_t *no : {u"false", u"falso", u"não", u"nao"}) {
        if (text.compare(QStringView(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

} // namespace engine
