#pragma once
// The splash window, the command line and the handler for unhandled exceptions.
//
// The application object hands exceptions escaping event handlers to that handler. The program
// entry (RunK730Desk) is the composition root.

#include "ExceptionHandler.h"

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
