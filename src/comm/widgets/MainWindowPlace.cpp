/*
 * Finds the shown, non-minimised main window and places other top-level windows relative to it.
 * They can be re-parented to it or centred on its frame. When no main window is shown, centring
 * uses the screen's available area instead.
 */
#include "MainWindowPlace.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

QWidget *ShownMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible() && !window->isMinimized())
            return window;
    }
    return nullptr;
}

void AttachToMainWindow(QWidget *window)
{
    QWidget *main = ShownMainWindow();
    // Only a hidden window is re-parented; changing the parent of a shown widget would hide it.
    if (!window || !main || main == window || window->isVisible() || window->parentWidget() == main)
        return;
    // Passing the window's own flags keeps it a separate top-level window rather than a child
    // widget.
    window->setParent(main, window->windowFlags());
}

void CentreOnMainWindow(QWidget *window)
{
    if (!window)
        return;
    const QWidget *main = ShownMainWindow();
    QRect area;
    if (main)
        area = main->frameGeometry();
    else if (const QScreen *shown = window->screen())
        area = shown->availableGeometry();
    if (area.isEmpty())
        return;
    QSize outer = window->frameGeometry().size();
    // Before the window is first shown, its frame equals its client size, so the main window's
    // border size is added as an estimate.
    if (main && outer == window->size())
        outer += main->frameGeometry().size() - main->size();
    window->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}
