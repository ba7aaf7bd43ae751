// The editor's file commands through its ribbon: New, Open, Open PLC Backup, Save, Save as,
// the recent files in the settings store, and the question before an unsaved program is
// dropped. Every question, file dialog and the information dialog is answered by the test.

#include "PlcEditorFixture.h"

#include "FILEPLC.h"
#include "FileDialogListing.h"
#include "KeyInput.h"
#include "LinkView.h"
#include "ModalHelper.h"
#include "PlcDriveCommands.h"
#include "PlcFileCommands.h"
#include "Ribbon.h"
#include "SaveFileDialog.h"
#include "Userinfo_PLC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <deque>
#include <functional>
#include <map>

using namespace Plc;

namespace {

// Each of these is matched as the start of a message's text, not the whole text.
const QString SaveQuestion = QStringLiteral("Save K730 PLC Logic?");
const QString InfoQuestion = QStringLiteral("Would you like to change or view the project information");
const QString ExtensionWarning = QStringLiteral("The Extension specified does not match");

class PlcFileCommandsTest : public PlcEditorTest {
protected:
    // Logging is routed into logged, and every message the editor asks is answered through reply.
    void SetUp() override
    {
        PlcEditorTest::SetUp();
        TLinkServices logging;
        logging.logActivity = [this](const QString &text) { logged << text; };
        // The services in place before are returned and kept, so that TearDown can put them back.
        m_linkServices = InstallLinkServices(std::move(logging));
        answers.answerWith([this](const MessageRequest &request) { return reply(request); });
    }
    void TearDown() override
    {
        InstallLinkServices(m_linkServices);
        PlcEditorTest::TearDown();
    }

