/*
 * Holds one global hook set: SetScreenHooks swaps it in and returns the previous set, and
 * ScreenHooks reads it.
 */
#include "ScreenHooks.h"

#include <utility>

namespace {
TScreenHooks g_screenHooks;
}

TScreenHooks SetScreenHooks(TScreenHooks hooks)
{
    return std::exchange(g_screenHooks, std::move(hooks));
}

const TScreenHooks &ScreenHooks()
{
    return g_screenHooks;
}
