/*
 * Runs a six-step start-up wizard over the program's parameter table. Static tables tie each
 * wizard field to a dependency index, a control kind and a step. The pages are built once in the
 * constructor, and each program-initiated show reloads the controls by copying parameters from the
 * value column into the edit column. Edits stay in the edit column until Save. TransferClick then
 * writes the run/stop and frequency source choices and the V/f selection implied by the
 * application choice, and copies every bound edit into the value column. Controls whose parameter
 * is not in the current tables are cleared and disabled.
 */
#include "Wizard.h"

#include "DialogParts.h"
#include "FormPrint.h"
#include "LinkHoldWhileShown.h"
#include "TransferProgress.h"
#include "Messages.h"
#include "Transmit.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"
#include "uHelp.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// Global handle to the wizard; it starts null and nothing in this file assigns it.
TQuickSetup *QuickSetup = nullptr;

// A label that ticks its radio button when clicked.
class TOptionLabel : public QLabel {
public:
    // The buddy link lets the label's mnemonic move focus to its radio button.
    TOptionLabel(const QString &text, QRadioButton *button, QWidget *parent)
        : QLabel(text, parent)
        , m_button(button)
    {
        setCursor(Qt::PointingHandCursor);
        setBuddy(button);
    }

protected:
    // A left click ticks the button only while the button is enabled, so options the parameter
    // tables do not offer cannot be chosen through their labels. The event is still passed on to
    // QLabel.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_button && m_button->isEnabled())
            m_button->setChecked(true);
        QLabel::mousePressEvent(event);
    }

private:
    QRadioButton *m_button;
};

namespace {

// The property name under which each source radio button stores its option value; ButtonValue
// reads it back.
const char *const ValueProperty = "tag";

// Indexed by stacked page index 0 to 5, with one title per wizard step.
const char *const StepTitles[WizardStepCount] = {
    "Step 1: Application and V/f Pattern",     "Step 2: Run/Stop and Frequency Reference",
    "Step 3: Frequency Limits and Ramp Times", "Step 4: Digital Input Functions",
    "Step 5: Jog and Preset Frequencies",      "Step 6: Save Settings",
};

// The option labels of the run/stop and frequency sources as the form shows them until the
// tables name the options.
struct SourceButton {
    const char *button;
    const char *label;
    const char *caption;
};
// Each row names the radio button, its label and the caption shown until bindSourceButtons
// replaces it with the option text from the parameter table. A row's position is the option value
// its button stands for: 0 to 2 for run/stop and 0 to 6 for the reference.
const SourceButton RunStopButtons[3] = {
    {"RUNSTOP00", "B000_Keyp", "Keypad"},
    {"RUNSTOP01", "B000_ExtrTermCtrl", "External Terminal Control"},
    {"RUNSTOP02", "B000_CommCtrl", "Communication Control"},
};
const SourceButton ReferenceButtons[7] = {
    {"REFERENCE00", "A00_05_Keyp", "Keypad"},
    {"REFERENCE01", "A00_05_PotentiometerInpt", "Potentiometer Input"},
    {"REFERENCE02", "A00_05_ExtnAnalAVISgnlInpt", "External Analog AVI Signal Input"},
    {"REFERENCE03", "A00_05_ExtnAnalACISgnlInpt", "External Analog ACI Signal Input"},
    {"REFERENCE04", "A00_05_UpDown", "Up/Down"},
    {"REFERENCE05", "A00_05_485Comm", "RS485 Communication"},
    {"REFERENCE06", "A00_05_PID", "PID"},
};

// Indexed by TApplicationChoice; the radio buttons are created in this order.
const char *const ChoiceCaptions[acChoiceCount] = {
    "Application Specific", "Constant Torque Application", "Variable Torque Application", "Custom"};

// Items of the V/f list that the application choices preselect.
constexpr int VariableTorqueVfItem = 6;
constexpr int ConstantTorqueVfItem = 1;

// Returns the option value stored on the button, or -1 when there is no button. applyValue ignores
// negative values, so having no ticked button leaves the parameter unchanged.
int ButtonValue(const QRadioButton *button)
{
    return button ? button->property(ValueProperty).toInt() : -1;
}

// Returns the first button that is both ticked and enabled, or null. A ticked but disabled button
// does not count, so a choice whose option is missing from the tables is never written.
QRadioButton *CheckedButton(QRadioButton *const *buttons, int count)
{
    for (int i = 0; i < count; ++i) {
        if (buttons[i]->isChecked() && buttons[i]->isEnabled())
            return buttons[i];
    }
    return nullptr;
}

} // namespace

