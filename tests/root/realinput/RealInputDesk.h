#pragma once
// The program's windows shown on the real X server, and what a user points at in them.

#include "Menu2.h"
#include "Ribbon.h"
#include "TestSupport.h"
#include "XSession.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

// A session of the user's steps on the real X server (UserSession.h) waits for a few things one
// after the other (a window shown and given the keyboard, the input taken, a loop's rounds),
// each of which may take LoadedMachineWaitMs on a loaded machine: its limit covers several.
inline constexpr int RealInputSessionMs = 5 * LoadedMachineWaitMs;

// The X input sent so far has reached the program and its event loop has routed it: the
// program's own connection has read the server's events up to now, and they have been handled.
inline void RouteSentInput(XInput &x)
{
    x.sync();
    QGuiApplicationPrivate::platformIntegration()->sync();
    QCoreApplication::processEvents();
}

// Qt has the window active where the X server has the keyboard: keys sent now reach it.
inline bool HasTheKeyboard(XInput &x, const QWidget *window)
{
    return window && QApplication::activeWindow() == window && x.hasKeyboard(window);
}

// The wait for HasTheKeyboard. On a heavily loaded machine Qt was once left untold when the
// keyboard came back to a window (the X server's focus on it, Qt's active window none, a key to
// it dropped); after 2 s of that the test's hand takes the keyboard away and gives it back, as
// a user switching to another program and back would, and says so. Keep one per wait.
class KeyboardTold {
public:
    bool operator()(XInput &x, QWidget *window)
    {
        if (!window || !x.hasKeyboard(window)) {
            m_untold.invalidate();
            return false;
        }
        if (HasTheKeyboard(x, window)) {
            m_untold.invalidate();
            return true;
        }
        if (!m_untold.isValid()) {
            m_untold.start();
        } else if (m_untold.hasExpired(2000)) {
            m_untold.invalidate();
            std::cout << "the X server had the keyboard on " << window->metaObject()->className()
                      << " and Qt's active window was another for 2 s: the keyboard given again" << std::endl;
            x.keyboardAwayAndBack(window);
        }
        return false;
    }
    // As above, and the X server shows the window exposed over all the program's others: a
    // click anywhere on it reaches it too.
    bool onTop(XInput &x, QWidget *window)
    {
        if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
            return false;
        const bool told = (*this)(x, window);
        return told && TopmostProgramWindow(x) == window;
    }

private:
    QElapsedTimer m_untold;
};

// Shown, mapped by the window manager and active as Qt has it: ready for the user's mouse (the
// window manager may keep the keyboard where the user last typed or clicked).
inline bool ShowForInput(XInput &x, QWidget &window, bool keys = false)
{
    window.show();
    window.raise();
    window.activateWindow();
    KeyboardTold told;
    const auto name = [](const QWidget *w) { return w ? w->metaObject()->className() : "none"; };
    // Where the window stands with the X server and Qt: for the test's output.
    const auto standing = [&] {
        return std::string("the X server ") + (x.shows(&window) ? "shows it" : "does not show it") + ", its keyboard "
               + (x.hasKeyboard(&window) ? "on it" : "elsewhere") + ", on top " + name(TopmostProgramWindow(x))
               + ", Qt's active window " + name(QApplication::activeWindow());
    };
    // A window not yet exposed, or an activation that has gone unnoticed, for 5 s is raised and
    // asked for again, and the test says so and where the window stands. A window closed
    // meanwhile (by a later step of the test that ran inside this wait) ends it at once, and
    // says so: it would never become active.
    QElapsedTimer asked;
    asked.start();
    const auto askAgain = [&](const char *notYet) {
        if (!asked.hasExpired(5000))
            return;
        std::cout << name(&window) << " not " << notYet << " after 5 s (" << standing() << "): asked for again"
                  << std::endl;
        window.raise();
        window.activateWindow();
        // Sent now: Qt keeps the requests until its connection next flushes, and a window manager
        // that holds the window's map request unhandled is woken only by an event that comes.
        QGuiApplicationPrivate::platformIntegration()->sync();
        asked.start();
    };
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    const bool shown = WaitUntil([&] {
        if (!window.isVisible() || exposed())
            return true;
        askAgain("exposed");
        return false;
    });
    const bool ended = shown && WaitUntil([&] {
        if (!window.isVisible())
            return true;
        const bool ready = keys ? told(x, &window) : QApplication::activeWindow() == &window;
        if (!ready)
            askAgain("active");
        return ready;
    });
    if (!window.isVisible()) {
        std::cout << name(&window) << " closed while the test waited for it to become active" << std::endl;
        return false;
    }
    if (!ended) {
        std::cout << name(&window) << (shown ? " not active" : " not exposed") << " at the end of the wait ("
                  << standing() << "; the window manager: " << WindowManagerStanding().toStdString() << ")"
                  << std::endl;
        return false;
    }
    // Qt has the window where the X server has it: a point aimed at from its geometry lands there.
    // A loaded session tells Qt late where the manager put a window just shown (seen: 20 px off,
    // a click aimed at one ribbon button taken by the one below it).
    const auto placed = [&] {
        const std::optional<XInput::Framed> framed = x.framed(&window);
        return !framed || framed->client == QRect(window.mapToGlobal(QPoint()), window.size());
    };
    if (!WaitUntil(placed)) {
        const std::optional<XInput::Framed> framed = x.framed(&window);
        const QRect qt(window.mapToGlobal(QPoint()), window.size());
        std::cout << name(&window) << " placed by Qt at " << qt.x() << "," << qt.y() << " " << qt.width() << "x"
                  << qt.height() << ", by the X server at " << framed->client.x() << "," << framed->client.y() << " "
                  << framed->client.width() << "x" << framed->client.height() << std::endl;
        return false;
    }
    return true;
}

