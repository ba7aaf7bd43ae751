// Set-up files through the Monitor Panel's Save and Open commands: the extension rule and the
// replace question, what loading applies (and what a refused file leaves alone).

#include "AngularGauge.h"
#include "Default.h"
#include "FileDialogListing.h"
#include "MoniSet.h"
#include "MonitorFixture.h"
#include "SaveDialogQuestions.h"
#include "SaveFileDialog.h"
#include "ScreenFiles.h"
#include "SlidingScale.h"
#include "StripChart.h"

#include <QDir>
#include <QFile>

namespace {

// Fixture for the set-up file tests: each test gets its own temporary folder for the files it
// writes, and a guard timer that runs for the whole test.
class MonitorFilesTest : public MonitorTest {
protected:
    // The guard checks the active modal widget every 5 ms. A Meter Selection dialog showing during
    // any test counts as a failure, and the guard then calls the dialog's BitBtn1Click so the test
    // goes on instead of waiting on the dialog.
    void SetUp() override
    {
        MonitorTest::SetUp();
        // Every path() below lies in this folder, so nothing can be written without it.
        ASSERT_TRUE(m_files.isValid());
        // The Meter Selection dialog must never show while a file applies its kinds.
        m_guard.setInterval(5);
        QObject::connect(&m_guard, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<TSetMoni *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the Meter Selection dialog was shown";
                dialog->BitBtn1Click();
            }
        });
        m_guard.start();
    }
    // An empty name gives the temporary folder itself; the failed-save test lists that folder.
    QString path(const QString &name) const { return m_files.filePath(name); }
    // A file that cannot be opened reads as an empty array, so contains and endsWith checks fail
    // instead of the test stopping.
    static QByteArray Read(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Each line goes out as Latin-1 ending in "\r\n", the same ending the program writes. A failed
    // open ends only this helper, not the calling test.
    static void Write(const QString &fileName, const QStringList &lines)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &line : lines)
            file.write(line.toLatin1() + "\r\n");
    }
    // A set-up file with the signals line and the meter types line.
    QStringList SetupLines(const QString &signalsLine, const QString &metersLine = QString(),
                           const QString &flashLine = QStringLiteral("1870")) const
    {
        QStringList lines{QStringLiteral("[DRIVE TYPE]"), DriveModelNameText(DriveModelCode), QStringLiteral("[FLASH NO.]"),
                          flashLine, QStringLiteral("[MONITOR SIGNALS K730]"), signalsLine};
        // The meter types part is added only when a line is given; the second file in the loading
        // test has none.
        if (!metersLine.isEmpty())
            lines << QStringLiteral("[METER TYPE SETUP]") << metersLine;
        return lines;
    }
    // Queues the file name, clicks Load, and checks that exactly one Open File dialog was asked
    // for.
    void Load(const QString &fileName)
    {
        ScopedOpenFileAnswerer open;
        open.answer(fileName);
        moni->Loadsetup1Click();
        ASSERT_EQ(open.requests().size(), 1);
        EXPECT_EQ(open.requests()[0].caption, QStringLiteral("Open File"));
    }

    // Removed with its files when the fixture is destroyed, so each test starts from an empty
    // folder.
    QTemporaryDir m_files;
    QTimer m_guard;
};

} // namespace

