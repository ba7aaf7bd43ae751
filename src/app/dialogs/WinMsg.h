#pragma once
// A small always-on-top note with one action text.
//
// It has a close button. Created at start; no command shows it yet.

#include <QDialog>

class QLabel;
class QPushButton;

class TShowMessageZr : public QDialog {
    Q_OBJECT
public:
    explicit TShowMessageZr(QWidget *parent = nullptr);

    QLabel *Action = nullptr;
    QPushButton *CloseButton = nullptr;
};

extern TShowMessageZr *ShowMessageZr;
