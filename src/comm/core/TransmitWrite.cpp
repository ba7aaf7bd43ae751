// The transmitting half of the transfer engine: write-all, a range, one parameter item,
// and the checks before a write from the parameter editor.
#include "Transmit.h"

#include "CtrlSel.h"
#include "TransferProgress.h"
#include "LinkView.h"
#include "Messages.h"
#include "DriveLink.h"
#include "TransmitShared.h"
#include "VarDriveTexts.h"

#include <QCoreApplication>

// Cleared at the start of each TransmitSingleParameter and set only on its refusal path, and only
// when ReportInactiveParameters is set; a silent refusal leaves it false.
bool SingleTransmitRefused = false;
// Cleared by each of the three public writes, filled through NoteNotWritten and named in one
// warning by ReportNotWritten when that write ends.
QList<int> ParametersNotWritten;
// Reset on every CheckDriveBeforeTransmit and set only after both model-mismatch questions are
// answered Yes; only TransmitSingleParameter reads it, and range writes take their own skip flags
// instead.
bool TransmitKvaIndependentOnly = false;

namespace {

// The highest software version a drive may report for the "Proceed anyway?" question.
constexpr int HighestQuestionedVersion = 130;

const QString NotWrittenHeading = QStringLiteral("These parameters could not be written to the K730:");

// Any answer but Yes counts as a refusal: Cancel, No, Abort, or the dialog closed another way.
bool Confirmed(const QString &text, MessageKind kind, MessageButtons buttons)
{
    return ShowMessageDialog(text, kind, buttons) == MessageButton::Yes;
}

// A parameter counts as size dependent when either flag is set.
bool IsSizeDependent(const PRM_REC &rec) { return rec.KVA_TOTAL || rec.KVA_VOLTAGE; }

// The end of a write whose block failed: the link was closed or busy, the drive stopped
// answering, or the user aborted (who needs no message).
bool FailedWrite()
{
    // The progress window is hidden first, and processEvents lets the hide take effect before the
    // message box opens; an empty failure text means the user aborted, so nothing is shown.
    HideStatusWindow();
    const QString why = TransferFailureText();
    if (!why.isEmpty()) {
        QCoreApplication::processEvents();
        TransferMessage(why, MessageKind::Information);
    }
    return false;
}

// A read before the write was refused unsent because another request waits for its answer:
// the user hears why instead of nothing.
bool RefusedReadTold()
{
    // Silent unless the link's last request was refused; the constant false lets callers write
    // "return RefusedReadTold();".
    if (DriveLink() && DriveLink()->LastRequestRefused())
        TransferMessage(LinkBusyText(), MessageKind::Information);
    return false;
}

// The drive scan before a write failed: a busy link and a silent drive are told here, a drive
// type the lists do not know was told by the scan itself.
bool ScanFailureTold()
{
    // A refused request takes precedence over the silent-drive message.
    if (DriveLink() && DriveLink()->LastRequestRefused())
        return RefusedReadTold();
    // A negative version or model means the drive did not answer; with both read, the scan failed
    // for a reason it has already reported itself.
    if (ScannedSoftwareVersion < 0 || ScannedModelCode < 0)
        TransferMessage(UnableToCommunicateText(), MessageKind::Information);
    return false;
}

// The check keeps each parameter once, so in a write-all a key parameter refused both in its own
// write and again in the full range is named once.
void NoteNotWritten(int p)
{
    if (!ParametersNotWritten.contains(p))
        ParametersNotWritten.append(p);
}

void ReportNotWritten(const TPrmList &list)
{
    ReportParameterList(NotWrittenHeading, list, ParametersNotWritten);
}

// The range write without clearing or reporting ParametersNotWritten, so that a write-all
// names every refused parameter once at its end.
bool TransmitRange(const TPrmList &list, const TZorCharSet &menuSet, const TZorCharSet &subMenuSet, int first,
                   int last, int column, bool skipKvaTotal, bool skipKvaVoltage, bool noConfirm)
{
    // An invalid bound or a reversed range returns false without any message.
    if (!IsValidParameterIndex(list, first) || !IsValidParameterIndex(list, last) || first > last)
        return false;
    // noConfirm lets a write-all ask this question only once across its several range writes.
    if (OptionConfirmDriveChange && !noConfirm
        && !Confirmed(QStringLiteral("Change K730 parameter values?"), MessageKind::Warning,
                      MessageButton::Yes | MessageButton::Cancel))
        return false;
    bool running = false;
    if (!ReadDriveRunning(running))
        return RefusedReadTold();

    TransferIndexList.clear();
    // Editability is checked in the given column but visibility always in ValueColumn; while the
    // motor runs, only parameters with RUNNING set qualify.
    for (int i = first; i <= last; ++i) {
        const PRM_REC &rec = *list[i];
        if (IsParameterEditable(list, i, column, 2) && IsParameterVisible(list, i, ValueColumn, 2)
            && IsCharInSet(rec.Menu, menuSet) && IsCharInSet(rec.Menu_Sub, subMenuSet) && (!running || rec.RUNNING)
            && !(skipKvaTotal && rec.KVA_TOTAL) && !(skipKvaVoltage && rec.KVA_VOLTAGE))
            TransferIndexList.append(uint16_t(i));
    }
    const int n = int(TransferIndexList.size());
    // An empty selection counts as success; write-all clears ReportInactiveParameters so that its
    // key-parameter ranges stay silent here.
    if (n == 0) {
        if (ReportInactiveParameters)
            TransferMessage(running ? QStringLiteral("This group/page contains no active parameters that can be "
                                                     "changed during running.")
                                    : QStringLiteral("This page contains no active parameters."),
                            MessageKind::Warning);
        return true;
    }
    // The bar counts parameters, not requests: a run of 13 moves it by 13.
    StartTransferProgress(uint16_t(n), QStringLiteral("Transferring data to the K730"));

    bool refusedAny = false;
    int written = 0;
    // Each run's words go to consecutive registers, starting at the PRMADDR of the run's first
    // parameter.
    for (const TParameterRun &run : ParameterRuns(list, TransferIndexList)) {
        // An abort is honoured only between blocks; a block already sent is not undone.
        if (TransferAborted)
            return FailedWrite();
        std::vector<uint16_t> words;
        for (int k = 0; k < run.count; ++k)
            words.push_back(ParameterRegisterWord(list, TransferIndexList[run.start + k], column));
        std::vector<bool> refused;
        const bool ok = WriteParameterBlock(uint8_t(DriveAddress), list[TransferIndexList[run.start]]->PRMADDR,
                                            words, &refused);
        // A register the drive refused does not fail the block; only a failed request, a cancel or
        // a drive that went offline end the write here.
        if (!ok || !DriveOnline)
            return FailedWrite();
        // WriteParameterBlock sizes refused to the run's word count, so position k matches
        // TransferIndexList[run.start + k].
        for (int k = 0; k < run.count; ++k) {
            if (refused[size_t(k)]) {
                refusedAny = true;
                NoteNotWritten(TransferIndexList[run.start + k]);
            }
        }
        written += run.count;
        TransferProgress().SetBar(uint16_t(written));
    }
    if (!CommitChangesStub()) {
        HideStatusWindow();
        TransferMessage(QStringLiteral("Unable to commit changes to non-volatile memory."), MessageKind::Information);
        return false;
    }
    // Refused registers make the result false without the activity log entry; the public callers
    // name them afterwards.
    if (refusedAny) {
        HideStatusWindow();
        return false;
    }
    LogActivity(QStringLiteral("Transmitted parameters to K730"));
    WaitMilliseconds(250);
    HideStatusWindow();
    return true;
}

const TZorCharSet &AllMenus()
{
    // Built once. Write-all passes these sets, so only parameters whose Menu is a letter and whose
    // Menu_Sub is a digit are selected.
    static const TZorCharSet letters = CharSetRange(u'A', u'Z') | CharSetRange(u'a', u'z');
    return letters;
}

const TZorCharSet &AllSubMenus()
{
    static const TZorCharSet digits = CharSetRange(u'0', u'9');
    return digits;
}

} // namespace

