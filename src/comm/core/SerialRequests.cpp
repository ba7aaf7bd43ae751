// The request methods of TSerialSetup and its answer to the master's error event.
#include "Serial.h"

#include "CommErr.h"
#include "LinkView.h"
#include "VarDrive.h"

namespace {

// Each call builds a fresh settings record with two attempts and the caller's options and cancel
// flag, so results such as ErrorWasIgnored never carry over from an earlier request.
TZorModbus_RequestSettings RequestSettings(TZorModbus_Options options, const volatile bool *cancel)
{
    TZorModbus_RequestSettings settings;
    settings.Cancel = cancel;
    settings.MaxAttempts = 2;
    settings.Options = options;
    return settings;
}

// Options of the single requests of a block fallback: errors are silent.
TZorModbus_Options FallbackOptions(TZorModbus_Options options)
{
    // Drops the zmoAllowIgnoreError bit from the caller's options and adds zmoAutoIgnoreError; all
    // other options pass through unchanged.
    return TZorModbus_Options::fromByte(uint8_t(options.toByte() & ~(1u << zmoAllowIgnoreError)))
           + TZorModbus_Options{zmoAutoIgnoreError};
}

enum class SingleResult { Done, Refused, Lost, Cancelled };

// One request of a block fallback: done, refused (the drive answered that it has no such
// register or value), lost (no valid answer, or the drive or a gateway failed) or cancelled.
SingleResult ClassifySingle(bool ok, const TZorModbus_RequestSettings &settings)
{
    if (ok)
        return SingleResult::Done;
    // A failed request whose error was not ignored is taken as cancelled, which ends the fallback.
    if (!settings.ErrorWasIgnored)
        return SingleResult::Cancelled;
    // Only the illegal-address and illegal-value answers count as a refusal; every other ignored
    // error is taken as a lost answer.
    const bool refused = settings.ResponseError == zmeIllegalDataAddress_Fatal
                         || settings.ResponseError == zmeIllegalDataValue_Fatal;
    return refused ? SingleResult::Refused : SingleResult::Lost;
}

} // namespace

bool TSerialSetup::RequestRefused(bool &errorWasIgnored) const
{
    // Started from an event handled inside another request's wait: never share the link.
    if (m_zbmModbus.Busy() == 0)
        return false;
    // A refusal never reports an ignored error, so callers handle it as a plain failure and not as
    // a drive's refusal.
    errorWasIgnored = false;
    return true;
}

bool TSerialSetup::ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                                       bool &errorWasIgnored, TZorModbus_Options options,
                                       const volatile bool *cancel)
{
    errorWasIgnored = false;
    if (RequestRefused(errorWasIgnored)) {
        // The value is zeroed on a refusal so the caller never reads a stale word.
        value = 0;
        return false;
    }
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    const bool ok = m_zbmModbus.ReadHoldingRegister(deviceAddress, firstRegister, value, &settings);
    // Copied only on failure; a success leaves errorWasIgnored false.
    if (!ok)
        errorWasIgnored = settings.ErrorWasIgnored;
    return ok;
}

bool TSerialSetup::ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                                       TZorModbus_Options options, const volatile bool *cancel)
{
    // Overload for callers that don't need to know whether an error was ignored.
    bool ignored = false;
    return ReadHoldingRegister(deviceAddress, firstRegister, value, ignored, options, cancel);
}

// Tries the whole block as one request. If the block fails with an ignored error and the caller
// allowed ignoring, each register is then requested alone. Example: reading 4 registers where the
// drive refuses the third returns true with failed = {false, false, true, false}. A lost answer on
// any single request returns false with errorWasIgnored cleared.
bool TSerialSetup::BlockWithFallback(size_t count, bool &errorWasIgnored, TZorModbus_Options options,
                                     const volatile bool *cancel, std::vector<bool> *failed,
                                     const TBlockRequest &block, const TSingleRequest &single)
{
    errorWasIgnored = false;
    // failed is sized before any early return, so callers can index it even when the call fails.
    if (failed)
        failed->assign(count, false);
    if (RequestRefused(errorWasIgnored))
        return false;
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    if (block(&settings))
        return true;
    errorWasIgnored = settings.ErrorWasIgnored;
    // Without the allow option, after an error that was not ignored, or for an empty block there
    // is nothing to retry, so the block's failure stands.
    if (!options.contains(zmoAllowIgnoreError) || !errorWasIgnored || count == 0)
        return false;
    for (size_t i = 0; i < count; ++i) {
        TZorModbus_RequestSettings singleSettings = RequestSettings(FallbackOptions(options), cancel);
        const bool ok = single(i, &singleSettings);
        switch (ClassifySingle(ok, singleSettings)) {
        case SingleResult::Done:
            break;
        case SingleResult::Refused:
            if (failed)
                (*failed)[i] = true;
            break;
        case SingleResult::Lost:
            // A lost single request clears errorWasIgnored, so the caller treats the whole block
            // as a communication failure instead of skipping it.
            errorWasIgnored = false;
            return false;
        case SingleResult::Cancelled:
            return false;
        }
    }
    // Every register was either done or refused here; refused ones are marked in failed.
    return true;
}

