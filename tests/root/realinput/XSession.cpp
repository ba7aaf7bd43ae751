#include "XSession.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// After Qt's headers: Xlib's macros (KeyPress, None, Bool ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// The pointer's buttons the X server has down, as its state mask (none when it cannot say).
unsigned int PointerButtons(Display *display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return 0;
    return mask;
}

// A window manager that has had no processor time for this long while the session waits for it
// is stopped or hung; one that gets on, however slowly, is waited for.
constexpr int StartTimeoutMs = LoadedMachineWaitMs;

XSession *RunningSession = nullptr;

// Starts a program with the environment given on top of the test's; its PID, or 0. It ends
// with the test, also when the test dies.
pid_t Spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &environment, int keepFd = -1)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const std::string &variable : environment)
        ::putenv(const_cast<char *>(variable.c_str()));
    // Quiet: the server's and the window manager's chatter is no test output.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            ::close(fd);
    }
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// How a child process ended, without reaping it (its PID stays its own until Stop reaps it);
// empty while it runs.
QString EndOf(long pid)
{
    siginfo_t info{};
    if (pid <= 0 || ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
        return {};
    if (info.si_code == CLD_EXITED)
        return QStringLiteral("exited with status %1").arg(info.si_status);
    return QStringLiteral("was ended by signal %1 (%2)")
        .arg(info.si_status)
        .arg(QString::fromLocal8Bit(::strsignal(info.si_status)));
}

// The fields of /proc/PID/stat after the program's name: [0] is the state, [11] and [12] the
// user and system time in clock ticks.
std::vector<std::string> StatFields(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    std::vector<std::string> fields;
    if (end == std::string::npos)
        return fields;
    std::size_t at = end + 1;
    while (at < stat.size()) {
        const std::size_t start = stat.find_first_not_of(" \n", at);
        if (start == std::string::npos)
            break;
        at = stat.find_first_of(" \n", start);
        fields.push_back(stat.substr(start, at - start));
    }
    return fields;
}

// The processor time the process's main thread has had, in nanoseconds; -1 when it is gone.
long long ProcessorTimeNs(long pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    if (schedstat >> ns)
        return ns;
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.size() < 13)
        return -1;
    return (std::stoll(fields[11]) + std::stoll(fields[12])) * (1000000000LL / ::sysconf(_SC_CLK_TCK));
}

// A running process's state as /proc has it: "sleeping, waiting in poll_schedule_timeout, 0.42 s
// of processor time".
QString ProcessStanding(long pid)
{
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.empty())
        return QStringLiteral("gone");
    static const std::pair<char, const char *> states[] = {
        {'R', "running"}, {'S', "sleeping"}, {'D', "in uninterruptible sleep"}, {'T', "stopped"},
        {'t', "stopped by a tracer"}, {'Z', "a zombie"}, {'X', "dead"}, {'I', "idle"},
    };
    const char state = fields[0].empty() ? '?' : fields[0][0];
    QString text = QStringLiteral("state %1").arg(QLatin1Char(state));
    for (const auto &[letter, name] : states) {
        if (letter == state)
            text = QString::fromLatin1(name);
    }
    std::ifstream wchanFile("/proc/" + std::to_string(pid) + "/wchan");
    std::string wchan;
    if (std::getline(wchanFile, wchan) && !wchan.empty() && wchan != "0")
        text += QStringLiteral(", waiting in ") + QString::fromStdString(wchan);
    const long long ns = ProcessorTimeNs(pid);
    if (ns >= 0)
        text += QStringLiteral(", %1 s of processor time").arg(double(ns) / 1e9, 0, 'f', 2);
    return text;
}

void Stop(long &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    // A stopped process ends on SIGTERM only once it runs again.
    ::kill(pid_t(pid), SIGCONT);
    int status = 0;
    while (::waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
}

// The first `count` 32-bit values of a property of the root window (fewer: it has fewer).
std::vector<long> RootProperty(Display *display, const char *name, Atom type, long count)
{
    Atom got = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, count, False,
                           type, &got, &format, &items, &after, &data)
            == Success
        && format == 32) {
        const auto *longs = reinterpret_cast<const long *>(data);
        values.assign(longs, longs + items);
    }
    if (data)
        XFree(data);
    return values;
}

// The window manager has announced itself on the root window.
bool ManagerRuns(Display *display)
{
    return RootProperty(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

bool Viewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The client window a window manager's frame holds (the window with WM_STATE below it).
Window ClientOf(Display *display, Window frame, Atom wmState)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, frame, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != 0) {
        if (data)
            XFree(data);
        return frame;
    }
    if (data)
        XFree(data);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, frame, &root, &parent, &children, &n)) {
        for (unsigned int i = n; i-- > 0 && !found;)
            found = ClientOf(display, children[i], wmState);
        if (children)
            XFree(children);
    }
    return found;
}

