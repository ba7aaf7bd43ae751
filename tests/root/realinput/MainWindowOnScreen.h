#pragma once
// The main window on the real X server, online to the simulated drive, active and ready for the
// user's mouse and keyboard; its heartbeat ticks only when the test says so.

#include "MainFormFixture.h"
#include "HeartbeatTick.h"
#include "LinkHold.h"
#include "NetworkScan.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "UserSession.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <string>

// The heartbeat's software-version read of node 1 (RTU frames over TCP).
inline const QString PollOfNode1 = QStringLiteral("01 03 0D 01 00 01 D7 66");

inline std::string Joined(const QStringList &list)
{
    return list.join(QStringLiteral(" / ")).toStdString();
}

class MainWindowOnScreen : public MainFormSimTest {
protected:
    void SetUp() override
    {
        MainFormSimTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
    }
    void TearDown() override
    {
        x.releaseAll();
        MainFormSimTest::TearDown();
    }

    // responseEntry: the link's answer time-out in units of 10 ms (ResponseEntryFor). With
    // nodes ("ADDRESS:MODEL:VERSION") the link is a network line of those drives, scanned;
    // transmitDelayEntry: the pause before each request, in the link's units of 25 ms.
    TMainForm &OnlineOnScreen(int responseEntry, const QStringList &nodes = {}, int transmitDelayEntry = 0)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        options.nodes = nodes;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        InstallWholeShell();
        EXPECT_TRUE(StopHeartbeat(main));
        ChooseTcpLink(TcpFrames::RtuOverTcp, responseEntry, !nodes.isEmpty());
        SerialSetup->Save_Baud();
        SerialSetup->open_communications();
        EXPECT_TRUE(DriveOnline);
        if (!nodes.isEmpty()) {
            // The user's scan of the line, as far as its last drive.
            int last = 0;
            for (const QString &node : nodes)
                last = std::max(last, node.section(':', 0, 0).toInt());
            EXPECT_EQ(ScanNetworkNodes(last, {}), int(nodes.size()));
            main.NetworkBar->setVisible(true);
        }
        if (transmitDelayEntry > 0) {
            // Set after the scan, which it would slow down; a new link forgets the scan, the
            // nodes found stay.
            SerialSetup->Close_Communications();
            SerialSetup->Transmit_Delay_Ip->setText(QString::number(transmitDelayEntry));
            SerialSetup->Save_Baud();
            SerialSetup->open_communications();
            EXPECT_TRUE(DriveOnline);
            NetworkScanned = !nodes.isEmpty();
        }
        main.resize(1200, 900);
        EXPECT_TRUE(ShowForInput(x, main));
        // The first show starts the heartbeat's timer: it ticks only when the test says so, and
        // a pass it started has ended.
        EXPECT_TRUE(StopHeartbeat(main));
        return main;
    }

    // One heartbeat tick with the input made inside its poll's wait: true once the input is
    // made and the poll's answer let go (the pass may still run: a silent drive's time-out).
    bool HeartbeatTickDuring(const RealInputDuringPoll &during)
    {
        form->Timer2Timer();
        return during.waitUntilAnswered() && during.delivered();
    }

    // No heartbeat pass runs, and nothing holds the link.
    bool HeartbeatAtRest() const
    {
        return !form->HeartbeatPassRunning() && TLinkHold::LinkIdle();
    }

    // The main window's button of a command, where the user finds it.
    QToolButton *CommandButton(const char *command)
    {
        return RibbonButtonOf(*form, form->command(QString::fromLatin1(command)));
    }

    XInput x;
};

// Closes a modal window without acting on it: a question's Abort, No or Cancel, a dialog's
// Close or Cancel button (a network node choice asks for a node on Escape), else Escape.
inline void CloseWithoutActing(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        for (const QMessageBox::StandardButton kind : {QMessageBox::Abort, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
            if (QAbstractButton *button = box->button(kind)) {
                button->click();
                return;
            }
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && (button->text() == QLatin1String("&Close") || button->text() == QLatin1String("&Cancel"))) {
            button->click();
            return;
        }
    }
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

// The X input sent so far routed, and every modal window open or opened meanwhile closed
// without acting on it (a run that ended early); whether none is left.
inline bool RouteInputClosingModals(XInput &x)
{
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            CloseWithoutActing(modal);
    });
    closer.start();
    RouteSentInput(x);
    return WaitUntil([] { return !QApplication::activeModalWidget(); });
}

// The windows the program shows while this lives, in order (popups too, tool tips not).
class WindowsShown : public QObject {
public:
    WindowsShown() { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }

    QStringList shown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::ToolTip)
                shown.append(WindowName(widget));
        }
        return false;
    }
};

// While this lives, per press of a mouse button: the widget it reached first, named by its window,
// its class and its parent's class; and the point of the screen it was made at.
class PressesReached : public QObject {
public:
    PressesReached() { qApp->installEventFilter(this); }
    ~PressesReached() override { qApp->removeEventFilter(this); }

    QStringList pressed;
    QList<QPoint> at;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        if (watched->isWindowType()) {
            m_newPress = true;
            at.append(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        }
        else if (m_newPress && watched->isWidgetType()) {
            m_newPress = false;
            const auto *widget = static_cast<QWidget *>(watched);
            const QWidget *parent = widget->parentWidget() ? widget->parentWidget() : widget;
            pressed.append(widget->window()->windowTitle() + QStringLiteral(": ")
                           + QLatin1String(widget->metaObject()->className()) + QStringLiteral(" in ")
                           + QLatin1String(parent->metaObject()->className()));
        }
        return false;
    }

private:
    bool m_newPress = false;
};

// The first of the clicks, made at these points in order, of which no press reached the program
// at its point (a point clicked twice wants two presses there); none when every one reached it.
inline std::optional<QPoint> ClickNotReached(const QList<QPoint> &clicks, const QList<QPoint> &pressedAt)
{
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        if (clicks.first(i + 1).count(clicks[i]) > pressedAt.count(clicks[i]))
            return clicks[i];
    }
    return std::nullopt;
}

// While this lives, each modal window, once the input is all in and the X server shows it on
// top, is recorded with the window the server shows on top then, and closed without acting. A
// modal window that never comes on top keeps the test waiting: it fails there.
class ModalsClosedOnTop {
public:
    // screenshot: the name to save the screen as (SaveScreenshot) when the first modal window is
    // on top; spared: a window open already, left to the input to close.
    explicit ModalsClosedOnTop(XInput &x, QString screenshot = {}, QWidget *spared = nullptr)
        : m_x(x), m_screenshot(std::move(screenshot)), m_spared(spared)
    {
        m_closer.setInterval(5);
        QObject::connect(&m_closer, &QTimer::timeout, [this] { closeModalOnTop(); });
        m_closer.start();
    }

    // Per modal window: the window the X server showed on top then.
    QStringList onTop;

private:
    void closeModalOnTop()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_spared || m_closing || TBackgroundWork::Running() || !modal->windowHandle()
            || !modal->windowHandle()->isExposed() || TopmostProgramWindow(m_x) != modal)
            return;
        onTop.append(WindowName(modal));
        if (!m_screenshot.isEmpty()) {
            // Painted now: the picture is taken on the program's own connection, after it.
            modal->repaint();
            SaveScreenshot(m_screenshot);
            m_screenshot.clear();
        }
        m_closing = true;
        CloseWithoutActing(modal);
        m_closing = false;
    }

    XInput &m_x;
    QString m_screenshot;
    QPointer<QWidget> m_spared;
    QTimer m_closer;
    bool m_closing = false;
};
