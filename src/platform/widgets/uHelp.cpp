/*
 * Opens help pages in the desktop's browser. TCustomHelp turns a topic into a page path inside
 * m_helpFolder, and THelp fills that folder by locating the read-only help folder. A process-wide
 * QPointer holds the one help object that ShowHelpTopic goes through; it becomes null when that
 * object is destroyed, after which ShowHelpTopic returns 0.
 */
#include "uHelp.h"

#include "DesktopUrl.h"
#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

TCustomHelp::TCustomHelp(QObject *owner)
    : QObject(owner)
{
}

int TCustomHelp::HelpTopic(const QString &topic)
{
    if (m_helpFolder.isEmpty() || !QFileInfo(m_helpFolder).isDir())
        return 0;
    // Topics are page names of our own; anything that could leave the folder is refused.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_ .-]*$"));
    // The first character must be a letter, digit or underscore, so a leading dot or path
    // separator cannot occur, and ".." is refused anywhere. For example, "Setup.Ports" opens
    // Setup.Ports.htm.
    if (!plainName.match(topic).hasMatch() || topic.contains(QStringLiteral("..")))
        return 0;
    const QString page = QDir(m_helpFolder).filePath(topic + QStringLiteral(".htm"));
    return OpenDesktopUrl(QUrl::fromLocalFile(page)) ? 1 : 0;
}

THelp::THelp(QObject *owner)
    : TCustomHelp(owner)
{
}

void THelp::setChmFile(const QString &fileName)
{
    // The name may come with a Windows path; only the name part is used.
    const QString namePart = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    if (namePart.isEmpty())
        return;
    const QString folder = LocateReadOnlyFile(QString::fromLatin1(HelpFolderName));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_helpFolder = QDir::cleanPath(folder);
}

namespace {

QPointer<TCustomHelp> &programHelp()
{
    static QPointer<TCustomHelp> help;
    return help;
}

} // namespace

void SetProgramHelp(TCustomHelp *help)
{
    programHelp() = help;
}

TCustomHelp *ProgramHelp()
{
    return programHelp();
}

int ShowHelpTopic(const QString &topic)
{
    TCustomHelp *help = programHelp();
    return help ? help->HelpTopic(topic) : 0;
}
