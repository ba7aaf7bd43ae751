// The trend recorder's files: recording (one recording file or long-term files), saving a
// recording, playing a file back, the playback controls and timer, and the CSV export.
#include "Oscil.h"

#include "CtrlSel.h"
#include "Default.h"
#include "DlgOsc.h"
#include "LinkView.h"
#include "Led.h"
#include "Menu2.h"
#include "Messages.h"
#include "OscSig.h"
#include "PrmEdit.h"
#include "SaveFileDialog.h"
#include "ScreenFiles.h"
#include "SevenSegmentDisplay.h"
#include "StripChart.h"
#include "Transmit.h"
#include "TrendDisplay.h"
#include "TrendLoad.h"
#include "Trigger.h"
#include "VarDriveTexts.h"
#include "ZorShared.h"
#include "ZorUiHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <limits>
#include <utility>

namespace {

// One second expressed as a fraction of 86400 seconds, the step the X scrolling below uses; a
// tenth of it is the fine step.
constexpr double OneSecond = 1.0 / 86400.0;

// The name a save dialog suggests: the project's file or name with the extension, else the
// default; a bare name is placed in the home folder.
QString SuggestedName(const QString &extension, const QString &fallback)
{
    // The current file name wins over the project name. When both are empty, the fallback is used
    // as it is, without the extension being fixed.
    QString name = !CurrentFileName.isEmpty() ? CurrentFileName : CurrentProjectName;
    name = name.isEmpty() ? fallback : WithRequiredExtension(name, extension).name;
    // A relative name such as "PLANT.K7O" becomes that name in the home folder.
    return QFileInfo(name).isAbsolute() ? name : QDir::home().filePath(name);
}

// The chosen name with the required extension, after the warning when it had another one,
// and the replace question when it exists. Empty when the user does not want it replaced.
QString TargetOfChoice(const QString &chosen, const QString &extension)
{
    const FixedFileName fixed = WithRequiredExtension(chosen, extension);
    if (fixed.warn)
        ShowMessageDialog(TrendExtensionWarning, MessageKind::Warning);
    // The replace question is asked only when the fixed name already exists; any answer but Yes
    // gives the empty string.
    if (QFileInfo::exists(fixed.name)
        && ShowMessageDialog(ReplaceQuestionText(fixed.name), MessageKind::Warning, MessageButton::Yes | MessageButton::No)
               != MessageButton::Yes)
        return QString();
    return fixed.name;
}

} // namespace

QString TTrender::recordingFile() const
{
    return TrendRecordingFileIn(TrendRecordingFolder());
}

// --- Recording ---------------------------------------------------------------------------------

TrendFileHeader TTrender::recordingHeader() const
{
    TrendFileHeader header;
    // For every channel, the header gets the combo's text and the signal's id in the file.
    for (int n = 1; n <= TrendChannelCount; ++n) {
        header.signalTexts[size_t(n - 1)] = Signal[size_t(n - 1)]->currentText();
        header.signalIds[size_t(n - 1)] = FileSignalId(SignalList, channelSignal(n));
    }
    header.driveModelName = DriveModelNameText(DriveModelCode);
    header.softwareVersion = SelectedSoftwareVersion;
    return header;
}

TrendScaling TTrender::recordingScaling() const
{
    TrendScaling scaling;
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        const int signal = channelSignal(n);
        // The range each channel was plotted with; before the first plot its signal's own.
        const bool plotted = Trend.ChannelMaximum[k] != Trend.ChannelMinimum[k];
        scaling.minimum[k] = plotted ? Trend.ChannelMinimum[k] : SignalMinimum(SignalList, signal);
        scaling.maximum[k] = plotted ? Trend.ChannelMaximum[k] : SignalMaximum(SignalList, signal);
        // A channel without a signal (number 0 or less) keeps the unit typed into SIGUNIT.
        scaling.units[k] = channelSignal(n) > 0 ? channelUnit(n) : SIGUNIT[k]->text();
    }
    return scaling;
}

void TTrender::ShowRecorderMessages(const QStringList &messages)
{
    // Each message gets its own warning dialog, in order.
    for (const QString &message : messages)
        ShowMessageDialog(message, MessageKind::Warning);
}

