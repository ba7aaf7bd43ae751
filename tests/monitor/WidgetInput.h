#pragma once
// The user's mouse on a widget, sent as events so that the widget's own handling runs.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A press and release of the left button in the middle of the widget, as a user clicks.
inline void ClickWidget(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
