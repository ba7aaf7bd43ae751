/*
 * Moves parameter and monitor values between the drive and the program's lists over DriveLink. A
 * parameter receive picks the visible entries of a range into TransferIndexList, groups them into
 * runs of consecutive registers, reads each run in one request and stores the words in
 * TransferColumn. Entries that can't be taken go to ParametersNotAdopted, which AdoptDriveSettings
 * skips when it later copies TransferColumn into ValueColumn. The dependency-index routines read
 * or write one signal or parameter item, and the drive-level routines build on them for probes,
 * PID and scale values and resets.
 */
#include "Transmit.h"

#include "Default.h"
#include "DriveSize.h"
#include "TransferProgress.h"
#include "LinkView.h"
#include "Messages.h"
#include "DriveLink.h"
#include "SignalTable.h"
#include "TransmitShared.h"

#include <QCoreApplication>

#include <algorithm>
#include <bitset>

QList<uint16_t> TransferIndexList;
bool ReportInactiveParameters = true;
QList<int> ParametersNotAdopted;
uint16_t ProbedSoftwareVersion = 0;
QString ProbedModelText;

namespace {

// Fixed-point scale of the raw values: a raw value divided by One gives the whole number, e.g. a
// raw 30000 is 3.
constexpr int64_t One = 10000;

bool ReadWords(uint8_t address, uint16_t firstRegister, std::span<uint16_t> words, TZorModbus_Options options,
               const volatile bool *cancel)
{
    // False without a link, so every caller sees a missing link as a failed request.
    return DriveLink() && DriveLink()->ReadHoldingRegisters(address, firstRegister, words, options, cancel);
}

bool WriteWords(uint8_t address, uint16_t firstRegister, std::span<const uint16_t> words,
                TZorModbus_Options options, const volatile bool *cancel)
{
    return DriveLink() && DriveLink()->WriteMultipleRegisters(address, firstRegister, words, options, cancel);
}

// Registers of the item that starts at entry n (the entry and its continuations); 0 when
// the item spans more than one request may carry.
int ItemRegisterCount(const TPrmList &list, int n)
{
    // Counts the item's first register plus one for each time NextParameterRegister returns false;
    // past MaxRunRegisters the item can't go in one request and 0 is returned.
    int index = n;
    int count = 1;
    while (!NextParameterRegister(list, index, true)) {
        if (++count > MaxRunRegisters)
            return 0;
    }
    return count;
}

// The failure text of a received value, empty when it passes; failed tells apart a value
// that fails without a text of its own.
QString CheckReceivedValue(const TPrmList &list, int p, int column, Currency v, bool &failed)
{
    // An edit-box value fails only when limit checking on read is on and the value is out of
    // range.
    failed = false;
    if (IsEditBoxParameter(list, p)) {
        if (OptionCheckLimitsOnRead && !IsValueInRange(list, p, column, v)) {
            failed = true;
            return QStringLiteral("Parameter setting out of range");
        }
        return {};
    }
    // Any other kind starts as failed, so a value that is neither an edit box nor a combo fails
    // with no text.
    failed = true;
    if (!IsComboParameter(list, p))
        return {};
    const DESC_REC &options = list[p]->ValueSTR;
    const int option = FindOptionByValue(options, v);
    // The text shows the whole part, e.g. a raw 70000 gives "Unknown parameter setting (7)".
    if (option < 0)
        return QStringLiteral("Unknown parameter setting (%1)").arg(v.raw / One);
    // A known option still fails when its enable flag for the resolved value column is 0.
    failed = options.ENABLE_A[size_t(option)][size_t(ResolveValueColumn(column))] == 0;
    return failed ? QStringLiteral("Parameter setting disabled") : QString();
}

// Stores the words of a run into the transfer column and checks them; refused registers
// keep the program's setting.
void StoreRun(const TPrmList &list, const TParameterRun &run, std::span<const uint16_t> words,
              const std::vector<bool> &refused, int column, uint8_t showMode)
{
    for (int k = 0; k < run.count; ++k) {
        const int p = TransferIndexList[run.start + k];
        // A refused register is neither stored nor checked, so the program keeps its setting for
        // it.
        if (refused[size_t(k)]) {
            ParametersNotAdopted.append(p);
            continue;
        }
        StoreParameterRawValue(list, p, TransferColumn, words[size_t(k)]);
        const Currency v = list[p]->Value_Index[TransferColumn];
        bool failed = false;
        const QString failure = CheckReceivedValue(list, p, column, v, failed);
        if (!failed)
            continue;
        // A value that fails is listed as not adopted, so AdoptDriveSettings leaves the program's
        // value; the warning appears only in rsmWindowAndMessages mode.
        SetParameterColumnValue(list, p, TransferColumn, false, v);
        ParametersNotAdopted.append(p);
        if (showMode == rsmWindowAndMessages)
            TransferMessage(QStringLiteral("%1 for %2").arg(failure, list[p]->Title) + QChar(13)
                                + QStringLiteral("Parameter skipped."),
                            MessageKind::Warning);
    }
}

} // namespace

