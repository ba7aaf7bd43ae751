/*
 * Defines the hand-over globals and keeps one installed set of editor hooks. Installing moves the
 * old set out and returns it, and the release call does nothing while its hook is unset.
 */
#include "PlcServices.h"

bool PlcFormActive = false;
bool PlcOpenPending = false;
QString PlcFileToOpen;

namespace {
TPlcEditorHooks g_plcHooks;
}

TPlcEditorHooks SetPlcEditorHooks(TPlcEditorHooks hooks)
{
    TPlcEditorHooks previous = std::move(g_plcHooks);
    g_plcHooks = std::move(hooks);
    return previous;
}

const TPlcEditorHooks &PlcEditorHooks()
{
    return g_plcHooks;
}

void DisposePlcRecentFiles()
{
    if (g_plcHooks.disposeRecentFiles)
        g_plcHooks.disposeRecentFiles();
}
