/*
 * Paints the dial from the state kept in TGauge: bezel and face, the coloured section bands, the
 * scale arc with its ticks and labels, the unit and value texts, then the needles and the hub.
 * Each radius, pen width and font size is a fraction of the face radius, so the drawing grows and
 * shrinks with the widget. angleAt turns a scale fraction from 0 to 1 into QPainter degrees.
 * Steps, ticks, labels and bands come from InstrumentScale.
 */
#include "AngularGauge.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

TAngularGauge::TAngularGauge(QWidget *parent)
    : TGauge(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TAngularGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The shorter side less 2 pixels leaves room for the bezel's 1-pixel pen at the edge. Below 20
    // pixels nothing is painted at all.
    const qreal side = qMin(width(), height()) - 2;
    if (side < 20)
        return;
    const QPointF c(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2;

    // Bezel and face.
    QLinearGradient bezel(c - QPointF(outer, outer), c + QPointF(outer, outer));
    bezel.setColorAt(0, QColor(235, 235, 235));
    bezel.setColorAt(1, QColor(120, 120, 120));
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    painter.setBrush(bezel);
    painter.drawEllipse(c, outer, outer);
    const qreal face = outer * 0.93;
    painter.setBrush(QColor(250, 250, 248));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(c, face, face);

    const qreal rScale = face * 0.88;
    // Turns a scale fraction and a radius into a point. The sine is subtracted because screen y
    // grows downward while angleAt counts counter-clockwise. Fraction 0 gives 225 degrees, which
    // is the lower left of the hub.
    auto polar = [&](double fraction, qreal radius) {
        const double a = qDegreesToRadians(angleAt(fraction));
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };
    const double min = minimum(), max = maximum();

    // Sections as a band just outside the scale line, so the ticks stay on the plain face.
    const qreal bandWidth = qMax<qreal>(2, face * 0.06);
    for (const TScaleBand &band : InstrumentScale::bands(sections(), min, max)) {
        const double f0 = InstrumentScale::fraction(band.from, min, max);
        const double f1 = InstrumentScale::fraction(band.to, min, max);
        const qreal r = rScale + bandWidth / 2;
        painter.setPen(QPen(isEnabled() ? band.color : band.color.lighter(150), bandWidth, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, and a negative span runs clockwise. A band over
        // fractions 0.2 to 0.5 starts at 225 - 54 = 171 degrees and spans -81 degrees.
        painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(angleAt(f0) * 16),
                        int(-(f1 - f0) * SweepAngle * 16));
    }

    // Scale line, ticks and labels.
    QFont font = this->font();
    font.setPixelSize(qMax(7, int(face * 0.12)));
    painter.setFont(font);
    const QFontMetricsF fm(font);
    // Asks for about one major tick per 22 pixels of face radius, between 2 and 10; niceStep
    // rounds the step, so the real count can differ. A face of 110 asks for 5, and a range of 0 to
    // 100 then gets a step of 20.
    const int majors = qBound(2, int(face / 22), 10);
    const double step = InstrumentScale::niceStep(max - min, majors);
    const int decimals = InstrumentScale::labelDecimals(step);
    const QPen tickPen(QColor(40, 40, 40), qMax<qreal>(1, face * 0.015));
    painter.setPen(tickPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(c.x() - rScale, c.y() - rScale, 2 * rScale, 2 * rScale), int(StartAngle * 16),
                    int(-SweepAngle * 16));
    const qreal majorLen = face * 0.12, minorLen = face * 0.06;
    // Labels sit inside the ticks far enough that the widest label clears them.
    qreal labelWidth = 0;
    const QList<double> majorTicks = InstrumentScale::ticks(min, max, step);
    for (const double v : majorTicks)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(InstrumentScale::label(v, decimals)));
    // Labels stand inside the major ticks by 0.6 of the widest label or of the line height,
    // whichever is larger, so the labels at the ends of the arc keep clear of the ticks.
    const qreal rLabel = rScale - majorLen - qMax(labelWidth, fm.height()) * 0.6;
    // Minor ticks fall every fifth of a step. A tick is major when its value is a multiple of step
    // within a millionth of step, which absorbs the rounding of k * step / 5.
    for (const double v : InstrumentScale::ticks(min, max, step / 5)) {
        const double f = InstrumentScale::fraction(v, min, max);
        const bool major = std::abs(std::remainder(v, step)) < step * 1e-6;
        painter.setPen(major ? tickPen : QPen(QColor(90, 90, 90), qMax<qreal>(0.8, face * 0.008)));
        painter.drawLine(polar(f, rScale), polar(f, rScale - (major ? majorLen : minorLen)));
    }
    painter.setPen(QColor(20, 20, 20));
    for (const double v : majorTicks) {
        const QString text = InstrumentScale::label(v, decimals);
        const QPointF p = polar(InstrumentScale::fraction(v, min, max), rLabel);
        // The box is twice the widest label wide and centred on the point, so centred text sits on
        // the label radius whatever its own width.
        const QRectF box(p.x() - labelWidth, p.y() - fm.height() / 2, 2 * labelWidth, fm.height());
        painter.drawText(box, Qt::AlignCenter, text);
    }

    // Unit above the hub, value below.
    QFont unitFont = this->font();
    unitFont.setPixelSize(qMax(7, int(face * 0.13)));
    painter.setFont(unitFont);
    painter.setPen(QColor(60, 60, 60));
    const QRectF unitBox(c.x() - face * 0.36, c.y() - face * 0.4, face * 0.72, face * 0.2);
    painter.drawText(unitBox, Qt::AlignCenter, QFontMetricsF(unitFont).elidedText(unitText(), Qt::ElideRight, unitBox.width()));
    // The value in the opening at the bottom of the scale, smaller when it would not fit.
    QFont valueFont = this->font();
    valueFont.setBold(true);
    const QRectF valueBox(c.x() - face * 0.4, c.y() + face * 0.5, face * 0.8, face * 0.28);
    int pixels = qMax(8, int(face * 0.19));
    valueFont.setPixelSize(pixels);
    // Shrinks the bold font a pixel at a time until the value fits the box width. It stops at 6
    // pixels, even if the text still overflows.
    while (pixels > 6 && QFontMetricsF(valueFont).horizontalAdvance(valueText()) > valueBox.width()) {
        valueFont.setPixelSize(--pixels);
    }
    painter.setFont(valueFont);
    painter.setPen(isEnabled() ? QColor(20, 20, 20) : QColor(150, 150, 150));
    painter.drawText(valueBox, Qt::AlignCenter, valueText());

    // Needles: the maximum marker under the value needle.
    auto needle = [&](double fraction, qreal length, qreal width, const QColor &color) {
        // Each needle is a triangle: its tip lies at length along the direction, and its base
        // crosses 0.1 of the face behind the centre, width to each side.
        const double a = qDegreesToRadians(angleAt(fraction));
        const QPointF dir(std::cos(a), -std::sin(a));
        const QPointF normal(-dir.y(), dir.x());
        QPainterPath path;
        path.moveTo(c + dir * length);
        path.lineTo(c + normal * width - dir * (face * 0.1));
        path.lineTo(c - normal * width - dir * (face * 0.1));
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
    };
    // The marker is painted first, so the value needle covers it wherever the two overlap.
    if (isPeakVisible())
        needle(peakFraction(), rScale - majorLen * 0.3, qMax<qreal>(1, face * 0.015), peakColor());
    needle(valueFraction(), rScale - majorLen * 0.3, qMax<qreal>(1.5, face * 0.035), needleColor());
    painter.setBrush(QColor(60, 60, 60));
    // The hub is painted last, over both needle bases.
    painter.drawEllipse(c, face * 0.07, face * 0.07);
}