QString TransferFailureText()
{
    // Picks the message for a failed transfer: a lost link first, then a request refused because
    // the link was busy, then no text for the user's abort, and otherwise the drive not answering.
    TDriveLink *link = DriveLink();
    if (!DriveOnline || !link || !link->IsConnected())
        return QStringLiteral("Communication has been lost.");
    if (link->LastRequestRefused())
        return LinkBusyText();
    // The user's abort says nothing more; a drive that stopped answering is reported.
    return TransferAborted ? QString() : UnableToCommunicateText();
}

void TransferMessage(const QString &text, MessageKind kind)
{
    // The guard marks the dialog as the program's own, so the Data Transfer window losing
    // activation to it asks nothing.
    ScopedProgramMessage message;
    ShowMessageDialog(text, kind, MessageButton::Ok);
}

void ReportParameterList(const QString &heading, const TPrmList &list, const QList<int> &parameters)
{
    if (parameters.isEmpty())
        return;
    QString text = heading;
    // One line per parameter after the heading: its id, a blank and its title.
    for (int p : parameters)
        text += QChar(13) + list[p]->PARAMETER_ID + QStringLiteral(" ") + list[p]->Title;
    TransferMessage(text, MessageKind::Warning);
}

// Groups a selection into runs of consecutive register addresses, each at most MaxRunRegisters
// long. Example: entries at addresses 100, 101, 102 and 200 give the runs {0,3} and {3,1}. Start
// is a position in the selection, not a parameter index.
QList<TParameterRun> ParameterRuns(const TPrmList &list, const QList<uint16_t> &selection)
{
    QList<TParameterRun> runs;
    TParameterRun run;
    for (int i = 0; i < selection.size(); ++i) {
        // An entry joins when its address equals the run's first address plus the run's length, so
        // a gap or an address out of order starts a new run.
        const bool joins = run.count == 0
                           || (list[selection[i]]->PRMADDR == list[selection[run.start]]->PRMADDR + run.count
                               && run.count < MaxRunRegisters);
        if (!joins) {
            runs.append(run);
            run = TParameterRun{i, 0};
        }
        // Sets start for the very first entry, which joins the default run without a break.
        if (run.count == 0)
            run.start = i;
        ++run.count;
    }
    if (run.count > 0)
        runs.append(run);
    return runs;
}

