#pragma once
// The handler of unhandled exceptions and the ending of its message.
//
// Each window that installs the handler sets its own ending: most windows end the message
// " Program Aborted!", the real-time screens (the Status screen, the last window of the start
// among them) " Program Aborted !".

#include <QString>

#include <exception>

inline constexpr const char *ExceptionEnding = " Program Aborted!";
inline constexpr const char *ScreenExceptionEnding = " Program Aborted !";
// Also the handler of the polls' background tasks, whatever resumed the one that threw.
void InstallExceptionHandler(const QString &ending);
QString ExceptionMessageEnding();
// "EXCEPTION ERROR : " + message + ending, then the program ends through the fatal-error
// seam (non-zero exit). ApplicationStarted is cleared first so that nothing rebuilds the
// main window while the message is up.
[[noreturn]] void HandleUnhandledException(const QString &message);
// The same for an exception that escaped: its message, or "Unknown exception". A test's
// fatal-error catcher's exception goes on as it is.
[[noreturn]] void HandleUnhandledException(std::exception_ptr exception);
