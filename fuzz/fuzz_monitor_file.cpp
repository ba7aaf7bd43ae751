// Monitor set-up files (".K7M"): read against the signal table of the start-up drive.
#include "DriveSize.h"
#include "FuzzSupport.h"
#include "MonitorFile.h"
#include "VarDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp(InitializeDriveModel);
    const QString path = FuzzInputFile(data, size, QStringLiteral("input.K7M"));
    const MonitorFileResult result = ReadMonitorFile(path, SignalList);
    FuzzCheck(result.errorLine >= 0, "a line error names a line");
    if (result.ok) {
        for (const int signal : result.content.signalNumbers)
            FuzzCheck(signal == -1 || (signal >= 1 && signal <= SignalList.count()), "signals of the table");
    }
    return 0;
}
