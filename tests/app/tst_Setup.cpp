/*
 * Checks how Program Properties options move between the settings store (TReg at
 * SetupSettingsPath, section ProgramOptionsSection), the global option variables and the TPSetup
 * dialog. LoadProgramOptions fills the globals from the store. Constructing or showing the dialog
 * loads them again and limits the maximum scan node to 1..254. SaveSetupClick writes every box to
 * the store and reloads the globals, while CancelSetupClick leaves both untouched. The fixture
 * saves the globals before each test and restores them after, and the kBoolOptions table drives
 * most of the checks.
 */
#include "AppTestSupport.h"
#include "DeskServices.h"
#include "Passw.h"
#include "Setup.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "DesktopUrl.h"
#include "uHelp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// The same path and section the program uses, so reg reads and writes what the dialog does.
const QString kSetup = QString::fromLatin1(SetupSettingsPath);
const QString kPrg = QString::fromLatin1(ProgramOptionsSection);

// Ties a stored value name to the global it loads into and the value an empty store gives.
struct BoolOption {
    const char *valueName;
    bool *global;
    bool defaultValue;
};

// Every option with a global, with its default from an empty store.
const BoolOption kBoolOptions[] = {
    {"L1A", &OptionStandardSoftware, false},   {"L2", &OptionConfirmDriveChange, false},
    {"L3", &OptionAutoScanDriveType, false},   {"L4", &OptionShowWelcome, true},
    {"L5", &OptionStartupQuestions, false},    {"L6", &OptionVisualSetupFirst, false},
    {"L7", &OptionOverviewAfterRead, true},    {"L8", &OptionUserInfoAfterLoad, true},
    {"L12", &OptionShowScanInfo, true},        {"L13", &OptionOverviewAfterLoad, true},
    {"L15", &FactoryMode, false},              {"L16", &OptionConfirmRun, false},
    {"L17", &OptionConfirmStop, false},        {"L18", &OptionConfirmReset, false},
    {"L19", &OptionConfirmReference, false},   {"L20", &OptionConfirmParameterChange, false},
    {"L21", &OptionConfirmCloseOperator, true}, {"L22", &OptionIgnoreCommErrors, false},
    {"L23", &OptionConfirmDirection, false},   {"L24", &Is50HzDefaultClass, false},
    {"L26", &OptionOfferBackup, true},         {"L27", &OptionCheckLimitsOnRead, false},
    {"L28", &OptionKeypadWarning, true},
};

// Holds a store handle and a copy of every option global, so each test may change both freely.
class ProgramProperties : public AppTest {
protected:
    void SetUp() override
    {
        reg.setPath(kSetup);
        // Saved in table order; TearDown restores by the same index.
        for (const BoolOption &o : kBoolOptions)
            m_saved.push_back(*o.global);
        m_savedMaxScanNode = OptionMaxScanNode;
    }
    // The options go back as they were: other tests of the program rely on the start values.
    void TearDown() override
    {
        // This relies on m_saved having been filled in kBoolOptions order with one entry per
        // option.
        for (size_t i = 0; i < m_saved.size(); ++i)
            *kBoolOptions[i].global = m_saved[i];
        OptionMaxScanNode = m_savedMaxScanNode;
    }

    // Sets every global to the opposite of its default, so that loading must set each.
    static void scrambleGlobals()
    {
        for (const BoolOption &o : kBoolOptions)
            *o.global = !o.defaultValue;
        // -7 is neither the default 16 nor inside 1..254, so seeing 16 afterwards proves loading
        // set it.
        OptionMaxScanNode = -7;
    }

    TReg reg;
    std::vector<bool> m_saved;
    int m_savedMaxScanNode = 0;
};

TEST_F(ProgramProperties, EmptyStoreGivesTheDefaults)
{
    scrambleGlobals();
    LoadProgramOptions();
    for (const BoolOption &o : kBoolOptions)
        EXPECT_EQ(*o.global, o.defaultValue) << o.valueName;
    // An empty store gives 16 scan nodes.
    EXPECT_EQ(OptionMaxScanNode, 16);

    scrambleGlobals();
    TPSetup dialog; // creating the form loads the options as well
    for (const BoolOption &o : kBoolOptions)
        EXPECT_EQ(*o.global, o.defaultValue) << o.valueName;
    EXPECT_EQ(dialog.SCANNODE->text(), "16");
    EXPECT_EQ(dialog.windowTitle(), "Program Properties");
}

TEST_F(ProgramProperties, StoredValuesBecomeTheGlobals)
{
    // Each value is stored as the opposite of its default, so a global left untouched would fail
    // the check.
    for (const BoolOption &o : kBoolOptions)
        reg.WriteBoolean(kPrg, o.valueName, !o.defaultValue);
    reg.WriteInteger(kPrg, "NSC", 33);
    LoadProgramOptions();
    for (const BoolOption &o : kBoolOptions)
        EXPECT_EQ(*o.global, !o.defaultValue) << o.valueName;
    EXPECT_EQ(OptionMaxScanNode, 33);
}

