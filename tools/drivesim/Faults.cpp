#include "Faults.h"

#include "Words.h"

namespace drivesim {

bool FaultSet::takeAnswer()
{
    if (silent)
        return false;
    if (answersLeft < 0)
        return true;
    if (answersLeft == 0)
        return false;
    --answersLeft;
    return true;
}

bool ApplyFaultCommand(FaultSet &faults, const std::string &arguments, std::string &error)
{
    const std::vector<std::string> words = SplitWords(arguments);
    if (words.empty()) {
        error = "fault: missing kind";
        return false;
    }
    const std::string &kind = words[0];
    if (kind == "pdu" || kind == "raw" || kind == "stale") {
        std::vector<uint8_t> bytes;
        if (words.size() < 2 || !ParseHexBytes(words, 1, bytes)) {
            error = "fault " + kind + ": needs hex bytes";
            return false;
        }
        (kind == "pdu" ? faults.pdu : kind == "raw" ? faults.raw : faults.stale) = bytes;
        return true;
    }
    const size_t wanted = (kind == "silent-after" || kind == "exception" || kind == "delay") ? 2
                        : kind == "split" ? 3 : 1;
    if (words.size() != wanted) {
        error = "fault " + kind + ": wrong number of arguments";
        return false;
    }
    long value1 = 0, value2 = 0;
    if (wanted >= 2 && !ParseNumber(words[1], 0, 3600000, value1)) {
        error = "fault " + kind + ": bad number " + words[1];
        return false;
    }
    if (wanted == 3 && !ParseNumber(words[2], 0, 3600000, value2)) {
        error = "fault " + kind + ": bad number " + words[2];
        return false;
    }

    if (kind == "none")
        faults = FaultSet();
    else if (kind == "silent")
        faults.silent = true;
    else if (kind == "silent-after")
        faults.answersLeft = int(value1);
    else if (kind == "exception") {
        if (value1 < 1 || value1 > 255) {
            error = "fault exception: code must be 1..255";
            return false;
        }
        faults.exceptionCode = int(value1);
    } else if (kind == "bad-crc")
        faults.badCrc = true;
    else if (kind == "swapped-crc")
        faults.swappedCrc = true;
    else if (kind == "wrong-address")
        faults.wrongAddress = true;
    else if (kind == "echo")
        faults.echo = true;
    else if (kind == "delay")
        faults.delayMs = int(value1);
    else if (kind == "split") {
        faults.splitBytes = int(value1);
        faults.splitMs = int(value2);
    } else {
        error = "fault: unknown kind " + kind;
        return false;
    }
    return true;
}

} // namespace drivesim
