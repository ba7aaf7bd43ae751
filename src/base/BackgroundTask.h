#pragma once
// A poll of the drive that no user started just now (the heartbeat, the keypad's poll, a
// real-time screen's rounds, the PLC editor's status pass) runs as a background task: on a stack
// of its own, in the UI thread. Where its code waits (the pause between commands, an answer on
// the wire, the pause between rounds) the task is suspended and the event loop the program
// runs anyway goes on: the user's input is routed as it comes, a command the user starts runs
// on the program's own stack (never inside the poll), and the task is resumed by a timer when
// its wait is over. Nothing waits inside the event loop on the task's behalf.
//
// A task runs from Start() until its first wait, and afterwards only from the event loop (or
// from a wait of the user's command, which runs the event loop). One that is abandoned (its
// owner goes) is resumed at once, its waits end at once and the link refuses its requests, so
// that it ends without showing anything.
//
// What runs on a task's stack: the poll's code, and the event loop of a modal question the poll
// opens, with whatever the user does in that question and every other task resumed meanwhile
// (those stacks nest). Only the poll's own code runs as the task: what the question's event
// loop runs (a timer's slot, the user's command in another window, the question's own buttons)
// is the program's own, as anywhere else in the event loop: Current() names no task there, its
// waits run the event loop and never suspend the task whose question is open, and its requests
// are the user's. When the question closes the task goes on as itself.
// So a task may open an application-modal question and may close the port. It should not end a
// task further out, one whose question it runs inside: that one is only abandoned (TPollTask
// frees no stack in use) and goes on when its question closes, on its owner's objects, which
// must then still be there. It must not wait inside a catch block: the exception being handled
// belongs to the thread, and the other stacks throw and catch meanwhile.
//
// An exception the poll's code lets out goes to the program's handler of unhandled exceptions,
// whatever resumed the task: its timer, a wake-up, its owner ending it.

#include <QObject>

class QTimer;

#include <exception>
#include <functional>
#include <memory>

class TBackgroundTask {
public:
    explicit TBackgroundTask(std::function<void()> body);
    // Abandons the task and runs it to its end first, when it has started and not ended. A task
    // whose stack is in use (its code, or a question it opened, runs now) cannot be destroyed:
    // that ends the program (TPollTask never does it).
    ~TBackgroundTask();
    TBackgroundTask(const TBackgroundTask &) = delete;
    TBackgroundTask &operator=(const TBackgroundTask &) = delete;

    // Runs the body until it waits or ends. Once only.
    void Start();
    bool Finished() const { return m_finished; }
    // Started and not finished.
    bool Running() const { return m_started && !m_finished; }
    // Ends the task as soon as it can: it is resumed now (unless its code runs now) and its
    // waits end at once (the link refuses the requests of an abandoned task). Its owner stops
    // its loops first (the task's own stop flag).
    void Abandon();
    bool Abandoned() const { return m_abandoned; }

    // The task whose own code runs now; null on the program's own stack, and inside a modal
    // question a task opened (an event loop its code started runs the program's own code).
    static TBackgroundTask *Current();
    // Its stack is in use now: its code runs, or a question it opened is open beneath the code
    // that asks. Nothing on the program's own stack can wait for such a task: it goes on only
    // when what runs above it returns.
    bool OnStack() const { return m_running; }
    // Inside a task: suspends it for about ms milliseconds (0: until the event loop has run
    // once). Outside one: false, nothing done (the caller waits its own way).
    static bool Suspend(int ms);
    // Inside a task: wakes it early from Suspend (data came in). Safe to call at any time.
    void Wake();
    // Called back when the task has ended (from the stack that resumed it last). It may end or
    // replace the task through its TPollTask, which frees it later, but must not delete it: its
    // wake-up timer may be the caller.
    void SetFinishedEvent(std::function<void()> event) { m_finishedEvent = std::move(event); }

    // The program's handler of unhandled exceptions, for an exception a task's code lets out:
    // called on the stack that resumed the task, after the task's stack is gone. Without one
    // the exception is thrown there.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    static void SetExceptionHandler(ExceptionHandler handler);

private:
    friend class TPollTask;
    // Its code runs now (maybe under a task resumed inside its modal question), or the resume
    // that ended it has not returned yet.
    bool inUse() const { return m_running || m_resuming; }
    // Ends a task its owner lets go: a suspended one runs to its end now; one in use is
    // abandoned and freed from the event loop once it has ended and its resume has returned.
    static void Release(std::unique_ptr<TBackgroundTask> task);
    // Frees the released tasks that have ended: from the event loop, and once more as the
    // program's event loop ends (a quit may come before the loop turns again).
    static void FreeReleased();
    struct Context;
    static void Entry(unsigned low, unsigned high);
    // Resumes the tasks woken since the event loop last waited; run as it is about to wait
    // again.
    static void ResumeWoken();
    void resume();
    void suspend();

    std::function<void()> m_body;
    std::function<void()> m_finishedEvent;
    std::unique_ptr<Context> m_context;
    // Ends the task's wait: one timer, started again at each wait (a fast poll waits thousands
    // of times a second, and a timer left over from each would burden the event loop).
    std::unique_ptr<QTimer> m_wakeTimer;
    std::exception_ptr m_exception;
    bool m_started = false;
    bool m_finished = false;
    bool m_running = false;
    bool m_abandoned = false;
    bool m_resuming = false;
    bool m_released = false;
    // The event loop's nesting when the task was last resumed: a deeper one was started by its
    // code (a modal question) and runs the program's own code.
    int m_loopLevel = 0;
};

// The one owner of a poll's task: it starts, ends and replaces it. Ending it never frees a
// stack that is in use: a task that ends itself, or is ended by a task resumed inside its modal
// question, is abandoned and freed once it has ended.
class TPollTask {
public:
    TPollTask() = default;
    ~TPollTask() { End(); }
    TPollTask(const TPollTask &) = delete;
    TPollTask &operator=(const TPollTask &) = delete;

    // Ends the last task (see End) and starts body as the next one, which runs until its first
    // wait. finished is called when the task has ended by itself, on the stack that resumed it
    // last; it may start the next task.
    void Start(std::function<void()> body, std::function<void()> finished = {});
    // Started and not ended.
    bool Running() const { return m_task && m_task->Running(); }
    // Its waits end at once and the link refuses its requests; it is still this owner's, and its
    // finished event still comes.
    void Abandon()
    {
        if (m_task)
            m_task->Abandon();
    }
    // Ends the task now; nothing of it reaches the owner afterwards (no finished event). A task
    // suspended in a wait runs to its end before this returns.
    void End() { TBackgroundTask::Release(std::move(m_task)); }

private:
    std::unique_ptr<TBackgroundTask> m_task;
};