// As ShowForInput, and Qt has it active where the X server has the keyboard: keys sent now
// reach it (after a dialog closes the window manager hands the focus back when it gets to it).
inline bool ShowForKeys(XInput &x, QWidget &window)
{
    return ShowForInput(x, window, true);
}

// As ShowForInput, and a click at this point of the screen reaches the window: no frame of a
// window just closed, which the manager takes away in its own time, is left over it there.
inline bool ShowForInputAt(XInput &x, QWidget &window, QPoint global)
{
    return ShowForInput(x, window) && WaitUntil([&] { return ProgramWindowAt(x, global) == &window; });
}

// A ribbon's button of a command, its tab brought to the front as the user would.
inline QToolButton *RibbonButtonOf(TRibbon &ribbon, QAction *action)
{
    EXPECT_NE(action, nullptr);
    if (!action)
        return nullptr;
    const QList<QToolButton *> buttons = ribbon.buttonsOf(action);
    EXPECT_FALSE(buttons.isEmpty()) << action->text().toStdString();
    if (buttons.isEmpty())
        return nullptr;
    for (int i = 0; i < ribbon.count(); ++i) {
        if (ribbon.tab(i)->isAncestorOf(buttons.first()))
            ribbon.setCurrentIndex(i);
    }
    return buttons.first();
}

// The main window's button of a command: on its toolbar, or on the ribbon.
inline QToolButton *RibbonButtonOf(TMainForm &main, QAction *action)
{
    if (auto *button = action ? qobject_cast<QToolButton *>(main.NetworkBar->widgetForAction(action)) : nullptr)
        return button;
    return RibbonButtonOf(*main.RibbonMenu, action);
}

// Every visible top-level window of the program but these.
inline QWidgetList OtherVisibleWindows(const QWidgetList &expected)
{
    QWidgetList others;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !expected.contains(w))
            others.append(w);
    }
    return others;
}

// The X server shows the widget as it is drawn now: painted there, and nothing covers it.
inline bool ShownAsDrawn(QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget *window = widget->window();
    const QPoint at = widget->mapToGlobal(QPoint());
    const QImage drawn = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
    const QImage shown = widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
    return drawn.convertToFormat(QImage::Format_RGB32) == shown.convertToFormat(QImage::Format_RGB32);
}

// For as long as it lives, a double-click may take as long as a busy machine makes it: the
// test's hand sends the second press once the window manager has let the first click go, and
// the server stamps it then, which can be past the desktop's double-click time.
class DoubleClickTimeOfABusyMachine {
public:
    DoubleClickTimeOfABusyMachine() : m_before(QGuiApplication::styleHints()->mouseDoubleClickInterval())
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000);
    }
    ~DoubleClickTimeOfABusyMachine() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_before); }
    DoubleClickTimeOfABusyMachine(const DoubleClickTimeOfABusyMachine &) = delete;
    DoubleClickTimeOfABusyMachine &operator=(const DoubleClickTimeOfABusyMachine &) = delete;

private:
    int m_before;
};

