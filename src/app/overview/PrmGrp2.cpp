/*
 * Builds and runs the modal edit dialog for one parameter picked in the overview. FillControls
 * makes one tab holding an edit box or a drop-down for that parameter, shows its value-column
 * value, and copies it and its dependency parameters into the edit column. It then connects the
 * shared PrmEdit handlers so that input lands in the edit column. Save stores the control into the
 * value column after a temperature-unit conversion step. Write does the same, then passes the
 * parameter number to the installed drive writer. A refusal puts the previous value-column value
 * back.
 */
#include "PrmGrp2.h"

#include "DialogParts.h"
#include "LinkHoldWhileShown.h"
#include "Messages.h"
#include "Serial.h"
#include "TransferProgress.h"
#include "Transmit.h"
#include "TypedLength.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"
#include "uHelp.h"

#include <QComboBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// The shared dialog. OpenParameterEditor falls back to a temporary dialog while this is null.
TGroupPrm2 *GroupPrm2 = nullptr;

namespace {

// Declared ahead so that g_writer can start out holding it. SetParameterDriveWriter swaps g_writer
// and can put it back.
TDriveWriteResult TransmitEditedParameter(int n);
TParameterDriveWriter g_writer = TransmitEditedParameter;

// The parameters whose values the motor current depends on; they follow the page in the
// edit column so that a write sends a consistent set.
constexpr TDependencyIndex kCurrentDependencies[] = {deiCtValue, deiFrameRating, deiMotorFla, deiMotorFla2,
                                                     deiNumberOfTurnsThroughCt, deiServiceFactor};
// Copied from the value column into the edit column at the end of each FillControls.
// TransmitEditedParameter sends these from the edit column ahead of the edited parameter, so they
// go out with their program values. The temperature unit is here but not in kCurrentDependencies,
// because UpdateDependencies only tracks the motor-current set.
constexpr TDependencyIndex kCopiedAtFill[] = {deiCtValue, deiFrameRating, deiNumberOfTurnsThroughCt,
                                              deiServiceFactor, deiTemperatureUnits};

// Maps a dependency slot to its parameter number through DependencyParameterMap. It returns 0 when
// the slot holds no valid parameter, and every caller skips 0.
int DependencyRow(TDependencyIndex index)
{
    const int row = DependencyParameterMap[index];
    return IsValidParameterIndex(ParameterList, row) ? row : 0;
}

// The page control's parameter number, read from its tag. When both controls are set, the edit box
// decides; when neither is set, the result is 0.
int EditRow(const TPrmEdit &edit)
{
    if (edit.EditBox)
        return ParameterTag(edit.EditBox);
    return edit.ComboBox ? ParameterTag(edit.ComboBox) : 0;
}

// Unit of a temperature option: 'C' or 'F' from its extension or display text, else 0.
QChar TemperatureUnitOf(const DESC_REC &desc, int option)
{
    // A negative or past-the-end option gives a null QChar, and TemperatureUnitsStep then leaves
    // every value as it is.
    if (option < 0 || option >= desc.TOTAL)
        return {};
    // The extension is checked before the display text, and the first one with a recognisable unit
    // decides. The 'C' tests run before the 'F' tests. For example, a display text "deg f" becomes
    // "DEG F" and gives 'F'.
    for (const QString &text : {desc.Ext.value(option), desc.STRARRAY.value(option)}) {
        const QString t = text.trimmed().toUpper();
        if (t.endsWith(QLatin1Char('C')) || t.contains(QStringLiteral("CELSIUS")))
            return QLatin1Char('C');
        if (t.endsWith(QLatin1Char('F')) || t.contains(QStringLiteral("FAHRENHEIT")))
            return QLatin1Char('F');
    }
    return {};
}

// Works on the raw fixed-point value and rounds half to even. Any pair that is not equal counts as
// C to F when from is 'C', and as F to C otherwise. Example: 100 C gives 100*9/5 = 180, plus 32 =
// 212 F. Back again, (212-32)*5/9 = 100 C.
Currency ConvertTemperature(Currency value, QChar from, QChar to)
{
    if (from == to)
        return value;
    if (from == QLatin1Char('C'))  // F = C * 9 / 5 + 32
        return Currency::fromRaw(DivRound(value.raw * 9, 5, RoundingMode::HalfEven) + Currency::fromInt(32).raw);
    return Currency::fromRaw(DivRound((value.raw - Currency::fromInt(32).raw) * 5, 9, RoundingMode::HalfEven));
}

// Brings the link up for a write started while offline; false when it stays down.
bool GoOnlineForWrite()
{
    if (DriveOnline)
        return true;
    // First a silent reopen with the stored settings. The user is asked only if that leaves the
    // link down.
    if (SerialSetup)
        SerialSetup->OpenWithStoredSettings();
    if (DriveOnline)
        return true;
    if (ShowMessageDialog(QStringLiteral("You are currently OFFLINE!, would you like to go ONLINE?"),
                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return false;
    // The serial setup dialog runs modally. Whatever DriveOnline holds afterwards is the answer.
    if (SerialSetup)
        SerialSetup->exec();
    return DriveOnline;
}

// The parameter in the edit column, after what its range depends on: the motor current needs
// the CT value, frame rating, turns through the CT and service factor; a parameter whose range
// follows the temperature unit needs that unit. Each write only while the earlier ones went.
TDriveWriteResult TransmitEditedParameter(int n)
{
    if (!GoOnlineForWrite())
        return TDriveWriteResult::Failed;
    // Clears the abort flag and the not-written list, so the result worked out at the end reflects
    // this write only.
    TransferAborted = false;
    // A refusal of an earlier write must not count for this one when its check fails.
    SingleTransmitRefused = false;
    ParametersNotWritten.clear();
    QList<int> writes;
    // For the motor current, the result is writes = [CT value, frame rating, turns, service
    // factor, n], with any slot that has no parameter left out. For a parameter whose range
    // follows the temperature unit, the result is [unit, n].
    if (n == DependencyRow(deiMotorFla)) {
        for (TDependencyIndex index : {deiCtValue, deiFrameRating, deiNumberOfTurnsThroughCt, deiServiceFactor}) {
            if (const int row = DependencyRow(index))
                writes.append(row);
        }
    } else if (IsModeRangeParameter(ParameterList, n)) {
        if (const int row = DependencyRow(deiTemperatureUnits))
            writes.append(row);
    }
    // The edited parameter is always the last write.
    writes.append(n);
    // The drive check gates the whole list. The first failure clears ok and stops the writes that
    // remain.
    bool ok = CheckDriveBeforeTransmit();
    for (int i = 0; ok && i < writes.size(); ++i) {
        // Only the parameter itself tells when the drive cannot take it now.
        ReportInactiveParameters = writes[i] == n;
        ok = TransmitSingleParameter(ParameterList, writes[i], EditColumn);
        if (ok) {
            // The drive now holds the value: the comparison's drive column shows it.
            CopyValueColumn(ParameterList, writes[i], EditColumn, false, TransferColumn);
        }
    }
    // Put back so that later transmissions report inactive parameters again.
    ReportInactiveParameters = true;
    HideStatusWindow();
    if (ok)
        return TDriveWriteResult::Written;
    // The result is Refused only when the refusal flag is set or n itself was not written. Any
    // other failure counts as Failed.
    if (SingleTransmitRefused || ParametersNotWritten.contains(n))
        return TDriveWriteResult::Refused;
    return TDriveWriteResult::Failed;
}

} // namespace

// Installs writer; an empty std::function brings back TransmitEditedParameter. The old writer is
// moved out first and returned, so a test can reinstall it afterwards.
TParameterDriveWriter SetParameterDriveWriter(TParameterDriveWriter writer)
{
    TParameterDriveWriter previous = std::move(g_writer);
    g_writer = writer ? std::move(writer) : TParameterDriveWriter(TransmitEditedParameter);
    return previous;
}

TGroupPrm2::TGroupPrm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GroupPrm2"));
    setWindowTitle(QStringLiteral("K730 Parameters"));
    ParameterTabs = new QTabWidget(this);
    ParameterTabs->setObjectName(QStringLiteral("ParameterTabs"));

    SavePrmButton = NewButton(this, QStringLiteral("&Save Working Value"), QStringLiteral("Accept"));
    WriteToDrive = NewButton(this, QStringLiteral("&Write to K730 and Save Working Value"),
                             QStringLiteral("Save working value and all dependencies to the K730 and project"));
    btnDefault = NewButton(this, QStringLiteral("&Default"), QStringLiteral("Set parameter back to default value"));
    ESCCANCEL = NewButton(this, QStringLiteral("&Cancel"), QStringLiteral("Discard changes"));
    Help_Button = NewButton(this, QStringLiteral("&Help"), QStringLiteral("View program help"));
    BitBtn1 = NewButton(this, QStringLiteral("P&rint"), QStringLiteral("Print page contents"));
    // Auto-default is off for every button, so Enter does not press a dialog button. In a
    // parameter edit box, Enter reaches the key filter's onEnter instead.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TGroupPrm2::Print_ButtonClick);
    SavePrmButton->setDefault(false);
    SavePrmButton->setAutoDefault(false);
    WriteToDrive->setAutoDefault(false);
    btnDefault->setAutoDefault(false);
    ESCCANCEL->setAutoDefault(false);
    SetEscapeButton(ESCCANCEL);
    Help_Button->setAutoDefault(false);

    connect(SavePrmButton, &QPushButton::clicked, this, &TGroupPrm2::SavePrmButtonClick);
    connect(WriteToDrive, &QPushButton::clicked, this, &TGroupPrm2::WriteToDriveClick);
    connect(btnDefault, &QPushButton::clicked, this, &TGroupPrm2::btnDefaultClick);
    connect(ESCCANCEL, &QPushButton::clicked, this, &TGroupPrm2::ESCCANCELClick);
    connect(Help_Button, &QPushButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("Edit_Parameters")); });
    HoldLinkWhileShown(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ParameterTabs, 1);
    auto *buttons = ButtonRow({btnDefault, SavePrmButton, WriteToDrive, ESCCANCEL});
    buttons->insertWidget(0, BitBtn1);
    buttons->insertWidget(0, Help_Button);  // help and print on the left, the commands on the right
    layout->addLayout(buttons);
    resize(880, 240);
}

