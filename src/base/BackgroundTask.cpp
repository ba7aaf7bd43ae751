#include "BackgroundTask.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define K730_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K730_ASAN_FIBERS 1
#endif
#endif

#ifdef K730_ASAN_FIBERS
extern "C" {
void __sanitizer_start_switch_fiber(void **fake_stack_save, const void *bottom, size_t size);
void __sanitizer_finish_switch_fiber(void *fake_stack_save, const void **bottom_old, size_t *size_old);
}
#endif

namespace {

// Deep enough for a modal question opened inside a poll (its event loop runs on this stack).
constexpr size_t kStackSize = 1024 * 1024;

// The tasks whose code runs now, innermost last: a task's wait may run a modal loop in which
// another task is resumed.
std::vector<TBackgroundTask *> &RunningTasks()
{
    static std::vector<TBackgroundTask *> tasks;
    return tasks;
}

// Tasks whose data has come, to be resumed before the event loop waits again.
std::vector<TBackgroundTask *> &WokenTasks()
{
    static std::vector<TBackgroundTask *> tasks;
    return tasks;
}

// Tasks their owners let go while in use, freed once they have ended. Never destroyed itself:
// one still in use at the program's end stays.
std::vector<std::unique_ptr<TBackgroundTask>> &ReleasedTasks()
{
    static auto *tasks = new std::vector<std::unique_ptr<TBackgroundTask>>;
    return *tasks;
}

TBackgroundTask::ExceptionHandler &InstalledExceptionHandler()
{
    static TBackgroundTask::ExceptionHandler handler;
    return handler;
}

// How deeply event loops nest on the thread now (exec, not processEvents).
int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void Unwoken(TBackgroundTask *task)
{
    std::vector<TBackgroundTask *> &woken = WokenTasks();
    woken.erase(std::remove(woken.begin(), woken.end(), task), woken.end());
}

} // namespace

struct TBackgroundTask::Context {
    ucontext_t task{};
    ucontext_t caller{};
    void *stack = nullptr;
    size_t mapped = 0;
    // The stack that resumed the task, for the sanitizer's switch annotations.
    const void *callerBottom = nullptr;
    size_t callerSize = 0;
    void *fakeStack = nullptr;

    Context()
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        mapped = kStackSize + page;
        void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            std::abort();
        // A guard page below the stack: an overflow faults instead of writing over the heap.
        mprotect(memory, page, PROT_NONE);
        stack = memory;
    }
    ~Context() { munmap(stack, mapped); }
    char *stackBottom() const { return static_cast<char *>(stack) + (mapped - kStackSize); }
};

TBackgroundTask::TBackgroundTask(std::function<void()> body)
    : m_body(std::move(body)), m_wakeTimer(std::make_unique<QTimer>())
{
    m_wakeTimer->setSingleShot(true);
    m_wakeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_wakeTimer.get(), &QTimer::timeout, [this] { resume(); });
}

TBackgroundTask::~TBackgroundTask()
{
    // Its stack holds the code that runs now: freeing it would pull the ground from under it.
    if (inUse())
        qFatal("A background task was destroyed while its stack is in use.");
    Unwoken(this);
    if (Running()) {
        Abandon();
        // A task cannot be left halfway: its stack holds objects only its own code ends.
        while (Running() && !m_running)
            resume();
    }
}

TBackgroundTask *TBackgroundTask::Current()
{
    const std::vector<TBackgroundTask *> &tasks = RunningTasks();
    if (tasks.empty())
        return nullptr;
    TBackgroundTask *task = tasks.back();
    // An event loop the task's code started (its modal question) runs the program's own code.
    return LoopLevel() > task->m_loopLevel ? nullptr : task;
}

void TBackgroundTask::Entry(unsigned low, unsigned high)
{
    auto *self = reinterpret_cast<TBackgroundTask *>((uintptr_t(high) << 32) | uintptr_t(low));
#ifdef K730_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &self->m_context->callerBottom, &self->m_context->callerSize);
#endif
    try {
        self->m_body();
    } catch (...) {
        self->m_exception = std::current_exception();
    }
    self->m_finished = true;
#ifdef K730_ASAN_FIBERS
    // The task's stack ends here: nothing of it is kept.
    __sanitizer_start_switch_fiber(nullptr, self->m_context->callerBottom, self->m_context->callerSize);
#endif
    // Returning ends the context: uc_link resumes the caller.
}

void TBackgroundTask::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_context = std::make_unique<Context>();
    getcontext(&m_context->task);
    m_context->task.uc_stack.ss_sp = m_context->stackBottom();
    m_context->task.uc_stack.ss_size = kStackSize;
    m_context->task.uc_link = &m_context->caller;
    const auto address = uintptr_t(this);
    makecontext(&m_context->task, reinterpret_cast<void (*)()>(&TBackgroundTask::Entry), 2,
                unsigned(address & 0xffffffffu), unsigned(address >> 32));
    resume();
}

