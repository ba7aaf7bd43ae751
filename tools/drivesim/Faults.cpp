/*
 * Holds each drive's fault switches and the counters behind them. takeAnswer and takeNoiseBefore
 * change state on every call, so each is asked once per answer, while silentFor and pduAtFor only
 * inspect a request PDU. ApplyFaultCommand parses one control-channel line into these fields and
 * checks word count and ranges before any field changes, so a rejected command leaves the set as
 * it was.
 */
#include "Faults.h"

#include "Frames.h"
#include "Words.h"

namespace drivesim {

bool FaultSet::takeAnswer()
{
    // Silent wins over any count, and -1 answers without limit; e.g. answersLeft 2 gives true,
    // true, then false from then on.
    if (silent)
        return false;
    if (answersLeft < 0)
        return true;
    if (answersLeft == 0)
        return false;
    --answersLeft;
    return true;
}

bool FaultSet::takeNoiseBefore()
{
    // A negative byte or a non-positive interval switches it off.
    if (noiseBefore < 0 || noiseBeforeEvery <= 0)
        return false;
    // The counter starts at 0, so the first answer after setting gets the byte; with every 2 the
    // answers go yes, no, yes, no.
    return answersSinceNoise++ % noiseBeforeEvery == 0;
}

bool FaultSet::silentFor(const std::vector<uint8_t> &pdu) const
{
    // Only functions 3 and 16 with start and count present; e.g. start 100 with count 3 covers
    // 100..102.
    if (silentRegister < 0 || pdu.size() < 5 || (pdu[0] != 3 && pdu[0] != 16))
        return false;
    const int first = WordAt(&pdu[1]);
    const int count = WordAt(&pdu[3]);
    return silentRegister >= first && silentRegister < first + count;
}

bool FaultSet::pduAtFor(const std::vector<uint8_t> &pdu) const
{
    // Matches the start register only, unlike silentFor, which checks the whole range.
    return pduRegister >= 0 && pdu.size() >= 5 && (pdu[0] == 3 || pdu[0] == 16) && WordAt(&pdu[1]) == pduRegister;
}

bool ApplyFaultCommand(FaultSet &faults, const std::string &arguments, std::string &error)
{
    const std::vector<std::string> words = SplitWords(arguments);
    if (words.empty()) {
        error = "fault: missing kind";
        return false;
    }
    const std::string &kind = words[0];
    // Each of these three replaces its whole byte list, taking the bytes from the second word on.
    if (kind == "pdu" || kind == "raw" || kind == "stale") {
        std::vector<uint8_t> bytes;
        if (words.size() < 2 || !ParseHexBytes(words, 1, bytes)) {
            error = "fault " + kind + ": needs hex bytes";
            return false;
        }
        (kind == "pdu" ? faults.pdu : kind == "raw" ? faults.raw : faults.stale) = bytes;
        return true;
    }
    if (kind == "noise-before") {
        std::vector<uint8_t> byte;
        long every = 0;
        // Exactly one byte and an interval of 1..3600000; the counter restarts so that the next
        // answer gets the byte.
        if (words.size() != 3 || !ParseHexBytes({words[1]}, 0, byte) || byte.size() != 1
            || !ParseNumber(words[2], 1, 3600000, every)) {
            error = "fault noise-before: needs a hex byte and how often (1: every answer)";
            return false;
        }
        faults.noiseBefore = byte[0];
        faults.noiseBeforeEvery = int(every);
        faults.answersSinceNoise = 0;
        return true;
    }
    if (kind == "pdu-at") {
        long reg = 0;
        std::vector<uint8_t> bytes;
        if (words.size() < 3 || !ParseNumber(words[1], 0, 65535, reg) || !ParseHexBytes(words, 2, bytes)) {
            error = "fault pdu-at: needs a register and hex bytes";
            return false;
        }
        faults.pduRegister = int(reg);
        faults.pduAt = bytes;
        return true;
    }
    // Unknown kinds also expect one word, so an unknown kind with extra words is reported as a
    // wrong argument count.
    const size_t wanted = (kind == "silent-after" || kind == "silent-register" || kind == "exception" || kind == "delay"
                           || kind == "hold-rest" || kind == "noise")
                              ? 2
                        : kind == "split" ? 3 : 1;
    if (words.size() != wanted) {
        error = "fault " + kind + ": wrong number of arguments";
        return false;
    }
    long value1 = 0, value2 = 0;
    // Every numeric argument is first bounded to 0..3600000; the kinds below narrow it further.
    if (wanted >= 2 && !ParseNumber(words[1], 0, 3600000, value1)) {
        error = "fault " + kind + ": bad number " + words[1];
        return false;
    }
    if (wanted == 3 && !ParseNumber(words[2], 0, 3600000, value2)) {
        error = "fault " + kind + ": bad number " + words[2];
        return false;
    }

    // none puts every field back to its default, counters included.
    if (kind == "none")
        faults = FaultSet();
    else if (kind == "silent")
        faults.silent = true;
    else if (kind == "silent-after")
        faults.answersLeft = int(value1);
    else if (kind == "silent-register") {
        if (value1 > 65535) {
            error = "fault silent-register: register must be 0..65535";
            return false;
        }
        faults.silentRegister = int(value1);
    }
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
    else if (kind == "gate")
        faults.gate = true;
    else if (kind == "paced")
        faults.paced = true;
    else if (kind == "split") {
        // Bytes first, then the pause in milliseconds; 0 is accepted for either.
        faults.splitBytes = int(value1);
        faults.splitMs = int(value2);
    } else if (kind == "hold-rest") {
        if (value1 < 1) {
            error = "fault hold-rest: at least one byte goes first";
            return false;
        }
        faults.holdRestBytes = int(value1);
    } else if (kind == "noise") {
        if (value1 < 1) {
            error = "fault noise: at least 1 ms between the bytes";
            return false;
        }
        faults.noiseMs = int(value1);
    } else {
        error = "fault: unknown kind " + kind;
        return false;
    }
    return true;
}

} // namespace drivesim
