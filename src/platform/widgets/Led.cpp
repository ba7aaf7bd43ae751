/*
 * PaintLed draws one lamp as a lens-shaded shape in its lit or dark colour. TLed keeps the colour,
 * dark colour, shape and state, and repaints only when one of them really changes. While disabled
 * it hands PaintLed the grey of UnknownStateColor for both colours.
 */
#include "Led.h"

#include <QPainter>
#include <QRadialGradient>

void PaintLed(QPainter &painter, const QRectF &box, const QColor &onColor, const QColor &offColor, bool on,
              TLedShape shape)
{
    QRectF r = box;
    // A round lamp takes a centred square of the shorter side: a 30 by 20 box gives a 20 by 20
    // circle.
    if (shape == TLedShape::Round) {
        const qreal side = qMin(box.width(), box.height());
        r = QRectF(0, 0, side, side);
        r.moveCenter(box.center());
    }
    if (r.width() < 2 || r.height() < 2)
        return;
    // Saved and restored so the caller's pen, brush and render hints are left as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = on ? onColor : offColor;
    // A highlight towards the upper left reads as a lens; a lit lamp glows brighter.
    QRadialGradient glow(r.center() - QPointF(r.width() * 0.12, r.height() * 0.12), qMax(r.width(), r.height()) * 0.7);
    glow.setColorAt(0, on ? base.lighter(170) : base.lighter(130));
    glow.setColorAt(1, base);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(glow);
    if (shape == TLedShape::Round)
        painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    else
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
}

QColor UnknownStateColor()
{
    return {150, 150, 150};
}

TLed::TLed(QWidget *parent)
    : QWidget(parent)
{
}

TLed::TLed(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
}

QColor TLed::offColor() const
{
    // An invalid colour means none was set; darker(300) gives a third of the brightness.
    return m_offColor.isValid() ? m_offColor : m_color.darker(300);
}

void TLed::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void TLed::setOffColor(const QColor &color)
{
    if (m_offColor == color)
        return;
    m_offColor = color;
    update();
}

void TLed::setShape(TLedShape shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    update();
}

void TLed::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
    Q_EMIT onChanged(on);
}

void TLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A disabled lamp is grey whatever its state: neither lit nor dark says what is not known.
    const bool enabled = isEnabled();
    PaintLed(painter, QRectF(rect()).adjusted(1, 1, -1, -1), enabled ? m_color : UnknownStateColor(),
             enabled ? offColor() : UnknownStateColor(), m_on && enabled, m_shape);
}