TEST_F(MonitorFilesTest, SavingForcesTheExtensionAndAsksBeforeReplacing)
{
    TMoni &moni = Show();
    ChooseSignal(1, Signal(deiDemoMode1));
    ChooseSignal(4, Signal(deiDcBusVoltage));
    Monitor.MeterKinds = {3, 0, 1, 2};
    {
        ScopedSaveFileAnswerer save;
        // ".txt" is answered, but the file is written as "setup.K7M". The extension is replaced,
        // not appended, and the user is warned once.
        save.answer(path(QStringLiteral("setup.txt")));
        moni.Savesetup1Click();
        ASSERT_EQ(save.requests().size(), 1);
        EXPECT_EQ(save.requests()[0].caption, QStringLiteral("Save K730 Monitor Files"));
        EXPECT_EQ(save.requests()[0].suggestedPath, QStringLiteral("K730PROJECT.K7M"));
    }
    EXPECT_EQ(answers.texts(), QStringList{MonitorExtensionWarning});
    const QByteArray written = Read(path(QStringLiteral("setup.K7M")));
    // Meters without a signal are written as NotUsd. The meter kinds line is written last, so
    // endsWith checks it.
    EXPECT_TRUE(written.contains("Signal 1 : Output Frequency\r\n"));
    EXPECT_TRUE(written.contains("S1=OtpFrq;S2=NotUsd;S3=NotUsd;S4=DcBusVlt;\r\n"));
    EXPECT_TRUE(written.contains("Node 1 : No Network\r\n"));
    EXPECT_TRUE(written.contains("N1= 0;N2= 0;N3= 0;N4= 0;\r\n"));
    EXPECT_TRUE(written.endsWith("M1= 3;M2= 0;M3= 1;M4= 2;\r\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("setup.txt"))));

    // The same name again: "setup" gets no warning, but the file exists.
    for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
        // Cleared so that only this save's replace question is counted.
        answers.clear();
        answers.answer(answer);
        Monitor.MeterKinds[0] = answer == MessageButton::Yes ? 4 : 1;
        ScopedSaveFileAnswerer save;
        save.answer(path(QStringLiteral("setup")));
        moni.Savesetup1Click();
        EXPECT_EQ(answers.texts(), QStringList{ReplaceQuestionText(path(QStringLiteral("setup.K7M")))});
        EXPECT_TRUE(Read(path(QStringLiteral("setup.K7M"))).endsWith(answer == MessageButton::Yes ? "M1= 4;M2= 0;M3= 1;M4= 2;\r\n"
                                                                                                   : "M1= 3;M2= 0;M3= 1;M4= 2;\r\n"));
    }
}

TEST_F(MonitorFilesTest, AFailedSaveSaysSoAndLeavesNothing)
{
    TMoni &moni = Show();
    ScopedSaveFileAnswerer save;
    // The subfolder "missing" is never created, so the write has to fail.
    save.answer(path(QStringLiteral("missing/setup.K7M")));
    moni.Savesetup1Click();
    ASSERT_EQ(answers.requests().size(), 1);
    // The program's file error, and why on its second line.
    EXPECT_EQ(answers.texts()[0], MonitorFileError + u'\r' + path(QStringLiteral("missing/setup.K7M"))
                                      + QStringLiteral(": the folder does not exist"));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Warning);
    // No partial file may be left in the folder.
    EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MonitorFilesTest, TheOpenDialogOffersTheSetUpFilesInTheLastFolderUsed)
{
    TMoni &moni = Show();
    const QString folder = path(QStringLiteral("setups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Write(folder + QStringLiteral("/plant.K7M"), SetupLines(QStringLiteral("S1=OtpFrq;S2=NotUsd;S3=NotUsd;S4=NotUsd;")));
    // Forgets any folder remembered by an earlier test. It is cleared again at the end so later
    // tests start the same way.
    RememberDialogFolder(QString());
    ScopedOpenFileAnswerer open;
    // The three answers are used in order by the three clicks: cancel, open plant.K7M, cancel.
    open.answer(QString()); // cancelled: no folder used yet
    open.answer(folder + QStringLiteral("/plant.K7M"));
    open.answer(QString());
    for (int i = 0; i < 3; ++i)
        moni.Loadsetup1Click();
    ASSERT_EQ(open.requests().size(), 3);
    for (const OpenFileRequest &request : open.requests()) {
        EXPECT_EQ(request.caption, QStringLiteral("Open File"));
        EXPECT_EQ(request.fileName, QStringLiteral("*.K7M"));
        EXPECT_EQ(request.filter, QStringLiteral("K730 Monitor Files (*.K7M)"));
    }
    EXPECT_TRUE(open.requests()[0].folder.isEmpty());
    // The second dialog still has no folder: only an opened file sets it, and the first dialog was
    // cancelled.
    EXPECT_TRUE(open.requests()[1].folder.isEmpty());
    EXPECT_EQ(QDir(open.requests()[2].folder), QDir(folder)) << "after a file was opened there";
    RememberDialogFolder(QString());
}

TEST_F(MonitorFilesTest, LoadingChoosesTheSignalsAndAppliesTheKindsWithoutTheDialog)
{
    // Two scanned nodes, with meter 3 moved to node 2. The loaded file must leave that node choice
    // as it is.
    ChooseMultiDrop();
    Scanned({1, 2});
    TMoni &moni = Show();
    ChooseNode(3, 2);
    const QString file = path(QStringLiteral("a.K7M"));
    // 12 is the legacy index of terminal S2; FOO names no signal.
    Write(file, SetupLines(QStringLiteral("S1=OtpCur;S2=12;S3=FOO;"), QStringLiteral("M1= 3;M2= 0;M3= 1;M4= 7;")));
    // Chosen after the file is written but before it is loaded, so the check for meter 3 shows the
    // list's own choice surviving the load.
    ChooseSignal(3, Signal(deiDcBusVoltage));
    Load(file);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(moni.GetNum(1), Signal(deiOutputCurrent));
    EXPECT_EQ(moni.GetNum(2), Signal(deiTerminalS2)) << "a legacy index";
    EXPECT_EQ(moni.GetNum(3), Signal(deiDcBusVoltage)) << "an unknown id keeps the list's choice";
    EXPECT_EQ(moni.meter(3).Node->currentText(), QStringLiteral("Node 002")) << "node lists are not loaded";
    EXPECT_EQ(Monitor.MeterKinds, (std::array<int, 4>{3, 0, 1, 7}));
    EXPECT_TRUE(Monitor.ShowMeterSelection);
    // Kind 3 on meter 1 hides its L and shows its CHART. Kind 1 on meter 3 shows its LS.
    EXPECT_TRUE(moni.meter(1).L->isHidden());
    EXPECT_FALSE(moni.meter(1).CHART->isHidden());
    EXPECT_FALSE(moni.meter(3).LS->isHidden());
    // A kind above 4 is stored and shows the meter unchanged until the next opening.
    EXPECT_FALSE(moni.meter(4).L->isHidden());
    // The kinds are also kept in the settings under MONITORMTR1 to MONITORMTR4, with 7 stored as
    // it stands.
    for (const auto &[name, value] : {std::pair{"MONITORMTR1", "3"}, std::pair{"MONITORMTR3", "1"},
                                      std::pair{"MONITORMTR4", "7"}})
        EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QString::fromLatin1(name)), QString::fromLatin1(value));
    // After reopening, meter 4's kind reads 0 and its L is still shown.
    Reopen();
    EXPECT_FALSE(moni.meter(4).L->isHidden());
    EXPECT_EQ(Monitor.MeterKinds[3], 0);

    // A second file naming no known signal for meter 1 leaves the user's choice, not the
    // first file's signal.
    ChooseSignal(1, Signal(deiOutputVoltage));
    const QString second = path(QStringLiteral("b.K7M"));
    // OtpFrq is the id the save writes for deiDemoMode1, so meter 2 gets that signal.
    Write(second, SetupLines(QStringLiteral("S1=XYZ;S2=OtpFrq;")));
    Load(second);
    EXPECT_EQ(moni.GetNum(1), Signal(deiOutputVoltage));
    EXPECT_EQ(moni.GetNum(2), Signal(deiDemoMode1));
}

