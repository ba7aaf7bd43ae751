// The user's clicks and keys that come while a poll's request waits for the drive's answer: the
// poll runs as a background task, so the event loop routes them at once, on the program's own
// stack; a command's read waits for the poll's answer and then has the link, the rest of the
// poll giving way; a click goes to what is at its place when it is routed; a question opened
// during the wait takes its answer as usual. The drive simulator keeps the poll's answer until
// the input is made.

#include "../CommFixture.h"

#include "ActInsideWait.h"
#include "BackgroundTask.h"
#include "InputDuringPoll.h"
#include "LinkHold.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class InputDuringPolls : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        // The poll's answer is kept until the input is made: a late release is no silent drive.
        StartDrive(Transport::Tcp, {}, 3000);
        GoOnline();
        window.resize(200, 120);
        auto *layout = new QVBoxLayout(&window);
        for (QPushButton *&button : buttons) {
            button = new QPushButton(QStringLiteral("Read"), &window);
            layout->addWidget(button);
        }
        window.show();
        QApplication::processEvents();
    }

    // A button whose click reads register reg, noting that it began and whether the read got
    // through.
    void ReadsOnClick(QPushButton *button, const QString &name, uint16_t reg)
    {
        QObject::connect(button, &QPushButton::clicked, [this, name, reg] { read(name, reg); });
    }
    void read(const QString &name, uint16_t reg)
    {
        began << name;
        uint16_t value = 0;
        clicks << name + (link.ReadHoldingRegister(1, reg, value, {zmoAutoIgnoreError}, nullptr) ? "" : " refused");
    }
    // One poll of two reads, run as the program's polls run, the input given while the first
    // one's request waits. beganAtAnswer, clicksAtAnswer: what had begun and ended when the
    // first read had its answer.
    void PollWith(const std::function<void()> &input)
    {
        const InputWhilePollWaits during(sim, input);
        TBackgroundTask task([this] {
            const TLinkPoll poll;
            EXPECT_TRUE(poll);
            uint16_t version = 0, model = 0;
            EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
            beganAtAnswer = began;
            clicksAtAnswer = clicks;
            secondRead = link.ReadHoldingRegister(1, 3328, model, {zmoAutoIgnoreError}, nullptr);
            gaveWay = poll.gaveWay();
        });
        task.Start();
        ASSERT_TRUE(WaitUntil([&] { return task.Finished(); }));
        ASSERT_TRUE(during.delivered());
    }
    QList<int> LoggedRegisters() const
    {
        QList<int> registers;
        for (const LoggedRequest &r : Requests())
            registers << r.first;
        return registers;
    }

    QWidget window;
    std::array<QPushButton *, 2> buttons{};
    QStringList began, beganAtAnswer, clicks, clicksAtAnswer;
    bool secondRead = true, gaveWay = false;
};

} // namespace

TEST_F(InputDuringPolls, AClickRunsAtOnceAndItsReadWaitsForThePollsAnswer)
{
    ReadsOnClick(buttons[0], "first", 256);
    PollWith([&] { SystemInput::Click(buttons[0]); });
    EXPECT_EQ(beganAtAnswer, QStringList{"first"}) << "the click ran while the poll's request waited";
    EXPECT_TRUE(clicksAtAnswer.isEmpty()) << "its read waited for the poll's answer";
    EXPECT_FALSE(secondRead) << "the poll's next read gave way";
    EXPECT_TRUE(gaveWay);
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"first"});
    EXPECT_EQ(LoggedRegisters(), (QList<int>{3329, 256}));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(InputDuringPolls, AKeyOfAShortcutRunsItsCommandAtOnce)
{
    QAction command(QStringLiteral("Read"), &window);
    command.setShortcut(QKeySequence(Qt::Key_F5));
    window.addAction(&command);
    QObject::connect(&command, &QAction::triggered, [this] { read("F5", 258); });
    QApplication::setActiveWindow(&window);
    PollWith([&] { SystemInput::KeyClick(&window, Qt::Key_F5); });
    EXPECT_EQ(beganAtAnswer, QStringList{"F5"});
    EXPECT_TRUE(clicksAtAnswer.isEmpty());
    EXPECT_FALSE(secondRead);
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"F5"});
    EXPECT_EQ(LoggedRegisters(), (QList<int>{3329, 258}));
}

