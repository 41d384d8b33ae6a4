/*
 * Converts values between QVariant and the formula evaluator's Value, and renders any Value as the
 * text a report prints, always in Brazilian notation: numbers with '.' grouping and ',' decimals,
 * and dates day first. A number format is read once into a NumberPattern and printed by
 * formatNumber, which rounds first through roundHalfAwayFromZero. That rounding and truncateTo
 * share atDecimals, which scales by a power of ten and nudges the result, so decimal fractions
 * that binary cannot hold exactly land where they were written. formatValue is the entry from
 * outside: fromVariant, then formatText, with the variant's own toString for types a formula
 * cannot use.
 */
#include "report/engine/formula/Value.h"
#include "report/engine/formula/Formula.h"

#include <QLocale>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

namespace engine
{

double numericValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: return *static_cast<const double *>(value.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Int: return *static_cast<const int *>(value.constData());
    default: return value.toDouble();
    }
}

// Bool counts as numeric here, so true would become 1. fromVariant handles Bool before asking, so
// there it stays a boolean.
bool isNumericVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

namespace formula_detail
{

QString typeName(ValueType type)
{
    switch (type) {
    case ValueType::Null: return QStringLiteral("nulo");
    case ValueType::Number: return QStringLiteral("número");
    case ValueType::Text: return QStringLiteral("texto");
    case ValueType::Boolean: return QStringLiteral("booleano");
    case ValueType::Date: return QStringLiteral("data");
    case ValueType::DateTime: return QStringLiteral("data e hora");
    case ValueType::Time: return QStringLiteral("hora");
    case ValueType::Array: return QStringLiteral("lista");
    case ValueType::Unknown: break;
    }
    return QStringLiteral("desconhecido");
}

bool fromVariant(const QVariant &variant, Value &out)
{
    // Invalid and null variants become Null before the type switch, and the call still succeeds.
    if (variant.isNull()) { // invalid too
        out = std::monostate();
        return true;
    }
    switch (variant.typeId()) {
    case QMetaType::Double: out = *static_cast<const double *>(variant.constData()); return true;
    case QMetaType::QString: out = *static_cast<const QString *>(variant.constData()); return true;
    case QMetaType::QChar: out = QString(variant.toChar()); return true;
    case QMetaType::QByteArray: out = QString::fromUtf8(variant.toByteArray()); return true;
    case QMetaType::Bool: out = variant.toBool(); return true;
    case QMetaType::QDate: {
        const QDate date = variant.toDate();
        // A date, date-time or time that fails isValid becomes Null, so later code sees either a
        // usable value or Null.
        if (date.isValid())
            out = date;
        else
            out = std::monostate();
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = variant.toDateTime();
        if (dateTime.isValid())
            out = dateTime;
        else
            out = std::monostate();
        return true;
    }
    case QMetaType::QTime: {
        const QTime time = variant.toTime();
        if (time.isValid())
            out = time;
        else
            out = std::monostate();
        return true;
    }
    default: break;
    }
    // Integers of every width, float and the char types arrive here and become doubles. A type
    // outside the list returns false and leaves out untouched.
    if (isNumericVariant(variant)) {
        out = numericValue(variant);
        return true;
    }
    return false;
}

QVariant toVariant(const Value &value)
{
    switch (typeOf(value)) {
    case ValueType::Number: return std::get<double>(value);
    case ValueType::Text: return std::get<QString>(value);
    case ValueType::Boolean: return std::get<bool>(value);
    case ValueType::Date: return std::get<QDate>(value);
    case ValueType::DateTime: return std::get<QDateTime>(value);
    case ValueType::Time: return std::get<QTime>(value);
    case ValueType::Null:
    case ValueType::Array: // lists never leave a formula (see Formula::evaluate)
    case ValueType::Unknown: break;
    }
    return {};
}

namespace
{

// Nudges a scaled value by a few units in the last place, so 2.675 * 100 (267.4999...) is
// treated as the 267.5 the user wrote.
double nudged(double scaled)
{
    // The shift is four machine epsilons relative to the value, in its own direction. 2.675 * 100
    // is 267.49999999999997; adding about 2.4e-13 gives 267.5000000000002, which std::round takes
    // to 268. Because the shift is away from zero, a whole 3.0 only grows a hair, and truncation
    // still keeps 3.
    return scaled + std::copysign(std::abs(scaled) * 4 * DBL_EPSILON, scaled);
}

template <typename Op> double atDecimals(double value, int decimals, Op op)
{
    if (!std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, std::abs(decimals));
    if (decimals >= 0) {
        const double scaled = value * factor;
        // Every double from 1e17 up is a whole number. The original is returned rather than risk
        // the multiply and divide changing it.
        if (!std::isfinite(scaled) || std::abs(scaled) >= 1e17)
            return value; // no fraction left to round at that magnitude
        return op(nudged(scaled)) / factor;
    }
    // Negative decimals round to tens, hundreds and so on. For 1250 at -2: 12.5 rounds to 13 and
    // comes back as 1300.
    return op(nudged(value / factor)) * factor;
}

const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// The default date text, built directly: the locale's pattern reader is slow for a column
// printed on every record.
QString plainDate(const QDate &date)
{
    const int year = date.year();
    // Years of one to four digits are written by hand. Other years go through the locale's
    // pattern, and so does an invalid date, whose year reads as 0.
    if (year < 1 || year > 9999)
        return brazil().toString(date, QStringLiteral("dd/MM/yyyy"));
    // The ten characters start as '/', so positions 2 and 5 keep the separators and only digits
    // are written over the rest.
    QString text(10, u'/');
    // Writes number right to left into the given number of places, padding with leading zeros: a
    // year of 45 becomes 0045.
    const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = QChar(u'0' + number % 10);
    };
    put(0, date.day(), 2);
    put(3, date.month(), 2);
    put(6, year, 4);
    return text;
}

// The defaults are the standard format, two fixed decimals with thousands grouped. An empty or
// unreadable format also prints with it. Only the count of each placeholder kind matters, not
// where the separators stand.
struct NumberPattern {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 1;
    int minDecimals = 2;
    int maxDecimals = 2;
    bool grouping = true;
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// Reads "#,##0.00"-style patterns. The decimal separator is the last of "." and "," when both
// appear (so the Brazilian "#.##0,00" reads too); a lone "," is grouping when three
// placeholders follow it ("#,##0") and the decimal separator otherwise ("0,00").
bool parseNumberPattern(const QString &format, NumberPattern &pattern)
{
    // first and last bound the span of placeholders. Everything before it becomes prefix and
    // everything after it suffix, so "R$ #,##0.00" gets the prefix "R$ ".
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (isPlaceholder(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return false;
    const QString body = format.mid(first, last - first + 1);
    // Inside the span only placeholders and the two separators may appear, so a pattern such as "0
    // 00" is refused.
    for (QChar c : body) {
        if (!isPlaceholder(c) && c != u'.' && c != u',')
            return false;
    }
    pattern.prefix = format.left(first);
    pattern.suffix = format.mid(last + 1);

    QChar decimalSeparator;
    const qsizetype lastDot = body.lastIndexOf(u'.');
    const qsizetype lastComma = body.lastIndexOf(u',');
    if (lastDot >= 0 && lastComma >= 0) {
        decimalSeparator = lastDot > lastComma ? u'.' : u',';
    } else if (lastDot >= 0) {
        decimalSeparator = u'.';
    } else if (lastComma >= 0) {
        // Exactly three characters after a lone comma make it grouping. "#,##0" has no decimals,
        // "0,00" has two, and "0,000" also counts as grouping.
        const QString after = body.mid(lastComma + 1);
        decimalSeparator = after.size() == 3 ? QChar() : QChar(u',');
    }
    const qsizetype decimalAt = decimalSeparator.isNull() ? -1 : body.lastIndexOf(decimalSeparator);
    const QString integerPart = decimalAt < 0 ? body : body.left(decimalAt);
    const QString decimalPart = decimalAt < 0 ? QString() : body.mid(decimalAt + 1);

    // Any separator left in the integer part turns grouping on. The output always groups by
    // threes, whatever spacing the pattern used.
    pattern.grouping = integerPart.contains(u',') || integerPart.contains(u'.');
    // Zeros are required digits and '#' optional ones. "#,##0" keeps one integer digit; "#.00"
    // keeps none, so 0.5 prints as ",50".
    pattern.minIntegerDigits = int(integerPart.count(u'0'));
    pattern.minDecimals = int(decimalPart.count(u'0'));
    // The counts give "0.0#" at least one decimal and at most two.
    pattern.maxDecimals = int(decimalPart.count(u'0') + decimalPart.count(u'#'));
    return true;
}

QString formatNumber(double value, const NumberPattern &pattern)
{
    // NaN prints as nothing and infinity as a signed ∞, both without prefix or suffix.
    if (std::isnan(value))
        return QString();
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // The decimals are clamped to 0..15, so a negative count prints whole numbers.
    const int decimals = qBound(0, pattern.maxDecimals, 15);
    const double rounded = roundHalfAwayFromZero(value, decimals);
    // The digits in plain characters, then put together once: pages hold many numbers.
    char digits[400]; // the largest double has 309 digits before the point
    // In fixed mode to_chars writes the magnitude with exactly that many digits after the point
    // and no exponent. The sign is added separately below.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::abs(rounded),
                                            std::chars_format::fixed, decimals);
    if (error != std::errc())
        return QString();
    const std::string_view all(digits, std::size_t(end - digits));
    const std::size_t dot = all.find('.');
    std::string_view integer = all.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : all.substr(dot + 1);
    // Trailing zeros are trimmed down to the minimum. 1.5 with "0.0##" is written as 1.500, then
    // trimmed and printed as 1,5.
    while (fraction.size() > std::size_t(std::max(pattern.minDecimals, 0)) &&
           fraction.back() == '0')
        fraction.remove_suffix(1);
    // A lone zero integer is dropped when the pattern requires no integer digit.
    if (integer == "0" && pattern.minIntegerDigits == 0)
        integer = {};
    // Missing required integer digits become leading zeros: "000" with 7 prints 007.
    const qsizetype zeros =
        std::max<qsizetype>(0, pattern.minIntegerDigits - qsizetype(integer.size()));
    const qsizetype width = zeros + qsizetype(integer.size());

    QString text;
    // The reserve counts a sign, the prefix, the digits, one separator per three digits, the
    // comma, the fraction and the suffix, so the string is allocated once.
    text.reserve(1 + pattern.prefix.size() + width + width / 3 + 1 + qsizetype(fraction.size()) +
                 pattern.suffix.size());
    // The sign comes from the rounded value. -0.001 at two decimals rounds to -0.0, which does not
    // compare below zero, so it prints 0,00 unsigned. The minus goes before the prefix: -R$ 1,00.
    if (rounded < 0)
        text += u'-';
    text += pattern.prefix;
    for (qsizetype i = 0; i < width; ++i) {
        // A dot goes before each digit that starts a group of three counted from the right. With
        // width 7 that is before i = 1 and i = 4, giving 1.234.567.
        if (pattern.grouping && i > 0 && (width - i) % 3 == 0)
            text += u'.';
        text += i < zeros ? u'0' : QChar(char16_t(integer[std::size_t(i - zeros)]));
    }
    if (!fraction.empty()) {
        text += u',';
        for (const char c : fraction)
            text += QChar(char16_t(c));
    }
    text += pattern.suffix;
    return text;
}

QString formatNumber(double value, const QString &format)
{
    static const NumberPattern standard;
    if (format.isEmpty())
        return formatNumber(value, standard);
    // Layouts print one column with one format over many records: keep the last pattern read.
    thread_local QString lastFormat;
    // The cache is thread_local, so threads never share or overwrite it. It is keyed by the exact
    // format text, so "#,##0" and " #,##0" are read separately.
    thread_local NumberPattern lastPattern;
    // lastValid starting false never matters. An empty format returns above, so the first
    // non-empty format always differs from the empty lastFormat and is read.
    thread_local bool lastValid = false;
    if (format != lastFormat) {
        lastPattern = NumberPattern();
        const QString lower = format.trimmed().toLower();
        // "moeda" or "currency", in any case and with surrounding spaces, is the standard pattern
        // with "R$ " in front: 1234.5 prints R$ 1.234,50.
        if (lower == u"moeda" || lower == u"currency") {
            lastPattern.prefix = QStringLiteral("R$ ");
            lastValid = true;
        } else {
            // An unreadable pattern is cached as invalid too, and prints with the standard
            // pattern.
            lastValid = parseNumberPattern(format, lastPattern);
        }
        lastFormat = format;
    }
    return formatNumber(value, lastValid ? lastPattern : standard);
}

} // namespace

QString formatNumberWithDecimals(double value, int decimals)
{
    NumberPattern pattern;
    // The minimum and maximum decimals are equal, so no zeros are trimmed. Grouping and one
    // required integer digit come from the defaults.
    pattern.minDecimals = pattern.maxDecimals = decimals;
    return formatNumber(value, pattern);
}

double roundHalfAwayFromZero(double value, int decimals)
{
    return atDecimals(value, decimals, [](double x) { return std::round(x); });
}

double truncateTo(double value, int decimals)
{
    // Truncation is toward zero. The nudge keeps 0.29, whose scaled value is 28.999999999999996,
    // at 29 and so at 0.29.
    return atDecimals(value, decimals, [](double x) { return std::trunc(x); });
}

QString formatText(const Value &value, const QString &format)
{
    switch (typeOf(value)) {
    case ValueType::Null: return QString();
    case ValueType::Number: return formatNumber(std::get<double>(value), format);
    case ValueType::Text: return std::get<QString>(value);
    case ValueType::Boolean: {
        const bool flag = std::get<bool>(value);
        const qsizetype semicolon = format.indexOf(u';');
        // A format with a semicolon holds the true and false texts, split at the first one, as in
        // "Sim;Não". Without one the texts are Verdadeiro and Falso.
        if (semicolon >= 0)
            return flag ? format.left(semicolon) : format.mid(semicolon + 1);
        return flag ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    }
    case ValueType::Date:
        // Only the default pattern, whether empty or written out, takes the hand-built path. Any
        // other pattern is read by the Brazilian locale, so month names come out in Portuguese.
        if (format.isEmpty() || format == u"dd/MM/yyyy")
            return plainDate(std::get<QDate>(value));
        return brazil().toString(std::get<QDate>(value), format);
    case ValueType::DateTime:
        return brazil().toString(std::get<QDateTime>(value),
                                 format.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : format);
    case ValueType::Time:
        return brazil().toString(std::get<QTime>(value),
                                 format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case ValueType::Array:
    case ValueType::Unknown: break;
    }
    return QString();
}

} // namespace formula_detail

// A type that fromVariant refuses is shown by QVariant::toString, which is empty for types it
// cannot convert.
QString formatValue(const QVariant &value, const QString &format)
{
    formula_detail::Value converted;
    if (!formula_detail::fromVariant(value, converted))
        return value.toString();
    return formula_detail::formatText(converted, format);
}

} // namespace engine
