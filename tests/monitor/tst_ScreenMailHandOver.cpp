// Create E-Mail on the real-time screens opened from the main window, with a mail program that
// takes its time: a screen closed meanwhile opens again at once, each window's button and status
// line follow its own hand-over, and a hand-over that fails is still told.

#include "MonitorDeskFixture.h"

#include "Oscil.h"
#include "PrmOverview.h"
#include "MessageBoxes.h"
#include "Status.h"
#include "SystemInput.h"
#include "UserSession.h"
#include "WaitingMailProgram.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A screen as its mail command meets it.
struct MailScreen {
    const char *command;                   // the main window's command that shows it
    std::function<bool()> shown;           // it is the modal window now
    std::function<QDialog *()> window;
    std::function<QPushButton *()> button; // "Create E-Mail"
    std::function<QLabel *()> status;      // the status line beside it
    QString waitingText;

    MailCommandSight sight() const { return {status()->text(), button()->isEnabled()}; }
    // Escape, as the user closes it.
    void escape() const
    {
        SystemInput::KeyClick(window(), Qt::Key_Escape);
        SystemInput::Flush();
    }
};

template <typename Screen> bool ShownModal()
{
    return qobject_cast<Screen *>(QApplication::activeModalWidget()) != nullptr;
}

MailScreen Diagnostics()
{
    return {"Diagnostics", ShownModal<TStatFault>, [] { return StatusScreenWindow(); },
            [] { return StatusScreenWindow()->CreateMail; }, [] { return StatusScreenWindow()->MAILSTAT; },
            QStringLiteral("Opening email client...")};
}

MailScreen MonitorPanel()
{
    return {"Monitor Panel", ShownModal<TMoni>, [] { return MonitorPanelWindow(); },
            [] { return MonitorPanelWindow()->CreateMail; }, [] { return MonitorPanelWindow()->MAILSTAT; },
            QStringLiteral("Opening e-mail client...")};
}

MailScreen TrendRecorder()
{
    return {"Trend Recorder", ShownModal<TTrender>, [] { return TrendRecorderWindow(); },
            [] { return TrendRecorderWindow()->CreateMail; }, [] { return TrendRecorderWindow()->MAILSTAT; },
            QStringLiteral("Opening e-mail client...")};
}

// The hand-over's wait, shortened for the object's lifetime: the hand-over counts as done soon
// after the mail program has started, while it runs on.
class ShortHandOverWait {
public:
    ShortHandOverWait() : m_previous(SetMailHandOverWait(20)) {}
    ~ShortHandOverWait() { SetMailHandOverWait(m_previous); }
    ShortHandOverWait(const ShortHandOverWait &) = delete;
    ShortHandOverWait &operator=(const ShortHandOverWait &) = delete;

private:
    int m_previous;
};

QMessageBox *MessageBoxShown()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

std::string Shows(const MailCommandSight &sight)
{
    return "\"" + sight.status.toStdString() + "\", button " + (sight.buttonEnabled ? "enabled" : "disabled");
}

class ScreenMailHandOver : public MonitorDeskTest {
protected:
    void command(const char *caption) { main->command(QString::fromLatin1(caption))->trigger(); }

    // The session's steps taken from the event loop, from first (posted: the screens it opens
    // run their loops inside the session's wait) until the step that sets finished. A session
    // that does not get there lets every mail program go and closes the screens.
    bool runSession(Session &session, const std::function<void()> &first, const bool &finished,
                    ScopedWaitingMailProgram &mailer)
    {
        const QObject context;
        const bool stepped = session.run(
            [&] {
                QTimer::singleShot(0, &context, first);
                WaitUntil([&finished] { return finished; });
            },
            [&mailer] {
                mailer.release();
                Unwind()();
            },
            LoadedMachineWaitMs);
        EXPECT_TRUE(stepped && finished) << "waiting for " << session.waitingFor().toStdString();
        return stepped && finished;
    }
};

} // namespace

