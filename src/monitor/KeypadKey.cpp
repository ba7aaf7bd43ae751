/*
 * Paints the keypad's parts itself. TKeypadKey draws a button as a shadowed, gradient-filled
 * rounded key carrying either its caption or a triangle. TKeypadFace paints the dark panel behind
 * the controls, and LampWithCaption puts a lamp beside a label. The keys keep QAbstractButton's
 * press, focus and enabled handling; painting only reads isDown, isEnabled and hasFocus to choose
 * colours, offsets and the focus frame.
 */
#include "KeypadKey.h"

#include "Led.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

TKeypadKey::TKeypadKey(const QString &caption, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

// Delegates to the caption constructor with an empty text, so font, focus policy and cursor are
// set the same way for both kinds; the arrow then takes the caption's place when painted.
TKeypadKey::TKeypadKey(Arrow arrow, const QColor &color, QWidget *parent) : TKeypadKey(QString(), color, parent)
{
    m_arrow = arrow;
}

QSize TKeypadKey::sizeHint() const
{
    // Arrow keys get a fixed 44 x 30. Caption keys are 46 high and at least 76 wide: a caption 60
    // pixels wide gives 60 + 28 = 88, so 88 x 46.
    if (m_arrow != Arrow::None)
        return {44, 30};
    const QFontMetrics metrics(font());
    return {std::max(76, metrics.horizontalAdvance(text()) + 28), 46};
}

QSize TKeypadKey::minimumSizeHint() const
{
    // Giving the preferred size as the minimum too keeps a layout from squeezing a key below the
    // width its caption needs.
    return sizeHint();
}

void TKeypadKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is inset 1.5 on three sides but 3.5 at the bottom, leaving room for the shadow
    // drawn 2 pixels lower.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -3.5);
    const bool down = isDown();
    QColor face = isEnabled() ? m_color : QColor(120, 120, 120);
    if (down)
        face = face.darker(130);
    // A short shadow under the key; a pressed key sits lower on it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(box.translated(0, 2), 7, 7);
    const QRectF top = down ? box.translated(0, 1.5) : box;
    QLinearGradient gradient(top.topLeft(), top.bottomLeft());
    gradient.setColorAt(0, face.lighter(135));
    gradient.setColorAt(1, face.darker(115));
    p.setBrush(gradient);
    p.setPen(QPen(face.darker(170), 1));
    p.drawRoundedRect(top, 7, 7);

    // The ink follows the face's lightness so the caption stays readable: a face lighter than 150
    // gets black, a darker one white. A disabled key always gets light grey on its grey face.
    const QColor ink = isEnabled() ? (face.lightness() > 150 ? Qt::black : Qt::white) : QColor(200, 200, 200);
    if (m_arrow != Arrow::None) {
        const QPointF c = top.center();
        // The triangle's half-size is 28% of the key's shorter side. Its tip lies that far from
        // the centre and its base 0.7 of that on the other side, so the arrow sits slightly
        // off-centre towards its base.
        const double s = std::min(top.width(), top.height()) * 0.28;
        QPainterPath triangle;
        if (m_arrow == Arrow::Up) {
            triangle.moveTo(c.x(), c.y() - s);
            triangle.lineTo(c.x() + s, c.y() + s * 0.7);
            triangle.lineTo(c.x() - s, c.y() + s * 0.7);
        } else {
            triangle.moveTo(c.x(), c.y() + s);
            triangle.lineTo(c.x() + s, c.y() - s * 0.7);
            triangle.lineTo(c.x() - s, c.y() - s * 0.7);
        }
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(triangle);
    } else {
        p.setPen(ink);
        p.drawText(top, Qt::AlignCenter, text());
    }
    // The dotted frame sits 3 pixels inside the face and follows it down when pressed, so focus
    // shows on the key, not on the shadow.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 220, 80), 1.5, Qt::DotLine));
        p.drawRoundedRect(top.adjusted(3, 3, -3, -3), 5, 5);
    }
}

TKeypadFace::TKeypadFace(QWidget *parent) : QWidget(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    // Readings greyed while the link is lost are plainly not current.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    setPalette(palette);
}

void TKeypadFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(72, 78, 86));
    gradient.setColorAt(1, QColor(44, 48, 54));
    p.setPen(QPen(QColor(24, 26, 30), 2));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

QWidget *LampWithCaption(TLed *led, const QString &caption, QWidget *parent, int size)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // The lamp is fixed to size x size before it goes into the row, overriding whatever size hint
    // it has.
    led->setFixedSize(size, size);
    row->addWidget(led);
    row->addWidget(new QLabel(caption, box));
    // The stretch keeps lamp and caption packed at the left when the box is given more width.
    row->addStretch();
    return box;
}
