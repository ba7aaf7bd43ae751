#include "WaitEvents.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <deque>
#include <memory>
#include <utility>

namespace {

struct HeldInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

class InputHolder;

struct WaitState {
    int holdDepth = 0;
    int backgroundDepth = 0;
    // Held input being carried out: what it sends on is the program's own doing.
    int replayDepth = 0;
    unsigned refusals = 0;
    // A modal loop runs inside the hold's wait: its input is its own.
    bool suspended = false;
    bool replayPosted = false;
    std::deque<HeldInput> held;
    InputHolder *holder = nullptr;
};

WaitState &Waits()
{
    static WaitState state;
    return state;
}

bool IsUserInput(const QEvent *event, bool holding)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close: // by the user; the program's own close() is not spontaneous
        return event->spontaneous();
    case QEvent::MouseMove:
        // The moves of a drag stay behind its held press.
        return holding && event->spontaneous();
    case QEvent::Shortcut:
        // Sent by the shortcut map for a key the user pressed. The override query before it
        // goes through: its sender needs the answer at once, and it starts nothing.
        return true;
    default:
        return false;
    }
}

// Input that comes now waits: a background request is on the wire, or earlier input still
// waits to be carried out (it keeps its place in the order).
bool Holding()
{
    const WaitState &s = Waits();
    if (s.holdDepth > 0)
        return !s.suspended;
    return !s.held.empty() && s.replayDepth == 0;
}

void ReplayHeldInput();

// The application's event filter. Window-system input and synthesised input both pass
// through notify(), so one filter holds both: the window system's input is taken from the
// platform's queue as it comes, never left there for a later wake-up. It catches the input at
// its first receiver (for the window system's, the window), so that carried out later it is
// dispatched as Qt would have done then: to the widget under the pointer, the focus window's
// focus widget, a double-click as one.
class InputHolder : public QObject {
public:
    InputHolder()
    {
        // A blocking loop inside the hold's wait is a modal window (the waits themselves never
        // block in the event loop): its input is handled as usual.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
                if (Waits().holdDepth > 0)
                    Waits().suspended = true;
            });
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        WaitState &s = Waits();
        if (event->type() == QEvent::WindowBlocked) {
            // A modal window opened since: nothing runs behind it, and it takes no keys typed
            // before it opened.
            std::erase_if(s.held, [watched](const HeldInput &h) { return h.receiver == watched; });
            return false;
        }
        if (!Holding() || !IsUserInput(event, !s.held.empty()))
            return false;
        s.held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    void postReplay()
    {
        WaitState &s = Waits();
        if (s.replayPosted || s.held.empty())
            return;
        s.replayPosted = true;
        // Posting wakes the event loop: the input is carried out without waiting for more.
        QMetaObject::invokeMethod(this, [] { ReplayHeldInput(); }, Qt::QueuedConnection);
    }
};

InputHolder *Holder()
{
    WaitState &s = Waits();
    if (!s.holder && QCoreApplication::instance())
        s.holder = new InputHolder; // lives as long as the program
    return s.holder;
}

void ReplayHeldInput()
{
    WaitState &s = Waits();
    s.replayPosted = false;
    // Inside another background wait: the input waits for its end.
    while (s.holdDepth == 0 && !s.held.empty()) {
        HeldInput next = std::move(s.held.front());
        s.held.pop_front();
        // The rest follows from the event loop, also from a loop this event's handler runs
        // (a real-time screen started by the click), in the order it came.
        if (Holder())
            Holder()->postReplay();
        if (!next.receiver)
            continue;
        // The user's command is not background work, wherever it is carried out.
        const int background = std::exchange(s.backgroundDepth, 0);
        ++s.replayDepth;
        struct Restore {
            int depth;
            ~Restore()
            {
                Waits().backgroundDepth += depth;
                --Waits().replayDepth;
            }
        } restore{background};
        // As it came: notify() keeps the event spontaneous, as the window system's would be.
        QCoreApplication::instance()->notify(next.receiver, next.event.get());
    }
}

} // namespace

void ProcessWaitEvents()
{
    WaitState &s = Waits();
    // All events, the user's too: while a hold runs the filter keeps the input for later.
    QCoreApplication::processEvents();
    // A modal loop that ran in there has ended.
    if (s.holdDepth > 0)
        s.suspended = false;
}

TBackgroundWork::TBackgroundWork() : m_refusalsAtStart(Waits().refusals)
{
    ++Waits().backgroundDepth;
}

TBackgroundWork::~TBackgroundWork()
{
    --Waits().backgroundDepth;
}

bool TBackgroundWork::gaveWay() const
{
    return Waits().refusals != m_refusalsAtStart;
}

bool TBackgroundWork::Running()
{
    return Waits().backgroundDepth > 0;
}

void TBackgroundWork::RequestRefused()
{
    ++Waits().refusals;
}

TUserInputHold::TUserInputHold(bool hold) : m_held(hold)
{
    WaitState &s = Waits();
    if (!m_held || s.holdDepth++ > 0)
        return;
    s.suspended = false;
    Holder();
}

TUserInputHold::~TUserInputHold()
{
    WaitState &s = Waits();
    if (!m_held || --s.holdDepth > 0)
        return;
    s.suspended = false;
    if (InputHolder *holder = Holder())
        holder->postReplay();
}

bool UserInputWaiting()
{
    return !Waits().held.empty();
}

void DropHeldUserInput()
{
    Waits().held.clear();
}
