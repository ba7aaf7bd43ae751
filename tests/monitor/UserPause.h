#pragma once
// The user's pause between two clicks: the event loop runs meanwhile. Only ever a gap between
// inputs, never a wait for a result (those wait on conditions).

#include <QEventLoop>
#include <QTimer>

inline void UserPause(int milliseconds)
{
    QEventLoop pause;
    QTimer::singleShot(milliseconds, &pause, &QEventLoop::quit);
    pause.exec();
}

// On and Off clicked by turns, On first, `clicks` times, with gaps of 0 to 3 ms between them.
template <typename On, typename Off>
void ClickOnOffFast(int clicks, On on, Off off)
{
    for (int k = 0; k < clicks; ++k) {
        if (k % 2 == 0)
            on();
        else
            off();
        UserPause(k % 4);
    }
}
