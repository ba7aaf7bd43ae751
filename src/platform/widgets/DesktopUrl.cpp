#include "DesktopUrl.h"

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
    if (const UrlOpenHandler &handler = installedHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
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
