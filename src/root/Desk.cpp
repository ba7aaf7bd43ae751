#include "Desk.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "LoadScr.h"
#include "MainServices.h"
#include "Menu2.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MonitorRegistration.h"
#include "PlcRegistration.h"
#include "Setup.h"
#include "VarDrive.h"
#include "ZorAutoUpdate.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// See RunK730Desk: answer every question with its default and close the window after a while.
void InstallAutoCloseHook(TMainForm &mainForm)
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("K730DESK_AUTOCLOSE_MS", &ok);
    if (!ok || delay < 0)
        return;
    SetMessageHandler([](const MessageRequest &request) {
        const MessageButton answer = DefaultButtonOf(request);
        std::fprintf(stderr, "question: %s -> %u\n", qPrintable(request.text), unsigned(answer));
        return answer;
    });
    // Windows of the start (the first-start update page, questions) are closed first, one
    // per tick, then the main window.
    auto *timer = new QTimer(&mainForm);
    QObject::connect(timer, &QTimer::timeout, &mainForm, [&mainForm] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &mainForm) {
            modal->close();
            return;
        }
        mainForm.close();
    });
    timer->start(delay);
}

} // namespace

TDeskServices ComposeDesk()
{
    TDeskServices services;
    RegisterCommWindows(services.link);
    RegisterShell(services);
    RegisterMonitorScreens(services);
    RegisterPlcEditor(services);
    return services;
}

int RunK730Desk(int argc, char **argv)
{
    TK730Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KAPO"));
    QApplication::setApplicationName(QStringLiteral("K730"));
    InstallMessageBoxHandler();
    InitializeDriveModel();

    TLoading loading;
    Loading = &loading;
    loading.show();
    loading.repaint();
    QCoreApplication::processEvents();

    int code = 0;
    {
        // Made before and gone after everything that uses them.
        TDriveLink link;
        const TDeskInstallation installed(ComposeDesk());
        TMainForm mainForm(link);
        // Program Properties' part of the start: the options, before any screen is used.
        LoadProgramOptions();
        InitAutoUpdate(&mainForm);
        CompleteProgramStart();
        InstallAutoCloseHook(mainForm);
        mainForm.show();
        code = app.exec();
        ApplicationStarted = false;
    }
    Loading = nullptr;
    FreeAutoUpdate();
    FreeDriveTables();
    return code;
}
