#pragma once
// The Alt keys of a window as Qt routes them. ClaimsOf presses every Alt+letter and Alt+digit
// through the window-system queue with Qt's shortcut events held back, so that nothing acts,
// and gathers each control Qt hands the key to: Qt hands a key that two controls claim to one
// of them at a time, marked ambiguous, and a button then only takes the focus. CheckAltKeys
// then presses each key for real and sees it act once on its one control: a button clicks, a
// label's buddy or a group box's field takes the focus, a tab bar shows the tab, a menu bar
// opens the menu (and Escape closes it: the menu bar then holds the keyboard, and the keys
// must still act once), an action runs. What a key opens is closed again (ModalCloser), every
// question it asks is answered as Cancel, No or Abort would answer it, and no key reaches the
// machine's mail program.

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AltKeys {

// One control that claims an Alt key, as Qt's shortcut map holds it.
struct Claim {
    QKeySequence key;
    QPointer<QObject> owner; // a button, label, group box, tab bar, menu bar, action
    int shortcutId = 0;
    QString caption;         // its caption as the user reads it, without the '&'
    QString what;            // QPushButton "Save", menu "Network", tab "Setup", action "Scan Network" (Alt+S)
};

// Every claim of an Alt+letter or Alt+digit in the window, which must be the active window;
// a key that two controls claim gives two claims.
std::vector<Claim> ClaimsOf(QWidget *window);

// A window in one state, a row of a test's table.
struct WindowState {
    std::string name;
    // Shows the window in its state and returns it; called again after each key (which may
    // have closed the window, turned its page or opened another window).
    std::function<QWidget *()> show;
    // Keys the row names: the caption of the control each must reach (the mended keys).
    std::vector<std::pair<QKeySequence, QString>> expected = {};
    // Puts the window away after the row; without it a modal window is closed, as it would
    // block the next row's window.
    std::function<void()> leave = {};
};

// What CheckAltKeys found and did in one window state.
struct Result {
    QStringList claims; // "Alt+S: action "Scan Network" (Alt+S)", in key order
    int pressed = 0;    // keys pressed that acted once
};

// No Alt key of the window is claimed twice, each named key reaches its control, and each
// claimed key, pressed through the window-system queue, acts once on its control. Failures
// name the state, the key and the controls.
Result CheckAltKeys(const WindowState &state);

// Every row of a table, each with its own trace; the results in the rows' order.
std::vector<Result> CheckAltKeys(const std::vector<WindowState> &states);

// A key of the table: Alt and the letter or digit.
inline QKeySequence Alt(Qt::Key key)
{
    return QKeySequence(Qt::ALT | key);
}

// The states of the link a table's windows are met in; a multi-drop line holds two drives.
enum class LinkState { Offline, OneDrive, MultiDrop };
inline const LinkState EveryLinkState[] = {LinkState::Offline, LinkState::OneDrive, LinkState::MultiDrop};
inline const QStringList MultiDropDrives = {QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")};

// "offline", "online, one drive", "online, multi-drop line": the end of a row's name.
std::string Describe(LinkState state);
// The name of a test of the state: "Offline", "OneDrive", "MultiDrop".
std::string TestName(LinkState state);
// How a test's parameter reads in its output.
inline void PrintTo(LinkState state, std::ostream *out)
{
    *out << Describe(state);
}

// Shows the window unless it shows (its show steps run) and returns it.
template <typename Window>
Window *Shown(Window *window)
{
    if (!window->isVisible()) {
        window->show();
        QApplication::processEvents();
    }
    return window;
}

// The windows a test's table shows, each made once when first asked for and freed with it.
class Windows {
public:
    template <typename Window, typename... Args>
    Window *made(Args &&...args)
    {
        for (const auto &window : m_windows)
            if (auto *found = dynamic_cast<Window *>(window.get()))
                return found;
        m_windows.push_back(std::make_unique<Window>(std::forward<Args>(args)...));
        return static_cast<Window *>(m_windows.back().get());
    }
    void clear() { m_windows.clear(); }

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace AltKeys
