#pragma once
// The program's documents (the drive's brochure and manuals, PDF files that come with the
// program) as the Help page's links open them. What a link does is decided here, without a
// window; the main window shows the message or hands the file to the desktop.

#include "Messages.h"

#include <QString>

inline constexpr auto PdfViewerMissingText = "This option requires a PDF viewer to be installed on your PC.";
inline constexpr auto PdfFileNotFoundText = "PDF File not found!";

struct TDocumentLink {
    // The file to open; empty when the user is told why not.
    QString path;
    QString message;
    MessageKind kind = MessageKind::Information;
};

// The desktop's opener comes first (DesktopOpenerMissingText), then the viewer: without
// either the file could not be shown even if it were there. Then the file, beside the
// program or in the per-user data folder (LocateReadOnlyFile).
TDocumentLink FollowDocumentLink(const QString &fileName);
