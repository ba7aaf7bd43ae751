#include "LoadScr.h"
#include "OscilInstall.h"
#include "PlcEditorInstall.h"
#include "Status.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallStatusScreen();
    InstallTrendRecorder();
    return RunK730Desk(argc, argv);
}
