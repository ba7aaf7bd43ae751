// The main window's file commands: save and save as with their extension and replace
// questions, opening (failed opens keep everything), the save question before settings are
// replaced, the PLC hand-over, open backup and the recent documents.
#include "MainCommandsFixture.h"
#include "DeskServices.h"
#include "PlcServices.h"
#include "UserInfo.h"
#include "Default.h"
#include "FileDrive.h"
#include "Win1252.h"
#include "FileDialogListing.h"
#include "SaveDialogQuestions.h"
#include "KeyInput.h"
#include "MainServices.h"
#include "ModalHelper.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The lines are joined with CR LF, end with one, and are encoded as Windows-1252, like a project
// file. An ASSERT inside a void helper returns only from the helper, and the test goes on after
// the failure.
void WriteText(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToWin1252(lines.join("\r\n") + "\r\n"));
}

// A file that cannot be opened reads as an empty string, so a missing file compares equal to "".
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? FromWin1252(file.readAll()) : QString();
}

// The shell lends the project writer its information dialog for one test.
class ScopedProjectInformationDialog {
public:
    // The shell's services go in for the life of this object; the destructor puts the previous
    // model services back.
    ScopedProjectInformationDialog()
    {
        RegisterShell(m_services);
        m_previous = InstallModelServices(m_services.model);
    }
    ~ScopedProjectInformationDialog() { InstallModelServices(m_previous); }

private:
    TDeskServices m_services;
    TModelServices m_previous;
};

// The text must match the shown warning exactly, since it is looked up in the recorded message
// texts.
const char *ExtensionWarning = "The Extension specified does not match the program's file extension, the program will "
                               "automatically update the specified extension to the correct extension.";

} // namespace

TEST_F(MainCommandsTest, SaveAsForcesTheProjectExtension)
{
    const struct {
        const char *typed;
        const char *saved;
        bool warned;
    } cases[] = {
        {"pump.txt", "pump.K730Proj", true},
        {"fan", "fan.K730Proj", false},
        {"mixer.K730Proj", "mixer.K730Proj", false},
        {"press.k730proj", "press.K730Proj", true},
    };
    for (const auto &c : cases) {
        answers.clear();
        ScopedSaveFileAnswerer save;
        save.answer(FilePath(c.typed));
        // After the file is written the save asks about the project information; No leaves it as
        // it is.
        answers.answer(MessageButton::No); // project information
        ProjectModified = true;
        EXPECT_TRUE(commands.SaveProjectAs()) << c.typed;
        EXPECT_TRUE(QFile::exists(FilePath(c.saved))) << c.saved;
        EXPECT_EQ(answers.texts().contains(ExtensionWarning), c.warned) << c.typed;
        EXPECT_EQ(CurrentFileName, FilePath(c.saved));
        EXPECT_FALSE(ProjectModified);
        // However the extension is corrected, the file dialog is asked only once.
        ASSERT_EQ(save.requests().size(), 1);
        EXPECT_EQ(save.requests()[0].caption, QStringLiteral("Save K730 File"));
        EXPECT_EQ(save.requests()[0].filter, QStringLiteral("K730 Program Files (*.K730Proj)"));
    }
}

TEST_F(MainCommandsTest, SaveAsSuggestsTheFileOrProjectName)
{
    const struct {
        QString fileName, projectName, suggested;
    } cases[] = {
        {"", "", "K730PROJECT.K730Proj"},
        {"", "Pumps", "Pumps"},
        {"/data/pump.K730Proj", "Pumps", "/data/pump.K730Proj"},
    };
    for (const auto &c : cases) {
        CurrentFileName = c.fileName;
        CurrentProjectName = c.projectName;
        ScopedSaveFileAnswerer save;
        // No path is queued, so the file dialog is cancelled and SaveProjectAs gives false; only
        // the request it made is checked.
        EXPECT_FALSE(commands.SaveProjectAs());
        ASSERT_EQ(save.requests().size(), 1);
        EXPECT_TRUE(save.requests()[0].suggestedPath.endsWith(c.suggested)) << c.suggested.toStdString();
    }
    CurrentProjectName.clear();
}

