#pragma once
// Every address or file the program hands to the desktop (help pages, documents, web links,
// exported reports) goes through OpenDesktopUrl. The program opens it with QDesktopServices
// through the desktop's opener (DesktopOpenerProgram); tests install a recorder so that no
// browser starts.

#include <QList>
#include <QUrl>
#include <functional>

// Returns whether the desktop accepted the address.
using UrlOpenHandler = std::function<bool(const QUrl &url)>;

// When the desktop's opener is not there, or it is and the desktop refuses the address (the
// opener could not be started), the user is told so (DesktopOpenerMissingText) and the
// result is false. An invalid address is refused without a word.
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
