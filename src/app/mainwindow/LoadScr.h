#pragma once
// The splash window, the command line and the handler for unhandled exceptions.
//
// The application object hands exceptions escaping event handlers to that handler. The program
// entry (RunK730Desk) is the composition root.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;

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

// The ending of the message; each window that installs the handler sets its own.
void InstallExceptionHandler(const QString &ending);
QString ExceptionMessageEnding();
// "EXCEPTION ERROR : " + message + ending, then the program ends through the fatal-error
// seam (non-zero exit). ApplicationStarted is cleared first so that nothing rebuilds the
// main window while the message is up.
[[noreturn]] void HandleUnhandledException(const QString &message);
// Runs one event delivery and turns an exception escaping it into HandleUnhandledException.
bool DeliverGuarded(const std::function<bool()> &deliver);

// The application object: exceptions escaping event handlers end up in the handler above.
class TK730Application : public QApplication {
    Q_OBJECT
public:
    TK730Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
