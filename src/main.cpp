#include "LoadScr.h"
#include "PlcEditorInstall.h"
#include "Status.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallStatusScreen();
    return RunK730Desk(argc, argv);
}
