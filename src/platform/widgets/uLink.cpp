/*
 * Draws a QLabel as a link through the WindowText colour of its palette and an underlined font. It
 * swaps colour and cursor while hovered and turns a left press and release inside the label into
 * Click.
 */
#include "uLink.h"

#include "DesktopUrl.h"

#include <QMouseEvent>

TLink::TLink(QWidget *parent)
    : TLink(QString(), parent)
{
}

TLink::TLink(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setFontColor(QColor(0x00, 0x00, 0xFF));
    resize(50, sizeHint().height());
}

void TLink::setHoverColor(const QColor &color)
{
    m_hoverColor = color;
    if (m_hovered)
        setFontColor(color);
}

QColor TLink::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLink::setFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TLink::Click()
{
    if (m_url.isEmpty()) {
        emit clicked();
        return;
    }
    OpenDesktopUrl(QUrl::fromUserInput(m_url));
}

void TLink::enterEvent(QEnterEvent *event)
{
    if (!m_hovered) {
        m_hovered = true;
        // The colour and cursor from before hovering are saved here and restored in leaveEvent.
        // m_hovered keeps a repeated enter from overwriting them with the hover colour.
        PrevColor = fontColor();
        PrevCursor = cursor();
        setFontColor(m_hoverColor);
        setCursor(Qt::PointingHandCursor);
    }
    QLabel::enterEvent(event);
}

void TLink::leaveEvent(QEvent *event)
{
    if (m_hovered) {
        m_hovered = false;
        setFontColor(PrevColor);
        setCursor(PrevCursor);
    }
    QLabel::leaveEvent(event);
}

void TLink::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both press and release with the left button and the release inside the label,
    // so dragging out cancels it. Click runs only after the base handler.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Click();
}
