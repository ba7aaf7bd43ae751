// The parameter report mailed from the main window's ribbon, as the user presses it.

#include "MailAttachmentFolder.h"
#include "MainFormFixture.h"
#include "PrmOverview.h"
#include "ProgramRun.h"
#include "Ribbon.h"
#include "SystemInput.h"
#include "WaitingMailProgram.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Set in the environment of this program started again to mail and quit: the folder of the
// waiting mail program it mails with.
constexpr const char *MailAndQuitVariable = "K730_TEST_MAIL_AND_QUIT";

// The ribbon's "E-mail" pressed again while the first press's hand-over to the mail program
// still waits: nothing new starts, and the e-mail page keeps showing the first one's wait.
TEST_F(MainFormTest, RibbonMailPressedAgainWhileTheMailProgramWaitsStartsNothing)
{
    ScopedWaitingMailProgram mailer;
    TMainForm &main = Show();
    QAction *mail = main.command(QStringLiteral("E-&mail"));
    ASSERT_NE(mail, nullptr);
    const QList<QToolButton *> buttons = main.RibbonMenu->buttonsOf(mail);
    ASSERT_FALSE(buttons.isEmpty());
    QToolButton *button = buttons.first();
    for (int i = 0; i < main.RibbonMenu->count(); ++i) {
        if (main.RibbonMenu->tab(i)->isAncestorOf(button))
            main.RibbonMenu->setCurrentIndex(i);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(button->isVisible());

    const SecondMailRequest seen = AskToMailTwice(
        mailer,
        [button] {
            SystemInput::Click(button);
            SystemInput::Flush();
        },
        [&main] {
            TParameterOverview *overview = main.Overview;
            return overview ? MailCommandSight{overview->MAILSTAT->text(), overview->CreateMail->isEnabled()}
                            : MailCommandSight{QStringLiteral("<no parameter page>"), false};
        });
    ExpectOneMailAtATime(seen, QStringLiteral("Opening email program..."));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// The program quits while the mail program it handed the parameter report to still runs: the
// report stays for the mail program, a later start leaves it while the mail program runs, and
// once that has ended the next start removes it: nothing of the program is left in the
// temporary folder.
TEST(MailAndQuit, NothingOfTheProgramStaysInTheTemporaryFolderOnceItsMailProgramHasEnded)
{
    QTemporaryDir temp; // the temporary folder of every run
    QTemporaryDir home;
    ASSERT_TRUE(temp.isValid() && home.isValid());
    ScopedWaitingMailProgram mailer;
    QProcessEnvironment runs;
    runs.insert("TMPDIR", temp.path());

    QProcess mailAndQuit;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(runs);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(MailAndQuitVariable, mailer.folder());
    mailAndQuit.setProcessEnvironment(env);
    mailAndQuit.setProcessChannelMode(QProcess::MergedChannels);
    mailAndQuit.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MailAndQuitRun.*"});
    ASSERT_TRUE(mailAndQuit.waitForFinished(ToolRunLimitMs));
    const QString said = QString::fromLocal8Bit(mailAndQuit.readAll());
    ASSERT_EQ(mailAndQuit.exitCode(), 0) << qPrintable(said);
    ASSERT_TRUE(said.contains("[  PASSED  ] 1 test")) << qPrintable(said);
    ASSERT_EQ(mailer.started(), 1);
    EXPECT_EQ(mailer.ended(), 0);
    const QString report = mailer.attachment(1);
    EXPECT_TRUE(QFileInfo(report).absolutePath().startsWith(temp.path() + "/k730mail-")) << qPrintable(report);
    EXPECT_TRUE(QFileInfo::exists(report)) << "gone with the program, while its mail program runs";

    const auto laterStart = [&] {
        const TProgramRun run = RunProgramToItsEnd(home.path(), "0", runs);
        EXPECT_TRUE(run.ended && run.exitStatus == QProcess::NormalExit && run.exitCode == 0)
            << qPrintable(run.errors);
    };
    laterStart();
    EXPECT_TRUE(QFileInfo::exists(report)) << "removed by a later start while its mail program runs";

    // Ended: no process of its session is left (it leads one of its own).
    const qint64 mailProgram = mailer.processId(1);
    ASSERT_GT(mailProgram, 0);
    mailer.end(1);
    ASSERT_TRUE(WaitUntil([mailProgram] { return !SessionHasProcesses(mailProgram); }));
    laterStart();
    EXPECT_EQ(QDir(temp.path()).entryList({"k730*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// What the program started again does: mail the parameter report from the ribbon, and quit
// once the mail program has started.
class MailAndQuitRun : public MainFormTest {
public:
    void TestBody() override
    {
        const QString mailer = qEnvironmentVariable(MailAndQuitVariable);
        TMainForm &main = Show();
        main.command(QStringLiteral("E-&mail"))->trigger();
        ASSERT_TRUE(WaitUntil([&mailer] { return QFileInfo::exists(mailer + "/args-1"); }));
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
};

// Only the program started again runs it.
[[maybe_unused]] const bool MailAndQuitRunRegistered =
    qEnvironmentVariableIsSet(MailAndQuitVariable)
    && testing::RegisterTest("MailAndQuitRun", "MailsAndQuits", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> MainFormTest * { return new MailAndQuitRun; });

} // namespace
