#include "ZorStreamPort.h"

#include "BackgroundTask.h"
#include "WaitEvents.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace {
// Longest stretch the socket or port wait may block the UI before events are pumped again.
constexpr int kEventSliceMs = 20;
// Arrivals kept: far more than a request's attempts see, even on a line that keeps sending.
constexpr size_t kArrivalsKept = 4096;
} // namespace

QByteArray ZorStreamPort::takeInput()
{
    const QByteArray bytes = readInput();
    if (bytes.isEmpty())
        return bytes;
    // Read in just now, unless the port saw it come earlier.
    arrivedUpTo(m_position + bytes.size());
    m_position += bytes.size();
    return bytes;
}

void ZorStreamPort::clearInput()
{
    m_position += dropInput();
}

void ZorStreamPort::inputCame(qint64 held)
{
    arrivedUpTo(m_position + held);
}

void ZorStreamPort::arrivedUpTo(qint64 end)
{
    if (!m_arrivals.empty() && m_arrivals.back().end >= end)
        return;
    m_arrivals.push_back({end, QDeadlineTimer::current(Qt::PreciseTimer)});
    if (m_arrivals.size() > kArrivalsKept)
        m_arrivals.pop_front();
}

QDeadlineTimer ZorStreamPort::arrivalOf(qint64 position) const
{
    // An arrival let go leaves the next one's moment: later, never earlier.
    const auto arrival = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), position,
                                          [](qint64 place, const Arrival &a) { return place < a.end; });
    return arrival != m_arrivals.end() ? arrival->at : QDeadlineTimer::current(Qt::PreciseTimer);
}

QByteArray ZorStreamPort::collect(const std::function<int(const QByteArray &)> &needed,
                                  int timeoutMs, const volatile bool *cancel)
{
    return collectUntil([&needed](const QByteArray &input, qint64) { return input.size() >= needed(input); },
                        timeoutMs, cancel);
}

QByteArray ZorStreamPort::collectUntil(const std::function<bool(const QByteArray &, qint64)> &done, int timeoutMs,
                                       const volatile bool *cancel)
{
    QByteArray input;
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    // The program's own wait lets the event loop run at least once a slice, also when every
    // slice brings a piece of input (or the program got the processor back only after the input
    // came): an Abort or Cancel clicked meanwhile answers within the request it came in. A
    // background task is suspended at least as often.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    QElapsedTimer sinceInput;
    sinceInput.start();
    bool lookedAtTheEnd = false;
    // A background task sleeps until its answer comes (the port wakes it) or a slice ends.
    struct WakeOnData {
        ZorStreamPort *port = nullptr;
        ~WakeOnData()
        {
            if (port)
                port->setDataArrivedEvent(nullptr);
        }
    } wakeOnData;
    for (;;) {
        const QByteArray piece = takeInput();
        if (!piece.isEmpty()) {
            input += piece;
            sinceInput.start();
        }
        if (done(input, sinceInput.elapsed()) || !isOpen())
            break;
        // A background task waits for the answer on the wire even when its owner stops it: the
        // wait holds nobody up, and an answer left to come would be taken for the next request's.
        TBackgroundTask *task = TBackgroundTask::Current();
        if (cancel && *cancel && !task)
            break;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0) {
            // The program may have been busy elsewhere (or without the processor) until after
            // the time-out, while the answer came: what has arrived by now is taken, once,
            // before the request counts as unanswered.
            if (!std::exchange(lookedAtTheEnd, true) && waitForData(0))
                continue;
            break;
        }
        if (task) {
            // A background task looks without blocking and lets the event loop run meanwhile.
            if (task->Abandoned())
                break;
            if (waitForData(0)) {
                if (sinceEvents.hasExpired(kEventSliceMs)) {
                    TBackgroundTask::Suspend(0);
                    sinceEvents.start();
                }
                continue;
            }
            if (!wakeOnData.port) {
                wakeOnData.port = this;
                // Woken from the event loop, not from inside the port's own signal: the task
                // may close or reconnect the port as it takes the answer.
                setDataArrivedEvent([task] { task->Wake(); });
            }
            TBackgroundTask::Suspend(int(qMin<qint64>(remaining, kEventSliceMs)));
            sinceEvents.start();
            continue;
        }
        // A quiet slice, or a slice's worth of waiting since the UI last ran: let it run (Abort
        // buttons, repaint) before waiting on.
        if (!waitForData(int(qMin<qint64>(remaining, kEventSliceMs))) || sinceEvents.hasExpired(kEventSliceMs)) {
            ProcessWaitEvents();
            sinceEvents.start();
        }
    }
    return input;
}

QByteArray ZorStreamPort::takeArrived()
{
    // A zero wait fetches what the system holds for the port and has not handed over yet.
    waitForData(0);
    return takeInput();
}

QByteArray ZorStreamPort::waitForBytes(int count, int timeoutMs, const volatile bool *cancel)
{
    return collect([count](const QByteArray &) { return count; }, timeoutMs, cancel);
}
