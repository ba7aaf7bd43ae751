// The PLC request methods of the drive link: run state, status words, live values of the
// function blocks, and the block and ladder transfers of the PLC editor.
#include "DriveLink.h"

#include "VarDrive.h"

#include <algorithm>
#include <optional>

namespace {

using namespace PlcRegisters;

// Live reads never ask the user; the editor polls them.
const TZorModbus_Options LiveOptions{zmoAllowIgnoreError};

// Maps a number outside its range to 1, so a bad number still addresses a real block: with count
// 8, both 0 and 9 give 1. Callers subtract 1 to get a zero-based offset.
int NumberOrFirst(int number, int count) { return number >= 1 && number <= count ? number : 1; }

// Exchanges the two bytes of a word: 0x1234 becomes 0x3412.
uint16_t SwapBytes(uint16_t value) { return uint16_t((value << 8) | (value >> 8)); }

// The register of a comparator's operand: type (bits 4-7) and index (bits 0-3) of its mode word.
std::optional<uint16_t> ComparatorOperand(uint16_t modeWord)
{
    // Example: mode word 0x23 gives type 2 and index 3, so the operand is counter register
    // CounterValue + 3.
    const int type = (modeWord >> 4) & 0x0F;
    const int index = modeWord & 0x0F;
    switch (type) {
    case 0:
    case 1:
        // Types 0 and 1 both name a timer. Each timer takes two value registers, so index 3 is
        // TimerOnValue + 6, and an index above 7 falls back to the first timer.
        return uint16_t(TimerOnValue + (index <= 7 ? 2 * index : 0));
    case 2:
        // Counters take one register each; an index above 7 falls back to offset 0.
        return uint16_t(CounterValue + (index <= 7 ? index : 0));
    case 3: {
        // Drive values a comparator may test.
        static const uint16_t driveValues[] = {0x0C10, 0x0C11, 0x252C, 0x252D, 0x0501, 0x0C13, 0x0C1B};
        // Unlike the other types, an index outside 1..7 names no operand rather than falling back,
        // because the table is read at index - 1.
        if (index < 1 || index > 7)
            return std::nullopt;
        return driveValues[index - 1];
    }
    case 4:
        // Indexes 1..3 are offsets from the value base; any other index, 0 included, gives offset
        // 0. Multiply and divide below work the same way.
        return uint16_t(AddSubtractValue + (index >= 1 && index <= 3 ? index : 0));
    case 5:
        return uint16_t(MultiplyDivideValue + (index >= 1 && index <= 3 ? index : 0));
    default:
        return std::nullopt;
    }
}

} // namespace

void TDriveLink::PLC_STATUS(uint8_t ADD, uint16_t &T)
{
    // A failed read is told through the value, not a result: T becomes PlcStatusUnknown, which
    // callers test for.
    if (!ReadHoldingRegister(ADD, RunControl, T, LiveOptions, nullptr))
        T = PlcStatusUnknown;
}

bool TDriveLink::PLC_I_STATUS(uint8_t ADD, uint16_t &T)
{
    return ReadHoldingRegister(ADD, StatusWords, T, LiveOptions, nullptr);
}

bool TDriveLink::ReadSwapped(uint8_t address, uint16_t reg, uint16_t &value)
{
    if (!ReadHoldingRegister(address, reg, value, LiveOptions, nullptr))
        return false;
    // Swapped only after a successful read.
    value = SwapBytes(value);
    return true;
}

bool TDriveLink::PLC_T_STATUS(uint8_t ADD, uint16_t &T) { return ReadSwapped(ADD, StatusWords + 1, T); }
bool TDriveLink::PLC_C_STATUS(uint8_t ADD, uint16_t &T) { return ReadSwapped(ADD, StatusWords + 2, T); }
bool TDriveLink::PLC_M_STATUS(uint8_t ADD, uint16_t &T) { return ReadSwapped(ADD, StatusWords + 3, T); }
bool TDriveLink::PLC_OPR_STATUS(uint8_t ADD, uint16_t &T) { return ReadSwapped(ADD, StatusWords + 4, T); }
bool TDriveLink::PLC_CMP_STATUS(uint8_t ADD, uint16_t &T) { return ReadSwapped(ADD, StatusWords + 5, T); }

bool TDriveLink::PLC_TIMER_REGISTER(uint8_t ADD, int TIMER_NO, uint16_t &T, uint16_t &T1, uint16_t &MODE)
{
    // Zero-based timer index. The outputs are cleared first, so a read skipped after an earlier
    // failure leaves its output at 0.
    const int n = NumberOrFirst(TIMER_NO, 8) - 1;
    T = 0;
    T1 = 0;
    MODE = 0;
    // The reads stop at the first failure. The mode register is the first of the timer's
    // five-register block in TimerArea: timer 2 reads TimerArea + 5.
    if (!ReadHoldingRegister(ADD, uint16_t(TimerOnValue + 2 * n), T, LiveOptions, nullptr)
        || !ReadHoldingRegister(ADD, uint16_t(TimerOnValue + 2 * n + 1), T1, LiveOptions, nullptr)
        || !ReadHoldingRegister(ADD, uint16_t(TimerArea + 5 * n), MODE, LiveOptions, nullptr))
        return false;
    // Keeps only the high byte: a mode register of 0x0305 gives MODE 3.
    MODE = uint16_t(MODE >> 8);
    return true;
}

