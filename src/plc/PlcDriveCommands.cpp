#include "PlcDriveCommands.h"

#include "BackgroundTask.h"
#include "CtrlSel.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "LinkHold.h"
#include "Menu2.h"
#include "Messages.h"
#include "PLCEDIT2.h"
#include "PLCForm.h"
#include "PlcFileCommands.h"
#include "PlcGridView.h"
#include "PlcServices.h"
#include "SaveFileDialog.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "WaitEvents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace Plc;

namespace {

QString Css(uint32_t bgr)
{
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

TPlcDriveCommands::TPlcDriveCommands(TPLCForm1 &form) : QObject(&form), m_form(form)
{
    const std::pair<const char *, void (TPlcDriveCommands::*)()> commands[] = {
        {"Read PLC Logic", &TPlcDriveCommands::ReadPLCClick},
        {"Write PLC Logic", &TPlcDriveCommands::WritePLCClick},
        {"PLC Start", &TPlcDriveCommands::StartPLCClick},
        {"PLC Stop", &TPlcDriveCommands::StopPLCClick},
        {"Clear PLC Logic", &TPlcDriveCommands::ClearPLCClick},
    };
    for (const auto &[caption, handler] : commands) {
        if (QAction *action = form.command(QString::fromLatin1(caption))) {
            connect(action, &QAction::triggered, this, handler);
            action->setEnabled(true);
        }
    }
    form.setDriveCommand(acmReadPlcClick, [this] { ReadPLCClick(); });
    form.setDriveCommand(acmWritePlcClick, [this] { WritePLCClick(); });
    form.setDriveCommand(acmStartPlcClick, [this] { StartPLCClick(); });
    form.setDriveCommand(acmStopPlcClick, [this] { StopPLCClick(); });
    form.setDriveCommand(acmClearPlcClick, [this] { ClearPLCClick(); });

    // The wait panel covers the ladder while a program goes to or comes from the drive.
    PanelHide = new QWidget(form.PLCGRID);
    PanelHide->setObjectName(QStringLiteral("PanelHide"));
    PanelHide->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(PanelHide);
    layout->addStretch();
    PanelHideLabel = new QLabel(PanelHide);
    PanelHideLabel->setAlignment(Qt::AlignCenter);
    TransmissionBar = new QProgressBar(PanelHide);
    TransmissionBar->setMaximum(TransferBarMaximum);
    TransmissionBar->setMaximumWidth(360);
    AbortButtonLoad = new QPushButton(QStringLiteral("Abort"), PanelHide);
    connect(AbortButtonLoad, &QPushButton::clicked, this, &TPlcDriveCommands::AbortButtonLoadClick);
    layout->addWidget(PanelHideLabel);
    layout->addWidget(TransmissionBar, 0, Qt::AlignHCenter);
    layout->addWidget(AbortButtonLoad, 0, Qt::AlignHCenter);
    layout->addStretch();
    PanelHide->hide();

    form.PLCSTATUS->installEventFilter(this);
    form.PLCSTATUS->setCursor(Qt::PointingHandCursor);
    connect(form.Live_IO_Status, &QCheckBox::clicked, this, &TPlcDriveCommands::Live_IO_StatusClick);
    showLamp(PlcLamp(PlcStateUnknown));

    PLCStatusTimer = new QTimer(this);
    PLCStatusTimer->setInterval(500);
    connect(PLCStatusTimer, &QTimer::timeout, this, &TPlcDriveCommands::PLCStatusTimerTimer);
    PLCStatusTimer->start();
}

TPlcDriveCommands::~TPlcDriveCommands()
{
    EndStatusPass();
}

bool TPlcDriveCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.PLCSTATUS && event->type() == QEvent::MouseButtonRelease) {
        PLCSTATUSClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- Preamble and wait panel ----------------------------------------------------------------

bool TPlcDriveCommands::goOnline(const QString &offlineText)
{
    if (!DriveOnline && DriveLink())
        DriveLink()->OpenWithStoredSettings();
    if (!DriveOnline) {
        ShowMessageDialog(offlineText, MessageKind::Information, MessageButton::Ok);
        return false;
    }
    // On a multi-drop line the main window offers the scan and lets the user pick the node.
    return !MainForm || MainForm->ChooseNetworkNode();
}

void TPlcDriveCommands::showPanel(const QString &text)
{
    m_aborted = false;
    if (!DriveOnline)
        return;
    PanelHide->setGeometry(m_form.PLCGRID->rect());
    PanelHideLabel->setText(text);
    TransmissionBar->setValue(0);
    PanelHide->show();
    PanelHide->raise();
}

void TPlcDriveCommands::hidePanel()
{
    PanelHide->hide();
}

void TPlcDriveCommands::ShowFileLoadPanel(bool shown)
{
    TransmissionBar->setVisible(!shown);
    AbortButtonLoad->setVisible(!shown);
    if (!shown) {
        PanelHide->hide();
        return;
    }
    PanelHide->setGeometry(m_form.PLCGRID->rect());
    PanelHideLabel->setText(QStringLiteral("Please wait transferring file to PLC program logic..."));
    PanelHide->show();
    PanelHide->raise();
    PanelHide->repaint();
}

TransferWatch TPlcDriveCommands::watch()
{
    return {&m_aborted, [this](int position) { TransmissionBar->setValue(position); },
            [this](const QString &text) { PanelHideLabel->setText(text); }};
}

// --- Program transfers ----------------------------------------------------------------------

bool TPlcDriveCommands::readIntoEditor()
{
    TVarPlc &model = m_form.grid().model();
    PlcLadderCells ladder = model.PlcLadder;
    const ProgramRead read = ReadPlcProgram(m_link, ladder, watch());
    if (!read.read)
        return false;
    model.PlcLoading = true;
    model.PlcLadder = ladder;
    // Every cell is drawn from what was read: cells the read emptied lose their pictures.
    m_form.grid().RedrawAll();
    model.PlcBlockUsage = read.decoded.usage;
    model.PlcModified = true;
    m_form.grid().RequestLiveRepaint();
    model.PlcLoading = false;
    // Only now: the panels and tools ignore a cursor that moves while the grid loads.
    m_form.grid().setCurrent(1, 1);
    m_form.refreshGrid();
    return true;
}

void TPlcDriveCommands::ReadPLCClick()
{
    if (!goOnline(QStringLiteral("You are currently offline, please go online to read PLC data from the K730.")))
        return;
    const TAsyncClickGuard::Admission admission = m_form.guard().BeginAsyncClick(acmReadPlcClick);
    if (!admission)
        return;
    const TLinkHold hold;
    // The drive's program replaces the editor's: unsaved edits are offered for saving first.
    if (!m_form.files().QuerySaveModified())
        return;
    showPanel(QStringLiteral("Please wait reading logic from PLC..."));
    readIntoEditor();
    hidePanel();
    m_form.grid().RequestLiveRepaint();
}

void TPlcDriveCommands::WritePLCClick()
{
    if (!goOnline(QStringLiteral("You are currently offline, please go online to write PLC data to the K730.")))
        return;
    const TAsyncClickGuard::Admission admission = m_form.guard().BeginAsyncClick(acmWritePlcClick);
    if (!admission)
        return;
    const TLinkHold hold;
    showPanel(QStringLiteral("Please wait writing logic to PLC..."));
    TVarPlc &model = m_form.grid().model();
    WritePlcProgram(m_link, model.PlcLadder, model.PlcCompareScale, watch());
    hidePanel();
    m_form.grid().RequestLiveRepaint();
}

void TPlcDriveCommands::BackupDrivePlc()
{
    backupDrivePlc();
    if (MainForm)
        MainForm->UpdateStatusBar();
}

void TPlcDriveCommands::backupDrivePlc()
{
    {
        const TLinkHold hold;
        const TQuietDriveScan quiet;
        if (!ScanDriveSelection())
            return; // the scan has told why
    }
    // A program read under another software's layout would be saved wrongly.
    if (ScannedSoftwareVersion != int(SelectedSoftwareVersion)) {
        ShowMessageDialog(QStringLiteral("Software Version does not match Software Version selected in Program!, use "
                                         "Drive Setup to change Software Version."),
                          MessageKind::Warning, MessageButton::Ok);
        if (ShellServices().driveSelection)
            ShellServices().driveSelection();
        return;
    }
    // The drive's program replaces the editor's: unsaved edits are offered for saving first.
    if (!m_form.files().QuerySaveModified())
        return;
    showPanel(QStringLiteral("Please wait reading logic from PLC..."));
    const bool read = [this] {
        const TLinkHold hold;
        return readIntoEditor();
    }();
    hidePanel();
    if (!read)
        return;
    SaveFileRequest request;
    request.caption = QStringLiteral("Save K730 PLC Backup Files");
    request.filter = QStringLiteral("K730 PLC Backup Files (*.K730CPB)");
    request.suggestedPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("BACKUP"));
    const QString chosen = AskSaveFileName(&m_form, request);
    if (chosen.isEmpty())
        return;
    const QString name = BackupFileName(chosen);
    if (QFileInfo::exists(name)
        && ShowMessageDialog(QStringLiteral("File Already Exists!, Overwrite"), MessageKind::Warning,
                             MessageButton::Ok | MessageButton::Cancel)
               != MessageButton::Ok)
        return;
    m_form.files().WriteCopy(name);
}

// --- Run control ----------------------------------------------------------------------------

void TPlcDriveCommands::StartPLCClick()
{
    if (!goOnline(OfflineText(RunCommand::Start)))
        return;
    if (const auto admission = m_form.guard().BeginAsyncClick(acmStartPlcClick)) {
        const TLinkHold hold;
        StartPlc(m_link);
    }
}

void TPlcDriveCommands::StopPLCClick()
{
    if (!goOnline(OfflineText(RunCommand::Stop)))
        return;
    if (const auto admission = m_form.guard().BeginAsyncClick(acmStopPlcClick)) {
        const TLinkHold hold;
        StopPlc(m_link);
    }
}

void TPlcDriveCommands::ClearPLCClick()
{
    if (!goOnline(OfflineText(RunCommand::Clear)))
        return;
    if (const auto admission = m_form.guard().BeginAsyncClick(acmClearPlcClick)) {
        const TLinkHold hold;
        ClearPlc(m_link, m_lamp.colour == ColourLime);
    }
}

void TPlcDriveCommands::PLCSTATUSClick()
{
    if (m_lamp.colour == ColourRed)
        StartPLCClick();
    else if (m_lamp.colour == ColourLime)
        StopPLCClick();
}

// --- Status display -------------------------------------------------------------------------

void TPlcDriveCommands::showLamp(const LampLook &look)
{
    m_lamp = look;
    QLabel *lamp = m_form.PLCSTATUS;
    lamp->setText(look.text);
    lamp->setToolTip(look.hint);
    lamp->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid #666; border-radius: 4px; "
                                       "font-weight: bold;")
                            .arg(Css(look.colour), Css(look.textColour)));
}

