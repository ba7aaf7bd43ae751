#pragma once
// Program entry: the splash window, the start order, the message loop, and the handler for
// exceptions that no code catches.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

inline constexpr const char *ApplicationTitle = "KAPO K730 Desk Software";
inline constexpr const char *ApplicationHelpFile = "K730DESKP.hlp";

// Runs the program and returns its exit code (0 after the main window closed).
//
// Test hook: with the environment variable K730DESK_AUTOCLOSE_MS set to a number of
// milliseconds, the main window is asked to close that long after its first show, and every
// question is answered with its default button (the answers are written to stderr). It lets
// a test run the real program to its end on a display-less platform.
int RunK730Desk(int argc, char **argv);

// The file named on the command line: the arguments after the program joined with single
// blanks (a project path with a blank may arrive as one argument or as two).
QString CommandLineFileOf(const QStringList &arguments);

// The splash window: no border, centred, a picture and the hidden notice that an update
// check runs.
class TLoading : public QWidget {
    Q_OBJECT
public:
    explicit TLoading(QWidget *parent = nullptr);
    void setUpdateLabelVisible(bool visible);
    QLabel *lblUpdateSplash = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

extern TLoading *Loading;

// --- Unhandled exceptions ----------------------------------------------------------------

// The ending of the message; each window that installs the handler sets its own. Most
// windows end it " Program Aborted!"; the real-time screens (the Status screen, the last
// window of the start among them) " Program Aborted !".
inline constexpr const char *ExceptionEnding = " Program Aborted!";
inline constexpr const char *ScreenExceptionEnding = " Program Aborted !";
void InstallExceptionHandler(const QString &ending);
QString ExceptionMessageEnding();
// "EXCEPTION ERROR : " + message + ending, then the program ends through the fatal-error
// seam (non-zero exit). ApplicationStarted is cleared first so that nothing rebuilds the
// main window while the message is up.
[[noreturn]] void HandleUnhandledException(const QString &message);
// The end of the start, once every window of the start exists: the handler of the last one
// (the Status screen's ending) is in force, and ApplicationStarted is set.
void CompleteProgramStart();
// Runs one event delivery and turns an exception escaping it into HandleUnhandledException.
bool DeliverGuarded(const std::function<bool()> &deliver);

// The application object: exceptions escaping event handlers end up in the handler above.
class TK730Application : public QApplication {
    Q_OBJECT
public:
    TK730Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
