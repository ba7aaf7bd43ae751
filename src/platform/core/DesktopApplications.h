#pragma once
// Which applications of the desktop open a type of file, found as the desktop's own launcher
// finds them: the desktop entries ("*.desktop") in the "applications" folders of the data
// folders, and the choices kept in the "mimeapps.list" files (the user's first, then the
// system's). The program asks before it hands a document to the desktop, which starts a
// launcher and reports nothing back when no application takes the file. Tests install an
// answer instead.

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The folders the lookup reads, best first.
struct TDesktopFolders {
    QStringList configFolders; // the user's configuration folder, then the system's
    QStringList dataFolders;   // the user's data folder, then the system's
    QStringList desktops;      // names of the running desktop, lower case ("gnome")

    // From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and
    // XDG_CURRENT_DESKTOP, with their usual defaults for unset ones; relative paths are left out.
    static TDesktopFolders fromEnvironment();
};

// The groups of a desktop entry or mimeapps.list text: group name -> key -> value as written
// (escapes kept). The first of a repeated key or group counts; lines that are neither are
// passed over, so a damaged file gives what is readable in it.
using TDesktopEntryGroups = QHash<QString, QHash<QString, QString>>;
TDesktopEntryGroups ReadDesktopEntryText(QByteArrayView text);
// A value as text (\s, \n, \t, \r and \\ undone) and as a list split at every ";" that is not
// written "\;" (an empty last item is no item).
QString DesktopEntryString(const QString &value);
QStringList DesktopEntryList(const QString &value);

// The ids of the applications that open files of the MIME type (or of one of its aliases):
// the chosen defaults, then the others, in the order the desktop prefers them. An application
// counts when it is installed, not hidden, its program is there (TryExec and the first word of
// Exec) and no mimeapps.list of its rank or above removed it for the type.
QStringList DesktopApplicationsFor(const QString &mimeType, const TDesktopFolders &folders);

// Whether this desktop has an application for files of the MIME type; the installed query
// answers when there is one.
bool DesktopHasApplicationFor(const QString &mimeType);

// The desktop's opener, which hands a document or an address to the application the desktop
// chose for it: "xdg-open" as the search path finds it now; empty when it is not there.
QString DesktopOpenerProgram();
// What the user is told when the desktop's opener is missing or could not be started.
inline constexpr auto DesktopOpenerMissingText =
    "This option requires the desktop's opener xdg-open (package xdg-utils), which is missing or could not be started.";

using DesktopApplicationQuery = std::function<bool(const QString &mimeType)>;
// Installs a query and returns the previous one; an empty query restores the lookup.
DesktopApplicationQuery SetDesktopApplicationQuery(DesktopApplicationQuery query);

// For tests: the desktop has applications for exactly these MIME types while it lives.
class ScopedDesktopApplications {
public:
    explicit ScopedDesktopApplications(QStringList mimeTypes = {});
    ~ScopedDesktopApplications();
    ScopedDesktopApplications(const ScopedDesktopApplications &) = delete;
    ScopedDesktopApplications &operator=(const ScopedDesktopApplications &) = delete;

    void setMimeTypes(QStringList mimeTypes) { m_mimeTypes = std::move(mimeTypes); }

private:
    DesktopApplicationQuery m_previous;
    QStringList m_mimeTypes;
};