TEST_F(MainCommandsTest, ReplacingAnExistingProjectIsAsked)
{
    const QString path = FilePath("pump.K730Proj");
    WriteText(path, {"old"});
    // The question breaks its line with "\r", not "\n".
    const QString question = path + " already exists!\rDo you want to replace it?";

    ScopedSaveFileAnswerer save;
    save.answer(path);
    // No to the question leaves the old file, returns false and keeps the project modified, but
    // the chosen path is already at the top of the recent documents.
    answers.answer(MessageButton::No);
    ProjectModified = true;
    EXPECT_FALSE(commands.SaveProjectAs());
    EXPECT_EQ(answers.texts(), QStringList{question});
    EXPECT_EQ(ReadText(path), QStringLiteral("old\r\n"));
    EXPECT_TRUE(ProjectModified);
    ASSERT_EQ(commands.recentDocuments().recentDocuments().size(), 1);
    EXPECT_EQ(commands.recentDocuments().recentDocuments()[0].path, path);

    save.answer(path);
    answers.answer(MessageButton::Yes);
    answers.answer(MessageButton::No); // project information
    EXPECT_TRUE(commands.SaveProjectAs());
    // Once replaced, the file starts with the project format's "[FILE INFO]" header.
    EXPECT_TRUE(ReadText(path).startsWith(QStringLiteral("[FILE INFO]")));
    EXPECT_FALSE(ProjectModified);
}

TEST_F(MainCommandsTest, AFailedSaveKeepsTheProjectModified)
{
    const QString path = SavedProject("pump.K730Proj");
    ProjectModified = true;
    // The folder becomes a file: no temporary file can be made beside the project.
    const QString blocked = FilePath("gone/pump.K730Proj");
    ScopedSaveFileAnswerer save;
    save.answer(blocked);
    answers.answer(MessageButton::No);
    EXPECT_FALSE(commands.SaveProjectAs());
    EXPECT_TRUE(ProjectModified);
    EXPECT_EQ(CurrentFileName, path);
    // The message joins "\r", the path and the reason; the current file name stays that of the
    // earlier save.
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Unable to open file for write access.\r") + blocked
                                         + QStringLiteral(": the folder does not exist")))
        << answers.texts().join(u'\n').toStdString();
}

TEST_F(MainCommandsTest, SaveWritesTheCurrentFile)
{
    const QString path = SavedProject("pump.K730Proj");
    const int accel = Acceleration();
    // The value 17.5 reaches the file as "=17.5;".
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(17.5));
    // SaveFileClick writes the current file without a file dialog; the one question queued is
    // answered No.
    answers.answer(MessageButton::No);
    commands.SaveFileClick();
    EXPECT_FALSE(ProjectModified);
    EXPECT_TRUE(ReadText(path).contains(QStringLiteral("=17.5;")));
    EXPECT_TRUE(activity.contains(QStringLiteral("File Saved: ") + path));
}

TEST_F(MainCommandsTest, AFailedOpenKeepsNameSelectionAndValues)
{
    const QString project = SavedProject("pump.K730Proj");
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(17.5));
    const int modelCode = DriveModelCode;
    CurrentProjectName = QStringLiteral("Pumps");

    // A different model is needed so that the third case makes the reader rebuild the tables
    // before it fails.
    const QString otherModel = DriveModelNameText(201);
    ASSERT_FALSE(otherModel.isEmpty());
    const struct {
        const char *name;
        QStringList lines;
        MessageButton answer;
        const char *message;
    } cases[] = {
        {"nomodel.K730Proj", {"[FLASH NO.]", "1870", "[PARAMETERS K730]"}, MessageButton::Ok,
         "K730 type information must be set before parameter section. File read aborted."},
        {"version.K730Proj", {"[DRIVE TYPE]", otherModel, "[FLASH NO.]", "1234", "[PARAMETERS K730]"},
         MessageButton::Ok, "Software Version not supported by program."},
        // Another model: the tables are rebuilt before the bad line is met and cancelled.
        {"badline.K730Proj", {"[DRIVE TYPE]", otherModel, "[FLASH NO.]", "1870", "[PARAMETERS K730]", "A1-00 12"},
         MessageButton::Cancel, "Error in line: 6."},
    };
    for (const auto &c : cases) {
        WriteText(FilePath(c.name), c.lines);
        answers.clear();
        // The project is modified, so every open first asks whether to save; the answer is No.
        answers.answer(MessageButton::No); // save first?
        answers.answer(c.answer);
        ScopedOpenFileAnswerer open;
        open.answer(FilePath(c.name));
        commands.OpenProject();
        EXPECT_TRUE(answers.texts().contains(c.message)) << answers.texts().join('|').toStdString();
        // After each failed open the file name, model code, value, project name and modified flag
        // are all as they were, even when the tables were already rebuilt for the other model.
        EXPECT_EQ(CurrentFileName, project) << c.name;
        EXPECT_EQ(DriveModelCode, modelCode) << c.name;
        EXPECT_EQ(Program(accel), Currency::fromDouble(17.5)) << c.name;
        EXPECT_EQ(CurrentProjectName, QStringLiteral("Pumps")) << c.name;
        EXPECT_TRUE(ProjectModified) << c.name;
    }
    CurrentProjectName.clear();
}

