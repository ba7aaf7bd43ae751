// The real-input tests' X session: its start returns once the window manager frames windows,
// however long a loaded machine keeps the manager from getting on, and fails, saying how, when
// the manager ends instead.

#include "TestSupport.h"
#include "XSession.h"

#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

// After Qt's headers: Xlib's macros (None, Bool, Status ...) would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

// A window of a client of its own on a screen, mapped as it is made.
class ClientWindow {
public:
    explicit ClientWindow(const QString &display) : m_display(XOpenDisplay(display.toLatin1().constData()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 100, 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~ClientWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    ClientWindow(const ClientWindow &) = delete;
    ClientWindow &operator=(const ClientWindow &) = delete;

    bool valid() const { return m_display != nullptr; }
    // The window manager has put it in a frame of its own and the server shows it.
    bool framed() const
    {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, m_window, &root, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        XWindowAttributes attributes;
        return parent != root && XGetWindowAttributes(m_display, m_window, &attributes)
               && attributes.map_state == IsViewable;
    }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

} // namespace

// openbox announces itself on the screen before it has finished starting, and a map request it
// read meanwhile stayed unhandled until some other event reached it: the program's first window
// was never shown. Stalled right after its announcement, as a loaded machine can stall it, the
// manager frames a window mapped as soon as the start has returned, on that map request alone.
TEST(XSessionStart, AWindowMappedRightAfterTheStartIsFramedThoughTheManagerStalledWhileStarting)
{
    XSession session;
    std::jthread resume; // ends before the session stops the manager
    ASSERT_TRUE(session.start([&](long manager) {
        ::kill(pid_t(manager), SIGSTOP);
        // The manager goes on a moment later, whether the start still waits for it or not.
        resume = std::jthread([manager] {
            QThread::msleep(500);
            ::kill(pid_t(manager), SIGCONT);
        });
    })) << session.errorText().toStdString();
    const ClientWindow window(session.display());
    ASSERT_TRUE(window.valid()) << session.display().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return window.framed(); })) << session.managerStanding().toStdString();
}

// A window manager that ends before it frames a window fails the start, which says how it ended,
// rather than the tests waiting for windows nobody will show.
TEST(XSessionStart, FailsSayingHowWhenTheManagerEndsWhileStarting)
{
    XSession session;
    EXPECT_FALSE(session.start([](long manager) { ::kill(pid_t(manager), SIGKILL); }));
    EXPECT_TRUE(session.errorText().startsWith("openbox was ended by signal 9")) << session.errorText().toStdString();
}
