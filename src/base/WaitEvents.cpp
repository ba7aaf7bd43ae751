#include "WaitEvents.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <utility>
#include <vector>

namespace {

struct WaitState {
    // One entry per pass of background work: the event loop level it began at. A modal loop
    // inside it runs a level deeper.
    std::vector<int> background;
    unsigned refusals = 0;
    bool carryOutPosted = false;
    UserInputQueue *queue = nullptr;
    QPointer<QAbstractEventDispatcher> watchedDispatcher;
};

WaitState &Waits()
{
    static WaitState state;
    return state;
}

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

void ProcessWaitEvents()
{
    CarryOutHeldUserInput();
    QCoreApplication::processEvents();
}

void TakeInWindowSystemEvents()
{
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
}

TBackgroundWork::TBackgroundWork() : m_refusalsAtStart(Waits().refusals)
{
    Waits().background.push_back(LoopLevel());
}

TBackgroundWork::~TBackgroundWork()
{
    WaitState &s = Waits();
    s.background.pop_back();
    if (!HoldUserInputNow())
        CarryOutHeldUserInputSoon();
}

bool TBackgroundWork::gaveWay() const
{
    return Waits().refusals != m_refusalsAtStart;
}

bool TBackgroundWork::Running()
{
    return !Waits().background.empty();
}

void TBackgroundWork::RequestRefused()
{
    ++Waits().refusals;
}

void SetUserInputQueue(UserInputQueue *queue)
{
    WaitState &s = Waits();
    s.queue = queue;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!queue || s.watchedDispatcher == dispatcher || !dispatcher)
        return;
    s.watchedDispatcher = dispatcher;
    // A loop that waits for events inside a pass is a modal window's (the pass's own waits never
    // block): what was held before it opened is dropped, whatever comes or not while it is open.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        if (UserInputHoldInterrupted())
            DropHeldUserInput();
    });
}

bool HoldUserInputNow()
{
    const WaitState &s = Waits();
    return !s.background.empty() && s.background.back() == LoopLevel();
}

bool UserInputHoldInterrupted()
{
    const WaitState &s = Waits();
    return !s.background.empty() && s.background.back() != LoopLevel();
}

void DeliverUserInput(const std::function<void()> &deliver)
{
    // The user's command is not background work, wherever it is carried out.
    struct Restore {
        std::vector<int> background;
        ~Restore() { Waits().background = std::move(background); }
    } restore{std::exchange(Waits().background, {})};
    deliver();
}

void CarryOutHeldUserInput()
{
    WaitState &s = Waits();
    if (s.queue && !s.queue->empty() && !HoldUserInputNow())
        s.queue->carryOut();
}

void CarryOutHeldUserInputSoon()
{
    WaitState &s = Waits();
    if (s.carryOutPosted || !s.queue || s.queue->empty() || !QCoreApplication::instance())
        return;
    s.carryOutPosted = true;
    // Posting wakes the event loop: the input is carried out without waiting for more.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            Waits().carryOutPosted = false;
            CarryOutHeldUserInput();
        },
        Qt::QueuedConnection);
}

bool UserInputWaiting()
{
    const WaitState &s = Waits();
    return s.queue && !s.queue->empty();
}

void DropHeldUserInput()
{
    if (UserInputQueue *queue = Waits().queue)
        queue->drop();
}
