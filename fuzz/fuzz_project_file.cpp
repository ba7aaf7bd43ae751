// Project and recovery backup files (".K730Proj", ".K7B"): the header pass and the value pass
// of the opening sequence. Every question is answered with its default, so malformed lines
// are skipped and the read goes on.
#include "DriveSize.h"
#include "FileDrive.h"
#include "FuzzSupport.h"
#include "VarDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp(InitializeDriveModel);
    const QString path = FuzzInputFile(data, size, QStringLiteral("input.K730Proj"));
    ReadProjectFile(path, ParameterList, false);
    ReadProjectFile(path, ParameterList, true);
    FuzzCheck(InfoLineCount >= 0 && InfoLineCount <= ProjectInfoLineCount, "at most 20 information lines");
    return 0;
}
