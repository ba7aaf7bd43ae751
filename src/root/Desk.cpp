#include "Desk.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "LoadScr.h"
#include "MailAttachmentFolder.h"
#include "MainServices.h"
#include "Menu2.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MnemonicClicks.h"
#include "MonitorRegistration.h"
#include "PlcRegistration.h"
#include "ProgramProcess.h"
#include "Setup.h"
#include "VarDrive.h"
#include "ZorAutoUpdate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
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

// See RunK730Desk: the moments of the start on standard error.
class TStartLog : public QObject {
public:
    TStartLog() : m_enabled(qEnvironmentVariableIsSet("K730DESK_START_LOG")) { m_clock.start(); }

    void mark(const char *moment) const
    {
        if (!m_enabled)
            return;
        std::fprintf(stderr, "start: %.1f ms %s\n", double(m_clock.nsecsElapsed()) / 1e6, moment);
        std::fflush(stderr);
    }

    // The window's first paint: told once that paint (and its flush to the screen) is done.
    void watchFirstPaint(QWidget &window)
    {
        if (m_enabled)
            window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { mark("main window painted"); });
        }
        return false;
    }

private:
    bool m_enabled;
    QElapsedTimer m_clock;
};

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
    // Before anything writes a file.
    PrepareProgramProcess();
    TStartLog startLog;
    TK730Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KAPO"));
    QApplication::setApplicationName(QStringLiteral("K730"));
    InstallMessageBoxHandler();
    // Attachments an earlier run had to leave to a mail program that has ended since.
    RemoveLeftMailAttachmentFolders();
    const TMnemonicClicksInstallation mnemonicClicks;
    InitializeDriveModel();

    TLoading loading;
    Loading = &loading;
    loading.show();
    loading.repaint();
    QCoreApplication::processEvents();
    startLog.mark("splash shown");

    int code = 0;
    {
        // Made before and gone after everything that uses them.
        TDriveLink link;
        const TDeskInstallation installed(ComposeDesk());
        TMainForm mainForm(link, nullptr, TMainForm::CommunicationSetupMade::AfterFirstPaint);
        // Program Properties' part of the start: the options, before any screen is used.
        LoadProgramOptions();
        PrepareAutoUpdate(&mainForm);
        CompleteProgramStart();
        InstallAutoCloseHook(mainForm);
        startLog.mark("main window made");
        startLog.watchFirstPaint(mainForm);
        mainForm.show();
        startLog.mark("main window shown");
        code = app.exec();
        ApplicationStarted = false;
    }
    Loading = nullptr;
    FreeAutoUpdate();
    FreeDriveTables();
    return code;
}
