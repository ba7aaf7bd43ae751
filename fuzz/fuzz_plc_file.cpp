// PLC program files (".K730PLC"), read over an empty ladder.
#include "FILEPLC.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    // Static, so every input is read over the same empty ladder without building one again.
    static const Plc::PlcLadderCells empty{};
    const Plc::PlcFileRead result =
        Plc::ReadPlcFileBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), empty);
    FuzzCheck(result.errorLine >= 0, "a line error names a line");
    // The file is either accepted, or refused with a non-empty reason.
    FuzzCheck(result.ok() || !result.errorText.isEmpty(), "a refused file says why");
    return 0;
}