TEST_F(MainCommandsTest, OpenAdoptsTheFile)
{
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(21));
    CurrentProjectName = QStringLiteral("Fans");
    // The saved file holds 21 and "Fans"; both are then changed and the file name cleared, so the
    // checks below show that the open brought them back.
    const QString project = SavedProject("fan.K730Proj");
    CurrentProjectName.clear();
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(5));
    CurrentFileName.clear();

    ScopedOpenFileAnswerer open;
    open.answer(project);
    EXPECT_TRUE(commands.OpenProject());
    ASSERT_EQ(open.requests().size(), 1);
    EXPECT_EQ(open.requests()[0].caption, QStringLiteral("Open K730 File"));
    // The open dialog offers PLC files too; they go to the PLC editor (see PlcFilesGoToTheEditor).
    EXPECT_EQ(open.requests()[0].filter, QStringLiteral("K730 Program Files (*.K730Proj *.K730PLC)"));
    EXPECT_EQ(Program(accel), Currency::fromDouble(21));
    EXPECT_EQ(CurrentFileName, project);
    // The caption shows the file name without its folder.
    EXPECT_EQ(window.caption, QStringLiteral("K730 Desk Software: fan.K730Proj"));
    EXPECT_TRUE(activity.contains(QStringLiteral("Open File: ") + project));
    EXPECT_EQ(commands.recentDocuments().recentDocuments()[0].path, project);
}

TEST_F(MainCommandsTest, UnsavedSettingsAreOfferedForSavingBeforeTheyAreReplaced)
{
    const QString project = SavedProject("pump.K730Proj");
    const int accel = Acceleration();
    const QString question = QStringLiteral("Save K730 active parameter settings?");
    const struct {
        const char *name;
        std::function<void(TMainCommands &)> command;
    } cases[] = {
        {"open", [](TMainCommands &c) { c.OpenProject(); }},
        {"open recent", [&](TMainCommands &c) { c.OpenFile(project); }},
        {"open backup", [](TMainCommands &c) { c.LoadBackupfile1Click(); }},
        {"compare file", [](TMainCommands &c) { c.CompareFiletodrive1Click(); }},
        {"new", [](TMainCommands &c) { c.NewClick(); }},
        {"restore defaults", [](TMainCommands &c) { c.RestoreDefaultClick(); }},
    };
    for (const auto &c : cases) {
        SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(17.5));
        answers.clear();
        // The window record is reset so that welcomePage counts only this case's command.
        window = {};
        // Yes to the question, then Save As cancelled: nothing may go on.
        answers.answerWith([](const MessageRequest &) { return MessageButton::Yes; });
        ScopedOpenFileAnswerer open;
        open.answer(project);
        ScopedSaveFileAnswerer save; // cancels
        c.command(commands);
        EXPECT_TRUE(answers.texts().contains(question)) << c.name;
        EXPECT_EQ(Program(accel), Currency::fromDouble(17.5)) << c.name;
        EXPECT_TRUE(ProjectModified) << c.name;
        EXPECT_EQ(window.welcomePage, 0) << c.name;
        // The answering function is removed so it cannot answer for the next case or test.
        answers.answerWith({});
    }
}

