#include "LoadScr.h"
#include "PlcEditorInstall.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    return RunK730Desk(argc, argv);
}
