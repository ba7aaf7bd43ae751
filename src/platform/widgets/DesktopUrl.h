#pragma once
// Every address or file the program hands to the desktop (help pages, web links) goes
// through OpenDesktopUrl. The program opens it with QDesktopServices; tests install a
// recorder so that no browser starts.

#include <QList>
#include <QUrl>
#include <functional>

// Returns whether the desktop accepted the address.
using UrlOpenHandler = std::function<bool(const QUrl &url)>;

bool OpenDesktopUrl(const QUrl &url);
// Installs a handler and returns the previous one; an empty handler restores QDesktopServices.
UrlOpenHandler SetUrlOpenHandler(UrlOpenHandler handler);

class ScopedUrlOpenRecorder {
public:
    ScopedUrlOpenRecorder();
    ~ScopedUrlOpenRecorder();
    ScopedUrlOpenRecorder(const ScopedUrlOpenRecorder &) = delete;
    ScopedUrlOpenRecorder &operator=(const ScopedUrlOpenRecorder &) = delete;

    const QList<QUrl> &urls() const { return m_urls; }
    // What the recorder answers (true unless told otherwise).
    void setResult(bool accepted) { m_result = accepted; }

private:
    UrlOpenHandler m_previous;
    QList<QUrl> m_urls;
    bool m_result = true;
};
