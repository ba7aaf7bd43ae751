#pragma once
// The handler of unhandled exceptions and the ending of its message.
//
// Each window that installs the handler sets its own ending: most windows end the message
// " Program Aborted!", the real-time screens (the Status screen, the last window of the start
// among them) " Program Aborted !".

#include <QString>

inline constexpr const char *ExceptionEnding = " Program Aborted!";
inline constexpr const char *ScreenExceptionEnding = " Program Aborted !";
void InstallExceptionHandler(const QString &ending);
QString ExceptionMessageEnding();
// "EXCEPTION ERROR : " + message + ending, then the program ends through the fatal-error
// seam (non-zero exit). ApplicationStarted is cleared first so that nothing rebuilds the
// main window while the message is up.
[[noreturn]] void HandleUnhandledException(const QString &message);