    // Answers queued by the start of a question; the information question is answered No
    // and anything else with its default unless a test queued an answer.
    MessageButton reply(const MessageRequest &request)
    {
        // The map is walked in key order; the first start that matches and still has queued
        // answers gives its oldest, and each queued answer is used once.
        for (auto &[start, queue] : replies) {
            if (request.text.startsWith(start) && !queue.empty()) {
                const MessageButton button = queue.front();
                queue.pop_front();
                return button;
            }
        }
        // Left to its default, the project information question would open the information dialog
        // on every save; No keeps saves free of it.
        if (request.text.startsWith(InfoQuestion))
            return MessageButton::No;
        return DefaultButtonOf(request);
    }
    // Answers for the same start queue in order, so a test can queue several for one question.
    void reply(const QString &start, MessageButton button) { replies[start].push_back(button); }
    int shown(const QString &start) const
    {
        int count = 0;
        for (const QString &text : answers.texts())
            count += text.startsWith(start);
        return count;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QByteArray Bytes(const QString &fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened reads as empty bytes, so comparisons treat it like an empty
        // file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A file holding `ladder` and, when given, project sections.
    static void WriteProgram(const QString &fileName, const PlcLadderCells &ladder,
                             const PlcProjectSections *sections = nullptr)
    {
        ASSERT_TRUE(WritePlcFile(fileName, ladder, sections, nullptr));
    }
    // Rung 1 gets an input contact with number 2 and the given symbol in column 1, a horizontal
    // line in column 2, and timer 4 named "Delay" in the output column; rung 6 gets a second
    // output cell.
    static PlcLadderCells SmallProgram(const QString &inputSymbol = QStringLiteral("Start"))
    {
        PlcLadderCells ladder = EmptyLadder();
        PlcCell &input = ladder[0][1];
        input[0] = 0x10;
        input[1] = 2;
        SetCellSymbol(input, inputSymbol);
        ladder[0][2][0] = Shape::Horizontal;
        PlcCell &timer = ladder[0][7];
        timer[0] = Output::Timer;
        timer[1] = 4;
        timer[2] = 0x11;
        SetCellSymbol(timer, QStringLiteral("Delay"));
        ladder[5][7][0] = 0x40;
        ladder[5][7][1] = 9;
        return ladder;
    }
    // Finds the ribbon command by its caption; a missing or disabled command fails the test, and
    // the ASSERT returns only from this helper.
    void trigger(const QString &caption)
    {
        QAction *action = editor->command(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
        action->trigger();
        // Events are processed so that the command's effects have taken place before the test
        // reads the state.
        QApplication::processEvents();
    }
    void openFile(const QString &fileName)
    {
        // The open dialog shown next returns this path.
        opens.answer(fileName);
        trigger(QStringLiteral("Open... "));
    }
    // Marks the program changed the way an edit does.
    void edit()
    {
        // put writes the cell only, so the modified flag is set by hand; the symbol "Edited" is
        // what later checks look for in saved bytes.
        put(40, 1, 0x10, 6, QStringLiteral("Edited"));
        VarPlc.PlcModified = true;
    }
    QStringList recentInStore() const
    {
        QStringList entries;
        for (int i = 1; i <= RecentFileCount; ++i) {
            const QString value = settingsValue(QStringLiteral("PHIS"), QStringLiteral("P%1").arg(i));
            // The "<missing>" that settingsValue gives for an absent key is turned into an empty
            // string, so absent and blank entries compare alike.
            entries << (value == QLatin1String("<missing>") ? QString() : value);
        }
        return entries;
    }
    QStringList recentItems() const
    {
        QStringList items;
        // A hidden item reads as empty, giving one entry per item in the ribbon's order.
        for (QAction *item : editor->HIS)
            items << (item->isVisible() ? item->text() : QString());
        return items;
    }

    // Queued answers by the start of a question's text; see reply.
    std::map<QString, std::deque<MessageButton>> replies;
    // Dialog answerers for the save and open file dialogs; a dialog with no queued answer comes
    // back without a file.
    ScopedSaveFileAnswerer saves;
    ScopedOpenFileAnswerer opens;
    QStringList logged;

private:
    // The link services in place before SetUp, put back by TearDown.
    TLinkServices m_linkServices;
};

// The opened file fills the cells, both symbol tables, the block usage, the project information
// and the file name, leaves the program unmodified with the cursor at 1,1, and becomes the first
// recent entry.
TEST_F(PlcFileCommandsTest, OpenPutsTheWholeFileIntoTheEditor)
{
    const PlcProjectSections sections{QStringLiteral("Mixer"), QStringLiteral("A. Engineer"),
                                      {QStringLiteral("Line one"), QStringLiteral("Line two")}};
    WriteProgram(path("mixer.K730PLC"), SmallProgram(), &sections);
    Show();
    openFile(path("mixer.K730PLC"));

    EXPECT_EQ(opens.requests().value(0).caption, QStringLiteral("Open K730 PLC File"));
    EXPECT_EQ(opens.requests().value(0).filter, QStringLiteral("K730 PLC Files (*.K730PLC)"));
    EXPECT_EQ(code(1, 1), 0x10);
    EXPECT_EQ(CellSymbol(cell(1, 7)), QStringLiteral("Delay"));
    EXPECT_EQ(editor->grid().picture(1, 7), Picture::TimerInactive);
    EXPECT_EQ(VarPlc.PlcContactSymbols[ContactRowI][2], QStringLiteral("Start"));
    EXPECT_EQ(VarPlc.PlcOutputSymbols[OutputRowT][4], QStringLiteral("Delay"));
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 4));
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Mixer"));
    EXPECT_EQ(VarPlc.PlcInfoLines[1], QStringLiteral("Line two"));
    EXPECT_EQ(VarPlc.PlcFileName, path("mixer.K730PLC"));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_FALSE(VarPlc.PlcLoading);
    EXPECT_EQ(editor->grid().row(), 1);
    EXPECT_EQ(editor->grid().column(), 1);
    // Eight timers less the one numbered 4 in the file.
    EXPECT_EQ(editor->UsageCounts[size_t(BlockKind::Timer)]->intValue(), 7) << "seven timers left";
    EXPECT_EQ(recentInStore().value(0), path("mixer.K730PLC"));

    // A cancelled dialog changes nothing.
    trigger(QStringLiteral("Open... "));
    EXPECT_EQ(VarPlc.PlcFileName, path("mixer.K730PLC"));
    EXPECT_EQ(code(1, 1), 0x10);
}

TEST_F(PlcFileCommandsTest, AWaitPanelCoversTheGridWhileAFileIsPutIntoIt)
{
    WriteProgram(path("mixer.K730PLC"), SmallProgram());
    Show();
    TPlcDriveCommands &drive = editor->drive();
    // What the panel shows when it appears.
    struct Seen : QObject {
        TPlcDriveCommands *drive = nullptr;
        QStringList shown;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                shown << drive->PanelHideLabel->text() + u'|' + QString::number(drive->TransmissionBar->isHidden()) +
                             QString::number(drive->AbortButtonLoad->isHidden());
            // Returning false lets the Show event go on to the panel.
            return false;
        }
    } seen;
    seen.drive = &drive;
    drive.PanelHide->installEventFilter(&seen);
    ASSERT_TRUE(editor->files().OpenPlcFileByName(path("mixer.K730PLC")));
    // Removed before `seen`, which lives on the stack, goes out of scope.
    drive.PanelHide->removeEventFilter(&seen);
    // A single Show: the panel appeared once, with both progress widgets hidden.
    EXPECT_EQ(seen.shown, QStringList{QStringLiteral("Please wait transferring file to PLC program logic...|11")});
    EXPECT_TRUE(drive.PanelHide->isHidden());
    EXPECT_FALSE(drive.TransmissionBar->isHidden()) << "the transfers' panel has its progress again";
    EXPECT_FALSE(drive.AbortButtonLoad->isHidden());
}

TEST_F(PlcFileCommandsTest, AFileThatFailsToLoadChangesNothing)
{
    const PlcProjectSections sections{QStringLiteral("Kept"), {}, {QStringLiteral("kept line")}};
    WriteProgram(path("good.K730PLC"), SmallProgram(), &sections);
    QByteArray bad = Bytes(path("good.K730PLC"));
    // A bad cell line late in the file, after rungs that the reader already took.
    const qsizetype rung60 = [&] {
        qsizetype at = -1;
        for (int r = 0; r < 60; ++r)
            at = bad.indexOf("[RUNG START]", at + 1);
        return at;
    }();
    // "[RUNG START]" is 12 characters and "\r\n" two more, so the offset 14 puts the new cell line
    // just after that header, with 59 rungs already read before it.
    bad.insert(rung60 + 14, "3,16,9,0,0,0,0,0,0,0,0,0,0,0,0,;\r\n");
    QFile file(path("bad.K730PLC"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad);
    file.close();

    Show();
    openFile(path("good.K730PLC"));
    edit();
    // A snapshot of the edited program; each failed open below must leave all of it as it is.
    const PlcLadderCells ladder = VarPlc.PlcLadder;
    const SymbolTable contacts = VarPlc.PlcContactSymbols, outputs = VarPlc.PlcOutputSymbols;
    const BlockUsage usage = VarPlc.PlcBlockUsage;
    const QStringList recent = recentInStore();
    answers.clear();

    struct Case {
        const char *what;
        std::function<void()> open;
    } cases[] = {
        {"Open", [&] { openFile(path("bad.K730PLC")); }},
        {"Open PLC Backup", [&] {
             opens.answer(path("bad.K730PLC"));
             trigger(QStringLiteral("Open PLC Backup"));
         }},
        {"by name", [&] { EXPECT_FALSE(editor->files().OpenPlcFileByName(path("bad.K730PLC"))); }},
        {"a missing file", [&] { openFile(path("none.K730PLC")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        // Each attempt answers No to the save question, so the editor goes on to read the file and
        // must still keep the program, and its modified flag, when the read fails.
        reply(SaveQuestion, MessageButton::No);
        c.open();
        // The missing file is told with the file error message; the others with the range message
        // of the bad cell line.
        const bool missing = QLatin1String(c.what) == QLatin1String("a missing file");
        EXPECT_EQ(shown(missing ? QStringLiteral("FILE ERROR!") : QStringLiteral("Cell input number of range!")), 1);
        EXPECT_EQ(VarPlc.PlcLadder, ladder);
        EXPECT_EQ(VarPlc.PlcContactSymbols, contacts);
        EXPECT_EQ(VarPlc.PlcOutputSymbols, outputs);
        EXPECT_EQ(VarPlc.PlcBlockUsage, usage);
        EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Kept"));
        EXPECT_EQ(VarPlc.PlcInfoLines[0], QStringLiteral("kept line"));
        EXPECT_EQ(VarPlc.PlcFileName, path("good.K730PLC"));
        EXPECT_TRUE(VarPlc.PlcModified);
        EXPECT_EQ(recentInStore(), recent);
    }
}

// Save as writes the chosen name with the .K730PLC extension put on, and warns whenever a given
// extension differed, including one that differs only in case.
TEST_F(PlcFileCommandsTest, SaveAsForcesTheExtensionAndSaysSo)
{
    // A folder with a dot in its name, so that the dot is not taken for the file's extension.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("dotted.folder"));
    const struct {
        const char *chosen;
        const char *written;
        bool warned;
    } cases[] = {
        {"plain", "plain.K730PLC", false},
        {"right.K730PLC", "right.K730PLC", false},
        {"other.txt", "other.K730PLC", true},
        {"lower.k730plc", "lower.K730PLC", true},
        {"backup.K730CPB", "backup.K730PLC", true},
        {"trailing.", "trailing.K730PLC", true},
        {"dotted.folder/name", "dotted.folder/name.K730PLC", false},
    };
    Show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        answers.clear();
        saves.answer(path(QString::fromLatin1(c.chosen)));
        trigger(QStringLiteral("Save as..."));
        EXPECT_EQ(shown(ExtensionWarning), c.warned ? 1 : 0);
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(c.written))));
        EXPECT_EQ(VarPlc.PlcFileName, path(QString::fromLatin1(c.written)));
        // The log line names the file as written, with its forced extension.
        EXPECT_EQ(logged.last(), QStringLiteral("Save PLC File: ") + path(QString::fromLatin1(c.written)));
    }
    EXPECT_EQ(saves.requests().value(0).caption, QStringLiteral("Save K730 PLC File"));
    EXPECT_EQ(saves.requests().value(0).filter, QStringLiteral("K730 PLC Files (*.K730PLC)"));
    // The name typed with .txt never makes a file of its own.
    EXPECT_FALSE(QFileInfo::exists(path("other.txt")));
}

// The proposal is the file name when there is one; otherwise the project name with "/" and ":"
// turned into "_", so "../plant/Line:4" becomes ".._plant_Line_4"; a blank project or ".." falls
// back to the default name.
TEST_F(PlcFileCommandsTest, SuggestedNames)
{
    const struct {
        const char *file, *project, *proposal;
    } names[] = {
        {"", "", "K730PROJECT.K730PLC"},
        {"", "Line 4", "Line 4"},
        {"", "  ", "K730PROJECT.K730PLC"},
        {"", "../plant/Line:4", ".._plant_Line_4"},
        {"", "..", "K730PROJECT.K730PLC"},
        {"/data/mixer.K730CPB", "Line 4", "/data/mixer.K730CPB"},
    };
    for (const auto &n : names)
        EXPECT_EQ(PlcSaveAsProposal(QString::fromLatin1(n.file), QString::fromLatin1(n.project)),
                  QString::fromLatin1(n.proposal))
            << n.project;

    // Save with no file yet runs Save as with the proposal in the documents folder.
    Show();
    // With no file name, Save opens Save as, proposing an absolute path that ends in the default
    // name.
    trigger(QStringLiteral("Save"));
    ASSERT_EQ(saves.requests().size(), 1);
    EXPECT_EQ(QFileInfo(saves.requests()[0].suggestedPath).fileName(), QStringLiteral("K730PROJECT.K730PLC"));
    EXPECT_TRUE(QFileInfo(saves.requests()[0].suggestedPath).isAbsolute());
    VarPlc.PlcProjectName = QStringLiteral("Line 4");
    trigger(QStringLiteral("Save"));
    // The project name is proposed as it is, with no extension put on.
    EXPECT_EQ(QFileInfo(saves.requests()[1].suggestedPath).fileName(), QStringLiteral("Line 4"));
    // A file name whose file is gone: Save as again, proposing that name.
    VarPlc.PlcFileName = path("gone.K730PLC");
    trigger(QStringLiteral("Save"));
    EXPECT_EQ(saves.requests()[2].suggestedPath, path("gone.K730PLC"));
    // None of the three dialogs was given an answer, so nothing was saved and nothing logged.
    EXPECT_TRUE(logged.isEmpty());
}

// Saving as over an existing file asks with a warning; No leaves the file, the name and the recent
// list untouched and the program modified, Yes writes it and takes the name.
TEST_F(PlcFileCommandsTest, ReplacingAFileIsAsked)
{
    WriteProgram(path("old.K730PLC"), SmallProgram(QStringLiteral("Old")));
    const QByteArray before = Bytes(path("old.K730PLC"));
    Show();
    edit();

    // Queued under the start of that question, which begins with the full path.
    reply(QStringLiteral("%1 already exists!").arg(path("old.K730PLC")), MessageButton::No);
    saves.answer(path("old.K730PLC"));
    trigger(QStringLiteral("Save as..."));
    // The two sentences of the question are parted by "\r".
    ASSERT_EQ(shown(path("old.K730PLC") + QStringLiteral(" already exists!\rDo you want to replace it?")), 1);
    EXPECT_EQ(answers.requests().last().kind, MessageKind::Warning);
    EXPECT_EQ(Bytes(path("old.K730PLC")), before);
    EXPECT_TRUE(VarPlc.PlcFileName.isEmpty());
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_EQ(recentInStore().value(0), QString());

    reply(QStringLiteral("%1 already exists!").arg(path("old.K730PLC")), MessageButton::Yes);
    saves.answer(path("old.K730PLC"));
    trigger(QStringLiteral("Save as..."));
    EXPECT_NE(Bytes(path("old.K730PLC")), before);
    // The edit's symbol ends with ";" in the written cell line.
    EXPECT_TRUE(Bytes(path("old.K730PLC")).contains("Edited;"));
    EXPECT_EQ(VarPlc.PlcFileName, path("old.K730PLC"));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_EQ(recentInStore().value(0), path("old.K730PLC"));
}

// Opening c, b, a and a again stores a, a, b, c, newest first: the store keeps the repeat, and the
// ribbon shows it once, blanking the second item.
TEST_F(PlcFileCommandsTest, RecentFilesInTheSettingsStore)
{
    for (const char *name : {"a", "b", "c", "d"})
        WriteProgram(path(QLatin1String(name) + ".K730PLC"), SmallProgram(QString::fromLatin1(name)));
    const auto file = [this](const char *name) { return path(QLatin1String(name) + ".K730PLC"); };
    Show();
    for (const char *name : {"c", "b", "a", "a"})
        openFile(file(name));
    // The same file twice: shown once, as item 1; the store keeps both entries.
    EXPECT_EQ(recentInStore(), (QStringList{file("a"), file("a"), file("b"), file("c")}));
    EXPECT_EQ(recentItems(), (QStringList{file("a"), QString(), file("b"), file("c")}));
    // The blanked repeat moves on as it is.
    openFile(file("d"));
    // Opening d shifts the shown list, blank and all: d goes first and c, the oldest, drops out.
    EXPECT_EQ(recentInStore(), (QStringList{file("d"), file("a"), QString(), file("b")}));
    EXPECT_EQ(recentItems(), (QStringList{file("d"), file("a"), QString(), file("b")}));

    // Reopening an item opens it without moving the list.
    editor->HIS[3]->trigger();
    EXPECT_EQ(VarPlc.PlcFileName, file("b"));
    EXPECT_EQ(CellSymbol(cell(1, 1)), QStringLiteral("b"));
    EXPECT_EQ(recentInStore(), (QStringList{file("d"), file("a"), QString(), file("b")}));

    // Shown again: read back from the store.
    editor->close();
    // The copy in memory is emptied, so that the list shown can only come from the store.
    VarPlc.PlcRecentFiles = {};
    Show();
    EXPECT_EQ(recentItems(), (QStringList{file("d"), file("a"), QString(), file("b")}));
}

// A missing file and an entry starting with "*" show as blank items; an item whose file is deleted
// later says so when triggered, without the save question and without changing the program or its
// stored entry.
TEST_F(PlcFileCommandsTest, RecentFilesThatAreMissing)
{
    WriteProgram(path("here.K730PLC"), SmallProgram());
    WriteProgram(path("later.K730PLC"), SmallProgram());
    storeSetting("PHIS", "P1", path("gone.K730PLC"));
    storeSetting("PHIS", "P2", path("here.K730PLC"));
    storeSetting("PHIS", "P3", "*" + path("here.K730PLC"));
    storeSetting("PHIS", "P4", path("later.K730PLC"));
    Show();
    EXPECT_EQ(recentItems(), (QStringList{QString(), path("here.K730PLC"), QString(), path("later.K730PLC")}));

    // Deleted after the list was shown: said so, and nothing else happens.
    ASSERT_TRUE(QFile::remove(path("later.K730PLC")));
    edit();
    const PlcLadderCells ladder = VarPlc.PlcLadder;
    editor->HIS[3]->trigger();
    EXPECT_EQ(shown(QStringLiteral("File does not exist!")), 1);
    EXPECT_EQ(answers.requests().last().kind, MessageKind::Error);
    EXPECT_EQ(shown(SaveQuestion), 0);
    EXPECT_EQ(VarPlc.PlcLadder, ladder);
    EXPECT_EQ(settingsValue("PHIS", "P4"), path("later.K730PLC"));
}

// Each recent item shows what tells its file from the others, within the room the ribbon
// keeps for it (the ribbon shortens it no further); the whole path is its hint. Read from the
// settings store as the editor shows, as after a restart.
TEST_F(PlcFileCommandsTest, RecentFilesOfLikeNamesReadApart)
{
    const QString longName = QStringLiteral("Conveyor line %1 of the bottling plant, the north hall");
    const struct {
        const char *what;
        QStringList files;    // in the order of the list, the newest first
        QStringList captions; // empty: each shortened to its start, its end and what differs
        QStringList differs;  // what each shortened caption shows of where its name differs
    } cases[] = {
        {"names alike but for a suffix",
         {"pump_logic.K730PLC", "pump_logic_v2.K730PLC", "pump_logic_v3.K730PLC"},
         {"pump_logic", "pump_logic_v2", "pump_logic_v3"},
         {}},
        {"long names alike but for their middle",
         {longName.arg(3) + ".K730PLC", longName.arg(4) + ".K730PLC", longName.arg(5) + ".K730PLC"},
         {},
         {"3", "4", "5"}},
        {"long names alike but for their end",
         {longName.arg(3) + " 1.K730PLC", longName.arg(3) + " 2.K730PLC"},
         {},
         {"1", "2"}},
        {"one name in two folders", {"north/mixer.K730PLC", "south/mixer.K730PLC"}, {"north/mixer", "south/mixer"}, {}},
        {"a project and a backup of one name", {"pump.K730PLC", "pump.K730CPB"}, {"pump", "pump.K730CPB"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList paths;
        // All RecentFileCount entries are written, blanks included, so that no entry from an
        // earlier case remains.
        for (int i = 0; i < RecentFileCount; ++i) {
            const QString file = i < c.files.size() ? path(c.files[i]) : QString();
            if (!file.isEmpty()) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
                WriteProgram(file, SmallProgram());
                paths << file;
            }
            storeSetting("PHIS", QStringLiteral("P%1").arg(i + 1), file);
        }
        // The editor is made anew and the copy in memory emptied, so the captions come from the
        // store as after a restart.
        editor.reset();
        VarPlc.PlcRecentFiles = {};
        Show();
        QStringList captions;
        for (int i = 0; i < paths.size(); ++i) {
            QAction *item = editor->HIS[size_t(i)];
            const QList<QToolButton *> buttons = editor->Ribbon->buttonsOf(item);
            ASSERT_EQ(buttons.size(), 1);
            const QToolButton *button = buttons.first();
            ASSERT_TRUE(button->isVisible()) << paths[i].toStdString();
            const QString caption = RibbonCaption(button->text());
            // The ribbon showed the item's icon text unchanged, so any shortening seen is the
            // editor's own.
            EXPECT_EQ(button->text(), item->iconText()) << "shortened by the ribbon: " << caption.toStdString();
            // At least its size hint wide, so the caption is not cut.
            EXPECT_GE(button->width(), button->sizeHint().width()) << caption.toStdString();
            EXPECT_EQ(item->toolTip(), paths[i]);
            if (c.captions.isEmpty()) {
                const QString name = QFileInfo(paths[i]).completeBaseName();
                // U+2026 is the ellipsis; the caption holds one, and the file's base name starts
                // with what stands before it and ends with what stands after.
                EXPECT_TRUE(caption.contains(QChar(0x2026)) && name.startsWith(caption.section(QChar(0x2026), 0, 0))
                            && name.endsWith(caption.section(QChar(0x2026), -1)))
                    << caption.toStdString() << " for " << name.toStdString();
                EXPECT_TRUE(caption.contains(c.differs.value(i))) << caption.toStdString();
            }
            captions << caption;
        }
        if (!c.captions.isEmpty()) {
            EXPECT_EQ(captions, c.captions);
        }
        // No later caption is the same as this one, so every caption reads apart from the others.
        for (int i = 0; i < captions.size(); ++i)
            EXPECT_EQ(captions.lastIndexOf(captions[i]), i) << captions[i].toStdString() << " reads like another";
    }
}

// Files opened one after the other show apart at once and after the editor is made anew.
TEST_F(PlcFileCommandsTest, RecentFilesOpenedReadApartAlsoAfterARestart)
{
    const QStringList names{"pump_logic.K730PLC", "pump_logic_v2.K730PLC", "pump_logic_v3.K730PLC"};
    for (const QString &name : names)
        WriteProgram(path(name), SmallProgram());
    Show();
    for (const QString &name : names)
        openFile(path(name));
    const auto captions = [this] {
        QStringList shown;
        for (QAction *item : editor->HIS) {
            if (item->isVisible())
                shown << RibbonCaption(editor->Ribbon->buttonsOf(item).value(0)->text());
        }
        return shown;
    };
    // Opened in the order v1, v2, v3, they show newest first.
    const QStringList expected{"pump_logic_v3", "pump_logic_v2", "pump_logic"};
    EXPECT_EQ(captions(), expected);
    editor->close();
    editor.reset();
    VarPlc.PlcRecentFiles = {};
    Show();
    EXPECT_EQ(captions(), expected);
}

// A backup opened through its own command is saved back into itself without a dialog, and no
// .K730PLC copy is made.
TEST_F(PlcFileCommandsTest, SaveAfterOpeningABackupWritesTheBackup)
{
    WriteProgram(path("drive.K730CPB"), SmallProgram());
    Show();
    opens.answer(path("drive.K730CPB"));
    trigger(QStringLiteral("Open PLC Backup"));
    EXPECT_EQ(opens.requests().value(0).caption, QStringLiteral("Open K730 PLC Backup Files File"));
    EXPECT_EQ(opens.requests().value(0).filter, QStringLiteral("K730 PLC Backup Files (*.K730CPB)"));
    EXPECT_EQ(VarPlc.PlcFileName, path("drive.K730CPB"));
    EXPECT_EQ(recentInStore().value(0), path("drive.K730CPB"));

    edit();
    trigger(QStringLiteral("Save"));
    EXPECT_TRUE(saves.requests().isEmpty());
    // The edit's cell line, with its code 0x10 written as 16 and its number 6, and the symbol at
    // its end.
    EXPECT_TRUE(Bytes(path("drive.K730CPB")).contains("1,16,6,0,0,0,0,0,0,0,0,0,0,0,0,Edited;"));
    EXPECT_FALSE(QFileInfo::exists(path("drive.K730PLC")));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_EQ(logged.last(), QStringLiteral("PLC Logic File Saved: ") + path("drive.K730CPB"));
}

// Each answer to the save question is tried with New, Open and opening by name; the editor goes on
// only after No or a save that succeeds.
TEST_F(PlcFileCommandsTest, TheSaveQuestionBeforeAProgramIsDropped)
{
    WriteProgram(path("next.K730PLC"), SmallProgram(QStringLiteral("Next")));
    WriteProgram(path("current.K730PLC"), SmallProgram(QStringLiteral("Current")));
    struct Case {
        const char *what;
        MessageButton answer;
        const char *saveAs;   // the Save as dialog's answer; nullptr: not asked
        bool goesOn;
        bool written;
    } cases[] = {
        {"abort", MessageButton::Abort, nullptr, false, false},
        {"no", MessageButton::No, nullptr, true, false},
        {"yes, saved", MessageButton::Yes, "saved.K730PLC", true, true},
        {"yes, save as cancelled", MessageButton::Yes, "", false, false},
        {"yes, save failed", MessageButton::Yes, "missing/folder.K730PLC", false, false},
    };
    Show();
    for (const Case &c : cases) {
        for (const char *command : {"New", "Open... ", "by name"}) {
            SCOPED_TRACE(std::string(c.what) + " / " + command);
            // With no file name, Yes leads on to the Save as dialog.
            VarPlc.PlcFileName.clear();
            QFile::remove(path("saved.K730PLC"));
            edit();
            answers.clear();
            reply(SaveQuestion, c.answer);
            if (c.saveAs)
                saves.answer(QString::fromLatin1(c.saveAs).isEmpty() ? QString() : path(QString::fromLatin1(c.saveAs)));
            const QString command_ = QString::fromLatin1(command);
            if (command_ == QLatin1String("by name")) {
                EXPECT_EQ(editor->files().OpenPlcFileByName(path("next.K730PLC")), c.goesOn);
            } else if (command_ == QLatin1String("New")) {
                // When the editor goes on, New opens the information dialog, which is cancelled
                // here.
                if (c.goesOn)
                    WhenModal<TUserInformation_PLC>([](TUserInformation_PLC *dialog) { dialog->ESCCANCEL->click(); });
                trigger(command_);
            } else {
                opens.answer(path("next.K730PLC"));
                trigger(command_);
            }
            EXPECT_EQ(shown(SaveQuestion), 1);
            EXPECT_EQ(answers.requests().value(0).buttons,
                      MessageButton::Yes | MessageButton::No | MessageButton::Abort);
            EXPECT_EQ(QFileInfo::exists(path("saved.K730PLC")), c.written);
            EXPECT_EQ(VarPlc.PlcModified, !c.goesOn);
            // Rung 40 is emptied when the program was replaced or cleared, and keeps the edit's
            // code 0x10 when the editor stopped.
            EXPECT_EQ(code(40, 1), c.goesOn ? Empty : 0x10);
            if (QLatin1String(c.saveAs ? c.saveAs : "") == QLatin1String("missing/folder.K730PLC")) {
                EXPECT_EQ(shown(QStringLiteral("FILE ERROR!")), 1);
            }
        }
    }
    // Nothing changed: no question at all.
    answers.clear();
    // With the flag clear, opening goes on without asking.
    VarPlc.PlcModified = false;
    EXPECT_TRUE(editor->files().OpenPlcFileByName(path("current.K730PLC")));
    EXPECT_EQ(shown(SaveQuestion), 0);
}

// A save that cannot write tells the file error as a warning, leaves the program modified and logs
// nothing; Save as into a missing folder also keeps the old name and leaves the recent list alone.
TEST_F(PlcFileCommandsTest, AFailedSaveSaysSoAndStaysModified)
{
    // A folder where the file is: the write cannot replace it.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("taken.K730PLC"));
    Show();
    edit();
    VarPlc.PlcFileName = path("taken.K730PLC");
    trigger(QStringLiteral("Save"));
    EXPECT_EQ(shown(QStringLiteral("FILE ERROR!")), 1);
    EXPECT_EQ(answers.requests().last().kind, MessageKind::Warning);
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_TRUE(logged.isEmpty());
    // The folder in the way is left standing.
    EXPECT_TRUE(QFileInfo(path("taken.K730PLC")).isDir());

    // Save as into a folder that does not exist: the name is not taken on.
    answers.clear();
    saves.answer(path("missing/program.K730PLC"));
    trigger(QStringLiteral("Save as..."));
    EXPECT_EQ(shown(QStringLiteral("FILE ERROR!")), 1);
    EXPECT_EQ(VarPlc.PlcFileName, path("taken.K730PLC"));
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_EQ(recentInStore().value(0), QString());
    EXPECT_TRUE(logged.isEmpty());
}

// New asks for the project information again, then empties every cell, both symbol tables and the
// block usage, keeps the project name, and clears the file name.
TEST_F(PlcFileCommandsTest, NewClearsTheProgramAndItsFileName)
{
    const PlcProjectSections sections{QStringLiteral("Old project"), {}, {QStringLiteral("kept")}};
    WriteProgram(path("old.K730PLC"), SmallProgram(), &sections);
    const QByteArray before = Bytes(path("old.K730PLC"));
    Show();
    openFile(path("old.K730PLC"));
    ASSERT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 4));

