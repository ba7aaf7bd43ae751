#include "ExceptionHandler.h"

#include "BackgroundTask.h"
#include "Fatal.h"
#include "VarDrive.h"

namespace {

QString &exceptionEnding()
{
    static QString ending = QString::fromLatin1(ScreenExceptionEnding);
    return ending;
}

} // namespace

void InstallExceptionHandler(const QString &ending)
{
    exceptionEnding() = ending;
    TBackgroundTask::SetExceptionHandler([](std::exception_ptr exception) { HandleUnhandledException(exception); });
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

void HandleUnhandledException(std::exception_ptr exception)
{
    QString message;
    try {
        std::rethrow_exception(exception);
    } catch (const FatalErrorCalled &) {
        throw; // a test's fatal-error catcher, not an error of the program
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    // Shown outside the catch: the message's own event loop resumes the polls' tasks.
    HandleUnhandledException(message);
}
