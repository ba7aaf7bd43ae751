#pragma once
// The shell and the real-time screens with their services, as the composition root registers
// them, for tests that drive the screens from the main window.

#include "CommWindows.h"
#include "DeskServices.h"
#include "MainServices.h"
#include "MonitorRegistration.h"

inline TDeskServices MonitorDeskServices()
{
    TDeskServices services;
    RegisterCommWindows(services.link);
    RegisterShell(services);
    RegisterMonitorScreens(services);
    return services;
}
