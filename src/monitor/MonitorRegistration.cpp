#include "MonitorRegistration.h"

#include "DeskServices.h"
#include "Status.h"

void RegisterMonitorScreens(TDeskServices &services)
{
    services.shell.screens[size_t(TDeskScreen::Diagnostics)].show = [] { StatusScreenWindow()->exec(); };
}
