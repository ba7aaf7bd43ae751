// The Alt keys that two controls once claimed, pressed on the real X server (Alt held down, the
// letter pressed and let go, Alt let go): online on a multi-drop line each acts once on the
// control whose caption underlines it, as it does offscreen (tst_WindowAltKeys,
// tst_ScreenAltKeys), where every key of every window is checked.

#include "MonitorDeskFixture.h"

#include "ModalHelper.h"
#include "NetworkScan.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "OutlookMail.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "Setup.h"
#include "ShortcutEventRecorder.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "XSession.h"
#include "uReg.h"
#include "ZorAutoUpdate.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// A key of the table and the control it must reach: a button clicked, an action run or a menu
// opened, counted as the control tells it.
struct KeyOnScreen {
    const char *window;
    std::function<QWidget *()> show; // the window in its state, shown
    const char *letter;              // the X name of the letter's key
    std::function<QObject *()> control;
};

class AltKeysOnScreen : public MonitorDeskTest {
protected:
    void SetUp() override
    {
        // The keys press Accept and the update's buttons, which save settings: they go to a
        // store of this test's own, so that no later test starts with them (an update check at
        // start, its server on a port a later simulator may be given).
        WriteTestStartSettings();
        MonitorDeskTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
        main->Timer2->stop(); // no heartbeat between the keys
        OptionKeypadWarning = false;
        OptionMaxScanNode = 3; // a scan looks at the line's two drives and one place beyond
        StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
        GoOnline();
        Scanned({1, 2});
        // A check for updates asks a loopback port where nothing answers; no key reaches a mail
        // program of this machine.
        TReg store;
        store.setPath(QString::fromLatin1(SetupSettingsPath));
        store.WriteString(QString::fromLatin1(UpdateServerKey), "URL",
                          QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()));
        mailProgram = SetMailProgram(noMail.filePath(QStringLiteral("no-such-mailer")));
        answers.answerWith([](const MessageRequest &request) {
            for (MessageButton button : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
                if (request.buttons.testFlag(button))
                    return button;
            return DefaultButtonOf(request);
        });
    }
    void TearDown() override
    {
        x.releaseAll();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        properties.reset();
        FreeAutoUpdate();
        Unwind()();
        SetMailProgram(mailProgram);
        // A scan the keys ended, the node picker they opened: the next test starts without.
        ScanCancelled = NodeSelectMode = false;
        TrendOpenedOffline = false;
        MonitorDeskTest::TearDown();
    }

    template <typename Window>
    static Window *Opened(Window *window)
    {
        if (!window->isVisible()) {
            OpenedOffline = TrendOpenedOffline = !DriveOnline;
            window->show();
        }
        return window;
    }
    static TTrender *Trend(int page)
    {
        TTrender *recorder = Opened(TrendRecorderWindow());
        recorder->MainPageControl->setCurrentIndex(page);
        return recorder;
    }
    // A menu of the window's menu bar, by its caption.
    static QMenu *MenuOf(QWidget *window, const QString &title)
    {
        for (QAction *action : window->findChild<QMenuBar *>()->actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    }

    TemporarySettingsStore settingsFolder;
    XInput x;
    QTemporaryDir noMail;
    QString mailProgram;
    std::unique_ptr<TPSetup> properties;
};

TEST_F(AltKeysOnScreen, EachOnceSharedAltKeyActsOnceOnItsControl)
{
    const auto measuring = [] {
        TTrender *recorder = Trend(0);
        if (recorder->PageControlSignal->currentWidget() != recorder->ctsMeasMode)
            recorder->bibMeasModeClick();
        return recorder;
    };
    const auto setup = [this] {
        if (!properties)
            properties = std::make_unique<TPSetup>();
        properties->show();
        return properties.get();
    };
    const auto update = [] {
        TUpdateAvailableDialog *dialog = InitAutoUpdate();
        dialog->show();
        dialog->cxUpdatePageControl->setCurrentIndex(TUpdateAvailableDialog::PageCheck);
        return dialog;
    };
    const auto keypad = [] { return Opened(OperatorPanelWindow()); };
    const KeyOnScreen keys[] = {
        {"trend recorder, Export / E-Mail page", [] { return Trend(2); }, "a", [] { return Trend(2)->CreateMail; }},
        {"trend recorder, Export / E-Mail page", [] { return Trend(2); }, "e",
         [] { return MenuOf(Trend(2), QStringLiteral("&Edit")); }},
        {"trend recorder", [] { return Trend(0); }, "s", [] { return Trend(0)->ScanNetw; }},
        {"trend recorder", [] { return Trend(0); }, "v", [] { return Trend(0)->SaveRecord1; }},
        {"trend recorder, measuring", measuring, "c", [measuring] { return measuring()->bibMeasMode_Cncl; }},
        {"trend recorder, measuring", measuring, "o",
         [measuring] { return MenuOf(measuring(), QStringLiteral("C&ontrol")); }},
        {"Program Properties", setup, "a", [setup] { return setup()->SaveSetup; }},
        {"Program Properties", setup, "g", [setup] { return setup()->NextStepButton; }},
        {"keypad", keypad, "n", [keypad] { return keypad()->ScanNetw; }},
        {"keypad", keypad, "e", [keypad] { return MenuOf(keypad(), QStringLiteral("N&etwork")); }},
        {"Check for Update", update, "c", [update] { return update()->CheckCancelButton; }},
        {"Check for Update", update, "n", [update] { return update()->CheckNowButton; }},
    };
    for (const KeyOnScreen &key : keys) {
        SCOPED_TRACE(std::string(key.window) + ", Alt+" + key.letter);
        QWidget *window = key.show();
        ASSERT_TRUE(ShowForKeys(x, *window));
        QObject *control = key.control();
        ASSERT_NE(control, nullptr);
        int acted = 0;
        QObject counting;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QObject::connect(button, &QAbstractButton::clicked, &counting, [&] { ++acted; });
        else if (auto *action = qobject_cast<QAction *>(control))
            QObject::connect(action, &QAction::triggered, &counting, [&] { ++acted; });
        else if (auto *menu = qobject_cast<QMenu *>(control))
            QObject::connect(menu, &QMenu::aboutToShow, &counting, [&] { ++acted; });
        ShortcutEventRecorder shortcuts;
        const InputTakers takers;
        {
            // What the key opens is closed again (the scan's window, say).
            ModalCloser closer(window);
            x.key(key.letter, "Alt_L");
            EXPECT_TRUE(WaitUntil([&] { return acted > 0 || !shortcuts.ambiguousKeys().isEmpty(); }))
                << "the key's control did not act; " << takers.text() << "; " << InputStanding(x, window->geometry().center()).text();
            RouteSentInput(x);
        }
        EXPECT_EQ(acted, 1) << takers.text();
        EXPECT_EQ(shortcuts.ambiguousKeys().join(' ').toStdString(), "")
            << "the key was claimed twice and only moved the focus";
        if (auto *menu = qobject_cast<QMenu *>(control)) {
            EXPECT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
            menu->close();
        }
        // Program Properties' Accept saves and closes; Cancel closes the update dialog.
        if ((properties && control == properties->SaveSetup)
            || (UpdateAvailableDialog && control == UpdateAvailableDialog->CheckCancelButton)) {
            EXPECT_TRUE(WaitUntil([window] { return !window->isVisible(); }));
        }
        window->close();
        window->hide();
    }
}

} // namespace