bool WriteParameterBlock(uint8_t address, uint16_t firstRegister, std::span<const uint16_t> words,
                         std::vector<bool> *refused)
{
    // Pre-filled with false, so callers can index it even after the early return below.
    if (refused)
        refused->assign(words.size(), false);
    if (!CanWriteToDrive() || !DriveLink())
        return false;
    // Single registers the drive refuses are noted in refused rather than failing the request, and
    // TransferAborted serves as the cancel flag.
    bool ignored = false;
    return DriveLink()->WriteMultipleRegisters(address, firstRegister, words, ignored, {zmoAllowIgnoreError},
                                               &TransferAborted, refused);
}

bool TransmitParameterRange(const TPrmList &list, const TZorCharSet &menuSet, const TZorCharSet &subMenuSet,
                            int first, int last, int column, bool skipKvaTotal, bool skipKvaVoltage,
                            bool noConfirm)
{
    // The report runs even when the range failed, so registers refused before a failure are still
    // named.
    ParametersNotWritten.clear();
    const bool result =
        TransmitRange(list, menuSet, subMenuSet, first, last, column, skipKvaTotal, skipKvaVoltage, noConfirm);
    ReportNotWritten(list);
    return result;
}

bool TransmitAllParameters(const TPrmList &list, int column, uint8_t writeKind)
{
    // Message suppression is turned on for the whole write-all; finish turns it back to true, not
    // to its earlier value.
    ReportInactiveParameters = false;
    TransferAborted = false;
    ParametersNotWritten.clear();
    const auto finish = [&](bool result) {
        HideStatusWindow();
        ReportInactiveParameters = true;
        ReportNotWritten(list);
        return result;
    };
    bool running = false;
    if (!ReadDriveRunning(running))
        return finish(RefusedReadTold());
    if (running
        && !Confirmed(QStringLiteral("Motor is running, proceed transmitting only enabled parameters?"),
                      MessageKind::Confirmation, MessageButton::Yes | MessageButton::No))
        return finish(false);

    // Any other write kind, wkAll included, skips nothing.
    const bool skipKvaTotal = writeKind == wkSkipKvaTotal;
    const bool skipKvaVoltage = writeKind == wkSkipKvaVoltage;
    bool ok = true;
    bool confirmed = false;
    // The quantities the ranges of other parameters depend on go first.
    for (TDependencyIndex key : {deiCtValue, deiFrameRating, deiNumberOfTurnsThroughCt, deiServiceFactor,
                                 deiTemperatureUnits}) {
        // An unassigned key gives -1, which the validity check below rejects.
        const int p = ParameterDependencyAssigned(key) ? DependencyParameterMap[key] : -1;
        if (!ok || !IsValidParameterIndex(list, p))
            continue;
        ok = TransmitRange(list, AllMenus(), AllSubMenus(), p, p, column, skipKvaTotal, skipKvaVoltage, confirmed);
        confirmed = true;
    }
    // The full range starts at index 1, so entry 0 is never written here.
    if (ok)
        ok = TransmitRange(list, AllMenus(), AllSubMenus(), 1, ParameterCount, column, skipKvaTotal,
                           skipKvaVoltage, confirmed);
    return finish(ok);
}

