// The parameter report mailed from the main window's ribbon, as the user presses it.

#include "MainFormFixture.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "SystemInput.h"
#include "WaitingMailProgram.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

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

} // namespace
