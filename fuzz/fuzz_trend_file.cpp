// Trend files (".K7O"): the checking pass and, when it passes, the samples. The special-scaling
// question is answered Yes and the progress never aborts, so both passes run to their end.
#include "DriveSize.h"
#include "FuzzSupport.h"
#include "TrendRead.h"
#include "VarDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp(InitializeDriveModel);
    const QString path = FuzzInputFile(data, size, QStringLiteral("input.K7O"));
    TrendFileReader reader;
    const auto progress = [](int percent) {
        FuzzCheck(percent >= 0 && percent <= 100, "progress within 0..100");
        return true;
    };
    const TrendFileCheck check = reader.check(path, SignalList, progress, [](const QString &) { return true; });
    FuzzCheck(check.info.infoLines.size() <= 20, "at most 20 information lines");
    if (!check.ok)
        return 0;
    FuzzCheck(check.sampleCount >= 0, "a count of data lines");
    const TrendFileSamples samples = reader.loadAll(SignalList, progress);
    FuzzCheck(samples.samples.size() <= 50000, "at most 50,000 samples");
    if (check.sampleCount > 0)
        reader.load(1, check.sampleCount, SignalList, progress);
    return 0;
}