TEST_F(ProgramProperties, ScanNodeCountIsLimitedAtStartAndShow)
{
    const struct {
        const char *stored;
        int expected;
    } cases[] = {{"0", 1}, {"999", 254}, {"-5", 1}, {"254", 254}, {"abc", 16}};
    for (const auto &c : cases) {
        reg.WriteString(kPrg, "NSC", c.stored);
        LoadProgramOptions();
        EXPECT_EQ(OptionMaxScanNode, c.expected) << c.stored;
        // Overwritten after loading so that the next check proves showing the dialog reloads and
        // limits the value again.
        OptionMaxScanNode = 500;
        TPSetup dialog;
        dialog.show();
        EXPECT_EQ(OptionMaxScanNode, c.expected) << c.stored;
        EXPECT_EQ(dialog.SCANNODE->text(), QString::number(c.expected)) << c.stored;
    }
}

TEST_F(ProgramProperties, AcceptStoresEveryOptionAndReloadsTheGlobals)
{
    TPSetup dialog;
    dialog.show();
    // Every check box flipped from its default.
    for (const BoolOption &o : kBoolOptions) {
        // L15 asks for a password when ticked, as the last test shows, so it is left alone; L24 is
        // set below through its own member.
        if (QString(o.valueName) == "L24" || QString(o.valueName) == "L15")
            continue;
        dialog.optionBox(o.valueName)->setChecked(!o.defaultValue);
    }
    dialog.L24->setChecked(true);
    dialog.SCANNODE->setText("12");
    messages.answer(MessageButton::No); // "Standard software" changed: the model question
    dialog.SaveSetupClick();

    for (const BoolOption &o : kBoolOptions) {
        // L15 was never ticked, so its global and store value are not compared.
        if (QString(o.valueName) == "L15")
            continue;
        EXPECT_EQ(*o.global, !o.defaultValue) << o.valueName;
        // Booleans are stored as "1" or "0": a false default is flipped to true and read back as
        // "1".
        EXPECT_EQ(reg.ReadString(kPrg, o.valueName, ""), o.defaultValue ? "0" : "1") << o.valueName;
    }
    EXPECT_EQ(OptionMaxScanNode, 12);
    EXPECT_EQ(reg.ReadString(kPrg, "NSC", ""), "12");
    // L9 and L14 are not in the table and not ticked here, yet Accept stores them as "0" and "1".
    EXPECT_EQ(reg.ReadString(kPrg, "L9", ""), "0");
    EXPECT_EQ(reg.ReadString(kPrg, "L14", ""), "1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The next show displays what was stored.
    TPSetup again;
    again.show();
    for (const BoolOption &o : kBoolOptions) {
        if (QString(o.valueName) != "L24" && QString(o.valueName) != "L15") {
            EXPECT_EQ(again.optionBox(o.valueName)->isChecked(), !o.defaultValue) << o.valueName;
        }
    }
    EXPECT_TRUE(again.L24->isChecked());
    // With L24 checked, L25 reads back unchecked.
    EXPECT_FALSE(again.L25->isChecked());
    EXPECT_EQ(again.SCANNODE->text(), "12");
}

TEST_F(ProgramProperties, AcceptLimitsTheScanNodeCount)
{
    const struct {
        const char *typed;
        int expected;
    } cases[] = {{"12", 12}, {"999", 254}, {"0", 1}, {"", 1}, {"1.5", 20}, {"-", 20}};
    for (const auto &c : cases) {
        // Rewritten every round, so the previous round's Accept does not carry into the next.
        reg.WriteInteger(kPrg, "NSC", 20);
        LoadProgramOptions();
        TPSetup dialog;
        dialog.show();
        dialog.SCANNODE->setText(c.typed);
        dialog.SaveSetupClick();
        EXPECT_EQ(OptionMaxScanNode, c.expected) << c.typed;
        EXPECT_EQ(reg.ReadInteger(kPrg, "NSC", 0), c.expected) << c.typed;
    }
}

TEST_F(ProgramProperties, ScanNodeEditTakesDigitsOnlyAndIsLimitedOnLeaving)
{
    TPSetup dialog;
    dialog.show();
    dialog.SCANNODE->clear();
    // Key presses go through the edit's input check: the letter is dropped, leaving "12".
    for (QChar c : QStringLiteral("1a2")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialog.SCANNODE, &press);
    }
    EXPECT_EQ(dialog.SCANNODE->text(), "12");

    const struct {
        const char *typed;
        const char *after;
    } cases[] = {{"", "1"}, {"0", "1"}, {"-3", "1"}, {"300", "254"}, {"77", "77"}, {"1.5", "1.5"}};
    for (const auto &c : cases) {
        dialog.SCANNODE->setText(c.typed);
        dialog.SCANNODEExit();
        EXPECT_EQ(dialog.SCANNODE->text(), c.after) << c.typed;
    }
}

