/*
 * Holds one global set of real-time screen hooks that SetRealTimeScreenHooks swaps and
 * RealTimeScreenHooks reads.
 */
#include "ScreenServices.h"

#include <utility>

namespace {
TRealTimeScreenHooks g_screenHooks;
}

TRealTimeScreenHooks SetRealTimeScreenHooks(TRealTimeScreenHooks hooks)
{
    return std::exchange(g_screenHooks, std::move(hooks));
}

const TRealTimeScreenHooks &RealTimeScreenHooks()
{
    return g_screenHooks;
}
