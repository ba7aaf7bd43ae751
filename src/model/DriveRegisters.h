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

// Bits of the status word; the fault code sits in the register after it.
inline constexpr uint16_t StatusRunning = 0x0001;
inline constexpr uint16_t StatusReverse = 0x0002;
inline constexpr uint16_t StatusReady = 0x0004;
inline constexpr uint16_t StatusFault = 0x0008;
inline constexpr uint16_t FaultCode = 9505;

// Bits of the command word, and the command sources (00-02 run command, 00-05 frequency
// command) that put the drive under the serial link.
inline constexpr uint16_t CommandRun = 0x0001;
inline constexpr uint16_t CommandReverse = 0x0002;
inline constexpr uint16_t CommandFaultReset = 0x0008;
inline constexpr uint16_t RunSource = Parameter(0, 2);
inline constexpr uint16_t FrequencySource = Parameter(0, 5);
inline constexpr uint16_t SerialRunSource = 2;
inline constexpr uint16_t SerialFrequencySource = 5;

} // namespace DriveRegisters

// The drive's PLC; numbers are the addresses on the wire (function 3 reads, 16 writes).
namespace PlcRegisters {

// Drive settings the PLC commands touch.
inline constexpr uint16_t RunMode = 0x0002;
inline constexpr uint16_t RunModePlc = 3;
inline constexpr uint16_t CompareScale = 0x0102;  // divisor of the compare-limit conversion
inline constexpr uint16_t InputFunctionFirst = 0x0300;  // inputs 1..8
inline constexpr int InputFunctionCount = 8;
inline constexpr uint16_t InputFunctionPlc = 24;
inline constexpr uint16_t RelayOutput1Function = 0x030B;
inline constexpr uint16_t RelayOutput2Function = 0x030C;
inline constexpr uint16_t RelayFunctionPlc = 19;

// Ladder image: 20 blocks of 10 registers; block k holds rungs 4k+1..4k+4.
inline constexpr uint16_t LadderImage = 0xA000;
inline constexpr int LadderBlocks = 20;
inline constexpr int LadderBlockRegisters = 10;
inline constexpr int LadderBlockBytes = 2 * LadderBlockRegisters;
inline constexpr int RungsPerLadderBlock = 4;
inline constexpr uint16_t LadderImageLast = LadderImage + LadderBlocks * LadderBlockRegisters - 1;

// Function-block areas, one contiguous run of registers.
inline constexpr uint16_t TimerArea = 0xA200;
inline constexpr uint16_t CounterArea = 0xA228;
inline constexpr uint16_t CompareArea = 0xA248;
inline constexpr uint16_t OperationArea = 0xA260;
inline constexpr uint16_t AddSubtractArea = 0xA290;
inline constexpr uint16_t MultiplyDivideArea = 0xA2A4;  // directly after AS4
inline constexpr uint16_t TimerOffOperandMask = 0xA2B8; // low byte: bit n-1 for timer n
inline constexpr int TimerRegisters = 5, CounterRegisters = 4, CompareRegisters = 3;
inline constexpr int OperationRegisters = 6, ArithmeticRegisters = 5;
inline constexpr uint16_t BlockAreaFirst = TimerArea;
inline constexpr uint16_t BlockAreaLast = TimerOffOperandMask;
inline constexpr int BlockAreaRegisters = BlockAreaLast - BlockAreaFirst + 1;
static_assert(BlockAreaRegisters == 185);
static_assert(CounterArea == TimerArea + 8 * TimerRegisters);
static_assert(CompareArea == CounterArea + 8 * CounterRegisters);
static_assert(OperationArea == CompareArea + 8 * CompareRegisters);
static_assert(AddSubtractArea == OperationArea + 8 * OperationRegisters);
static_assert(MultiplyDivideArea == AddSubtractArea + 4 * ArithmeticRegisters);
static_assert(TimerOffOperandMask == MultiplyDivideArea + 4 * ArithmeticRegisters);

// Run control and status.
inline constexpr uint16_t RunControl = 0xA600;  // write 0 stop, 1 run; read the state
inline constexpr uint16_t RunControlStop = 0, RunControlRun = 1;
inline constexpr uint16_t Clear = 0xA601;  // write 1 to clear the program (the PLC stops)
inline constexpr uint16_t ClearCommand = 1;
inline constexpr uint16_t StatusWords = 0xA401;  // I, T, C, M, OPR, CMP and four more
inline constexpr int StatusWordCount = 10;
inline constexpr uint16_t StatusWordsLast = StatusWords + StatusWordCount - 1;
inline constexpr uint16_t ReadProbe = 0xAA03;  // read once before every program read

// Live values (inside parameter group 15).
inline constexpr uint16_t LiveValues = 0x0F00;
inline constexpr int LiveValueCount = 32;
inline constexpr uint16_t LiveValuesLast = LiveValues + LiveValueCount - 1;
inline constexpr uint16_t TimerOnValue = 0x0F00;      // + 2(n-1)
inline constexpr uint16_t TimerOffValue = 0x0F01;     // + 2(n-1)
inline constexpr uint16_t CounterValue = 0x0F10;      // + (n-1)
inline constexpr uint16_t AddSubtractValue = 0x0F18;  // + (n-1)
inline constexpr uint16_t MultiplyDivideValue = 0x0F1C;

constexpr bool IsLadderRegister(uint16_t reg) { return reg >= LadderImage && reg <= LadderImageLast; }
constexpr bool IsBlockAreaRegister(uint16_t reg) { return reg >= BlockAreaFirst && reg <= BlockAreaLast; }

} // namespace PlcRegisters