void TPlcDriveCommands::PLCStatusTimerTimer()
{
    if (!m_form.isVisible())
        return;
    // The last pass still waits for the drive: this tick starts none.
    if (StatusPassRunning())
        return;
    m_form.guard().TimerPass([this](TAsyncClickMethod method) { m_form.ReissueAsyncClick(method); },
                             [this] { startStatusPass(); });
}

bool TPlcDriveCommands::StatusPassRunning() const
{
    return m_passTask.Running();
}

void TPlcDriveCommands::startStatusPass()
{
    m_passEnded = false;
    m_passTask.Start([this] { statusPass(); });
}

void TPlcDriveCommands::EndStatusPass()
{
    m_passEnded = true;
    // Resumed at once: its waits end, its requests are refused, and it returns.
    m_passTask.End();
}

bool TPlcDriveCommands::passMayGoOn() const
{
    // A command the user started while the pass waited has the link now: the pass ends and
    // the next tick polls again once the command is done.
    return !m_passEnded && m_form.guard().state() == acsIdle;
}

void TPlcDriveCommands::offlinePass()
{
    TVarPlc &model = m_form.grid().model();
    showLamp(PlcLamp(PlcStateUnknown));
    // Nothing is read offline: the values last read stay, greyed.
    model.PlcLiveStateRead = false;
    showLiveValuesNotCurrent();
    bool paint = false;
    if (model.PlcLiveRepaintPending) {
        model.PlcLiveState.fill(false);
        model.PlcShownContactState.invertFrom(model.PlcLiveState);
        model.PlcLiveRepaintPending = false;
        paint = true;
    }
    if (model.PlcLiveWasOnline) {
        model.PlcLiveWasOnline = false;
        paint = true;
    }
    if (paint && m_form.grid().PaintLiveStates(false))
        m_form.PLCGRID->viewport()->update();
}

