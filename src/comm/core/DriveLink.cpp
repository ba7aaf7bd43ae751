// The drive link: opening and closing, the request methods and the answer to the master's
// error event.
#include "DriveLink.h"

#include "LinkHold.h"
#include "LinkView.h"
#include "Messages.h"
#include "VarDrive.h"
#include "ZorNetworkModule.h"

// A connected link sets this only through OpenLink, and CloseLink clears it.
bool CommunicationOpened = false;
// The askError service answers through ErrorRetry and ErrorIgnore: ModbusError clears both, calls
// the service, then reads them.
bool ErrorRetry = false;
bool ErrorIgnore = false;

namespace {
// The first TDriveLink that is built registers itself here; later ones do not replace it.
TDriveLink *g_link = nullptr;
}

TDriveLink *DriveLink() { return g_link; }

QString LinkBusyText()
{
    return QStringLiteral("The link to the K730 is busy with another request. Please try again in a moment.");
}

QString UnableToCommunicateText() { return QStringLiteral("Unable to communicate with the K730."); }

namespace {

// Every request gets two attempts; the caller's options and cancel flag pass through unchanged.
TZorModbus_RequestSettings RequestSettings(TZorModbus_Options options, const volatile bool *cancel)
{
    TZorModbus_RequestSettings settings;
    settings.Cancel = cancel;
    settings.MaxAttempts = 2;
    settings.Options = options;
    return settings;
}

// Done only after an attempt that got nothing within the response time, or an answer came after
// it: the drive answers later than that.
bool AnsweredLate(bool done, const TZorModbus_RequestSettings &settings)
{
    // For example, if the first attempt got no answer in time and the retry succeeded, the drive
    // counts as late. A late answer the master saw also counts, even if the request failed.
    return (done && settings.UnansweredAttempts > 0) || settings.LateAnswerSeen;
}

// Options of the single requests of a block fallback: errors are silent.
TZorModbus_Options FallbackOptions(TZorModbus_Options options)
{
    // Clears the caller's AllowIgnoreError bit and adds AutoIgnoreError, so each single request of
    // the fallback runs with automatic ignoring. ClassifySingle then sorts each ignored failure by
    // its ResponseError.
    return TZorModbus_Options::fromByte(uint8_t(options.toByte() & ~(1u << zmoAllowIgnoreError)))
           + TZorModbus_Options{zmoAutoIgnoreError};
}

enum class SingleResult { Done, Refused, Undecodable, Lost, Cancelled };

// One request of a block fallback: done, refused (the drive answered that it has no such
// register or value), undecodable (a whole, checked answer whose contents do not fit the
// request, such as a wrong byte count), lost (no valid answer, or the drive or a gateway
// failed) or cancelled (by the caller's flag, nothing else).
SingleResult ClassifySingle(bool ok, const TZorModbus_RequestSettings &settings)
{
    // Ignored errors are checked before the cancel flag, so an ignored failure is never reported
    // as Cancelled. A failure that was neither ignored nor cancelled and has no response error had
    // an answer that could not be decoded.
    if (ok)
        return SingleResult::Done;
    if (settings.ErrorWasIgnored) {
        const bool refused = settings.ResponseError == zmeIllegalDataAddress_Fatal
                             || settings.ResponseError == zmeIllegalDataValue_Fatal;
        return refused ? SingleResult::Refused : SingleResult::Lost;
    }
    if (settings.Cancel && *settings.Cancel)
        return SingleResult::Cancelled;
    return settings.ResponseError == zmeNone ? SingleResult::Undecodable : SingleResult::Lost;
}

} // namespace

TDriveLink::TDriveLink()
{
    // Every error the master raises goes through ModbusError, so it is reworded and logged in one
    // place.
    m_modbus.SetErrorEvent([this](TZorModbus_CheckResponseError error, const QString &description,
                                  bool allowIgnore, TZorModbus_ErrorEventAction &action) {
        ModbusError(error, description, allowIgnore, action);
    });
    if (!g_link)
        g_link = this;
}

