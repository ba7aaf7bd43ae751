/*
 * Implements the rounding, the conversion from double, the decimal parsing and the plain-text
 * formatting for Currency. DivRound is the shared rounding step: round() divides the raw value by
 * Scale with it, and CurrencyToPlainText divides by a power of ten to keep the wanted decimals.
 * ParseCurrency never calls it and applies the same tie rules to the fifth decimal itself.
 */
#include "Currency.h"

#include <cmath>
#include <limits>

int64_t DivRound(int64_t a, int64_t b, RoundingMode mode)
{
    int64_t q = a / b;
    const int64_t r = a % b;
    if (r == 0)
        return q;
    // Work with magnitudes; the quotient's sign is that of a*b.
    const bool negative = (a < 0) != (b < 0);
    // Magnitudes are taken in unsigned arithmetic, so negating INT64_MIN as the remainder or the
    // divisor does not overflow.
    const uint64_t absR = r < 0 ? uint64_t(0) - uint64_t(r) : uint64_t(r);
    const uint64_t absB = b < 0 ? uint64_t(0) - uint64_t(b) : uint64_t(b);
    const uint64_t twice = absR * 2;
    bool away = false;
    // Comparing twice the remainder with the divisor finds the half point. For example, in
    // DivRound(-25, 10) q is -2 and r is -5, which is a tie, so HalfEven keeps the even -2 and
    // HalfAwayFromZero gives -3.
    if (twice > absB)
        away = true;
    else if (twice == absB)
        away = (mode == RoundingMode::HalfAwayFromZero) || (q % 2 != 0);
    if (away)
        q += negative ? -1 : 1;
    return q;
}

int64_t Currency::round(RoundingMode mode) const
{
    return DivRound(raw, Scale, mode);
}

Currency Currency::fromDouble(double v, RoundingMode mode)
{
    const double scaled = v * double(Scale);
    double r = mode == RoundingMode::HalfEven ? std::nearbyint(scaled) : std::round(scaled);
    if (!std::isfinite(r))
        return fromRaw(0);
    // Doubles beyond the int64 range are clamped, because converting them directly would be
    // undefined; NaN and infinities give zero.
    if (r >= 9.2e18)
        return fromRaw(std::numeric_limits<int64_t>::max());
    if (r <= -9.2e18)
        return fromRaw(std::numeric_limits<int64_t>::min());
    return fromRaw(int64_t(r));
}

std::optional<Currency> ParseCurrency(QStringView text, RoundingMode mode, QChar decimalSeparator)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        whole = whole * 10 + uint64_t(text[i].unicode() - u'0');
        // A whole part that would overflow once scaled is rejected before another digit is taken.
        if (whole > uint64_t(std::numeric_limits<int64_t>::max()) / uint64_t(Currency::Scale))
            return std::nullopt;
        ++wholeDigits;
    }
    uint64_t fraction = 0; // first four decimals
    int fractionDigits = 0;
    int roundDigit = -1;   // fifth decimal
    bool stickyNonZero = false; // any non-zero digit after the fifth
    if (i < text.size() && text[i] == decimalSeparator) {
        ++i;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            const int d = text[i].unicode() - u'0';
            if (fractionDigits < 4)
                fraction = fraction * 10 + uint64_t(d);
            else if (fractionDigits == 4)
                roundDigit = d;
            else if (d != 0)
                stickyNonZero = true;
            ++fractionDigits;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    uint64_t magnitude = whole * uint64_t(Currency::Scale) + fraction;
    if (roundDigit >= 0) {
        bool up = false;
        // Any non-zero digit after the fifth breaks a tie upward. For "0.00005" under HalfEven the
        // magnitude 0 is even and stays 0, while "0.00015" rounds 1 up to 2.
        if (roundDigit > 5 || (roundDigit == 5 && stickyNonZero))
            up = true;
        else if (roundDigit == 5)
            up = mode == RoundingMode::HalfAwayFromZero || (magnitude % 2 != 0);
        if (up)
            ++magnitude;
    }
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    const int64_t signedValue = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return Currency::fromRaw(signedValue);
}

QString CurrencyToPlainText(Currency value, int decimals)
{
    decimals = qBound(0, decimals, 4);
    int64_t unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    // For example, raw 12345 with 2 decimals gives unit 100 and q 123, then "1.23"; the sign goes
    // onto the magnitude text afterwards.
    const int64_t q = DivRound(value.raw, unit, RoundingMode::HalfAwayFromZero);
    const bool negative = q < 0;
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(q) : uint64_t(q);
    uint64_t pow10 = 1;
    for (int k = 0; k < decimals; ++k)
        pow10 *= 10;
    QString text = QString::number(mag / pow10);
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(mag % pow10).rightJustified(decimals, QLatin1Char('0'));
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}