bool ReceiveParameterRange(const TPrmList &list, const TZorCharSet &menuSet, const TZorCharSet &subMenuSet,
                           int first, int last, int column, uint8_t showMode)
{
    // An invalid or reversed range is rejected before any list is touched.
    if (!IsValidParameterIndex(list, first) || !IsValidParameterIndex(list, last) || first > last)
        return false;
    const bool window = showMode >= rsmWindow;
    const bool messages = showMode == rsmWindowAndMessages;
    // Both lists are rebuilt on every call; StoreRun, the final report and AdoptDriveSettings use
    // them afterwards.
    ParametersNotAdopted.clear();
    TransferIndexList.clear();
    for (int i = first; i <= last; ++i) {
        const PRM_REC &rec = *list[i];
        // Only entries visible for the column whose menu and submenu characters are in the given
        // sets are transferred.
        if (IsParameterVisible(list, i, column, 2) && IsCharInSet(rec.Menu, menuSet)
            && IsCharInSet(rec.Menu_Sub, subMenuSet))
            TransferIndexList.append(uint16_t(i));
    }
    const int n = int(TransferIndexList.size());
    // Nothing to transfer counts as success; the warning shows only when messages are on and
    // ReportInactiveParameters is set.
    if (n == 0) {
        if (ReportInactiveParameters && messages)
            TransferMessage(QStringLiteral("This page contains no active parameters."), MessageKind::Warning);
        return true;
    }
    if (window) {
        StartTransferProgress(uint16_t(n), QStringLiteral("Receiving data from the K730"));
    }
    // Every failure hides the window and shows the message only when it has text and messages are
    // on. Events are pumped before the dialog. TransferAborted is set, so later runs and callers
    // see the failure.
    const auto fail = [&](const QString &message) {
        if (window)
            HideStatusWindow();
        if (!message.isEmpty() && messages) {
            QCoreApplication::processEvents();
            TransferMessage(message, MessageKind::Information);
        }
        TransferAborted = true;
        return false;
    };

    QList<int> unread;
    int handled = 0;
    for (const TParameterRun &run : ParameterRuns(list, TransferIndexList)) {
        // Checked between runs; the same flag is each request's cancel flag, so an abort also
        // stops the request in flight.
        if (TransferAborted)
            return fail({});
        std::vector<uint16_t> words(size_t(run.count));
        // The words are prefilled with the program's current words for the column before the read.
        for (int k = 0; k < run.count; ++k)
            words[size_t(k)] = ParameterRegisterWord(list, TransferIndexList[run.start + k], column);
        bool ignored = false;
        std::vector<bool> refused;
        TDriveLink *link = DriveLink();
        // zmoAllowIgnoreError lets a failed block fall back to single reads, which mark refused
        // registers in refused.
        const bool ok = link
                        && link->ReadHoldingRegisters(uint8_t(DriveAddress), list[TransferIndexList[run.start]]->PRMADDR,
                                                      words, ignored, {zmoAllowIgnoreError}, &TransferAborted, &refused);
        if (ok) {
            StoreRun(list, run, words, refused, column, showMode);
            // Refused registers were already listed as not adopted by StoreRun; they are also
            // gathered in unread for the report at the end.
            for (int k = 0; k < run.count; ++k) {
                if (refused[size_t(k)])
                    unread.append(TransferIndexList[run.start + k]);
            }
            handled += run.count;
            if (window)
                TransferProgress().SetBar(uint16_t(handled));
            continue;
        }
        // Only an ignored error on a live link skips the run; anything else ends the whole
        // transfer.
        if (!DriveOnline || !link || !link->IsConnected() || !ignored)
            return fail(TransferFailureText());
        LogActivity(QStringLiteral("Parameter receive error: %1 ignored.").arg(list[TransferIndexList[run.start]]->Title));
        // The whole run is skipped and none of its values are adopted.
        for (int k = 0; k < run.count; ++k)
            ParametersNotAdopted.append(TransferIndexList[run.start + k]);
    }
    LogActivity(QStringLiteral("Received parameters from K730"));
    WaitMilliseconds(250);
    if (window)
        HideStatusWindow();
    if (messages)
        ReportParameterList(QStringLiteral("These parameters could not be read from the K730 and keep the program's setting:"),
                            list, unread);
    return true;
}

