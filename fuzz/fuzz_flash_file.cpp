// Flash parameter-definition files (".K73"): checked, and when they pass loaded over the
// compiled-in definitions. Every input starts from the same definitions: those a load
// changed are put back from a copy (rebuilding the tables would take most of the time).
#include "DriveSize.h"
#include "FileDrive.h"
#include "FuzzSupport.h"
#include "VarDrive.h"

#include <vector>

namespace {

std::vector<PRM_REC> Copy(const TPrmList &list)
{
    std::vector<PRM_REC> records;
    for (int n = 1; n <= list.count(); ++n)
        records.push_back(*list[n]);
    return records;
}

void Restore(const TPrmList &list, const std::vector<PRM_REC> &records)
{
    for (int n = 1; n <= list.count(); ++n)
        *list[n] = records[size_t(n - 1)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<PRM_REC> parameters, signalRecords;
    static QString caseTitle1, caseTitle2;
    static const bool ready = [] {
        FuzzSetUp();
        InitializeDriveModel();
        ProgramFolder = FuzzFolder(); // where the loader looks for the file
        parameters = Copy(ParameterList);
        signalRecords = Copy(SignalList);
        caseTitle1 = CaseTitle1;
        caseTitle2 = CaseTitle2;
        return true;
    }();
    (void)ready;
    const QString name = QStringLiteral("0007.K73");
    FuzzInputFile(data, size, name);
    if (LoadFlashFile(name, ParameterList, 0)) {
        FuzzCheck(LoadFlashFile(name, ParameterList, 1), "a file that passes the check also loads");
        Restore(ParameterList, parameters);
        Restore(SignalList, signalRecords);
        CaseTitle1 = caseTitle1;
        CaseTitle2 = caseTitle2;
    }
    return 0;
}