// --- Data ------------------------------------------------------------------------------

const QStringList &WizardApplications()
{
    static const QStringList list = {
        "Binder/Gatherers", "Blower - Centrifugal", "Broachers", "Calenders", "Conveyor",
        "Cutt-off Machines", "Extruder - Plastic", "Extruder - Rubber", "Fans - Centrifugal",
        "Feeders", "Fiber Spinning", "Forming Machines", "Fresh Water Pumps", "Kiln Drives",
        "Magazine Press", "Mixer", "Oven Drive", "Paper Converting", "Planer", "Press - Punch",
        "Pump - Centrifugal", "Pump - Positive Displacement", "Slashers", "Slitters",
        "Stacker Reclaimers", "Stoker Drives",
    };
    return list;
}

// Indices 1, 8, 12 and 20 of WizardApplications are the centrifugal blower, centrifugal fan, fresh
// water pump and centrifugal pump entries. These count as variable torque; every other index
// counts as constant torque.
bool IsVariableTorqueApplication(int applicationIndex)
{
    return applicationIndex == 1 || applicationIndex == 8 || applicationIndex == 12 || applicationIndex == 20;
}

// The constant and variable torque choices map straight to their V/f values. The application
// specific choice picks one of the two by application index: index 8 gives
// VariableTorqueVfSelection and index 4 gives ConstantTorqueVfSelection. Custom, and the
// acChoiceCount guard value, return customValue unchanged.
int ChoiceVfSelection(TApplicationChoice choice, int applicationIndex, int customValue)
{
    switch (choice) {
    case acConstantTorque:
        return ConstantTorqueVfSelection;
    case acVariableTorque:
        return VariableTorqueVfSelection;
    case acApplicationSpecific:
        return IsVariableTorqueApplication(applicationIndex) ? VariableTorqueVfSelection : ConstantTorqueVfSelection;
    case acCustom:
    case acChoiceCount:
        break;
    }
    return customValue;
}

// Each binding ties a control name to a dependency index, says whether the control is a combo box
// and gives its wizard step. The order fixes the row order within each step's grid. buildPage
// takes last() as the V/f selection, so the deiVfSelection entry must stay at the end.
const QList<TWizardBinding> &WizardBindings()
{
    // In the order the wizard loads them: Step 4 lists, jog, presets, V/f points, limits
    // and ramps, V/f selection.
    static const QList<TWizardBinding> bindings = {
        {"A050", deiS1TerminalSelection, true, 4},  {"A051", deiS2TerminalSelection, true, 4},
        {"A052", deiS3TerminalSelection, true, 4},  {"A053", deiS4TerminalSelection, true, 4},
        {"A054", deiS5TerminalSelection, true, 4},  {"A055", deiS6TerminalSelection, true, 4},
        {"A059", deiJogFrequency, false, 5},        {"A061", deiFrequencyCommand1, false, 5},
        {"A062", deiFrequencyCommand2, false, 5},   {"A063", deiFrequencyCommand3, false, 5},
        {"A064", deiFrequencyCommand4, false, 5},   {"A065", deiFrequencyCommand5, false, 5},
        {"A066", deiFrequencyCommand6, false, 5},   {"A067", deiFrequencyCommand7, false, 5},
        {"A129", deiMaximumFrequency, false, 1},    {"A130", deiMaximumVoltage, false, 1},
        {"A131", deiMiddleFrequency2, false, 1},    {"A132", deiMiddleVoltage2, false, 1},
        {"A133", deiMiddleFrequency1, false, 1},    {"A134", deiMiddleVoltage1, false, 1},
        {"A135", deiMinimumFrequency, false, 1},    {"A136", deiMinimumVoltage, false, 1},
        {"B005", deiFrequencyUpperLimit, false, 3}, {"B006", deiFrequencyLowerLimit, false, 3},
        {"B007", deiAccelerationTime1, false, 3},   {"B008", deiDecelerationTime1, false, 3},
        {"B009", deiVfSelection, true, 1},
    };
    return bindings;
}