bool ReceiveAllParameters(const TPrmList &list, int column)
{
    // Turns off the empty-page warning for the full receive and restores it afterwards;
    // TransferAborted is cleared because a new transfer starts here.
    ReportInactiveParameters = false;
    TransferAborted = false;
    // Menu letters A-Z and a-z with submenu digits 0-9, over parameters 1..ParameterCount.
    const TZorCharSet letters = CharSetRange(u'A', u'Z') | CharSetRange(u'a', u'z');
    const bool result = ReceiveParameterRange(list, letters, CharSetRange(u'0', u'9'), 1, ParameterCount, column,
                                               rsmWindowAndMessages);
    ReportInactiveParameters = true;
    // The window is hidden whatever the result.
    HideStatusWindow();
    return result;
}

void AdoptDriveSettings()
{
    // Copies each visible parameter that was received and passed its checks from TransferColumn
    // into ValueColumn; it relies on ParametersNotAdopted as the last receive left it.
    for (int p = 1; p <= ParameterCount; ++p) {
        if (IsParameterVisible(ParameterList, p, ValueColumn, 2) && !ParametersNotAdopted.contains(p))
            CopyValueColumnRaw(ParameterList, p, TransferColumn, true, ValueColumn);
    }
}

// ---------------------------------------------------------------------------------------------
// Drive quantities by dependency index
// ---------------------------------------------------------------------------------------------

bool ReadMonitorItem(uint8_t address, const TPrmList &signalList, int number, int64_t &value,
                     TZorModbus_Options options, const volatile bool *cancel)
{
    // value is zeroed first, so it holds 0 after any failure.
    value = 0;
    if (!IsValidSignalIndex(signalList, number))
        return false;
    // An item that needs more registers than one request carries can't be read.
    const int count = ItemRegisterCount(signalList, number);
    if (count == 0)
        return false;
    std::vector<uint16_t> words(static_cast<size_t>(count), 0);
    if (!ReadWords(address, signalList[number]->PRMADDR, words, options, cancel))
        return false;
    // Each word goes to its own entry, the item's first and its continuations, before the combined
    // value is taken from the first entry.
    for (int k = 0; k < count; ++k)
        StoreSignalRawValue(signalList, number + k, words[size_t(k)]);
    value = SignalValue(signalList, number, false).raw;
    return true;
}

bool ReadParameterItem(uint8_t address, const TPrmList &parameterList, TDependencyIndex index, int64_t &value,
                       TZorModbus_Options options, const volatile bool *cancel)
{
    value = 0;
    if (!ParameterDependencyAssigned(index))
        return false;
    const int p = DependencyParameterMap[index];
    if (!IsValidParameterIndex(parameterList, p))
        return false;
    const int count = ItemRegisterCount(parameterList, p);
    if (count == 0)
        return false;
    std::vector<uint16_t> words(static_cast<size_t>(count), 0);
    if (!ReadWords(address, parameterList[p]->PRMADDR, words, options, cancel))
        return false;
    for (int k = 0; k < count; ++k)
        StoreParameterRawValue(parameterList, p + k, TransferColumn, words[size_t(k)]);
    value = ParameterValue(parameterList, p, TransferColumn, false).raw;
    return true;
}

bool WriteMonitorItem(uint8_t address, const TPrmList &signalList, TDependencyIndex index, int64_t value,
                      TZorModbus_Options options, const volatile bool *cancel)
{
    // CanWriteToDrive returns true, so in practice only the dependency has to be assigned.
    if (!SignalDependencyAssigned(index) || !CanWriteToDrive())
        return false;
    const int n = DependencySignalMap[index];
    if (!IsValidSignalIndex(signalList, n))
        return false;
    // The value is set in the list first and then encoded back into register words, so the list
    // holds the written value even when the write fails.
    SetSignalValue(signalList, n, Currency::fromRaw(value));
    const int count = ItemRegisterCount(signalList, n);
    if (count == 0)
        return false;
    std::vector<uint16_t> words;
    for (int k = 0; k < count; ++k)
        words.push_back(SignalRegisterWord(signalList, n + k));
    return WriteWords(address, signalList[n]->PRMADDR, words, options, cancel);
}

