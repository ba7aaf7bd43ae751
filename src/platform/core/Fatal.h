#pragma once
// One exit for what must end the program: an inconsistent compiled-in table, an
// unhandled exception. The program shows the text and exits non-zero; tests install a
// handler that throws, so the call is caught instead of ending the test process.

#include <QString>
#include <functional>
#include <stdexcept>

using FatalErrorHandler = std::function<void(const QString &text)>;

// Shows the text through the installed handler, then ends the process with exit code
// `FatalExitCode` when the handler returns.
[[noreturn]] void FatalError(const QString &text);

// Installs a handler and returns the previous one. An empty handler restores the
// default (message box through the message seam, then exit).
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

inline constexpr int FatalExitCode = 3;

// What the test handler throws.
class FatalErrorCalled : public std::runtime_error {
public:
    explicit FatalErrorCalled(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Replaces the handler for one scope with one that throws FatalErrorCalled.
class ScopedFatalErrorCatcher {
public:
    ScopedFatalErrorCatcher();
    ~ScopedFatalErrorCatcher();
    ScopedFatalErrorCatcher(const ScopedFatalErrorCatcher &) = delete;
    ScopedFatalErrorCatcher &operator=(const ScopedFatalErrorCatcher &) = delete;

private:
    FatalErrorHandler m_previous;
};
