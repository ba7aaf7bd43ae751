#pragma once
// The PLC program transfer: its requests in the order the drive is used to. The registers
// themselves are the drive's register map (DriveRegisters.h).

#include "DriveRegisters.h"

#include <array>
#include <cstdint>

namespace Plc::Registers {

using namespace ::PlcRegisters;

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

} // namespace Plc::Registers
