#pragma once
// One simulated K730 drive: its holding registers and the answers of the application
// layer (functions 3 and 16). Faults belong to the transport side, see Faults.h.

#include "Faults.h"
#include "Frames.h"

#include <cstdint>
#include <vector>

namespace drivesim {

constexpr uint16_t ModelRegister = 3328;            // also parameter 13-00
constexpr uint16_t SoftwareRegister = 3329;         // also parameter 13-01
constexpr uint16_t ResetRegister = 3336;            // also parameter 13-08
constexpr uint16_t CommandWordRegister = 9473;
constexpr uint16_t FrequencyCommandRegister = 9474;
constexpr uint16_t StatusRegister = 9504;
constexpr uint16_t FaultCodeRegister = 9505;
constexpr uint16_t FrequencyReferenceRegister = 9507;
constexpr uint16_t OutputFrequencyRegister = 9508;
constexpr uint16_t DcBusVoltageRegister = 9510;
constexpr uint16_t FirstMonitorRegister = 9504;
constexpr uint16_t LastMonitorRegister = 9517;
// The PLC: live values of the function blocks, their set-up areas, the status words, the
// run state (written by the master to start, stop or clear) and the ladder image.
constexpr uint16_t FirstPlcValueRegister = 0x0F00;     // timers, counters, arithmetic (in group 15)
constexpr uint16_t LastPlcValueRegister = 0x0F1F;
constexpr uint16_t FirstPlcBlockRegister = 0xA200;     // 8 timers x 5, counters, arithmetic
constexpr uint16_t LastPlcBlockRegister = 0xA25F;      // ... 8 comparators x 3 up to here
constexpr uint16_t FirstPlcStatusRegister = 0xA401;    // I, T, C, M, OPR, CMP status
constexpr uint16_t LastPlcStatusRegister = 0xA406;
constexpr uint16_t PlcRunStateRegister = 0xA600;
constexpr uint16_t FirstLadderRegister = 0xA800;       // 80 rows x 10 registers
constexpr uint16_t LastLadderRegister = 0xA800 + 80 * 10 - 1;
// Values of the run state register.
constexpr uint16_t PlcStopped = 0;
constexpr uint16_t PlcRunning = 1;
constexpr uint16_t PlcClearProgram = 2;                 // written: empties ladder and blocks, stops
constexpr int ParameterGroups = 16;
constexpr int ParametersPerGroup = 256;

// Values written to the reset register that restore the defaults (50 Hz and 60 Hz set).
constexpr uint16_t ResetTo50Hz = 1150;
constexpr uint16_t ResetTo60Hz = 1160;

// Modbus exception codes the drive answers with.
constexpr uint8_t IllegalFunction = 1;
constexpr uint8_t IllegalDataAddress = 2;
constexpr uint8_t IllegalDataValue = 3;

// Status word bits.
constexpr uint16_t StatusRunning = 0x0001;
constexpr uint16_t StatusReverse = 0x0002;
constexpr uint16_t StatusReady = 0x0004;
constexpr uint16_t StatusFault = 0x0008;

// Command word bits and the command sources (00-02 run command, 00-05 frequency command)
// that put the drive under the serial link.
constexpr uint16_t CommandRun = 0x0001;
constexpr uint16_t CommandReverse = 0x0002;
constexpr uint16_t CommandFaultReset = 0x0008;
constexpr uint16_t RunSourceRegister = 2;
constexpr uint16_t FrequencySourceRegister = 5;
constexpr uint16_t SerialRunSource = 2;
constexpr uint16_t SerialFrequencySource = 5;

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
// (restoring the defaults, following run and frequency commands, PLC run control; a run
// state other than stop, run and clear is refused with exception 3).
void WriteRegister(DriveNode &node, uint16_t reg, uint16_t value);

// A trip with this fault code (1..65535): the fault bit and the code in the status block, the
// motor stopped. Code 0 clears the fault, as a fault reset does.
void SetDriveFault(DriveNode &node, uint16_t code);

// The response PDU (function code first) to a request PDU addressed to the node.
Bytes HandleRequestPdu(DriveNode &node, const Bytes &pdu);

Bytes ExceptionPdu(uint8_t function, uint8_t code);

} // namespace drivesim