void TBackgroundTask::resume()
{
    if (!Running() || m_running)
        return;
    m_wakeTimer->stop(); // a wake-up still pending for the last wait is stale now
    Unwoken(this);
    // Its owner may let it go from here on (even from its finished event): it is freed only
    // once this has returned.
    m_resuming = true;
    const auto resumed = qScopeGuard([this] { m_resuming = false; });
    m_running = true;
    m_loopLevel = LoopLevel();
    RunningTasks().push_back(this);
#ifdef K730_ASAN_FIBERS
    void *fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, m_context->stackBottom(), kStackSize);
#endif
    swapcontext(&m_context->caller, &m_context->task);
#ifdef K730_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    RunningTasks().pop_back();
    m_running = false;
    if (m_finished) {
        m_context.reset();
        if (m_released)
            QTimer::singleShot(0, &TBackgroundTask::FreeReleased);
        if (m_exception) {
            std::exception_ptr exception = std::exchange(m_exception, nullptr);
            // Not thrown here: what resumed the task may be the dispatcher about to wait,
            // outside any event handler, or an owner's destructor.
            if (const ExceptionHandler handler = InstalledExceptionHandler())
                handler(exception);
            else
                std::rethrow_exception(exception);
        }
        // Taken out first: the event may let the task go, which drops it.
        if (const std::function<void()> finished = std::exchange(m_finishedEvent, {}))
            finished();
    }
}

void TBackgroundTask::SetExceptionHandler(ExceptionHandler handler)
{
    InstalledExceptionHandler() = std::move(handler);
}

void TBackgroundTask::Release(std::unique_ptr<TBackgroundTask> task)
{
    if (!task)
        return;
    task->m_finishedEvent = {};
    if (!task->inUse())
        return; // a suspended task runs to its end as it goes
    // Its stack, or one nested on it, runs now: it ends as soon as its code looks again.
    task->m_abandoned = true;
    task->m_released = true;
    ReleasedTasks().push_back(std::move(task));
    static QPointer<QCoreApplication> watched;
    if (QCoreApplication *app = QCoreApplication::instance(); app && watched != app) {
        watched = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &TBackgroundTask::FreeReleased);
    }
    // Its end may have come already (its finished event let it go).
    QTimer::singleShot(0, &TBackgroundTask::FreeReleased);
}

void TBackgroundTask::FreeReleased()
{
    std::vector<std::unique_ptr<TBackgroundTask>> &released = ReleasedTasks();
    std::vector<std::unique_ptr<TBackgroundTask>> ended;
    for (auto it = released.begin(); it != released.end();) {
        if ((*it)->Finished() && !(*it)->inUse()) {
            ended.push_back(std::move(*it));
            it = released.erase(it);
        } else {
            ++it;
        }
    }
    // Freed once out of the list: a task's objects may end another task as they go.
    ended.clear();
}

void TPollTask::Start(std::function<void()> body, std::function<void()> finished)
{
    End();
    m_task = std::make_unique<TBackgroundTask>(std::move(body));
    m_task->SetFinishedEvent(std::move(finished));
    // Its first steps may end or replace it already.
    TBackgroundTask *const task = m_task.get();
    task->Start();
}

void TBackgroundTask::suspend()
{
#ifdef K730_ASAN_FIBERS
    __sanitizer_start_switch_fiber(&m_context->fakeStack, m_context->callerBottom, m_context->callerSize);
#endif
    swapcontext(&m_context->task, &m_context->caller);
#ifdef K730_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(m_context->fakeStack, &m_context->callerBottom, &m_context->callerSize);
#endif
}

bool TBackgroundTask::Suspend(int ms)
{
    TBackgroundTask *self = Current();
    if (!self)
        return false;
    if (self->m_abandoned)
        return true;
    // A wake-up for this wait only: any resume before it stops the timer.
    self->m_wakeTimer->start(qMax(ms, 0));
    self->suspend();
    return true;
}

void TBackgroundTask::Wake()
{
    if (!Running() || m_running)
        return;
    // Resumed as the event loop is about to wait again: outside the handler that woke it, and
    // without a further turn of the loop for the timer (a turn more for every answer costs a
    // fast link a few per cent of its pace). The timer stays for a loop that does not say
    // when it waits (one run without waiting for more events).
    m_wakeTimer->start(0);
    std::vector<TBackgroundTask *> &woken = WokenTasks();
    if (std::find(woken.begin(), woken.end(), this) == woken.end())
        woken.push_back(this);
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && watched != dispatcher) {
        watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &TBackgroundTask::ResumeWoken);
    }
}

void TBackgroundTask::ResumeWoken()
{
    // Those woken by now, one at a time: a task resumed may end or wake others.
    std::vector<TBackgroundTask *> &woken = WokenTasks();
    for (size_t left = woken.size(); left > 0 && !woken.empty(); --left) {
        TBackgroundTask *task = woken.front();
        woken.erase(woken.begin());
        task->resume();
    }
}

void TBackgroundTask::Abandon()
{
    m_abandoned = true;
    if (Running() && !m_running)
        resume();
}
