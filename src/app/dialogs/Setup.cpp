/*
 * Loads, shows and saves the program options. kOptions lists each boolean option once, with its
 * settings value, page, caption, default and the global it feeds, and it drives four loops.
 * LoadProgramOptions reads the table into the globals. buildPage makes one check box per row on
 * that row's page and records it in m_boxes under its value name. FormShow fills the boxes from
 * the settings, and SaveSetupClick writes every box back and then reloads the globals. The scan
 * node count, the default class pair and the update check are handled beside the table. The
 * constructor loads the globals at once.
 */
#include "Setup.h"

#include "DeskServices.h"
#include "DialogParts.h"
#include "Messages.h"
#include "Passw.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uHelp.h"
#include "uLink.h"
#include "uReg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

// False while FormShow fills the boxes, so the L5 and L6 handlers stay silent during loading.
bool SetupLoaded = true;
// Turned off around the programmatic check of L15 in FormShow. This way, loading a checked Factory
// mode does not ask for the password.
bool FactoryPasswordPrompt = true;
// The L1A state at the moment the dialog was filled. If it differs at Accept, the drive selection
// question comes up.
bool StandardSoftwareAtShow = false;
TPSetup *PSetup = nullptr;

namespace {

// buildPage is called once per value, in this order, so each value is also its tab's index.
enum SetupPage { PageK730, PageStartup, PageEdit, PageKeypadSpare, PageLayout, PageKeypad, PageCount };

struct ProgramOption {
    const char *valueName;
    int page;
    const char *caption;
    const char *hint;
    bool defaultValue;
    // Rows without a global, here L9 and L14, are only shown and stored; LoadProgramOptions skips
    // them.
    bool *global; // nullptr: stored only
    // False hides the box, but it is still filled and saved like the others.
    bool visible;
};

// One row per check box, in the order the pages show them. "Drive Default Class" (L24) is a
// pair of radio buttons and comes separately.
const ProgramOption kOptions[] = {
    {"L1A", PageK730, "Standard software", "Software works independent from firmware revision", false,
     &OptionStandardSoftware, true},
    {"L3", PageK730, "Automatically scan for K730 type after going online",
     "Automatically scan type after going online", false, &OptionAutoScanDriveType, true},
    {"L27", PageK730, "Check parameter limits during read operation", "", false, &OptionCheckLimitsOnRead, true},
    {"L9", PageK730, "Transparent Software ++", "", false, nullptr, false},
    {"L14", PageK730, "Serial heartbeat", "", true, nullptr, false},
    {"L4", PageStartup, "Show welcome screen at program startup", "", true, &OptionShowWelcome, false},
    {"L5", PageStartup, "Startup questions (e.g. K730 connected, etc.)", "Ask startup questions", false,
     &OptionStartupQuestions, false},
    {"L6", PageStartup, "Open Visual setup screen first after startup", "", false, &OptionVisualSetupFirst, false},
    {"L26", PageStartup, "Program shows backup option after going online", "", true, &OptionOfferBackup, false},
    {"L7", PageEdit, "Open parameter overview window after reading parameters from the K730", "", true,
     &OptionOverviewAfterRead, true},
    {"L8", PageEdit, "Open user information screen after a file has been loaded", "", true,
     &OptionUserInfoAfterLoad, true},
    {"L13", PageEdit, "Open parameter overview after a file has been loaded", "", true, &OptionOverviewAfterLoad,
     true},
    {"L2", PageEdit, "Parameter change confirmation (K730)", "Confirmation before parameters are changed in memory.",
     false, &OptionConfirmDriveChange, true},
    {"L20", PageEdit, "Parameter change confirmation (Program)", "", false, &OptionConfirmParameterChange, true},
    {"L12", PageEdit, "Show information dialog window after automatic K730 scan",
     "Check to show automatic scan dialog window.", true, &OptionShowScanInfo, true},
    {"L22", PageEdit, "Ignore parameter communication errors", "", false, &OptionIgnoreCommErrors, true},
    {"L15", PageEdit, "Factory mode", "Allow editing of advanced parameters", false, &FactoryMode, false},
    {"L16", PageKeypad, "RUN command confirmation", "", false, &OptionConfirmRun, true},
    {"L17", PageKeypad, "STOP command confirmation", "", false, &OptionConfirmStop, true},
    {"L18", PageKeypad, "RESET command confirmation", "", false, &OptionConfirmReset, true},
    {"L19", PageKeypad, "Reference change confirmation", "", false, &OptionConfirmReference, true},
    {"L21", PageKeypad, "Show confirmation for closing the digital operator when serial control is active", "",
     true, &OptionConfirmCloseOperator, true},
    {"L23", PageKeypad, "Direction (FWD/REV) command confirmation", "", false, &OptionConfirmDirection, true},
    {"L28", PageKeypad, "Show warning when activating the Keypad", "", true, &OptionKeypadWarning, true},
};

const char *const kDefaultClassValue = "L24";
const char *const kScanNodeValue = "NSC";
// L60 has no row in kOptions. It sits in m_boxes under this name only, and its value lives in the
// update settings.
const char *const kUpdateCheckName = "L60";

QString section()
{
    return QString::fromLatin1(ProgramOptionsSection);
}

// The settings store of the options: every use makes its own, as each form has its own.
class OptionsStore : public TReg {
public:
    OptionsStore()
    {
        setPath(QString::fromLatin1(SetupSettingsPath));
        setSection(section());
    }
};

int readScanNodeCount()
{
    // The scan range bounds are passed along with the default, the same range that SaveSetupClick
    // applies when writing.
    return OptionsStore().ReadInteger(section(), QString::fromLatin1(kScanNodeValue), DefaultMaxScanNode,
                                      MinScanNode, MaxScanNode);
}

// The update notification setting of the automatic update, read and written where that
// dialog keeps it.
const char *const kUpdateKey = "AutomaticUpdate\\UpdateNotification";
const char *const kUpdateValue = "UpdateNotification";

TUpdateSettingsAccess defaultUpdateAccess()
{
    TUpdateSettingsAccess access;
    // A missing stored flag reads as enabled.
    access.notificationEnabled = [] {
        return OptionsStore().ReadBoolean(QString::fromLatin1(kUpdateKey), QString::fromLatin1(kUpdateValue), true);
    };
    access.setCheckForUpdateFlag = [](bool value) {
        OptionsStore().WriteBoolean(QString::fromLatin1(kUpdateKey), QString::fromLatin1(kUpdateValue), value);
    };
    // Without a shell handler, clicking the proxy link does nothing.
    access.showProxySettingDialog = [] {};
    return access;
}

// The update dialog's access as the shell has it; what it leaves empty, the defaults.
TUpdateSettingsAccess updateAccess()
{
    // ShellServices() is consulted on each call, and only the members it leaves empty are replaced
    // by the matching default.
    TUpdateSettingsAccess access = ShellServices().updateSettings;
    const TUpdateSettingsAccess defaults = defaultUpdateAccess();
    if (!access.notificationEnabled)
        access.notificationEnabled = defaults.notificationEnabled;
    if (!access.setCheckForUpdateFlag)
        access.setCheckForUpdateFlag = defaults.setCheckForUpdateFlag;
    if (!access.showProxySettingDialog)
        access.showProxySettingDialog = defaults.showProxySettingDialog;
    return access;
}

} // namespace

