/*
 * Holds the one installed set of monitor hooks; installing swaps in the new set and returns the
 * old.
 */
#include "MonitorScreens.h"

#include <utility>

namespace {
TMonitorScreenHooks g_monitorHooks;
}

TMonitorScreenHooks SetMonitorScreenHooks(TMonitorScreenHooks hooks)
{
    return std::exchange(g_monitorHooks, std::move(hooks));
}

const TMonitorScreenHooks &MonitorScreenHooks()
{
    return g_monitorHooks;
}
