#pragma once
// The real-time screens opened from the main window on the simulated drive, shown on the real
// X server: the user's clicks and keys made while a request of the screen's loop (or of the
// keypad beside it) waits for the drive's answer.

#include "ScreensDeskFixture.h"

#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "StatusRounds.h"

#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>

class ScreenInputTest : public ScreensBesideTheKeypad, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void SetUp() override
    {
        ScreensBesideTheKeypad::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
        // An answering drive is never given up on; a silent one's time-out leaves the program
        // time to take the input on a loaded machine.
        SerialSetup->Response_Delay_Ip->setText(QString::number(ResponseEntryFor(GetParam())));
        GoOnline();
    }
    void TearDown() override
    {
        during.reset();
        x.releaseAll();
        ScreensBesideTheKeypad::TearDown();
    }

    // What the user does once the screen reads (and, with prepare, whatever prepare opened
    // beside it is ready): target is brought to the front, input comes inside the wait of the
    // next poll request, and once done() holds atDone runs; then the screen stops and closes.
    struct Run {
        std::function<void()> prepare;      // with the loop reading: the keypad opened, say
        std::function<bool()> ready;        // what prepare opened is there
        std::function<QWidget *()> target;  // the window the input is aimed at
        std::function<void()> input;
        std::function<bool()> done;
        std::function<void()> atDone;
    };
    bool DuringScreenPoll(const ScreenCommands &screen, const Run &run)
    {
        during.reset();
        answers.clear();
        commLostSeen = 0;
        Session session;
        session.then("the screen", screen.shown, [&] {
            EXPECT_TRUE(ShowForInput(x, *QApplication::activeModalWidget()));
            screen.start();
        });
        session.then("its loop", [&] { return screen.running() && ScreenReads() >= 2; }, [&] {
            if (run.prepare)
                run.prepare();
        });
        session.then("ready", [&] { return !run.ready || run.ready(); }, [&] {
            EXPECT_TRUE(ShowForInput(x, *run.target()));
            during.emplace(sim, x, run.input, GetParam());
        });
        // Watched already while the step before waits for its window to show (the session's
        // timer goes on in that wait), before the input is made.
        session.then("the input carried out",
                     [&] { return during && during->delivered() && run.done(); },
                     [&] {
                         run.atDone();
                         during.reset();
                         if (QWidget *popup = QApplication::activePopupWidget())
                             popup->close();
                         screen.stop();
                     });
        session.then("stopped", screen.stopped, [&] {
            if (const TOperatorPanel *keypad = OperatorPanelIfCreated(); keypad && keypad->isVisible())
                OperatorPanelWindow()->close();
            screen.close();
        });
        const int before = SimRequestCount(sim);
        const bool finished
            = session.run([&] { main->command(QString::fromLatin1(screen.command))->trigger(); }, Unwind(), RealInputSessionMs);
        EXPECT_TRUE(finished) << "waiting for " << session.waitingFor().toStdString() << "; asked: "
                              << answers.texts().join('|').toStdString() << "; requests since: "
                              << sim.requestLog().mid(before).join(" / ").toStdString();
        return finished;
    }

    // Recorded at atDone: whether the program received the input during the poll, and the
    // requests from that poll on.
    void RecordAtDone()
    {
        taken = during->taken();
        answeredAt = during->answeredAt();
        fromThePoll = FromThePollOn(sim, *during, GetParam());
    }
    // The requests the simulator had received when the input's answer came in (a silent
    // drive's second try included): what opens before the next request opens with this many.
    int RequestsThroughTheAnswer() const { return answeredAt + (GetParam() == DriveAnswer::Silent ? 1 : 0); }

    // What the input opens opened once, at once, while the poll's request waited.
    void ExpectOpenedOnceWhileThePollWaits(const OpeningWatch &opening) const
    {
        EXPECT_EQ(opening.openings(), 1);
        EXPECT_EQ(opening.requestsAtFirst(), answeredAt) << "opened while the poll's request waited";
    }

    // Nothing said the link was busy or communication failed, the keypad lost nothing, and the
    // program received the input while the poll waited.
    void ExpectNoFailure()
    {
        EXPECT_TRUE(taken) << "the input came in while the poll's request waited";
        for (const QString &text : answers.texts()) {
            EXPECT_NE(text, LinkBusyText());
            EXPECT_FALSE(text.contains(QStringLiteral("Communication")) || text.contains(QStringLiteral("Unable")))
                << text.toStdString();
        }
        EXPECT_EQ(commLostSeen, 0);
        EXPECT_TRUE(DriveOnline);
    }

    // A menu of a screen's menu bar, and the point of its title there.
    static QMenu *MenuTitled(QWidget *window, const QString &title)
    {
        for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
            for (QAction *action : bar->actions()) {
                if (action->menu() && action->text() == title)
                    return action->menu();
            }
        }
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    void ClickMenuTitle(QWidget *window, const QString &title)
    {
        QMenu *menu = MenuTitled(window, title);
        auto *bar = qobject_cast<QMenuBar *>(menu ? menu->parentWidget() : nullptr);
        if (!bar)
            bar = window->findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        x.click(bar, bar->actionGeometry(menu->menuAction()).center());
    }

    XInput x;
    std::optional<RealInputDuringPoll> during;
    bool taken = false;
    int answeredAt = -1;
    QStringList fromThePoll;
};
