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

#include <QObject>

class QTimer;

#include <exception>
#include <functional>
#include <memory>

class TBackgroundTask {
public:
    explicit TBackgroundTask(std::function<void()> body);
    // Abandons the task and runs it to its end first, when it has started and not ended.
    ~TBackgroundTask();
    TBackgroundTask(const TBackgroundTask &) = delete;
    TBackgroundTask &operator=(const TBackgroundTask &) = delete;

    // Runs the body until it waits or ends. Once only.
    void Start();
    bool Started() const { return m_started; }
    bool Finished() const { return m_finished; }
    // Started and not finished.
    bool Running() const { return m_started && !m_finished; }
    // Ends the task as soon as it can: it is resumed now, its waits end at once and the link
    // refuses its requests. Its owner stops its loops first (the task's own stop flag).
    void Abandon();
    bool Abandoned() const { return m_abandoned; }

    // The task whose code runs now; null on the program's own stack.
    static TBackgroundTask *Current();
    // Inside a task: suspends it for about ms milliseconds (0: until the event loop has run
    // once). Outside one: false, nothing done (the caller waits its own way).
    static bool Suspend(int ms);
    // Inside a task: wakes it early from Suspend (data came in). Safe to call at any time.
    void Wake();
    // Requests of this task the link refused unsent (it gave way to the user's command).
    unsigned Refusals() const { return m_refusals; }
    void CountRefusal() { ++m_refusals; }
    // Called back when the task has ended (from the stack that resumed it last). It must not
    // delete the task: its wake-up timer may be the caller.
    void SetFinishedEvent(std::function<void()> event) { m_finishedEvent = std::move(event); }

private:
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
    unsigned m_refusals = 0;
};
