#include "MonitorRegistration.h"

#include "DeskServices.h"
#include "Monitor.h"
#include "Status.h"

void RegisterMonitorScreens(TDeskServices &services)
{
    services.shell.screens[size_t(TDeskScreen::MonitorPanel)].show = [] { MonitorPanelWindow()->exec(); };
    services.shell.screens[size_t(TDeskScreen::Diagnostics)].show = [] { StatusScreenWindow()->exec(); };
}
