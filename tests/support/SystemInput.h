#pragma once
// The user's mouse and keyboard as a platform hands them to Qt: queued in Qt's window-system
// queue and routed only when the event loop takes them, as input made while the program waits
// for the drive comes (QTest's events skip that queue and go straight to a widget). For the
// offscreen platform; the real-input tests send X input instead.

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace SystemInput {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The widget's top-level window and the point of the widget in it and on the screen (the
// centre when local is null).
struct Place {
    QWindow *window = nullptr;
    QPointF local;
    QPointF global;
};

inline Place PlaceOf(const QWidget *widget, QPoint local = {})
{
    if (local.isNull())
        local = widget->rect().center();
    QWidget *top = widget->window();
    return {top->windowHandle(), QPointF(widget->mapTo(top, local)), QPointF(widget->mapToGlobal(local))};
}

inline void Button(const Place &at, QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button,
                   ulong timestamp = 0)
{
    if (timestamp == 0)
        QWindowSystemInterface::handleMouseEvent<Queued>(at.window, at.local, at.global, buttons, button, type);
    else
        QWindowSystemInterface::handleMouseEvent<Queued>(at.window, timestamp, at.local, at.global, buttons, button,
                                                         type);
}

// timestamp: the click's time as the platform stamps it, in milliseconds (0: now).
inline void Click(const QWidget *widget, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton,
                  ulong timestamp = 0)
{
    const Place at = PlaceOf(widget, local);
    Button(at, QEvent::MouseButtonPress, button, button, timestamp);
    Button(at, QEvent::MouseButtonRelease, Qt::NoButton, button, timestamp);
}

inline void DoubleClick(const QWidget *widget, QPoint local = {})
{
    Click(widget, local);
    Click(widget, local);
}

inline void MoveTo(const QWidget *widget, QPoint local = {})
{
    const Place at = PlaceOf(widget, local);
    Button(at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
}

// A key pressed and released in the window of widget (the window with the focus, as the
// platform sends it).
inline void KeyClick(const QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = {})
{
    QWindow *window = widget->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, modifiers, text);
}

// Hands what is queued to the program now, as its event loop would when it runs next.
inline void Flush()
{
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Input (or another window-system event) is queued and the event loop has not routed it yet.
inline bool Pending()
{
    return QWindowSystemInterface::windowSystemEventsQueued() > 0;
}

// A key going down in the window of widget and staying down until release(), at the latest
// until this goes, however the test ends: the program keeps track of a key that is down.
class KeyDown {
public:
    KeyDown(const QWidget *widget, int key, const QString &text = {})
        : m_window(widget->window()->windowHandle()), m_key(key), m_text(text)
    {
        send(QEvent::KeyPress, false);
    }
    ~KeyDown()
    {
        if (m_down) {
            release();
            Flush();
        }
    }
    KeyDown(const KeyDown &) = delete;
    KeyDown &operator=(const KeyDown &) = delete;

    // Again, as a key held down repeats.
    void repeat()
    {
        if (m_down)
            send(QEvent::KeyPress, true);
    }
    void release()
    {
        if (m_down)
            send(QEvent::KeyRelease, false);
        m_down = false;
    }

private:
    void send(QEvent::Type type, bool repeat)
    {
        QWindowSystemInterface::handleKeyEvent<Queued>(m_window, type, m_key, Qt::NoModifier, m_text, repeat);
    }

    QPointer<QWindow> m_window;
    int m_key;
    QString m_text;
    bool m_down = true;
};

} // namespace SystemInput