// First deletes the old pages. Deleting them also destroys the controls PrmEdits pointed at, so
// PrmEdits is cleared first. When the chosen index has no record, the dialog stays empty and the
// dependency copy at the end is skipped too.
void TGroupPrm2::FillControls(int ParameterNumber, int Highlight)
{
    Q_UNUSED(Highlight)
    PrmEdits.clear();
    while (ParameterTabs->count() > 0) {
        QWidget *page = ParameterTabs->widget(0);
        ParameterTabs->removeTab(0);
        delete page;
    }
    EditedParameter = ParameterNumber;
    setWindowTitle(QStringLiteral("Parameter Overview"));
    const PRM_REC *chosen = ParameterList[ParameterNumber];
    if (!chosen)
        return;

    // Picks the first visible, non-continuation parameter with the chosen one's menu, submenu and
    // PRMNUM, builds its page and stops at the break. That gives at most one page and one control.
    // The parameter found can differ from ParameterNumber, which EditedParameter keeps.
    for (int n = 1; n <= ParameterCount; ++n) {
        const PRM_REC *rec = ParameterList[n];
        if (rec->Menu != chosen->Menu || rec->Menu_Sub != chosen->Menu_Sub || rec->PRMNUM != chosen->PRMNUM
            || rec->IsContinuation || !IsParameterVisible(ParameterList, n, ValueColumn, 2))
            continue;
        const QString key = QString(rec->Menu) + rec->Menu_Sub;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("GROUP_") + key);
        auto *scroll = new QScrollArea(page);
        scroll->setObjectName(QStringLiteral("SCROLLBOX_") + key);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(scroll);
        auto *body = new QWidget;
        scroll->setWidget(body);
        auto *grid = new QGridLayout(body);
        grid->setColumnMinimumWidth(0, 320);
        grid->setColumnStretch(3, 1);

        auto *title = new QLabel(rec->PARAMETER_ID + QLatin1Char(' ') + rec->Title, body);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        grid->addWidget(title, 0, 0);
        // WriteToDriveClick reads this tag back, so a write targets the parameter on the page.
        WriteToDrive->setProperty("tag", n);

        TPrmEdit edit;
        const QString number = QString::number(n);
        if (IsEditBoxParameter(ParameterList, n)) {
            auto *box = new QLineEdit(body);
            box->setObjectName(QStringLiteral("Edt_") + number);
            const bool text = IsTextParameter(ParameterList, n);
            // Text parameters get a wider box and up to 15 typed characters; numeric ones get 6.
            box->setFixedWidth(text ? 150 : 100);
            LimitTypedLength(box, text ? 15 : 6);
            SetParameterTag(box, n);
            auto *units = new QLabel(ParameterUnitText(ParameterList, n, ValueColumn), body);
            units->setObjectName(QStringLiteral("Ext_") + number);
            grid->addWidget(box, 0, 1);
            grid->addWidget(units, 0, 2);
            edit.EditBox = box;
            edit.Units = units;
        } else if (IsComboParameter(ParameterList, n)) {
            auto *box = new QComboBox(body);
            box->setObjectName(QStringLiteral("Cmb_") + number);
            box->setMinimumWidth(400);
            SetParameterTag(box, n);
            grid->addWidget(box, 0, 1, 1, 2);
            edit.ComboBox = box;
        }
        if (edit.EditBox || edit.ComboBox) {
            PrmEdits.append(edit);
            // Show reads the value column into the control. The copy then starts the edit column
            // from the same value, so an untouched Save stores what was already there.
            RefreshParameterControl(ParameterList, ValueColumn, edit, true, RefreshShow);
            CopyValueColumn(ParameterList, n, ValueColumn, false, EditColumn);
            // Input goes to the edit column only; Save copies it to the program settings.
            AttachParameterHandlers(ParameterList, EditColumn, edit, true, [this](QLineEdit *box) {
                // Enter runs the same check, show and store as leaving the box, and then the
                // dependency update.
                CheckRange(box);
            });
            if (edit.EditBox)
                connect(edit.EditBox, &QLineEdit::editingFinished, this, &TGroupPrm2::UpdateDependencies);
            if (QComboBox *box = edit.ComboBox) {
                // The tool tip mirrors the selected text so a long option can be read whole. The
                // lambda below keeps it in step on every index change.
                box->setToolTip(box->currentText());
                connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
                    box->setToolTip(box->currentText());
                    CheckRange_ComboBox();
                });
            }
            const QString range = ParameterRangeHint(ParameterList, n, ValueColumn);
            QString defaultText;
            if (edit.ComboBox) {
                // For a drop-down, the default is the option the default column selects, or empty
                // when none matches. For an edit box, it is the default value followed by its
                // unit.
                const TOptionChoices choices = ParameterOptionChoices(ParameterList, n, DefaultColumn);
                defaultText = choices.selected >= 0 ? choices.items[choices.selected].text : QString();
            } else {
                const QString unit = ParameterUnitText(ParameterList, n, ValueColumn);
                defaultText = ParameterValueText(ParameterList, n, DefaultColumn, false)
                              + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
            }
            // The parts are joined by six spaces, and an empty part is left out. With neither a
            // range nor a default, the hint label is empty.
            QStringList hints;
            if (!range.isEmpty())
                hints << QStringLiteral("Range: ") + range;
            if (!defaultText.isEmpty())
                hints << QStringLiteral("Default: ") + defaultText;
            auto *hint = new QLabel(hints.join(QStringLiteral("      ")), body);
            hint->setObjectName(QStringLiteral("RangeHint"));
            hint->setStyleSheet(QStringLiteral("color: #606060"));
            grid->addWidget(hint, 1, 1, 1, 3);
        }
        // Row 2 takes the spare height, so the title, the control and the hint stay at the top.
        grid->setRowStretch(2, 1);
        ParameterTabs->addTab(page, QLatin1Char(' ') + ParameterGroupTitle(key) + QLatin1Char(' '));
        break;
    }
    // Runs after the page is built. When nothing matched in the loop, it still runs, and the tabs
    // stay empty.
    for (TDependencyIndex index : kCopiedAtFill) {
        if (const int row = DependencyRow(index))
            CopyValueColumn(ParameterList, row, ValueColumn, false, EditColumn);
    }
}