void LoadProgramOptions()
{
    OptionsStore reg;
    reg.Open();
    // Only rows with a global are read. L24 and the scan count are read after the table.
    for (const ProgramOption &option : kOptions)
        if (option.global)
            *option.global = reg.ReadBoolean(section(), QString::fromLatin1(option.valueName), option.defaultValue);
    Is50HzDefaultClass = reg.ReadBoolean(section(), QString::fromLatin1(kDefaultClassValue), false);
    OptionMaxScanNode = readScanNodeCount();
    reg.Close();
}

// --- Dialog ------------------------------------------------------------------------------

TPSetup::TPSetup(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Program Properties"));

    SetupTabs = new QTabWidget(this);
    SetupTabs->setObjectName(QStringLiteral("SetupTabs"));
    static const char *const pageTitles[PageCount] = {"K730", "Program Startup", "Parameter Edit/Overview",
                                                      "Keypad Control", "Program Layout", "Keypad Control"};
    // Every page is built here, so m_boxes, SCANNODE, L24, L25, L60 and URL all exist before the
    // connections below use them.
    for (int page = 0; page < PageCount; ++page)
        SetupTabs->addTab(buildPage(page), QString::fromLatin1(pageTitles[page]));

    // Alt+A is Accept's.
    NextStepButton = NewButton(this, QStringLiteral("Pa&ge"), QStringLiteral("Go to the next page"));
    // Alt+P goes back and Alt+G goes forward, as the & marks in the captions set.
    BackStepButton = NewButton(this, QStringLiteral("&Page"), QStringLiteral("Go to previous page"));
    HelpButton = NewButton(this, QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    CancelSetup = NewButton(this, QStringLiteral("&Cancel"), QStringLiteral("Discard changes"));
    SaveSetup = NewButton(this, QStringLiteral("&Accept"), QStringLiteral("Accept drive setup"));
    // Both page buttons read "Page"; the arrows tell them apart.
    BackStepButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    NextStepButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    NextStepButton->setLayoutDirection(Qt::RightToLeft); // arrow after the caption
    // With auto-default off, a button that takes focus does not become the one Enter presses.
    for (QPushButton *b : {NextStepButton, BackStepButton, HelpButton, CancelSetup, SaveSetup})
        b->setAutoDefault(false);
    SetEscapeButton(CancelSetup);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BackStepButton);
    buttons->addWidget(NextStepButton);
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    buttons->addWidget(CancelSetup);
    buttons->addWidget(SaveSetup);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SetupTabs);
    layout->addLayout(buttons);

    connect(NextStepButton, &QPushButton::clicked, this, &TPSetup::NextStepButtonClick);
    connect(BackStepButton, &QPushButton::clicked, this, &TPSetup::BackStepButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, &TPSetup::HelpClick);
    connect(CancelSetup, &QPushButton::clicked, this, &TPSetup::CancelSetupClick);
    connect(SaveSetup, &QPushButton::clicked, this, &TPSetup::SaveSetupClick);
    connect(optionBox(QStringLiteral("L1A")), &QCheckBox::toggled, this, &TPSetup::L1Click);
    connect(optionBox(QStringLiteral("L5")), &QCheckBox::toggled, this, &TPSetup::L5Click);
    connect(optionBox(QStringLiteral("L6")), &QCheckBox::toggled, this, &TPSetup::L6Click);
    connect(optionBox(QStringLiteral("L15")), &QCheckBox::toggled, this, &TPSetup::L15Click);
    connect(URL, &TLink::clicked, this, &TPSetup::URLClick);
    connect(SCANNODE, &QLineEdit::editingFinished, this, &TPSetup::SCANNODEExit);
    // Only backspace, Enter, minus, dot and digits are allowed. The whole-number check waits for
    // SCANNODEExit and the save.
    InstallKeyPressHandler(SCANNODE, [](QChar &key) {
        static const TZorCharSet allowed = CharSetOf(QStringLiteral("\b\r-.0123456789")); // Enter goes on
        FilterKey(key, allowed);
    });

    // The options become the globals now, before any screen uses them.
    LoadProgramOptions();
    // Replaces the placeholder 16 from buildPage with the loaded count.
    SCANNODE->setText(QString::number(OptionMaxScanNode));

    // Only the Keypad page with the options shows its tab; "Program Layout" and the spare
    // Keypad page hold nothing.
    SetupTabs->setTabVisible(PageKeypadSpare, false);
    // Neither page has rows in kOptions. Hiding their tabs also makes stepPage skip them.
    SetupTabs->setTabVisible(PageLayout, false);
    SetupTabs->setTabVisible(PageKeypad, true);
    SetupTabs->setCurrentIndex(PageK730);
}

