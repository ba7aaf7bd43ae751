/*
 * Maps and defaults the PLC registers and screens PLC writes, all from the one PlcRanges table.
 * WritePlcCommand empties the PLC on any write to clear, so a bad value has to be turned away by
 * RefusePlcWrite first.
 */
#include "DrivePlc.h"

#include "DriveNode.h"
#include "PlcRegisterMap.h"

#include <utility>

namespace drivesim {

namespace R = Plc::Registers;

namespace {

// Inclusive ranges; run control, clear and the probe are one-register ranges, so they are both
// mapped and zeroed.
constexpr std::pair<uint16_t, uint16_t> PlcRanges[] = {
    {R::LiveValues, R::LiveValues + R::LiveValueCount - 1},
    {R::LadderImage, R::LadderImageLast},
    {R::BlockAreaFirst, R::BlockAreaLast},
    {R::StatusWords, R::StatusWords + R::StatusWordCount - 1},
    {R::RunControl, R::RunControl},
    {R::Clear, R::Clear},
    {R::ReadProbe, R::ReadProbe},
};

} // namespace

void MapPlcRegisters(DriveNode &node)
{
    for (const auto &[first, last] : PlcRanges) {
        for (int reg = first; reg <= last; ++reg)
            node.mapped[size_t(reg)] = true;
    }
}

void FillPlcDefaults(DriveNode &node)
{
    for (const auto &[first, last] : PlcRanges) {
        for (int reg = first; reg <= last; ++reg)
            node.words[size_t(reg)] = 0;
    }
    // Zeroed with its range first, then set to stop.
    node.words[R::RunControl] = R::RunControlStop;
}

std::optional<uint8_t> RefusePlcWrite(uint16_t reg, uint16_t value)
{
    if (reg == R::RunControl && value != R::RunControlStop && value != R::RunControlRun)
        return IllegalDataValue;
    if (reg == R::Clear && value != R::ClearCommand)
        return IllegalDataValue;
    return std::nullopt;
}

bool WritePlcCommand(DriveNode &node, uint16_t reg, uint16_t value)
{
    if (reg == R::Clear) {
        // The program goes, the PLC stops; the live values and states go with it.
        (void)value;
        FillPlcDefaults(node);
        return true;
    }
    return false;
}

} // namespace drivesim
