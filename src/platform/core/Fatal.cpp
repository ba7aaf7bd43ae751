/*
 * Sends fatal errors through one replaceable handler kept in a function-local static, then exits
 * with FatalExitCode. The default handler prints the text to stderr and shows an error dialog.
 * ScopedFatalErrorCatcher installs a throwing handler for one scope and restores the previous
 * handler afterwards.
 */
#include "Fatal.h"

#include "Messages.h"

#include <cstdio>
#include <cstdlib>

namespace {

void defaultFatalHandler(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    ShowMessageDialog(text, MessageKind::Error, MessageButton::Ok);
}

FatalErrorHandler &currentHandler()
{
    static FatalErrorHandler handler;
    return handler;
}

} // namespace

void FatalError(const QString &text)
{
    // The handler is copied before the call, so a handler that replaces itself still runs to the
    // end. A throwing handler skips std::exit.
    const FatalErrorHandler handler = currentHandler();
    if (handler)
        handler(text);
    else
        defaultFatalHandler(text);
    std::exit(FatalExitCode);
}

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler)
{
    FatalErrorHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

ScopedFatalErrorCatcher::ScopedFatalErrorCatcher()
    : m_previous(SetFatalErrorHandler([](const QString &text) { throw FatalErrorCalled(text); }))
{
}

ScopedFatalErrorCatcher::~ScopedFatalErrorCatcher()
{
    SetFatalErrorHandler(std::move(m_previous));
}