TEST_F(MainCommandsTest, QuerySaveModifiedAnswers)
{
    const struct {
        bool modified;
        MessageButton answer;
        bool saveAnswered;
        bool goesOn;
    } cases[] = {
        {false, MessageButton::Abort, false, true},
        {true, MessageButton::No, false, true},
        {true, MessageButton::Abort, false, false},
        {true, MessageButton::Yes, false, false},
        {true, MessageButton::Yes, true, true},
    };
    for (const auto &c : cases) {
        ProjectModified = c.modified;
        answers.clear();
        if (c.modified)
            answers.answer(c.answer);
        ScopedSaveFileAnswerer save;
        if (c.saveAnswered) {
            save.answer(FilePath("saved"));
            answers.answer(MessageButton::No); // project information
        }
        EXPECT_EQ(commands.QuerySaveModified(), c.goesOn);
        EXPECT_EQ(answers.texts().contains("Save K730 active parameter settings?"), c.modified);
    }
}

TEST_F(MainCommandsTest, FileDialogsStartInTheProjectsFolderElseTheLastOneElseHome)
{
    QDir(files.path()).mkpath("plant/pumps");
    QDir(files.path()).mkpath("other");
    const QString projectFolder = FilePath("plant/pumps");
    const QString otherFolder = FilePath("other");
    // Each helper cancels its dialog and returns the folder it asked in; value(0) gives an empty
    // request when no dialog was asked.
    const auto openFolder = [this] {
        ScopedOpenFileAnswerer open; // cancelled
        commands.LoadDrivefile1Click();
        return open.requests().value(0).folder;
    };
    const auto saveFolder = [this] {
        ScopedSaveFileAnswerer save; // cancelled
        commands.SaveProjectAs();
        // A save dialog takes its folder from the suggested path.
        return QFileInfo(save.requests().value(0).suggestedPath).absolutePath();
    };

    // Nothing opened or saved yet: the user's home, never the program's data folder.
    EXPECT_EQ(openFolder(), QDir::homePath());
    EXPECT_EQ(saveFolder(), QDir::homePath());

    // A file chosen (here one that cannot be read): its folder is the last one used.
    {
        ScopedOpenFileAnswerer open;
        open.answer(otherFolder + "/broken.K730Proj");
        WriteText(otherFolder + "/broken.K730Proj", {"not a project"});
        answers.answerWith([](const MessageRequest &) { return MessageButton::Ok; });
        // The file cannot be read, yet its folder becomes the last one used, while the current
        // file name stays empty.
        commands.LoadDrivefile1Click();
    }
    EXPECT_TRUE(CurrentFileName.isEmpty());
    EXPECT_EQ(openFolder(), otherFolder);
    EXPECT_EQ(saveFolder(), otherFolder);

    // The current project's folder comes first.
    CurrentFileName = projectFolder + "/pump.K730Proj";
    EXPECT_EQ(openFolder(), projectFolder);
    EXPECT_EQ(saveFolder(), projectFolder);
}

TEST_F(MainCommandsTest, NewStartsAFreshProject)
{
    const int accel = Acceleration();
    // The value is taken before it is changed, so the check after NewClick shows that the defaults
    // are back.
    const Currency defaultValue = Program(accel);
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(17.5));
    CurrentFileName = FilePath("old.K730Proj");
    CurrentProjectName = QStringLiteral("Old");
    ProjectInfoCancelled = false;
    commands.NewClick();
    EXPECT_EQ(Program(accel), defaultValue);
    EXPECT_TRUE(CurrentFileName.isEmpty());
    EXPECT_TRUE(CurrentProjectName.isEmpty());
    // New shows the welcome page, the project information, the selection and the memory overview
    // once each.
    EXPECT_EQ(window.welcomePage, 1);
    EXPECT_EQ(window.projectInfoShown, 1);
    EXPECT_EQ(window.selectionShown, 1);
    EXPECT_EQ(window.memoryOverview, 1);
}

