/*
 * Draws a TGauge's range, sections, value, peak and unit as a vertical scale. The layout runs left
 * to right from the widest label: labels, ticks, section band, track and pointer, each column
 * placed from the one before it. yOf maps every value to a height, with the minimum at the bottom.
 * The label step follows the available height through niceStep and labelDecimals.
 */
#include "LinearGauge.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
QFont scaleFont(const QFont &base)
{
    QFont font = base;
    // One pixel below the widget font, and never under 8 pixels.
    font.setPixelSize(qMax(8, QFontInfo(base).pixelSize() - 1));
    return font;
}
} // namespace

TLinearGauge::TLinearGauge(QWidget *parent)
    : TGauge(parent)
{
}

QSize TLinearGauge::minimumSizeHint() const
{
    const QFontMetrics fm(scaleFont(font()));
    // Wide enough for a sample label plus 40 pixels for the ticks, band, track and pointer.
    return {fm.horizontalAdvance(QStringLiteral("-0000.0")) + 40, fm.height() * 5};
}

void TLinearGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(245, 245, 242));
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    const QFont font = scaleFont(this->font());
    painter.setFont(font);
    const QFontMetricsF fm(font);
    const double min = minimum(), max = maximum();

    // Room for half a label above the top tick and below the bottom one, and for the unit.
    const qreal top = fm.height() / 2 + 4;
    const qreal unitHeight = unitText().isEmpty() ? 0 : fm.height() + 2;
    const qreal bottom = height() - fm.height() / 2 - 4 - unitHeight;
    const qreal length = bottom - top;
    // Too short to hold a scale, so only the frame is drawn.
    if (length < 10)
        return;
    // About one major tick per two text lines, from 2 to 10 of them: 300 pixels with 15 pixel
    // lines gives 10, and 0..100 then steps by 10.
    const int majors = qBound(2, int(length / (fm.height() * 2)), 10);
    const double step = InstrumentScale::niceStep(max - min, majors);
    const int decimals = InstrumentScale::labelDecimals(step);
    const QList<double> majorTicks = InstrumentScale::ticks(min, max, step);
    qreal labelWidth = 0;
    for (const double v : majorTicks)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(InstrumentScale::label(v, decimals)));

    const qreal labelRight = 4 + labelWidth;
    const qreal tickLeft = labelRight + 3;
    const qreal majorLen = 8, minorLen = 4;
    const qreal bandLeft = tickLeft + majorLen + 1;
    const qreal bandWidth = 5;
    const qreal trackLeft = bandLeft + bandWidth + 2;
    const qreal pointerSize = 7;
    // The track takes what is left after the pointer and a margin, kept between 8 and 22 pixels.
    const qreal trackWidth = qBound<qreal>(8, width() - trackLeft - pointerSize - 6, 22);
    const qreal trackRight = trackLeft + trackWidth;
    // fraction clamps, so values outside the range sit at an end.
    auto yOf = [&](double v) { return bottom - InstrumentScale::fraction(v, min, max) * length; };

    // Sections.
    for (const TScaleBand &band : InstrumentScale::bands(sections(), min, max))
        painter.fillRect(QRectF(bandLeft, yOf(band.to), bandWidth, yOf(band.from) - yOf(band.to)),
                         isEnabled() ? band.color : band.color.lighter(150));

    // Ticks and labels.
    painter.setPen(QColor(90, 90, 90));
    // Minor ticks fall every fifth of a step. A tick is major when it lies within a millionth of a
    // step of a multiple, which absorbs rounding in the multiples of step / 5.
    for (const double v : InstrumentScale::ticks(min, max, step / 5)) {
        const bool major = std::abs(std::remainder(v, step)) < step * 1e-6;
        const qreal y = yOf(v);
        painter.drawLine(QPointF(tickLeft + (major ? 0 : majorLen - minorLen), y), QPointF(tickLeft + majorLen, y));
    }
    painter.setPen(QColor(20, 20, 20));
    for (const double v : majorTicks) {
        const qreal y = yOf(v);
        painter.drawText(QRectF(2, y - fm.height() / 2, labelRight - 2, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         InstrumentScale::label(v, decimals));
    }

    // Track and bar.
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(QRectF(trackLeft, top, trackWidth, length));
    // The bar runs from barOrigin to the value on either side: on -50..50 a value of -20 fills
    // downward from 0. qMin and abs keep the height positive.
    const qreal yOrigin = yOf(barOrigin());
    const qreal yValue = yOf(value());
    painter.fillRect(QRectF(trackLeft + 2, qMin(yOrigin, yValue), trackWidth - 3, std::abs(yValue - yOrigin)),
                     isEnabled() ? QColor(40, 90, 180) : QColor(170, 180, 200));

    auto pointer = [&](qreal y, const QColor &color) {
        QPainterPath path;
        path.moveTo(trackRight + 1, y);
        path.lineTo(trackRight + 1 + pointerSize, y - pointerSize * 0.6);
        path.lineTo(trackRight + 1 + pointerSize, y + pointerSize * 0.6);
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
    };
    // The peak is drawn before the value pointer, so the value pointer lies on top where the two
    // meet.
    if (isPeakVisible()) {
        const qreal yPeak = yOf(peakValue());
        painter.setPen(QPen(peakColor(), 2));
        painter.drawLine(QPointF(trackLeft, yPeak), QPointF(trackRight, yPeak));
        pointer(yPeak, peakColor());
    }
    pointer(yValue, needleColor());

    if (!unitText().isEmpty()) {
        painter.setPen(QColor(40, 40, 40));
        const QRectF unitBox(2, height() - unitHeight - 3, width() - 4, unitHeight);
        painter.drawText(unitBox, Qt::AlignCenter, fm.elidedText(unitText(), Qt::ElideRight, unitBox.width()));
    }
}