bool TransmitSingleParameter(const TPrmList &list, int index, int column)
{
    SingleTransmitRefused = false;
    ParametersNotWritten.clear();
    if (!IsValidParameterIndex(list, index))
        return false;
    if (OptionConfirmDriveChange
        && !Confirmed(QStringLiteral("Change K730 parameter value?"), MessageKind::Warning,
                      MessageButton::Yes | MessageButton::Cancel))
        return false;
    bool running = false;
    if (!ReadDriveRunning(running))
        return RefusedReadTold();

    QList<int> entries;
    bool sizeDependent = false;
    int entry = index;
    // The walk covers the parameter and its further registers, stopping when NextParameterRegister
    // returns true. In KVA-independent mode, one size-dependent entry refuses the whole item.
    for (;;) {
        const PRM_REC &rec = *list[entry];
        if (TransmitKvaIndependentOnly && IsSizeDependent(rec))
            sizeDependent = true;
        else if (IsParameterEditable(list, entry, column, 2) && (!running || rec.RUNNING))
            entries.append(entry);
        if (NextParameterRegister(list, entry, true))
            break;
    }
    // Size dependence outranks running, and running outranks inactivity. With reporting off, the
    // refusal returns true silently.
    if (entries.isEmpty() || sizeDependent) {
        if (!ReportInactiveParameters)
            return true;
        QString text = QStringLiteral("This parameter is currently not active.");
        if (sizeDependent)
            text = QStringLiteral("This parameter depends on the K730 model and is not transmitted.");
        else if (running)
            text = QStringLiteral("This parameter cannot be changed during running.");
        TransferMessage(text, MessageKind::Warning);
        SingleTransmitRefused = true;
        return false;
    }

    StartTransferProgress(uint16_t(entries.size()), QStringLiteral("Transferring data to the K730"));
    std::vector<uint16_t> words;
    for (int p : entries)
        words.push_back(ParameterRegisterWord(list, p, column));
    std::vector<bool> refused;
    // The whole item goes in one function-16 request, starting at the register of its first kept
    // entry.
    if (!WriteParameterBlock(uint8_t(DriveAddress), list[entries.first()]->PRMADDR, words, &refused) || !DriveOnline)
        return FailedWrite();
    for (size_t k = 0; k < refused.size(); ++k) {
        if (refused[k])
            NoteNotWritten(entries[qsizetype(k)]);
    }
    // A refused register ends the write with the report and false, before the bar is filled and
    // before the commit.
    if (!ParametersNotWritten.isEmpty()) {
        HideStatusWindow();
        ReportNotWritten(list);
        return false;
    }
    TransferProgress().SetBar(uint16_t(entries.size()));
    CommitChangesStub();
    LogActivity(QStringLiteral("Transmitted single parameter no: %1; %2")
                    .arg(FormatParameterNumber(list, index), list[index]->Title));
    WaitMilliseconds(250);
    HideStatusWindow();
    return true;
}

