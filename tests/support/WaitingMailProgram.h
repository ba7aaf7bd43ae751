#pragma once
// A window's mail command as the user meets it, with the mail program of
// ScopedWaitingMailProgram.h: asked twice while the first hand-over waits.

#include "ScopedWaitingMailProgram.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>

#include <gtest/gtest.h>

// What a screen shows of its mail command.
struct MailCommandSight {
    QString status;
    bool buttonEnabled = false;
};

// The mail command asked for (press), and asked again once the mail program has started:
// what the screen showed at each step and how many mail programs had started.
struct SecondMailRequest {
    bool askedAgain = false;        // the first hand-over waited, so the second request came
    MailCommandSight waiting;       // once the first hand-over waits
    MailCommandSight afterSecond;   // once the second request returned
    MailCommandSight atEnd;         // once the first hand-over ended
    int startedAtEnd = 0;
};

// What a window's mail button and its status line show.
inline std::function<MailCommandSight()> MailCommandSightOf(const QAbstractButton *button, const QLabel *status)
{
    return [button, status] { return MailCommandSight{status->text(), button->isEnabled()}; };
}

// The user's click on a window's mail button, its page brought to the front first.
inline void ClickMailButton(QAbstractButton *button)
{
    for (QWidget *child = button, *parent = button->parentWidget(); parent;
         child = parent, parent = parent->parentWidget()) {
        // A tab widget's pages lie in a stack of its own.
        if (auto *tabs = qobject_cast<QTabWidget *>(parent->parentWidget()); tabs && tabs->indexOf(child) >= 0)
            tabs->setCurrentWidget(child);
        else if (auto *pages = qobject_cast<QStackedWidget *>(parent); pages && pages->indexOf(child) >= 0)
            pages->setCurrentWidget(child);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    SystemInput::Click(button);
    SystemInput::Flush();
}

// The window has shown the end of its hand-over: its button is back and its status line says "-".
inline bool MailHandOverEnded(const std::function<MailCommandSight()> &sight)
{
    return WaitUntil([&sight] {
        const MailCommandSight now = sight();
        return now.buttonEnabled && now.status == QStringLiteral("-");
    });
}

inline SecondMailRequest AskToMailTwice(ScopedWaitingMailProgram &mailer, const std::function<void()> &press,
                                        const std::function<MailCommandSight()> &sight)
{
    SecondMailRequest seen;
    press();
    // The press has returned; the hand-over goes on from the event loop.
    if (!WaitUntil([&] { return mailer.started() >= 1; }))
        return seen;
    seen.askedAgain = true;
    seen.waiting = sight();
    press();
    seen.afterSecond = sight();
    mailer.release();
    MailHandOverEnded(sight);
    seen.atEnd = sight();
    // A copy the second request started would be counted by now: since that request the first
    // copy has seen its release, ended, and its end has reached the window.
    seen.startedAtEnd = mailer.started();
    return seen;
}

// What the user must see: one mail program, the waiting status and the disabled button until
// the one hand-over ends, then "-" and the button back.
inline void ExpectOneMailAtATime(const SecondMailRequest &seen, const QString &waitingText)
{
    ASSERT_TRUE(seen.askedAgain) << "the first request never started the mail program";
    const std::string waiting = waitingText.toStdString();
    EXPECT_EQ(seen.waiting.status.toStdString(), waiting) << "the status while the first hand-over waits";
    EXPECT_FALSE(seen.waiting.buttonEnabled) << "the button while the first hand-over waits";
    EXPECT_EQ(seen.afterSecond.status.toStdString(), waiting) << "the status once the second request returned";
    EXPECT_FALSE(seen.afterSecond.buttonEnabled) << "the button once the second request returned";
    EXPECT_EQ(seen.startedAtEnd, 1) << "mail programs started in all";
    EXPECT_EQ(seen.atEnd.status.toStdString(), "-") << "the status once the hand-over ended";
    EXPECT_TRUE(seen.atEnd.buttonEnabled) << "the button once the hand-over ended";
}

// A window's own mail button clicked, and clicked again while the mail program still takes the
// first report: what ExpectOneMailAtATime asks for.
inline void ExpectMailButtonOneAtATime(QAbstractButton *button, const QLabel *status, const QString &waitingText)
{
    ScopedWaitingMailProgram mailer;
    const SecondMailRequest seen =
        AskToMailTwice(mailer, [button] { ClickMailButton(button); }, MailCommandSightOf(button, status));
    ExpectOneMailAtATime(seen, waitingText);
}
