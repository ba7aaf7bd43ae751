// The event log of the Status and Fault Diagnoses screen ("K730LOG.TXT").
#include "EventLog.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    const QString path = FuzzInputFile(data, size, QStringLiteral("K730LOG.TXT"));
    QStringList lines;
    QString error;
    FuzzCheck(ReadEventLogFile(path, lines, &error), "a small file reads whole");
    FuzzCheck(lines.size() <= qsizetype(size) + 1, "no more lines than line ends");
    return 0;
}
