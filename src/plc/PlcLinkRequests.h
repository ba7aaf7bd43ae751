#pragma once
// The PLC commands' requests on the program's link, to the drive at DriveAddress.

#include "PlcDrive.h"

class TDriveLink;

class TPlcLinkRequests : public Plc::TPlcRequests {
public:
    // The program's link when none is given.
    explicit TPlcLinkRequests(TDriveLink *link = nullptr);

    bool readRegister(uint16_t reg, uint16_t &value, Plc::OnError onError) override;
    bool readRegisters(uint16_t first, std::span<uint16_t> values, Plc::OnError onError) override;
    bool writeRegister(uint16_t reg, uint16_t value, Plc::OnError onError) override;
    bool receiveBlock(uint16_t first, std::span<uint16_t> values, const volatile bool *cancel) override;
    bool writeBlock(uint16_t first, std::span<const uint16_t> values, const volatile bool *cancel) override;
    bool readMotorRunning(bool &running) override;
    bool readTimer(int n, uint16_t &value1, uint16_t &value2, uint16_t &mode) override;
    bool readCounter(int n, uint16_t &value) override;
    bool readCompare(int n, uint16_t &value) override;
    bool readAddSubtract(int n, uint16_t &value) override;
    bool readMultiplyDivide(int n, uint16_t &value) override;

private:
    // Null when the program has no link: every request fails.
    TDriveLink *link() const;
    TDriveLink *m_link;
};