// The run source and the frequency source come first, then each binding's index in table order,
// for 2 + 27 = 29 entries.
QList<TDependencyIndex> WizardDependencies()
{
    QList<TDependencyIndex> list{deiRunSource, deiFrequencySource};
    for (const TWizardBinding &binding : WizardBindings())
        list.append(binding.index);
    return list;
}

// --- Form ------------------------------------------------------------------------------

TQuickSetup::TQuickSetup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QuickSetup"));
    setWindowTitle(QStringLiteral("Start-up Wizard"));

    StepTitle = new QLabel(this);
    QFont titleFont = StepTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    StepTitle->setFont(titleFont);

    WizardPages = new QStackedWidget(this);
    WizardPages->setObjectName(QStringLiteral("WizardPages"));
    // The pages must be built before any of the connections below, because buildPage creates APP,
    // APPSELECT and Transfer and fills m_bound, all of which the following code uses.
    for (int step = 1; step <= WizardStepCount; ++step)
        WizardPages->addWidget(buildPage(step));

    BackStepButton = NewButton(this, QStringLiteral("&Back Step"), QStringLiteral("Go to the previous step"));
    NextPage = NewButton(this, QStringLiteral("&Next Step"), QStringLiteral("Go to the next step"));
    SpeedButton36 = NewButton(this, QStringLiteral("&Print"), QStringLiteral("Print this page"));
    Help = NewButton(this, QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    F3OK = NewButton(this, QStringLiteral("&Close"), QStringLiteral("Close the wizard"));
    BackStepButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    NextPage->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Right-to-left layout puts the forward arrow icon after the button text.
    NextPage->setLayoutDirection(Qt::RightToLeft);
    // With auto-default off, none of the buttons becomes the default on focus, so Enter does not
    // step, print or close.
    for (QPushButton *b : {BackStepButton, NextPage, SpeedButton36, Help, F3OK})
        b->setAutoDefault(false);

    ButtonBar = new QWidget(this);
    auto *buttons = new QHBoxLayout(ButtonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BackStepButton);
    buttons->addWidget(NextPage);
    buttons->addStretch();
    buttons->addWidget(SpeedButton36);
    buttons->addWidget(Help);
    buttons->addWidget(F3OK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StepTitle);
    layout->addWidget(WizardPages, 1);
    layout->addWidget(ButtonBar);

    connect(NextPage, &QPushButton::clicked, this, &TQuickSetup::NextPageClick);
    connect(BackStepButton, &QPushButton::clicked, this, &TQuickSetup::BackStepButtonClick);
    connect(SpeedButton36, &QPushButton::clicked, this, &TQuickSetup::SpeedButton36Click);
    connect(Help, &QPushButton::clicked, this, &TQuickSetup::HelpClick);
    connect(F3OK, &QPushButton::clicked, this, &TQuickSetup::F3OKClick);
    SetEscapeButton(F3OK);
    connect(Transfer, &QPushButton::clicked, this, &TQuickSetup::TransferClick);
    connect(WizardPages, &QStackedWidget::currentChanged, this, &TQuickSetup::WizardPagesChange);
    connect(APP, &QComboBox::activated, this, &TQuickSetup::APPChange);
    // The key callback turns a backspace into a null character. The same callback is installed on
    // every bound combo box below.
    InstallKeyPressHandler(APP, [](QChar &key) {
        if (key == QChar(u'\b'))
            key = QChar();
    });
    for (int c = 0; c < acChoiceCount; ++c) {
        // A click on the ticked button preselects again; arrow keys only toggle.
        connect(APPSELECT[c], &QRadioButton::clicked, this,
                [this, c] { APPSELECTClick(TApplicationChoice(c)); });
        // A mouse click on an unticked button emits both toggled and clicked, so APPSELECTClick
        // runs twice with the same choice and selects the same list item both times.
        connect(APPSELECT[c], &QRadioButton::toggled, this, [this, c](bool on) {
            if (on)
                APPSELECTClick(TApplicationChoice(c));
        });
    }

    // The handlers read the parameter from the control's tag, so they are attached once and
    // serve every binding the show makes. Every change lands in the edit column only.
    for (const BoundControl &bound : m_bound) {
        AttachParameterHandlers(ParameterList, EditColumn, bound.edit, true, [](QLineEdit *edit) {
            HandleParameterEditExit(ParameterList, EditColumn, edit, true);
        });
        if (bound.edit.ComboBox) {
            InstallKeyPressHandler(bound.edit.ComboBox, [](QChar &key) {
                if (key == QChar(u'\b'))
                    key = QChar();
            });
        }
    }
    // Sets the title and the Back and Next states for page 0 before the dialog is first shown.
    WizardPagesChange();
    resize(sizeHint().expandedTo(QSize(760, 440)));
    HoldLinkWhileShown(this);
}

