/*
 * Starts the GUI. It names the application, installs the message handler and builds the drive
 * model before the main window exists, then runs the event loop until it quits.
 */
#include "LoadScr.h"

#include "MessageBoxes.h"
#include "Menu2.h"
#include "VarDrive.h"
#include "DriveSize.h"

#include <QApplication>

int RunK730Desk(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KAPO"));
    QApplication::setApplicationName(QStringLiteral("K730"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(ApplicationTitle));
    InstallMessageBoxHandler();
    InitializeDriveModel();

    TMainForm mainForm;
    MainForm = &mainForm;
    mainForm.show();
    const int code = app.exec();
    // Cleared before the tables are freed, because the window it points to is about to go out of
    // scope.
    MainForm = nullptr;
    FreeDriveTables();
    return code;
}
