// The main window online to a network line while its heartbeat polls: a drive that does not
// answer keeps nothing the user does waiting (a dialog opens and takes typing at once, a read
// of another drive goes out as soon as the silent request has timed out, before its second
// try), and the user's typing holds none of the heartbeat's ticks back.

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

#include <iostream>
#include <optional>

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
            EXPECT_TRUE(steps.runThrough(start, RealInputSessionMs)) << "waiting for " << steps.waitingFor().toStdString();
        } else {
            EXPECT_EQ(sim.command(QStringLiteral("fault silent node 1")), QStringLiteral("OK"));
            Session withPoll;
            withPoll.then("the silent request on the wire", [&] { return PollRequestWaits() && SimRequestCount(sim) > before; },
                          [&] {
                              atInput = SimRequestCount(sim);
                              EXPECT_TRUE(steps.runThrough(start, RealInputSessionMs)) << "waiting for " << steps.waitingFor().toStdString();
                          });
            EXPECT_TRUE(withPoll.runThrough([this] { form->Timer2Timer(); }, RealInputSessionMs));
        }
        EXPECT_TRUE(WaitUntil([&] { return !QApplication::activeModalWidget() && HeartbeatAtRest(); }));
        EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        return atInput;
    }
};

} // namespace

// A click on Project Info while node 1 is silent: the program takes the click before the silent
// request's second try goes out, the dialog opens, and what is typed into it is there while the
// heartbeat's request still waits (before the second try, unless a loaded window manager took
// longer to show the dialog than the try's wait, which the test says); as on an idle link.
TEST_F(SilentNodeDuringHeartbeat, ProjectInformationOpensAndTakesTypingBeforeTheSecondTry)
{
    TMainForm &main = OnlineOnScreen(ResponseEntry, TwoDrives);
    QToolButton *info = CommandButton("Project &Info");
    ASSERT_NE(info, nullptr);
    QString typed[2];
    for (const bool duringPoll : {false, true}) {
        SCOPED_TRACE(duringPoll ? "during the poll" : "idle");
        FirstWindowShown shown;
        const RequestsWhenInputTaken clickTaken(sim);
        int requestsWhenTyped = -1, keysWhileARequestWaited = 0;
        QMetaObject::Connection keys;
        Session steps;
        KeyboardTold dialogReady;
        steps.then("Project Information", [&] { return dialogReady.onTop(x, UserInformation); },
                   [&] {
                       keys = QObject::connect(UserInformation->ProjectName, &QLineEdit::textEdited,
                                               [&] { keysWhileARequestWaited += PollRequestWaits() ? 1 : 0; });
                       x.type("pump one");
                   });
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
        QObject::disconnect(keys);
        if (duringPoll) {
            EXPECT_EQ(clickTaken.at(), atInput) << "the click taken before the silent request's second try";
            EXPECT_EQ(keysWhileARequestWaited, int(qstrlen("pump one"))) << "every key taken while the request waited";
            if (requestsWhenTyped != atInput)
                std::cout << "typed once the silent request's second try was out: the dialog took " << opened
                          << " to open" << std::endl;
            EXPECT_EQ(Joined(sim.requestLog().mid(0, 2)), Joined(QStringList(2, PollOfNode1))) << "both tries";
        }
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
        (void)main;
    }
    EXPECT_EQ(typed[true].toStdString(), typed[false].toStdString());
}

