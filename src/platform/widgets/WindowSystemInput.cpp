#include "WindowSystemInput.h"

#include "WaitEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <deque>
#include <memory>

namespace {

using WindowSystem = QWindowSystemInterfacePrivate;
using SystemEvent = WindowSystem::WindowSystemEvent;

// A copy of the kinds of input that are held; null for the others, which go on at once.
std::unique_ptr<SystemEvent> CopyOfInput(const SystemEvent *event)
{
    switch (event->type) {
    case WindowSystem::Mouse:
        return std::make_unique<WindowSystem::MouseEvent>(*static_cast<const WindowSystem::MouseEvent *>(event));
    case WindowSystem::Wheel:
        return std::make_unique<WindowSystem::WheelEvent>(*static_cast<const WindowSystem::WheelEvent *>(event));
    case WindowSystem::Key:
        return std::make_unique<WindowSystem::KeyEvent>(*static_cast<const WindowSystem::KeyEvent *>(event));
    case WindowSystem::Enter:
        return std::make_unique<WindowSystem::EnterEvent>(*static_cast<const WindowSystem::EnterEvent *>(event));
    case WindowSystem::Leave:
        return std::make_unique<WindowSystem::LeaveEvent>(*static_cast<const WindowSystem::LeaveEvent *>(event));
    case WindowSystem::Close:
        return std::make_unique<WindowSystem::CloseEvent>(*static_cast<const WindowSystem::CloseEvent *>(event));
    default:
        return nullptr;
    }
}

QWindow *Shown(QWindow *window)
{
    return window && window->isVisible() ? window : nullptr;
}

// The top-level window under the pointer now. A platform without a screen (offscreen) keeps no
// stacking order: there the window the input was aimed at stays under the pointer while it is
// shown there.
QWindow *WindowAt(const QPointF &global, QWindow *aimedAt)
{
    static const bool stacked = QGuiApplication::platformName() != QLatin1String("offscreen")
                                && QGuiApplication::platformName() != QLatin1String("minimal");
    const QPoint point = global.toPoint();
    if (!stacked && Shown(aimedAt) && aimedAt->geometry().contains(point))
        return aimedAt;
    if (QWindow *window = QGuiApplication::topLevelAt(point))
        return window;
    // The window manager may still show the empty frame of a window the program has just
    // hidden (a dialog closed by a key carried out before): then the one window of the program
    // shown at the point is under it.
    QWindow *under = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->geometry().contains(point))
            continue;
        if (under)
            return nullptr;
        under = window;
    }
    return under;
}

// The open popup takes every pointer event, as its grab does on the screen.
QWindow *PopupWindow()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup->windowHandle() : nullptr;
}

bool IsPress(const WindowSystem::MouseEvent &mouse)
{
    return mouse.buttonType == QEvent::MouseButtonPress || mouse.buttonType == QEvent::MouseButtonDblClick;
}

struct HeldEvent {
    std::unique_ptr<SystemEvent> event;
    // The modal window when it came: input made before another one opened never reaches it
    // nor runs behind it.
    QPointer<QWindow> modal;
};

class TInputHolder final : public QWindowSystemEventHandler, public UserInputQueue {
public:
    TInputHolder()
    {
        WindowSystem::installWindowSystemEventHandler(this);
        SetUserInputQueue(this);
    }
    ~TInputHolder() override
    {
        SetUserInputQueue(nullptr);
        WindowSystem::removeWindowSystemEventhandler(this);
    }
    TInputHolder(const TInputHolder &) = delete;
    TInputHolder &operator=(const TInputHolder &) = delete;

    bool sendEvent(SystemEvent *event) override
    {
        if (!(event->type & WindowSystem::UserInputEvent))
            return QWindowSystemEventHandler::sendEvent(event);
        if (UserInputHoldInterrupted())
            m_held.clear();
        if ((HoldUserInputNow() && !startsNothing(event)) || !m_held.empty()) {
            if (std::unique_ptr<SystemEvent> copy = CopyOfInput(event)) {
                // Behind what came before it.
                m_held.push_back({std::move(copy), QGuiApplication::modalWindow()});
                carryOut();
                return true;
            }
        }
        // The window system aimed it at a window the program has hidden since (a dialog that a
        // key typed just before closed): like held input, it goes where the pointer is now.
        if (aimedAtAHiddenWindow(event) && !aimAtNow(event))
            return true;
        deliver(event);
        return true;
    }

    bool empty() const override { return m_held.empty(); }

    void carryOut() override
    {
        // Each event is taken off first: one carried out inside the wait of a command that an
        // earlier one started is handled there, as it would be on an idle link.
        while (!m_held.empty() && !HoldUserInputNow()) {
            if (UserInputHoldInterrupted()) {
                m_held.clear();
                return;
            }
            HeldEvent next = std::move(m_held.front());
            m_held.pop_front();
            if (!m_held.empty())
                CarryOutHeldUserInputSoon();
            QWindow *modal = QGuiApplication::modalWindow();
            if (modal && modal != next.modal)
                continue;
            if (aimAtNow(next.event.get()))
                deliver(next.event.get());
        }
    }

