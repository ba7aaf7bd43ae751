#pragma once
// A real-time screen's loop run as a background task: its On starts the task and returns at
// once. The last of the user's On and Off clicks wins: On while the last run still ends (its
// read waits for the drive, its stop flag set) is kept and starts the loop again at that run's
// end; Off clears it.

#include "BackgroundTask.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class TScreenLoopTask {
public:
    // Starts body as the loop; start is the screen's On, run again for a kept On.
    void Start(std::function<void()> body, QObject *context, std::function<void()> start)
    {
        m_task.Start(std::move(body), [this, context, start = std::move(start)] {
            // From the event loop: the kept On starts as a click of the user's would, not on
            // the stack of the run that just ended.
            if (m_restart)
                QTimer::singleShot(0, context, [this, start] {
                    if (std::exchange(m_restart, false))
                        start();
                });
        });
    }
    // On: true when a run still ends; the On is kept for its end.
    bool KeepWhileEnding()
    {
        if (!m_task.Running())
            return false;
        m_restart = true;
        return true;
    }
    // Off, or the window closes: a kept On is dropped.
    void DropKept() { m_restart = false; }
    // The loop runs, or starts again once the ending run has ended.
    bool Running() const { return m_task.Running() || m_restart; }
    // The window closes (its stop flag set): the run ends now, its requests refused.
    void Abandon()
    {
        m_restart = false;
        m_task.Abandon();
    }
    // The window goes: nothing of the run reaches it afterwards.
    void End()
    {
        m_restart = false;
        m_task.End();
    }

private:
    TPollTask m_task;
    bool m_restart = false;
};
