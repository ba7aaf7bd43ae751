// The main window online to a network line while its heartbeat polls: a drive that does not
// answer keeps nothing the user does waiting (a dialog opens and takes typing at once, a read
// of another drive goes out as soon as the silent request has timed out, before its second
// try), and the user's typing does not slow the heartbeat down.

#include "DriveParameters.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "NetwTree.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "UserInfo.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

namespace {

const QStringList TwoDrives{"1:1205:1870", "2:1205:1870"};

// The first time a window of the program is shown after start(): how long after.
class FirstWindowShown : public QObject {
public:
    FirstWindowShown() { qApp->installEventFilter(this); }
    ~FirstWindowShown() override { qApp->removeEventFilter(this); }
    void start()
    {
        m_since.start();
        m_ms = -1;
    }
    qint64 ms() const { return m_ms; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_ms < 0 && m_since.isValid() && event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            m_ms = m_since.elapsed();
        return false;
    }

private:
    QElapsedTimer m_since;
    qint64 m_ms = -1;
};

// The user typing letters, one every intervalMs, from a thread of its own on a connection of its
// own to the X server: at the hand's own pace whatever the program's event loop does meanwhile
// (a timer of the program's would be slowed with it on a starved processor). A key that comes
// late goes at once.
class TypingHand {
public:
    explicit TypingHand(int intervalMs)
        : m_thread([this, intervalMs] {
              XInput hand;
              static const char letters[] = "abcdefghij";
              const auto start = std::chrono::steady_clock::now();
              while (!m_stop) {
                  const int next = m_keys;
                  std::this_thread::sleep_until(start + std::chrono::milliseconds((next + 1) * intervalMs));
                  if (m_stop)
                      break;
                  const char name[2] = {letters[next % 10], 0};
                  hand.key(name);
                  hand.sync();
                  ++m_keys;
              }
          })
    {
    }
    ~TypingHand() { stop(); }
    TypingHand(const TypingHand &) = delete;
    TypingHand &operator=(const TypingHand &) = delete;
    // No key after this returns.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int keys() const { return m_keys; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_keys{0};
    std::thread m_thread;
};

class SilentNodeDuringHeartbeat : public MainWindowOnScreen {
protected:
    // A silent request's wait: long enough for the input to be carried out inside it on a
    // loaded machine.
    static constexpr int ResponseEntry = 5 * PatientResponseEntry;

    void TearDown() override
    {
        sim.command(QStringLiteral("fault none"));
        MainWindowOnScreen::TearDown();
    }

    // Runs the steps (started by start), idle or inside the wait of the heartbeat's first
    // request to node 1, which is silent. On return the requests log holds what went out.
    // Returns the requests the simulator had received when the input was made (-1 idle).
    int Run(Session &steps, const std::function<void()> &start, bool duringPoll)
    {
        EXPECT_TRUE(ShowForKeys(x, *form));
        answers.clear();
        sim.clearRequestLog();
        const int before = SimRequestCount(sim);
        int atInput = -1;
        if (!duringPoll) {
            EXPECT_TRUE(steps.runThrough(start)) << "waiting for " << steps.waitingFor().toStdString();
        } else {
            EXPECT_EQ(sim.command(QStringLiteral("fault silent node 1")), QStringLiteral("OK"));
            Session withPoll;
            withPoll.then("the silent request on the wire", [&] { return PollRequestWaits() && SimRequestCount(sim) > before; },
                          [&] {
                              atInput = SimRequestCount(sim);
                              EXPECT_TRUE(steps.runThrough(start)) << "waiting for " << steps.waitingFor().toStdString();
                          });
            EXPECT_TRUE(withPoll.runThrough([this] { form->Timer2Timer(); }));
        }
        EXPECT_TRUE(WaitUntil([&] { return !QApplication::activeModalWidget() && HeartbeatAtRest(); }));
        EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        return atInput;
    }
};

} // namespace

