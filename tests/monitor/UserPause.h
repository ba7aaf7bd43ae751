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
