#pragma once
// The Status screen's rounds counted in a test, the screen's own refresh kept.

#include "Status.h"

#include <QPointer>

#include <functional>

// Counts the screen's rounds (each refresh of its values, the screen's own refresh first) while
// it lives; `also` sees each round's refresh with the count so far. A screen freed before the
// counter (shown again by the test) took the hook with it: nothing is given back then.
class StatusRounds {
public:
    explicit StatusRounds(TStatFault &screen, std::function<void(bool current, int rounds)> also = {})
        : m_screen(&screen), m_refresh(screen.loopHooks().refresh)
    {
        screen.loopHooks().refresh = [this, also = std::move(also)](bool current) {
            m_refresh(current);
            ++m_count;
            if (also)
                also(current, m_count);
        };
    }
    ~StatusRounds()
    {
        if (m_screen)
            m_screen->loopHooks().refresh = m_refresh;
    }
    StatusRounds(const StatusRounds &) = delete;
    StatusRounds &operator=(const StatusRounds &) = delete;
    int count() const { return m_count; }

private:
    QPointer<TStatFault> m_screen;
    std::function<void(bool)> m_refresh;
    int m_count = 0;
};
