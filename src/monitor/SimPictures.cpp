/*
 * Draws two hand-painted widgets with QPainter: a checkable rocker switch and a motor picture. The
 * switch's shading and shadowed half follow its checked state. The motor's fan angle moves one
 * step for each advanceFan() call, but only while it is turning. Neither widget owns a timer, so
 * the caller decides how often the fan steps. Each state change calls update(), so the next paint
 * shows it. The motor scales a fixed 260 by 170 drawing into whatever size its layout gives it.
 */
#include "SimPictures.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

TRockerSwitch::TRockerSwitch(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// sizeHint depends on m_large, so updateGeometry makes layouts ask for the size again; update
// repaints with the other colour and line widths.
void TRockerSwitch::setLarge(bool large)
{
    m_large = large;
    updateGeometry();
    update();
}

// The width is the rocker, an 8 px gap, the caption's advance and 4 px spare. For example, a small
// switch with a 30 px caption asks for 26 + 8 + 30 + 4 = 68 px. The height is at least 40 px (70
// px when large), or the font height plus 4.
QSize TRockerSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int rocker = m_large ? 46 : 26;
    return {rocker + 8 + metrics.horizontalAdvance(text()) + 4, std::max(m_large ? 70 : 40, metrics.height() + 4)};
}

void TRockerSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the same rocker width as sizeHint, so the caption drawn at w + 10 starts just past the
    // bezel. The height follows the widget's actual height, not the hint.
    const double w = m_large ? 46 : 26;
    const double h = height() - 4.0;
    const QRectF body(2, 2, w, h);
    // The bezel.
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(body, 5, 5);
    // The rocker: the pressed half is darker and lower.
    const bool on = isChecked();
    // The rocker sits 4 px inside the bezel on every side.
    const QRectF rocker = body.adjusted(4, 4, -4, -4);
    const QColor colour = m_large ? QColor(200, 30, 30) : QColor(90, 90, 90);
    const QRectF upper(rocker.left(), rocker.top(), rocker.width(), rocker.height() / 2);
    const QRectF lower(rocker.left(), rocker.center().y(), rocker.width(), rocker.height() / 2);
    QLinearGradient light(rocker.topLeft(), rocker.bottomLeft());
    // When checked, the gradient runs flatter (lighter by 100 and 90 instead of 150 and 120), so
    // the pressed rocker looks less raised.
    light.setColorAt(0, colour.lighter(on ? 100 : 150));
    light.setColorAt(0.5, colour.lighter(on ? 90 : 120));
    light.setColorAt(1, colour.darker(on ? 110 : 160));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(rocker, 3, 3);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow goes on the "I" half while on and on the "O" half while off.
    p.drawRect(on ? upper : lower);
    // "I" and "O" marks.
    p.setPen(QPen(Qt::white, m_large ? 2.5 : 1.5));
    // The mark's half-length is 22% of the rocker width. For a small switch that is (26 - 8) *
    // 0.22 ≈ 4 px.
    const double mark = rocker.width() * 0.22;
    const QPointF i = upper.center();
    p.drawLine(QPointF(i.x(), i.y() - mark), QPointF(i.x(), i.y() + mark));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lower.center(), mark * 0.8, mark);
    // The lamp in the main switch shows power.
    if (m_large && on) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 100, 120));
        p.drawRoundedRect(rocker, 3, 3);
    }
    // The widget takes strong focus, so the dotted ring shows which switch Space would toggle.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().highlight().color(), 1.5, Qt::DotLine));
        p.drawRoundedRect(body.adjusted(-1, -1, 1, 1), 6, 6);
    }
    p.setPen(palette().windowText().color());
    p.drawText(QRectF(w + 10, 0, width() - w - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

TMotorPicture::TMotorPicture(QWidget *parent) : QWidget(parent) {}

void TMotorPicture::setTurning(bool turning)
{
    // An unchanged state returns early, so repeated calls do not repaint.
    if (m_turning == turning)
        return;
    m_turning = turning;
    update();
}

void TMotorPicture::advanceFan()
{
    // A stopped motor ignores steps, so its fan stays at the angle where it stopped.
    if (!m_turning)
        return;
    // Six blades: a step of 20 degrees looks like steady turning at 20 steps a second.
    m_fanAngle = std::fmod(m_fanAngle + 20, 360);
    update();
}

void TMotorPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio keeps the drawing's proportions. In a 520 by 170 widget the scale is
    // min(2, 1) = 1, and the drawing is centred with (520 - 260) / 2 = 130 px on each side.
    const double scale = std::min(width() / 260.0, height() / 170.0);
    p.translate((width() - 260 * scale) / 2, (height() - 170 * scale) / 2);
    p.scale(scale, scale);

    // The frame turns green while running, so state shows even when the fan is hidden by the
    // grille.
    const QColor frame = m_turning ? QColor(40, 120, 70) : QColor(70, 90, 120);
    // Feet.
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(70, 140, 30, 14));
    p.drawRect(QRectF(170, 140, 30, 14));
    p.drawRect(QRectF(55, 152, 160, 8));
    // Fan cover at the back (left).
    QLinearGradient coverShade(0, 40, 0, 140);
    coverShade.setColorAt(0, frame.lighter(140));
    coverShade.setColorAt(1, frame.darker(140));
    p.setBrush(coverShade);
    p.drawRoundedRect(QRectF(20, 42, 36, 96), 10, 10);
    // The body with its ribs.
    QLinearGradient body(0, 34, 0, 146);
    body.setColorAt(0, frame.lighter(150));
    body.setColorAt(0.45, frame);
    body.setColorAt(1, frame.darker(160));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(50, 34, 150, 112), 14, 14);
    p.setPen(QPen(frame.darker(180), 1.2));
    for (int y = 46; y <= 134; y += 11)
        p.drawLine(QPointF(60, y), QPointF(190, y));
    // Terminal box on top.
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(frame.darker(120));
    p.drawRoundedRect(QRectF(105, 14, 48, 24), 3, 3);
    // Front shield and shaft (right).
    p.setBrush(frame.darker(110));
    p.drawRoundedRect(QRectF(196, 48, 16, 84), 6, 6);
    QLinearGradient shaft(0, 80, 0, 100);
    shaft.setColorAt(0, QColor(230, 230, 230));
    shaft.setColorAt(1, QColor(120, 120, 120));
    p.setBrush(shaft);
    p.drawRect(QRectF(212, 81, 38, 18));
    // The key on the shaft turns with it.
    const double key = std::sin(qDegreesToRadians(m_fanAngle * 3));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(226, 90 + key * 7 - 2, 14, 4));

    // The fan, seen through the grille: an end view drawn beside the cover.
    const QPointF hub(38, 90);
    p.save();
    // The clip keeps the blades inside the cover opening. The save/restore pair undoes the clip,
    // translation and rotation before the grille is drawn.
    p.setClipRect(QRectF(22, 46, 32, 88));
    p.translate(hub);
    p.rotate(m_fanAngle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230, 200));
    // Each blade is drawn in the frame left by the previous rotation, so six turns of 60 degrees
    // space them evenly around the hub.
    for (int blade = 0; blade < 6; ++blade) {
        QPainterPath path;
        path.moveTo(0, 0);
        path.cubicTo(10, -6, 30, -4, 40, 6);
        path.cubicTo(28, 8, 12, 8, 0, 0);
        p.drawPath(path);
        p.rotate(60);
    }
    p.restore();
    p.setPen(QPen(QColor(20, 20, 20, 160), 2));
    // Draws bars at x = 26, 32, 38, 44 and 50 over the fan, as the grille.
    for (int x = 26; x <= 52; x += 6)
        p.drawLine(QPointF(x, 48), QPointF(x, 132));
}