// The Enter path: check, show again and store into the edit column, then refresh the dependencies.
void TGroupPrm2::CheckRange(QLineEdit *edit)
{
    HandleParameterEditExit(ParameterList, EditColumn, edit, true);
    UpdateDependencies();
}

void TGroupPrm2::CheckRange_ComboBox() { UpdateDependencies(); }

// For each motor-current dependency that has a control on the page, the control's text or
// selection is stored into the edit column. Otherwise the edit column gets the program value
// again. Then any motor-current control on the page is shown again from the edit column. As a
// result, it displays the stored form of what was typed.
void TGroupPrm2::UpdateDependencies()
{
    for (TDependencyIndex index : kCurrentDependencies) {
        const int row = DependencyRow(index);
        if (!row)
            continue;
        bool onPage = false;
        for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
            if (EditRow(edit) == row) {
                RefreshParameterControl(ParameterList, EditColumn, edit, true, RefreshStore);
                onPage = true;
            }
        }
        if (!onPage)
            CopyValueColumn(ParameterList, row, ValueColumn, false, EditColumn);
    }
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        const int row = EditRow(edit);
        if (row && (row == DependencyRow(deiMotorFla) || row == DependencyRow(deiMotorFla2)))
            RefreshParameterControl(ParameterList, EditColumn, edit, true, RefreshShow);
    }
}

