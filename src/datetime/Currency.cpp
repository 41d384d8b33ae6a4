/*
 * Implements fixed-point money on a signed 64-bit count of units, kScale units to one whole and
 * kPlaces decimal places. fromString reads a plain signed decimal and rounds extra fraction digits
 * half to even; rounded and roundedToWhole divide through divideRoundHalfEven; toString prints the
 * exact value with trailing fraction zeros removed.
 */
#include "Currency.h"

#include <QRegularExpression>

#include <cstdlib>
#include <limits>

namespace datetime
{

// The denominator must not be zero; flipping both signs makes it positive. With denominator 4: 10
// gives quotient 2, remainder 2, a tie on an even quotient, so 2; 14 gives 3 with a tie on an odd
// quotient, so 4; -10 gives -2.
std::int64_t divideRoundHalfEven(std::int64_t numerator, std::int64_t denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    // Truncation went towards zero; compare twice the remainder with the divisor.
    const std::int64_t twice = std::abs(remainder) * 2;
    const int direction = numerator < 0 ? -1 : 1;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += direction;
    return quotient;
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;

    // Leading zeros carry no value; past 15 whole digits nothing fits in the range.
    QString digits = whole;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    // This bound leaves room for wholeValue * kScale plus a kept fraction of at most kScale - 1
    // and one unit of rounding without passing the int64 maximum.
    const std::int64_t wholeLimit = (std::numeric_limits<std::int64_t>::max() - kScale) / kScale;
    const std::int64_t wholeValue = digits.isEmpty() ? 0 : digits.toLongLong();
    if (digits.size() > 15 || wholeValue > wholeLimit)
        return std::nullopt;
    std::int64_t units = wholeValue * kScale;

    const QString kept = fraction.left(kPlaces).leftJustified(kPlaces, QLatin1Char('0'));
    units += kept.toLongLong();
    const QStringView beyond = QStringView(fraction).mid(kPlaces);
    // A first dropped digit above 5, or a 5 with any nonzero digit after it, rounds up; a 5
    // followed only by zeros is a tie and rounds up only when units is odd.
    if (!beyond.isEmpty()) {
        const QChar first = beyond.front();
        bool moreAfterFirst = false;
        for (const QChar c : beyond.mid(1))
            moreAfterFirst = moreAfterFirst || c != QLatin1Char('0');
        const bool above =
            first > QLatin1Char('5') || (first == QLatin1Char('5') && moreAfterFirst);
        const bool half = first == QLatin1Char('5') && !moreAfterFirst;
        if (above || (half && units % 2 != 0))
            ++units;
    }
    // The sign is applied after rounding the magnitude, so ties round the same way for both signs
    // and "-0" gives zero units.
    return Currency(match.captured(1) == QLatin1String("-") ? -units : units);
}

Currency Currency::rounded(int places) const
{
    // Places at or above kPlaces leave the value as it is and negative places act as zero; step is
    // ten to the number of dropped places, and the result is still counted in units.
    if (places >= kPlaces)
        return *this;
    if (places < 0)
        places = 0;
    std::int64_t step = 1;
    for (int i = places; i < kPlaces; ++i)
        step *= 10;
    return Currency(divideRoundHalfEven(m_units, step) * step);
}

std::int64_t Currency::roundedToWhole() const
{
    return divideRoundHalfEven(m_units, kScale);
}

QString Currency::toString() const
{
    const bool negative = m_units < 0;
    // Magnitude as unsigned so that the lowest value has a text too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(m_units) : static_cast<std::uint64_t>(m_units);
    QString text = QString::number(magnitude / kScale);
    QString fraction = QStringLiteral("%1").arg(magnitude % kScale, kPlaces, 10, QLatin1Char('0'));
    // Trailing zeros are removed so a whole amount prints without a point: a magnitude divisible
    // by kScale shows only its whole part.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace datetime
