#pragma once
// The whole program composed offline as it starts, its main window shown on this program's X
// server (a small screen with a desktop panel along its bottom edge); the windows a user opens
// from it, as the window manager frames them.

#include "ControlsOnScreen.h"
#include "Desk.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "Menu2.h"
#include "Messages.h"
#include "PlcServices.h"
#include "RealInputDesk.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "UserSession.h"
#include "VarDrive.h"
#include "VarPlc.h"
#include "XSession.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr QSize TestedScreen(K730_SCREEN_WIDTH, K730_SCREEN_HEIGHT);
inline constexpr int PanelHeight = 30;
// On the laptop's screen every control shows whole at the size a window opens with; on the
// smaller one a part may scroll, as the PLC editor's ribbon does.
inline constexpr bool ControlsScroll = K730_SCREEN_WIDTH < 1366;

// One entry a line, for a failure's message.
inline std::string Listed(const QStringList &list)
{
    return list.isEmpty() ? std::string() : list.join(QStringLiteral("\n  ")).prepend(QStringLiteral("\n  ")).toStdString();
}

class WindowsOnScreenTest : public ::testing::Test {
protected:
    WindowsOnScreenTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
        ASSERT_EQ(WorkArea(), QRect(0, 0, TestedScreen.width(), TestedScreen.height() - PanelHeight))
            << "the screen with its panel";
        ASSERT_TRUE(dir.isValid());
        InitializeDriveModel();
        Plc::VarPlc = {};
        PlcHandOver = {};
        installed.emplace(ComposeDesk());
        ApplicationStarted = true;
    }
    void TearDown() override
    {
        // A window may keep itself open until its close has been handled: the loop runs.
        EXPECT_TRUE(WaitUntil([] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return !QApplication::activeModalWidget();
        })) << "a modal window stayed open";
        main.reset(); // the screens go with it
        installed.reset();
        ApplicationStarted = false;
        Plc::VarPlc = {};
        PlcHandOver = {};
        FreeDriveTables();
    }

    // The main window as the program makes and shows it at its start.
    TMainForm &StartMainWindow()
    {
        main = std::make_unique<TMainForm>(link, nullptr, TMainForm::CommunicationSetupMade::AfterFirstPaint);
        main->show();
        EXPECT_TRUE(Framed(*main));
        return *main;
    }

    // The window manager has framed the window, and Qt has its place as the X server has it.
    bool Framed(QWidget &window)
    {
        return WaitUntil([&] {
            const std::optional<XInput::Framed> framed = x.framed(&window);
            return framed && window.windowHandle() && window.windowHandle()->isExposed()
                && framed->client == QRect(window.mapToGlobal(QPoint()), window.size());
        });
    }
    // The frame as the X server has it: the window's title bar and borders with it.
    QRect FrameOf(QWidget &window)
    {
        const std::optional<XInput::Framed> framed = x.framed(&window);
        return framed ? framed->frame : QRect();
    }

    // The frame inside the work area: the title bar (with its buttons) and every edge.
    void ExpectFrameInside(QWidget &window, const char *when)
    {
        ASSERT_TRUE(Framed(window)) << when;
        const QRect frame = FrameOf(window);
        EXPECT_TRUE(WorkArea().contains(frame))
            << window.windowTitle().toStdString() << " " << when << ": frame at " << frame.x() << "," << frame.y() << " "
            << frame.width() << "x" << frame.height() << " in a work area of " << WorkArea().width() << "x"
            << WorkArea().height();
    }

    // On every page of the window, every control whole on the screen (with reach: once brought
    // into view as its user would) and none over another.
    void ExpectControlsWhole(QWidget &window, const char *when, bool reach = ControlsScroll)
    {
        OnEveryPage(&window, [&](const QString &page) {
            // Laid out for its size: a layout's change waits in the event queue.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            const std::string where = window.windowTitle().toStdString() + " " + when + ", " + page.toStdString();
            SaveScreenshot(QStringLiteral("%1x%2 %3 %4, %5.png")
                               .arg(TestedScreen.width())
                               .arg(TestedScreen.height())
                               .arg(QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                    QLatin1String(when), page)
                               .replace(QLatin1Char('/'), QLatin1Char('-')));
            const QStringList overlapping = OverlappingControls(&window);
            EXPECT_TRUE(overlapping.isEmpty()) << where << ": controls over others:" << Listed(overlapping);
            const QStringList cut = ControlsNotWhole(&window, reach);
            EXPECT_TRUE(cut.isEmpty()) << where << ": controls not whole:" << Listed(cut);
        });
    }

    // The window at its least size, as its user would drag it, and moved to the work area's
    // corner: its frame fits the work area, every control can be reached (a part may scroll
    // there) and none lies over another. pages: what the window shows then, beyond its tabs.
    void ExpectWholeAtLeastSize(QWidget &window, const std::function<void(const char *when, bool reach)> &pages = {})
    {
        const QSize normal = window.size();
        window.resize(window.minimumSize());
        window.move(WorkArea().topLeft());
        ASSERT_TRUE(WaitUntil([&] {
            return window.size() == window.minimumSize() && FrameOf(window).topLeft() == WorkArea().topLeft();
        })) << "at its least size in the work area's corner";
        ExpectFrameInside(window, "at its least size");
        ExpectControlsWhole(window, "at its least size", true);
        if (pages)
            pages("at its least size", true);
        window.resize(normal);
    }

    // Maximised: what a user of the smaller screen does with a large window.
    void ExpectWholeMaximised(QWidget &window, const std::function<void(const char *when, bool reach)> &pages = {})
    {
        window.showMaximized();
        ASSERT_TRUE(WaitUntil([&] {
            const std::optional<XInput::Framed> framed = x.framed(&window);
            return framed && framed->frame.size() == WorkArea().size()
                && framed->client == QRect(window.mapToGlobal(QPoint()), window.size());
        })) << "maximised to the work area";
        ExpectControlsWhole(window, "maximised");
        if (pages)
            pages("maximised", ControlsScroll);
        window.showNormal();
        ASSERT_TRUE(Framed(window));
    }

    // What a user sees of a large window: its frame inside the work area as it opens, its
    // controls there, at its least size and, on the smaller screen, maximised. pages: what the
    // window shows each time beyond its tabs.
    void ExpectFits(QWidget &window, const char *opened, const std::function<void(const char *when, bool reach)> &pages = {})
    {
        ExpectFrameInside(window, opened);
        ExpectControlsWhole(window, opened);
        if (pages)
            pages(opened, ControlsScroll);
        ExpectWholeAtLeastSize(window, pages);
        if (ControlsScroll)
            ExpectWholeMaximised(window, pages);
    }

    // The same of a screen of class W that the main window's command opens.
    template <typename W>
    void ExpectScreenFits(const char *command)
    {
        StartMainWindow();
        WithModal<W>(command, [&](W &screen) { ExpectFits(screen, "as opened"); });
    }

    // Runs the main window's command that opens a modal window of class W and inspect(window)
    // once the window manager has framed it; then closes it.
    template <typename W>
    bool WithModal(const char *command, const std::function<void(W &)> &inspect)
    {
        QAction *action = main->command(QString::fromLatin1(command));
        EXPECT_NE(action, nullptr) << command;
        if (!action)
            return false;
        Session session;
        session.then(command, [] { return qobject_cast<W *>(QApplication::activeModalWidget()) != nullptr; }, [&] {
            W &window = *qobject_cast<W *>(QApplication::activeModalWidget());
            if (Framed(window))
                inspect(window);
            else
                ADD_FAILURE() << command << ": not framed";
            window.close();
        });
        const bool finished = session.run([&] { action->trigger(); }, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        EXPECT_TRUE(finished) << "waiting for " << session.waitingFor().toStdString();
        return finished;
    }

    XInput x;
    TemporarySettingsStore dir;
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
};
