#include "OscilInstall.h"

#include "Menu2.h"
#include "Oscil.h"
#include "ScreenServices.h"

void InstallTrendRecorder()
{
    SetScreenStart(TDeskScreen::TrendRecorder, [] {
        // The heartbeat keeps off the link while the recorder is open.
        TBusyGuard busy;
        TrendRecorderWindow()->exec();
    });
}
