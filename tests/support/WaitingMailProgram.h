#pragma once
// A mail program that holds its hand-over until the test lets it go, and a screen's mail
// command asked twice while the first hand-over waits.

#include "ActInsideWait.h"
#include "OutlookMail.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

// For as long as it lives: "xdg-email" on a search path of the test's own (its folder first) is
// a script that notes each start, then waits until release() before it ends with success. The
// program looks the mail program up by that name, as it does on a user's machine.
class ScopedWaitingMailProgram {
public:
    ScopedWaitingMailProgram()
    {
        EXPECT_TRUE(m_dir.isValid());
        QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "here=\"${0%/*}\"\n"
                     "echo started >> \"$here/starts\"\n"
                     "while [ ! -e \"$here/release\" ]; do sleep 0.01; done\n"
                     "echo ended >> \"$here/ends\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
        m_program = SetMailProgram(QString());
    }
    ~ScopedWaitingMailProgram()
    {
        release();
        // Every copy ends before its folder goes.
        EXPECT_TRUE(WaitUntil([this] { return ended() >= started(); })) << started() << " started, " << ended()
                                                                       << " ended";
        SetMailProgram(m_program);
        qputenv("PATH", m_path);
    }
    ScopedWaitingMailProgram(const ScopedWaitingMailProgram &) = delete;
    ScopedWaitingMailProgram &operator=(const ScopedWaitingMailProgram &) = delete;

    // How many copies of the mail program have started, and how many have ended.
    int started() const { return lines(QStringLiteral("starts")); }
    int ended() const { return lines(QStringLiteral("ends")); }
    // Every copy, running or started later, ends.
    void release() { QFile(m_dir.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly); }

private:
    int lines(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
    QString m_program;
};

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
    int startedAfterSecond = 0;
    MailCommandSight atEnd;         // once the first request returned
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

inline SecondMailRequest AskToMailTwice(ScopedWaitingMailProgram &mailer, const std::function<void()> &press,
                                        const std::function<MailCommandSight()> &sight)
{
    SecondMailRequest seen;
    ActInsideWait second([&] { return mailer.started() >= 1; }, [&] {
        seen.askedAgain = true;
        seen.waiting = sight();
        // A second hand-over, were one started, would hold this stack until it ends: its mail
        // program is let go as soon as it has started.
        ActInsideWait letSecondGo([&] { return mailer.started() >= 2; }, [&] { mailer.release(); });
        press();
        seen.afterSecond = sight();
        seen.startedAfterSecond = mailer.started();
        mailer.release();
    });
    press();
    seen.atEnd = sight();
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
    EXPECT_EQ(seen.startedAfterSecond, 1) << "the second request started a mail program of its own";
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