// A click on Project Info while node 1 is silent: the dialog opens, and what is typed into it
// is there, before the silent request's second try goes out; as on an idle link.
TEST_F(SilentNodeDuringHeartbeat, ProjectInformationOpensAndTakesTypingBeforeTheSecondTry)
{
    TMainForm &main = OnlineOnScreen(ResponseEntry, TwoDrives);
    QToolButton *info = CommandButton("Project &Info");
    ASSERT_NE(info, nullptr);
    QString typed[2];
    for (const bool duringPoll : {false, true}) {
        SCOPED_TRACE(duringPoll ? "during the poll" : "idle");
        FirstWindowShown shown;
        int requestsWhenTyped = -1;
        Session steps;
        KeyboardTold dialogReady;
        steps.then("Project Information", [&] { return dialogReady.onTop(x, UserInformation); },
                   [&] { x.type("pump one"); });
        steps.then("the text typed", [] { return UserInformation->ProjectName->text().endsWith(QLatin1String("pump one")); },
                   [&] {
                       requestsWhenTyped = SimRequestCount(sim);
                       typed[duringPoll] = UserInformation->ProjectName->text();
                       UserInformation->ESCCANCEL->click();
                   });
        const int atInput = Run(
            steps,
            [&] {
                x.click(info);
                x.sync();
                shown.start();
            },
            duringPoll);
        const std::string opened = std::to_string(shown.ms()) + " ms";
        std::cout << "a click on Project Info opens it in " << opened << (duringPoll ? " while node 1 is silent" : " on an idle link")
                  << std::endl;
        RecordProperty(duringPoll ? "ClickToWindowWhileSilentMs" : "ClickToWindowIdleMs", opened);
        if (duringPoll) {
            EXPECT_EQ(requestsWhenTyped, atInput) << "typed before the silent request's second try";
            EXPECT_EQ(Joined(sim.requestLog().mid(0, 2)), Joined(QStringList(2, PollOfNode1))) << "both tries";
        }
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
        (void)main;
    }
    EXPECT_EQ(typed[true].toStdString(), typed[false].toStdString());
}

// Read from Drive on node 2 while node 1 is silent: its first request goes out right after the
// silent request's time-out, before that request's second try (the poll gives way); the read
// sends what it sends on an idle link.
TEST_F(SilentNodeDuringHeartbeat, ReadFromDriveOnTheOtherNodeGoesBeforeTheSecondTry)
{
    TMainForm &main = OnlineOnScreen(ResponseEntry, TwoDrives);
    OptionOverviewAfterRead = false;
    const auto nodeChoice = [] { return qobject_cast<TNwT *>(QApplication::activeModalWidget()); };
    QStringList logs[2];
    for (const bool duringPoll : {false, true}) {
        SCOPED_TRACE(duringPoll ? "during the poll" : "idle");
        Session steps;
        KeyboardTold choiceReady;
        steps.then("Select Network Node", [&] { return choiceReady.onTop(x, nodeChoice()); },
                   [&] {
                       TNwT *choice = nodeChoice();
                       QTreeWidgetItem *node2 = nullptr;
                       for (QTreeWidgetItemIterator it(choice->NETWORK); *it && !node2; ++it) {
                           if ((*it)->text(0).startsWith(QLatin1String("002 ")))
                               node2 = *it;
                       }
                       ASSERT_NE(node2, nullptr);
                       choice->NETWORK->scrollToItem(node2);
                       x.click(choice->NETWORK->viewport(), choice->NETWORK->visualItemRect(node2).center());
                       x.click(choice->SelectDrive);
                   });
        // The read runs from the choice's click on: the steps end with it.
        steps.then("the node chosen", [&] { return !nodeChoice(); });
        Run(steps, [&] { x.key("F5"); }, duringPoll);
        logs[duringPoll] = sim.requestLog();
        if (duringPoll) {
            EXPECT_EQ(logs[true].value(0), PollOfNode1);
            logs[true].removeFirst();
        }
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
    }
    ASSERT_FALSE(logs[false].isEmpty());
    EXPECT_TRUE(logs[false].first().startsWith(QLatin1String("02 "))) << Joined(logs[false]);
    EXPECT_EQ(Joined(logs[true]), Joined(logs[false])) << "the read right after the first try, no second try before it";
    (void)main;
}