bool TDriveLink::PLC_COUNTER_REGISTER(uint8_t ADD, int COUNTER_NO, uint16_t &T)
{
    // Counter n is read at CounterValue + n - 1.
    return ReadHoldingRegister(ADD, uint16_t(CounterValue + NumberOrFirst(COUNTER_NO, 8) - 1), T, LiveOptions,
                               nullptr);
}

bool TDriveLink::PLC_COMPARE_A_REGISTER(uint8_t ADD, int COMPARE_A_NO, uint16_t &T, uint16_t &T1, uint16_t &)
{
    uint16_t modeWord = 0;
    const int n = NumberOrFirst(COMPARE_A_NO, 8) - 1;
    // Each comparator's mode word starts a three-register block in CompareArea: comparator 2 reads
    // CompareArea + 3.
    if (!ReadHoldingRegister(ADD, uint16_t(CompareArea + 3 * n), modeWord, LiveOptions, nullptr))
        return false;
    // T1 is set before the operand is checked, so it changes even when the mode word names no
    // operand and the call returns false.
    T1 = uint16_t((modeWord >> 4) & 0x0F);
    const std::optional<uint16_t> operand = ComparatorOperand(modeWord);
    // The operand's value takes a second request, made only when an operand is named.
    return operand && ReadHoldingRegister(ADD, *operand, T, LiveOptions, nullptr);
}

bool TDriveLink::PLC_ADD_SUBTRACT_REGISTER(uint8_t ADD, int ADD_SUBTRACT_NO, uint16_t &T)
{
    // Numbers 1..4 address AddSubtractValue + 0..3; any other number addresses + 0.
    return ReadHoldingRegister(ADD, uint16_t(AddSubtractValue + NumberOrFirst(ADD_SUBTRACT_NO, 4) - 1), T,
                               LiveOptions, nullptr);
}

bool TDriveLink::PLC_MULT_DIVIDE_REGISTER(uint8_t ADD, int MULT_DIVIDE_NO, uint16_t &T)
{
    return ReadHoldingRegister(ADD, uint16_t(MultiplyDivideValue + NumberOrFirst(MULT_DIVIDE_NO, 4) - 1), T,
                               LiveOptions, nullptr);
}

bool TDriveLink::ReceivePlcBlock(uint8_t ADD, uint16_t Prm, std::span<uint16_t> T, const volatile bool *cancel)
{
    // Zeros come first, so the block never carries values from an earlier read. An empty span
    // makes no request and returns false.
    std::fill(T.begin(), T.end(), uint16_t(0));
    if (T.empty())
        return false;
    // The empty options leave out zmoAllowIgnoreError, so a final error asks in "Error Detected"
    // and no register-by-register fallback runs.
    if (ReadHoldingRegisters(ADD, uint16_t(PlcRegisterBase + Prm), T, {}, cancel))
        return true;
    // Clears whatever the failed read left, so a failure leaves zeros.
    std::fill(T.begin(), T.end(), uint16_t(0));
    return false;
}

bool TDriveLink::ReceivePlcLadder(uint8_t ADD, uint16_t Prm, TLadderData &T, const volatile bool *cancel)
{
    T.fill(0);
    // Each register holds two ladder bytes, the even byte high: 0x1234 unpacks to bytes 0x12 and
    // 0x34.
    std::array<uint16_t, LadderBlockRegisters> words{};
    if (!ReceivePlcBlock(ADD, Prm, words, cancel))
        return false;
    for (size_t k = 0; k < words.size(); ++k) {
        T[2 * k] = uint8_t(words[k] >> 8);
        T[2 * k + 1] = uint8_t(words[k] & 0xFF);
    }
    return true;
}

bool TDriveLink::WritePlcBlock(uint8_t ADD, uint16_t Prm, std::span<const uint16_t> T, const volatile bool *cancel)
{
    if (T.empty())
        return false;
    bool ignored = false;
    // Filled by the register-by-register fallback. It stays empty when the block write succeeds as
    // a whole, which the find below counts as all written.
    std::vector<bool> refused;
    // A register the drive refused is not in the PLC: the program must not look written.
    return WriteMultipleRegisters(ADD, uint16_t(PlcRegisterBase + Prm), T, ignored, {zmoAllowIgnoreError}, cancel,
                                  &refused)
           && std::find(refused.begin(), refused.end(), true) == refused.end();
}

bool TDriveLink::WritePlcLadder(uint8_t ADD, uint16_t Prm, const TLadderData &T, const volatile bool *cancel)
{
    std::array<uint16_t, LadderBlockRegisters> words{};
    // Packs the bytes the way ReceivePlcLadder unpacks them: bytes 0x12 and 0x34 make 0x1234.
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = uint16_t(T[2 * k] << 8 | T[2 * k + 1]);
    return WritePlcBlock(ADD, Prm, words, cancel);
}

bool TDriveLink::WritePlcRunState(uint8_t ADD, uint16_t state, const volatile bool *cancel)
{
    // The state is written as one register. With the empty options, a final error asks the user.
    return WriteSingleRegister(ADD, RunControl, state, {}, cancel);
}

bool TDriveLink::WritePlcClear(uint8_t ADD, const volatile bool *cancel)
{
    // Writes ClearCommand to the Clear register as a single-register write, asking the user on a
    // final error.
    return WriteSingleRegister(ADD, Clear, ClearCommand, {}, cancel);
}
