#include "WaitEvents.h"

#include "BackgroundTask.h"

#include <QCoreApplication>
#include <QTimer>

void ProcessWaitEvents()
{
    // A background task does not run the event loop: it lets the loop the program runs anyway
    // go on, and goes on itself after it.
    if (TBackgroundTask::Suspend(0))
        return;
    QCoreApplication::processEvents();
}

void WaitForEvents()
{
    if (TBackgroundTask::Suspend(1))
        return;
    // Blocks until something comes (a timer of the task waited for, the user's input); a
    // short timer bounds the wait for flags set outside the event loop.
    QTimer wake;
    wake.start(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