    bool dialogShown = false;
    WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
        dialogShown = true;
        EXPECT_EQ(dialog->ProjectName->text(), QStringLiteral("Old project"));
        dialog->ESCCANCEL->click();
    });
    trigger(QStringLiteral("New"));
    EXPECT_TRUE(dialogShown);
    // Every cell as fresh as at start, without the old program's data or symbol bytes.
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = 1; c <= OutputCell; ++c)
            ASSERT_EQ(cell(r, c), EmptyLadder()[0][1]) << r << "/" << c;
    }
    EXPECT_EQ(VarPlc.PlcContactSymbols, SymbolTable{});
    EXPECT_EQ(VarPlc.PlcOutputSymbols, SymbolTable{});
    for (int k = 0; k < BlockKindCount; ++k) {
        EXPECT_EQ(UsedBlockCount(VarPlc.PlcBlockUsage, BlockKind(k)), 0);
        // Element 0 of each kind's usage stays true while the used count is 0.
        EXPECT_TRUE(VarPlc.PlcBlockUsage[size_t(k)][0]);
    }
    EXPECT_EQ(editor->grid().picture(1, 7), Picture::None);
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Old project"));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_TRUE(VarPlc.PlcFileName.isEmpty());

    // Save asks for a name instead of overwriting the program opened before.
    edit();
    trigger(QStringLiteral("Save"));
    EXPECT_EQ(saves.requests().size(), 1);
    // The opened file keeps its bytes because Save went to the dialog.
    EXPECT_EQ(Bytes(path("old.K730PLC")), before);
}