bool WriteParameterItem(uint8_t address, const TPrmList &parameterList, TDependencyIndex index, int64_t value,
                        TZorModbus_Options options, const volatile bool *cancel)
{
    if (!ParameterDependencyAssigned(index) || !CanWriteToDrive())
        return false;
    const int p = DependencyParameterMap[index];
    if (!IsValidParameterIndex(parameterList, p))
        return false;
    // The value is set through TransferColumn, and the register words are encoded from that
    // column.
    SetParameterValue(parameterList, p, TransferColumn, false, Currency::fromRaw(value));
    const int count = ItemRegisterCount(parameterList, p);
    if (count == 0)
        return false;
    std::vector<uint16_t> words;
    for (int k = 0; k < count; ++k)
        words.push_back(ParameterRegisterWord(parameterList, p + k, TransferColumn));
    return WriteWords(address, parameterList[p]->PRMADDR, words, options, cancel);
}

bool ReadSignalValue(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                     TDependencyIndex index, int64_t &value, TZorModbus_Options options, const volatile bool *cancel)
{
    value = 0;
    // Signal dependencies read their mapped signal, parameter dependencies read their parameter,
    // and any other index fails with value 0.
    if (IsSignalDependency(index)) {
        return SignalDependencyAssigned(index)
               && ReadMonitorItem(address, signalList, DependencySignalMap[index], value, options, cancel);
    }
    if (IsParameterDependency(index))
        return ReadParameterItem(address, parameterList, index, value, options, cancel);
    return false;
}

bool WriteSignalValue(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                      TDependencyIndex index, int64_t value, TZorModbus_Options options, const volatile bool *cancel)
{
    if (IsSignalDependency(index))
        return WriteMonitorItem(address, signalList, index, value, options, cancel);
    if (IsParameterDependency(index))
        return WriteParameterItem(address, parameterList, index, value, options, cancel);
    return false;
}

bool ModifySignalBits(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                      TDependencyIndex index, uint16_t bits, bool setBits, TZorModbus_Options options,
                      const volatile bool *cancel)
{
    int64_t value = 0;
    if (!ReadSignalValue(address, signalList, parameterList, index, value, options, cancel))
        return false;
    // Works on the low 16 bits of the whole value, e.g. a raw 50000 is word 5; setting bits 2
    // gives 7 and writes a raw 70000.
    int32_t word = int32_t(uint16_t(value / One));
    word = setBits ? (word | bits) : MaskBitsInWidth(word, bits, 2);
    return WriteSignalValue(address, signalList, parameterList, index, int64_t(word) * One, options, cancel);
}

bool ReadPidSignals(uint8_t address, int64_t &feedback, int64_t &input, int64_t &output, const volatile bool *cancel)
{
    // The outputs stay 0 unless all three reads succeed; they are assigned together at the end.
    feedback = input = output = 0;
    int64_t values[3] = {};
    const TDependencyIndex indices[3] = {PidFb_Addr, PidIn_Addr, PidOut_Addr};
    for (int i = 0; i < 3; ++i) {
        if (!ReadSignalValue(address, SignalList, ParameterList, indices[i], values[i], {zmoAutoIgnoreError}, cancel))
            return false;
    }
    feedback = values[0];
    input = values[1];
    output = values[2];
    return true;
}

bool WritePidSettings(uint8_t address, int64_t gain, int64_t integralTime, int64_t derivativeTime,
                      bool &gainChanged, bool &integralChanged, bool &derivativeChanged)
{
    struct Item {
        TDependencyIndex index;
        int64_t value;
        bool &changed;
    };
    const Item items[] = {{deiPidGain, gain, gainChanged},
                          {deiPidIntegralTime, integralTime, integralChanged},
                          {deiPidDerivativeTime, derivativeTime, derivativeChanged}};
    bool result = true;
    // Only items flagged changed are written. A successful write clears its flag, a failed one
    // keeps it set, and any failure makes the result false.
    for (const Item &item : items) {
        if (!item.changed)
            continue;
        if (WriteSignalValue(address, SignalList, ParameterList, item.index, item.value, {zmoAutoIgnoreError}, nullptr))
            item.changed = false;
        else
            result = false;
    }
    return result;
}