// Builds the page for one step, 1 to 6, as a child of the dialog; any other step gives an empty
// page. Bound rows go through addBoundRow, which also records each control in m_bound.
QWidget *TQuickSetup::buildPage(int step)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("Step%1").arg(step));
    auto *layout = new QVBoxLayout(page);
    // boundGrid adds a row for every binding of this step except the V/f selection, which step 1
    // places on its own above the V/f points. Column 3 takes the spare width.
    const auto boundGrid = [this, step](QWidget *parent) {
        auto *grid = new QGridLayout(parent);
        grid->setColumnStretch(3, 1);
        int row = 0;
        for (const TWizardBinding &binding : WizardBindings()) {
            if (binding.step == step && binding.index != deiVfSelection)
                addBoundRow(grid, row++, binding);
        }
        return grid;
    };

    switch (step) {
    case 1: {
        auto *application = new QGroupBox(QStringLiteral("Application"), page);
        auto *appLayout = new QVBoxLayout(application);
        APP = new QComboBox(application);
        APP->setObjectName(QStringLiteral("APP"));
        APP->addItems(WizardApplications());
        APP->setMaxVisibleItems(12);
        appLayout->addWidget(APP);
        auto *choices = new QButtonGroup(application);
        for (int c = 0; c < acChoiceCount; ++c) {
            APPSELECT[c] = new QRadioButton(QString::fromLatin1(ChoiceCaptions[c]), application);
            APPSELECT[c]->setObjectName(QStringLiteral("APPSELECT%1").arg(c));
            choices->addButton(APPSELECT[c]);
            appLayout->addWidget(APPSELECT[c]);
        }
        // Application specific starts ticked, so FormShow hides the Custom V/f panel on the first
        // showing.
        APPSELECT[acApplicationSpecific]->setChecked(true);
        appLayout->addStretch();

        VFPanel = new QGroupBox(QStringLiteral("Custom V/f Pattern"), page);
        VFPanel->setObjectName(QStringLiteral("VFPanel"));
        auto *vfLayout = new QVBoxLayout(VFPanel);
        auto *selection = new QGridLayout;
        selection->setColumnStretch(3, 1);
        // WizardBindings().last() is the V/f selection binding.
        addBoundRow(selection, 0, WizardBindings().last());
        vfLayout->addLayout(selection);
        auto *points = new QWidget(VFPanel);
        // The points grid holds the eight V/f point bindings, all of which have step 1.
        boundGrid(points)->setContentsMargins(0, 0, 0, 0);
        vfLayout->addWidget(points);
        vfLayout->addStretch();

        auto *row = new QHBoxLayout;
        row->addWidget(application, 2);
        row->addWidget(VFPanel, 3);
        layout->addLayout(row);
        break;
    }
    case 2: {
        // sourceGroup builds one group of radio buttons with clickable labels and stores the
        // widgets in the caller's arrays. Each button's value property starts as its row index.
        const auto sourceGroup = [page](const QString &title, const SourceButton *defs, int count,
                                        QRadioButton **buttons, TOptionLabel **labels) {
            auto *group = new QGroupBox(title, page);
            auto *grid = new QGridLayout(group);
            grid->setColumnStretch(1, 1);
            auto *exclusive = new QButtonGroup(group);
            for (int i = 0; i < count; ++i) {
                buttons[i] = new QRadioButton(group);
                buttons[i]->setObjectName(QString::fromLatin1(defs[i].button));
                buttons[i]->setProperty(ValueProperty, i);
                exclusive->addButton(buttons[i]);
                labels[i] = new TOptionLabel(QString::fromLatin1(defs[i].caption), buttons[i], group);
                labels[i]->setObjectName(QString::fromLatin1(defs[i].label));
                grid->addWidget(buttons[i], i, 0);
                grid->addWidget(labels[i], i, 1);
            }
            return group;
        };
        auto *row = new QHBoxLayout;
        // The counts 3 and 7 must match the sizes of RunStopButtons and RUNSTOP, and of
        // ReferenceButtons and REFERENCE.
        row->addWidget(sourceGroup(QStringLiteral("Run/Stop Command Source"), RunStopButtons, 3, RUNSTOP,
                                   RunStopLabels),
                       0, Qt::AlignTop);
        row->addWidget(sourceGroup(QStringLiteral("Frequency Reference Source"), ReferenceButtons, 7,
                                   REFERENCE, ReferenceLabels),
                       0, Qt::AlignTop);
        layout->addLayout(row);
        break;
    }
    case 3:
    case 5: {
        // Steps 3 and 5 differ only in the group title; boundGrid picks their rows by step.
        auto *group = new QGroupBox(step == 3 ? QStringLiteral("Frequency Limits and Ramp Times")
                                              : QStringLiteral("Jog and Preset Frequencies"),
                                    page);
        boundGrid(group);
        layout->addWidget(group);
        if (step == 5) {
            // Preset frequencies 8 to 15 exist on the form but are bound to nothing.
            for (int n = 68; n <= 75; ++n) {
                auto *hidden = new QLineEdit(page);
                // "A0%1" with n from 68 to 75 gives the names A068 to A075.
                hidden->setObjectName(QStringLiteral("A0%1").arg(n));
                hidden->hide();
            }
        }
        break;
    }
    case 4: {
        auto *group = new QGroupBox(QStringLiteral("Multi-function Input Terminals"), page);
        boundGrid(group);
        layout->addWidget(group);
        // Terminals S7 and S8 exist on the form but are bound to nothing.
        for (const char *name : {"A056", "A057"}) {
            auto *hidden = new QComboBox(page);
            hidden->setObjectName(QString::fromLatin1(name));
            hidden->hide();
        }
        break;
    }
    case 6: {
        auto *text = new QLabel(QStringLiteral("The settings of steps 1 to 5 are now complete.\n\n"
                                               "Click Save to take them into the program settings."),
                                page);
        text->setWordWrap(true);
        layout->addWidget(text);
        // Transfer is created here on step 6, which is why the constructor connects its clicked
        // signal only after all pages are built.
        Transfer = NewButton(page, QStringLiteral("Save"),
                             QStringLiteral("Take the settings into the program settings"));
        Transfer->setObjectName(QStringLiteral("Transfer"));
        Transfer->setAutoDefault(false);
        Transfer->setMinimumWidth(120);
        layout->addWidget(Transfer, 0, Qt::AlignLeft);
        break;
    }
    default:
        break;
    }
    layout->addStretch();
    return page;
}