// Acts only when the page's control is the temperature-unit drop-down. a is the option the program
// setting holds; b is the one the box selects. When they differ and both name C or F, the new unit
// goes into the value column. Then every mode-range parameter whose value column holds no disabled
// value is converted and clamped. Example: a limit of 40 going from C to F becomes 104, then is
// limited to its range.
void TGroupPrm2::TemperatureUnitsStep()
{
    const int unitRow = DependencyRow(deiTemperatureUnits);
    if (!unitRow)
        return;
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        if (!edit.ComboBox || ParameterTag(edit.ComboBox) != unitRow)
            continue;
        const DESC_REC &desc = ParameterList[unitRow]->ValueSTR;
        const int a = OptionIndexOfColumn(ParameterList, unitRow, ValueColumn);
        const int b = OptionIndexOfValue(ParameterList, unitRow, Currency::fromInt(edit.ComboBox->currentData().toInt()));
        const QChar from = TemperatureUnitOf(desc, a);
        const QChar to = TemperatureUnitOf(desc, b);
        // With equal options or an unrecognised unit, nothing changes. Either return also ends the
        // search, since the page has one control at most.
        if (a == b || from.isNull() || to.isNull())
            return;
        RefreshParameterControl(ParameterList, ValueColumn, edit, true, RefreshStore);
        for (int n = 1; n <= ParameterCount; ++n) {
            if (!IsModeRangeParameter(ParameterList, n) || HoldsDisabledValue(ParameterList, n, ValueColumn))
                continue;
            const Currency old = ParameterValue(ParameterList, n, ValueColumn, false);
            const Currency converted = ConvertTemperature(old, from, to);
            SetParameterValue(ParameterList, n, ValueColumn, true,
                              ClampParameterValue(ParameterList, n, ValueColumn, converted));
        }
        return;
    }
}

