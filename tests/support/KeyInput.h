#pragma once
// The user's keyboard: key presses delivered to the focused widget as the platform delivers
// them, so event filters, the widget and its parents (up to its window) all take their turn.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Shows the window and gives it the keyboard, the focus in `field`.
inline void FocusField(QWidget *field)
{
    QWidget *window = field->window();
    if (!window->isVisible())
        window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

// One key press and its release at the widget that has the focus (else at `fallback`).
inline void PressKey(QWidget *fallback, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = {})
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : fallback, &release);
}

inline void PressTab(QWidget *fallback) { PressKey(fallback, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }
inline void PressShiftTab(QWidget *fallback)
{
    PressKey(fallback, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
}
inline void PressEscape(QWidget *fallback) { PressKey(fallback, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); }
inline void PressEnter(QWidget *fallback) { PressKey(fallback, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
inline void PressBackspace(QWidget *fallback)
{
    PressKey(fallback, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
}

// Each character typed as one key press.
inline void TypeText(QWidget *fallback, const QString &text)
{
    for (const QChar c : text) {
        const int code = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        PressKey(fallback, code, Qt::NoModifier, QString(c));
    }
}
