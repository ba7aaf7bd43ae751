#include "OscilInstall.h"

#include "Menu2.h"
#include "Oscil.h"
#include "ScreenServices.h"

void InstallTrendRecorder()
{
    TRealTimeScreenHooks hooks = RealTimeScreenHooks();
    hooks.showTrendRecorder = [] {
        // The heartbeat keeps off the link while the recorder is open.
        TBusyGuard busy;
        TrendRecorderWindow()->exec();
    };
    SetRealTimeScreenHooks(std::move(hooks));
}