// Creates the name label, value control and units label for one binding in columns 0, 1 and 2 of
// row, all named after the binding. For example, "A061" gives the edit "A061", the label
// "A061Label" and the units "A061Ext". The row is appended to m_bound, which Set_Fields,
// boundControl and the constructor's handler loop walk.
void TQuickSetup::addBoundRow(QGridLayout *grid, int row, const TWizardBinding &binding)
{
    QWidget *parent = grid->parentWidget();
    const QString name = QString::fromLatin1(binding.name);
    BoundControl bound{binding, {}};
    bound.edit.Name = new QLabel(parent);
    bound.edit.Name->setObjectName(name + QStringLiteral("Label"));
    bound.edit.Units = new QLabel(parent);
    bound.edit.Units->setObjectName(name + QStringLiteral("Ext"));
    bound.edit.Units->setMinimumWidth(40);
    QWidget *control = nullptr;
    // The combo flag chooses between a combo box at least 24 characters wide and a right-aligned
    // line edit at most 110 wide.
    if (binding.combo) {
        bound.edit.ComboBox = new QComboBox(parent);
        bound.edit.ComboBox->setMinimumContentsLength(24);
        bound.edit.ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        control = bound.edit.ComboBox;
    } else {
        bound.edit.EditBox = new QLineEdit(parent);
        bound.edit.EditBox->setMaximumWidth(110);
        bound.edit.EditBox->setAlignment(Qt::AlignRight);
        control = bound.edit.EditBox;
    }
    control->setObjectName(name);
    grid->addWidget(bound.edit.Name, row, 0);
    // Combo boxes fill column 1, while line edits keep their narrow width at the left.
    grid->addWidget(control, row, 1, binding.combo ? Qt::Alignment() : Qt::AlignLeft);
    grid->addWidget(bound.edit.Units, row, 2);
    m_bound.append(bound);
}

