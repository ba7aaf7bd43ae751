#pragma once
// A round dial with a needle for the value and a thin red needle for the highest value since
// the last reset. The scale runs clockwise over 270 degrees from the lower left; coloured
// sections lie along its outer edge, the unit stands above the hub and the value as digits
// below it.

#include "Gauge.h"

class TAngularGauge : public TGauge {
    Q_OBJECT
public:
    explicit TAngularGauge(QWidget *parent = nullptr);

    // Degrees counter-clockwise from three o'clock (QPainter's convention) of a point of the
    // scale: the start of the scale at fraction 0, the end at 1.
    static constexpr double StartAngle = 225;
    static constexpr double SweepAngle = 270;
    static double angleAt(double fraction) { return StartAngle - SweepAngle * fraction; }

    QSize sizeHint() const override { return {220, 220}; }
    QSize minimumSizeHint() const override { return {90, 90}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