// Saving writes the project information: Yes takes the dialog's texts when accepted, and No, or
// Yes then Cancel, writes the information already held.
TEST_F(PlcFileCommandsTest, TheProjectInformationGoesIntoTheFile)
{
    Show();
    VarPlc.PlcProjectName = QStringLiteral("Held name");
    VarPlc.PlcInfoLines[0] = QStringLiteral("Held line");

    // Yes: the dialog's texts, as accepted.
    reply(InfoQuestion, MessageButton::Yes);
    WhenModal<TUserInformation_PLC>([](TUserInformation_PLC *dialog) {
        dialog->ProjectName->setText(QStringLiteral("Pump station"));
        dialog->username->setText(QStringLiteral("A. Engineer"));
        // The block's text is split into lines, so "Second" is the second info line.
        dialog->USERBLOCK->setPlainText(QStringLiteral("First\nSecond"));
        dialog->F3OK->click();
    });
    saves.answer(path("info.K730PLC"));
    trigger(QStringLiteral("Save as..."));
    PlcFileRead read = ReadPlcFile(path("info.K730PLC"), EmptyLadder());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.info.projectName, QStringLiteral("Pump station"));
    EXPECT_EQ(read.info.userName, QStringLiteral("A. Engineer"));
    EXPECT_EQ(read.info.infoLines[1], QStringLiteral("Second"));
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Pump station"));

    // No: the program's information all the same, so that a save never drops it.
    reply(InfoQuestion, MessageButton::No);
    trigger(QStringLiteral("Save"));
    read = ReadPlcFile(path("info.K730PLC"), EmptyLadder());
    EXPECT_EQ(read.info.projectName, QStringLiteral("Pump station"));
    EXPECT_EQ(read.info.infoLines[0], QStringLiteral("First"));

    // Yes, then Cancel: the program's information unchanged, and in the file.
    reply(InfoQuestion, MessageButton::Yes);
    WhenModal<TUserInformation_PLC>([](TUserInformation_PLC *dialog) {
        dialog->ProjectName->setText(QStringLiteral("Not taken"));
        dialog->ESCCANCEL->click();
    });
    trigger(QStringLiteral("Save"));
    read = ReadPlcFile(path("info.K730PLC"), EmptyLadder());
    EXPECT_EQ(read.info.projectName, QStringLiteral("Pump station"));
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Pump station"));

    // A program without any information writes no project sections.
    VarPlc.PlcProjectName.clear();
    VarPlc.PlcUserName.clear();
    VarPlc.PlcInfoLines = {};
    trigger(QStringLiteral("Save"));
    // The project sections are left out only when every part of the information is empty.
    EXPECT_FALSE(Bytes(path("info.K730PLC")).contains("[PROJECT NAME]"));
}

