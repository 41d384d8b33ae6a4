#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace datetime
{

// A fixed-point number with four decimal places, held as a 64-bit count of
// ten-thousandths, so that decimal hours never pick up binary rounding.
class Currency final
{
public:
    static constexpr std::int64_t kScale = 10000;
    static constexpr int kPlaces = 4;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
    static constexpr Currency fromWhole(std::int64_t whole) { return Currency(whole * kScale); }
    // Reads "-1.5", "0.125", "+3", ".25"; digits beyond the fourth place round halves to
    // even. Anything else, or a value out of range, gives nothing.
    static std::optional<Currency> fromString(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    // Rounded to 0 to 4 decimal places, halves going to the even neighbour.
    Currency rounded(int places) const;
    // The whole number nearest to the value, halves to even.
    std::int64_t roundedToWhole() const;
    double toDouble() const { return static_cast<double>(m_units) / kScale; }
    // Shortest decimal text with "." as point: "1.5", "-0.12", "3".
    QString toString() const;

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr std::strong_ordering operator<=>(Currency, Currency) = default;

private:
    explicit constexpr Currency(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

// Divides with the quotient rounded to the nearest integer, halves to even.
std::int64_t divideRoundHalfEven(std::int64_t numerator, std::int64_t denominator);

} // namespace datetime