TEST_F(MainCommandsTest, PlcFilesGoToTheEditor)
{
    const QString plc = FilePath("ladder.K730PLC");
    WriteText(plc, {"ladder"});
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(17.5));

    // Without the editor the user is told so.
    ScopedOpenFileAnswerer open;
    open.answer(plc);
    // Without an editor the open gives false and says why; the parameters are never touched.
    EXPECT_FALSE(commands.OpenProject());
    EXPECT_EQ(answers.texts(), QStringList{"The PLC editor is not available in this version of the program; the PLC "
                                           "file was not opened."});

    int shown = 0;
    QString handed;
    TShellServices shell;
    // The editor's showModal records the path it finds in PlcFileToOpen, which the open sets
    // before calling it.
    shell.plcEditor.showModal = [&] {
        ++shown;
        handed = PlcFileToOpen;
    };
    const TShellServices previous = InstallShellServices(shell);
    open.answer(plc);
    EXPECT_FALSE(commands.OpenProject());
    // No path is queued here, so the dialog is cancelled and the editor is not shown; the second
    // click shows it, which makes two shows with the open above.
    commands.dxBarLargeButton8Click(); // nothing chosen
    open.answer(plc);
    commands.dxBarLargeButton8Click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(handed, plc);
    EXPECT_TRUE(PlcOpenPending);
    EXPECT_EQ(open.requests().last().filter, QStringLiteral("K730 PLC Files (*.K730PLC)"));
    EXPECT_EQ(Program(accel), Currency::fromDouble(17.5));
    EXPECT_TRUE(ProjectModified);
    InstallShellServices(previous);
    // The hand-over is global and stays pending after the editor is shown, so it is reset for
    // later tests.
    PlcHandOver = {};
}

// What a user types, pastes or composes into the project information goes into the file and
// comes back as it was; a character a project file cannot hold is refused on the way in and
// the user is told, never saved as "?".
TEST_F(MainCommandsTest, ProjectInformationComesBackFromTheFileAsEntered)
{
    ScopedProjectInformationDialog lent;
    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines = {};
    WhenModal<TUserInformation>([](TUserInformation *dialog) {
        FocusField(dialog->ProjectName);
        TypeText(dialog->ProjectName, QStringLiteral("Pump \u00E9\u03A9\u00FC \u20AC"));
        QApplication::processEvents();
        // A line break would split the name's line in the file.
        QGuiApplication::clipboard()->setText(QStringLiteral("\nNorth"));
        PressKey(dialog->ProjectName, Qt::Key_V, Qt::ControlModifier);
        FocusField(dialog->username);
        QGuiApplication::clipboard()->setText(QStringLiteral("Ann \u00FC \u20AC"));
        PressKey(dialog->username, Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral(" \u2713"));
        PressKey(dialog->username, Qt::Key_V, Qt::ControlModifier);
        FocusField(dialog->USERBLOCK);
        // Text committed by an input method goes through the same check: the first string is kept,
        // the emoji refused.
        for (const QString &composed : {QStringLiteral("Caf\u00E9 \u00FC \u20AC"), QStringLiteral("\U0001F600")}) {
            QInputMethodEvent commit;
            commit.setCommitString(composed);
            QApplication::sendEvent(dialog->USERBLOCK, &commit);
        }
        QApplication::processEvents();
        dialog->F3OK->click();
    });
    const QString path = SavedWithInformation(QStringLiteral("pump.K730Proj"));
    // The first recorded message is skipped; the refusals follow in the order the characters were
    // entered, the line break named as "U+000A".
    EXPECT_EQ(answers.texts().mid(1),
              (QStringList{"\"\u03A9\" cannot be saved in a project file.", "\"U+000A\" cannot be saved in a project file.",
                           "\"\u2713\" cannot be saved in a project file.",
                           "\"\U0001F600\" cannot be saved in a project file."}));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray information = bytes.mid(bytes.indexOf("[PROJECT NAME]"));
    // The name, the user name and the first memo line are written as Windows-1252 bytes; an empty
    // line follows the user name before "[INFO]".
    EXPECT_TRUE(information.startsWith(ToWin1252(u"[PROJECT NAME]\r\nPump \u00E9\u00FC \u20AC\r\n[USER NAME]\r\n"
                                                 u"Ann \u00FC \u20AC\r\n\r\n[INFO]\r\nCaf\u00E9 \u00FC \u20AC\r\n")))
        << information.left(120).toStdString();
    // No refused character turns into a "?" anywhere from the project name on.
    EXPECT_FALSE(information.contains('?'));

    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines = {};
    ScopedOpenFileAnswerer open;
    open.answer(path);
    ASSERT_TRUE(commands.OpenProject());
    EXPECT_EQ(CurrentProjectName, QStringLiteral("Pump \u00E9\u00FC \u20AC"));
    EXPECT_EQ(CurrentUserName, QStringLiteral("Ann \u00FC \u20AC"));
    EXPECT_EQ(ProjectInfoLines[0].LINE, QStringLiteral("Caf\u00E9 \u00FC \u20AC"));
    EXPECT_EQ(ProjectInfoLines[1].LINE, QString());
    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines = {};
}

