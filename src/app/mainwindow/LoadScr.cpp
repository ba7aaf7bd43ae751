/*
 * Provides the start-up splash and the application object. The splash works out the file named on
 * the command line and selects the skin when it is built, then paints its title card.
 * CompleteProgramStart installs the exception handler and sets ApplicationStarted. The application
 * object sends every event delivery through DeliverGuarded, so an exception thrown by any handler
 * reaches HandleUnhandledException instead of leaving Qt's event loop.
 */
#include "LoadScr.h"

#include "DeferredIconStyle.h"
#include "Fatal.h"
#include "ProgramInfo.h"
#include "Skin.h"
#include "VarDrive.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TLoading *Loading = nullptr;

QString CommandLineFileOf(const QStringList &arguments)
{
    // Joins every argument after the program name with spaces, so a path split by the shell is put
    // back together. For example, {"k730", "C:/My", "Proj.k7"} gives "C:/My Proj.k7"; with no
    // arguments the result is empty.
    return arguments.mid(1).join(u' ');
}

// --- Splash ------------------------------------------------------------------------------

TLoading::TLoading(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    CommandLineFileExists = false;
    CommandLineFile = CommandLineFileOf(QCoreApplication::arguments());
    // True only for a non-empty name that exists on disk.
    CommandLineFileExists = !CommandLineFile.isEmpty() && QFileInfo::exists(CommandLineFile);
    SelectProgramSkin();

    // Fixed size, because the label geometry and every drawing coordinate below are absolute
    // positions inside 520 by 300.
    setFixedSize(520, 300);
    lblUpdateSplash = new QLabel(QStringLiteral("Checking for updates, please wait..."), this);
    lblUpdateSplash->setStyleSheet(QStringLiteral("color: white;"));
    lblUpdateSplash->setGeometry(30, 250, 460, 24);
    lblUpdateSplash->setVisible(false);
    // Centres the splash on the primary screen's free area. Without a screen it keeps its default
    // position.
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
    // A diagonal gradient from the top-left corner to the bottom-right, filled over the whole
    // splash on every paint.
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
    // An alpha of 90 out of 255 draws the divider as a faint white line.
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawLine(30, 200, width() - 30, 200);
}

// --- Unhandled exceptions ----------------------------------------------------------------

void CompleteProgramStart()
{
    InstallExceptionHandler(QString::fromLatin1(ScreenExceptionEnding));
    ApplicationStarted = true;
}

bool DeliverGuarded(const std::function<bool()> &deliver)
{
    // The exception is kept as an exception_ptr, so the handler is called after the catch block
    // has ended and receives the exception as an object.
    std::exception_ptr escaped;
    try {
        return deliver();
    } catch (...) {
        escaped = std::current_exception();
    }
    HandleUnhandledException(escaped);
}

TK730Application::TK730Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The platform's style, with the pictures of tool bars and the like read when drawn.
    setStyle(new TDeferredIconStyle);
}

// Every event Qt delivers to any object goes through this override and so through the guard.
bool TK730Application::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
