// The user's input made while a pass of background work (a poll) runs: held as the platform
// handed it to Qt, and routed by Qt when it is carried out right after the pass, as the window
// system would deliver it then. Input comes through Qt's window-system queue (SystemInput.h),
// as a platform's does.

#include "SystemInput.h"
#include "TestSupport.h"
#include "WaitEvents.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A top-level window of buttons at fixed places, shown and active.
class ButtonWindow : public QWidget {
public:
    explicit ButtonWindow(const QRect &geometry)
    {
        setGeometry(geometry);
        first = addButton(QStringLiteral("First"), QRect(10, 10, 120, 40));
        second = addButton(QStringLiteral("Second"), QRect(10, 70, 120, 40));
    }
    QPushButton *addButton(const QString &text, const QRect &place)
    {
        auto *button = new QPushButton(text, this);
        button->setGeometry(place);
        QObject::connect(button, &QPushButton::clicked, this, [this, text] { clicks.append(text); });
        return button;
    }
    bool showForInput()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowExposed(this) && QTest::qWaitForWindowActive(this);
    }

    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    QStringList clicks;
};

class HeldInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<ButtonWindow>(QRect(100, 100, 300, 200));
        ASSERT_TRUE(window->showForInput());
    }
    void TearDown() override { DropHeldUserInput(); }

    // input is made while a pass runs, handed to the program as the pass's own wait would;
    // inside() then runs, still in the pass, and a wait inside the pass carries nothing out.
    static void DuringPass(const std::function<void()> &input, const std::function<void()> &inside = {})
    {
        const TBackgroundWork pass;
        input();
        SystemInput::Flush();
        EXPECT_TRUE(UserInputWaiting()) << "held while the pass runs";
        if (inside)
            inside();
        ProcessWaitEvents();
    }
    // Right after the pass, from the event loop.
    static bool CarriedOut()
    {
        return WaitUntil([] { return !UserInputWaiting(); }) && (QCoreApplication::processEvents(), true);
    }

    std::unique_ptr<ButtonWindow> window;
};

TEST_F(HeldInputTest, AClickMadeDuringAPassIsCarriedOutOnceRightAfterIt)
{
    DuringPass([&] { SystemInput::Click(window->first); },
               [&] { EXPECT_TRUE(window->clicks.isEmpty()) << "nothing runs inside the pass"; });
    ASSERT_TRUE(CarriedOut());
    EXPECT_EQ(window->clicks, QStringList{"First"});
}

// The release is carried out where it was made, whatever the pointer did after it.
TEST_F(HeldInputTest, AClickThenAMoveAwayClicksWhereTheClickWasMade)
{
    DuringPass([&] {
        SystemInput::Click(window->first);
        SystemInput::MoveTo(window->second);
        SystemInput::MoveTo(window.get(), QPoint(250, 180));
    });
    ASSERT_TRUE(CarriedOut());
    EXPECT_EQ(window->clicks, QStringList{"First"});
}

// A dialog closed meanwhile does not take the click made on it: the window now at that place
// does.
TEST_F(HeldInputTest, AClickGoesToTheWindowAtItsPlaceWhenItIsCarriedOut)
{
    ButtonWindow over(QRect(100, 100, 300, 200));
    ASSERT_TRUE(over.showForInput());
    DuringPass([&] { SystemInput::Click(over.first); }, [&] { over.hide(); });
    ASSERT_TRUE(CarriedOut());
    EXPECT_TRUE(over.clicks.isEmpty());
    EXPECT_EQ(window->clicks, QStringList{"First"});
}

// Not held (no pass runs): the platform aimed the click at a dialog that a key typed just
// before has closed by the time Qt takes the click in. It reaches the window now there, as on
// the screen, not the hidden dialog's widgets.
TEST_F(HeldInputTest, AClickAimedAtAWindowHiddenSinceGoesToTheWindowNowThere)
{
    ButtonWindow over(QRect(100, 100, 300, 200));
    ASSERT_TRUE(over.showForInput());
    SystemInput::Click(over.first);
    over.hide();
    SystemInput::Flush();
    EXPECT_FALSE(UserInputWaiting());
    EXPECT_TRUE(over.clicks.isEmpty());
    EXPECT_EQ(window->clicks, QStringList{"First"});
}

TEST_F(HeldInputTest, AClickForAWindowThatWentIsDroppedQuietly)
{
    auto gone = std::make_unique<ButtonWindow>(QRect(600, 400, 200, 150));
    ASSERT_TRUE(gone->showForInput());
    DuringPass([&] { SystemInput::Click(gone->first); }, [&] { gone.reset(); });
    ASSERT_TRUE(CarriedOut());
    EXPECT_TRUE(window->clicks.isEmpty());
}