bool CheckDriveBeforeTransmit()
{
    TransmitKvaIndependentOnly = false;
    // The stored settings are used only when the drive is offline; an open link is left as it is.
    if (!DriveOnline && DriveLink())
        DriveLink()->OpenWithStoredSettings();
    if (!ScanDriveSelection())
        return ScanFailureTold();
    const int version = ScannedSoftwareVersion;
    const int model = ScannedModelCode;

    // The version check applies only when OptionStandardSoftware is off and the versions differ.
    // Take 120 as the selected version: a drive reporting 125 gets the "Proceed anyway?" question,
    // while 131, 110 or a failed read (-1) get the hard refusal.
    if (!OptionStandardSoftware && version != int(SelectedSoftwareVersion)) {
        if (version < 0 || version > HighestQuestionedVersion || version < int(SelectedSoftwareVersion)) {
            ShowMessageDialog(QStringLiteral("Software Version does not match Software Version selected in Program. "
                                             "Use K730 setup to change Software Version."),
                              MessageKind::Warning, MessageButton::Ok);
            return false;
        }
        if (!Confirmed(QStringLiteral("Software Version does not match Software Version selected in program. "
                                      "Proceed anyway?"),
                       MessageKind::Warning, MessageButton::Yes | MessageButton::No))
            return false;
    }
    // The check passes when the models match, or when the program has no model selected (code zero
    // or less).
    if (model == DriveModelCode || DriveModelCode <= 0)
        return true;
    // Aborting either of the two questions cancels the write; QChar(13) breaks the message lines.
    if (!Confirmed(QStringLiteral("The K730 model connected does not match the model selected in program.") + QChar(13)
                       + QStringLiteral("Transmit non-KVA dependent parameters only?"),
                   MessageKind::Confirmation, MessageButton::Yes | MessageButton::Abort))
        return false;
    if (!Confirmed(QStringLiteral("Please take into account that certain parameters (e.g. motor related parameters "
                                  "are K730 dependent.")
                       + QChar(13)
                       + QStringLiteral("Once the K730 has been programmed, download and save the parameters to a file.")
                       + QChar(13) + QChar(13) + QStringLiteral("Continue?"),
                   MessageKind::Warning, MessageButton::Yes | MessageButton::Abort))
        return false;
    TransmitKvaIndependentOnly = true;
    return true;
}