    void drop() override { m_held.clear(); }

private:
    // Nothing waits for the pointer passing over windows, nor for a key held down that nothing
    // took when it went down: it may go on at once, and a poll need not give way to it.
    bool startsNothing(const SystemEvent *event) const
    {
        switch (event->type) {
        case WindowSystem::Enter:
        case WindowSystem::Leave:
            return true;
        case WindowSystem::Mouse: {
            const auto *mouse = static_cast<const WindowSystem::MouseEvent *>(event);
            return mouse->buttonType == QEvent::MouseMove && mouse->buttons == Qt::NoButton;
        }
        case WindowSystem::Key: {
            const auto *key = static_cast<const WindowSystem::KeyEvent *>(event);
            return m_untakenKey != 0 && key->key == m_untakenKey
                   && (key->repeat || key->keyType == QEvent::KeyRelease);
        }
        default:
            return false;
        }
    }

    static bool aimedAtAHiddenWindow(const SystemEvent *event)
    {
        QWindow *window = nullptr;
        if (event->type == WindowSystem::Mouse)
            window = static_cast<const WindowSystem::MouseEvent *>(event)->window;
        else if (event->type == WindowSystem::Wheel)
            window = static_cast<const WindowSystem::WheelEvent *>(event)->window;
        return window && !window->isVisible();
    }

    // Where the window system would deliver the event now; false when nowhere.
    bool aimAtNow(SystemEvent *event)
    {
        switch (event->type) {
        case WindowSystem::Mouse: {
            auto *mouse = static_cast<WindowSystem::MouseEvent *>(event);
            QWindow *target = PopupWindow();
            if (!target) {
                const bool grabbed = !IsPress(*mouse)
                                     && (mouse->buttonType == QEvent::MouseButtonRelease || mouse->buttons != Qt::NoButton);
                target = grabbed ? (m_pressWindow ? m_pressWindow.data() : Shown(mouse->window.data()))
                                 : WindowAt(mouse->globalPos, mouse->window);
            }
            return aimPointer(event, mouse->window, mouse->localPos, mouse->globalPos, target);
        }
        case WindowSystem::Wheel: {
            auto *wheel = static_cast<WindowSystem::WheelEvent *>(event);
            QWindow *target = PopupWindow();
            if (!target)
                target = WindowAt(wheel->globalPos, wheel->window);
            return aimPointer(event, wheel->window, wheel->localPos, wheel->globalPos, target);
        }
        case WindowSystem::Key: {
            auto *key = static_cast<WindowSystem::KeyEvent *>(event);
            QWindow *focus = Shown(QGuiApplication::focusWindow());
            key->window = focus ? focus : Shown(key->window.data());
            key->flags &= ~SystemEvent::NullWindow;
            return key->window;
        }
        case WindowSystem::Enter:
            return Shown(static_cast<WindowSystem::EnterEvent *>(event)->enter.data());
        case WindowSystem::Leave:
            return static_cast<WindowSystem::LeaveEvent *>(event)->leave;
        case WindowSystem::Close:
            return static_cast<WindowSystem::CloseEvent *>(event)->window;
        default:
            return true;
        }
    }

    static bool aimPointer(SystemEvent *event, QPointer<QWindow> &window, QPointF &local, const QPointF &global,
                           QWindow *target)
    {
        if (!target)
            return false;
        window = target;
        local = target->mapFromGlobal(global);
        event->flags &= ~SystemEvent::NullWindow;
        return true;
    }

    void deliver(SystemEvent *event)
    {
        if (event->type == WindowSystem::Mouse) {
            // The release and the moves of a press go where the press went.
            const auto *mouse = static_cast<const WindowSystem::MouseEvent *>(event);
            if (IsPress(*mouse))
                m_pressWindow = mouse->window;
        }
        DeliverUserInput([this, event] { QWindowSystemEventHandler::sendEvent(event); });
        if (event->type == WindowSystem::Mouse) {
            const auto *mouse = static_cast<const WindowSystem::MouseEvent *>(event);
            if (mouse->buttonType == QEvent::MouseButtonRelease && mouse->buttons == Qt::NoButton)
                m_pressWindow = nullptr;
        } else if (event->type == WindowSystem::Key) {
            const auto *key = static_cast<const WindowSystem::KeyEvent *>(event);
            if (key->keyType == QEvent::KeyPress && !key->repeat)
                m_untakenKey = event->eventAccepted ? 0 : key->key;
            else if (key->keyType == QEvent::KeyRelease && key->key == m_untakenKey)
                m_untakenKey = 0;
        }
    }

    std::deque<HeldEvent> m_held;
    QPointer<QWindow> m_pressWindow;
    // A key that went down with nothing taking it.
    int m_untakenKey = 0;
};

// A button's mnemonic: the click at once.
class TMnemonicClicks final : public QObject {
public:
    TMnemonicClicks() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        const auto *shortcut = static_cast<const QShortcutEvent *>(event);
        if (!button || shortcut->isAmbiguous()
            || (shortcut->key() != QKeySequence::mnemonic(button->text()) && shortcut->key() != button->shortcut()))
            return false;
        if (button->isEnabled()) {
            if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
                button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
        return true;
    }
};

} // namespace

struct TWindowSystemInputInstallation::Private {
    TInputHolder holder;
    TMnemonicClicks mnemonics;
};

TWindowSystemInputInstallation::TWindowSystemInputInstallation() : d(std::make_unique<Private>()) {}

TWindowSystemInputInstallation::~TWindowSystemInputInstallation() = default;
