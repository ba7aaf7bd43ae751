/*
 * Each segment stands for an equal slice of the range, takes the colour of the band at its middle,
 * and is lit when litSegments counts it. The value is stored unclamped and is clamped only through
 * fraction.
 */
#include "LedBar.h"

#include "Led.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TLedBar::TLedBar(QWidget *parent)
    : QWidget(parent),
      m_sections{{50, QColor(0, 200, 0)}, {75, QColor(255, 220, 0)}, {100, QColor(255, 0, 0)}}
{
}

void TLedBar::setRange(double minimum, double maximum)
{
    InstrumentScale::normalizeRange(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    update();
}

void TLedBar::setSegmentCount(int count)
{
    m_segmentCount = std::clamp(count, 1, 200);
    update();
}

void TLedBar::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    updateGeometry();
    update();
}

void TLedBar::setSections(const QList<TScaleSection> &sections)
{
    m_sections = sections;
    update();
}

void TLedBar::setValue(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

int TLedBar::litSegments() const
{
    return litSegments(m_value, m_minimum, m_maximum, m_segmentCount);
}

int TLedBar::litSegments(double value, double minimum, double maximum, int segments)
{
    // Rounding lights a segment once the value reaches its middle. With 20 segments over 0..100
    // the middles are 2.5, 7.5, 12.5 and so on, so 12 gives 2.4 + 0.5, floored to 2, and 12.5
    // gives 3.
    return int(std::floor(InstrumentScale::fraction(value, minimum, maximum) * segments + 0.5));
}

QSize TLedBar::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(160, 16) : QSize(16, 160);
}

QSize TLedBar::minimumSizeHint() const
{
    // 3 pixels per segment along the bar.
    return m_orientation == Qt::Horizontal ? QSize(m_segmentCount * 3, 6) : QSize(6, m_segmentCount * 3);
}

void TLedBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(16, 16, 16));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const qreal length = (horizontal ? width() : height()) - 4;
    const qreal pitch = length / m_segmentCount;
    // The gap is a fifth of the pitch, at least 1 pixel, and is cut from each segment's far end.
    const qreal gap = qMax<qreal>(1, pitch * 0.2);
    // Disabled, the bar keeps its value in grey: a reading no longer current.
    const bool enabled = isEnabled();
    const int lit = litSegments();
    const double span = m_maximum - m_minimum;
    for (int i = 0; i < m_segmentCount; ++i) {
        const double middle = m_minimum + (i + 0.5) * span / m_segmentCount;
        // Where no band covers the middle, the segment is green.
        const QColor color = InstrumentScale::colorAt(m_sections, m_minimum, m_maximum, middle, QColor(0, 200, 0));
        QRectF box;
        if (horizontal)
            box = QRectF(2 + i * pitch, 2, pitch - gap, height() - 4);
        else
            box = QRectF(2, height() - 2 - (i + 1) * pitch + gap, width() - 4, pitch - gap);
        const QColor segment = enabled ? color : UnknownStateColor();
        // Unlit segments keep a faint trace of their colour.
        painter.fillRect(box, i < lit ? segment : segment.darker(450));
    }
}
