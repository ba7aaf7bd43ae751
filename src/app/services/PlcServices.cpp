/*
 * Holds the hand-over state and calls the editor's registered release, when set.
 */
#include "PlcServices.h"

#include "DeskServices.h"

TPlcHandOver PlcHandOver;

void DisposePlcRecentFiles()
{
    if (ShellServices().plcEditor.disposeRecentFiles)
        ShellServices().plcEditor.disposeRecentFiles();
}