// With K730_SCREENSHOTS=<folder>, the whole X screen is saved there as `file` for a person to look at.
inline void SaveScreenshot(const QString &file)
{
    if (!qEnvironmentVariableIsEmpty("K730_SCREENSHOTS"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("K730_SCREENSHOTS") + '/' + file);
}

// While this lives, the X server's input as it reaches the program's windows, counted once where
// the window system hands it to a window (Qt then passes it on to the widgets): the presses of
// `key` and which of them the X server repeated, the left button's presses and the moves made
// with it down, and whether the input so far is whole.
class InputArrivals : public QObject {
public:
    explicit InputArrivals(int key = 0) : m_key(key) { qApp->installEventFilter(this); }
    ~InputArrivals() override { qApp->removeEventFilter(this); }
    InputArrivals(const InputArrivals &) = delete;
    InputArrivals &operator=(const InputArrivals &) = delete;

    int presses() const { return m_presses; }
    int repeats() const { return m_repeats; }
    // The key reached the program, also as a shortcut (which comes as its override alone).
    int arrivals() const { return m_presses + m_overrides; }
    int buttonPresses() const { return m_buttonPresses; }
    int dragMoves() const { return m_dragMoves; }
    // A key or button pressed, and every button pressed let go.
    bool whole() const { return m_pressed && m_buttonsDown == 0; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto key = [event] { return static_cast<QKeyEvent *>(event)->key(); };
        m_overrides += event->type() == QEvent::ShortcutOverride && m_key && key() == m_key ? 1 : 0;
        if (!watched->isWindowType() || !event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            m_pressed = true;
            if (m_key && key() == m_key) {
                ++m_presses;
                m_repeats += static_cast<QKeyEvent *>(event)->isAutoRepeat() ? 1 : 0;
            }
            break;
        case QEvent::MouseButtonPress:
            m_pressed = true;
            ++m_buttonsDown;
            m_buttonPresses += static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton ? 1 : 0;
            break;
        case QEvent::MouseButtonRelease:
            --m_buttonsDown;
            break;
        case QEvent::MouseMove:
            m_dragMoves += static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton ? 1 : 0;
            break;
        default:
            break;
        }
        return false;
    }

private:
    int m_key;
    bool m_pressed = false;
    int m_buttonsDown = 0;
    int m_presses = 0;
    int m_repeats = 0;
    int m_overrides = 0;
    int m_buttonPresses = 0;
    int m_dragMoves = 0;
};

// A window of the program as the test names it: a message box by its text, a drop-down or menu
// as a popup, another window by its title (its class when it has none).
inline QString WindowName(const QWidget *window)
{
    if (!window)
        return QStringLiteral("none");
    if (const auto *box = qobject_cast<const QMessageBox *>(window))
        return QStringLiteral("message: ") + box->text();
    if (window->windowType() == Qt::Popup)
        return QStringLiteral("popup ") + QString::fromLatin1(window->metaObject()->className());
    return window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                           : window->windowTitle();
}

// While this lives: per key or mouse button the user pressed, the program's window the X server
// handed it to (a shortcut's key, which comes as the shortcut alone, by the window of what it
// runs), and the program's windows that closed, each in order. What took the input and what it
// closed, for the test to check and for a failure to tell.
class InputTakers : public QObject {
public:
    InputTakers() { qApp->installEventFilter(this); }
    ~InputTakers() override { qApp->removeEventFilter(this); }
    InputTakers(const InputTakers &) = delete;
    InputTakers &operator=(const InputTakers &) = delete;

    QStringList took;
    QList<const QWidget *> tookBy; // the same windows, to compare (never to use: one may be gone)
    QStringList closed;

    std::string text() const
    {
        return ("input taken by: " + (took.isEmpty() ? QStringLiteral("no window") : took.join(QStringLiteral(", ")))
                + "; closed: " + (closed.isEmpty() ? QStringLiteral("no window") : closed.join(QStringLiteral(", "))))
            .toStdString();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (watched->isWindowType() && event->spontaneous()
                && !(event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->isAutoRepeat())) {
                const QWidget *window = WidgetOf(static_cast<QWindow *>(watched));
                took.append(WindowName(window));
                tookBy.append(window);
            }
            break;
        case QEvent::Shortcut:
            if (QWidget *widget = ShortcutWindow(watched)) {
                took.append(WindowName(widget) + QStringLiteral(" (shortcut)"));
                tookBy.append(widget);
            }
            break;
        case QEvent::Hide:
            if (watched->isWidgetType() && !event->spontaneous()) {
                const auto *widget = static_cast<QWidget *>(watched);
                if (widget->isWindow() && widget->windowType() != Qt::ToolTip)
                    closed.append(WindowName(widget));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static const QWidget *WidgetOf(const QWindow *window)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window)
                return widget;
        }
        return nullptr;
    }
    static QWidget *ShortcutWindow(QObject *receiver)
    {
        if (receiver->isWidgetType())
            return static_cast<QWidget *>(receiver)->window();
        if (auto *action = qobject_cast<QAction *>(receiver)) {
            if (auto *parent = qobject_cast<QWidget *>(action->parent()))
                return parent->window();
        }
        return nullptr;
    }
};

