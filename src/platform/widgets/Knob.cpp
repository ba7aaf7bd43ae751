/*
 * Keeps a value clamped to the range and maps it to a pointer angle with angleForValue, which
 * painting also uses. Every user change (drag, keys, wheel) goes through editTo, so setValue emits
 * valueChanged first and valueEdited follows only when the value really moved. A drag is state
 * shared by the mouse handlers: press records the mouse angle in m_lastAngle, each move turns the
 * value by the angle since then, and release ends it, so the value never follows the absolute
 * mouse position.
 */
#include "Knob.h"

#include "InstrumentScale.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

TKnob::TKnob(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::WheelFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TKnob::setRange(double minimum, double maximum)
{
    // Normalize first, then clamp again through setValue: a value of 80 with a new range of 0..50
    // becomes 50 and emits valueChanged. The update covers the case where the value is unchanged
    // but its angle moved.
    InstrumentScale::normalizeRange(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    setValue(m_value);
    update();
}

void TKnob::setSingleStep(double step)
{
    // A zero, negative or non-finite step is ignored and the old step is kept.
    if (step > 0 && std::isfinite(step))
        m_singleStep = step;
}

void TKnob::setPageStep(double step)
{
    if (step > 0 && std::isfinite(step))
        m_pageStep = step;
}

void TKnob::setStartAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    m_startAngle = degrees;
    update();
}

void TKnob::setSweepAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // The 1 degree floor keeps the division in turnedValue away from zero; 720 becomes 360.
    m_sweepAngle = std::clamp(degrees, 1.0, 360.0);
    update();
}

void TKnob::setTickCount(int count)
{
    m_tickCount = std::clamp(count, 0, 200);
    update();
}

void TKnob::setValue(double value)
{
    value = InstrumentScale::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    update();
    Q_EMIT valueChanged(value);
}

double TKnob::angleForValue(double value) const
{
    return angleForValue(value, m_minimum, m_maximum, m_startAngle, m_sweepAngle);
}

double TKnob::angleForValue(double value, double minimum, double maximum, double startAngle, double sweepAngle)
{
    // With the defaults (0..100, start 245, sweep 280), 0 gives 245, 50 gives 105 and 100 gives
    // -35, turning clockwise as the value rises.
    return startAngle - sweepAngle * InstrumentScale::fraction(value, minimum, maximum);
}

double TKnob::turnedValue(double value, double fromAngle, double toAngle, double minimum, double maximum,
                          double sweepAngle)
{
    // Clockwise is a falling QPainter angle; the remainder picks the shorter way round.
    const double clockwise = std::remainder(fromAngle - toAngle, 360.0);
    // Catches zero, negative and NaN sweeps passed to this static form.
    if (!(sweepAngle > 0))
        return InstrumentScale::clamp(value, minimum, maximum);
    // From 10 to 350 degrees the remainder of -340 is 20, which is clockwise, so with the defaults
    // the value rises by 20/280 of 100, about 7.1.
    return InstrumentScale::clamp(value + clockwise / sweepAngle * (maximum - minimum), minimum, maximum);
}

double TKnob::mouseAngle(const QPointF &position) const
{
    const QPointF d = position - QRectF(rect()).center();
    // Screen y grows downward, so it is negated to count counter-clockwise from three o'clock; the
    // result lies in -180..180.
    return qRadiansToDegrees(std::atan2(-d.y(), d.x()));
}

void TKnob::editTo(double value)
{
    const double before = m_value;
    setValue(value);
    // Nothing is emitted when clamping left the value where it was, as when stepping up at the
    // maximum.
    if (m_value != before)
        Q_EMIT valueEdited(m_value);
}

void TKnob::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Only the angle is taken; the value stays put until the mouse moves.
    m_lastAngle = mouseAngle(event->position());
    update();
    Q_EMIT sliderPressed();
}

void TKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Near the centre the angle swings wildly for a small movement.
    const QPointF d = event->position() - QRectF(rect()).center();
    // Within 4 pixels of the centre the move is dropped without updating m_lastAngle, so the next
    // move outside turns from the last usable angle.
    if (std::hypot(d.x(), d.y()) < 4)
        return;
    const double angle = mouseAngle(event->position());
    const double before = m_value;
    editTo(turnedValue(m_value, m_lastAngle, angle, m_minimum, m_maximum, m_sweepAngle));
    // Taken even when the value is held at an end, so turning back lowers the value at once.
    m_lastAngle = angle;
    if (m_value != before)
        Q_EMIT sliderMoved(m_value);
}

void TKnob::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    update();
    Q_EMIT sliderReleased();
    Q_EMIT editingFinished();
}

void TKnob::wheelEvent(QWheelEvent *event)
{
    // 120 units make one notch. Integer division drops partial deltas, so a smaller delta is
    // ignored and left to the parent, and 240 gives two single steps.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    editTo(m_value + notches * m_singleStep);
    Q_EMIT editingFinished();
    event->accept();
}

void TKnob::keyPressEvent(QKeyEvent *event)
{
    double target = m_value;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        target += m_singleStep;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        target -= m_singleStep;
        break;
    case Qt::Key_PageUp:
        target += m_pageStep;
        break;
    case Qt::Key_PageDown:
        target -= m_pageStep;
        break;
    case Qt::Key_Home:
        target = m_minimum;
        break;
    case Qt::Key_End:
        target = m_maximum;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    editTo(target);
    Q_EMIT editingFinished();
    event->accept();
}

void TKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller side less a 2 pixel margin; below 12 nothing is drawn.
    const qreal side = qMin(width(), height()) - 2;
    if (side < 12)
        return;
    const QPointF c = QRectF(rect()).center();
    const qreal outer = side / 2;
    const qreal body = outer * 0.74;
    auto polar = [&](double degrees, qreal radius) {
        const double a = qDegreesToRadians(degrees);
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };

    // Ticks round the knob, and the travel as an arc under them.
    const QColor ink = isEnabled() ? QColor(50, 50, 50) : QColor(160, 160, 160);
    painter.setPen(QPen(ink, qMax<qreal>(1, side * 0.015)));
    const qreal arcR = outer * 0.86;
    // QPainter arcs take sixteenths of a degree; a negative span runs clockwise, matching the
    // travel.
    painter.drawArc(QRectF(c.x() - arcR, c.y() - arcR, 2 * arcR, 2 * arcR), int(m_startAngle * 16),
                    int(-m_sweepAngle * 16));
    if (m_tickCount >= 2)
        for (int i = 0; i < m_tickCount; ++i) {
            // Ticks split the sweep evenly with both ends included: 11 ticks over 280 degrees fall
            // every 28 degrees, and the end ticks reach the outer edge.
            const double a = m_startAngle - m_sweepAngle * i / (m_tickCount - 1);
            const bool end = i == 0 || i == m_tickCount - 1;
            painter.drawLine(polar(a, arcR), polar(a, outer * (end ? 1.0 : 0.95)));
        }

    // Body with a light from the upper left, and a pointer groove.
    QRadialGradient shade(c - QPointF(body * 0.35, body * 0.35), body * 1.4);
    shade.setColorAt(0, isEnabled() ? QColor(120, 120, 125) : QColor(200, 200, 200));
    shade.setColorAt(1, isEnabled() ? QColor(30, 30, 35) : QColor(150, 150, 150));
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(shade);
    painter.drawEllipse(c, body, body);
    const double a = angleForValue(m_value);
    painter.setPen(QPen(isEnabled() ? QColor(255, 255, 255) : QColor(220, 220, 220), qMax<qreal>(2, side * 0.04),
                        Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(polar(a, body * 0.25), polar(a, body * 0.9));

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, body + 2, body + 2);
    }
}
