#pragma once
// The program's main window. Its ribbon, pages and status bar are filled as the screens
// that stand behind them are built.

#include <QMainWindow>

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
};

extern TMainForm *MainForm;