// Typed text loses only the characters the file cannot hold, while a paste holding any such
// character is refused whole; each refusal is told in a message starting with a quote.
TEST_F(PlcFileCommandsTest, TheProjectInformationKeepsOnlyWhatTheFileHolds)
{
    Show();
    // Typed and pasted into the dialog of the save: what the file cannot hold never gets in.
    reply(InfoQuestion, MessageButton::Yes);
    WhenModal<TUserInformation_PLC>([&](TUserInformation_PLC *dialog) {
        FocusField(dialog->ProjectName);
        EnterText(dialog->ProjectName, TextEntryWay::Typed, QStringLiteral("Pump \u03A9 caf\u00E9"));
        FocusField(dialog->username);
        EnterText(dialog->username, TextEntryWay::Pasted, QStringLiteral("\u00DC. Engineer \u2713"));
        EnterText(dialog->username, TextEntryWay::Pasted, QStringLiteral("\u00DC. Engineer \u20AC"));
        FocusField(dialog->USERBLOCK);
        EnterText(dialog->USERBLOCK, TextEntryWay::Typed, QStringLiteral("Line \u2713 \u00FC"));
        EnterText(dialog->USERBLOCK, TextEntryWay::Pasted, QStringLiteral("\nPasted \u03A9"));
        dialog->F3OK->click();
    });
    saves.answer(path("texts.K730PLC"));
    trigger(QStringLiteral("Save as..."));
    // Four refusals: the omega typed, the check mark pasted, the check mark typed, and the paste
    // with an omega.
    EXPECT_EQ(shown(QStringLiteral("\"")), 4) << "each refusal was told";
    const QByteArray bytes = Bytes(path("texts.K730PLC"));
    // Kept characters go into the file one byte each, "é" as 0xE9, "Ü" as 0xDC and "€" as 0x80,
    // the Windows-1252 bytes; the name keeps its double space where the omega was dropped.
    EXPECT_TRUE(bytes.endsWith("[PROJECT NAME]\r\nPump  caf\xE9\r\n[USER NAME]\r\n\xDC. Engineer \x80\r\n\r\n"
                               "[INFO]\r\nLine  \xFC\r\n"))
        << bytes.right(120).toStdString();
    // No character was swapped for "?" when written.
    EXPECT_FALSE(bytes.contains('?'));

    // Reopened, the project shows what was typed.
    VarPlc.PlcModified = false;
    VarPlc.PlcProjectName.clear();
    openFile(path("texts.K730PLC"));
    EXPECT_EQ(VarPlc.PlcProjectName, QStringLiteral("Pump  caf\u00E9"));
    EXPECT_EQ(VarPlc.PlcUserName, QStringLiteral("\u00DC. Engineer \u20AC"));
    EXPECT_EQ(VarPlc.PlcInfoLines[0], QStringLiteral("Line  \u00FC"));
    // The refused paste brought no second line.
    EXPECT_EQ(VarPlc.PlcInfoLines[1], QString());
}

