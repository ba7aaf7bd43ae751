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

void ReplayHeldInput();

// The application's event filter while a hold runs, and the context of the replay.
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
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        WaitState &s = Waits();
        if (s.holdDepth == 0 || s.suspended || !IsUserInput(event, !s.held.empty()))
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
        struct Restore {
            int depth;
            ~Restore() { Waits().backgroundDepth += depth; }
        } restore{background};
        // As it came: notify() keeps the event spontaneous, as the window system's would be.
        QCoreApplication::instance()->notify(next.receiver, next.event.get());
    }
}

} // namespace

void ProcessWaitEvents()
{
    WaitState &s = Waits();
    if (s.holdDepth == 0 || s.suspended) {
        QCoreApplication::processEvents();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A modal loop that ran in there has ended.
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
    if (InputHolder *holder = Holder())
        QCoreApplication::instance()->installEventFilter(holder);
}

TUserInputHold::~TUserInputHold()
{
    WaitState &s = Waits();
    if (!m_held || --s.holdDepth > 0)
        return;
    s.suspended = false;
    if (InputHolder *holder = Holder()) {
        QCoreApplication::instance()->removeEventFilter(holder);
        holder->postReplay();
    }
}

bool UserInputWaiting()
{
    return !Waits().held.empty();
}

void DropHeldUserInput()
{
    Waits().held.clear();
}