// The window's ancestor right below the root: a window manager's frame, or the window itself
// while no manager holds it (0 when it is gone).
Window TopLevelOf(Display *display, Window window)
{
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window itsRoot = 0, parent = 0;
        Window *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, window, &itsRoot, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            return window;
        window = parent;
    }
}

bool ChildOfRoot(Display *display, Window window)
{
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int n = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = children[i] == window;
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

XSession::~XSession()
{
    stop();
}

bool XSession::fail(const QString &text)
{
    m_error = text;
    stop();
    return false;
}

bool XSession::start(const std::function<void(long managerPid)> &announced)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return fail(QStringLiteral("no pipe for the display number"));
    m_serverPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                         QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()).toStdString(), "-nolisten",
                         "tcp", "-noreset"},
                        {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!m_serverPid || number.empty())
        return fail(QStringLiteral("Xvfb did not start (is the xvfb package installed?)"));
    m_display = QStringLiteral(":") + QString::fromStdString(number);

    const std::string displayVariable = "DISPLAY=" + m_display.toStdString();
    m_managerPid = Spawn({"openbox", "--sm-disable"}, {displayVariable});
    if (!m_managerPid)
        return fail(QStringLiteral("openbox did not start"));
    if (!waitForManager(announced))
        return false;
    // The program's session: the first one (a test may start another beside it).
    if (!RunningSession)
        RunningSession = this;
    return true;
}

namespace {

// Waits until done() holds, as long as the window manager runs and gets processor time now and
// then, however slowly; false with why set when it ends, or has had no processor time for
// StartTimeoutMs (stopped or hung). Plain condition waits, before and beside the program's event
// loop.
bool WaitOnManager(Display *display, long managerPid, const char *what, const std::function<bool()> &done,
                   const std::function<QString()> &standing, QString &why)
{
    const Window root = DefaultRootWindow(display);
    const Atom wake = XInternAtom(display, "K730_SESSION_WAKE", False);
    long wakes = 0;
    // Whether the manager gets on is judged once per StartTimeoutMs by the processor time it had.
    long long processorTime = ProcessorTimeNs(managerPid);
    QElapsedTimer sinceLook;
    sinceLook.start();
    for (;;) {
        // openbox waits for new bytes on its connection, not for the events it has read
        // already: a map request it read while it was still starting stays unhandled until
        // another event comes. A property change on the root window is such an event.
        ++wakes;
        XChangeProperty(display, root, wake, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&wakes), 1);
        XSync(display, False);
        if (done()) {
            XDeleteProperty(display, root, wake);
            XSync(display, False);
            return true;
        }
        const QString end = EndOf(managerPid);
        if (!end.isEmpty()) {
            why = QStringLiteral("openbox %1 before it could %2").arg(end, QLatin1String(what));
            return false;
        }
        if (sinceLook.hasExpired(StartTimeoutMs)) {
            const long long now = ProcessorTimeNs(managerPid);
            if (now == processorTime) {
                why = QStringLiteral("openbox did not %1 and had no processor time for %2 s (%3)")
                          .arg(QLatin1String(what))
                          .arg(StartTimeoutMs / 1000)
                          .arg(standing());
                return false;
            }
            std::cout << "openbox did not yet " << what << " in " << StartTimeoutMs / 1000 << " s ("
                      << standing().toStdString() << "): waited for while it runs" << std::endl;
            processorTime = now;
            sinceLook.start();
        }
        QThread::msleep(10);
    }
}

// The root window's _NET_WORKAREA of the first desktop: the room the window manager gives
// windows (empty while it has set none).
QRect WorkArea(Display *display)
{
    const std::vector<long> area = RootProperty(display, "_NET_WORKAREA", XA_CARDINAL, 4);
    return area.size() == 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

} // namespace

