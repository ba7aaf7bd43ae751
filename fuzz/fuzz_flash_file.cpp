// Flash parameter-definition files (".K73"): checked, and when they pass loaded over the
// compiled-in definitions, which are rebuilt afterwards so that every input starts alike.
#include "DriveSize.h"
#include "FileDrive.h"
#include "FuzzSupport.h"
#include "VarDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        FuzzSetUp();
        InitializeDriveModel();
        ProgramFolder = FuzzFolder(); // where the loader looks for the file
        return true;
    }();
    (void)ready;
    const QString name = QStringLiteral("0007.K73");
    FuzzInputFile(data, size, name);
    if (LoadFlashFile(name, ParameterList, 0)) {
        FuzzCheck(LoadFlashFile(name, ParameterList, 1), "a file that passes the check also loads");
        BuildDriveTables(RebuildMode);
    }
    return 0;
}
