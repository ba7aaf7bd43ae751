#pragma once
// The real-time screens opened from the main window as the program registers them, on the
// simulated drive, with the keypad beside them; a user's session of steps taken from the event
// loop, and a click delivered while a poll waits for the drive's answer.

#include "MonitorFixture.h"

#include "InputDuringPoll.h"
#include "KeypadPanel.h"
#include "Menu2.h"
#include "MonitorDesk.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "Status.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <optional>

// Steps of a user's session, each taken from the event loop once its condition holds. A
// step's action may block (a screen's loop, a modal window) while the later steps keep
// watching from the loop it runs.
class Session {
public:
    void then(const char *what, std::function<bool()> when, std::function<void()> act)
    {
        m_steps.append({what, std::move(when), std::move(act)});
    }
    // Runs start (which shows a screen modally) and returns once it has returned. False when a
    // step's condition did not come within the limit: the screens are then closed.
    bool run(const std::function<void()> &start, const std::function<void()> &unwind, int limitMs = 60000)
    {
        const QDeadlineTimer deadline(limitMs);
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (m_next < m_steps.size() && m_steps[m_next].when()) {
                // Posted: the action may run a loop of its own, this timer goes on meanwhile.
                QTimer::singleShot(0, m_steps[m_next].act);
                ++m_next;
            } else if (m_next < m_steps.size() && deadline.hasExpired()) {
                m_failed = true;
                unwind();
            }
        });
        watch.start();
        start();
        return !m_failed && m_next == m_steps.size();
    }
    QString waitingFor() const { return m_next < m_steps.size() ? m_steps[m_next].what : QString(); }

private:
    struct Step {
        QString what;
        std::function<bool()> when;
        std::function<void()> act;
    };
    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_failed = false;
};

class ScreensBesideTheKeypad : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        m_setup.reset(); // the main window makes the link's window
        installed.emplace(MonitorDeskServices());
        ApplicationStarted = true;
        main = std::make_unique<TMainForm>(m_link);
        main->show();
        main->Timer2->stop(); // the heartbeat ticks when the test says so
        OptionKeypadWarning = false;
        StartDrive();
        // The answer held back 150 ms must never look like a silent drive.
        SerialSetup->Response_Delay_Ip->setText(QStringLiteral("300"));
        GoOnline();
        m_link.Modbus().SetSendEvent([this](const TZorBuffer &) { wire += 'S'; });
        m_link.Modbus().SetReceiveEvent([this](const TZorBuffer &) { wire += 'R'; });
        // The keypad says "Communication Lost" only after a read that failed.
        keypadWatch.setInterval(2);
        QObject::connect(&keypadWatch, &QTimer::timeout, [this] {
            if (KeypadActive && Keypad.view.commLost)
                ++commLostSeen;
        });
        keypadWatch.start();
    }
    void TearDown() override
    {
        input.reset();
        main.reset(); // the screens and the keypad go with it
        ApplicationStarted = false;
        installed.reset();
        MonitorTest::TearDown();
    }

    // Reads of a monitor register block (a screen's) and keypad polls (each reads the run
    // source 00-02 once) since the log entry from.
    int ScreenReads(qsizetype from = 0) const
    {
        const QList<MonitorRequest> all = Requests();
        return int(std::count_if(all.begin() + std::min(from, all.size()), all.end(), [](const MonitorRequest &r) {
            return r.function == 3 && r.count >= 2 && r.first >= 9472;
        }));
    }
    int KeypadPolls(qsizetype from = 0) const
    {
        const QList<MonitorRequest> all = Requests();
        return int(std::count_if(all.begin() + std::min(from, all.size()), all.end(),
                                 [](const MonitorRequest &r) { return r.function == 3 && r.first == 2 && r.count == 1; }));
    }
    static bool KeypadShown()
    {
        const TOperatorPanel *keypad = OperatorPanelIfCreated();
        return keypad && keypad->isVisible() && KeypadActive;
    }
    // The click, from inside the wait of the next poll request that reaches the drive; that
    // answer comes 150 ms late, the ones after it at once.
    void ClickDuringNextPoll(QWidget *button)
    {
        ASSERT_EQ(sim.command(QStringLiteral("fault delay 150")), QStringLiteral("OK"));
        logAtClick = sim.requestLog().size();
        wire.clear();
        input.emplace(sim, [this, button] {
            wire += 'I';
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(UserInputWaiting()) << "the click waits for the poll's answer";
            EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        });
    }
    bool Clicked() const { return input && input->delivered(); }
    // What the user saw and what went over the line from the click on.
    void ExpectNoFailure()
    {
        for (const QString &text : answers.texts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("Communication"))) << text.toStdString();
            EXPECT_NE(text, LinkBusyText());
        }
        EXPECT_EQ(commLostSeen, 0);
        EXPECT_TRUE(wire.startsWith(QStringLiteral("SIR"))) << wire.left(40).toStdString();
        EXPECT_FALSE(wire.contains(QStringLiteral("SS"))) << wire.toStdString();
    }
    static std::function<void()> Unwind()
    {
        return [] {
            HideKeypad();
            MonitorActive = StatusActive = TrendActive = false;
            Monitor.MonitorStopRequested = true;
            StopStatusLoop();
            Trend.StopRequested = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        };
    }

    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
    std::optional<InputWhilePollWaits> input;
    qsizetype logAtClick = 0;
    QString wire; // S a request sent, R its answer, I the click
    QTimer keypadWatch;
    int commLostSeen = 0;
};