bool XSession::waitForManager(const std::function<void(long managerPid)> &announced)
{
    Display *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return fail(QStringLiteral("cannot connect to ") + m_display);
    // A frame the manager destroys between two looks at it is no error here (Qt has no
    // connection yet, so the handler is this wait's alone).
    const XErrorHandler errors = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const Window root = DefaultRootWindow(display);
    QString why;
    const auto standing = [this] { return managerStanding(); };
    const auto waitFor = [&](const char *what, const std::function<bool()> &done) {
        return WaitOnManager(display, m_managerPid, what, done, standing, why);
    };
    // The manager announces itself on the root window before it has finished starting; a window
    // mapped from then on reaches it as a map request, which only its event loop handles. Once it
    // has framed such a probe, the program's windows are framed as they come.
    bool ready = waitFor("take the screen", [&] { return ManagerRuns(display); });
    if (ready && announced)
        announced(m_managerPid);
    if (ready) {
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
        XStoreName(display, probe, "window manager probe");
        XMapWindow(display, probe);
        Window frame = 0;
        ready = waitFor("frame a window", [&] {
            frame = TopLevelOf(display, probe);
            return frame != probe && Viewable(display, probe);
        });
        XDestroyWindow(display, probe);
        // The probe's frame gone too: nothing of it is left on the screen or in the focus.
        ready = ready && waitFor("take a closed window's frame away", [&] { return !ChildOfRoot(display, frame); });
    }
    XCloseDisplay(display);
    XSetErrorHandler(errors);
    return ready || fail(why);
}

bool XSession::addBottomPanel(int height)
{
    auto *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return fail(QStringLiteral("cannot connect to ") + m_display);
    m_panelDisplay = display;
    const int width = m_screenSize.width();
    const int top = m_screenSize.height() - height;
    const Window panel = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, top, unsigned(width),
                                             unsigned(height), 0, 0, 0x404040);
    XStoreName(display, panel, "panel");
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&dock), 1);
    // The strip it keeps: the bottom edge's, along the screen's whole width.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(strut), 4);
    // Where it asks to be: the manager would place it as it places other windows.
    XSizeHints *hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = 0;
    hints->y = top;
    hints->width = width;
    hints->height = height;
    XSetWMNormalHints(display, panel, hints);
    XFree(hints);
    XMapWindow(display, panel);
    QString why;
    const QRect expected(0, 0, width, top);
    const bool taken = WaitOnManager(
        display, m_managerPid, "take the panel off its work area", [&] { return WorkArea(display) == expected; },
        [this] { return managerStanding(); }, why);
    return taken || fail(why);
}

void XSession::stop()
{
    if (RunningSession == this)
        RunningSession = nullptr;
    if (m_panelDisplay)
        XCloseDisplay(static_cast<Display *>(std::exchange(m_panelDisplay, nullptr)));
    Stop(m_managerPid);
    Stop(m_serverPid);
}

QString XSession::managerStanding() const
{
    if (m_managerPid <= 0)
        return QStringLiteral("no window manager");
    const QString end = EndOf(m_managerPid);
    return QStringLiteral("openbox, PID %1, ").arg(m_managerPid) + (end.isEmpty() ? ProcessStanding(m_managerPid) : end);
}

QString WindowManagerStanding()
{
    return RunningSession ? RunningSession->managerStanding() : QStringLiteral("no X session");
}

struct XInput::Private {
    Display *display = nullptr;
    bool keyboardGrabbed = false;
    QList<QPoint> clicks;
};

XInput::XInput() : d(std::make_unique<Private>())
{
    d->display = XOpenDisplay(qgetenv("DISPLAY").constData());
}

XInput::~XInput()
{
    if (d->display)
        XCloseDisplay(d->display);
}

bool XInput::valid() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return d->display && XTestQueryExtension(d->display, &event, &error, &major, &minor);
}

void XInput::moveTo(QPoint global)
{
    XTestFakeMotionEvent(d->display, -1, global.x(), global.y(), CurrentTime);
    XFlush(d->display);
}

void XInput::click(QPoint global, int button)
{
    moveTo(global);
    d->clicks.append(global);
    XTestFakeButtonEvent(d->display, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d->display, unsigned(button), False, CurrentTime);
    XFlush(d->display);
    waitForRelease(button);
}

QList<QPoint> XInput::clicksMade() const { return d->clicks; }

void XInput::doubleClick(QPoint global)
{
    click(global);
    click(global);
}

void XInput::click(const QWidget *widget)
{
    click(widget->mapToGlobal(widget->rect().center()));
}

void XInput::click(const QWidget *widget, QPoint local)
{
    click(widget->mapToGlobal(local));
}

void XInput::doubleClick(const QWidget *widget, QPoint local)
{
    doubleClick(widget->mapToGlobal(local));
}

