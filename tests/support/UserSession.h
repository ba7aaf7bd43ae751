#pragma once
// Steps of a user's session, each taken from the event loop once its condition holds. A
// step's action may block (a screen's loop, a modal window) while the later steps keep
// watching from the loop it runs; so does an action that waits (for a window to become
// active, say): a step that must come after that wait says so in its condition.

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class Session {
public:
    void then(const char *what, std::function<bool()> when, std::function<void()> act = {})
    {
        m_steps.append({what, std::move(when), std::move(act)});
    }
    // Runs start (which shows a screen modally) and returns once it has returned. False when a
    // step's condition did not come within the limit: unwind then closes the screens.
    bool run(const std::function<void()> &start, const std::function<void()> &unwind, int limitMs = 60000)
    {
        const QDeadlineTimer deadline(limitMs);
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (m_next < m_steps.size() && m_steps[m_next].when()) {
                // Posted: the action may run a loop of its own, this timer goes on meanwhile.
                QTimer::singleShot(0, &m_context, [this, act = m_steps[m_next].act] {
                    if (act)
                        act();
                    ++m_acted;
                });
                ++m_next;
            } else if (m_next < m_steps.size() && deadline.hasExpired()) {
                m_failed = true;
                unwind();
            }
        });
        watch.start();
        start();
        return !m_failed && m_next == m_steps.size();
    }
    // The same when start only sends input: until every step has acted.
    bool runThrough(const std::function<void()> &start, int limitMs = 60000)
    {
        return run(
            [&] {
                start();
                WaitUntil([&] { return m_failed || m_acted == m_steps.size(); }, limitMs);
            },
            [] {}, limitMs);
    }
    QString waitingFor() const { return m_next < m_steps.size() ? m_steps[m_next].what : QString(); }

private:
    struct Step {
        QString what;
        std::function<bool()> when;
        std::function<void()> act;
    };
    // An action still posted when the session ends is dropped with it.
    QObject m_context;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    qsizetype m_acted = 0;
    bool m_failed = false;
};