// Create E-Mail, then Escape while the mail program still runs, then the main window's command
// again: the screen opens at once, showing the hand-over until it ends. Its end reaches the
// screen open or closed, and a mail program that fails is told.
TEST_F(ScreenMailHandOver, AScreenClosedWhileItsMailProgramRunsOpensAgainAtOnce)
{
    const struct {
        const char *name;
        MailScreen screen;
        bool endsWhileClosed; // else once the screen is open again
        int exitCode;
        QStringList messages;
    } cases[] = {
        {"Diagnostics, the mail program ends once the screen is open again", Diagnostics(), false, 0, {}},
        {"Diagnostics, the mail program fails while the screen is closed", Diagnostics(), true, 3,
         {"Error detected while sending mail [MAIL TYPE NOT SUPPORTED]\nReport: K730PROJECT Status.pdf"}},
        {"Monitor Panel, the mail program ends while the screen is closed", MonitorPanel(), true, 0, {}},
        {"trend recorder, the mail program fails once the screen is open again", TrendRecorder(), false, 5,
         {"Error detected while sending mail [ATTACHMENT OPEN FAILURE]\nReport: K730PROJECT Trend.pdf"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        const MailScreen &screen = c.screen;
        ScopedWaitingMailProgram mailer;
        MailCommandSight waiting, reopenedShows, atEnd;
        bool reopenReturned = false, reopened = false, finished = false;
        Session session;
        session.then("the screen", screen.shown, [&] { ClickMailButton(screen.button()); });
        session.then("its mail program", [&] { return mailer.started() >= 1; }, [&] {
            waiting = screen.sight();
            screen.escape();
        });
        session.then("the screen closed", [&] { return !screen.window()->isVisible(); }, [&] {
            if (c.endsWhileClosed)
                mailer.end(1, c.exitCode);
        });
        session.then(
            "the mail program's end, if it ends while the screen is closed",
            [&] { return !c.endsWhileClosed || screen.sight().buttonEnabled; },
            [&] {
                command(screen.command);
                reopenReturned = true;
            });
        session.then("the screen open again", [&] { return screen.shown() || reopenReturned; }, [&] {
            reopened = screen.shown();
            reopenedShows = screen.sight();
            if (!reopened)
                mailer.release();
            else if (!c.endsWhileClosed)
                mailer.end(1, c.exitCode);
        });
        session.then("the hand-over's end", [&] { return !reopened || screen.sight().buttonEnabled; }, [&] {
            atEnd = screen.sight();
            if (screen.shown())
                screen.escape();
        });
        session.then("the screen closed again", [&] { return !screen.shown() && reopenReturned; },
                     [&] { finished = true; });
        if (!runSession(session, [&] { command(screen.command); }, finished, mailer))
            continue;

        EXPECT_EQ(waiting.status, screen.waitingText) << "while the mail program runs";
        EXPECT_FALSE(waiting.buttonEnabled) << "while the mail program runs";
        EXPECT_TRUE(reopened) << "the screen did not open again while its mail program ran";
        if (c.endsWhileClosed) {
            EXPECT_EQ(reopenedShows.status, "-") << "opened again after the hand-over's end";
            EXPECT_TRUE(reopenedShows.buttonEnabled) << "opened again after the hand-over's end";
        } else if (reopened) {
            EXPECT_EQ(reopenedShows.status, screen.waitingText) << "opened again while the mail program runs";
            EXPECT_FALSE(reopenedShows.buttonEnabled) << "opened again while the mail program runs";
        }
        EXPECT_EQ(atEnd.status, "-") << Shows(atEnd);
        EXPECT_TRUE(atEnd.buttonEnabled) << Shows(atEnd);
        EXPECT_EQ(answers.texts(), c.messages);
        EXPECT_EQ(mailer.started(), 1);
    }
}

// The parameter overview's mail, then the Status screen's while the first mail program still
// runs: the first ends, and the overview shows it at once while the screen still waits for its
// own.
TEST_F(ScreenMailHandOver, AScreensMailDoesNotHoldTheParameterOverviewPastItsOwnEnd)
{
    ScopedWaitingMailProgram mailer;
    const MailScreen screen = Diagnostics();
    TParameterOverview *overview = main->overview();
    ASSERT_NE(overview, nullptr);
    const auto first = MailCommandSightOf(overview->CreateMail, overview->MAILSTAT);
    MailCommandSight firstWaiting, firstAtItsEnd, screenAtFirstsEnd, screenAtEnd;
    bool finished = false;
    Session session;
    session.then("the parameter overview's mail program", [&] { return mailer.started() >= 1; }, [&] {
        firstWaiting = first();
        command(screen.command);
    });
    session.then("the screen", screen.shown, [&] { ClickMailButton(screen.button()); });
    session.then("the screen's mail program", [&] { return mailer.started() >= 2; }, [&] { mailer.end(1); });
    session.then("the parameter overview's hand-over ended", [&] { return first().buttonEnabled; }, [&] {
        firstAtItsEnd = first();
        screenAtFirstsEnd = screen.sight();
        mailer.end(2);
    });
    session.then("the screen's hand-over ended", [&] { return screen.sight().buttonEnabled; }, [&] {
        screenAtEnd = screen.sight();
        screen.escape();
    });
    session.then("the screen closed", [&] { return !screen.shown(); }, [&] { finished = true; });
    ASSERT_TRUE(runSession(session, [&] { command("E-&mail"); }, finished, mailer));

    EXPECT_EQ(firstWaiting.status, "Opening email program...");
    EXPECT_FALSE(firstWaiting.buttonEnabled);
    EXPECT_EQ(firstAtItsEnd.status, "-") << Shows(firstAtItsEnd);
    EXPECT_EQ(screenAtFirstsEnd.status, screen.waitingText) << "the screen's mail program still runs";
    EXPECT_FALSE(screenAtFirstsEnd.buttonEnabled) << "the screen's mail program still runs";
    EXPECT_EQ(screenAtEnd.status, "-") << Shows(screenAtEnd);
    EXPECT_TRUE(first().buttonEnabled);
    EXPECT_EQ(first().status, "-");
    EXPECT_EQ(mailer.started(), 2);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// The Status screen mails, the mail program still runs past the hand-over's wait (or has ended,
// leaving the mail client it started running), the screen mails again and is closed: the first
// attachment stays for its mail program, and goes once that has ended.
TEST_F(ScreenMailHandOver, AnAttachmentStaysUntilItsMailProgramHasEndedWhateverTheScreenDoes)
{
    const struct {
        const char *name;
        bool clientLeft; // the mail program ends at once, its mail client runs on
    } cases[] = {
        {"the mail program runs past the hand-over's wait", false},
        {"the mail program has ended, the mail client it started runs on", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWaitingMailProgram mailer;
        const ShortHandOverWait wait;
        if (c.clientLeft)
            mailer.leaveClients();
        const MailScreen screen = Diagnostics();
        QString first, second;
        bool firstWhileSecond = false, firstOnceClosed = false, finished = false;
        Session session;
        session.then("the screen", screen.shown, [&] { ClickMailButton(screen.button()); });
        session.then("its mail program", [&] { return !mailer.attachment(1).isEmpty(); }, [&] {
            first = mailer.attachment(1);
            if (c.clientLeft)
                mailer.end(1);
        });
        session.then("the hand-over counted done", [&] { return screen.sight().buttonEnabled; },
                     [&] { ClickMailButton(screen.button()); });
        session.then("the second mail program", [&] { return !mailer.attachment(2).isEmpty(); }, [&] {
            second = mailer.attachment(2);
            firstWhileSecond = QFileInfo::exists(first);
            screen.escape();
        });
        session.then("the screen closed", [&] { return !screen.window()->isVisible(); }, [&] {
            firstOnceClosed = QFileInfo::exists(first);
            if (c.clientLeft)
                mailer.endClient(1);
            else
                mailer.end(1);
        });
        session.then("the first attachment's folder gone",
                     [&] { return !QFileInfo::exists(QFileInfo(first).absolutePath()); }, [&] { finished = true; });
        if (!runSession(session, [&] { command(screen.command); }, finished, mailer))
            continue;

        EXPECT_NE(first, second);
        EXPECT_TRUE(first.endsWith("/K730PROJECT Status.pdf")) << first.toStdString();
        EXPECT_TRUE(firstWhileSecond) << "gone once the screen mailed again";
        EXPECT_TRUE(firstOnceClosed) << "gone once the screen closed";
        EXPECT_TRUE(QFileInfo::exists(second)) << "its mail program still runs";
        EXPECT_EQ(mailer.started(), 2);
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
}

// A hand-over that fails is told in a message box over the window that mailed, or over the main
// window once that has closed (never over a screen opened since, which mailed nothing), and the
// message names the report.
TEST_F(ScreenMailHandOver, AFailedHandOverIsToldOverTheWindowThatMailedAndNamesTheReport)
{
    const struct {
        const char *name;
        MailScreen screen;
        std::optional<MailScreen> openedSince; // the screen closed and this one opened meanwhile
        bool overMainWindow;
        QString message;
    } cases[] = {
        {"the Status screen, still open", Diagnostics(), {}, false,
         "Error detected while sending mail [INVALID MESSAGE]\nReport: K730PROJECT Status.pdf"},
        {"the Status screen, closed, the Monitor Panel open", Diagnostics(), MonitorPanel(), true,
         "Error detected while sending mail [INVALID MESSAGE]\nReport: K730PROJECT Status.pdf"},
        {"the trend recorder, closed, the Status screen open", TrendRecorder(), Diagnostics(), true,
         "Error detected while sending mail [INVALID MESSAGE]\nReport: K730PROJECT Trend.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        answers.answerWith([](const MessageRequest &request) { return ShowMessageBox(request); });
        ScopedWaitingMailProgram mailer;
        const MailScreen &open = c.openedSince ? *c.openedSince : c.screen; // open when the message comes
        QString shownText;
        QPointer<QWidget> shownOver;
        bool finished = false;
        Session session;
        session.then("the screen", c.screen.shown, [&] { ClickMailButton(c.screen.button()); });
        session.then("its mail program", [&] { return mailer.started() >= 1; }, [&] {
            if (c.openedSince)
                c.screen.escape();
        });
        session.then("the screen closed", [&] { return !c.openedSince || !c.screen.window()->isVisible(); }, [&] {
            if (c.openedSince)
                command(c.openedSince->command);
        });
        session.then("the screen open then", open.shown, [&] { mailer.end(1, 1); });
        session.then("the message", [] { return MessageBoxShown() != nullptr; }, [&] {
            QMessageBox *box = MessageBoxShown();
            shownText = box->text();
            shownOver = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        session.then("the message closed", [&] { return open.shown(); }, [&] { open.escape(); });
        session.then("the screen closed at the end", [&] { return !open.shown(); }, [&] { finished = true; });
        if (!runSession(session, [&] { command(c.screen.command); }, finished, mailer))
            continue;

        EXPECT_EQ(shownText, c.message);
        QWidget *expected = c.overMainWindow ? static_cast<QWidget *>(main.get()) : c.screen.window();
        EXPECT_EQ(shownOver.data(), expected)
            << "shown over " << (shownOver ? shownOver->metaObject()->className() : "nothing");
        EXPECT_EQ(answers.texts(), QStringList{c.message});
    }
}