bool ReadRegisterList(uint8_t address, std::span<const TZorArrayToRegister> pairs, const volatile bool *cancel,
                      std::span<uint16_t> values)
{
    if (pairs.empty() || values.empty())
        return false;
    // One request covers the span from the lowest to the highest register, e.g. registers 10, 12
    // and 15 read 6 words from 10 and pick three of them.
    const auto [low, high] = std::minmax_element(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return a.RegisterIndex < b.RegisterIndex;
    });
    const uint16_t first = low->RegisterIndex;
    std::vector<uint16_t> words(size_t(high->RegisterIndex - first + 1));
    if (!ReadWords(address, first, words, {zmoAutoIgnoreError}, cancel))
        return false;
    for (const TZorArrayToRegister &pair : pairs) {
        // An array index past values fails the call; values already copied stay.
        if (pair.ArrayIndex >= values.size())
            return false;
        values[pair.ArrayIndex] = words[size_t(pair.RegisterIndex - first)];
    }
    return true;
}

bool ReadMonitorBlock(uint8_t address, const TMonitorBlockRange &range, const volatile bool *cancel)
{
    const int n = range.Last - range.First + 1;
    if (n <= 0)
        return false;
    std::vector<TZorArrayToRegister> pairs;
    for (int s = range.First; s <= range.Last; ++s) {
        // An invalid or plain signal anywhere in the range fails the whole block before any
        // request.
        if (!IsValidSignalIndex(SignalList, s) || IsPlainSignal(SignalList, s))
            return false;
        pairs.push_back({uint16_t(s - range.First), SignalList[s]->PRMADDR});
    }
    std::vector<uint16_t> words(static_cast<size_t>(n), 0);
    if (!ReadRegisterList(address, pairs, cancel, words))
        return false;
    for (int s = range.First; s <= range.Last; ++s)
        StoreSignalRawValue(SignalList, s, words[size_t(s - range.First)]);
    return true;
}

bool ReadMonitorBlocks(uint8_t address, uint16_t mask, const volatile bool *cancel)
{
    // Bit i of mask, for i from 1 to 9, selects MonitorBlockRanges[i-1]; bit 0 and the bits above
    // 9 are ignored. Example: mask 0x6 reads the first two blocks. The first failure stops the
    // rest.
    for (int i = 1; i <= 9; ++i) {
        if ((mask >> i) & 1u) {
            if (!ReadMonitorBlock(address, MonitorBlockRanges[size_t(i - 1)], cancel))
                return false;
        }
    }
    return true;
}

void ResetScaleRow(int row)
{
    // Rows run from 1 to 6; any other row is ignored.
    if (row < 1 || row > 6)
        return;
    // The defaults come from the drive model code: the model's rated current, frequency and
    // voltage maxima by voltage class, and 100 for Scaling_Hz. The analog, Ct and temperature
    // maxima become zero.
    const int m = DriveModelIndexFromCode(DriveModelCode, 1);
    const uint8_t voltageClass = DriveVoltageClass(DriveModelCode);
    const auto set = [row](TDependencyIndex index, Currency value) {
        // The table is indexed by the dependency's offset from Max_AIn1 and by row - 1.
        SignalScaleTable.Values[size_t(index - Max_AIn1)][size_t(row - 1)] = value;
    };
    for (TDependencyIndex index : {Max_AIn1, Max_AIn2, Max_Ct, Max_Temp})
        set(index, Currency());
    set(Max_Curr, ModelRatedCurrent(m));
    set(Max_Freq, voltageClass == 0 ? Currency() : Currency::fromInt(Is60HzDefaultClass() ? 60 : 50));
    set(Max_Volt, voltageClass == 1 ? Currency::fromInt(264) : voltageClass == 2 ? Currency::fromInt(528) : Currency());
    set(Scaling_Hz, Currency::fromInt(100));
}

// The row the values are read from, also before any row was selected.
void ResetScaleSet() { ResetScaleRow(SelectedScaleRow()); }

