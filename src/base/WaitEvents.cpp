#include "WaitEvents.h"

#include "BackgroundTask.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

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
    // A background task does not run the event loop: it lets the loop the program runs anyway
    // go on, and goes on itself after it.
    if (TBackgroundTask::Suspend(0))
        return;
    CarryOutHeldUserInput();
    QCoreApplication::processEvents();
}

void WaitForEvents()
{
    if (TBackgroundTask::Suspend(1))
        return;
    CarryOutHeldUserInput();
    // Blocks until something comes (a timer of the task waited for, the user's input); a
    // short timer bounds the wait for flags set outside the event loop.
    QTimer wake;
    wake.start(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TakeInWindowSystemEvents()
{
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
}

TBackgroundWork::TBackgroundWork()
    : m_task(TBackgroundTask::Current()),
      m_refusalsAtStart(m_task ? m_task->Refusals() : Waits().refusals)
{
    // A pass inside a background task holds nothing: its waits return to the event loop, where
    // the user's input is routed as it comes.
    if (!m_task)
        Waits().background.push_back(LoopLevel());
}

TBackgroundWork::~TBackgroundWork()
{
    if (m_task)
        return;
    WaitState &s = Waits();
    s.background.pop_back();
    if (!HoldUserInputNow())
        CarryOutHeldUserInputSoon();
}

bool TBackgroundWork::gaveWay() const
{
    return (m_task ? m_task->Refusals() : Waits().refusals) != m_refusalsAtStart;
}

bool TBackgroundWork::Running()
{
    return !Waits().background.empty() || TBackgroundTask::Current();
}

void TBackgroundWork::RequestRefused()
{
    ++Waits().refusals;
    if (TBackgroundTask *task = TBackgroundTask::Current())
        task->CountRefusal();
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