// A line typed past the memo's end stops there and a long pasted line is broken at its
// blanks, so the project file gives back every line the dialog showed, as it showed it.
TEST_F(MainCommandsTest, LongInformationLinesComeBackAsTheDialogShowedThem)
{
    ScopedProjectInformationDialog lent;
    CurrentProjectName = QStringLiteral("Pumps");
    CurrentUserName.clear();
    ProjectInfoLines = {};
    const QString typed = QStringLiteral("Motor M1 was rewound in March; the bearings at its drive end were replaced by sealed ones.");
    const QString pasted = QStringLiteral("Pump P-101 runs on the north side of the plant and starts through the drive, which "
                                          "ramps it up over twelve seconds to keep the water hammer down.");
    // The typed line must be longer than a memo line for the stop at its end to be tested.
    ASSERT_GT(typed.size(), ProjectInfoLineLength);
    QString shown;
    WhenModal<TUserInformation>([&](TUserInformation *dialog) {
        FocusField(dialog->USERBLOCK);
        TypeText(dialog->USERBLOCK, typed);
        PressKey(dialog->USERBLOCK, Qt::Key_Down);
        PressKey(dialog->USERBLOCK, Qt::Key_Down);
        EnterText(dialog->USERBLOCK, TextEntryWay::Pasted, pasted);
        shown = dialog->USERBLOCK->toPlainText();
        dialog->F3OK->click();
    });
    const QString path = SavedWithInformation(QStringLiteral("pumps.K730Proj"));

    const QStringList lines = shown.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), ProjectInfoLineCount);
    EXPECT_EQ(lines[0], typed.left(ProjectInfoLineLength));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines.mid(2, 2).join(QLatin1Char(' ')), pasted);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), ProjectInfoLineLength) << line.toStdString();

    CurrentProjectName.clear();
    ProjectInfoLines = {};
    ScopedOpenFileAnswerer open;
    open.answer(path);
    ASSERT_TRUE(commands.OpenProject());
    for (int i = 0; i < ProjectInfoLineCount; ++i)
        EXPECT_EQ(ProjectInfoLines[size_t(i)].LINE, lines[i]) << i;
    QString reopened;
    WhenModal<TUserInformation>([&](TUserInformation *dialog) {
        reopened = dialog->USERBLOCK->toPlainText();
        dialog->ESCCANCEL->click();
    });
    // The dialog is shown again after the open so that the reopened memo can be compared with what
    // was shown before the save.
    EditProjectInformation();
    EXPECT_EQ(reopened, shown);
    CurrentProjectName.clear();
    ProjectInfoLines = {};
}