// A file handed over in PlcFileToOpen before the editor shows is opened at once, both hand-over
// values are cleared, and the file is not added to the recent list.
TEST_F(PlcFileCommandsTest, TheMainWindowsHandOverOpensTheFile)
{
    WriteProgram(path("handed.K730PLC"), SmallProgram(QStringLiteral("Handed")));
    PlcFileToOpen = path("handed.K730PLC");
    Show();
    EXPECT_EQ(CellSymbol(cell(1, 1)), QStringLiteral("Handed"));
    EXPECT_EQ(VarPlc.PlcFileName, path("handed.K730PLC"));
    EXPECT_FALSE(VarPlc.PlcModified);
    EXPECT_FALSE(PlcOpenPending);
    EXPECT_TRUE(PlcFileToOpen.isEmpty());
    // Not put into the recent list.
    EXPECT_EQ(recentInStore().value(0), QString());
}

} // namespace

// The open and save dialogs list only .K730PLC files, in either case of the extension, and the
// backup dialog only .K730CPB files.
TEST_F(PlcFileCommandsTest, EachFileDialogListsTheFilesOfItsKind)
{
    for (const char *name : {"a.K730PLC", "b.K730CPB", "c.K730Proj", "d.txt", "e.k730plc"})
        WriteProgram(path(QString::fromLatin1(name)), SmallProgram());
    Show();
    const auto command = [this](const char *caption) {
        return std::function<void()>([this, caption] { trigger(QString::fromLatin1(caption)); });
    };
    ExpectFileDialogListings(m_dir.path(), {
                                               {"Open", command("Open... "), {"a.K730PLC", "e.k730plc"}},
                                               {"Open PLC Backup", command("Open PLC Backup"), {"b.K730CPB"}},
                                               {"Save as", command("Save as..."), {"a.K730PLC", "e.k730plc"}},
                                           });
}
