#include "LoadScr.h"
#include "MonitorInstall.h"
#include "PlcEditorInstall.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallMonitorScreens();
    return RunK730Desk(argc, argv);
}
