/*
 * Builds the model and software selection dialog and keeps its two lists in step with the
 * selection in force, DriveModelIndex and FlashIndex. Each show records the lists' starting rows
 * in InitialModelIndex and InitialSoftwareIndex. Accept compares the lists against those rows to
 * decide whether to ask before applying, while Cancel, Escape and the close button put the lists
 * and the globals back on them. Scan reads the connected drive into ScannedModelIndex and
 * ScannedSoftwareIndex. Every apply goes through Update_Control_Table_and_Default_settings, which
 * falls back to the selection in force when ApplyDriveSelection refuses.
 */
#include "CtrlSelForm.h"

#include "DeskServices.h"
#include "DialogParts.h"
#include "LinkHoldWhileShown.h"
#include "Fatal.h"
#include "LinkView.h"
#include "Messages.h"
#include "Serial.h"
#include "VarDrive.h"
#include "uHelp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The main window's Communication Setup command; without the shell, the window itself.
void OpenCommunicationSetup()
{
    // Uses the shell's Communication Setup command when one is registered; otherwise it runs the
    // serial setup window modally, and it does nothing when neither exists.
    if (ShellServices().communicationSetup)
        ShellServices().communicationSetup();
    else if (SerialSetup)
        SerialSetup->exec();
}

// Word wrap lets the long instructions fold to the group's width instead of widening the dialog.
QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TCtrlMeth::TCtrlMeth(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CtrlMeth"));
    setWindowTitle(QStringLiteral("Selection"));
    setModal(true);

    DriveType = new QComboBox(this);
    DriveType->setObjectName(QStringLiteral("DriveType"));
    FLASHNO = new QComboBox(this);
    FLASHNO->setObjectName(QStringLiteral("FLASHNO"));
    // Both tables must have entries, because their positions are used directly as list rows.
    if (FlashCount == 0)
        FatalError(QStringLiteral("No Software Version Available!"));
    if (DriveModelCount == 0)
        FatalError(QStringLiteral("No K730 Models Available!"));
    // Flash entries are counted from 0, and a missing entry still gets an empty item, so row i of
    // the software list stays flash index i.
    for (int i = 0; i < FlashCount; ++i)
        FLASHNO->addItem(FlashList[size_t(i)] ? FlashList[size_t(i)]->FlashStr : QString());
    // The model table is read from entry 1 to DriveModelCount, so entry n lands in row n - 1 of
    // the list.
    for (int i = 1; i <= DriveModelCount; ++i)
        DriveType->addItem(DriveModelList[i]->InvStr);
    // Created on first use, possibly after a selection was made: show the one in force.
    RememberSelection(DriveModelIndex, FlashIndex);

    Label1 = new QLabel(QStringLiteral("K730 Selection"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    SoftwareLabel = new QLabel(QStringLiteral("Software Version"), this);
    ScanDrive = NewButton(this, QStringLiteral("&Scan"));
    ScanDrive->setObjectName(QStringLiteral("ScanDrive"));
    CtrlOK = NewButton(this, QStringLiteral("&Accept"));
    CtrlOK->setObjectName(QStringLiteral("CtrlOK"));
    Cancel = NewButton(this, QStringLiteral("&Cancel"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help = NewButton(this, QStringLiteral("&help"));
    Help->setObjectName(QStringLiteral("Help"));

    auto *manual = new QGroupBox(this);
    auto *manualLayout = new QGridLayout(manual);
    manualLayout->addWidget(new QLabel(QStringLiteral("Manual Selection (Online or Offline)"), manual), 0, 0, 1, 2);
    manualLayout->addWidget(
        WrappedLabel(QStringLiteral("Select model and software version then press Accept to confirm selection."),
                     manual),
        1, 0, 1, 2);
    manualLayout->addWidget(new QLabel(QStringLiteral("Model"), manual), 2, 0);
    manualLayout->addWidget(DriveType, 2, 1);
    manualLayout->addWidget(SoftwareLabel, 3, 0);
    manualLayout->addWidget(FLASHNO, 3, 1);
    auto *automatic = new QGroupBox(this);
    auto *automaticLayout = new QGridLayout(automatic);
    automaticLayout->addWidget(new QLabel(QStringLiteral("Automatic Selection (Online only)"), automatic), 0, 0);
    automaticLayout->addWidget(
        WrappedLabel(QStringLiteral("Click on the Scan button and the software will determine the product currently "
                                    "connected to this computer. Press Accept to confirm."),
                     automatic),
        1, 0);
    automaticLayout->addWidget(ScanDrive, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(manual);
    layout->addWidget(automatic);
    layout->addLayout(ButtonRow({Help, Cancel, CtrlOK}));

    connect(ScanDrive, &QPushButton::clicked, this, &TCtrlMeth::SCANDRIVEClick);
    connect(CtrlOK, &QPushButton::clicked, this, &TCtrlMeth::CTRLOKClick);
    connect(Cancel, &QPushButton::clicked, this, &TCtrlMeth::CANCELClick);
    connect(Help, &QPushButton::clicked, this, &TCtrlMeth::HELPClick);
    HoldLinkWhileShown(this);
}

void TCtrlMeth::RememberSelection(int modelIndex, int softwareIndex)
{
    DriveType->setCurrentIndex(modelIndex);
    FLASHNO->setCurrentIndex(softwareIndex);
}

void TCtrlMeth::showEvent(QShowEvent *event)
{
    // Starts as cancelled, so any close other than Accept reports a cancel; CTRLOKClick clears it.
    SelectionCancelled = true;
    // Done at every show, since a Cancel or an adopted scan since the last show may have left the
    // lists elsewhere.
    RememberSelection(DriveModelIndex, FlashIndex);
    FLASHNO->setMaxVisibleItems(8);
    DriveType->setMaxVisibleItems(12);
    // Recorded before the standard-software option can force row 0. If the selection in force was
    // row 2, the forced row 0 then counts as a software change on Accept.
    InitialModelIndex = uint16_t(DriveType->currentIndex());
    InitialSoftwareIndex = uint16_t(FLASHNO->currentIndex());
    // With the standard-software option, the software list is locked on its first entry.
    FLASHNO->setEnabled(!OptionStandardSoftware);
    if (OptionStandardSoftware)
        FLASHNO->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TCtrlMeth::SetButtonsEnabled(bool enabled)
{
    CtrlOK->setEnabled(enabled);
    Cancel->setEnabled(enabled);
    ScanDrive->setEnabled(enabled);
}

bool TCtrlMeth::scandriveprocedure(uint16_t mode)
{
    // The buttons stay off for the whole scan, so no second scan, accept or cancel can be started
    // from them meanwhile.
    SetButtonsEnabled(false);
    const bool ok = ScanDriveSelection();
    if (ok && mode == 0) {
        FLASHNO->setCurrentIndex(ScannedSoftwareIndex);
        DriveType->setCurrentIndex(ScannedModelIndex);
    }
    SetButtonsEnabled(true);
    return ok;
}

bool TCtrlMeth::Transfer_ScanData_to_Table()
{
    // Against the selection in force: the window may still show one chosen before the model
    // was reset.
    InitialModelIndex = uint16_t(DriveModelIndex);
    InitialSoftwareIndex = uint16_t(FlashIndex);
    // The lists then show the scanned pair, which Update_Control_Table_and_Default_settings reads
    // back as the new selection.
    RememberSelection(ScannedModelIndex, ScannedSoftwareIndex);
    return Update_Control_Table_and_Default_settings();
}

bool TCtrlMeth::Update_Control_Table_and_Default_settings()
{
    // Reads the choice from the lists, not from the globals, so whatever the user or
    // RememberSelection last set is what gets applied.
    const bool ok = ApplyDriveSelection(DriveType->currentIndex(), FLASHNO->currentIndex());
    if (!ok)
        RememberSelection(DriveModelIndex, FlashIndex);
    return ok;
}

void TCtrlMeth::SCANDRIVEClick()
{
    // When offline, the user may set up the link first. Answering No ends the scan without
    // touching the lists; after the setup, the scan is tried whether or not the link came up.
    if (!DriveOnline) {
        if (ShowMessageDialog(QStringLiteral("You are currently not connected to the K730.\r\rWould you like to "
                                             "setup and establish communication with the K730?"),
                              MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
            != MessageButton::Yes)
            return;
        OpenCommunicationSetup();
    }
    // Help and both lists are held off as well, on top of the buttons scandriveprocedure disables.
    Help->setEnabled(false);
    DriveType->setEnabled(false);
    FLASHNO->setEnabled(false);
    scandriveprocedure(0);
    Help->setEnabled(true);
    DriveType->setEnabled(true);
    // Re-enabled under the same rule as in showEvent, so the standard-software option keeps the
    // software list locked.
    FLASHNO->setEnabled(!OptionStandardSoftware);
}

void TCtrlMeth::CTRLOKClick()
{
    // Cleared first, so if the user declines below and the dialog stays open, the flag reads as
    // not cancelled until the next show or Cancel.
    SelectionCancelled = false;
    // Compared with the rows recorded at show. A list shown on row 2, moved to 3 and back to 2
    // counts as unchanged and is applied without a question.
    const bool modelChanged = DriveType->currentIndex() != InitialModelIndex;
    const bool softwareChanged = FLASHNO->currentIndex() != InitialSoftwareIndex;
    if (modelChanged || softwareChanged) {
        LogActivity(QStringLiteral("K730 setup changed to: ") + DriveType->currentText() + QStringLiteral(", Software: ")
                    + FLASHNO->currentText());
        // When both changed, the software wording is the one used.
        const QString question =
            softwareChanged
                ? QStringLiteral("The K730 software has been changed, the program will now setup the software to "
                                 "work with the selected firmware.\r\rProceed?")
                : QStringLiteral("The K730 model has been changed, the program will now setup the software to work "
                                 "with the selected model.\r\rProceed?");
        if (ShowMessageDialog(question, MessageKind::Warning, MessageButton::Yes | MessageButton::No)
            != MessageButton::Yes)
            return;
        // The change replaces every program setting: the user may keep them first.
        if (!AskSaveBeforeSelectionChange())
            return;
    }
    // A software whose flash file cannot be used leaves the previous selection in force
    // and the dialog open on it.
    if (Update_Control_Table_and_Default_settings())
        accept();
}

void TCtrlMeth::CANCELClick()
{
    SelectionCancelled = true;
    RememberSelection(InitialModelIndex, InitialSoftwareIndex);
    ValueColumn = 0;
    // Restores the globals as well as the lists, so both end on the rows recorded when the dialog
    // was shown.
    FlashIndex = InitialSoftwareIndex;
    DriveModelIndex = InitialModelIndex;
    // Calls the base reject directly; the overridden reject would lead back into CANCELClick.
    QDialog::reject();
}

void TCtrlMeth::reject()
{
    // Routed through CANCELClick, so the restore runs however the dialog is dismissed.
    CANCELClick();
}

void TCtrlMeth::HELPClick()
{
    ShowHelpTopic(QStringLiteral("Selecting_Device_Type"));
}

TCtrlMeth *CtrlMeth()
{
    // QPointer becomes null if the dialog is deleted, so the next call builds a new one instead of
    // returning a dangling pointer.
    static QPointer<TCtrlMeth> instance;
    if (!instance)
        instance = new TCtrlMeth;
    return instance;
}