// Twenty information lines of exactly 80 characters, blanks at their ends and characters of
// Windows-1252 among them, pass the dialog, the file and the reader unchanged: saved again
// after reopening, the file is the same byte for byte.
TEST_F(MainCommandsTest, TwentyFullInformationLinesComeBackByteForByte)
{
    ScopedProjectInformationDialog lent;
    // Both saves must write the same date, or the byte-for-byte check would fail when the day
    // changes between them.
    const FileDateSource previousDate = SetFileDateSource([] { return QDate(2026, 3, 14); });
    CurrentProjectName = QStringLiteral("Kl\u00E4ranlage Nord");
    CurrentUserName = QStringLiteral("J. M\u00FCller");
    std::array<QString, ProjectInfoLineCount> full;
    for (int i = 0; i < ProjectInfoLineCount; ++i) {
        // Odd lines start with two blanks. Each text is filled out with a letter of its own, cut
        // two short of ProjectInfoLineLength and ended with two blanks, so every line is exactly
        // ProjectInfoLineLength long with blanks at both ends.
        const QString text = QStringLiteral("%1Line %2: caf\u00E9 \u20AC ").arg(i % 2 ? QStringLiteral("  ") : QString()).arg(i + 1);
        full[size_t(i)] = (text + QString(ProjectInfoLineLength, QChar(u'a' + i))).left(ProjectInfoLineLength - 2)
                          + QStringLiteral("  ");
        ProjectInfoLines[size_t(i)].LINE = full[size_t(i)];
    }
    const auto saveThroughTheDialog = [&](const QString &name) {
        WhenModal<TUserInformation>([&](TUserInformation *dialog) {
            QStringList expected(full.begin(), full.end());
            EXPECT_EQ(dialog->USERBLOCK->toPlainText(), expected.join(QLatin1Char('\n')));
            dialog->F3OK->click();
        });
        return ReadFileBytes(SavedWithInformation(name));
    };
    const QByteArray first = saveThroughTheDialog(QStringLiteral("first.K730Proj"));
    QByteArray section = "[INFO]\r\n";
    for (const QString &line : full)
        section += ToWin1252(line) + "\r\n";
    // The file ends with the [INFO] section, one CR LF per line, and then one empty line.
    EXPECT_TRUE(first.endsWith(section + "\r\n"));

    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines = {};
    ScopedOpenFileAnswerer open;
    open.answer(FilePath(QStringLiteral("first.K730Proj")));
    ASSERT_TRUE(commands.OpenProject());
    for (int i = 0; i < ProjectInfoLineCount; ++i)
        EXPECT_EQ(ProjectInfoLines[size_t(i)].LINE, full[size_t(i)]) << i;
    // Saved again after the reopen, the file must equal the first one byte for byte.
    EXPECT_EQ(saveThroughTheDialog(QStringLiteral("second.K730Proj")), first);

    SetFileDateSource(previousDate);
    CurrentProjectName.clear();
    CurrentUserName.clear();
    ProjectInfoLines = {};
}

TEST_F(MainCommandsTest, OpenBackupLoadsWithoutAFileName)
{
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(21));
    // The backup is saved with 21 and the value then set to 5, so the 21 after the open can only
    // come from the backup.
    const QString backup = SavedProject("BACKUP.K7B.K730Proj");
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(5));
    CurrentFileName = FilePath("current.K730Proj");
    ProjectModified = false;

    ScopedOpenFileAnswerer open;
    open.answer(backup);
    answers.answer(MessageButton::No); // download?
    EXPECT_TRUE(commands.LoadBackupfile1Click());
    EXPECT_EQ(open.requests()[0].caption, QStringLiteral("Open K730 Backup File"));
    EXPECT_EQ(Program(accel), Currency::fromDouble(21));
    // The backup does not become the current file; the name is cleared, not kept as
    // "current.K730Proj".
    EXPECT_TRUE(CurrentFileName.isEmpty());
    EXPECT_EQ(answers.texts().last(),
              QStringLiteral("Would you like to download the backup parameters to the K730?"));
}

TEST_F(MainCommandsTest, RecentDocumentsKeepTheTenNewest)
{
    QStringList paths;
    // Eleven files are added; only MaxRecentItems stay, newest first, so p10 is on top, p1 is last
    // and p0 has gone.
    for (int i = 0; i < 11; ++i) {
        paths << FilePath(QStringLiteral("p%1.K730Proj").arg(i));
        WriteText(paths.last(), {"x"});
        commands.AddRecentDocument(paths.last());
    }
    commands.AddRecentDocument(FilePath("missing.K730Proj")); // not there: not added
    const TRecentGroup &documents = commands.recentDocuments().recentDocuments();
    ASSERT_EQ(documents.size(), MaxRecentItems);
    EXPECT_EQ(documents.first().path, paths[10]);
    EXPECT_EQ(documents.last().path, paths[1]);
    EXPECT_EQ(documents.first().caption(), QStringLiteral("p10.K730Proj"));
    // All the files are in one folder, so the recent paths hold one entry.
    ASSERT_EQ(commands.recentDocuments().recentPaths().size(), 1);

    // Again: to the top, no second item (case does not count).
    commands.AddRecentDocument(paths[5]);
    EXPECT_EQ(documents.size(), MaxRecentItems);
    EXPECT_EQ(documents.first().path, paths[5]);
}

