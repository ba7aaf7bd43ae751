#include "LoadScr.h"
#include "Monitor.h"
#include "PlcEditorInstall.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallMonitorPanel();
    return RunK730Desk(argc, argv);
}