bool ReadScaleParameters(uint8_t address, int row, bool copyToFollowingRows, const volatile bool *cancel)
{
    if (row < 1 || row > 6)
        return false;
    // The row is reset first, so a failed read leaves defaults and not old values.
    ResetScaleRow(row);
    int64_t values[3] = {};
    const TDependencyIndex indices[3] = {deiMaximumFrequency, deiMotorFla, deiMotorRatedVoltage};
    bool ok = true;
    // Stops at the first failed read; the table takes the read values only when all three succeed.
    for (int i = 0; i < 3 && ok; ++i)
        ok = ReadSignalValue(address, SignalList, ParameterList, indices[i], values[i], {zmoAutoIgnoreError}, cancel);
    auto &table = SignalScaleTable.Values;
    if (ok) {
        table[Max_Freq - Max_AIn1][size_t(row - 1)] = Currency::fromRaw(values[0]);
        table[Max_Curr - Max_AIn1][size_t(row - 1)] = Currency::fromRaw(values[1]);
        table[Max_Volt - Max_AIn1][size_t(row - 1)] = Currency::fromRaw(values[2]);
    }
    // Copying runs even after a failed read, spreading the row's defaults; every quantity of the
    // table is copied into rows row+1..6.
    if (copyToFollowingRows) {
        for (auto &values9 : table) {
            for (int r = row + 1; r <= 6; ++r)
                values9[size_t(r - 1)] = values9[size_t(row - 1)];
        }
    }
    return ok;
}