TEST_F(MainCommandsTest, RecentDocumentsFileLayout)
{
    TRecentDocumentsController recent;
    recent.Add("/data/a.K730Proj");
    recent.Add("/data/b.K730Proj");
    // Index 1 is the older "a.K730Proj", since the newest entry takes index 0.
    recent.SetPinned(1, true);
    const QString ini = FilePath(RecentDocumentsIniName);
    ASSERT_TRUE(recent.SaveToIniFile(ini));
    // Each section gives Count, then for each index its path and its pinned flag; the folder
    // "/data" is kept once in the path section.
    EXPECT_EQ(ReadText(ini), QStringLiteral("[RecentDocuments]\r\nCount=2\r\n0=/data/b.K730Proj\r\n0Pinned=0\r\n"
                                            "1=/data/a.K730Proj\r\n1Pinned=1\r\n\r\n"
                                            "[RecentPaths]\r\nCount=1\r\n0=/data\r\n0Pinned=0\r\n"));

    TRecentDocumentsController loaded;
    loaded.LoadFromIniFile(ini);
    ASSERT_EQ(loaded.recentDocuments().size(), 2);
    EXPECT_EQ(loaded.recentDocuments()[0].path, QStringLiteral("/data/b.K730Proj"));
    EXPECT_TRUE(loaded.recentDocuments()[1].pinned);
    const QString again = FilePath("again.ini");
    ASSERT_TRUE(loaded.SaveToIniFile(again));
    // A file that is read and saved again comes out the same.
    EXPECT_EQ(ReadText(again), ReadText(ini));

    // The program's file lives in the per-user data folder.
    EXPECT_TRUE(RecentDocumentsFileName().endsWith(QStringLiteral("/K730DESK_RecentDocuments.ini")));
    // The check holds only when ProgramFolder is not empty.
    EXPECT_FALSE(RecentDocumentsFileName().startsWith(ProgramFolder + u'/') && !ProgramFolder.isEmpty());
}

TEST_F(MainCommandsTest, AMissingRecentFileIsReported)
{
    const QString gone = FilePath("gone.K730Proj");
    EXPECT_FALSE(commands.OpenFile(gone));
    EXPECT_EQ(answers.texts(), QStringList{"The file you are trying to load does not exist!"});
}

TEST_F(MainCommandsTest, EachFileDialogListsTheFilesOfItsKind)
{
    // Each dialog below lists its own extensions, "g.k730proj" shows that case is not counted, and
    // "d.K730CPB", "e.K7M" and "f.txt" are listed by none of them.
    const QStringList present{"a.K730Proj", "b.K730PLC", "c.K7B", "d.K730CPB", "e.K7M", "f.txt", "g.k730proj"};
    for (const QString &name : present)
        WriteText(FilePath(name), {"x"});
    RememberDialogFolder(files.path());
    // The drive is started and put online before the dialogs are tried, and every question is
    // answered No.
    StartDrive(Transport::Tcp);
    GoOnline();
    answers.answerWith([](const MessageRequest &) { return MessageButton::No; });
    ExpectFileDialogListings(files.path(),
                             {
                                 {"Open", [this] { commands.LoadDrivefile1Click(); },
                                  {"a.K730Proj", "b.K730PLC", "g.k730proj"}},
                                 {"Open backup", [this] { commands.LoadBackupfile1Click(); }, {"c.K7B"}},
                                 {"Open PLC Project", [this] { commands.dxBarLargeButton8Click(); }, {"b.K730PLC"}},
                                 {"Compare file", [this] { commands.CompareFiletodrive1Click(); },
                                  {"a.K730Proj", "g.k730proj"}},
                                 {"Save As...", [this] { commands.SaveProjectAs(); }, {"a.K730Proj", "g.k730proj"}},
                                 {"Backup", [this] { commands.BackupDriveToFile(); }, {"c.K7B"}},
                             });
}

// Over a file that is there, a save asks its own question once: the file dialog asks none.
TEST_F(MainCommandsTest, ASaveOverAFileThereAsksItsOwnQuestionOnce)
{
    StartDrive(Transport::Tcp);
    GoOnline();
    // Save As names the full path in its question, while the backup asks "File Already Exists!,
    // Overwrite" without a path.
    ExpectSaveQuestions(files.path(),
                        {
                            {"Save As...", [this] { commands.SaveProjectAs(); }, "pump.K730Proj", "pump.K730Proj",
                             {FilePath("pump.K730Proj") + " already exists!\rDo you want to replace it?"}},
                            {"Backup", [this] { commands.BackupDriveToFile(); }, "BACKUP.K7B", "BACKUP.K7B",
                             {"File Already Exists!, Overwrite"}},
                        });
}
