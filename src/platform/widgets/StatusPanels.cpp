#include "StatusPanels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

TStatusPanel::TStatusPanel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(6, 0, 10, 0);
}

void TStatusPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

TLedIndicator::TLedIndicator(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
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
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QColor base = m_on ? m_color : m_color.darker(260);
    QRadialGradient glow(box.center() - QPointF(2, 2), box.width() * 0.7);
    glow.setColorAt(0, m_on ? base.lighter(170) : base.lighter(130));
    glow.setColorAt(1, base);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(glow);
    painter.drawEllipse(box);
}