namespace {

// A tap never repeats: the server repeats a key still down after its delay, and a server starved
// between a press and the release sent with it gets to the release only after that, which would
// make a press no user made. A key held on purpose (XInput::Pressed) repeats as the server does.
// The keys tapped now by any of the test's connections are taken out of XKB's per-key repeat;
// the core protocol's per-key setting would make the server announce its keymap anew, which the
// program then loads again, some times per key.
class TapsWithoutRepeat {
public:
    void tapping(Display *display, std::initializer_list<KeyCode> keys, bool down)
    {
        const std::lock_guard lock(m_mutex);
        XkbDescPtr keyboard = XkbAllocKeyboard();
        if (!keyboard)
            return;
        keyboard->device_spec = XkbUseCoreKbd;
        if (XkbAllocControls(keyboard, XkbPerKeyRepeatMask) == Success) {
            // The keys the server repeats as it started (not the modifiers, say).
            if (!m_repeating && XkbGetControls(display, XkbPerKeyRepeatMask, keyboard) == Success) {
                m_repeating.emplace();
                std::copy_n(keyboard->ctrls->per_key_repeat, m_repeating->size(), m_repeating->begin());
            }
            for (const KeyCode key : keys) {
                if (key)
                    m_taps[key] += down ? 1 : -1;
            }
            if (m_repeating) {
                unsigned char *repeats = keyboard->ctrls->per_key_repeat;
                std::copy(m_repeating->begin(), m_repeating->end(), repeats);
                for (size_t key = 0; key < m_taps.size(); ++key) {
                    if (m_taps[key] > 0)
                        repeats[key / 8] &= static_cast<unsigned char>(~(1U << (key % 8)));
                }
                XkbSetControls(display, XkbPerKeyRepeatMask, keyboard);
                // Carried out before another connection's change, which holds this one's taps too.
                XSync(display, False);
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
    }

private:
    std::mutex m_mutex;
    std::optional<std::array<unsigned char, XkbPerKeyBitArraySize>> m_repeating;
    std::array<int, 256> m_taps{};
};

TapsWithoutRepeat &Taps()
{
    static TapsWithoutRepeat taps;
    return taps;
}

} // namespace

void XInput::key(const char *name, const char *modifier)
{
    const KeyCode modifierCode = modifier ? XKeysymToKeycode(d->display, XStringToKeysym(modifier)) : 0;
    const KeyCode code = XKeysymToKeycode(d->display, XStringToKeysym(name));
    Taps().tapping(d->display, {modifierCode, code}, true);
    if (modifierCode)
        XTestFakeKeyEvent(d->display, modifierCode, True, CurrentTime);
    XTestFakeKeyEvent(d->display, code, True, CurrentTime);
    XTestFakeKeyEvent(d->display, code, False, CurrentTime);
    if (modifierCode)
        XTestFakeKeyEvent(d->display, modifierCode, False, CurrentTime);
    Taps().tapping(d->display, {modifierCode, code}, false);
    XFlush(d->display);
}

XInput::Pressed::Pressed(XInput &input, const char *key)
    : m_input(input), m_key(XKeysymToKeycode(input.d->display, XStringToKeysym(key)))
{
    XTestFakeKeyEvent(m_input.d->display, m_key, True, CurrentTime);
    XFlush(m_input.d->display);
}

XInput::Pressed::Pressed(XInput &input, QPoint global, int button) : m_input(input), m_button(button)
{
    m_input.moveTo(global);
    XTestFakeButtonEvent(m_input.d->display, unsigned(m_button), True, CurrentTime);
    XFlush(m_input.d->display);
}

void XInput::Pressed::release()
{
    if (!std::exchange(m_down, false))
        return;
    if (m_button) {
        XTestFakeButtonEvent(m_input.d->display, unsigned(m_button), False, CurrentTime);
        XFlush(m_input.d->display);
        m_input.waitForRelease(m_button);
    } else {
        XTestFakeKeyEvent(m_input.d->display, m_key, False, CurrentTime);
        XFlush(m_input.d->display);
    }
}

void XInput::releaseAll()
{
    Display *display = d->display;
    if (!display)
        return;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(display, unsigned(code), False, CurrentTime);
    }
    const unsigned int mask = PointerButtons(display);
    for (int button = 1; button <= 5; ++button) {
        if (mask & (Button1Mask << (button - 1))) {
            XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
            XFlush(display);
            waitForRelease(button);
        }
    }
    XSync(display, False);
}

Qt::MouseButtons XInput::buttonsDown()
{
    if (!d->display)
        return Qt::NoButton;
    const unsigned int mask = PointerButtons(d->display);
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, mask & Button1Mask);
    buttons.setFlag(Qt::MiddleButton, mask & Button2Mask);
    buttons.setFlag(Qt::RightButton, mask & Button3Mask);
    return buttons;
}

