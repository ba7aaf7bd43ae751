#pragma once
// Misbehaviour of a drive or of the line, switched on by the tests through the control
// channel. Every fault is deterministic: it applies to each request from the moment it is
// set until "fault none".

#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

struct FaultSet {
    bool silent = false;           // no answer at all
    int answersLeft = -1;          // silent-after: answers still given; -1 = not counting
    int silentRegister = -1;       // silent-register: no answer to a request that covers it
    int exceptionCode = 0;         // answer with this exception instead; 0 = off
    bool badCrc = false;           // CRC bytes inverted
    bool swappedCrc = false;       // CRC high byte first
    bool wrongAddress = false;     // answer carries another address / unit identifier
    bool echo = false;             // the request comes back before the answer (RS-485 echo)
    int delayMs = 0;               // answer held back
    bool gate = false;             // answer kept until the control channel's "release"
    int splitBytes = 0;            // first part of the answer ...
    int splitMs = 0;               // ... then this pause before the rest
    int holdRestBytes = 0;         // hold-rest: first part of the answer, the rest kept until "release"
    std::vector<uint8_t> pdu;      // answer with this PDU (function code first), framed as usual
    int pduRegister = -1;          // pdu-at: a read or write starting at this register ...
    std::vector<uint8_t> pduAt;    // ... is answered with this PDU, framed as usual
    std::vector<uint8_t> raw;      // answer with exactly these bytes, no framing at all
    std::vector<uint8_t> stale;    // sent in the same write just before each answer (a late frame)
    int noiseMs = 0;               // noise: a byte of line noise every noiseMs (the line's, not a drive's)
    bool paced = false;            // paced: the answer's bytes leave one at a time, a character apart
    int noiseBefore = -1;          // noise-before: this byte just before ...
    int noiseBeforeEvery = 0;      // ... every this many answers, from the next one
    int answersSinceNoise = 0;     // answers counted for noise-before

    // Whether the next request addressed here is answered; counts silent-after down.
    bool takeAnswer();
    // Whether the answer made now gets the noise-before byte in front; counts the answers.
    bool takeNoiseBefore();
    // A read or write request (PDU, function code first) whose registers include the silent one.
    bool silentFor(const std::vector<uint8_t> &pdu) const;
    // A read or write request that starts at the pdu-at register.
    bool pduAtFor(const std::vector<uint8_t> &pdu) const;
};

// Applies one "fault ..." command (the words after "fault", without a trailing "node N")
// to faults. Returns false and sets error for a command it does not know.
bool ApplyFaultCommand(FaultSet &faults, const std::string &arguments, std::string &error);

} // namespace drivesim
