/*
 * Passes the PLC editor's register, block, timer and status requests on to the drive link,
 * addressed to DriveAddress. All requests except readMotorRunning first resolve the link, the one
 * given at construction or else DriveLink(), and return false when there is none.
 */
#include "PlcLinkRequests.h"

#include "DriveLink.h"
#include "Transmit.h"
#include "VarDrive.h"

namespace {

TZorModbus_Options OptionsOf(Plc::OnError onError)
{
    // Maps the editor's error policy to the link's Modbus options; any other policy gives no
    // options.
    switch (onError) {
    case Plc::OnError::AllowIgnore: return {zmoAllowIgnoreError};
    case Plc::OnError::AutoIgnore: return {zmoAutoIgnoreError};
    default: return {};
    }
}

uint8_t Address()
{
    // Read on each call, so a changed address applies to the next request.
    return uint8_t(DriveAddress);
}

} // namespace

TPlcLinkRequests::TPlcLinkRequests(TDriveLink *link) : m_link(link) {}

TDriveLink *TPlcLinkRequests::link() const
{
    // Resolved per call: with none given, whatever DriveLink() returns at that moment is used.
    return m_link ? m_link : DriveLink();
}

bool TPlcLinkRequests::readRegister(uint16_t reg, uint16_t &value, Plc::OnError onError)
{
    return link() && link()->ReadHoldingRegister(Address(), reg, value, OptionsOf(onError), nullptr);
}

bool TPlcLinkRequests::readRegisters(uint16_t first, std::span<uint16_t> values, Plc::OnError onError)
{
    return link() && link()->ReadHoldingRegisters(Address(), first, values, OptionsOf(onError), nullptr);
}

bool TPlcLinkRequests::writeRegister(uint16_t reg, uint16_t value, Plc::OnError onError)
{
    return link() && link()->WriteSingleRegister(Address(), reg, value, OptionsOf(onError), nullptr);
}

bool TPlcLinkRequests::receiveBlock(uint16_t first, std::span<uint16_t> values, const volatile bool *cancel)
{
    // The image addresses are on the wire already; the link adds the PLC base to its offset.
    return link() && link()->ReceivePlcBlock(Address(), uint16_t(first - PlcRegisterBase), values, cancel);
}

bool TPlcLinkRequests::writeBlock(uint16_t first, std::span<const uint16_t> values, const volatile bool *cancel)
{
    return link() && link()->WritePlcBlock(Address(), uint16_t(first - PlcRegisterBase), values, cancel);
}

bool TPlcLinkRequests::readMotorRunning(bool &running)
{
    // Goes through ReadDriveRunning instead of link(), so the link given at construction plays no
    // part here.
    return ReadDriveRunning(running);
}

bool TPlcLinkRequests::readTimer(int n, uint16_t &value1, uint16_t &value2, uint16_t &mode)
{
    return link() && link()->PLC_TIMER_REGISTER(Address(), n, value1, value2, mode);
}

bool TPlcLinkRequests::readCounter(int n, uint16_t &value)
{
    return link() && link()->PLC_COUNTER_REGISTER(Address(), n, value);
}

bool TPlcLinkRequests::readCompare(int n, uint16_t &value)
{
    // The kind and the third output are read but dropped; only the value reaches the caller.
    uint16_t kind = 0, unused = 0;
    return link() && link()->PLC_COMPARE_A_REGISTER(Address(), n, value, kind, unused);
}

bool TPlcLinkRequests::readAddSubtract(int n, uint16_t &value)
{
    return link() && link()->PLC_ADD_SUBTRACT_REGISTER(Address(), n, value);
}

bool TPlcLinkRequests::readMultiplyDivide(int n, uint16_t &value)
{
    return link() && link()->PLC_MULT_DIVIDE_REGISTER(Address(), n, value);
}