// While this lives: the key and focus events the X server hands the program's connection, in
// order, each with the window it went to and the window Qt had the keyboard at then. Whether a
// key reached the program at all, and before or after a change of focus: for a failure to tell.
class XEventTrail : public QAbstractNativeEventFilter {
public:
    explicit XEventTrail(XInput &input) : m_input(input)
    {
        m_since.start();
        qApp->installNativeEventFilter(this);
    }
    ~XEventTrail() override { qApp->removeNativeEventFilter(this); }
    XEventTrail(const XEventTrail &) = delete;
    XEventTrail &operator=(const XEventTrail &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const int type = static_cast<const xcb_generic_event_t *>(message)->response_type & ~0x80;
        QString seen;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = static_cast<const xcb_key_press_event_t *>(message);
            seen = QStringLiteral("%1 %2 at %3").arg(m_input.keyName(key->detail), type == XCB_KEY_PRESS ? "down" : "up",
                                                     Name(key->event));
        } else if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            static const char *const modes[] = {"normal", "grab", "ungrab", "while grabbed"};
            static const char *const details[] = {"ancestor", "virtual", "inferior", "nonlinear", "nonlinear virtual",
                                                  "pointer", "pointer root", "none"};
            const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
            seen = QStringLiteral("focus %1 %2 (%3, %4)")
                       .arg(type == XCB_FOCUS_IN ? "in at" : "out of", Name(focus->event),
                            focus->mode < 4 ? modes[focus->mode] : "?", focus->detail < 8 ? details[focus->detail] : "?");
        } else {
            return false;
        }
        const QWindow *keyboard = QGuiApplication::focusWindow();
        m_events.append(QStringLiteral("%1 ms: %2 (Qt's keyboard at %3)")
                            .arg(m_since.elapsed())
                            .arg(seen, keyboard ? Name(keyboard->winId()) : QStringLiteral("none")));
        // The latest events tell; a long test would otherwise fill its output with them.
        if (m_events.size() > 80)
            m_events.removeFirst();
        return false;
    }

    std::string text() const
    {
        return "X events: " + (m_events.isEmpty() ? QStringLiteral("none") : m_events.join(QStringLiteral("; "))).toStdString();
    }

private:
    // A program's window by its X id, as WindowName names it.
    static QString Name(WId id)
    {
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            if (window->internalWinId() == id)
                return WindowName(window);
        }
        return QStringLiteral("window 0x%1").arg(id, 0, 16);
    }

    XInput &m_input;
    QElapsedTimer m_since;
    QStringList m_events;
};

// The user's hand: step(hand, n) for n = 0, 1, ... once every intervalMs, from a thread of its
// own on a connection of its own to the X server, at the hand's own pace whatever the program's
// event loop does meanwhile (a timer of the program's would be slowed with it on a starved
// processor). A step that comes late is made at once; each step waits until the server has it.
class UserHand {
public:
    UserHand(int intervalMs, std::function<void(XInput &hand, int n)> step)
        : m_thread([this, intervalMs, step] {
              XInput hand;
              const auto start = std::chrono::steady_clock::now();
              while (!m_stop) {
                  const int next = m_steps;
                  std::this_thread::sleep_until(start + std::chrono::milliseconds((next + 1) * intervalMs));
                  if (m_stop)
                      break;
                  step(hand, next);
                  hand.sync();
                  ++m_steps;
              }
          })
    {
    }
    ~UserHand() { stop(); }
    UserHand(const UserHand &) = delete;
    UserHand &operator=(const UserHand &) = delete;
    // No step after this returns.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int steps() const { return m_steps; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_steps{0};
    std::thread m_thread;
};
