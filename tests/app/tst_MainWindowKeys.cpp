// The main window's Alt keys as the user meets them: on each page, whichever ribbon tab is
// shown, every Alt+letter that the ribbon or the page's buttons name runs the one command
// whose caption names it, once, and Qt never finds a key claimed twice.

#include "MainFormFixture.h"
#include "ModalHelper.h"
#include "OutlookMail.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "ShortcutEventRecorder.h"
#include "SystemInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <map>
#include <vector>

namespace {

// The window made active through the window system, as a window manager does, and every
// event the window system queued before handed out: the next key goes to it.
bool WaitUntilItHasTheKeyboard(QWidget &window)
{
    window.activateWindow();
    return WaitUntil([&window] {
        return !SystemInput::Pending() && QApplication::activeWindow() == &window
               && QGuiApplication::focusWindow() == window.windowHandle();
    });
}

TEST_F(MainFormTest, EveryAltKeyOfTheRibbonAndThePageRunsTheOneCommandItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Create E-Mail must not reach a mail program of this machine.
    const QString previousMailer = SetMailProgram(dir.filePath("no-such-mailer"));

    // The real-time screens as registered subsystems: each says it was started.
    QStringList started;
    TShellServices shell;
    const std::pair<TDeskScreen, const char *> screens[] = {
        {TDeskScreen::TrendRecorder, "Trend Recorder"}, {TDeskScreen::MonitorPanel, "Monitor Panel"},
        {TDeskScreen::Diagnostics, "Diagnostics"},      {TDeskScreen::KeypadControl, "Keypad Control"},
        {TDeskScreen::KeypadDemo, "Keypad Demo"}};
    for (const auto &[screen, name] : screens)
        shell.screens[size_t(screen)].show = [&started, name = QString::fromLatin1(name)] { started << name; };
    shell.quickSetup = [&started] { started << "Basic Startup Wizard"; };
    TMainForm &main = Show(std::move(shell));
    ASSERT_TRUE(WaitUntilItHasTheKeyboard(main));
    main.ShowParametersScreen();
    main.ShowHelpScreen();
    TParameterOverview *overview = main.overview();

    // What the user sees of a command: the window it opens (closed again at once) or what it
    // tells or asks (answered as Cancel, No or Abort would be).
    ModalCloser closer(&main);
    QStringList &seen = closer.opened;
    answers.answerWith([](const MessageRequest &request) {
        for (MessageButton button : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
            if (request.buttons.testFlag(button))
                return button;
        return DefaultButtonOf(request);
    });

    // Which commands ran: the main window's and the buttons of its pages, by caption.
    QStringList ran;
    for (QAction *action : main.commands())
        QObject::connect(action, &QAction::triggered, [&ran, action] { ran << RibbonCaption(action->text()); });
    for (QAbstractButton *button : main.MainPageControl->findChildren<QAbstractButton *>())
        if (auto *tool = qobject_cast<QToolButton *>(button); !tool || !tool->defaultAction()) // hot spots: commands
            QObject::connect(button, &QAbstractButton::clicked, [&ran, button] { ran << RibbonCaption(button->text()); });
    ShortcutEventRecorder shortcuts;

    const std::map<Qt::Key, QString> ribbonKeys = {
        {Qt::Key_T, "Trend Recorder"}, {Qt::Key_M, "Monitor Panel"},      {Qt::Key_D, "Diagnostics"},
        {Qt::Key_K, "Keypad Control"}, {Qt::Key_E, "Keypad Demo"},        {Qt::Key_F, "Search"},
        {Qt::Key_C, "Compare to K730"}, {Qt::Key_Q, "Basic Startup Wizard"}, {Qt::Key_U, "Drive Setup Examples"},
        {Qt::Key_P, {}},               {Qt::Key_R, {}},                    {Qt::Key_A, {}}};
    std::map<Qt::Key, QString> parameterKeys = ribbonKeys;
    parameterKeys[Qt::Key_E] = "Edit";
    parameterKeys[Qt::Key_P] = "Print";
    parameterKeys[Qt::Key_R] = "Preview";
    std::map<Qt::Key, QString> mailKeys = parameterKeys;
    mailKeys[Qt::Key_A] = "Create E-Mail";
    const struct {
        const char *page;
        std::function<void()> show;
        const std::map<Qt::Key, QString> &keys;
    } pages[] = {
        {"Welcome", [&] { main.ShowWelcomeScreen(); }, ribbonKeys},
        {"Parameters",
         [&] {
             main.ShowParametersScreen();
             overview->cxButton1Click();
         },
         parameterKeys},
        {"Parameters with the Export panel",
         [&] {
             main.ShowParametersScreen();
             overview->btnExportClick();
         },
         parameterKeys},
        {"Parameters with the E-Mail panel",
         [&] {
             main.ShowParametersScreen();
             overview->ReportSelection->setCurrentIndex(2);
             overview->ReportSelection->show();
         },
         mailKeys},
        {"Help", [&] { main.ShowHelpScreen(); }, ribbonKeys},
    };

    int pressed = 0;
    for (const auto &page : pages) {
        for (int tab = 0; tab < main.RibbonMenu->count(); ++tab) {
            if (!main.RibbonMenu->isTabVisible(tab))
                continue;
            page.show();
            main.RibbonMenu->setCurrentIndex(tab);
            for (const auto &[key, command] : page.keys) {
                const std::string where = std::string(page.page) + ", " + main.RibbonMenu->tabCaption(tab).toStdString()
                                          + ", " + QKeySequence(Qt::ALT | key).toString().toStdString();
                SCOPED_TRACE(where);
                // The closed window hands the keyboard back, as a window manager does; the key
                // is pressed once the main window has it.
                ASSERT_TRUE(WaitUntilItHasTheKeyboard(main));
                ran.clear();
                seen.clear();
                started.clear();
                answers.clear();
                SystemInput::KeyClick(&main, key, Qt::AltModifier);
                ASSERT_TRUE(WaitUntil([] { return !SystemInput::Pending(); })) << "the key was never taken";
                QApplication::processEvents();
                EXPECT_EQ(ran.join(" | ").toStdString(), command.toStdString());
                // A screen started is the one the key names, or none.
                EXPECT_TRUE(started.isEmpty() || started == QStringList{command}) << started.join(" | ").toStdString();
                const QStringList shown = seen + answers.texts() + started;
                if (command.isEmpty())
                    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
                else
                    EXPECT_FALSE(shown.isEmpty()) << "nothing came of it";
                ++pressed;
            }
        }
    }
    EXPECT_EQ(shortcuts.ambiguousKeys().join(" ").toStdString(), "");
    EXPECT_GE(pressed, 5 * 5 * 12);
    SetMailProgram(previousMailer);
}

} // namespace
