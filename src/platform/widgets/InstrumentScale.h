#pragma once
// Scale arithmetic shared by the meters (angular, linear and sliding gauges, LED bar): where
// a value sits on a range, which ticks to draw and how to label them, and which colour band
// covers a value. No widgets here, so the rules are tested as tables.

#include <QColor>
#include <QList>
#include <QString>

// A coloured band of a scale. Bands follow one another from the scale's minimum: each runs
// from the end of the one before (the minimum for the first) to its own end.
struct TScaleSection {
    double end = 0;
    QColor color;
    friend bool operator==(const TScaleSection &, const TScaleSection &) = default;
};

// One band clipped to the scale: [from, to] with from < to.
struct TScaleBand {
    double from = 0;
    double to = 0;
    QColor color;
};

namespace InstrumentScale {

// A range that can be drawn: minimum <= maximum, both finite. A reversed range is put in
// order; a value that is not finite becomes 0.
void normalizeRange(double &minimum, double &maximum);

// Where value sits on [minimum, maximum], 0..1, clamped at the ends. A zero-width range or a
// value that is not a number gives 0.
double fraction(double value, double minimum, double maximum);

// value limited to [minimum, maximum]; not a number gives the minimum.
double clamp(double value, double minimum, double maximum);

// A step of 1, 2 or 5 times a power of ten that splits span into about count parts (at
// least one). 0 for an empty span.
double niceStep(double span, int count);

// Multiples of step within [minimum, maximum] (ends included when they fall on a multiple),
// at most 1000 of them.
QList<double> ticks(double minimum, double maximum, double step);

// Decimals that label multiples of step without losing them: 0 for 5 or 20, 1 for 0.5,
// 2 for 0.25; values that no decimal count shows exactly get the decimals that keep the
// rounding within 2 % of the step. At most 6.
int labelDecimals(double step);

// The value as a label: fixed decimals, "." as separator, no "-0".
QString label(double value, int decimals);

// The sections clipped to [minimum, maximum] in order; a section that ends at or before
// the end of the one before covers nothing and is left out.
QList<TScaleBand> bands(const QList<TScaleSection> &sections, double minimum, double maximum);

// The colour of the band that holds value, or fallback when none does.
QColor colorAt(const QList<TScaleSection> &sections, double minimum, double maximum, double value,
               const QColor &fallback);

} // namespace InstrumentScale
