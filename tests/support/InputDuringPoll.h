#pragma once
// The user's input made while a poll's request is on the wire: handed to the program while that
// request waits, once the simulator has received the request (a "fault delay" holds its answer
// back), through the window-system queue (SystemInput.h), as a click comes at that moment.

#include "DriveLink.h"
#include "DriveSim.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// Request frames the simulator has received so far.
inline int SimRequestCount(DriveSim &sim)
{
    const QString reply = sim.command(QStringLiteral("requests"));
    return reply.startsWith(QStringLiteral("OK ")) ? reply.mid(3).toInt() : -1;
}

// What happened on the line, in order: S a request sent, R its answer (or its time-out), I the
// user's input.
class WireTrace {
public:
    explicit WireTrace(TZorModbus &modbus) : m_modbus(modbus)
    {
        modbus.SetSendEvent([this](const TZorBuffer &frame) {
            m_text += QLatin1Char('S');
            m_sent.append(frame);
        });
        modbus.SetReceiveEvent([this](const TZorBuffer &) { m_text += QLatin1Char('R'); });
    }
    ~WireTrace()
    {
        m_modbus.SetSendEvent(nullptr);
        m_modbus.SetReceiveEvent(nullptr);
    }
    WireTrace(const WireTrace &) = delete;
    WireTrace &operator=(const WireTrace &) = delete;

    void clear()
    {
        m_text.clear();
        m_sent.clear();
    }
    void mark(QChar what) { m_text += what; }
    const QString &text() const { return m_text; }
    // The frames sent, in order, as the program sent them (a second try again).
    const QList<TZorBuffer> &sent() const { return m_sent; }
    // The input came while a request waited, that request's answer came before anything else
    // went out, and no two requests were ever on the line at once.
    void expectInputWaitedForTheAnswer() const
    {
        EXPECT_TRUE(m_text.startsWith(QStringLiteral("SIR"))) << m_text.left(60).toStdString();
        EXPECT_FALSE(m_text.contains(QStringLiteral("SS"))) << m_text.toStdString();
    }

private:
    TZorModbus &m_modbus;
    QString m_text;
    QList<TZorBuffer> m_sent;
};

// Runs input once, while the first poll request that reaches the simulator after it is made
// waits for its answer: the simulator keeps that answer until the input is given (however late
// the test sees the request on a loaded machine), and answers at once again from then on. The
// answer leaves as the input is handed over; the program takes it only once its event loop runs
// again, after the input: a request of the command the input starts waits for that answer.
class InputWhilePollWaits {
public:
    InputWhilePollWaits(DriveSim &sim, std::function<void()> input, WireTrace *trace = nullptr)
        : m_sim(sim), m_before(SimRequestCount(sim))
    {
        EXPECT_EQ(sim.command(QStringLiteral("fault gate")), QStringLiteral("OK"));
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, input, trace] {
            // The poll's background task is suspended while its request is on the wire.
            if (m_delivered || !DriveLink() || !DriveLink()->BusyInBackgroundTask() || SimRequestCount(m_sim) <= m_before)
                return;
            m_delivered = true;
            m_timer.stop();
            if (trace)
                trace->mark(QLatin1Char('I'));
            EXPECT_EQ(m_sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
            EXPECT_TRUE(m_sim.command(QStringLiteral("release")).startsWith(QStringLiteral("OK")));
            input();
            SystemInput::Flush();
        });
        m_timer.start();
    }
    ~InputWhilePollWaits()
    {
        // Input never given: the kept answer goes all the same.
        if (!m_delivered) {
            m_sim.command(QStringLiteral("fault none"));
            m_sim.command(QStringLiteral("release"));
        }
    }
    InputWhilePollWaits(const InputWhilePollWaits &) = delete;
    InputWhilePollWaits &operator=(const InputWhilePollWaits &) = delete;
    bool delivered() const { return m_delivered; }

private:
    DriveSim &m_sim;
    int m_before;
    QTimer m_timer;
    bool m_delivered = false;
};

