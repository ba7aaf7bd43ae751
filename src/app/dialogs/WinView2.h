#pragma once
// A small always-on-top tool window with an action label and a comment.
//
// Created at start; no command shows it yet.

#include <QDialog>

class QLabel;

class TWinV2 : public QDialog {
    Q_OBJECT
public:
    explicit TWinV2(QWidget *parent = nullptr);

    QLabel *ActionLabel = nullptr;
    QLabel *Comment = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TWinV2 *WinV2;