// A key goes to the window that has the focus when it is carried out.
TEST_F(HeldInputTest, AKeyGoesToTheWindowWithTheFocusWhenItIsCarriedOut)
{
    QWidget other;
    other.setGeometry(500, 100, 200, 80);
    auto *edit = new QLineEdit(&other);
    edit->setFocus();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    DuringPass([&] { SystemInput::KeyClick(window.get(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
               [&] {
                   other.activateWindow();
                   EXPECT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
               });
    ASSERT_TRUE(CarriedOut());
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// A shortcut acts only where its context holds when its key is carried out.
TEST_F(HeldInputTest, AShortcutActsOnlyWhereItsContextHoldsThen)
{
    const struct {
        const char *name;
        bool hiddenMeanwhile;
        int triggers;
    } cases[] = {{"its window still there", false, 1}, {"its window hidden meanwhile", true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWindow owner(QRect(500, 300, 200, 150));
        QAction read(QStringLiteral("Read"), &owner);
        read.setShortcut(QKeySequence(Qt::Key_F5));
        owner.addAction(&read);
        int triggers = 0;
        QObject::connect(&read, &QAction::triggered, [&] { ++triggers; });
        ASSERT_TRUE(owner.showForInput());
        DuringPass([&] { SystemInput::KeyClick(&owner, Qt::Key_F5); }, [&] {
            if (c.hiddenMeanwhile)
                owner.hide();
        });
        ASSERT_TRUE(CarriedOut());
        EXPECT_EQ(triggers, c.triggers);
    }
}

// A modal window that opens inside the pass (the link's error question) takes no input made
// before it opened, and nothing of it runs behind the window or after it.
TEST_F(HeldInputTest, InputMadeBeforeAModalWindowOpenedInsideThePassIsDropped)
{
    int result = -1;
    DuringPass(
        [&] {
            SystemInput::Click(window->first);
            SystemInput::KeyClick(window.get(), Qt::Key_Return);
        },
        [&] {
            QDialog question(window.get());
            auto *yes = new QPushButton(QStringLiteral("Yes"), &question);
            yes->setDefault(true);
            QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
            QTimer::singleShot(50, &question, &QDialog::reject);
            result = question.exec();
        });
    ASSERT_TRUE(CarriedOut());
    EXPECT_EQ(result, QDialog::Rejected) << "the Return made before the question did not answer it";
    EXPECT_TRUE(window->clicks.isEmpty()) << "the click made before the question did not run after it";
}

// A click carried out opens a modal window: the clicks held behind it never run behind it.
TEST_F(HeldInputTest, InputHeldBehindOneThatOpensAModalWindowDoesNotRunBehindIt)
{
    int dialogs = 0;
    QObject::connect(window->first, &QPushButton::clicked, window.get(), [&] {
        ++dialogs;
        QDialog dialog(window.get());
        QTimer::singleShot(100, &dialog, &QDialog::reject);
        dialog.exec();
    });
    DuringPass([&] {
        SystemInput::Click(window->first);
        SystemInput::Click(window->second);
    });
    ASSERT_TRUE(CarriedOut());
    ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(window->clicks, QStringList{"First"});
}

// Two presses carried out together are a double-click only when they were made close enough.
TEST_F(HeldInputTest, ADoubleClickComesFromThePressesOwnTimes)
{
    class DoubleClicks : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::MouseButtonDblClick;
            return false;
        }
    };
    const struct {
        const char *name;
        ulong gapMs;
        int doubleClicks;
    } cases[] = {{"made 50 ms apart", 50, 1}, {"made 3 s apart", 3000, 0}};
    ulong time = 1000000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClicks seen;
        window->first->installEventFilter(&seen);
        time += 10000;
        DuringPass([&] {
            SystemInput::Click(window->first, {}, Qt::LeftButton, time);
            SystemInput::Click(window->first, {}, Qt::LeftButton, time + c.gapMs);
        });
        ASSERT_TRUE(CarriedOut());
        EXPECT_EQ(seen.count, c.doubleClicks);
        window->first->removeEventFilter(&seen);
    }
}

// Pointer moves, and a key held down that nothing took when it went down, start nothing: they
// are not held, and a poll need not give way to them. A key that goes down anew is held.
TEST_F(HeldInputTest, MovesAndAnUntakenKeyHeldDownAreNotHeld)
{
    std::optional<SystemInput::KeyDown> down(std::in_place, window.get(), Qt::Key_X, QStringLiteral("x"));
    SystemInput::Flush();
    {
        const TBackgroundWork pass;
        for (int i = 0; i < 3; ++i)
            down->repeat();
        SystemInput::MoveTo(window->second);
        SystemInput::Flush();
        EXPECT_FALSE(UserInputWaiting());
        down->release();
        SystemInput::Flush();
        EXPECT_FALSE(UserInputWaiting());
        down.emplace(window.get(), Qt::Key_X, QStringLiteral("x"));
        SystemInput::Flush();
        EXPECT_TRUE(UserInputWaiting()) << "a key going down anew waits";
    }
    ASSERT_TRUE(CarriedOut());
}

// A button's mnemonic clicks at once, not after a press animation that could fire inside the
// next pass.
TEST_F(HeldInputTest, AMnemonicClicksItsButtonAtOnce)
{
    QPushButton *go = window->addButton(QStringLiteral("&Go"), QRect(150, 10, 120, 40));
    go->show();
    DuringPass([&] { SystemInput::KeyClick(window.get(), Qt::Key_G, Qt::AltModifier); });
    ASSERT_TRUE(WaitUntil([] { return !UserInputWaiting(); }));
    EXPECT_EQ(window->clicks, QStringList{"&Go"}) << "clicked as the key was carried out";
}

// The program's own close of a window inside a pass is no input: it takes effect at once.
TEST_F(HeldInputTest, TheProgramsOwnCloseInsideAPassTakesEffectAtOnce)
{
    QDialog dialog(window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const TBackgroundWork pass;
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