TDriveLink::~TDriveLink()
{
    // The link is closed before the global pointer is cleared, and the pointer is cleared only
    // when this object is the registered one.
    m_modbus.Close();
    if (g_link == this)
        g_link = nullptr;
}

bool TDriveLink::OpenLink(const TLinkChoice &choice)
{
    // Cleared before Open, so anything reading it while the port opens sees the link as closed.
    CommunicationOpened = false;
    CommunicationOpened = m_modbus.Open(ModbusSettingsOf(choice));
    DriveOnline = CommunicationOpened;
    if (CommunicationOpened) {
        ShowOnlineState();
        return true;
    }
    ShowOfflineState();
    ShowMessageDialog(OpenFailureText(choice), MessageKind::Warning, MessageButton::Ok);
    return false;
}

QString TDriveLink::OpenFailureText(const TLinkChoice &choice)
{
    if (!choice.ethernet)
        return QStringLiteral("Unable to open the selected communication port.");
    // Without the network part no address would open: say that, not that the address failed.
    const QString missingPart = NetworkModuleLoadError();
    return !missingPart.isEmpty()
               ? missingPart
               : QStringLiteral("Unable to open communication with the selected IP address on the selected port.");
}

bool TDriveLink::OpenWithStoredSettings()
{
    return OpenLink(StoredLinkChoice());
}

void TDriveLink::CloseLink()
{
    // The network scan is marked as not done, so the next network use cannot rely on nodes from
    // before the close.
    NetworkScanned = false;
    m_modbus.Close();
    CommunicationOpened = false;
    DriveOnline = false;
    ShowOfflineState();
}

// Traced cases: link not busy with no background task means the request goes ahead. Busy in the
// foreground while the master serves a poll means it waits, so it goes ahead. Busy in the
// foreground with no poll on the wire means it is refused. A background task while the master is
// in use is always refused.
bool TDriveLink::RequestRefused(bool &errorWasIgnored)
{
    // Never two requests on the wire; and a poll gives way to another request on its way.
    const bool background = TBackgroundWork::Running();
    // A poll's request on the wire is waited for by the master, not refused.
    const bool waitsForPoll = !background && m_modbus.BusyInBackgroundTask();
    if ((!Busy() || waitsForPoll) && !(background && m_modbus.InUse()))
        return false;
    // The background work is told its request was refused, so it can give way.
    if (background)
        TBackgroundWork::RequestRefused();
    // The last-result fields record the busy state, as a request the master handled would have.
    errorWasIgnored = false;
    m_lastResult = zmeLinkBusy;
    m_lastAnsweredLate = false;
    m_lastLateAnswerMs = 0;
    // The master's own line for a request it refuses: this one never reaches it.
    if (m_modbus.Settings().Debugging)
        DebugOutput(QStringLiteral("+++ Error: ") + ZorModbusErrorText(zmeLinkBusy));
    return true;
}

// With alsoEarlier the lateness adds up across a block and its single requests. For example, late
// answers of 300 ms and then 120 ms leave m_lastLateAnswerMs at 300 and m_lastAnsweredLate true.
void TDriveLink::noteRequest(const TZorModbus_RequestSettings &settings, bool done, bool alsoEarlier)
{
    m_lastResult = settings.ResponseError;
    const bool late = AnsweredLate(done, settings);
    m_lastAnsweredLate = (alsoEarlier && m_lastAnsweredLate) || late;
    m_lastLateAnswerMs = qMax(alsoEarlier ? m_lastLateAnswerMs : 0, late ? settings.LateAnswerMs : 0);
}

bool TDriveLink::SingleRequest(bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                               const TBlockRequest &request)
{
    // Reset before the refusal check, so a refused request reports false, not ignored.
    errorWasIgnored = false;
    if (RequestRefused(errorWasIgnored))
        return false;
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    const bool ok = request(&settings);
    noteRequest(settings, ok);
    if (!ok)
        errorWasIgnored = settings.ErrorWasIgnored;
    return ok;
}