void TTrender::RecordingClick()
{
    // Automatic playback is ended before anything else happens.
    if (Trend.AutoPlayback)
        HOME();
    // A screen opened offline can only play files back.
    if (TrendOpenedOffline) {
        ShowMessageDialog(TrendPlaybackOnlyMessage, MessageKind::Information);
        return;
    }
    bool anySelected = false;
    // At least one channel must be selected before anything is changed.
    for (int n = 1; n <= TrendChannelCount; ++n)
        anySelected = anySelected || channelSelected(n);
    if (!anySelected) {
        ShowMessageDialog(TrendNoSignalsMessage, MessageKind::Information);
        return;
    }
    // Save and copy are switched off, and the signal combos are locked, so the channels stay those
    // written into the header.
    SaveRecord1->setEnabled(false);
    CopytoClipboard1->setEnabled(false);
    PlayBack1->setEnabled(!TrendActive);
    for (QComboBox *box : Signal)
        box->setEnabled(false);

    const bool longTerm = chkLongTerm->isChecked();
    // Long-term files are saved as they are written; only the recording file is asked about.
    Trend.Recorder.setRecordFileExists(!longTerm && QFileInfo::exists(recordingFile()));
    // An earlier recording that has not been saved yet is closed, whatever the answer. Yes saves
    // it first, No goes on to record, and Cancel or closing the dialog restores the controls
    // without recording.
    if (Trend.Recorder.recordFileExists() && Trend.Recorder.recordingAvailable()) {
        const MessageButton answer = ShowMessageDialog(TrendSavePreviousQuestion, MessageKind::Information,
                                                       MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (const QString error = Trend.Recorder.close(); !error.isEmpty())
            ShowRecorderMessages({error});
        if (answer == MessageButton::Yes) {
            SaveScopeFile1();
        } else if (answer != MessageButton::No) {
            RecordingNotStarted();
            return;
        }
    }
    // Long-term recording passes an empty file name; the recorder then works from the long-term
    // options that BeginRecording reads.
    BeginRecording(longTerm ? QString() : recordingFile());
}

void TTrender::RecordingNotStarted()
{
    // Puts the controls back as they were before RecordingClick changed them.
    Recording1->setEnabled(true);
    SetLongTermControlsEnabled(true);
    Recording_Off1->setEnabled(false);
    Enable_control();
    SaveRecord1->setEnabled(true);
    CopytoClipboard1->setEnabled(true);
}

bool TTrender::BeginRecording(const QString &fileName)
{
    TrendRecordOptions options;
    options.recordingFile = fileName;
    options.longTerm = chkLongTerm->isChecked();
    options.longTermBase = lblLongTermFile_Valu->text();
    // The position comes from cboLongTermFreq, with 0 when nothing is selected.
    options.longTermPosition = CxComboBoxSelectedValue(cboLongTermFreq, 0);
    QStringList messages;
    QString folderError;
    // Only a single-file recording prepares the folder. If that fails, begin is never called and
    // the folder error is the only message.
    if (!options.longTerm && !PrepareRecordingFolder(TrendRecordingFolder(), &folderError))
        messages << FileErrorMessage(TrendFileErrorMessage, folderError);
    else
        messages = Trend.Recorder.begin(options, recordingHeader(), recordingScaling(), QDateTime::currentDateTime());
    // Success is judged by isRecording, not by the messages: warnings may accompany a recording
    // that did start, and they are shown in both cases.
    if (!Trend.Recorder.isRecording()) {
        ShowRecorderMessages(messages);
        RecordingNotStarted();
        return false;
    }
    ShowRecorderMessages(messages);
    m_lastWasLongTerm = options.longTerm;
    // The file is remembered so SaveScopeFile1 and PlaybackClick can find it after the recording
    // stops.
    m_lastRecording = Trend.Recorder.currentFile();
    POSREADOUT->setValue(0);
    Recording_Off1->setEnabled(true);
    Recording1->setEnabled(false);
    SetLongTermControlsEnabled(false);
    return true;
}

void TTrender::RecordingStopped()
{
    // The recorder's current file is taken only when it names one; otherwise the earlier name is
    // kept for saving and playback.
    m_lastRecording = Trend.Recorder.currentFile().isEmpty() ? m_lastRecording : Trend.Recorder.currentFile();
    const QString error = Trend.Recorder.stop();
    if (!error.isEmpty())
        ShowMessageDialog(error, MessageKind::Warning);
}

void TTrender::Turn_record_off()
{
    if (Trend.AutoPlayback)
        HOME();
    Enable_control();
    RecordingStopped();
    Recording1->setEnabled(true);
    SetLongTermControlsEnabled(true);
    Recording_Off1->setEnabled(false);
    PlayBack1->setEnabled(!TrendActive);
    for (QComboBox *box : Signal)
        box->setEnabled(!TrendActive && !TrendOpenedOffline);
    SaveRecord1->setEnabled(true);
    CopytoClipboard1->setEnabled(true);
}

void TTrender::SaveRecordClick()
{
    if (Trend.AutoPlayback)
        HOME();
    // There must be a recording file that has not been saved yet.
    if (!Trend.Recorder.recordFileExists() || !Trend.Recorder.recordingAvailable()) {
        ShowMessageDialog(TrendNoRecordingMessage, MessageKind::Information);
        return;
    }
    if (ShowMessageDialog(TrendSaveRecordingQuestion, MessageKind::Information, MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    // A recording still open is stopped first, so its file is no longer being written while it is
    // copied.
    if (Trend.Recorder.isOpen())
        RecordingStopped();
    SaveScopeFile1();
}

bool TTrender::SaveScopeFile1()
{
    // What was recorded last: the recording file, or the last file of a long-term recording.
    const QString source = m_lastRecording.isEmpty() ? recordingFile() : m_lastRecording;
    if (!QFileInfo::exists(source)) {
        ShowMessageDialog(TrendNoDataRecordedMessage, MessageKind::Information);
        return false;
    }
    const QString chosen = AskSaveFileName(this, {QStringLiteral("Save File"),
                                                  SuggestedName(TrendFileExtension, QStringLiteral("K730PROJECT.K7O")),
                                                  QtFileFilter(TrendFileFilter)});
    // A cancelled dialog leaves the recording as it was: still there to be saved.
    if (chosen.isEmpty())
        return false;
    const QString target = TargetOfChoice(chosen, TrendFileExtension);
    // Declining to replace the file keeps both flags set, so the recording is still offered for
    // saving.
    if (target.isEmpty()) {
        Trend.Recorder.setRecordFileExists(true);
        Trend.Recorder.setRecordingAvailable(true);
        return false;
    }
    QString error;
    // Saving onto the source itself is skipped by comparing canonical paths. A target that does
    // not exist yet has an empty canonical path, so it always differs from the existing source and
    // is copied.
    if (QFileInfo(target).canonicalFilePath() != QFileInfo(source).canonicalFilePath()
        && !SaveTrendRecording(source, target, &error)) {
        ShowMessageDialog(FileErrorMessage(TrendSaveErrorMessage, error), MessageKind::Warning);
        return false;
    }
    // After a save, RecordingClick and SaveRecordClick no longer offer this recording.
    Trend.Recorder.setRecordingAvailable(false);
    return true;
}

void TTrender::btnLongTermFileClick()
{
    // The same order as SuggestedName, but the extension is not fixed here.
    QString initial = !CurrentFileName.isEmpty() ? CurrentFileName
                      : !CurrentProjectName.isEmpty() ? CurrentProjectName
                                                      : QStringLiteral("K730PROJECT.K7O");
    if (!QFileInfo(initial).isAbsolute())
        initial = QDir::home().filePath(initial);
    const QString chosen = AskSaveFileName(this, {QStringLiteral("Select Base File Name"), initial,
                                                  QtFileFilter(TrendFileFilter)});
    // LongTermBaseName makes the base name shown in the label, which BeginRecording passes to the
    // recorder.
    if (!chosen.isEmpty())
        lblLongTermFile_Valu->setText(LongTermBaseName(chosen));
}

void TTrender::LongTermStartStopClick()
{
    // Both editors are blocked, so the changes below do not run cdeLongTermStatChanged or
    // cdeLongTermStopChanged.
    const QSignalBlocker blockStart(cdeLongTermStat), blockStop(cdeLongTermStop);
    // Disabling sets both editors to their minimum, which EditorValue reads as unset (-1).
    // Enabling with both still unset starts now; a time already set is kept.
    if (optLongTermStatStop_Disa->isChecked()) {
        cdeLongTermStat->setDateTime(cdeLongTermStat->minimumDateTime());
        cdeLongTermStop->setDateTime(cdeLongTermStop->minimumDateTime());
    } else if (cdeLongTermStat->dateTime() <= cdeLongTermStat->minimumDateTime()
               && cdeLongTermStop->dateTime() <= cdeLongTermStop->minimumDateTime()) {
        cdeLongTermStat->setDateTime(QDateTime::currentDateTime());
    }
}

namespace {
double EditorValue(const QDateTimeEdit *editor)
{
    // A date at or before the editor's minimum reads as -1, meaning no time.
    return editor->dateTime() <= editor->minimumDateTime() ? -1 : TrendTimeOf(editor->dateTime());
}
void SetEditorValue(QDateTimeEdit *editor, double value)
{
    const QSignalBlocker block(editor);
    // A negative value writes the minimum, the unset state. The editor's signals are blocked, so
    // writing it does not call the change handlers again.
    editor->setDateTime(value < 0 ? editor->minimumDateTime() : DateTimeOfTrendTime(value));
}
} // namespace

void TTrender::cdeLongTermStatChanged()
{
    // After the start is edited, only the stop editor is rewritten; after the stop is edited, both
    // are.
    const LongTermEditors editors = AfterStartEdited({EditorValue(cdeLongTermStat), EditorValue(cdeLongTermStop)});
    SetEditorValue(cdeLongTermStop, editors.stop);
}

void TTrender::cdeLongTermStopChanged()
{
    const LongTermEditors editors = AfterStopEdited({EditorValue(cdeLongTermStat), EditorValue(cdeLongTermStop)});
    SetEditorValue(cdeLongTermStat, editors.start);
    SetEditorValue(cdeLongTermStop, editors.stop);
}

// --- Playback ----------------------------------------------------------------------------------

void TTrender::PlaybackClick()
{
    // The demonstration's ticks set TrendActive too; a load ends the demonstration itself.
    if (TrendActive && !DemoTimer->isActive())
        return;
    // Answer 1 plays the last recording and 2 asks for a file; any other answer does nothing.
    switch (ChooseTrendFile(this)) {
    case 1: {
        const QString last = m_lastRecording.isEmpty() ? recordingFile() : m_lastRecording;
        if (QFileInfo::exists(last))
            LoadPlaybackFile(last, true);
        else
            ShowMessageDialog(TrendDataFileMissingMessage, MessageKind::Information);
        break;
    }
    case 2: {
        const QString chosen = AskOpenFileName(this, {QStringLiteral("Open K730 Trend Recorder Files"), QString(),
                                                      QtFileFilter(TrendFileFilter), QStringLiteral("*.K7O")});
        if (!chosen.isEmpty())
            LoadPlaybackFile(chosen, true);
        break;
    }
    default:
        break;
    }
}

bool TTrender::LoadPlaybackFile(const QString &fileName, bool showProgress)
{
    // This repeats PlaybackClick's guard for callers that come here directly.
    if (TrendActive && !DemoTimer->isActive())
        return false;
    // A running demonstration is stopped and the screen shown again before loading.
    if (DemoTimer->isActive() || Trend.DemoRunning) {
        DemoTimer->stop();
        TrendActive = false;
        FormShow();
    }
    if (Trend.AutoPlayback)
        HOME();
    Trend.AutoPlayback = false;
    // m_loading stays set until the controls are restored; meanwhile RunAfterLoad stores commands
    // instead of running them.
    m_loading = true;

    CustRate->setEnabled(false);
    PlayBack1->setEnabled(false);
    Print1->setEnabled(false);
    SampleBox->setEnabled(false);
    SaveRecord1->setEnabled(false);
    Speedbar->setEnabled(false);
    Trigger1->setEnabled(false);
    SetModeButtonsEnabled(false);
    CopytoClipboard1->setEnabled(false);
    RealVal->setEnabled(false);
    // The scale labels show "-" until the file's values are painted.
    for (QLabel *label : SIGSCALE)
        label->setText(QStringLiteral("-"));
    // A running recording is stopped and the recording controls are set to start a new one.
    if (Trend.Recorder.isRecording()) {
        RecordingStopped();
        Recording_Off1->setEnabled(false);
        Recording1->setEnabled(true);
        SetLongTermControlsEnabled(true);
    }
    if (showProgress)
        LoadTrendWindow->ShowLoad();
    LoadTrendWindow->BeginLoad();
    const auto progress = [this](int percent) { return LoadTrendWindow->ReportProgress(percent); };
    // The load window is closed before the question is asked; only Yes counts as yes.
    const auto ask = [this](const QString &question) {
        LoadTrendWindow->CloseLoad();
        return ShowMessageDialog(question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes;
    };
    bool loaded = false;
    m_loadedFile = fileName;
    // The first pass only checks the file, reporting progress and asking questions. Its messages
    // are shown after the load window has closed.
    const TrendFileCheck check = m_reader.check(fileName, SignalList, progress, ask);
    if (!check.messages.isEmpty())
        LoadTrendWindow->CloseLoad();
    for (const QString &message : check.messages) {
        // A line error may be answered OK or Cancel; either ends the load.
        if (message.startsWith(QStringLiteral("Error Trend Recorder")))
            ShowMessageDialog(message, MessageKind::Confirmation, MessageButton::Ok | MessageButton::Cancel);
        else if (message == TrendFileErrorMessage)
            ShowMessageDialog(message, MessageKind::Warning);
        else
            ShowMessageDialog(message, MessageKind::Error);
    }
    // An aborted check shows no further message; any other failure, or a file without samples,
    // says there is no data.
    if (!check.ok || check.sampleCount == 0) {
        if (!check.aborted)
            ShowMessageDialog(TrendNoFileDataMessage, MessageKind::Information);
    } else {
        // The caption names the file even when its drive cannot be adopted.
        setWindowTitle(TrendCaption + QStringLiteral(" : ") + QFileInfo(fileName).fileName() + QStringLiteral(" : ")
                       + QFileInfo(fileName).lastModified().date().toString(QStringLiteral("MM/dd/yyyy")));
        LogActivity(QStringLiteral("Trend Recorder: Load playback file, ") + fileName);
    }
    // The file is displayed only when the check passed, it has samples, and its drive and project
    // information could be adopted.
    if (check.ok && check.sampleCount > 0 && AdoptFileInformation(check)) {
        if (showProgress)
            LoadTrendWindow->ShowLoad();
        loaded = DisplayFile(progress);
    }

    LoadTrendWindow->CloseLoad();
    CopytoClipboard1->setEnabled(true);
    PlayBack1->setEnabled(true);
    Print1->setEnabled(true);
    RealVal->setEnabled(true);
    SetModeButtonsEnabled(true);
    if (!TrendOpenedOffline) {
        // CustRate is usable only while sample item 5 is chosen.
        CustRate->setEnabled(SampleBox->currentIndex() == 5);
        SampleBox->setEnabled(true);
        Trigger1->setEnabled(true);
        const bool recording = Trend.Recorder.isRecording();
        Recording_Off1->setEnabled(recording);
        Recording1->setEnabled(!recording);
        SetLongTermControlsEnabled(!recording);
        if (!recording) {
            CopytoClipboard1->setEnabled(true);
            SaveRecord1->setEnabled(true);
        }
    }
    // m_loading is cleared before the events below are handled, so any command handled there runs
    // at once instead of being stored.
    m_loading = false;
    // What the user did since the load's last report is carried out on the page it was aimed
    // at, before the chart's page comes to the front.
    QCoreApplication::processEvents();
    MainPageControl->setCurrentWidget(cxTabSheet1);
    // The stored command is taken out with std::exchange, leaving m_afterLoad empty, and it runs
    // from the event loop after this call returns.
    if (m_afterLoad)
        QTimer::singleShot(0, this, [this, command = std::exchange(m_afterLoad, nullptr)] { (this->*command)(); });
    return loaded;
}

bool TTrender::RunAfterLoad(void (TTrender::*command)())
{
    // Outside a load the caller runs the command itself. During a load only one command is kept,
    // and a later call replaces an earlier one.
    if (!m_loading)
        return false;
    m_afterLoad = command;
    return true;
}

bool TTrender::AdoptFileInformation(const TrendFileCheck &check)
{
    const TrendFileInfo &info = check.info;
    const TrendFileDrive drive = CheckTrendFileDrive(info.driveModelCode, info.softwareVersion);
    // Both a drive change and the file's project information replace what the project holds:
    // unsaved changes are offered for saving first.
    if ((!drive.sameAsProgram && drive.message.isEmpty()) || !info.infoLines.isEmpty()) {
        LoadTrendWindow->CloseLoad();
        if (ProjectModified && !AskSaveBeforeSelectionChange())
            return false;
    }
    // The drive is stored for ActivateFileDrive, which reads it instead of taking a parameter.
    m_fileDrive = drive;
    if (!ActivateFileDrive())
        return false;
    TrendFileInfo adopted = info;
    if (!drive.sameAsProgram || info.fromSignals) {
        // The signal numbers and ranges are read again against the adopted drive's tables and
        // scale row: a file shows the same whatever ran before it.
        const TrendFileCheck again = m_reader.check(m_loadedFile, SignalList);
        if (!again.ok)
            return false;
        adopted = again.info;
    }
    Trend.FileSignals = adopted.signalNumbers;
    Trend.RangeMinimum = adopted.rangeMinimum;
    Trend.RangeMaximum = adopted.rangeMaximum;
    Trend.FileUnits = adopted.units;
    // The sample count is capped at TrendSampleCapacity.
    Trend.FileSampleCount = std::min(check.sampleCount, TrendSampleCapacity);
    if (adopted.unitsRead) {
        for (int k = 0; k < TrendChannelCount; ++k)
            SIGUNIT[size_t(k)]->setText(adopted.units[size_t(k)]);
    }
    if (adopted.scaleActiveRead) {
        // A scale box is checked only when the check allows applying the file's flags and the file
        // marks that channel active.
        for (int k = 0; k < TrendChannelCount; ++k)
            CB[size_t(k)]->setChecked(check.applyScaleActive && adopted.scaleActive[size_t(k)]);
    }
    if (!info.infoLines.isEmpty()) {
        // Lines past the file's count are emptied. InfoLineCount takes the file's line count, and
        // ProjectModified is set because the project now differs from its saved file.
        for (int i = 0; i < ProjectInfoLineCount; ++i)
            ProjectInfoLines[size_t(i)].LINE = i < info.infoLines.size() ? info.infoLines[i] : QString();
        InfoLineCount = int(info.infoLines.size());
        ProjectModified = true;
    }
    return true;
}

bool TTrender::ActivateFileDrive()
{
    // The labels are reset before any drive decision, so stale values never stay beside another
    // drive's signals.
    ResetScaleSet();
    for (int n = 1; n <= TrendChannelCount; ++n) {
        SC[size_t(n - 1)]->setText(QStringLiteral("%1:").arg(n));
        SIGSCALE[size_t(n - 1)]->setText(QStringLiteral("-"));
    }
    if (m_fileDrive.sameAsProgram)
        return true;
    // A message means the file's drive cannot be adopted; the load stops after the warning.
    if (!m_fileDrive.message.isEmpty()) {
        ShowMessageDialog(m_fileDrive.message, MessageKind::Warning);
        return false;
    }
    InitialModelIndex = uint16_t(DriveModelIndex);
    InitialSoftwareIndex = uint16_t(FlashIndex);
    // The file's model index counts from 1, while ApplyDriveSelection counts from 0.
    // SignalsVersion takes FlashIndex as it stands after the selection.
    const bool applied = ApplyDriveSelection(m_fileDrive.modelIndex - 1, m_fileDrive.flashIndex);
    Trend.SignalsVersion = uint16_t(FlashIndex);
    ResetScaleSet();
    // The signal lists are refilled for the drive that is now selected.
    FillSignalLists(false);
    if (MainForm)
        MainForm->UpdateStatusBar();
    return applied;
}

bool TTrender::DisplayFile(const TrendLoadProgress &progress)
{
    Trend.ShowingFile = true;
    CLEAR1->setEnabled(false);
    // The chart starts a file in Plot mode, with the cursor off.
    SetToolBarMode(0);
    for (int n = 1; n <= TrendChannelCount; ++n) {
        QComboBox *box = Signal[size_t(n - 1)];
        const int position = CxComboBoxIndexOfValue(box, Trend.FileSignals[size_t(n - 1)]);
        // A signal that is not found, or is found at index 0, selects item 0.
        box->setCurrentIndex(position > 0 ? position : 0);
    }
    SetupChannels(true, false);
    Disable_control();
    {
        const QSignalBlocker block(PLAYBACKBAR);
        PLAYBACKBAR->setEnabled(true);
        // The range's upper end is at least 1, so a file without samples still gives a valid bar.
        PLAYBACKBAR->setRange(1, std::max(Trend.FileSampleCount, 1));
        PLAYBACKBAR->setValue(1);
    }
    POSREADOUT->setValue(Trend.FileSampleCount);

    // One update spans the whole load, and Osc1_ClearData joins it rather than repainting.
    Osc1_BeginUpdate();
    Osc1_ClearData();
    Trend.ChartIndex = 0;
    Trend.Samples.clear();

    // The samples go to the chart and the memory as they are read. What they change besides
    // is put back when the load fails part way, as if none had been read.
    const TrendYAxis axis = Trend.YAxis;
    const std::array<Currency, TrendChannelCount> channelMaximum = Trend.ChannelMaximum;
    const std::array<Currency, TrendChannelCount> channelMinimum = Trend.ChannelMinimum;
    const std::array<bool, 3> scaling{AutoScaleCheckBox->isChecked(), MaxScaleAdjust->isChecked(),
                                      MinScaleAdjust->isChecked()};
    // The X window is set once at the end, not moved on with every point.
    const bool autoScroll = OSC1->autoScroll();
    OSC1->setAutoScroll(false);

    // The screen's settings are read once, not for every value: the load stays near the
    // speed of reading the file.
    std::array<bool, TrendChannelCount> selected{};
    for (int n = 1; n <= TrendChannelCount; ++n)
        selected[size_t(n - 1)] = channelSelected(n);
    TrendAxisOptions options = axisOptions();
    const int minorTicks = OSC1->yMinorTickCount();
    // loadCount is the number of the last row. That row goes through Plot_Array, so the labels end
    // up showing it.
    const int last = m_reader.loadCount();
    int row = 0;
    double firstTime = 0;
    // The points go to the chart a batch at a time.
    constexpr int Batch = 64;
    // Each batched point holds one slot for each channel in both banks, placed by
    // TrendChartChannel.
    constexpr int ChartChannels = 2 * TrendChannelCount;
    std::array<double, Batch> times;
    std::array<double, Batch * ChartChannels> batch;
    int batched = 0;
    const auto addBatch = [&] {
        if (batched > 0)
            Trend.ChartIndex = OSC1->addPoints(times.data(), batch.data(), ChartChannels, batched);
        batched = 0;
    };
    const auto take = [&](const TrendSample &sample, double time) {
        // Rows are counted from 1; the first row's time becomes the home start.
        if (++row == 1)
            firstTime = time;
        // The labels show the last sample; painting them for every one would only slow the load.
        const bool labels = row == last;
        double *plotted = batch.data() + batched * ChartChannels;
        if (labels) {
            // The pending batch is sent before the last point, so the points stay in time order.
            addBatch();
            Trend.ChartIndex = OSC1->addPoint(time);
        } else {
            // The slots start as NaN, so channels that are not selected get no value.
            std::fill_n(plotted, ChartChannels, std::numeric_limits<double>::quiet_NaN());
        }
        for (int n = 1; n <= TrendChannelCount; ++n) {
            const size_t k = size_t(n - 1);
            if (!selected[k])
                continue;
            const Currency value = sample.Values[k];
            if (labels) {
                Plot_Array(1, Trend.RangeMinimum[k], Trend.RangeMaximum[k], value, n, 1);
            } else {
                const TrendPlotted point = PlotTrendValue(n, value, Trend.RangeMinimum[k], Trend.RangeMaximum[k],
                                                          options, minorTicks);
                plotted[size_t(TrendChartChannel(n, tbActual))] = point.actual;
                plotted[size_t(TrendChartChannel(n, tbPercent))] = point.percent;
                if (point.axisChanged)
                    OSC1->setYRange(Trend.YAxis.minimum, Trend.YAxis.maximum);
            }
            // With actual values and autoscale off, a value above the Y maximum turns on all three
            // scaling boxes. The options are read again, so the points that follow autoscale.
            if (options.actualValues && !options.autoScale && value.toDouble() > OSC1->yMaximum()) {
                AutoScaleCheckBox->setChecked(true);
                MaxScaleAdjust->setChecked(true);
                MinScaleAdjust->setChecked(true);
                options = axisOptions();
            }
        }
        if (!labels) {
            times[size_t(batched)] = time;
            // A full batch of 64 is sent at once, and filling starts again from 0.
            if (++batched == Batch)
                addBatch();
        }
        // Every sample is also kept in Samples, which the CSV export writes.
        Trend.Samples.append(sample);
    };
    // loadAll calls take for each sample it reads and reports the outcome in m_loadResult.
    m_reader.loadAll(SignalList, progress, take, m_loadResult);
    // The last partial batch is sent only on success; a failure clears the chart anyway.
    if (m_loadResult.ok)
        addBatch();
    OSC1->setAutoScroll(autoScroll);
    const bool loaded = m_loadResult.ok && m_loadResult.count > 0;
    if (loaded) {
        Trend.HomeStart = firstTime;
        // The home window starts at the first sample and spans one time base.
        Trend.HomeEnd = firstTime + Trend.TimeSpan;
        Trend.DataEnd = m_loadResult.dataEnd;
    } else {
        // On failure the axis, the channel ranges and the scaling boxes go back to their state
        // before the load, and the chart and samples are emptied.
        Trend.YAxis = axis;
        Trend.ChannelMaximum = channelMaximum;
        Trend.ChannelMinimum = channelMinimum;
        AutoScaleCheckBox->setChecked(scaling[0]);
        MaxScaleAdjust->setChecked(scaling[1]);
        MinScaleAdjust->setChecked(scaling[2]);
        Trend.ChartIndex = 0;
        Trend.Samples.clear();
        Osc1_ClearData();
    }
    // This closes the update opened at the start, and the chart repaints.
    Osc1_EndUpdate();
    for (const QString &message : m_loadResult.messages)
        ShowMessageDialog(message, MessageKind::Warning);
    // A failure the reader has no text for (a time that is not a time) still says why the
    // chart stays empty.
    if (!m_loadResult.ok && !m_loadResult.aborted && m_loadResult.messages.isEmpty())
        ShowMessageDialog(TrendNoFileDataMessage, MessageKind::Information);

    Enable_control();
    if (!TrendOpenedOffline) {
        CLEAR1->setEnabled(true);
        CustRate->setEnabled(SampleBox->currentIndex() == 5);
        SampleBox->setEnabled(true);
    }
    UpdateYAxis(false);
    OSC1->setXRange(Trend.HomeStart, Trend.HomeEnd);
    // The result is the reader's ok, which DisplayFile returns even for a file that gave no
    // samples.
    return m_loadResult.ok;
}

// --- Playback controls -------------------------------------------------------------------------

void TTrender::FASTREVERSE()
{
    // Reversing works only while the window's left edge is past the home start. The fast step is
    // one second, the normal step a tenth of that.
    if (Trend.ShowingFile && OSC1->xMinimum() > Trend.HomeStart)
        OSC1->scrollX(-OneSecond);
}

void TTrender::REVNORMAL()
{
    if (Trend.ShowingFile && OSC1->xMinimum() > Trend.HomeStart)
        OSC1->scrollX(-OneSecond / 10);
}

void TTrender::FASTFORWARD()
{
    // Forward moves while the data end is unknown (negative) or still at or beyond the window's
    // right edge.
    if (Trend.ShowingFile && (Trend.DataEnd < 0 || Trend.DataEnd >= OSC1->xMaximum()))
        OSC1->scrollX(OneSecond);
}

void TTrender::FWDNORMAL()
{
    if (Trend.ShowingFile && (Trend.DataEnd < 0 || Trend.DataEnd >= OSC1->xMaximum()))
        OSC1->scrollX(OneSecond / 10);
}

void TTrender::PLAYBACKBARChange()
{
    // Without samples, the bar is held at its minimum, with its signals blocked.
    if (Trend.FileSampleCount <= 0) {
        const QSignalBlocker block(PLAYBACKBAR);
        PLAYBACKBAR->setValue(PLAYBACKBAR->minimum());
        return;
    }
    const int position = PLAYBACKBAR->value();
    POSREADOUT->setValue(position);
    // PlaybackWindowStart maps the bar position to a start time, and the window is one time base
    // wide.
    const double start = PlaybackWindowStart(Trend.HomeStart, Trend.DataEnd, Trend.FileSampleCount, position);
    OSC1->setXRange(start, start + Trend.TimeSpan);
}

void TTrender::EndAutomaticPlayback()
{
    Trend.AutoPlayback = false;
    for (int k = 0; k < TrendChannelCount; ++k) {
        // Each label is enabled again only for a selected channel.
        SC[size_t(k)]->setEnabled(channelSelected(k + 1));
        SCC[size_t(k)]->setEnabled(channelSelected(k + 1));
    }
    Timer1->setInterval(PlaybackInterval(Speedbar->value()));
    // The speed bar is usable only during automatic playback.
    Speedbar->setEnabled(false);
    SetPlaybackControlsEnabled(true);
}

void TTrender::HOME()
{
    if (!Trend.ShowingFile)
        return;
    if (Trend.AutoPlayback)
        EndAutomaticPlayback();
    else
        OSC1->setXRange(Trend.HomeStart, Trend.HomeEnd);
}

void TTrender::AUTOMATIC()
{
    if (!Trend.ShowingFile)
        return;
    // The same command toggles automatic playback on and off.
    if (Trend.AutoPlayback) {
        EndAutomaticPlayback();
        return;
    }
    Trend.AutoPlayback = true;
    for (int k = 0; k < TrendChannelCount; ++k) {
        SC[size_t(k)]->setEnabled(false);
        SCC[size_t(k)]->setEnabled(false);
    }
    SetPlaybackControlsEnabled(false);
    // Only the home and automatic items stay enabled, so the playback can be stopped.
    HOMEStartPoint1->setEnabled(true);
    AutomaticPlayback1->setEnabled(true);
    Speedbar->setEnabled(true);
    Timer1->setInterval(PlaybackInterval(Speedbar->value()));
}

void TTrender::Timer1Timer()
{
    const QTime time = QTime::currentTime();
    SetLabelCaption(Timedisplay, time.toString(AMPM->isChecked() ? QStringLiteral("hh:mm:ss AP") : QStringLiteral("hh:mm:ss")));
    SetLabelCaption(Datedisplay, QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    UpdateChartHint();

    const int visible = visibleChannelCount();
    // The interval is reset on every tick: the speed bar's playback interval, or 250 ms otherwise.
    Timer1->setInterval(Trend.AutoPlayback ? PlaybackInterval(Speedbar->value()) : 250);
    // Automatic playback with no visible channel is stopped with a warning. The timer is stopped
    // for the dialog and restarted at 250 ms, and the controls are restored as in
    // EndAutomaticPlayback.
    if (Trend.AutoPlayback && visible == 0) {
        Timer1->stop();
        ShowMessageDialog(TrendNoPlaybackSignalsMessage, MessageKind::Warning);
        Timer1->start(250);
        Trend.AutoPlayback = false;
        for (int k = 0; k < TrendChannelCount; ++k) {
            SC[size_t(k)]->setEnabled(channelSelected(k + 1));
            SCC[size_t(k)]->setEnabled(channelSelected(k + 1));
        }
        Speedbar->setEnabled(false);
        SetPlaybackControlsEnabled(true);
    } else if (Trend.AutoPlayback) {
        // Once the window's right edge passes the data end, HOME ends the automatic playback;
        // otherwise each tick steps a tenth of a second.
        if (Trend.DataEnd >= 0 && Trend.DataEnd < OSC1->xMaximum())
            HOME();
        else
            OSC1->scrollX(OneSecond / 10);
    }

    // The phase flips on every tick, making the LEDs and the armed trigger channel's outline
    // blink; the other outlines stay shown.
    m_timerPhase = !m_timerPhase;
    if (Trend.Trigger.armed) {
        TRGLED->setOn(m_timerPhase);
        for (int n = 1; n <= TrendChannelCount; ++n)
            SIGCOLOR[size_t(n - 1)]->setOutlineShown(n != Trend.Trigger.channel || m_timerPhase);
    } else {
        TRGLED->setOn(false);
        for (TColorSquare *square : SIGCOLOR)
            square->setOutlineShown(true);
    }
    // The record LED blinks only while recording.
    RECORDLED->setOn(Trend.Recorder.isRecording() && m_timerPhase);
}

// --- CSV ---------------------------------------------------------------------------------------

void TTrender::CSVClick()
{
    // The export runs only while no trend is running and only when samples are held.
    if (TrendActive) {
        ShowMessageDialog(TrendCsvWhileRunningMessage, MessageKind::Warning);
        return;
    }
    if (Trend.Samples.isEmpty()) {
        ShowMessageDialog(TrendCsvNoDataMessage, MessageKind::Warning);
        return;
    }
    const QString chosen = AskSaveFileName(this, {QStringLiteral("Save CSV "),
                                                  SuggestedName(TrendCsvExtension, QStringLiteral("K730PROJECT.CSV")),
                                                  QtFileFilter(TrendCsvFilter)});
    if (chosen.isEmpty())
        return;
    const QString target = TargetOfChoice(chosen, TrendCsvExtension);
    if (target.isEmpty())
        return;
    // The CSV's column names are the signal combos' current texts.
    std::array<QString, TrendChannelCount> texts;
    for (int k = 0; k < TrendChannelCount; ++k)
        texts[size_t(k)] = Signal[size_t(k)]->currentText();
    QString error;
    // Every held sample row is written in one call.
    if (!WriteTrendCsv(target, texts, Trend.Samples.rows(), &error))
        ShowMessageDialog(FileErrorMessage(TrendFileErrorMessage, error), MessageKind::Warning);
}