void TGroupPrm2::SaveControls()
{
    // Must come first: the step reads the old unit from the value column, and the store below
    // overwrites it.
    TemperatureUnitsStep();
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        // The control shows the edit column; what it holds becomes the program setting.
        RefreshParameterControl(ParameterList, ValueColumn, edit, true, RefreshStore);
    }
}

bool TGroupPrm2::ConfirmChange()
{
    // Asks only when the confirmation option is on. Any answer but Yes, closing the box included,
    // cancels.
    return !OptionConfirmParameterChange
           || ShowMessageDialog(QStringLiteral("Setting will now be changed, continue?"), MessageKind::Warning,
                                MessageButton::Yes | MessageButton::Cancel)
                  == MessageButton::Yes;
}

void TGroupPrm2::SavePrmButtonClick()
{
    // Leaving a focused edit box by the button stores its text first.
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        if (edit.EditBox)
            HandleParameterEditExit(ParameterList, EditColumn, edit.EditBox, true);
    }
    // A cancelled confirmation keeps the dialog open, and the edit column keeps the text just
    // stored.
    if (!ConfirmChange())
        return;
    SaveControls();
    accept();
}

void TGroupPrm2::WriteToDriveClick()
{
    // Monitor-only and inaccessible parameters are turned away before any column changes.
    const int n = WriteToDrive->property("tag").toInt();
    if (!IsValidParameterIndex(ParameterList, n))
        return;
    if (ParameterList[n]->MONITOR_ONLY) {
        ShowMessageDialog(QStringLiteral("This parameter cannot be changed through this program."),
                          MessageKind::Information);
        return;
    }
    if (!IsParameterAccessible(ParameterList, n)) {
        ShowMessageDialog(QStringLiteral("You currently do not have permission to edit/transmit parameter in the "
                                         "advanced parameter group.\n"
                                         "Check the \"Edit/View advanced parameters\" checkbox to enable this feature."),
                          MessageKind::Information);
        return;
    }
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        if (edit.EditBox)
            HandleParameterEditExit(ParameterList, EditColumn, edit.EditBox, true);
    }
    if (!ConfirmChange())
        return;
    // Read before SaveControls overwrites the value column, so a refusal can restore it.
    const Currency previous = ParameterValue(ParameterList, n, ValueColumn, false);
    SaveControls();
    // The writer can show dialogs and run event loops, so these buttons are disabled until it
    // returns.
    SavePrmButton->setEnabled(false);
    WriteToDrive->setEnabled(false);
    ESCCANCEL->setEnabled(false);
    const TDriveWriteResult result = g_writer(n);
    SavePrmButton->setEnabled(true);
    WriteToDrive->setEnabled(true);
    ESCCANCEL->setEnabled(true);
    // A parameter the drive refused keeps its previous program value.
    if (result == TDriveWriteResult::Refused)
        SetParameterValue(ParameterList, n, ValueColumn, false, previous);
    // Refresh_Prm makes the overview's refreshChanged refill this row. The dialog closes on every
    // result. After a Failed write, the saved value stays in the value column.
    ParameterList[n]->Refresh_Prm = true;
    accept();
}

