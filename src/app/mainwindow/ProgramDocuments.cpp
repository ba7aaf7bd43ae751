/*
 * Checks in order for the desktop opener, a PDF application and the file itself, and returns at
 * the first failure with its message. A missing file is an Error, the other two are Information,
 * and only a located file gives a path.
 */
#include "ProgramDocuments.h"

#include "DesktopApplications.h"
#include "ProgramFiles.h"

TDocumentLink FollowDocumentLink(const QString &fileName)
{
    if (DesktopOpenerProgram().isEmpty())
        return {{}, QString::fromLatin1(DesktopOpenerMissingText), MessageKind::Information};
    if (!DesktopHasApplicationFor(QStringLiteral("application/pdf")))
        return {{}, QString::fromLatin1(PdfViewerMissingText), MessageKind::Information};
    const QString path = LocateReadOnlyFile(fileName);
    if (path.isEmpty())
        return {{}, QString::fromLatin1(PdfFileNotFoundText), MessageKind::Error};
    return {path, {}, MessageKind::Information};
}
