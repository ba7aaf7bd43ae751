#pragma once
// The main window's drive and file commands.
//
// Drive commands: read all, write all, compare, backup, factory reset, restore defaults. File
// commands: new, open, open backup, save, save as, recent documents. The window wires its
// ribbon buttons to these handlers and lends them what they need of itself through
// TMainWindowAccess; unset entries fall back to the plain dialogs or do nothing, so the
// commands run without the window in tests.

#include "RecentDocuments.h"

#include <QString>
#include <functional>

class QWidget;

struct TMainWindowAccess {
    std::function<void()> updateStatusBar;
    // Node choice on a multi-drop link; false ends the command (DriveAddress is set).
    std::function<bool()> chooseNetworkNode;
    // The Communication Setup command (SerialSetup1Click).
    std::function<void()> communicationSetup;
    // After a read-all or a failed comparison: drive columns hidden, program view, grid and
    // tree refilled.
    std::function<void()> refreshProgramOverview;
    // After a comparison: drive columns shown, grid rebuilt in the comparison view.
    std::function<void()> showDriveComparison;
    std::function<void()> showParameterPage;
    std::function<void()> showWelcomePage;
    // The program-memory overview (MemorySettings1Click).
    std::function<void()> programMemoryOverview;
    std::function<void(const QString &caption)> setCaption;
    std::function<QString()> caption;
    // The model and software selection shown modally; true when accepted.
    std::function<bool()> driveSelection;
    // The project information dialog shown modally (ProjectInfoViewOnly decides its form).
    std::function<void()> showProjectInformation;
    // Parent of the file dialogs.
    std::function<QWidget *()> dialogParent;
};


class TMainCommands {
public:
    explicit TMainCommands(TMainWindowAccess access = {});

    void setAccess(TMainWindowAccess access) { m_access = std::move(access); }
    TRecentDocumentsController &recentDocuments() { return m_recent; }
    // Folder the open and save dialogs start in (a recent folder picked in the backstage
    // view); empty: ProjectDialogFolder().
    void setDialogFolder(const QString &folder) { m_dialogFolder = folder; }
    const QString &dialogFolder() const { return m_dialogFolder; }

    // --- Drive commands ---
    void Readsettingsfromdrive1Click();      // "&Read from Drive" (F5)
    void Writesettingstodrive1Click();       // "&Write to Drive" (F6)
    bool WriteSettingsToDrive();
    int ShowSoftwareMismatch(bool hasToMatch);  // the MessageButton chosen
    void Programsettingstodrive1Click();     // "Compare to ..."
    void CompareFiletodrive1Click();         // "Compare file to ..."
    bool CompareSettingsWithDrive();
    void BackupDriveToFile();
    void InitializeDriveClick();             // "Initiali&ze Drive"
    void RestoreDefaultClick();              // "Restore"

    // --- File commands ---
    void NewClick();
    void LoadDrivefile1Click();              // "&Open"
    bool OpenProject();
    bool OpenFile(const QString &fileName);  // a recent project
    void OpenFileByName(const QString &fileName);  // the command-line file
    bool LoadBackupfile1Click();             // backstage location "Backup"
    void dxBarLargeButton8Click();           // "Open PLC Project"
    void SaveFileClick();                    // "&Save"
    void SaveDriveFile1Click();              // "Save As..."
    bool Saveproject(bool saveProjectAs);
    // True only when the project was written.
    bool SaveProjectAs();
    void AddRecentDocument(const QString &fileName);

    // Before anything replaces unsaved program settings: "Save K730 active parameter
    // settings?" Yes saves (going on only when written), No goes on, Abort stops. True
    // when the caller may go on; true at once when nothing is unsaved.
    bool QuerySaveModified();

    // Recent documents file in the per-user data folder (the window loads it at creation and
    // saves it at destruction).
    void LoadRecentDocuments();
    void SaveRecentDocuments() const;

private:
    enum class LoadResult { Loaded, Refused, Failed };
    // Reads the file's header, adopts its drive type and reads its values; anything but
    // Loaded leaves the program as it was (selection, values, names, CurrentFileName).
    LoadResult LoadProjectFile(const QString &fileName, bool keepFileName, const QString &captionPrefix,
                               const QString &logText);
    bool AdoptDriveType(int softwareVersion, int modelCode);
    bool GoOnlineForCommand(const QString &offlineText);
    bool ReadAll();
    bool WriteAll();
    bool CompareWithDrive();
    void AfterLoadOptions(bool showOverview);
    bool OpenNamedProject(const QString &fileName);
    void OpenPlcFile(const QString &fileName);
    QString AskOpen(const QString &filter, const QString &title);
    QString startFolder() const;

    void updateStatusBar();
    bool chooseNode();
    void communicationSetup();
    bool driveSelection();
    QWidget *dialogParent() const;

    TMainWindowAccess m_access;
    TRecentDocumentsController m_recent;
    QString m_dialogFolder;
};