bool TDriveLink::ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                                     bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel)
{
    // Zeroed first, so a failed or refused read leaves 0.
    value = 0;
    return SingleRequest(errorWasIgnored, options, cancel, [&](PZorModbus_RequestSettings settings) {
        return m_modbus.ReadHoldingRegister(deviceAddress, firstRegister, value, settings);
    });
}

bool TDriveLink::ReadHoldingRegister(uint8_t deviceAddress, uint16_t firstRegister, uint16_t &value,
                                     TZorModbus_Options options, const volatile bool *cancel)
{
    bool ignored = false;
    return ReadHoldingRegister(deviceAddress, firstRegister, value, ignored, options, cancel);
}

bool TDriveLink::BlockWithFallback(size_t count, bool &errorWasIgnored, TZorModbus_Options options,
                                   const volatile bool *cancel, std::vector<bool> *failed,
                                   const TBlockRequest &block, const TSingleRequest &single)
{
    // The failure flags are sized and cleared even when the block succeeds, so the caller can
    // always index them.
    if (failed)
        failed->assign(count, false);
    if (SingleRequest(errorWasIgnored, options, cancel, block))
        return true;
    // The fallback runs only when ignoring was allowed, the block's final error really was ignored
    // and there is at least one register. An aborted, cancelled or refused block ends here with
    // false.
    if (!options.contains(zmoAllowIgnoreError) || !errorWasIgnored || count == 0)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // Fresh settings for each register, so each one gets its own two attempts and its own
        // check of the cancel flag.
        TZorModbus_RequestSettings singleSettings = RequestSettings(FallbackOptions(options), cancel);
        const bool ok = single(i, &singleSettings);
        noteRequest(singleSettings, ok, true);
        switch (ClassifySingle(ok, singleSettings)) {
        case SingleResult::Done:
            break;
        case SingleResult::Undecodable:
            // An undecodable answer is recorded as zmeData_Fatal and then marked failed like a
            // refused register.
            m_lastResult = zmeData_Fatal;
            [[fallthrough]];
        case SingleResult::Refused:
            if (failed)
                (*failed)[i] = true;
            break;
        case SingleResult::Lost:
            // A register with no valid answer means the drive stopped serving, so the whole
            // transfer fails as not ignored.
            errorWasIgnored = false;
            return false;
        case SingleResult::Cancelled:
            // errorWasIgnored keeps the true left by the block's ignored error.
            return false;
        }
    }
    // True even when registers were refused; only the failed flags show which ones were skipped.
    return true;
}

bool TDriveLink::ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                                      bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel,
                                      std::vector<bool> *failed)
{
    return BlockWithFallback(
        values.size(), errorWasIgnored, options, cancel, failed,
        [&](PZorModbus_RequestSettings settings) {
            return m_modbus.ReadHoldingRegisters(deviceAddress, firstRegister, values, settings);
        },
        [&](size_t i, PZorModbus_RequestSettings settings) {
            // values[i] is written only after a successful read, so a refused register keeps the
            // caller's value.
            uint16_t word = 0;
            // The register address is cut to 16 bits, so it wraps past 0xFFFF.
            if (!m_modbus.ReadHoldingRegister(deviceAddress, uint16_t(firstRegister + i), word, settings))
                return false;
            values[i] = word;
            return true;
        });
}

bool TDriveLink::ReadHoldingRegisters(uint8_t deviceAddress, uint16_t firstRegister, std::span<uint16_t> values,
                                      TZorModbus_Options options, const volatile bool *cancel)
{
    bool ignored = false;
    return ReadHoldingRegisters(deviceAddress, firstRegister, values, ignored, options, cancel);
}

bool TDriveLink::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister,
                                        std::span<const uint16_t> values, bool &errorWasIgnored,
                                        TZorModbus_Options options, const volatile bool *cancel,
                                        std::vector<bool> *failed)
{
    return BlockWithFallback(
        values.size(), errorWasIgnored, options, cancel, failed,
        [&](PZorModbus_RequestSettings settings) {
            return m_modbus.WriteMultipleRegisters(deviceAddress, firstRegister, values, settings);
        },
        [&](size_t i, PZorModbus_RequestSettings settings) {
            // Each register is written alone, still with function 16.
            return m_modbus.WriteMultipleRegisters(deviceAddress, uint16_t(firstRegister + i), values[i], settings);
        });
}