// Routed, a click goes to what is at its place then, as the window system would deliver it:
// the button that went is not clicked, the one moved to its place is, and where that one was
// there is nothing any more.
TEST_F(InputDuringPolls, AClickGoesToWhatIsAtItsPlaceWhenItIsCarriedOut)
{
    ReadsOnClick(buttons[1], "moved", 257);
    delete window.layout(); // the buttons stay where the test puts them
    QPointer<QPushButton> going = buttons[0];
    QObject::connect(going, &QPushButton::clicked, [this] { clicks << "gone"; });
    PollWith([&] {
        SystemInput::Click(going);
        SystemInput::Click(buttons[1]);
        const QRect place = going->geometry();
        delete going;
        buttons[1]->setGeometry(place);
    });
    ASSERT_TRUE(WaitUntil([&] { return !SystemInput::Pending() && !clicks.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"moved"});
}

// A modal window opened while the poll's request waits (the program asks something) is the
// user's at once: its button answers it there. The simulator keeps the poll's answer until the
// question has been answered.
TEST_F(InputDuringPolls, AQuestionOpenedDuringTheWaitTakesItsAnswer)
{
    ASSERT_EQ(sim.command("fault gate"), "OK");
    int result = -1;
    bool stillWaiting = false;
    {
        const ActInsideWait inside([this] { return link.BusyInBackgroundTask(); }, [&] {
            QDialog question(&window);
            auto *yes = new QPushButton(QStringLiteral("Yes"), &question);
            QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
            QTimer::singleShot(20, yes, [yes] { SystemInput::Click(yes); });
            QTimer::singleShot(LoadedMachineWaitMs, &question, &QDialog::reject); // a click that never came
            result = question.exec();
            stillWaiting = link.BusyInBackgroundTask();
            EXPECT_EQ(sim.command("fault none"), "OK");
            EXPECT_TRUE(sim.command("release").startsWith("OK"));
        });
        TBackgroundTask task([this] {
            const TLinkPoll poll;
            uint16_t version = 0;
            EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        });
        task.Start();
        ASSERT_TRUE(WaitUntil([&] { return task.Finished(); }));
        ASSERT_TRUE(inside.acted());
    }
    EXPECT_EQ(result, QDialog::Accepted) << "the question was not answered by its button";
    EXPECT_TRUE(stillWaiting) << "answered while the poll waited";
}

// A click in a window that the poll's question does not block runs its command as the user's,
// inside the question's event loop on the poll's stack: its read goes out even when the poll's
// owner ends the poll meanwhile (as a window that closes ends its poll).
TEST_F(InputDuringPolls, AClickMadeWhileAPollAsksRunsItsCommandAsTheUsers)
{
    ReadsOnClick(buttons[0], "first", 256);
    QWidget asker;
    asker.resize(200, 120);
    asker.show();
    int result = -1;
    std::optional<bool> pollReadAfter;
    TBackgroundTask task([&] {
        TBackgroundTask *self = TBackgroundTask::Current();
        const TLinkPoll poll;
        QDialog question(&asker);
        question.setWindowModality(Qt::WindowModal);
        QTimer::singleShot(0, &question, [&] {
            self->Abandon();
            SystemInput::Click(buttons[0]);
        });
        QTimer answered;
        QObject::connect(&answered, &QTimer::timeout, &question, [&] {
            if (!clicks.isEmpty())
                question.accept();
        });
        answered.start(5);
        QTimer::singleShot(LoadedMachineWaitMs, &question, &QDialog::reject); // a click that never came
        result = question.exec();
        uint16_t version = 0;
        pollReadAfter = link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr);
    });
    task.Start();
    ASSERT_TRUE(WaitUntil([&] { return task.Finished(); }));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(clicks, QStringList{"first"});
    EXPECT_EQ(pollReadAfter, std::optional<bool>(false)) << "the ended poll's own read is refused";
    EXPECT_EQ(LoggedRegisters(), QList<int>{256});
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
