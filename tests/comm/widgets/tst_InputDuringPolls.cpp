// The user's clicks and keys that come while a poll's request waits for the drive's answer:
// held back, carried out in their order right after that answer, the rest of the poll giving
// way; a click for a window that went meanwhile is dropped; a question opened inside the wait
// takes its answer as usual. The drive simulator holds the poll's answer 150 ms.

#include "../CommFixture.h"

#include "ActInsideWait.h"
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
        StartDrive(Transport::Tcp, {}, 300); // a late answer is no silent drive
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

    // A button whose click reads register reg, noting the click and whether the read got through.
    void ReadsOnClick(QPushButton *button, const QString &name, uint16_t reg)
    {
        QObject::connect(button, &QPushButton::clicked, [this, name, reg] {
            uint16_t value = 0;
            clicks << name + (link.ReadHoldingRegister(1, reg, value, {zmoAutoIgnoreError}, nullptr) ? "" : " refused");
        });
    }
    // One poll of two reads, the input given inside the first one's wait. clicksAtAnswer: what
    // had run when the first read had its answer.
    void PollWith(const std::function<void()> &input)
    {
        const InputWhilePollWaits during(sim, input);
        const TLinkPoll poll;
        ASSERT_TRUE(poll);
        uint16_t version = 0, model = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        clicksAtAnswer = clicks;
        secondRead = link.ReadHoldingRegister(1, 3328, model, {zmoAutoIgnoreError}, nullptr);
        gaveWay = poll.gaveWay();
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
    QStringList clicks, clicksAtAnswer;
    bool secondRead = true, gaveWay = false;
};

} // namespace

TEST_F(InputDuringPolls, ClicksRunInTheirOrderRightAfterThePollsAnswer)
{
    ReadsOnClick(buttons[0], "first", 256);
    ReadsOnClick(buttons[1], "second", 257);
    PollWith([&] {
        SystemInput::Click(buttons[0]);
        SystemInput::Click(buttons[1]);
    });
    EXPECT_TRUE(clicksAtAnswer.isEmpty()) << "nothing ran while the poll's request was on the wire";
    EXPECT_FALSE(secondRead) << "the poll's next read gave way";
    EXPECT_TRUE(gaveWay);
    EXPECT_EQ(link.LastResult(), zmeLinkBusy);
    ASSERT_TRUE(WaitUntil([&] { return clicks.size() == 2; }));
    EXPECT_EQ(clicks, (QStringList{"first", "second"}));
    EXPECT_EQ(LoggedRegisters(), (QList<int>{3329, 256, 257}));
    EXPECT_FALSE(UserInputWaiting());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(InputDuringPolls, AKeyOfAShortcutRunsItsCommandAfterTheAnswer)
{
    QAction command(QStringLiteral("Read"), &window);
    command.setShortcut(QKeySequence(Qt::Key_F5));
    window.addAction(&command);
    QObject::connect(&command, &QAction::triggered, [this] {
        uint16_t value = 0;
        clicks << (link.ReadHoldingRegister(1, 258, value, {zmoAutoIgnoreError}, nullptr) ? "F5" : "F5 refused");
    });
    QApplication::setActiveWindow(&window);
    PollWith([&] { SystemInput::KeyClick(&window, Qt::Key_F5); });
    EXPECT_TRUE(clicksAtAnswer.isEmpty());
    EXPECT_FALSE(secondRead);
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"F5"});
    EXPECT_EQ(LoggedRegisters(), (QList<int>{3329, 258}));
}

// Carried out, a click goes to what is at its place then, as the window system would deliver it:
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
    ASSERT_TRUE(WaitUntil([&] { return !UserInputWaiting() && !clicks.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"moved"});
}

// A modal window opened inside the wait (the program asks something) is the user's at once:
// its button answers it there, and only input outside it waits for the poll.
TEST_F(InputDuringPolls, AQuestionOpenedInsideTheWaitTakesItsAnswer)
{
    ASSERT_EQ(sim.command("fault delay 300"), "OK");
    int result = -1;
    bool stillWaiting = false;
    {
        const ActInsideWait inside([this] { return link.Busy(); }, [&] {
            QDialog question(&window);
            auto *yes = new QPushButton(QStringLiteral("Yes"), &question);
            QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
            QTimer::singleShot(20, yes, [yes] { SystemInput::Click(yes); });
            QTimer::singleShot(10000, &question, &QDialog::reject); // a click held back would never come
            result = question.exec();
            stillWaiting = link.Busy();
        });
        const TLinkPoll poll;
        uint16_t version = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        ASSERT_TRUE(inside.acted());
    }
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(stillWaiting) << "answered while the poll waited";
    EXPECT_FALSE(UserInputWaiting());
}
