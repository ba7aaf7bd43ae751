#pragma once
// The drive's Modbus register map, declared once for the program and the drive simulator
// (plain C++, no Qt). The parameters sit at group x 256 + number; the signals take their
// registers from the signal table, the fixed registers of the drive and its PLC are here.

#include <cstdint>

namespace DriveRegisters {

inline constexpr int ParameterGroups = 16;
inline constexpr int ParametersPerGroup = 256;
constexpr uint16_t Parameter(int group, int number) { return uint16_t(group * ParametersPerGroup + number); }

inline constexpr uint16_t ModelCode = Parameter(13, 0);
inline constexpr uint16_t SoftwareVersion = Parameter(13, 1);
// Writing one of the reset codes restores the parameter defaults of a 50 Hz or 60 Hz set.
inline constexpr uint16_t Reset = Parameter(13, 8);
inline constexpr uint16_t ResetTo50Hz = 1150;
inline constexpr uint16_t ResetTo60Hz = 1160;

inline constexpr uint16_t CommandWord = 9473;
inline constexpr uint16_t FrequencyCommand = 9474;
// Status and monitor registers: the status word first, then the frequencies and the rest.
inline constexpr uint16_t Status = 9504;
inline constexpr uint16_t FrequencyReference = 9507;
inline constexpr uint16_t OutputFrequency = 9508;
inline constexpr uint16_t DcBusVoltage = 9510;
inline constexpr uint16_t FirstMonitor = 9504;
inline constexpr uint16_t LastMonitor = 9517;

// Bits of the status word.
inline constexpr uint16_t StatusRunning = 0x0001;
inline constexpr uint16_t StatusReverse = 0x0002;
inline constexpr uint16_t StatusReady = 0x0004;

} // namespace DriveRegisters

namespace PlcRegisters {

// Live values of the function blocks (inside parameter group 15).
inline constexpr uint16_t TimerValue = 0x0F00;        // T of timer n: + 2(n-1); T1 follows
inline constexpr uint16_t CounterValue = 0x0F10;      // + (n-1)
inline constexpr uint16_t AddSubtractValue = 0x0F18;  // + (n-1)
inline constexpr uint16_t MultDivideValue = 0x0F1C;   // + (n-1)
inline constexpr uint16_t FirstValue = 0x0F00;
inline constexpr uint16_t LastValue = 0x0F1F;

// Set-up areas of the function blocks.
inline constexpr uint16_t TimerBlock = 0xA200;        // 5 registers per timer
inline constexpr uint16_t ComparatorBlock = 0xA248;   // 3 registers per comparator
inline constexpr uint16_t FirstBlock = 0xA200;
inline constexpr uint16_t LastBlock = 0xA25F;

// Status words: I, then T, C, M, OPR and CMP.
inline constexpr uint16_t InputStatus = 0xA401;
inline constexpr uint16_t FirstStatus = 0xA401;
inline constexpr uint16_t LastStatus = 0xA406;

// Run state: read gives stopped or running, writing stops or starts the PLC.
inline constexpr uint16_t RunState = 0xA600;
inline constexpr uint16_t Stop = 0;
inline constexpr uint16_t Run = 1;
// Emptying the ladder image and the function-block areas (the PLC stops): this value
// written to this register.
inline constexpr uint16_t ClearRegister = RunState;
inline constexpr uint16_t Clear = 2;

// The ladder image: one row of 10 registers per rung.
inline constexpr uint16_t LadderImage = 0xA800;
inline constexpr int LadderRows = 80;
inline constexpr int LadderRowRegisters = 10;
inline constexpr uint16_t LastLadder = LadderImage + LadderRows * LadderRowRegisters - 1;

} // namespace PlcRegisters
