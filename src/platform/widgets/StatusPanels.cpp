/*
 * Holds two status bar widgets. One is a label that emits clicked on a left-button release inside
 * itself. The other is a fixed-size LED that repaints only when its lit state changes and draws
 * through PaintLed.
 */
#include "StatusPanels.h"

#include "Led.h"

#include <QMouseEvent>
#include <QPainter>

TStatusPanel::TStatusPanel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(6, 0, 10, 0);
}

void TStatusPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the panel and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

TLedIndicator::TLedIndicator(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    // The LED is 18 by 18 pixels and is painted inset by 3 pixels on each side.
    setFixedSize(sizeHint());
}

void TLedIndicator::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void TLedIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Disabled, its state is not known: grey, neither lit nor dark.
    if (!isEnabled())
        PaintLed(painter, QRectF(rect()).adjusted(3, 3, -3, -3), UnknownStateColor(), UnknownStateColor(), false);
    else
        PaintLed(painter, QRectF(rect()).adjusted(3, 3, -3, -3), m_color, m_color.darker(260), m_on);
}
