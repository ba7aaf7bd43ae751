#pragma once
// The "Connected?" question window.
//
// A yes/no question: the caller puts the question into ConnectedQuestion (and ConnectedHint)
// and reads ConnectedAnswer after it closes.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

extern QString ConnectedQuestion;
extern QString ConnectedHint;
// 0 closed without a choice, 1 No, 2 Yes.
extern int ConnectedAnswer;

inline constexpr int ConnectedAnswerNone = 0;
inline constexpr int ConnectedAnswerNo = 1;
inline constexpr int ConnectedAnswerYes = 2;

// The main window's question whether a drive is connected.
QString DriveConnectedQuestion();

class TConnectedWindow : public QDialog {
    Q_OBJECT
public:
    explicit TConnectedWindow(QWidget *parent = nullptr);

    QLabel *Comment = nullptr;
    QLabel *Comment2 = nullptr; // hidden, carries the hint
    QPushButton *YesButton = nullptr;
    QPushButton *NoButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TConnectedWindow *ConnectedWindow;
