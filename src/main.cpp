#include "LoadScr.h"
#include "MonitorInstall.h"
#include "PlcEditorInstall.h"
#include "Status.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallMonitorScreens();
    InstallStatusScreen();
    return RunK730Desk(argc, argv);
}
