#pragma once
// The "Error Detected" dialog: a communication error the user decides on (Retry, Abort and,
// when the request allows it, Ignore).

#include "DriveLink.h" // ErrorRetry, ErrorIgnore: the answer its buttons set

#include <QDialog>

class QLabel;
class QPushButton;

class TErrForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrForm(QWidget *parent = nullptr);

    // Shows text modally; ErrorRetry / ErrorIgnore tell the answer (both false: Abort or closed).
    void Ask(const QString &text, bool allowIgnore);

    QLabel *ErrMes2 = nullptr;
    QPushButton *RetryB = nullptr;
    QPushButton *AbortB = nullptr;
    QPushButton *Ignore = nullptr;
};

// The single instance, created on first use.
TErrForm *ErrForm();
