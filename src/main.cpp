#include "LoadScr.h"
#include "OscilInstall.h"
#include "PlcEditorInstall.h"

int main(int argc, char **argv)
{
    InstallPlcEditor();
    InstallTrendRecorder();
    return RunK730Desk(argc, argv);
}
