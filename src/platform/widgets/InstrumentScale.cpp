/*
 * Stateless helpers that turn a range into scale geometry: positions as fractions, tick steps and
 * tick values, label texts and coloured bands. Degenerate input does not fail. Empty or reversed
 * ranges, zero or non-finite steps and NaN values give 0, an empty list or the minimum.
 */
#include "InstrumentScale.h"

#include <algorithm>
#include <cmath>

namespace InstrumentScale {

void normalizeRange(double &minimum, double &maximum)
{
    if (!std::isfinite(minimum))
        minimum = 0;
    if (!std::isfinite(maximum))
        maximum = 0;
    if (maximum < minimum)
        std::swap(minimum, maximum);
}

double fraction(double value, double minimum, double maximum)
{
    if (!(maximum > minimum) || std::isnan(value))
        return 0;
    // A value of 75 on 50 to 150 gives 0.25. Values outside the range stick at 0 or 1, which pegs
    // the needle.
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

double clamp(double value, double minimum, double maximum)
{
    if (std::isnan(value))
        return minimum;
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

double niceStep(double span, int count)
{
    span = std::abs(span);
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / power;
    // The nearest of 1, 2, 5 and 10 on a logarithmic scale.
    const double nice = mantissa < 1.4142 ? 1 : mantissa < 3.1623 ? 2 : mantissa < 7.0711 ? 5 : 10;
    return nice * power;
}

QList<double> ticks(double minimum, double maximum, double step)
{
    QList<double> result;
    if (!(step > 0) || !(maximum >= minimum) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return result;
    // Tolerance so that an end that is a multiple up to rounding still counts.
    const double tolerance = step * 1e-9;
    const double first = std::ceil((minimum - tolerance) / step);
    const double last = std::floor((maximum + tolerance) / step);
    // A step that would give more than 1000 ticks gives none, which bounds the loop for tiny
    // steps.
    if (last - first > 999)
        return result;
    for (double k = first; k <= last; ++k) {
        double v = k * step;
        // Turns -0 and rounding dust near zero into exact 0, so that tick's label reads 0.
        if (std::abs(v) < tolerance)
            v = 0;
        result.append(v);
    }
    return result;
}

int labelDecimals(double step)
{
    step = std::abs(step);
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    // Returns the first count of decimals that writes the step exactly, or whose half-unit is
    // within 2% of the step. A step of 0.25 gives 2, and a step of 20 gives 0.
    for (int d = 0; d <= 6; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return d;
        if (0.5 * std::pow(10.0, -d) <= 0.02 * step)
            return d;
    }
    return 6;
}

QString label(double value, int decimals)
{
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, 12));
    // A negative value that rounds to zero, such as -0.004 with 2 decimals, would read -0.00, so
    // the sign is dropped.
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (const QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

QList<TScaleBand> bands(const QList<TScaleSection> &sections, double minimum, double maximum)
{
    QList<TScaleBand> result;
    double from = minimum;
    // Section ends are read in order. Each band runs from the previous end, or the minimum, up to
    // its own end cut at the maximum. A section ending at or below the running start adds no band,
    // and non-finite ends are skipped. Ends of 60, 80 and 120 on 0 to 100 give 0–60, 60–80 and
    // 80–100.
    for (const TScaleSection &section : sections) {
        if (!std::isfinite(section.end))
            continue;
        const double to = std::min(section.end, maximum);
        if (to > from)
            result.append({from, to, section.color});
        from = std::max(from, section.end);
        if (from >= maximum)
            break;
    }
    return result;
}

QColor colorAt(const QList<TScaleSection> &sections, double minimum, double maximum, double value,
               const QColor &fallback)
{
    const double v = clamp(value, minimum, maximum);
    for (const TScaleBand &band : bands(sections, minimum, maximum))
        if (v >= band.from && v <= band.to)
            return band.color;
    return fallback;
}

} // namespace InstrumentScale