// Read from Drive on node 2 while node 1 is silent: F5 is taken before the silent request's
// second try, and the read's first request goes out right after the time-out of the try on the
// wire when the node was chosen, the first as a rule (before the second try: the poll gives
// way); the read sends what it sends on an idle link.
TEST_F(SilentNodeDuringHeartbeat, ReadFromDriveOnTheOtherNodeGoesBeforeTheSecondTry)
{
    TMainForm &main = OnlineOnScreen(ResponseEntry, TwoDrives);
    OptionOverviewAfterRead = false;
    const auto nodeChoice = [] { return qobject_cast<TNwT *>(QApplication::activeModalWidget()); };
    QStringList logs[2];
    for (const bool duringPoll : {false, true}) {
        SCOPED_TRACE(duringPoll ? "during the poll" : "idle");
        const RequestsWhenInputTaken f5Taken(sim);
        int requestsAtSelect = -1;
        Session steps;
        KeyboardTold choiceReady;
        steps.then("Select Network Node", [&] { return choiceReady.onTop(x, nodeChoice()); },
                   [&] {
                       TNwT *choice = nodeChoice();
                       QObject::connect(choice->SelectDrive, &QAbstractButton::pressed, choice,
                                        [&] { requestsAtSelect = SimRequestCount(sim); });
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
        const int atInput = Run(steps, [&] { x.key("F5"); }, duringPoll);
        logs[duringPoll] = sim.requestLog();
        // The requests the simulator had received when Run cleared its log.
        const int before = SimRequestCount(sim) - int(logs[duringPoll].size());
        if (duringPoll) {
            EXPECT_EQ(f5Taken.at(), atInput) << "F5 taken before the silent request's second try";
            // The heartbeat's requests out when the node was chosen: its first try as a rule.
            const int tries = requestsAtSelect - before;
            if (tries != 1)
                std::cout << "the node chosen with " << tries << " of the heartbeat's requests out" << std::endl;
            EXPECT_EQ(logs[true].value(0), PollOfNode1);
            for (int i = 0; i < tries && !logs[true].isEmpty(); ++i) {
                EXPECT_EQ(logs[true].first().mid(3, 14).toStdString(), "03 0D 01 00 01") << "a heartbeat poll: "
                                                                                          << Joined(logs[true]);
                logs[true].removeFirst();
            }
        }
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
    }
    ASSERT_FALSE(logs[false].isEmpty());
    EXPECT_TRUE(logs[false].first().startsWith(QLatin1String("02 "))) << Joined(logs[false]);
    EXPECT_EQ(Joined(logs[true]), Joined(logs[false]))
        << "the read right after the try on the wire when the node was chosen, no further try before it";
    (void)main;
}

// The heartbeat's own ticks as the program takes each: whether it found the last pass ended,
// and then sent the pass's first request at once (the pass runs on its own stack until it waits
// for the answer), or found the pass still running (a silent drive's wait); and the keys taken
// while a tick was being handled, which only a poll waiting inside the event loop would take.
// The test's own calls of the tick are not counted.
class HeartbeatTicks : public QObject {
public:
    struct Counts {
        int fired = 0;
        int polled = 0;             // found the last pass ended and sent its request at once
        int foundPassRunning = 0;   // the last pass still waited for a drive
        int heldBack = 0;           // found the last pass ended and sent nothing
        int requests = 0;           // every attempt the link sent meanwhile
        int keysInsideTicks = 0;
        int keysWhileARequestWaited = 0;
        int keys = 0;
        int afterKeys = 0;          // ticks that came after more keys were taken since the last
    };

    HeartbeatTicks(TMainForm &main, TZorModbus &link, QLineEdit *field) : m_main(main), m_link(link)
    {
        main.Timer2->installEventFilter(this);
        // Connected after the program's own slot, so it runs once the program has taken the tick.
        QObject::connect(main.Timer2, &QTimer::timeout, this, [this] { tickTaken(); });
        QObject::connect(field, &QLineEdit::textEdited, this, [this] {
            ++m_counts.keys;
            m_counts.keysInsideTicks += m_inTick ? 1 : 0;
            m_counts.keysWhileARequestWaited += m_link.BusyInBackgroundTask() ? 1 : 0;
        });
        link.SetSendEvent([this](const TZorBuffer &) { ++m_counts.requests; });
    }
    ~HeartbeatTicks() override
    {
        m_link.SetSendEvent(nullptr);
        m_main.Timer2->removeEventFilter(this);
    }
    HeartbeatTicks(const HeartbeatTicks &) = delete;
    HeartbeatTicks &operator=(const HeartbeatTicks &) = delete;

    const Counts &counts() const { return m_counts; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            m_inTick = true;
            m_passRunning = m_main.HeartbeatPassRunning();
            m_requestsBefore = m_counts.requests;
        }
        return false;
    }

private:
    void tickTaken()
    {
        m_inTick = false;
        ++m_counts.fired;
        m_counts.afterKeys += m_counts.keys > m_keysAtLastTick ? 1 : 0;
        m_keysAtLastTick = m_counts.keys;
        if (m_passRunning)
            ++m_counts.foundPassRunning;
        else if (m_counts.requests > m_requestsBefore)
            ++m_counts.polled;
        else
            ++m_counts.heldBack;
    }

    TMainForm &m_main;
    TZorModbus &m_link;
    Counts m_counts;
    bool m_inTick = false;
    bool m_passRunning = false;
    int m_requestsBefore = 0;
    int m_keysAtLastTick = 0;
};

std::string CountsText(const HeartbeatTicks::Counts &c)
{
    return std::to_string(c.fired) + " ticks, " + std::to_string(c.polled) + " polled at once, "
           + std::to_string(c.foundPassRunning) + " found the last pass running, " + std::to_string(c.heldBack)
           + " held back, " + std::to_string(c.requests) + " requests, " + std::to_string(c.keys) + " keys taken ("
           + std::to_string(c.keysWhileARequestWaited) + " while a request waited), " + std::to_string(c.afterKeys)
           + " ticks after more keys";
}

// Typing 15 keys a second into the main window's Network box while the heartbeat ticks every
// 0.5 s, beside the same box untouched: every tick that finds the last pass ended starts the
// next one, whose first request goes out at once, and every pass polls each node, also while
// the user types; no key is taken inside a tick; a silent node's long waits take keys; and the
// program takes the keys as they come, between one tick and the next, every key in the end.
// How many ticks fire in a second is the processor's business (on a starved one the typing's
// own work delays the timer), what each tick does is the program's: each run lasts until the
// heartbeat has fired so many ticks (typing: each after more keys), however long that takes.
class TypingDuringHeartbeat : public MainWindowOnScreen, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void TearDown() override
    {
        if (form) {
            EXPECT_TRUE(StopHeartbeat(*form));
        }
        sim.command(QStringLiteral("fault none"));
        MainWindowOnScreen::TearDown();
    }
};

