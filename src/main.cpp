#include "LoadScr.h"
#include "Monitor.h"
#include "PlcEditorInstall.h"
#include "Status.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallMonitorPanel();
    InstallStatusScreen();
    return RunK730Desk(argc, argv);
}
