#include "MonitorRegistration.h"

#include "DeskServices.h"
#include "Oscil.h"
#include "Status.h"

void RegisterMonitorScreens(TDeskServices &services)
{
    services.shell.screens[size_t(TDeskScreen::Diagnostics)].show = [] { StatusScreenWindow()->exec(); };
    services.shell.screens[size_t(TDeskScreen::TrendRecorder)].show = [] { TrendRecorderWindow()->exec(); };
}
