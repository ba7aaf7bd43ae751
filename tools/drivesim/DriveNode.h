#pragma once
// One simulated K730 drive: its holding registers and the answers of the application
// layer (functions 3 and 16). Faults belong to the transport side, see Faults.h.

#include "DriveRegisters.h"
#include "Faults.h"
#include "Frames.h"

#include <cstdint>
#include <vector>

namespace drivesim {

// Modbus exception codes the drive answers with.
constexpr uint8_t IllegalFunction = 1;
constexpr uint8_t IllegalDataAddress = 2;
constexpr uint8_t IllegalDataValue = 3;

struct DriveNode {
    int address = 1;
    uint16_t model = 1205;
    uint16_t version = 1870;
    std::vector<uint16_t> words = std::vector<uint16_t>(65536, 0);
    std::vector<bool> mapped = std::vector<bool>(65536, false);
    FaultSet faults;

    bool isMapped(int reg) const { return reg >= 0 && reg < 65536 && mapped[size_t(reg)]; }
};

DriveNode MakeDriveNode(int address, uint16_t model, uint16_t version);

// The parameter registers group * 256 + number with their defaults for the node's model
// and software, followed by the model code and software version on top of 13-00 and 13-01.
// The one place to fill in the compiled-in parameter defaults: until the simulator has
// the parameter table, every parameter register of groups 0..15 reads 0.
void FillParameterDefaults(DriveNode &node);

// Command word, frequency command and the status and monitor block of a stopped, ready drive.
void FillMonitorDefaults(DriveNode &node);

// An empty, stopped PLC.
void FillPlcDefaults(DriveNode &node);

// Stores one register as a write from the master does, with the drive's reactions
// (restoring the defaults, following run and frequency commands, PLC run control and clear;
// a run control other than stop and run, and a clear other than its command, are refused
// with exception 3).
void WriteRegister(DriveNode &node, uint16_t reg, uint16_t value);

// A trip with this fault code (1..65535): the fault bit and the code in the status block, the
// motor stopped. Code 0 clears the fault, as a fault reset does.
void SetDriveFault(DriveNode &node, uint16_t code);

// The response PDU (function code first) to a request PDU addressed to the node.
Bytes HandleRequestPdu(DriveNode &node, const Bytes &pdu);

Bytes ExceptionPdu(uint8_t function, uint8_t code);

} // namespace drivesim
