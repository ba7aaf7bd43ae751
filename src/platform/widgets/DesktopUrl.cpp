#include "DesktopUrl.h"

#include "DesktopApplications.h"
#include "Messages.h"

#include <QDesktopServices>

namespace {

UrlOpenHandler &installedHandler()
{
    static UrlOpenHandler handler;
    return handler;
}

} // namespace

bool OpenDesktopUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // Without the opener the desktop's services start nothing and tell the user nothing; once
    // they found it they keep its name, so one removed later fails to start.
    bool opened = !DesktopOpenerProgram().isEmpty();
    if (opened) {
        const UrlOpenHandler &handler = installedHandler();
        opened = handler ? handler(url) : QDesktopServices::openUrl(url);
    }
    if (!opened)
        ShowMessageDialog(QString::fromLatin1(DesktopOpenerMissingText), MessageKind::Information, MessageButton::Ok);
    return opened;
}

UrlOpenHandler SetUrlOpenHandler(UrlOpenHandler handler)
{
    UrlOpenHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

ScopedUrlOpenRecorder::ScopedUrlOpenRecorder()
{
    m_previous = SetUrlOpenHandler([this](const QUrl &url) {
        m_urls.append(url);
        return m_result;
    });
}

ScopedUrlOpenRecorder::~ScopedUrlOpenRecorder()
{
    SetUrlOpenHandler(std::move(m_previous));
}