void TGroupPrm2::ESCCANCELClick() { reject(); }

void TGroupPrm2::Print_ButtonClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPixmap image = grab();
    QPainter painter;
    // A printer that cannot be opened is reported, and nothing is drawn.
    if (!painter.begin(&printer)) {
        ShowMessageDialog(QStringLiteral("The selected printer is currently unavailable."), MessageKind::Error);
        return;
    }
    // The form's picture across the page width, at the top.
    const QRect page = painter.viewport();
    // Scaled to fit the page while keeping the aspect ratio, then drawn from the page's top-left
    // corner.
    const QSize size = image.size().scaled(page.width(), page.height(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
    painter.end();
}

void TGroupPrm2::btnDefaultClick()
{
    // Only the edit column and the control change: the program settings wait for Save.
    for (const TPrmEdit &edit : std::as_const(PrmEdits)) {
        const int row = EditRow(edit);
        if (!row)
            continue;
        if (edit.ComboBox) {
            // The blocker keeps the handlers connected to the box's signals from running while the
            // default is shown. The change handler is then called directly, and UpdateDependencies
            // runs once after the loop.
            const QSignalBlocker blocker(edit.ComboBox);
            RefreshParameterControl(ParameterList, DefaultColumn, edit, true, RefreshShow);
            HandleParameterComboChange(ParameterList, EditColumn, edit.ComboBox);
            edit.ComboBox->setToolTip(edit.ComboBox->currentText());
        } else {
            // The default column's text goes into the box first. The exit handler then checks it
            // and stores it into the edit column.
            RefreshParameterControl(ParameterList, DefaultColumn, edit, true, RefreshShow);
            HandleParameterEditExit(ParameterList, EditColumn, edit.EditBox, true);
        }
    }
    UpdateDependencies();
}

void TGroupPrm2::showEvent(QShowEvent *event)
{
    // Replaces the title FillControls set. Offline, only Save is offered; online, only Write.
    setWindowTitle(QStringLiteral("K730 Parameters"));
    SavePrmButton->setVisible(!DriveOnline);
    WriteToDrive->setVisible(DriveOnline);
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void OpenParameterEditor(int n, QWidget *parent)
{
    // Cleared before every edit. The dialog's first tab is made current, and exec blocks until it
    // closes. A temporary dialog is destroyed on return.
    ParametersChanged = false;
    if (GroupPrm2) {
        GroupPrm2->FillControls(n, 0);
        if (GroupPrm2->ParameterTabs->count() > 0)
            GroupPrm2->ParameterTabs->setCurrentIndex(0);
        GroupPrm2->exec();
        return;
    }
    TGroupPrm2 dialog(parent);
    dialog.FillControls(n, 0);
    dialog.exec();
}
