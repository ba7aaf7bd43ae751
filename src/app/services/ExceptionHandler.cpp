#include "ExceptionHandler.h"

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
