/*
 * Paints a vertical scale that slides behind a fixed index. setValue and setSpan store the state
 * and ask for a repaint. paintEvent maps each scale value to a y pixel around the window's middle.
 * It then draws a shaded drum, ticks and labels clipped to the window, the red index line with its
 * arrow, and an optional unit caption below. Tick steps, tick positions and label texts come from
 * InstrumentScale.
 */
#include "SlidingScale.h"

#include "InstrumentScale.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

TSlidingScale::TSlidingScale(QWidget *parent)
    : QWidget(parent)
{
}

QSize TSlidingScale::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // Wide enough for a label like "-0000.0" plus the tick area, and five text lines tall.
    return {fm.horizontalAdvance(QStringLiteral("-0000.0")) + 30, fm.height() * 5};
}

void TSlidingScale::setValue(double value)
{
    // Non-finite values are ignored. An unchanged value neither repaints nor emits valueChanged.
    if (!std::isfinite(value) || value == m_value)
        return;
    m_value = value;
    update();
    Q_EMIT valueChanged(value);
}

void TSlidingScale::setSpan(double span)
{
    // Written as !(span > 0) so that NaN, which fails every comparison, is refused as well.
    if (!(span > 0) || !std::isfinite(span))
        return;
    m_span = span;
    update();
}

void TSlidingScale::setUnitText(const QString &text)
{
    m_unitText = text;
    update();
}

void TSlidingScale::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shade(frame.topLeft(), frame.bottomLeft());
    // Darker towards the edges, as a drum turning away from the eye.
    shade.setColorAt(0, QColor(200, 200, 196));
    shade.setColorAt(0.5, QColor(252, 252, 250));
    shade.setColorAt(1, QColor(200, 200, 196));
    painter.setPen(QColor(150, 150, 150));
    painter.setBrush(shade);
    painter.drawRect(frame);

    const QFontMetricsF fm(font());
    // The unit caption takes one text line plus 2 px at the bottom. The scale window is what
    // remains between 2 px margins.
    const qreal unitHeight = m_unitText.isEmpty() ? 0 : fm.height() + 2;
    const qreal top = 2, bottom = height() - 2 - unitHeight;
    const qreal length = bottom - top;
    if (length < 10)
        return;
    const qreal middle = top + length / 2;
    // Values above m_value go up. With value 50, span 100, length 200 and middle 102, v = 100
    // gives 102 - 0.5 * 200 = 2, which is the top edge.
    auto yOf = [&](double v) { return middle - (v - m_value) / m_span * length; };

    painter.save();
    painter.setClipRect(QRectF(1, top, width() - 2, length));
    // Aims at one major label per two text lines, held to 2..12. For example, length 236 with a 16
    // px line height gives 7.
    const int majors = qBound(2, int(length / (fm.height() * 2)), 12);
    const double step = InstrumentScale::niceStep(m_span, majors);
    const int decimals = InstrumentScale::labelDecimals(step);
    // Ticks a little beyond the window so labels half out of it still show their part.
    const double from = visibleMinimum() - step, to = visibleMaximum() + step;
    qreal labelWidth = 0;
    const QList<double> majorTicks = InstrumentScale::ticks(from, to, step);
    for (const double v : majorTicks)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(InstrumentScale::label(v, decimals)));
    // The labels are measured first, so the ticks can start just right of the widest one.
    const qreal tickLeft = 6 + labelWidth + 4;
    const QColor ink = isEnabled() ? QColor(20, 20, 20) : QColor(150, 150, 150);
    for (const double v : InstrumentScale::ticks(from, to, step / 5)) {
        // Minor ticks come every fifth of a step. A tick counts as major when it lies on a
        // multiple of step within a tiny tolerance, which absorbs rounding in the tick values.
        const bool major = std::abs(std::remainder(v, step)) < step * 1e-6;
        painter.setPen(major ? ink : QColor(110, 110, 110));
        const qreal y = yOf(v);
        painter.drawLine(QPointF(tickLeft, y), QPointF(tickLeft + (major ? 12 : 6), y));
    }
    painter.setPen(ink);
    for (const double v : majorTicks) {
        const qreal y = yOf(v);
        painter.drawText(QRectF(4, y - fm.height() / 2, labelWidth + 2, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         InstrumentScale::label(v, decimals));
    }
    painter.restore();

    // The index.
    const QColor index = isEnabled() ? QColor(220, 0, 0) : QColor(210, 160, 160);
    painter.setPen(QPen(index, 2));
    painter.drawLine(QPointF(2, middle), QPointF(width() - 2, middle));
    QPainterPath arrow;
    arrow.moveTo(width() - 3, middle);
    arrow.lineTo(width() - 13, middle - 6);
    arrow.lineTo(width() - 13, middle + 6);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(index);
    painter.drawPath(arrow);

    if (!m_unitText.isEmpty()) {
        painter.setPen(QColor(40, 40, 40));
        const QRectF unitBox(2, height() - unitHeight - 1, width() - 4, unitHeight);
        painter.drawText(unitBox, Qt::AlignCenter, fm.elidedText(m_unitText, Qt::ElideRight, unitBox.width()));
    }
}
