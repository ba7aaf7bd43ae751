#pragma once
// Fixed-point drive value: signed 64-bit, scaled by 10,000 (four decimals). Every drive
// value travels between the model, the link and the files in this form. Parsing works on
// the decimal text itself, never through double, so "0.1" is exactly 1,000.

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

enum class RoundingMode {
    HalfEven,          // ties to the even neighbour (banker's rounding)
    HalfAwayFromZero,  // ties away from zero
};

struct Currency {
    static constexpr int64_t Scale = 10000;

    int64_t raw = 0;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t r) { Currency c; c.raw = r; return c; }
    static constexpr Currency fromInt(int64_t v) { return fromRaw(v * Scale); }
    // Nearest fixed-point value of a double (for values computed in floating point).
    static Currency fromDouble(double v, RoundingMode mode = RoundingMode::HalfEven);

    double toDouble() const { return double(raw) / double(Scale); }
    // Integer part after rounding to whole units.
    int64_t round(RoundingMode mode = RoundingMode::HalfEven) const;
    // Integer part, truncated towards zero.
    int64_t trunc() const { return raw / Scale; }

    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.raw + b.raw); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.raw - b.raw); }
    constexpr Currency operator-() const { return fromRaw(-raw); }
    Currency &operator+=(Currency b) { raw += b.raw; return *this; }
    Currency &operator-=(Currency b) { raw -= b.raw; return *this; }
};

// Divides a by b and rounds the quotient to an integer with the given rule (b != 0).
int64_t DivRound(int64_t a, int64_t b, RoundingMode mode);

// Parses an optionally signed decimal text ("-12.345", "+3", ".5", "7.") with the given
// decimal separator and no thousand separators; surrounding blanks are allowed. Digits past
// the fourth decimal are rounded with mode. nullopt for anything else or on overflow.
std::optional<Currency> ParseCurrency(QStringView text, RoundingMode mode = RoundingMode::HalfEven,
                                      QChar decimalSeparator = QLatin1Char('.'));

// Plain text with "." and exactly `decimals` decimals (0..4), value rounded half away
// from zero at that position (the way a fixed-point value is formatted for display).
QString CurrencyToPlainText(Currency value, int decimals);