TEST_P(TypingDuringHeartbeat, KeepsTheHeartbeatsPace)
{
    constexpr int IntervalMs = 500;
    constexpr int Ticks = 12;
    constexpr int KeysPerSecond = 15;
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(DriveAnswer::Silent), TwoDrives);
    const bool silent = GetParam() == DriveAnswer::Silent;
    // A pass asks node 1 once, and node 2 once or, silent, twice (the link's second try).
    const int requestsPerPass = silent ? 3 : 2;
    if (silent) {
        ASSERT_EQ(sim.command("fault silent node 2"), "OK");
    }
    QLineEdit *field = main.networkBox()->lineEdit();
    ASSERT_NE(field, nullptr);
    main.setHeartbeatInterval(IntervalMs);
    HeartbeatTicks::Counts runs[2];
    int typed = 0;
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing" : "untouched");
        field->clear();
        ASSERT_TRUE(ShowForKeys(x, main));
        x.click(field);
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
        std::optional<HeartbeatTicks> ticks(std::in_place, main, link.Modbus(), field);
        main.Timer2->start();
        std::optional<UserHand> hand;
        if (typing) {
            hand.emplace(1000 / KeysPerSecond, [](XInput &keys, int n) {
                static const char letters[] = "abcdefghij";
                const char name[2] = {letters[n % 10], 0};
                keys.key(name);
            });
        }
        // A heartbeat the typing held back is given up on after a patient wait: the counts tell.
        WaitUntil([&] {
            const HeartbeatTicks::Counts &c = ticks->counts();
            return c.fired >= Ticks && (!typing || (c.afterKeys >= Ticks && (!silent || c.keysWhileARequestWaited > 0)));
        });
        const int keys = hand ? (hand->stop(), hand->steps()) : 0;
        // The last pass ends before its requests are counted.
        ASSERT_TRUE(StopHeartbeat(main));
        runs[typing] = ticks->counts();
        ticks.reset();
        if (typing) {
            x.sync();
            EXPECT_TRUE(WaitUntil([&] { return field->text().size() == keys; }))
                << "every key typed reached the box: " << keys << " typed, the box has " << field->text().toStdString();
            typed = keys;
        }
        EXPECT_TRUE(answers.texts().isEmpty()) << Joined(answers.texts());
    }
    std::cout << "heartbeat untouched: " << CountsText(runs[false]) << "; while typing " << typed
              << " keys: " << CountsText(runs[true]) << std::endl;
    // What each tick did is the program's decision.
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing" : "untouched");
        const HeartbeatTicks::Counts &c = runs[typing];
        EXPECT_GE(c.fired, Ticks) << CountsText(c);
        EXPECT_GT(c.polled, 0) << CountsText(c);
        EXPECT_EQ(c.heldBack, 0) << "ticks that found the heartbeat at rest and polled nothing: " << CountsText(c);
        EXPECT_GE(c.requests, c.polled * requestsPerPass) << "a pass that left a node unpolled: " << CountsText(c);
        EXPECT_EQ(c.keysInsideTicks, 0) << "keys taken while a tick was handled, the poll waiting inside it: "
                                        << CountsText(c);
    }
    EXPECT_GE(runs[true].afterKeys, Ticks) << "ticks with keys taken since the tick before: " << CountsText(runs[true]);
    if (silent) {
        EXPECT_GT(runs[true].keysWhileARequestWaited, 0) << "no key taken while the silent node's request waited";
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, TypingDuringHeartbeat, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
