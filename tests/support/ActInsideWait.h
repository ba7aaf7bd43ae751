#pragma once
// Acting from inside another wait, as a click that comes while a request waits for its answer.

#include <QTimer>
#include <functional>

// For as long as it lives: act runs once, from whatever event loop runs, as soon as
// waiting() holds (a click that comes while a request waits for its answer). Before that
// check, each turn runs everyTurn when one is given.
class ActInsideWait {
public:
    ActInsideWait(std::function<bool()> waiting, std::function<void()> act, std::function<void()> everyTurn = {})
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, waiting, act, everyTurn] {
            if (everyTurn)
                everyTurn();
            if (!m_acted && waiting()) {
                m_acted = true;
                act();
            }
        });
        m_timer.start();
    }
    bool acted() const { return m_acted; }

private:
    QTimer m_timer;
    bool m_acted = false;
};
