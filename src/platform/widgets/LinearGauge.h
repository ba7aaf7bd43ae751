#pragma once
// A vertical linear gauge: a scale with labels on the left, the coloured sections beside a
// track whose bar rises from zero (or the nearer end of the range) to the value, a pointer at
// the value and a red marker at the highest value since the last reset.

#include "Gauge.h"

class TLinearGauge : public TGauge {
    Q_OBJECT
public:
    explicit TLinearGauge(QWidget *parent = nullptr);

    // Where the bar starts: 0 when the range holds it, else the end nearer to 0.
    double barOrigin() const { return InstrumentScale::clamp(0, minimum(), maximum()); }

    QSize sizeHint() const override { return {110, 240}; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