void TPlcDriveCommands::statusPass()
{
    // Pending paints and clicks first: a command clicked now runs before this pass polls.
    ProcessWaitEvents();
    if (m_passEnded)
        return;
    if (!DriveOnline || !m_form.isVisible())
        return offlinePass();
    TVarPlc &model = m_form.grid().model();
    model.PlcLiveWasOnline = true;
    // The editor's own output dialog is served too: its live fields come from this pass.
    if (!PlcFormActive && !PlcOutputDialogOpen)
        return;
    if (!passMayGoOn())
        return;
    // A pass that finds the link in use, or gives way halfway to a command the user clicked
    // meanwhile, shows nothing: "OFF" only ever means that the state could not be read.
    const TLinkPoll poll;
    if (!poll)
        return;

    const uint16_t state = ReadPlcState(m_link);
    if (m_passEnded || poll.gaveWay())
        return;
    const bool ioStatus = m_form.Live_IO_Status->isChecked();
    std::optional<std::array<uint16_t, Registers::StatusWordCount>> words;
    if (ioStatus && passMayGoOn())
        words = ReadStatusWords(m_link);
    if (m_passEnded)
        return;
    if (poll.gaveWay() || !passMayGoOn()) {
        showLamp(PlcLamp(state));
        return;
    }
    showLiveValues(poll);
    if (m_passEnded)
        return;
    m_form.PlaceLiveValues();
    showLamp(PlcLamp(state));

    if (!ioStatus)
        return;
    const bool read = words.has_value();
    if (read)
        DecodeStatusWords(*words, model.PlcLiveState, model.PlcLiveCoilState);
    else
        model.PlcLiveState.fill(false);
    model.PlcLiveStateRead = read;
    if (model.PlcLiveRepaintPending || !read) {
        model.PlcShownContactState.invertFrom(model.PlcLiveState);
        model.PlcShownCoilState.invertFrom(model.PlcLiveCoilState);
    }
    // States not read are no states: every element is drawn in its ordinary picture, as
    // offline (neither a closed contact nor a coil shown conducting), and whole again at the
    // next read.
    model.PlcLiveRepaintPending = !read;
    if (m_form.grid().PaintLiveStates(read))
        m_form.PLCGRID->viewport()->update();
}