bool TSerialSetup::ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                                        bool &errorWasIgnored, TZorModbus_Options options,
                                        const volatile bool *cancel, std::vector<bool> *failed)
{
    return BlockWithFallback(
        values.size(), errorWasIgnored, options, cancel, failed,
        [&](PZorModbus_RequestSettings settings) {
            // The block request reads straight into values; the single request below writes
            // values[i] only on success, so a refused slot keeps what the caller put there.
            return m_zbmModbus.ReadHoldingRegisters(deviceAddress, firstRegister, values, settings);
        },
        [&](size_t i, PZorModbus_RequestSettings settings) {
            uint16_t word = 0;
            if (!m_zbmModbus.ReadHoldingRegister(deviceAddress, uint16_t(firstRegister + i), word, settings))
                return false;
            values[i] = word;
            return true;
        });
}

bool TSerialSetup::ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                                        TZorModbus_Options options, const volatile bool *cancel)
{
    bool ignored = false;
    return ReadHoldingRegisters(deviceAddress, firstRegister, values, ignored, options, cancel);
}

bool TSerialSetup::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister,
                                          std::span<const uint16_t> values, bool &errorWasIgnored,
                                          TZorModbus_Options options, const volatile bool *cancel,
                                          std::vector<bool> *failed)
{
    return BlockWithFallback(
        values.size(), errorWasIgnored, options, cancel, failed,
        [&](PZorModbus_RequestSettings settings) {
            return m_zbmModbus.WriteMultipleRegisters(deviceAddress, firstRegister, values, settings);
        },
        [&](size_t i, PZorModbus_RequestSettings settings) {
            // Each single write is still a function-16 request, for the one register at
            // firstRegister + i.
            return m_zbmModbus.WriteMultipleRegisters(deviceAddress, uint16_t(firstRegister + i), values[i], settings);
        });
}

bool TSerialSetup::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister,
                                          std::span<const uint16_t> values, TZorModbus_Options options,
                                          const volatile bool *cancel)
{
    bool ignored = false;
    return WriteMultipleRegisters(deviceAddress, firstRegister, values, ignored, options, cancel);
}

bool TSerialSetup::WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                       bool &errorWasIgnored, TZorModbus_Options options,
                                       const volatile bool *cancel)
{
    errorWasIgnored = false;
    if (RequestRefused(errorWasIgnored))
        return false;
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    // The drive takes function 16 only.
    const bool ok = m_zbmModbus.WriteMultipleRegisters(deviceAddress, registerAddress, value, &settings);
    if (!ok)
        errorWasIgnored = settings.ErrorWasIgnored;
    return ok;
}

bool TSerialSetup::WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                       TZorModbus_Options options, const volatile bool *cancel)
{
    bool ignored = false;
    return WriteSingleRegister(deviceAddress, registerAddress, value, ignored, options, cancel);
}

// This request goes to the master without the Busy check the register requests make;
// errorWasIgnored is set only when the result is an error.
TZorModbus_CheckResponseError TSerialSetup::HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                          const TZorBuffer &request, int dataLength,
                                                          TZorBuffer &data, bool &errorWasIgnored,
                                                          TZorModbus_Options options, const volatile bool *cancel)
{
    errorWasIgnored = false;
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    const TZorModbus_CheckResponseError result =
        m_zbmModbus.HandleRequest(deviceAddress, functionCode, request, dataLength, data, &settings);
    if (result != zmeNone)
        errorWasIgnored = settings.ErrorWasIgnored;
    return result;
}

bool TSerialSetup::IsConnected() const { return m_zbmModbus.IsConnected(); }

// Four errors get drive-specific texts; any other error keeps the master's description.
QString TSerialSetup::DriveErrorText(TZorModbus_CheckResponseError error, const QString &description)
{
    switch (error) {
    case zmeRtu_SlaveAddress_Fatal: return QStringLiteral("Incorrect K730 address in response.");
    case zmeSlaveDeviceFailure_Fatal: return QStringLiteral("K730 failure.");
    case zmeGatewayTargetDeviceFailedToRespond_Transient: return QStringLiteral("K730 failed to respond.");
    case zmeSlaveDeviceBusy_Transient: return QStringLiteral("K730 busy.");
    default: return description;
    }
}

// Called by the master when a request fails. It logs the error, then ignores it without asking
// when ignoring is allowed or OptionIgnoreCommErrors is set. Otherwise the error window leaves its
// answer in ErrorRetry and ErrorIgnore. Ignore wins over retry, and with neither set the request
// is aborted.
void TSerialSetup::ModbusError(TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                               TZorModbus_ErrorEventAction &action)
{
    const QString text = DriveErrorText(error, description);
    LogActivity(QStringLiteral("Communication Error: ") + text);
    // Both answers are cleared first, so a window that sets neither means abort.
    ErrorIgnore = false;
    ErrorRetry = false;
    if (allowIgnore || OptionIgnoreCommErrors)
        ErrorIgnore = true;
    else
        ErrForm()->Ask(text, allowIgnore);
    action = ErrorIgnore ? meaIgnore : ErrorRetry ? meaRetry : meaAbort;
}
