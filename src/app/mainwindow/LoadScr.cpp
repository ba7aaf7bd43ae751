#include "LoadScr.h"

#include "DriveSize.h"
#include "Fatal.h"
#include "MainServices.h"
#include "Menu2.h"
#include "ZorAutoUpdate.h"
#include "MessageBoxes.h"
#include "Setup.h"
#include "Skin.h"
#include "UserInfo.h"
#include "VarDrive.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

TLoading *Loading = nullptr;

namespace {

QString &exceptionEnding()
{
    static QString ending = QString::fromLatin1(ScreenExceptionEnding);
    return ending;
}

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

QString CommandLineFileOf(const QStringList &arguments)
{
    return arguments.mid(1).join(u' ');
}

// --- Splash ------------------------------------------------------------------------------

TLoading::TLoading(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    CommandLineFileExists = false;
    CommandLineFile = CommandLineFileOf(QCoreApplication::arguments());
    CommandLineFileExists = !CommandLineFile.isEmpty() && QFileInfo::exists(CommandLineFile);
    SelectProgramSkin();

    setFixedSize(520, 300);
    lblUpdateSplash = new QLabel(QStringLiteral("Checking for updates, please wait..."), this);
    lblUpdateSplash->setStyleSheet(QStringLiteral("color: white;"));
    lblUpdateSplash->setGeometry(30, 250, 460, 24);
    lblUpdateSplash->setVisible(false);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TLoading::setUpdateLabelVisible(bool visible)
{
    lblUpdateSplash->setVisible(visible);
}

void TLoading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, width(), height());
    background.setColorAt(0, QColor(26, 95, 180));
    background.setColorAt(1, QColor(14, 40, 86));
    p.fillRect(rect(), background);
    QFont title = font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(30, 70, width() - 60, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("K730 Desk Software"));
    QFont text = font();
    text.setPixelSize(15);
    p.setFont(text);
    p.setPen(QColor(200, 220, 245));
    p.drawText(QRect(30, 125, width() - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KAPO drive commissioning and monitoring"));
    p.drawText(QRect(30, 150, width() - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Version ") + QString::fromLatin1(ProgramVersionText));
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawLine(30, 200, width() - 30, 200);
}

// --- Unhandled exceptions ----------------------------------------------------------------

void InstallExceptionHandler(const QString &ending)
{
    exceptionEnding() = ending;
}

QString ExceptionMessageEnding()
{
    return exceptionEnding();
}

void HandleUnhandledException(const QString &message)
{
    ApplicationStarted = false;
    FatalError(QStringLiteral("EXCEPTION ERROR : ") + message + exceptionEnding());
}

void CompleteProgramStart()
{
    InstallExceptionHandler(QString::fromLatin1(ScreenExceptionEnding));
    ApplicationStarted = true;
}

bool DeliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const FatalErrorCalled &) {
        throw; // a test's fatal-error catcher, not an error of the program
    } catch (const std::exception &error) {
        HandleUnhandledException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        HandleUnhandledException(QStringLiteral("Unknown exception"));
    }
}

TK730Application::TK730Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TK730Application::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

// --- Program entry -----------------------------------------------------------------------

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

    // The application title is the main window's caption; a display name would be appended
    // to every window title by the platform.
    int code = 0;
    {
        TMainForm mainForm;
        // Program Properties' part of the start: the options, before any screen is used.
        LoadProgramOptions();
        InstallProjectInfoEditor();
        InstallMainFormServices(mainForm);
        InitAutoUpdate(&mainForm);
        mainForm.setUpdateNotifier(MakeAutoUpdateNotifier());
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
