// Minimising a modal screen takes the whole program down to the task bar and back.

#include "ModalMinimize.h"

#include <QDialog>
#include <QMainWindow>
#include <QWindowStateChangeEvent>

#include <gtest/gtest.h>

// An application-modal dialog with the handler installed takes its parent main window down with it
// when minimised, and brings it back visible when restored.
TEST(ModalMinimize, AModalScreenMinimisesAndRestoresTheProgram)
{
    QMainWindow main;
    main.show();
    QDialog screen(&main);
    screen.setWindowModality(Qt::ApplicationModal);
    InstallModalMinimize(&screen);
    screen.show();

    screen.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(main.isMinimized());
    screen.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

// Without application modality the dialog minimises alone, and the main window keeps its state.
TEST(ModalMinimize, AModelessWindowBesideTheMainWindowMinimisesAlone)
{
    QMainWindow main;
    main.show();
    QDialog tool(&main);
    InstallModalMinimize(&tool);
    tool.show();
    tool.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(main.isMinimized());
}

// HandleModalMinimize returns true only for a state-change event on a modal dialog that is now
// minimised. A restore, another event type or a null widget gives false.
TEST(ModalMinimize, OnlyStateChangesOfAScreenAreHandled)
{
    QDialog screen;
    screen.setWindowModality(Qt::ApplicationModal);
    screen.show();
    QWindowStateChangeEvent minimised(Qt::WindowNoState);
    screen.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(HandleModalMinimize(&screen, &minimised));
    QWindowStateChangeEvent restored(Qt::WindowMinimized);
    screen.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(HandleModalMinimize(&screen, &restored));
    QEvent other(QEvent::Show);
    EXPECT_FALSE(HandleModalMinimize(&screen, &other));
    EXPECT_FALSE(HandleModalMinimize(nullptr, &minimised));
}