TEST_F(ProgramProperties, CancelChangesNothing)
{
    reg.WriteBoolean(kPrg, "L22", true);
    reg.WriteInteger(kPrg, "NSC", 40);
    LoadProgramOptions();
    // The store file's bytes before the edits, so Cancel can be compared byte for byte.
    const QByteArray before = [] {
        QFile f(TReg::storeFileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    TPSetup dialog;
    dialog.show();
    dialog.optionBox("L22")->setChecked(false);
    dialog.optionBox("L2")->setChecked(true);
    dialog.SCANNODE->setText("99");
    dialog.CancelSetupClick();

    EXPECT_TRUE(OptionIgnoreCommErrors);
    EXPECT_FALSE(OptionConfirmDriveChange);
    EXPECT_EQ(OptionMaxScanNode, 40);
    QFile f(TReg::storeFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Showing again brings back the stored values, not the edits made before Cancel.
    dialog.show();
    EXPECT_TRUE(dialog.optionBox("L22")->isChecked());
    EXPECT_FALSE(dialog.optionBox("L2")->isChecked());
    EXPECT_EQ(dialog.SCANNODE->text(), "40");
}

TEST_F(ProgramProperties, ChangingStandardSoftwareAsksOnceForTheModel)
{
    TPSetup dialog;
    int selections = 0;
    // Counts how often the dialog asks for a drive model to be chosen.
    QObject::connect(&dialog, &TPSetup::driveSelectionRequested, [&] { ++selections; });
    dialog.show();
    dialog.optionBox("L1A")->setChecked(true);
    // Yes leads to exactly one model request.
    messages.answer(MessageButton::Yes);
    dialog.SaveSetupClick();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text,
              "Standard software setup has been changed, to activate this function select K730 model. Proceed?");
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Warning);
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(OptionStandardSoftware);

    dialog.show();
    dialog.SaveSetupClick(); // unchanged: no question
    EXPECT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(selections, 1);
}

TEST_F(ProgramProperties, ShowWritesTheStandardSoftwareGlobalBack)
{
    reg.WriteBoolean(kPrg, "L1A", false);
    // Set before construction as well, while the store holds false, so showing the dialog must
    // write the global into the store.
    OptionStandardSoftware = true;
    TPSetup dialog;
    OptionStandardSoftware = true; // as set later by the main window
    dialog.show();
    EXPECT_EQ(reg.ReadString(kPrg, "L1A", ""), "1");
    EXPECT_TRUE(dialog.optionBox("L1A")->isChecked());
    // With L1A ticked, L9 becomes enabled.
    EXPECT_TRUE(dialog.optionBox("L9")->isEnabled());
}

TEST_F(ProgramProperties, PagesAndCaptions)
{
    TPSetup dialog;
    QTabWidget *tabs = dialog.SetupTabs;
    // Six pages exist, but only four are visible; the last visible one is at index 5.
    ASSERT_EQ(tabs->count(), 6);
    QStringList visible;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            visible << tabs->tabText(i);
    EXPECT_EQ(visible, (QStringList{"K730", "Program Startup", "Parameter Edit/Overview", "Keypad Control"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    dialog.BackStepButtonClick(); // wraps to the last visible page
    EXPECT_EQ(tabs->currentIndex(), 5);
    dialog.NextStepButtonClick(); // and back to the first
    EXPECT_EQ(tabs->currentIndex(), 0);
    dialog.NextStepButtonClick();
    EXPECT_EQ(tabs->currentIndex(), 1);

    const struct {
        const char *name;
        const char *caption;
    } captions[] = {
        {"L1A", "Standard software"},
        {"L2", "Parameter change confirmation (K730)"},
        {"L12", "Show information dialog window after automatic K730 scan"},
        {"L21", "Show confirmation for closing the digital operator when serial control is active"},
        {"L60", "Check for updates"},
    };
    for (const auto &c : captions)
        EXPECT_EQ(dialog.optionBox(c.name)->text(), c.caption) << c.name;
    EXPECT_EQ(dialog.optionBox("L1A")->toolTip(), "Software works independent from firmware revision");
    EXPECT_EQ(dialog.SaveSetup->text(), "&Accept");
    EXPECT_EQ(dialog.SaveSetup->toolTip(), "Accept drive setup");
    // Three typed characters are enough for the largest allowed value, 254.
    EXPECT_EQ(TypedLengthLimit(dialog.SCANNODE), 3);
    // These boxes exist but are hidden; L4 to L6 can still be ticked in code, as the next test
    // does.
    for (const char *hidden : {"L4", "L5", "L6", "L9", "L14", "L15", "L26"})
        EXPECT_TRUE(dialog.optionBox(hidden)->isHidden()) << hidden;
}

TEST_F(ProgramProperties, WelcomeScreenHintsForStartupOptions)
{
    TPSetup dialog;
    dialog.show();
    dialog.optionBox("L4")->setChecked(true);
    dialog.optionBox("L5")->setChecked(true);
    dialog.optionBox("L6")->setChecked(true);
    // Ticking L4 alone shows nothing; L5 and then L6, ticked while L4 is ticked, each show their
    // own hint.
    EXPECT_EQ(messages.texts(), (QStringList{"Uncheck the welcome screen option for the startup questions to work!",
                                             "Please uncheck the welcome screen option for this option to work!"}));
}

TEST_F(ProgramProperties, UpdateCheckGoesThroughTheUpdateSettings)
{
    bool flag = false;
    int proxyShown = 0;
    TShellServices shell;
    // The three functions read the setting, write it, and show the proxy dialog, which here also
    // turns the setting on.
    shell.updateSettings = {[&] { return flag; }, [&](bool v) { flag = v; }, [&] {
                                ++proxyShown;
                                flag = true;
                            }};
    InstallShellServices(shell);
    TPSetup dialog;
    dialog.show();
    EXPECT_FALSE(dialog.L60->isChecked());
    // The link button calls the third function once, and the box then shows the new setting.
    dialog.URLClick();
    EXPECT_EQ(proxyShown, 1);
    EXPECT_TRUE(dialog.L60->isChecked());
    dialog.L60->setChecked(false);
    dialog.SaveSetupClick();
    // Accept writes the unticked box through the setter.
    EXPECT_FALSE(flag);
    // An empty set of services removes the update functions, so the setting falls back to the
    // store.
    InstallShellServices({});

    // Without the update dialog the setting is kept where that dialog keeps it.
    dialog.show();
    // Ticked again although the flag was cleared, since the flag is no longer consulted.
    EXPECT_TRUE(dialog.L60->isChecked());
    dialog.L60->setChecked(false);
    dialog.SaveSetupClick();
    EXPECT_EQ(reg.ReadString("AutomaticUpdate\\UpdateNotification", "UpdateNotification", ""), "0");
}

TEST_F(ProgramProperties, HelpShowsTheSetupTopic)
{
    // A program folder with an empty help directory; ProgramFolder is restored at the end.
    QTemporaryDir programDir;
    QDir(programDir.path()).mkpath("help");
    const QString savedFolder = ProgramFolder;
    ProgramFolder = programDir.path();
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    SetProgramHelp(&help);
    // Records opened links instead of starting a browser.
    ScopedUrlOpenRecorder urls;

    TPSetup dialog;
    dialog.HelpClick();
    ASSERT_EQ(urls.urls().size(), 1);
    // The setup topic opens as Program_Setup.htm under the program's help folder.
    EXPECT_EQ(urls.urls()[0], QUrl::fromLocalFile(programDir.path() + "/help/Program_Setup.htm"));

    // Removes the help object before it leaves scope at the end of the test.
    SetProgramHelp(nullptr);
    ProgramFolder = savedFolder;
}

// The factory-mode box asks for the access password; typing into the dialog when it shows.
TEST_F(ProgramProperties, FactoryModeNeedsThePassword)
{
    TPSetup dialog;
    dialog.show();
    QCheckBox *factory = dialog.optionBox("L15");

    const struct {
        const char *typed;
        bool ticked;
    } cases[] = {{"wrong", false}, {"Q7XK3M9PL2", true}};
    for (const auto &c : cases) {
        // Each case starts unticked, so ticking it again opens the password prompt.
        factory->setChecked(false);
        messages.clear();
        // Queued before ticking, because setChecked blocks inside the modal prompt and the timer
        // runs in its event loop; if OK leaves the prompt open, Cancel closes it so setChecked can
        // return.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(PasswordDlg, nullptr);
            PasswordDlg->Password->setText(c.typed);
            PasswordDlg->OKBtn->click();
            if (PasswordDlg->isVisible())
                PasswordDlg->CancelBtn->click();
        });
        factory->setChecked(true);
        EXPECT_EQ(factory->isChecked(), c.ticked) << c.typed;
        EXPECT_EQ(PasswordAccepted, c.ticked) << c.typed;
        // A wrong password gives exactly one notice; the right one gives none.
        EXPECT_EQ(messages.requests().size(), c.ticked ? 0 : 1) << c.typed;
    }
}

} // namespace
