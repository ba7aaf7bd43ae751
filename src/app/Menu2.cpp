/*
 * Defines the global main-window pointer and gives the window its title, sizes and status bar.
 */
#include "Menu2.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

TMainForm *MainForm = nullptr;

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1100, 720);
    setMinimumSize(800, 560);
    statusBar();
}
