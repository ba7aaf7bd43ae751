#pragma once
// The recent projects and folders of the backstage view.
//
// "Recent Projects" and "Recent Folders" hold ten items each, newest first, kept in
// "K730DESK_RecentDocuments.ini" in the per-user data folder. This is the list behind the
// galleries; the backstage view shows it.

#include <QList>
#include <QString>

inline constexpr int MaxRecentItems = 10;
inline constexpr const char *RecentDocumentsIniName = "K730DESK_RecentDocuments.ini";

struct TRecentItem {
    QString path;  // full path: the item's identity
    bool pinned = false;

    QString caption() const;      // file or folder name without path
    QString description() const;  // the path with every separator shown as " » "
};
using TRecentGroup = QList<TRecentItem>;

class TRecentDocumentsController {
public:
    const TRecentGroup &recentDocuments() const { return m_documents; }
    const TRecentGroup &recentPaths() const { return m_paths; }
    const TRecentGroup &currentFolder() const { return m_currentFolder; }

    // Sections "RecentDocuments" and "RecentPaths": Count, then n and nPinned per item
    // (0 = top). A missing file leaves both lists empty.
    void LoadFromIniFile(const QString &fileName);
    // False when the file could not be written (the old one stays).
    bool SaveToIniFile(const QString &fileName) const;
    // The file on top of "Recent Projects" and its folder on top of "Recent Folders".
    void Add(const QString &fileName);
    void SetCurrentFileName(const QString &fileName);
    // The context menu's "Remove project from list"; an index outside the list does nothing.
    void RemoveDocument(int index);
    void SetPinned(int index, bool pinned);

    // Position of the path ignoring case, -1 when absent.
    static int FindGalleryItem(const TRecentGroup &group, const QString &path);
    static void AddGalleryItem(TRecentGroup &group, const QString &path);

private:
    TRecentGroup m_documents;
    TRecentGroup m_paths;
    TRecentGroup m_currentFolder;
};

// Folder + "/" + the ini file name in the per-user data folder.
QString RecentDocumentsFileName();

// Where the project, backup and export dialogs start: the folder of the current project,
// else the last folder a file dialog was answered in, else the user's home.
QString ProjectDialogFolder();
