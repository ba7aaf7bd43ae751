#pragma once
// The drive's built-in PLC as the simulator plays it: the ladder image and function-block
// areas the editor transfers, the status words and live values (set by the tests through
// the control channel, since the simulator does not run the ladder), run control, clear and
// the register read before every program read. The addresses are the program's own.

#include <cstdint>
#include <optional>

namespace drivesim {

struct DriveNode;

// Marks the PLC registers as present.
void MapPlcRegisters(DriveNode &node);

// An empty, stopped PLC.
void FillPlcDefaults(DriveNode &node);

// The exception a write of value to reg gets from the PLC (run control takes 0 and 1, clear
// takes 1), or nothing when it is accepted.
std::optional<uint8_t> RefusePlcWrite(uint16_t reg, uint16_t value);

// The PLC's reaction to a written register; false when reg is no PLC command register.
bool WritePlcCommand(DriveNode &node, uint16_t reg, uint16_t value);

} // namespace drivesim