void XInput::waitForRelease(int button)
{
    // The window manager takes a press on a window with a synchronous grab (click to focus) and
    // lets it go on a moment later; until then the server keeps the release, which then gets the
    // pointer's position of that moment: a move sent meanwhile would carry the release off the
    // place where it was made, as no hand can. The click is over once the server shows the
    // button up.
    const unsigned int down = Button1Mask << (button - 1);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!(PointerButtons(d->display) & down) || waited.hasExpired(LoadedMachineWaitMs))
            return;
        QThread::msleep(1);
    }
}

void XInput::type(const char *text)
{
    for (const char *c = text; *c; ++c) {
        const char name[2] = {*c, 0};
        key(*c == ' ' ? "space" : name);
    }
}

void XInput::sync()
{
    XSync(d->display, False);
}

unsigned long XInput::topmostClientWindow()
{
    Display *display = d->display;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int n = 0;
    Window topmost = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
        return 0;
    // Bottom to top: the last viewable frame with a client is on top.
    for (unsigned int i = n; i-- > 0 && !topmost;) {
        if (Viewable(display, children[i]))
            topmost = ClientOf(display, children[i], wmState);
    }
    if (children)
        XFree(children);
    return topmost;
}

unsigned long XInput::clientAt(QPoint global)
{
    Display *display = d->display;
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display, root, root, global.x(), global.y(), &x, &y, &child) || !child)
        return 0;
    return ClientOf(display, child, XInternAtom(display, "WM_STATE", False));
}

bool XInput::shows(const QWidget *window)
{
    return shows(window->internalWinId());
}

bool XInput::hasKeyboard(const QWidget *window)
{
    return hasKeyboard(window->internalWinId());
}

bool XInput::shows(unsigned long window)
{
    return window && Viewable(d->display, Window(window));
}

bool XInput::hasKeyboard(unsigned long window)
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(d->display, &focus, &revertTo);
    return window && focus == Window(window);
}

std::optional<XInput::Framed> XInput::framed(const QWidget *window)
{
    Display *display = d->display;
    const Window root = DefaultRootWindow(display);
    const Window client = Window(window->internalWinId());
    // The frame: the client's ancestor right below the root.
    Window frame = client;
    for (;;) {
        Window itsRoot = 0, parent = 0;
        Window *children = nullptr;
        unsigned int n = 0;
        if (!client || !XQueryTree(display, frame, &itsRoot, &parent, &children, &n))
            return std::nullopt;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            break;
        frame = parent;
    }
    if (frame == client)
        return std::nullopt;
    const auto onTheScreen = [display, root](Window w) -> std::optional<QRect> {
        Window itsRoot = 0, child = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(display, w, &itsRoot, &x, &y, &width, &height, &border, &depth)
            || !XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child))
            return std::nullopt;
        return QRect(x, y, int(width), int(height));
    };
    const std::optional<QRect> outer = onTheScreen(frame), inner = onTheScreen(client);
    if (!outer || !inner)
        return std::nullopt;
    return Framed{*outer, *inner};
}

void XInput::keyboardAwayAndBack(const QWidget *window)
{
    XSetInputFocus(d->display, DefaultRootWindow(d->display), RevertToParent, CurrentTime);
    XSetInputFocus(d->display, Window(window->internalWinId()), RevertToParent, CurrentTime);
    XSync(d->display, False);
}

bool XInput::keyboardGrabbed()
{
    // A grab takes the keyboard's focus off the window that has it (a focus-out of the grab's
    // mode), and its end gives it to the window that has the focus then (a focus-in). The
    // manager's grabs are on windows of its own, so the program's windows are the ones told.
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->internalWinId())
            XSelectInput(d->display, Window(window->internalWinId()), FocusChangeMask);
    }
    XSync(d->display, False);
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        if ((event.type != FocusIn && event.type != FocusOut) || event.xfocus.detail == NotifyPointer)
            continue;
        if (event.xfocus.mode == NotifyGrab)
            d->keyboardGrabbed = true;
        else if (event.xfocus.mode == NotifyUngrab)
            d->keyboardGrabbed = false;
    }
    return d->keyboardGrabbed;
}

QString XInput::keyName(unsigned int code)
{
    const char *name = XKeysymToString(XkbKeycodeToKeysym(d->display, KeyCode(code), 0, 0));
    return name ? QString::fromLatin1(name) : QStringLiteral("key %1").arg(code);
}

namespace {

QWidget *ShownProgramWindow(unsigned long client)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (client && window->isVisible() && window->internalWinId() == client)
            return window;
    }
    return nullptr;
}

} // namespace

QWidget *TopmostProgramWindow(XInput &input)
{
    return ShownProgramWindow(input.topmostClientWindow());
}

QWidget *ProgramWindowAt(XInput &input, QPoint global)
{
    return ShownProgramWindow(input.clientAt(global));
}
