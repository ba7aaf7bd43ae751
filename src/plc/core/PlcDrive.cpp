/*
 * Talks to the drive through TPlcRequests. It moves the ladder program as an image in fixed
 * register blocks, starts, stops and clears the PLC, decodes the status words, and formats live
 * timer, counter, compare and arithmetic values. A write reads the compare scale, encodes the
 * ladder, stops a PLC that runs, sends the blocks, and then, with the motor stopped, hands the
 * used input terminals and relay outputs to the PLC before setting PLC mode and run. Problems
 * reach the user through message dialogs. Live reads also store raw values in the TVarPlc arrays
 * at the element's number.
 */
#include "PlcDrive.h"

#include "Messages.h"
#include "PlcOperands.h"
#include "VarDriveTexts.h"

#include <algorithm>
#include <vector>

namespace Plc {

namespace R = Registers;

namespace {

bool Aborted(const TransferWatch &watch)
{
    // A watch without an abort flag can never be aborted.
    return watch.aborted && *watch.aborted;
}

void Activity(const TransferWatch &watch, const QString &text)
{
    if (watch.activity)
        watch.activity(text);
}

// Runs the 61 transfer requests in order; each one only while all before it succeeded.
bool Transfer(const TransferWatch &watch, const std::function<bool(const R::TransferRequest &)> &request)
{
    int done = 0;
    if (watch.progress)
        watch.progress(0);
    for (const R::TransferRequest &each : R::TransferRequests()) {
        // The abort flag is checked before each block, so an abort takes effect between blocks,
        // and the first failing request ends the loop.
        if (Aborted(watch) || !request(each))
            return false;
        ++done;
        if (watch.progress)
            watch.progress(std::min(done, TransferBarMaximum));
    }
    return true;
}

void Tell(const QString &text, MessageKind kind = MessageKind::Warning)
{
    ShowMessageDialog(text, kind, MessageButton::Ok);
}

bool Ask(const QString &question)
{
    return ShowMessageDialog(question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
           == MessageButton::Yes;
}

// All notes in one message, so a long list does not become a row of boxes.
void TellNotes(const QString &heading, const QList<ImageNote> &notes)
{
    if (notes.isEmpty())
        return;
    QStringList lines{heading};
    for (const ImageNote &note : notes)
        lines.append(note.text);
    Tell(lines.join(QLatin1Char('\n')));
}

QString Fixed(Currency value, int decimals)
{
    return FormatScaledValue(0, decimals, false, value);
}

// raw / 10^decimals with that many decimals.
QString Scaled(uint16_t raw, int decimals)
{
    // The factor drops by ten for each decimal. Example: raw 125 with 1 decimal becomes the value
    // 12.5 and the text "12.5".
    int64_t factor = Currency::Scale;
    for (int i = 0; i < decimals; ++i)
        factor /= 10;
    return Fixed(Currency::fromRaw(int64_t(raw) * factor), decimals);
}

bool InRange(int number, int count)
{
    // Number 0 is refused because the state arrays are indexed by the 1-based number itself.
    return number >= 1 && number <= count;
}

} // namespace

// --- Program transfers ------------------------------------------------------------------

bool ReadDriveImage(TPlcRequests &link, PlcDriveImage &image, const TransferWatch &watch)
{
    // The drive expects this read before a program read; its answer means nothing here.
    uint16_t probe = 0;
    // AutoIgnore: a failed probe does not stop the read.
    link.readRegister(R::ReadProbe, probe, OnError::AutoIgnore);
    return Transfer(watch, [&](const R::TransferRequest &request) {
        // Each block gets a zero-filled buffer of the request's size, and its words are stored in
        // the image only once the whole block arrives.
        std::vector<uint16_t> words(request.count, 0);
        if (!link.receiveBlock(request.first, words, watch.aborted))
            return false;
        image.setRequestWords(request, QList<uint16_t>(words.begin(), words.end()));
        return true;
    });
}

bool WriteDriveImage(TPlcRequests &link, const PlcDriveImage &image, const TransferWatch &watch)
{
    return Transfer(watch, [&](const R::TransferRequest &request) {
        const QList<uint16_t> words = image.requestWords(request);
        return link.writeBlock(request.first, std::span<const uint16_t>(words.data(), size_t(words.size())),
                               watch.aborted);
    });
}

ProgramRead ReadPlcProgram(TPlcRequests &link, PlcLadderCells &ladder, const TransferWatch &watch)
{
    ProgramRead result;
    PlcDriveImage image;
    // On a failed read `read` stays false and the ladder is not touched here.
    if (!ReadDriveImage(link, image, watch))
        return result;
    result.read = true;
    result.decoded = DecodeDriveImage(image, ladder);
    TellNotes(QStringLiteral("The PLC logic in the drive holds elements the editor cannot keep:"),
              result.decoded.notes);
    return result;
}

WriteOutcome WritePlcProgram(TPlcRequests &link, const PlcLadderCells &ladder, uint16_t &compareScale,
                             const TransferWatch &watch)
{
    // compareScale is handed back to the caller and used for encoding, since compare cells depend
    // on the drive's scale.
    if (!link.readRegister(R::CompareScale, compareScale, OnError::AllowIgnore)) {
        Tell(QStringLiteral("The drive did not answer: the PLC logic was not written."));
        return WriteOutcome::ScaleUnread;
    }
    const EncodedImage encoded = EncodeDriveImage(ladder, compareScale);
    // These warnings do not stop the write; the cells in question are left out of what is sent.
    TellNotes(QStringLiteral("Some cells cannot be sent to the drive:"), encoded.warnings);

    uint16_t runMode = 0;
    if (!link.readRegister(R::RunMode, runMode, OnError::AllowIgnore)) {
        Tell(QStringLiteral("The drive's run mode could not be read: the PLC logic was not written."));
        return WriteOutcome::ModeUnread;
    }
    // The running PLC must not execute a half-written program.
    if (runMode == R::RunModePlc && !link.writeRegister(R::RunControl, R::RunControlStop, OnError::Ask))
        return WriteOutcome::StopFailed;

    // An abort is the user's own choice, so only other failures get the message.
    if (!WriteDriveImage(link, encoded.image, watch)) {
        if (!Aborted(watch))
            Tell(QStringLiteral("Writing the PLC logic failed: the drive holds an incomplete program."));
        return WriteOutcome::TransferFailed;
    }
    bool running = false;
    // A failed motor-state read returns without a message from this function.
    if (!link.readMotorRunning(running))
        return WriteOutcome::RunningUnread;
    if (running) {
        ShowMessage(QStringLiteral("Stop motor first to program the I/O functions!"));
        return WriteOutcome::MotorRunning;
    }

    Activity(watch, QStringLiteral("Please wait programming I/O..."));
    // The input function registers are consecutive: input n uses InputFunctionFirst + n - 1, and
    // only inputs the ladder uses are reassigned.
    for (int n = 1; n <= R::InputFunctionCount; ++n) {
        if (InputUsed(ladder, n)
            && !link.writeRegister(uint16_t(R::InputFunctionFirst + n - 1), R::InputFunctionPlc, OnError::Ask))
            return WriteOutcome::TerminalFailed;
    }
    // The two relay outputs are the output coils numbered just after QCoilNumberOffset.
    const std::pair<int, uint16_t> relays[] = {{Output::QCoilNumberOffset + 1, R::RelayOutput1Function},
                                               {Output::QCoilNumberOffset + 2, R::RelayOutput2Function}};
    for (const auto &[number, reg] : relays) {
        if (OutputCoilUsed(ladder, number) && !link.writeRegister(reg, R::RelayFunctionPlc, OnError::Ask))
            return WriteOutcome::TerminalFailed;
    }
    // PLC mode comes before the run command; StartFailed tells apart the case where only the last
    // write failed.
    if (!link.writeRegister(R::RunMode, R::RunModePlc, OnError::Ask))
        return WriteOutcome::TerminalFailed;
    if (!link.writeRegister(R::RunControl, R::RunControlRun, OnError::Ask))
        return WriteOutcome::StartFailed;
    return WriteOutcome::Started;
}

// --- Run control --------------------------------------------------------------------------

QString OfflineText(RunCommand command)
{
    // The array follows the RunCommand order: start, stop, clear.
    static const char *verbs[] = {"start", "stop", "clear"};
    return QStringLiteral("You are currently offline, please go online to %1 PLC logic.")
        .arg(QLatin1String(verbs[int(command)]));
}

bool StartPlc(TPlcRequests &link)
{
    uint16_t runMode = 0;
    if (!link.readRegister(R::RunMode, runMode, OnError::AllowIgnore)) {
        Tell(QStringLiteral("The drive's run mode could not be read: the PLC was not started."));
        return false;
    }
    // The user must agree before the drive's run mode is changed.
    if (runMode != R::RunModePlc) {
        if (!Ask(QStringLiteral("The drive is currently not programmed for PLC mode, would you like to enable "
                                "and start the PLC?")))
            return false;
        if (!link.writeRegister(R::RunMode, R::RunModePlc, OnError::AllowIgnore)) {
            Tell(QStringLiteral("The drive could not be switched to PLC mode: the PLC was not started."));
            return false;
        }
    }
    if (!link.writeRegister(R::RunControl, R::RunControlRun, OnError::AllowIgnore)) {
        Tell(QStringLiteral("The PLC could not be started."));
        return false;
    }
    return true;
}

bool StopPlc(TPlcRequests &link)
{
    uint16_t runMode = 0;
    if (!link.readRegister(R::RunMode, runMode, OnError::AllowIgnore)) {
        Tell(QStringLiteral("The drive's run mode could not be read: the PLC was not stopped."));
        return false;
    }
    const QString failed = QStringLiteral("The PLC could not be stopped.");
    if (runMode == R::RunModePlc) {
        if (!link.writeRegister(R::RunControl, R::RunControlStop, OnError::AllowIgnore)) {
            Tell(failed);
            return false;
        }
        return true;
    }
    // The PLC takes commands only in PLC mode, which must not be entered under a running motor.
    bool running = false;
    if (!link.readMotorRunning(running))
        return false;
    if (running) {
        Tell(QStringLiteral("Stop the K730 first."));
        return false;
    }
    // Enters PLC mode only long enough to send the stop, then writes back the mode read above.
    if (!link.writeRegister(R::RunMode, R::RunModePlc, OnError::AllowIgnore)
        || !link.writeRegister(R::RunControl, R::RunControlStop, OnError::AllowIgnore)
        || !link.writeRegister(R::RunMode, runMode, OnError::AllowIgnore)) {
        Tell(failed);
        return false;
    }
    return true;
}

bool ClearPlc(TPlcRequests &link, bool lampShowsRun)
{
    const QString stopFirst = QStringLiteral("Stop PLC first!");
    // The lamp is checked first, which saves a drive read while it shows RUN.
    if (lampShowsRun) {
        ShowMessage(stopFirst);
        return false;
    }
    const uint16_t state = ReadPlcState(link);
    if (state == R::RunControlRun) {
        ShowMessage(stopFirst);
        return false;
    }
    // Any other value, including PlcStateUnknown from a failed read, counts as unreadable.
    if (state != R::RunControlStop) {
        Tell(QStringLiteral("The PLC's state could not be read: the PLC logic was not cleared."));
        return false;
    }
    if (!Ask(QStringLiteral("Clear all PLC Logic inside the drive, are you sure?")))
        return false;
    return link.writeRegister(R::Clear, R::ClearCommand, OnError::Ask);
}

// --- Backup -------------------------------------------------------------------------------

QString BackupFileName(const QString &chosen)
{
    const QString extension = QLatin1String(BackupExtension);
    // The test is case-sensitive, so a name ending in the extension in another case gets the
    // extension added again.
    return chosen.endsWith(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}

// --- Status -------------------------------------------------------------------------------

LampLook PlcLamp(uint16_t state)
{
    if (state == R::RunControlStop)
        return {ColourRed, QStringLiteral("STOP"), ColourWhite, QStringLiteral("PLC Status, click here to Start PLC Logic")};
    if (state == R::RunControlRun)
        return {ColourLime, QStringLiteral("RUN"), ColourBlack, QStringLiteral("PLC Status, click here to Stop PLC Logic")};
    // Any state other than stop and run, such as a failed read, shows as OFF.
    return {ColourYellow, QStringLiteral("OFF"), ColourBlack, QStringLiteral("PLC Status")};
}

uint16_t ReadPlcState(TPlcRequests &link)
{
    uint16_t state = 0;
    return link.readRegister(R::RunControl, state, OnError::AllowIgnore) ? state : PlcStateUnknown;
}

void DecodeStatusWords(std::span<const uint16_t> words, LiveStates &live, LiveStates &coil)
{
    // With fewer than 9 words, both state sets stay unchanged.
    if (words.size() < 9)
        return;
    // word is 1-based; count bits from firstBit get numbers from firstNumber. Example: bits(1, I,
    // 7, 8) sets I1..I7 from bits 8..14 of word 1.
    const auto bits = [&](int word, LiveKind kind, int count, int firstBit, int firstNumber = 1) {
        for (int i = 0; i < count; ++i)
            live.set(kind, firstNumber + i, (words[size_t(word - 1)] >> (firstBit + i)) & 1);
    };
    // Copies one kind's states from live into the coil set.
    const auto copy = [&](LiveKind kind) { coil.kinds[size_t(kind)] = live.kinds[size_t(kind)]; };
    bits(1, LiveKind::I, 7, 8);   // I8 has no bit
    bits(7, LiveKind::Q, 2, 8);
    copy(LiveKind::Q);
    bits(4, LiveKind::M, 8, 8);
    // M1..M8 come from the high byte of word 4, and M9..M15 from its bits 0..6.
    bits(4, LiveKind::M, 7, 0, 9);
    copy(LiveKind::M);
    bits(2, LiveKind::T, 8, 8);
    copy(LiveKind::T);
    bits(3, LiveKind::C, 8, 8);
    copy(LiveKind::C);
    bits(5, LiveKind::F, 8, 8);
    copy(LiveKind::F);
    bits(6, LiveKind::G, 8, 8);
    copy(LiveKind::G);
    // These copies run before the bits of words 8 and 9 are set, so the coil set gets the AS and
    // MD states from before this call.
    copy(LiveKind::AS);
    copy(LiveKind::MD);
    bits(8, LiveKind::AS, 4, 8);
    bits(9, LiveKind::MD, 4, 8);
}

std::optional<std::array<uint16_t, R::StatusWordCount>> ReadStatusWords(TPlcRequests &link)
{
    std::array<uint16_t, R::StatusWordCount> words{};
    // AutoIgnore: a failed read gives nothing.
    if (!link.readRegisters(R::StatusWords, words, OnError::AutoIgnore))
        return std::nullopt;
    return words;
}

// --- Live values --------------------------------------------------------------------------

QString TimerValueText(uint16_t raw, int timeBase)
{
    // Time base 1 shows tenths of a second, 2 whole seconds and 3 minutes. Any other base shows
    // "0.0 sec" whatever the raw value.
    switch (timeBase) {
    case 1: return Scaled(raw, 1) + QStringLiteral(" sec");
    case 2: return Scaled(raw, 0) + QStringLiteral(" sec");
    case 3: return Scaled(raw, 0) + QStringLiteral(" min");
    default: return QStringLiteral("0.0 sec");
    }
}

CompareTexts CompareValueTexts(TPlcRequests &link, uint16_t raw, const PlcCell &compareCell, TVarPlc &state)
{
    // The internal text is the raw value with two decimals for every source except signal 5.
    CompareTexts texts{Scaled(raw, 2), {}};
    const ValueSetting compared = LoadCompare(compareCell).settings.compared;
    switch (compared.source) {
    case ValueSource::Timer:
        texts.actual = Scaled(raw, 1) + QStringLiteral(" sec");
        break;
    case ValueSource::Counter:
    case ValueSource::AddSubtract:
    case ValueSource::MultiplyDivide:
        texts.actual = Scaled(raw, 0);
        break;
    case ValueSource::Signal:
        switch (compared.number) {
        case 1:
        case 2: texts.actual = Scaled(raw, 2) + QStringLiteral(" Hz"); break;
        case 3: texts.actual = Scaled(raw, 2) + QStringLiteral(" V"); break;
        case 4:
            // Example: raw 500 shows 5.00 V, and 500 / 10 * 16 / 100 + 4 gives 12.00 mA.
            texts.actual = Scaled(raw, 2) + QStringLiteral(" V / ")
                           + Fixed(Currency::fromDouble(raw / 10.0 * 16.0 / 100.0 + 4.0), 2) + QStringLiteral(" mA");
            break;
        case 5: {
            // The scale is read on every call and stored in PlcCompareScale. A failed read or 0
            // shows 0.00 for both texts. Example: raw 3000 with scale 100 gives internal 30.00 and
            // actual 30.00 Hz.
            uint16_t scale = 0;
            if (!link.readRegister(R::CompareScale, scale, OnError::AllowIgnore))
                scale = 0;
            state.PlcCompareScale = scale;
            if (scale > 0) {
                texts.internal = Fixed(Currency::fromDouble(double(raw) / scale), 2);
                texts.actual = Scaled(raw, 2) + QStringLiteral(" Hz");
            } else {
                texts.internal = texts.actual = Fixed(Currency(), 2);
            }
            break;
        }
        case 6: texts.actual = Scaled(raw, 1) + QStringLiteral(" A"); break;
        case 7: texts.actual = Scaled(raw, 1) + QStringLiteral(" %"); break;
        default: break;
        }
        break;
    default:
        break;
    }
    return texts;
}

namespace {

struct TimerReading {
    QString value1, value2;
    int mode = 0;
};

std::optional<TimerReading> ReadTimerTexts(TPlcRequests &link, int n, TVarPlc &state)
{
    uint16_t value1 = 0, value2 = 0, mode = 0;
    if (!InRange(n, 8) || !link.readTimer(n, value1, value2, mode))
        return std::nullopt;
    // The arrays are indexed by the 1-based timer number.
    state.PlcTimerValue1[size_t(n)] = value1;
    state.PlcTimerValue2[size_t(n)] = value2;
    // Mode bits 4-5 give value 1's time base and bits 6-7 value 2's. The low three bits are the
    // mode, and mode 7 shows both values.
    return TimerReading{TimerValueText(value1, (mode >> 4) & 3), TimerValueText(value2, (mode >> 6) & 3), mode & 7};
}

// One word of a block into its array and as a whole number.
std::optional<QString> ReadWord(bool ok, uint16_t value, uint16_t *slot)
{
    // The slot is written only when the read succeeded.
    if (!ok)
        return std::nullopt;
    *slot = value;
    return Scaled(value, 0);
}

std::optional<QString> ReadCounterText(TPlcRequests &link, int n, TVarPlc &state)
{
    if (!InRange(n, 8))
        return std::nullopt;
    uint16_t value = 0;
    const bool ok = link.readCounter(n, value);
    return ReadWord(ok, value, &state.PlcCounterValue[size_t(n)]);
}

std::optional<QString> ReadArithmeticText(TPlcRequests &link, bool addSubtract, int n, TVarPlc &state)
{
    if (!InRange(n, 4))
        return std::nullopt;
    uint16_t value = 0;
    const bool ok = addSubtract ? link.readAddSubtract(n, value) : link.readMultiplyDivide(n, value);
    return ReadWord(ok, value,
                    addSubtract ? &state.PlcAddSubtractValue[size_t(n)] : &state.PlcMultDivideValue[size_t(n)]);
}

std::optional<CompareTexts> ReadCompareTexts(TPlcRequests &link, int n, const PlcCell &cell, TVarPlc &state)
{
    uint16_t raw = 0;
    if (!InRange(n, 8) || !link.readCompare(n, raw))
        return std::nullopt;
    state.PlcCompareValue[size_t(n)] = raw;
    return CompareValueTexts(link, raw, cell, state);
}

} // namespace

std::optional<LiveValueBox> ReadLiveValueBox(TPlcRequests &link, int column, const PlcCell &cell, TVarPlc &state)
{
    // Other columns get an empty box. Nothing at all means a read failed, or relay states are not
    // yet known.
    if (column != OutputCell)
        return LiveValueBox{};
    const int n = cell.number();
    const uint8_t code = cell.code();
    // The relay coils show the state cached from the status words, with no register read.
    if (IsOutputCoilCode(code) && (n == Output::QCoilNumberOffset + 1 || n == Output::QCoilNumberOffset + 2)) {
        if (!state.PlcLiveStateRead)
            return std::nullopt;
        // PlcLiveState counts the relays from 1, so the coil number minus the offset gives Q1 or
        // Q2.
        const bool on = state.PlcLiveState.value(LiveKind::Q, n - Output::QCoilNumberOffset);
        return LiveValueBox{QStringLiteral("Coil Status:"), on ? QStringLiteral("Closed") : QStringLiteral("Open"), {}, {}};
    }
    switch (code) {
    case Output::Timer: {
        const auto timer = ReadTimerTexts(link, n, state);
        if (!timer)
            return std::nullopt;
        if (timer->mode == 7)
            return LiveValueBox{QStringLiteral("Timer Value 1:"), timer->value1, QStringLiteral("Timer Value 2:"),
                                timer->value2};
        return LiveValueBox{QStringLiteral("Timer Value:"), timer->value1, {}, {}};
    }
    case Output::Counter: {
        const auto count = ReadCounterText(link, n, state);
        if (!count)
            return std::nullopt;
        return LiveValueBox{QStringLiteral("Counter Value:"), *count, {}, {}};
    }
    case Output::Compare: {
        const auto texts = ReadCompareTexts(link, n, cell, state);
        if (!texts)
            return std::nullopt;
        return LiveValueBox{QStringLiteral("Internal Value:"), texts->internal, QStringLiteral("Actual Value:"),
                            texts->actual};
    }
    case Output::AddSubtract:
    case Output::MultiplyDivide: {
        const auto result = ReadArithmeticText(link, code == Output::AddSubtract, n, state);
        if (!result)
            return std::nullopt;
        return LiveValueBox{QStringLiteral("Result Value:"), *result, {}, {}};
    }
    default:
        return LiveValueBox{};
    }
}

DialogLiveValues ReadDialogLiveValues(TPlcRequests &link, int page, int number, const PlcCell &cell, TVarPlc &state)
{
    DialogLiveValues values;
    // page is taken as an OutputKind value; pages without a kind leave every value empty and
    // current false.
    switch (OutputKind(page)) {
    case OutputKind::OutputCoil:
        if (state.PlcLiveStateRead)
            values.coilOn = state.PlcLiveState.value(LiveKind::Q, number);
        // current tells whether a fresh value was obtained for the page.
        values.current = values.coilOn.has_value();
        break;
    case OutputKind::Timer:
        if (const auto timer = ReadTimerTexts(link, number, state)) {
            values.timerOn = timer->value1;
            values.timerOff = timer->value2;
        }
        values.current = values.timerOn.has_value();
        break;
    case OutputKind::Counter:
        values.counter = ReadCounterText(link, number, state);
        values.current = values.counter.has_value();
        break;
    case OutputKind::Compare:
        if (const auto texts = ReadCompareTexts(link, number, cell, state))
            values.compare = texts->internal;
        values.current = values.compare.has_value();
        break;
    case OutputKind::AddSubtract:
        values.addSubtract = ReadArithmeticText(link, true, number, state);
        values.current = values.addSubtract.has_value();
        break;
    case OutputKind::MultiplyDivide:
        values.multiplyDivide = ReadArithmeticText(link, false, number, state);
        values.current = values.multiplyDivide.has_value();
        break;
    default:
        break;
    }
    return values;
}

} // namespace Plc