// Returns the combo box or line edit bound to index, or, for the run and frequency sources, the
// group box that holds their buttons; any other index gives null. Bound rows are searched first.
QWidget *TQuickSetup::boundControl(TDependencyIndex index) const
{
    for (const BoundControl &bound : m_bound) {
        if (bound.binding.index == index)
            return bound.edit.ComboBox ? static_cast<QWidget *>(bound.edit.ComboBox) : bound.edit.EditBox;
    }
    for (auto [dep, buttons] : {std::pair{deiRunSource, RUNSTOP[0]}, std::pair{deiFrequencySource, REFERENCE[0]}}) {
        if (dep == index)
            return buttons->parentWidget();
    }
    return nullptr;
}

// --- Showing and binding ---------------------------------------------------------------

void TQuickSetup::showEvent(QShowEvent *event)
{
    // Qt marks a show event as non-spontaneous when the program calls show(), and as spontaneous
    // when the window system re-shows the window, as after restoring from minimized. Only the
    // former reloads the fields, so restoring the window keeps the edits.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Resets the wizard to step 1 and the first application, then reloads every control from the
// parameter table if the application has started. m_saved is cleared, so each new showing counts
// as unsaved until Save.
void TQuickSetup::FormShow()
{
    m_saved = false;
    {
        // Signals are blocked so that the reset does not run APPChange, which would retick the
        // application specific choice.
        const QSignalBlocker blocker(APP);
        APP->setCurrentIndex(0);
    }
    // The Custom V/f panel follows whichever choice is still ticked from the previous showing.
    VFPanel->setVisible(APPSELECT[acCustom]->isChecked());
    WizardPages->setCurrentIndex(0);
    // This is also called directly because setCurrentIndex(0) emits currentChanged only when the
    // index actually changes.
    WizardPagesChange();
    if (ApplicationStarted)
        Set_Fields(iemPrmToEdit);
}

// Enables each button whose option value exists in the parameter's option table, relabels it with
// that option's text, and ticks the one that matches the parameter's current value. For example, a
// current value of 2 with options 0 to 2 present ticks the third button, while a value of 9 ticks
// none.
void TQuickSetup::bindSourceButtons(TDependencyIndex index, QRadioButton *const *buttons,
                                    TOptionLabel *const *labels, int count)
{
    // An unassigned index falls back to row 0.
    const int row = ParameterDependencyAssigned(index) ? DependencyParameterMap[index] : 0;
    const PRM_REC *rec = ParameterList[row];
    // A null record gives -1, which matches no button, and every option lookup below then also
    // gives -1, so all buttons are disabled.
    const int current = rec ? int(RoundToInteger(ParameterValue(ParameterList, row, ValueColumn, false))) : -1;
    QButtonGroup *group = buttons[0]->group();
    // An exclusive group refuses to untick its ticked button, so exclusivity is switched off while
    // each button's state is set and restored afterwards.
    group->setExclusive(false);
    for (int i = 0; i < count; ++i) {
        const int option = rec ? FindOptionByValue(rec->ValueSTR, Currency::fromInt(i)) : -1;
        if (option >= 0)
            labels[i]->setText(rec->ValueSTR.STRARRAY.value(option));
        buttons[i]->setProperty(ValueProperty, i);
        buttons[i]->setEnabled(option >= 0);
        labels[i]->setEnabled(option >= 0);
        // The program's own setting is ticked, so that Save keeps it unless the user picks
        // another; a setting without a button here ticks none and is kept as it is.
        buttons[i]->setChecked(option >= 0 && i == current);
    }
    group->setExclusive(true);
}

// Works in two directions. iemEditToPrm copies each assigned bound row from the edit column to the
// value column and marks the project modified; the run and frequency sources are not bound rows,
// and applyChoices writes them instead. Any other mode loads: first the source buttons, then each
// bound control, copied from the value column into the edit column and refreshed on screen.
void TQuickSetup::Set_Fields(TInitializeEditMode mode)
{
    if (mode == iemEditToPrm) {
        for (const BoundControl &bound : m_bound) {
            if (ParameterDependencyAssigned(bound.binding.index))
                CopyValueColumn(ParameterList, DependencyParameterMap[bound.binding.index], EditColumn, true,
                                ValueColumn);
        }
        ProjectModified = true;
        return;
    }

    // WizardEdits and WizardEditCount are rebuilt from scratch so that they list only the controls
    // bound in this load.
    WizardEdits.clear();
    WizardEditCount = 0;
    bindSourceButtons(deiRunSource, RUNSTOP, RunStopLabels, 3);
    bindSourceButtons(deiFrequencySource, REFERENCE, ReferenceLabels, 7);
    for (TDependencyIndex index : {deiFrequencySource, deiRunSource}) {
        if (ParameterDependencyAssigned(index))
            CopyValueColumn(ParameterList, DependencyParameterMap[index], ValueColumn, false, EditColumn);
    }

    for (const BoundControl &bound : m_bound) {
        const TPrmEdit &edit = bound.edit;
        QWidget *control = edit.ComboBox ? static_cast<QWidget *>(edit.ComboBox) : edit.EditBox;
        if (!ParameterDependencyAssigned(bound.binding.index)) {
            // No such parameter in these tables: the control stays empty and out of the save.
            SetParameterTag(control, 0);
            if (edit.ComboBox) {
                const QSignalBlocker blocker(edit.ComboBox);
                edit.ComboBox->clear();
            } else {
                edit.EditBox->clear();
            }
            control->setEnabled(false);
            edit.Name->clear();
            edit.Units->clear();
            continue;
        }
        const int row = DependencyParameterMap[bound.binding.index];
        const PRM_REC &rec = *ParameterList[row];
        // The tag is the parameter row that the edit handlers attached in the constructor read.
        SetParameterTag(control, row);
        edit.Units->setText(ParameterUnitText(ParameterList, row, ValueColumn));
        edit.Name->setText(rec.PARAMETER_ID + QLatin1Char(' ') + rec.Title);
        WizardEdits.append(edit);
        ++WizardEditCount;
        CopyValueColumn(ParameterList, row, ValueColumn, false, EditColumn);
        RefreshParameterControl(ParameterList, EditColumn, edit, true, RefreshShow);
    }
}

// --- Editing ---------------------------------------------------------------------------

void TQuickSetup::APPChange()
{
    // Choosing an application ticks application specific and preselects that application's V/f
    // item at once.
    APPSELECT[acApplicationSpecific]->setChecked(true);
    APPSELECTClick(acApplicationSpecific);
}

// Shows the Custom V/f panel only for Custom, and moves the V/f list to the item the choice
// implies. Variable torque, or a variable torque application, selects VariableTorqueVfItem; Custom
// selects the last item; anything else selects ConstantTorqueVfItem. The result is clamped, so a
// 4-item list asked for item 6 selects item 3. Nothing happens while the list is missing or empty.
void TQuickSetup::APPSELECTClick(TApplicationChoice choice)
{
    VFPanel->setVisible(choice == acCustom);
    auto *list = qobject_cast<QComboBox *>(boundControl(deiVfSelection));
    if (!list || list->count() == 0)
        return;
    int item = ConstantTorqueVfItem;
    if (choice == acVariableTorque
        || (choice == acApplicationSpecific && IsVariableTorqueApplication(APP->currentIndex())))
        item = VariableTorqueVfItem;
    else if (choice == acCustom)
        item = list->count() - 1;
    list->setCurrentIndex(std::min(item, list->count() - 1));
}

// Writes value into the edit column, copies it to the value column and flags the row for refresh.
// Unassigned indices and negative values change nothing.
void TQuickSetup::applyValue(TDependencyIndex index, int value)
{
    if (!ParameterDependencyAssigned(index) || value < 0)
        return;
    const int row = DependencyParameterMap[index];
    SetParameterValue(ParameterList, row, EditColumn, false, Currency::fromInt(value));
    CopyValueColumn(ParameterList, row, EditColumn, true, ValueColumn);
    ParameterList[row]->Refresh_Prm = true;
}

// The ticked and enabled source buttons give the run and frequency source values. The last ticked
// application choice wins, and application specific is the default.
void TQuickSetup::applyChoices()
{
    applyValue(deiRunSource, ButtonValue(CheckedButton(RUNSTOP, 3)));
    applyValue(deiFrequencySource, ButtonValue(CheckedButton(REFERENCE, 7)));
    TApplicationChoice choice = acApplicationSpecific;
    for (int c = 0; c < acChoiceCount; ++c) {
        if (APPSELECT[c]->isChecked())
            choice = TApplicationChoice(c);
    }
    // "Custom" takes the chosen pattern's own value; an unknown setting shown in the list
    // (value -1) stays as it is.
    const int customValue = CxComboBoxSelectedValue(qobject_cast<QComboBox *>(boundControl(deiVfSelection)), -1);
    applyValue(deiVfSelection, ChoiceVfSelection(choice, APP->currentIndex(), customValue));
}

// The confirmation is asked only when OptionConfirmParameterChange is set; any answer but Yes
// leaves all parameters untouched.
void TQuickSetup::TransferClick()
{
    if (OptionConfirmParameterChange
        && ShowMessageDialog(QStringLiteral("Settings will now be transfered to program memory!, Continue?"),
                             MessageKind::Warning, MessageButton::Yes | MessageButton::Cancel)
               != MessageButton::Yes)
        return;
    // The choices are applied, then all bound rows are copied, then the choices are applied again.
    // This makes the values the choices give the last ones written to the source and V/f rows.
    applyChoices();
    Set_Fields(iemEditToPrm);
    applyChoices();
    // m_saved records that this showing has saved; FormShow clears it again.
    m_saved = true;
    if (ShowMessageDialog(QStringLiteral("Settings have been transfered to program memory!\n\n"
                                         "Would you like to exit the startup wizard?"),
                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        == MessageButton::Yes)
        accept();
}

// --- Pages and buttons -----------------------------------------------------------------

void TQuickSetup::stepPage(int direction)
{
    // A step outside the page range is ignored, so Back on step 1 and Next on step 6 change
    // nothing.
    const int page = WizardPages->currentIndex() + direction;
    if (page >= 0 && page < WizardPages->count())
        WizardPages->setCurrentIndex(page);
}

void TQuickSetup::NextPageClick() { stepPage(1); }

void TQuickSetup::BackStepButtonClick() { stepPage(-1); }

void TQuickSetup::WizardPagesChange()
{
    const int page = WizardPages->currentIndex();
    // The clamp covers the -1 index of an empty stack. Next is disabled on the last page and Back
    // on the first.
    StepTitle->setText(QString::fromLatin1(StepTitles[std::clamp(page, 0, WizardStepCount - 1)]));
    NextPage->setEnabled(page < WizardPages->count() - 1);
    BackStepButton->setEnabled(page > 0);
}

void TQuickSetup::SpeedButton36Click() { PrintForm(this, ButtonBar); }

void TQuickSetup::HelpClick() { ShowHelpTopic(QStringLiteral("QuickSetup")); }

// Close rejects the dialog without copying any edit column values.
void TQuickSetup::F3OKClick() { reject(); }