bool TDriveLink::WriteMultipleRegisters(uint8_t deviceAddress, uint16_t firstRegister,
                                        std::span<const uint16_t> values, TZorModbus_Options options,
                                        const volatile bool *cancel)
{
    bool ignored = false;
    return WriteMultipleRegisters(deviceAddress, firstRegister, values, ignored, options, cancel);
}

bool TDriveLink::WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                     bool &errorWasIgnored, TZorModbus_Options options, const volatile bool *cancel)
{
    // The drive takes function 16 only.
    return SingleRequest(errorWasIgnored, options, cancel, [&](PZorModbus_RequestSettings settings) {
        return m_modbus.WriteMultipleRegisters(deviceAddress, registerAddress, value, settings);
    });
}

bool TDriveLink::WriteSingleRegister(uint8_t deviceAddress, uint16_t registerAddress, uint16_t value,
                                     TZorModbus_Options options, const volatile bool *cancel)
{
    bool ignored = false;
    return WriteSingleRegister(deviceAddress, registerAddress, value, ignored, options, cancel);
}

TZorModbus_CheckResponseError TDriveLink::HandleRequest(uint8_t deviceAddress, uint8_t functionCode,
                                                        const TZorBuffer &request, int dataLength, TZorBuffer &data,
                                                        bool &errorWasIgnored, TZorModbus_Options options,
                                                        const volatile bool *cancel)
{
    errorWasIgnored = false;
    // Cleared first, so a refused or failed request never leaves an earlier answer in data.
    data.clear();
    if (RequestRefused(errorWasIgnored))
        return zmeLinkBusy;
    TZorModbus_RequestSettings settings = RequestSettings(options, cancel);
    const TZorModbus_CheckResponseError result =
        m_modbus.HandleRequest(deviceAddress, functionCode, request, dataLength, data, &settings);
    // The request counts as done only when it succeeded and returned data. The master's return
    // value then replaces the response error recorded by noteRequest.
    noteRequest(settings, result == zmeNone && !data.isEmpty());
    m_lastResult = result;
    if (result != zmeNone)
        errorWasIgnored = settings.ErrorWasIgnored;
    return result;
}

QString TDriveLink::DriveErrorText(TZorModbus_CheckResponseError error, const QString &description)
{
    // Only these four errors are reworded for the drive; every other error keeps the master's
    // description.
    switch (error) {
    case zmeRtu_SlaveAddress_Fatal: return QStringLiteral("Incorrect K730 address in response.");
    case zmeSlaveDeviceFailure_Fatal: return QStringLiteral("K730 failure.");
    case zmeGatewayTargetDeviceFailedToRespond_Transient: return QStringLiteral("K730 failed to respond.");
    case zmeSlaveDeviceBusy_Transient: return QStringLiteral("K730 busy.");
    default: return description;
    }
}

void TDriveLink::ModbusError(TZorModbus_CheckResponseError error, const QString &description, bool allowIgnore,
                             TZorModbus_ErrorEventAction &action)
{
    const QString text = DriveErrorText(error, description);
    LogActivity(QStringLiteral("Communication Error: ") + text);
    // Both answers are cleared, so the previous event's choice cannot carry over.
    ErrorIgnore = false;
    ErrorRetry = false;
    // When ignoring is allowed, or the option to ignore errors is set, the error is ignored
    // without asking.
    if (allowIgnore || OptionIgnoreCommErrors)
        ErrorIgnore = true;
    else if (LinkServices().askError)
        LinkServices().askError(text, allowIgnore);
    // Ignore wins over retry. With neither set, the request is aborted, which also happens when no
    // askError service is installed.
    action = ErrorIgnore ? meaIgnore : ErrorRetry ? meaRetry : meaAbort;
}