// Typing 15 keys a second for 10 s into the main window's Network box: the heartbeat sends as
// many requests as it does untouched in the same time (at most one fewer), and the program
// takes the keys as they come, in every second of the run.
class TypingDuringHeartbeat : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void TearDown() override
    {
        if (form)
            form->Timer2->stop();
        sim.command(QStringLiteral("fault none"));
        MainWindowOnScreen::TearDown();
    }
};

TEST_P(TypingDuringHeartbeat, KeepsTheHeartbeatsPace)
{
    constexpr int IntervalMs = 500;
    constexpr int RunMs = 10000;
    constexpr int RunSeconds = RunMs / 1000;
    // The run ends between two ticks, not on the last one: which side of the end a tick falls
    // on would decide a whole pass's requests.
    constexpr int CountedMs = RunMs + IntervalMs / 2;
    constexpr int KeysPerSecond = 15;
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(DriveAnswer::Silent), TwoDrives);
    if (GetParam() == DriveAnswer::Silent) {
        ASSERT_EQ(sim.command("fault silent node 2"), "OK");
    }
    QLineEdit *field = main.networkBox()->lineEdit();
    ASSERT_NE(field, nullptr);
    main.setHeartbeatInterval(IntervalMs);
    // The keys the program took in each second of the run.
    using PerSecond = std::array<int, RunSeconds>;
    // Requests the heartbeat sends in RunMs, untouched and while typing.
    const auto measure = [&](int (&requests)[2], int &typed, PerSecond &taken) {
        for (const bool typing : {false, true}) {
            SCOPED_TRACE(typing ? "typing" : "untouched");
            field->clear();
            ASSERT_TRUE(ShowForKeys(x, main));
            x.click(field);
            ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
            QElapsedTimer run;
            taken.fill(0);
            const QMetaObject::Connection takes = QObject::connect(field, &QLineEdit::textEdited, [&] {
                if (const qint64 second = run.isValid() ? run.elapsed() / 1000 : RunSeconds; second < RunSeconds)
                    ++taken[size_t(second)];
            });
            const int before = SimRequestCount(sim);
            run.start();
            main.Timer2->start();
            std::optional<TypingHand> hand;
            if (typing)
                hand.emplace(1000 / KeysPerSecond);
            WaitUntil([&] { return run.hasExpired(CountedMs); }, CountedMs + LoadedMachineWaitMs);
            const int keys = hand ? (hand->stop(), hand->keys()) : 0;
            requests[typing] = SimRequestCount(sim) - before;
            ASSERT_TRUE(StopHeartbeat(main));
            if (typing) {
                x.sync();
                ASSERT_TRUE(WaitUntil([&] { return field->text().size() == keys; })) << field->text().toStdString();
                typed = keys;
            }
            QObject::disconnect(takes);
            EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
        }
    };
    // A busy machine may take a tick from either run now and then; a heartbeat that typing
    // holds back is short in every attempt, and so is a program that holds the keys up while
    // it polls. The keys come from the user's hand, not from the program's own event loop: a
    // starved processor does not slow them.
    constexpr int KeysToType = RunSeconds * KeysPerSecond * 9 / 10;
    int requests[2] = {};
    int typed = 0;
    PerSecond taken{};
    const auto everySecond = [&taken] { return std::find(taken.begin(), taken.end(), 0) == taken.end(); };
    MeasureAgainWhileShort([&] {
        measure(requests, typed, taken);
        if (HasFatalFailure())
            return true;
        QStringList perSecond;
        for (const int keys : taken)
            perSecond.append(QString::number(keys));
        std::cout << "heartbeat requests in " << RunSeconds << " s: " << requests[false] << " untouched, "
                  << requests[true] << " while typing " << typed << " keys, taken per second "
                  << Joined(perSecond) << std::endl;
        return requests[true] >= requests[false] - 1 && typed >= KeysToType && everySecond();
    });
    if (HasFatalFailure())
        return;
    EXPECT_GE(typed, KeysToType);
    EXPECT_TRUE(everySecond()) << "the program took keys in every second of the run";
    EXPECT_GE(requests[true], requests[false] - 1);
    EXPECT_GT(requests[false], 0);
}

INSTANTIATE_TEST_SUITE_P(Drive, TypingDuringHeartbeat, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