bool ReadSignalDependencies(uint8_t address, const TPrmList &signalList, const TPrmList &parameterList,
                            const volatile bool *cancel)
{
    // Row 1 is read and copied into all six rows, then selected.
    if (!ReadScaleParameters(address, 1, true, cancel))
        return false;
    SelectScaleSet(1);
    // Marks the dependency indices already read, so each one is read at most once per call.
    std::bitset<152> read;
    for (int s = 1; s <= SignalCount; ++s) {
        const PRM_REC *rec = signalList[s];
        if (!rec)
            continue;
        const TAdvancedOscIndex references[] = {
            rec->AdvancedOscOperations.Value1.Index, rec->AdvancedOscOperations.Value2.Index,
            rec->AdvancedOscPrecision.Index,         rec->AdvancedOscRange.Maximum.Index,
            rec->AdvancedOscRange.Minimum.Index,     rec->AdvancedOscUnits.Index};
        for (const TAdvancedOscIndex &reference : references) {
            // Only value references are read; scale dependencies, already set by
            // ReadScaleParameters, are skipped.
            if (reference.IndexType != aitValue || reference.Index == deiNone || IsScaleDependency(reference.Index)
                || read.test(reference.Index))
                continue;
            int64_t value = 0;
            // The value itself is not used; the read stores the item into the lists, and the first
            // failure ends the call.
            if (!ReadSignalValue(address, signalList, parameterList, reference.Index, value, {zmoAutoIgnoreError},
                                 cancel))
                return false;
            read.set(reference.Index);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drive-level routines
// ---------------------------------------------------------------------------------------------

bool ReadDriveRunning(bool &running)
{
    running = false;
    int64_t value = 0;
    if (!ReadSignalValue(uint8_t(DriveAddress), SignalList, ParameterList, deiOperationState, value, {}, nullptr))
        return false;
    // Running only when the operation state is exactly 1; any other value counts as stopped.
    running = value == One;
    return true;
}

bool CheckDriveStopped()
{
    bool running = false;
    if (!ReadDriveRunning(running))
        return false;
    if (running) {
        // A failed read also returns false, but without this message.
        ShowMessageDialog(QStringLiteral("Stop the K730 first."), MessageKind::Warning, MessageButton::Ok);
        return false;
    }
    return true;
}

int ReadDriveSoftwareVersion()
{
    int64_t value = 0;
    if (!ReadSignalValue(uint8_t(DriveAddress), SignalList, ParameterList, deiSoftwareVersion, value,
                         {zmoAutoIgnoreError}, nullptr))
        return -1;
    // -1 on failure, otherwise the whole number, e.g. a raw 18700000 gives 1870.
    return int(value / One);
}

int ReadDriveModelNumber(uint8_t address, const volatile bool *cancel)
{
    int64_t value = 0;
    if (!ReadSignalValue(address, SignalList, ParameterList, deiDriveModel, value, {zmoAutoIgnoreError}, cancel))
        return -1;
    // The model code picks an entry of DriveModelList; the result is its InvNum.Maximum, 0 for a
    // null entry and -1 when the read fails.
    const int index = DriveModelIndexFromCode(int(value / One), 0);
    const INVERTER_REC *model = DriveModelList[index];
    return model ? model->InvNum.Maximum : 0;
}

QString SoftwareVersionText(int version)
{
    // Shown with three decimals: 1870 becomes the raw 18700, which reads as 1.870.
    return LocalFixedPointText(Currency::fromRaw(int64_t(version) * 10), 3);
}

bool WriteResetCommand(uint16_t code)
{
    if (WriteSignalValue(uint8_t(DriveAddress), SignalList, ParameterList, deiResetParameter, int64_t(code) * One,
                         {zmoAutoIgnoreError}, nullptr))
        return true;
    // The request itself is silent; a reset that did not happen must not look like one that did.
    ShowMessageDialog(QStringLiteral("The factory reset could not be written to the K730."), MessageKind::Warning,
                      MessageButton::Ok);
    return false;
}

int ProbeNetworkNode(uint8_t address, const volatile bool *cancel)
{
    int64_t model = 0;
    int64_t version = 0;
    // The version is read only when the model read succeeds; either failure returns -1 and leaves
    // the probed values of the previous node.
    if (!ReadSignalValue(address, SignalList, ParameterList, deiDriveModel, model, {zmoAutoIgnoreError}, cancel)
        || !ReadSignalValue(address, SignalList, ParameterList, deiSoftwareVersion, version, {zmoAutoIgnoreError},
                            cancel))
        return -1;
    TakeProbedNode(model, version);
    return address;
}

void TakeProbedNode(int64_t modelValue, int64_t versionValue)
{
    // Keeps the whole numbers, e.g. a raw version of 18700000 gives 1870; ScanNetworkNodes copies
    // both into the node's slot.
    ProbedSoftwareVersion = uint16_t(versionValue / One);
    ProbedModelText = DriveModelRatingText(int(modelValue / One));
}

bool ReadNodeSoftwareVersion(uint8_t address, uint16_t &version)
{
    version = 0;
    int64_t value = 0;
    if (!ReadSignalValue(address, SignalList, ParameterList, deiSoftwareVersion, value, {zmoAutoIgnoreError}, nullptr))
        return false;
    version = uint16_t(value / One);
    return true;
}

namespace {
// Read by ShowDriveScanResults; while it is true, the scan results are not shown.
bool QuietDriveScan = false;
} // namespace

void ShowDriveScanResults(int &softwareVersion, int &modelNumber)
{
    // The model is read only after the version read succeeds; if either fails, both outputs are -1
    // and nothing is shown.
    softwareVersion = ReadDriveSoftwareVersion();
    modelNumber = softwareVersion < 0 ? -1 : ReadDriveModelNumber(uint8_t(DriveAddress), nullptr);
    if (softwareVersion < 0 || modelNumber < 0) {
        softwareVersion = modelNumber = -1;
        return;
    }
    if (!QuietDriveScan && LinkServices().showScanResults)
        LinkServices().showScanResults(softwareVersion, modelNumber);
}

// Saves the previous flag, so nested guards restore the outer state when they end.
TQuietDriveScan::TQuietDriveScan() : m_previous(QuietDriveScan)
{
    QuietDriveScan = true;
}

TQuietDriveScan::~TQuietDriveScan()
{
    QuietDriveScan = m_previous;
}

bool CanWriteToDrive() { return true; }
bool CommitChangesStub() { return true; }
bool WriteRealTimeClock(int, int, int, int, int, int) { return true; }