void TPlcDriveCommands::showLiveValues(const TLinkPoll &poll)
{
    using Field = TPLCEDITFORM2::LiveField;
    TVarPlc &model = m_form.grid().model();
    const std::array<QLabel *, 4> box{m_form.R1_Label, m_form.REALTIME_LABEL1, m_form.R2_Label, m_form.REALTIME_LABEL2};
    if (!m_form.Live_Signal_Update->isChecked()) {
        for (QLabel *label : box)
            label->clear();
        if (PLCEDITFORM2)
            for (Field field : {Field::TimerOn, Field::Counter, Field::Compare})
                PLCEDITFORM2->setLiveValue(field, QStringLiteral("NA"));
        return;
    }
    const PlcCell *current = m_form.grid().currentCell();
    const PlcCell cell = current ? *current : PlcCell{};
    // What the reads bring is shown only when none of them gave way and the window it goes
    // into is still there and open.
    const auto shows = [&] { return !m_passEnded && !poll.gaveWay(); };
    if (PlcOutputDialogOpen && PLCEDITFORM2) {
        const QPointer<TPLCEDITFORM2> dialog = PLCEDITFORM2;
        const OutputKind kind = dialog->shownKind();
        const DialogLiveValues values =
            ReadDialogLiveValues(m_link, int(kind), dialog->selectedNumber(kind), cell, model);
        if (!shows() || !dialog || !PlcOutputDialogOpen)
            return;
        // What failed to be read keeps its last value, greyed.
        dialog->setLiveValuesCurrent(values.current);
        if (values.coilOn)
            dialog->setCoilStatus(*values.coilOn);
        const std::pair<const std::optional<QString> &, Field> fields[] = {
            {values.timerOn, Field::TimerOn},         {values.timerOff, Field::TimerOff},
            {values.counter, Field::Counter},         {values.compare, Field::Compare},
            {values.addSubtract, Field::AddSubtract}, {values.multiplyDivide, Field::MultiplyDivide}};
        for (const auto &[text, field] : fields) {
            if (text)
                dialog->setLiveValue(field, *text);
        }
        return;
    }
    const auto values = ReadLiveValueBox(m_link, m_form.grid().column(), cell, model);
    if (!shows())
        return;
    // A failed read keeps the old texts, greyed.
    m_form.ShowLiveValuesCurrent(values.has_value());
    if (values) {
        m_form.R1_Label->setText(values->caption1);
        m_form.REALTIME_LABEL1->setText(values->value1);
        m_form.R2_Label->setText(values->caption2);
        m_form.REALTIME_LABEL2->setText(values->value2);
    }
}

void TPlcDriveCommands::showLiveValuesNotCurrent()
{
    m_form.ShowLiveValuesCurrent(false);
    if (PlcOutputDialogOpen && PLCEDITFORM2)
        PLCEDITFORM2->setLiveValuesCurrent(false);
}

void TPlcDriveCommands::Live_IO_StatusClick()
{
    if (m_form.Live_IO_Status->isChecked())
        return;
    TVarPlc &model = m_form.grid().model();
    // No pass reads the states now: the cleared ones were not read.
    model.PlcLiveStateRead = false;
    for (int n = 1; n <= 8; ++n) {
        model.PlcLiveState.set(LiveKind::I, n, false);
        model.PlcShownContactState.set(LiveKind::I, n, true);
    }
    for (int n = 1; n <= 2; ++n) {
        model.PlcLiveState.set(LiveKind::Q, n, false);
        model.PlcShownContactState.set(LiveKind::Q, n, true);
    }
    if (m_form.grid().PaintLiveStates(DriveOnline))
        m_form.PLCGRID->viewport()->update();
}
