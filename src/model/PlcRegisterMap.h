#pragma once
// The drive's PLC registers as the editor, the link's PLC requests and the drive simulator use them.
// Plain C++ on purpose: the simulator includes it without Qt. Numbers are the addresses on
// the wire (function 3 reads, function 16 writes).

#include <array>
#include <cstdint>

namespace Plc::Registers {

// Drive settings the PLC commands touch.
inline constexpr uint16_t RunMode = 0x0002;
inline constexpr uint16_t RunModePlc = 3;
inline constexpr uint16_t CompareScale = 0x0102;   // divisor of the compare-limit conversion
inline constexpr uint16_t InputFunctionFirst = 0x0300;   // inputs 1..8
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
inline constexpr uint16_t MultiplyDivideArea = 0xA2A4;   // directly after AS4
inline constexpr uint16_t TimerOffOperandMask = 0xA2B8;  // low byte: bit n-1 for timer n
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
inline constexpr uint16_t RunControl = 0xA600;   // write 0 stop, 1 run; read the state
inline constexpr uint16_t RunControlStop = 0, RunControlRun = 1;
inline constexpr uint16_t Clear = 0xA601;        // write 1 to clear the program
inline constexpr uint16_t ClearCommand = 1;
inline constexpr uint16_t StatusWords = 0xA401;  // one read of 10 words
inline constexpr int StatusWordCount = 10;
inline constexpr uint16_t ReadProbe = 0xAA03;    // read once before every program read

// Live values (inside parameter group 15).
inline constexpr uint16_t LiveValues = 0x0F00;
inline constexpr int LiveValueCount = 32;
inline constexpr uint16_t TimerOnValue = 0x0F00;       // + 2(n-1)
inline constexpr uint16_t TimerOffValue = 0x0F01;      // + 2(n-1)
inline constexpr uint16_t CounterValue = 0x0F10;       // + (n-1)
inline constexpr uint16_t AddSubtractValue = 0x0F18;   // + (n-1)
inline constexpr uint16_t MultiplyDivideValue = 0x0F1C;

// One request of a program transfer: count registers from first.
struct TransferRequest {
    uint16_t first;
    uint16_t count;
    friend constexpr bool operator==(const TransferRequest &, const TransferRequest &) = default;
};

inline constexpr int TransferRequestCount = 61;

// The requests of a program read or write, in the order the drive is used to: ladder
// blocks, timers, the shared timer word, counters, comparators, AS1..AS4 with MD1..MD4,
// operations.
constexpr std::array<TransferRequest, TransferRequestCount> TransferRequests()
{
    std::array<TransferRequest, TransferRequestCount> r{};
    int i = 0;
    for (int k = 0; k < LadderBlocks; ++k)
        r[i++] = {uint16_t(LadderImage + LadderBlockRegisters * k), uint16_t(LadderBlockRegisters)};
    for (int n = 0; n < 8; ++n)
        r[i++] = {uint16_t(TimerArea + TimerRegisters * n), uint16_t(TimerRegisters)};
    r[i++] = {TimerOffOperandMask, 1};
    for (int n = 0; n < 8; ++n)
        r[i++] = {uint16_t(CounterArea + CounterRegisters * n), uint16_t(CounterRegisters)};
    for (int n = 0; n < 8; ++n)
        r[i++] = {uint16_t(CompareArea + CompareRegisters * n), uint16_t(CompareRegisters)};
    for (int n = 0; n < 8; ++n)
        r[i++] = {uint16_t(AddSubtractArea + ArithmeticRegisters * n), uint16_t(ArithmeticRegisters)};
    for (int n = 0; n < 8; ++n)
        r[i++] = {uint16_t(OperationArea + OperationRegisters * n), uint16_t(OperationRegisters)};
    return r;
}

constexpr bool IsLadderRegister(uint16_t reg) { return reg >= LadderImage && reg <= LadderImageLast; }
constexpr bool IsBlockAreaRegister(uint16_t reg) { return reg >= BlockAreaFirst && reg <= BlockAreaLast; }

} // namespace Plc::Registers