TEST_F(MonitorFilesTest, ARefusedFileChangesNothingAndNeverEndsTheProgram)
{
    TMoni &moni = Show();
    ChooseSignal(1, Signal(deiOutputVoltage));
    // Each case gives a trace name, the file's lines, the exact messages expected and the kind of
    // the first message.
    const struct {
        const char *name;
        QStringList lines;
        QStringList messages;
        MessageKind kind;
    } cases[] = {
        {"flash number not a number", SetupLines(QStringLiteral("S1=OtpCur;"), QStringLiteral("M1= 3;M2= 0;M3= 1;M4= 2;"),
                                                 QStringLiteral("1.8.7")),
         {"FLASH NO. line Error, file transfer aborted !"}, MessageKind::Error},
        {"no drive type", {QStringLiteral("[FLASH NO.]"), QStringLiteral("1870")}, {"K730 TYPE INFORMATION MISSING !"},
         MessageKind::Error},
        {"bad signals part", SetupLines(QStringLiteral("S1=OtpCur;X=1;")), {"Error in line : 6 !"}, MessageKind::Confirmation},
        {"signal -1", SetupLines(QStringLiteral("S-1=OtpCur;")), {"Error in line : 6 !"}, MessageKind::Confirmation},
        {"binary", {QString::fromLatin1(QByteArray(300, '\xff'))}, {"K730 TYPE INFORMATION MISSING !"}, MessageKind::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        const QString file = path(QStringLiteral("bad.K7M"));
        // The same bad.K7M is truncated and rewritten for every case.
        Write(file, c.lines);
        Load(file);
        EXPECT_EQ(answers.texts(), c.messages);
        ASSERT_FALSE(answers.requests().isEmpty());
        EXPECT_EQ(answers.requests()[0].kind, c.kind);
        // Meter 1 keeps the user's choice and all kinds stay 0, even in the flash case, whose file
        // does carry a meters line.
        EXPECT_EQ(moni.GetNum(1), Signal(deiOutputVoltage));
        EXPECT_EQ(Monitor.MeterKinds, (std::array<int, 4>{0, 0, 0, 0}));
    }
    answers.clear();
    // A file that does not exist gives only the program's file error.
    Load(path(QStringLiteral("none.K7M")));
    EXPECT_EQ(answers.texts(), QStringList{MonitorFileError});
}

TEST_F(MonitorFilesTest, EachFileDialogListsTheFilesOfItsKind)
{
    TMoni &moni = Show();
    // Only "a.K7M" and "e.k7m" may be listed. The lower-case extension counts, while ".K7O",
    // ".K730Proj" and ".txt" do not.
    for (const char *name : {"a.K7M", "b.K7O", "c.K730Proj", "d.txt", "e.k7m"})
        Write(path(QString::fromLatin1(name)), {QStringLiteral("x")});
    ExpectFileDialogListings(m_files.path(), {
                                                 {"Open", [&] { moni.Loadsetup1Click(); }, {"a.K7M", "e.k7m"}},
                                                 {"Save", [&] { moni.Savesetup1Click(); }, {"a.K7M", "e.k7m"}},
                                             });
}

// Over a file that is there, the set-up's save asks its own question once, and the report's
// export, typed without its extension, the file dialog's question about the file it writes.
TEST_F(MonitorFilesTest, ASaveOverAFileThereAsksOnce)
{
    TMoni &moni = Show();
    // "pump.K7M" and "pump.pdf" are the files already there; "pump.K7M" and "pump" are what is
    // typed into the save dialog.
    ExpectSaveQuestions(m_files.path(),
                        {
                            {"Save", [&] { moni.Savesetup1Click(); }, "pump.K7M", "pump.K7M",
                             {ReplaceQuestionText(path(QStringLiteral("pump.K7M")))}},
                            {"PDF export", [&] { moni.ExportClick(ZorExportFormat::Pdf); }, "pump.pdf", "pump",
                             {"pump.pdf already exists.\nDo you want to replace it?"}},
                        });
}