QWidget *TPSetup::buildPage(int page)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    // Rows keep their kOptions order within a page.
    for (const ProgramOption &option : kOptions) {
        if (option.page != page)
            continue;
        const QString name = QString::fromLatin1(option.valueName);
        auto *box = new QCheckBox(QString::fromLatin1(option.caption), widget);
        // The first row keeps the object name L1, while m_boxes and the settings use L1A. Look it
        // up with optionBox("L1A").
        box->setObjectName(name == QLatin1String("L1A") ? QStringLiteral("L1") : name);
        box->setToolTip(QString::fromLatin1(option.hint));
        box->setVisible(option.visible);
        layout->addWidget(box);
        // Every row of kOptions lands here, since every page index is built once. So the
        // m_boxes.value lookups in FormShow and SaveSetupClick always find a box.
        m_boxes.insert(name, box);
    }
    if (page == PageK730) {
        auto *network = new QLabel(QStringLiteral("Network"), widget);
        QFont bold = network->font();
        bold.setBold(true);
        network->setFont(bold);
        auto *scanRow = new QHBoxLayout;
        auto *scanLabel = new QLabel(QStringLiteral("Maximum Number of Nodes to Scan:"), widget);
        SCANNODE = new QLineEdit(QStringLiteral("16"), widget);
        SCANNODE->setObjectName(QStringLiteral("SCANNODE"));
        LimitTypedLength(SCANNODE, 3);
        // Wide enough for five zeros plus 12 pixels, though only three characters can be typed.
        SCANNODE->setFixedWidth(SCANNODE->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        scanLabel->setBuddy(SCANNODE);
        scanRow->addWidget(scanLabel);
        scanRow->addWidget(SCANNODE);
        scanRow->addStretch();
        layout->addSpacing(8);
        layout->addWidget(network);
        layout->addLayout(scanRow);

        auto *defaultClass = new QGroupBox(QStringLiteral("Drive Default Class"), widget);
        auto *classLayout = new QVBoxLayout(defaultClass);
        L24 = new QRadioButton(QStringLiteral("220V/440V (50Hz Motor)"), defaultClass);
        L24->setObjectName(QStringLiteral("L24"));
        L25 = new QRadioButton(QStringLiteral("230V/460V (60Hz Motor)"), defaultClass);
        L25->setObjectName(QStringLiteral("L25"));
        classLayout->addWidget(L24);
        classLayout->addWidget(L25);
        // The class pair stays hidden but is still filled from L24 and saved to it.
        defaultClass->setVisible(false);
        layout->addWidget(defaultClass);
    } else if (page == PageStartup) {
        L60 = new QCheckBox(QStringLiteral("Check for updates"), widget);
        L60->setObjectName(QStringLiteral("L60"));
        URL = new TLink(QStringLiteral("Use Proxy Server"), widget);
        URL->setObjectName(QStringLiteral("URL"));
        // Placed at the top of the Startup page, above the option rows the loop added.
        layout->insertWidget(0, L60);
        layout->insertWidget(1, URL);
        m_boxes.insert(QString::fromLatin1(kUpdateCheckName), L60);
    }
    layout->addStretch();
    return widget;
}

