#pragma once
// A real X server for tests that need the window system's own input: Xvfb on a display of its
// choosing (local socket only) with the openbox window manager, and input sent through the
// XTest extension, as a mouse and keyboard would. No QTest events: those skip the platform's
// input queue.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

class XSession {
public:
    XSession() = default;
    ~XSession();                     // stops the window manager and the server by PID
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // The screen's size in pixels (1280x1024 unless set before start).
    void setScreenSize(QSize size) { m_screenSize = size; }
    // Starts Xvfb and openbox and waits until the window manager frames windows; false +
    // errorText(). announced, when given, is called with the manager's PID as soon as it has
    // announced itself on the screen, before it is waited for (a test stalls it there).
    bool start(const std::function<void(long managerPid)> &announced = {});
    // A desktop panel along the screen's bottom edge, as tall as given: a dock window that keeps
    // that strip for itself. Returns once the window manager has taken the strip off its work
    // area (the room it gives windows); false + errorText() when it does not.
    bool addBottomPanel(int height);
    QString display() const { return m_display; }
    QString errorText() const { return m_error; }
    void stop();
    // What the window manager's process is doing now (its state, where it sleeps, its processor
    // time) or how it ended, for a test's failure message.
    QString managerStanding() const;

private:
    bool fail(const QString &text);
    bool waitForManager(const std::function<void(long managerPid)> &announced);

    QString m_display;
    QString m_error;
    QSize m_screenSize{1280, 1024};
    // The panel's own connection: its window lives as long as the connection does.
    void *m_panelDisplay = nullptr;
    long m_serverPid = 0;
    long m_managerPid = 0;
};

// The running session's managerStanding(); "no X session" without one.
QString WindowManagerStanding();

// The test's own connection to the X server: what it sends is the user's mouse and keyboard.
class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool valid() const;
    // Pointer to a point of the screen, and a button pressed and released there.
    void moveTo(QPoint global);
    void click(QPoint global, int button = 1);
    void doubleClick(QPoint global);
    // At the centre of a widget (or at a point of it).
    void click(const QWidget *widget);
    void click(const QWidget *widget, QPoint local);
    void doubleClick(const QWidget *widget, QPoint local);
    // Where each click so far was made, in order (a double-click's two among them).
    QList<QPoint> clicksMade() const;
    // A key by its X name ("F5", "k", "Escape"), with modifiers held ("Alt_L", "Control_L"):
    // pressed and released once, never repeated by the server however late it gets to the release.
    void key(const char *name, const char *modifier = nullptr);

    // A key (the server repeats it) or a mouse button held down until release(), and at the
    // latest until this goes, however the test ends: a key left down would type into every
    // later test on the server.
    class Pressed {
    public:
        Pressed(XInput &input, const char *key);
        Pressed(XInput &input, QPoint global, int button = 1);
        ~Pressed() { release(); }
        Pressed(const Pressed &) = delete;
        Pressed &operator=(const Pressed &) = delete;
        void release();

    private:
        XInput &m_input;
        unsigned int m_key = 0;
        int m_button = 0; // 0: a key
        bool m_down = true;
    };
    // Lets go of every key and button the server has down, whoever pressed it: a fixture's
    // TearDown, after a test that failed before its holders went.
    void releaseAll();

    // Plain characters typed one after another ("accel": lower-case letters, digits, blanks).
    void type(const char *text);
    // Until the server has carried out everything sent: the program's connection has it.
    void sync();
    // The window the server shows on top of all others of this screen (a frame's client).
    unsigned long topmostClientWindow();
    // The client of the window the server shows on top at this point of the screen: where a
    // click there goes. 0 over a frame the manager has not yet taken away from a closed window.
    unsigned long clientAt(QPoint global);
    // The server has the program's window mapped and viewable (whatever the manager does).
    bool shows(const QWidget *window);
    // The mouse buttons the server has down now (a button held by Pressed, say).
    Qt::MouseButtons buttonsDown();
    // The server's keyboard focus is on the program's window: keys sent now go to it.
    bool hasKeyboard(const QWidget *window);
    // The same by the window's X id (QWidget::winId), for a connection of another thread than
    // the program's widgets.
    bool shows(unsigned long window);
    bool hasKeyboard(unsigned long window);
    // The window manager's frame of the program's window, and the window inside it, on the
    // screen as the server has them now (Qt's own frame of a window the manager framed late can
    // stay stale); none while the manager has not framed it.
    struct Framed {
        QRect frame;
        QRect client;
    };
    std::optional<Framed> framed(const QWidget *window);
    // Takes the keyboard off the program's window and gives it back, as a user who switched to
    // another program and back would: the window is told it has the keyboard anew.
    void keyboardAwayAndBack(const QWidget *window);
    // Another client (the window manager, for its window list) has the keyboard grabbed now:
    // the keys sent go to it, not to the program. Told by the focus events a grab and its end
    // give the program's windows, as far as the server has carried out what was sent; from the
    // first call on, for the windows the program shows then.
    bool keyboardGrabbed();
    // A key's X name by its code ("F7"), for a test's output.
    QString keyName(unsigned int code);

private:
    // Until the server has let the button go (a click is over before the next input).
    void waitForRelease(int button);

    struct Private;
    std::unique_ptr<Private> d;
};

// The top-level widget whose X window the server shows over all the program's other windows.
QWidget *TopmostProgramWindow(XInput &input);
// The program's top-level widget a click at this point of the screen reaches now; null when
// the server shows something else there.
QWidget *ProgramWindowAt(XInput &input, QPoint global);
