/*
 * Keeps a modal form and the program's other windows minimised and restored together. A filter
 * parented to the form passes each event to HandleModalMinimize and lets it through. That function
 * minimises every other visible top-level window when the form becomes minimised, and restores
 * them when it is restored.
 */
#include "ModalMinimize.h"

#include <QApplication>
#include <QWindowStateChangeEvent>
#include <QMainWindow>
#include <QWidget>

namespace {

bool MainWindowShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return true;
    }
    return false;
}

void SetOthersMinimized(QWidget *form, bool minimized)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The form itself, hidden windows and windows already in the wanted state are skipped.
        // Only the minimised bit changes, so maximised or full-screen bits survive.
        if (window == form || !window->isVisible() || window->isMinimized() == minimized)
            continue;
        window->setWindowState(minimized ? window->windowState() | Qt::WindowMinimized
                                         : window->windowState() & ~Qt::WindowMinimized);
    }
}

class ModalMinimizeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        HandleModalMinimize(qobject_cast<QWidget *>(watched), event);
        return false; // the form itself still takes its state
    }
};

} // namespace

bool HandleModalMinimize(QWidget *form, QEvent *event)
{
    if (!form || !event || event->type() != QEvent::WindowStateChange)
        return false;
    // A non-modal form is handled only when no main window is shown, since otherwise the main
    // window stays usable.
    if (!form->isModal() && MainWindowShown())
        return false;
    const bool wasMinimized = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
    // Only a real transition counts. A change from minimised to minimised-and-maximised fails both
    // tests and leaves the other windows alone.
    if (form->isMinimized() && !wasMinimized) {
        SetOthersMinimized(form, true);
        return true;
    }
    if (!form->isMinimized() && wasMinimized)
        SetOthersMinimized(form, false);
    return false;
}

void InstallModalMinimize(QWidget *form)
{
    if (form)
        form->installEventFilter(new ModalMinimizeFilter(form));
}