QCheckBox *TPSetup::optionBox(const QString &valueName) const
{
    return m_boxes.value(valueName, nullptr);
}

void TPSetup::showEvent(QShowEvent *event)
{
    // Only a show the program asks for reloads. A spontaneous one, such as a restore by the window
    // system, keeps unsaved edits.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TPSetup::FormShow()
{
    SetupLoaded = false;
    OptionsStore reg;
    reg.Open();
    const QString l1a = QStringLiteral("L1A");
    // The stored L1A is made to match the global before the loop reads it. The box then shows the
    // value in force, not an older stored one.
    if (reg.ReadBoolean(section(), l1a, false) != OptionStandardSoftware)
        reg.WriteBoolean(section(), l1a, OptionStandardSoftware);

    for (const ProgramOption &option : kOptions) {
        const QString name = QString::fromLatin1(option.valueName);
        const bool value = reg.ReadBoolean(section(), name, option.defaultValue);
        // setChecked fires toggled and with it L15Click. Turning the flag off keeps a stored
        // Factory mode from asking for the password.
        if (name == QLatin1String("L15")) {
            FactoryPasswordPrompt = false;
            m_boxes.value(name)->setChecked(value);
            FactoryPasswordPrompt = true;
        } else {
            m_boxes.value(name)->setChecked(value);
        }
    }
    QCheckBox *l1 = optionBox(l1a);
    optionBox(QStringLiteral("L9"))->setEnabled(l1->isChecked());
    // Recorded after the boxes are filled, for the comparison in SaveSetupClick.
    StandardSoftwareAtShow = l1->isChecked();
    const bool fiftyHz = reg.ReadBoolean(section(), QString::fromLatin1(kDefaultClassValue), false);
    L24->setChecked(fiftyHz);
    // Exactly one of the pair ends up checked: L24 for a stored 50 Hz class, L25 otherwise.
    L25->setChecked(!fiftyHz);

    // The update check comes from the update settings, not from the options section.
    L60->setChecked(updateAccess().notificationEnabled());

    OptionMaxScanNode = readScanNodeCount();
    SCANNODE->setText(QString::number(OptionMaxScanNode));
    reg.Close();
    SetupLoaded = true;
}

void TPSetup::SaveSetupClick()
{
    // Accepting by keyboard leaves the edit without its leaving handler; run it here.
    SCANNODEExit();

    OptionsStore reg;
    reg.Open();
    // Every row is written, including hidden rows and rows without a global, so each keeps the
    // state FormShow read or the user set.
    for (const ProgramOption &option : kOptions)
        reg.WriteBoolean(section(), QString::fromLatin1(option.valueName),
                         m_boxes.value(QString::fromLatin1(option.valueName))->isChecked());
    // Only L24 is stored; L25 is its complement.
    reg.WriteBoolean(section(), QString::fromLatin1(kDefaultClassValue), L24->isChecked());
    updateAccess().setCheckForUpdateFlag(L60->isChecked());
    // Only a whole integer is stored, limited to the scan range like every read of it.
    reg.WriteIntegerAsString(section(), QString::fromLatin1(kScanNodeValue), SCANNODE->text().trimmed(),
                             MinScanNode, MaxScanNode);
    reg.Close();
    // Reloads the globals from what was just written, so the rest of the program sees the new
    // options at once.
    LoadProgramOptions();

    // The question comes only when L1A differs from its state at show, and the drive selection
    // signal is emitted only on Yes. Either way the dialog is accepted afterwards.
    if (optionBox(QStringLiteral("L1A"))->isChecked() != StandardSoftwareAtShow
        && ShowMessageDialog(QStringLiteral("Standard software setup has been changed, to activate this function "
                                            "select K730 model. Proceed?"),
                             MessageKind::Warning, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes)
        emit driveSelectionRequested();
    accept();
}

void TPSetup::CancelSetupClick()
{
    reject();
}

void TPSetup::HelpClick()
{
    ShowHelpTopic(QStringLiteral("Program_Setup"));
}

void TPSetup::stepPage(int direction)
{
    // Moves one tab in the given direction and wraps around, skipping hidden tabs. With tabs 3 and
    // 4 hidden, forward from tab 2 lands on 5 and forward from 5 on 0. Back from 0 computes (0 - 1
    // + 6) % 6 = 5. Adding count keeps the index non-negative for direction -1. If no other tab is
    // visible, the loop stops after count steps.
    const int count = SetupTabs->count();
    int index = SetupTabs->currentIndex();
    for (int i = 0; i < count; ++i) {
        index = (index + direction + count) % count;
        if (SetupTabs->isTabVisible(index)) {
            SetupTabs->setCurrentIndex(index);
            return;
        }
    }
}

void TPSetup::NextStepButtonClick()
{
    stepPage(1);
}

void TPSetup::BackStepButtonClick()
{
    stepPage(-1);
}

void TPSetup::URLClick()
{
    updateAccess().showProxySettingDialog();
    // Refreshes the box from the stored flag once the proxy dialog returns.
    L60->setChecked(updateAccess().notificationEnabled());
}

void TPSetup::L1Click()
{
    // L9 is enabled only while L1A is checked; FormShow applies the same rule on load.
    optionBox(QStringLiteral("L9"))->setEnabled(optionBox(QStringLiteral("L1A"))->isChecked());
}

void TPSetup::L5Click()
{
    // Like L6Click, this hint shows only for changes made by the user, and only while the welcome
    // screen option L4 is also checked.
    if (SetupLoaded && optionBox(QStringLiteral("L5"))->isChecked() && optionBox(QStringLiteral("L4"))->isChecked())
        ShowMessageDialog(QStringLiteral("Uncheck the welcome screen option for the startup questions to work!"),
                          MessageKind::Information);
}

void TPSetup::L6Click()
{
    if (SetupLoaded && optionBox(QStringLiteral("L6"))->isChecked() && optionBox(QStringLiteral("L4"))->isChecked())
        ShowMessageDialog(QStringLiteral("Please uncheck the welcome screen option for this option to work!"),
                          MessageKind::Information);
}

void TPSetup::L15Click()
{
    QCheckBox *l15 = optionBox(QStringLiteral("L15"));
    // Unchecking needs no password, and neither does a programmatic check during FormShow.
    if (!l15->isChecked() || !FactoryPasswordPrompt)
        return;
    // With both flags false, the dialog accepts the Default password or the master one.
    ShowPasswordDialog(false, false);
    // Unchecking here fires toggled again, and that call returns at the unchecked test above.
    if (!PasswordAccepted)
        l15->setChecked(false);
}

void TPSetup::SCANNODEExit()
{
    const QString text = SCANNODE->text();
    // Empty text becomes "1". A number below MinScanNode, such as a typed -5, also becomes "1",
    // and a number above MaxScanNode becomes MaxScanNode.
    if (text.isEmpty()) {
        SCANNODE->setText(QStringLiteral("1"));
        return;
    }
    bool ok = false;
    // Text that is not a whole number, such as 1.5, fails toInt and is left as typed.
    const int value = text.toInt(&ok);
    if (ok && value < MinScanNode)
        SCANNODE->setText(QStringLiteral("1"));
    else if (ok && value > MaxScanNode)
        SCANNODE->setText(QString::number(MaxScanNode));
}
