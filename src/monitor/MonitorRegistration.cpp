#include "MonitorRegistration.h"

#include "DeskServices.h"

void RegisterMonitorScreens(TDeskServices &)
{
    // No screen is built yet. A screen registers as
    //   services.shell.screens[size_t(TDeskScreen::MonitorPanel)].show = [] { ... };
}
