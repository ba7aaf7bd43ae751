#pragma once
// The user's input delivered while a poll's request is on the wire: from the event loop inside
// that request's wait, once the simulator has received the request (a "fault delay" holds its
// answer back). That is where a click lands that comes at that moment.

#include "DriveLink.h"
#include "DriveSim.h"
#include "WaitEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

// Request frames the simulator has received so far.
inline int SimRequestCount(DriveSim &sim)
{
    const QString reply = sim.command(QStringLiteral("requests"));
    return reply.startsWith(QStringLiteral("OK ")) ? reply.mid(3).toInt() : -1;
}

// Runs input once, inside the wait of the first poll request that reaches the simulator after
// it is made.
class InputWhilePollWaits {
public:
    InputWhilePollWaits(DriveSim &sim, std::function<void()> input) : m_sim(sim), m_before(SimRequestCount(sim))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, input] {
            if (m_delivered || !TBackgroundWork::Running() || !DriveLink() || !DriveLink()->Busy()
                || SimRequestCount(m_sim) <= m_before)
                return;
            m_delivered = true;
            m_timer.stop();
            input();
        });
        m_timer.start();
    }
    bool delivered() const { return m_delivered; }

private:
    DriveSim &m_sim;
    int m_before;
    QTimer m_timer;
    bool m_delivered = false;
};

// Lets the event loop run until condition holds; false when it still does not after a limit
// far beyond any wait of the program (a hung test, not a slow machine).
inline bool ProcessEventsUntil(const std::function<bool()> &condition, int limitMs = 30000)
{
    const QDeadlineTimer deadline(limitMs);
    QTimer wake; // the condition is looked at again at least this often
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
