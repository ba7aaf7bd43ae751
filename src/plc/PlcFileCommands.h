#pragma once
// The editor's file commands: New, Open, Open PLC Backup, Save, Save as and the four recent
// files, between the program the grid holds and the PLC project and backup files. A file is
// adopted only once it was read whole; a save that fails says so and leaves the program
// marked as changed; nothing unsaved is dropped unless the user said so. Questions and file
// dialogs go through the message and file dialog seams, so tests answer them.

#include "FILEPLC.h"
#include "PlcGrid.h"

#include <QString>
#include <array>
#include <functional>

class QWidget;
class TReg;

// The file name the save dialog proposes: the current file, else the project name as a file
// name (characters a file name cannot hold become "_"), else "K730PROJECT.K730PLC".
QString PlcSaveAsProposal(const QString &fileName, const QString &projectName);
// The chosen name with ".K730PLC" in place of its extension; `mismatch` tells whether it had
// another extension (the user is told so).
QString WithPlcExtension(const QString &chosen, bool *mismatch = nullptr);
// The recent-file items: entry i (1-4) shown when it names an existing file, does not begin
// with "*" and repeats no earlier entry; repeats are blanked in `entries`.
std::array<bool, Plc::RecentFileCount> RecentPlcItemsShown(std::array<QString, Plc::RecentFileCount + 1> &entries);
// What the recent-file items of these files (empty: an item not shown) tell them apart by: each
// file's name without the ".K730PLC" of a project file; files of one name in different folders
// with the folders that tell them apart ("north/mixer"), and a name that would read as
// another's without its ".K730PLC" with it.
std::array<QString, Plc::RecentFileCount> RecentPlcItemTexts(const std::array<QString, Plc::RecentFileCount> &files);

class TPlcFileCommands {
public:
    TPlcFileCommands(Plc::TPlcGrid &grid, TReg &settings);

    // --- What the window supplies ------------------------------------------------------
    QWidget *dialogParent = nullptr;
    // Shows the "PLC Project Information" dialog; false when it was cancelled.
    std::function<bool()> projectInformation;
    // The dialog's texts as a file carries them.
    std::function<Plc::PlcProjectSections()> projectSections;
    // The program was replaced or cleared as a whole: the grid, panels and usage afresh.
    std::function<void()> programReplaced;
    // The wait panel over the grid while a file's program is put into it (shown, then hidden).
    std::function<void(bool shown)> loadingPanel;
    // The recent-file items 1-4: each shown with its file, or hidden (an empty name).
    std::function<void(const std::array<QString, Plc::RecentFileCount> &files)> showRecentItems;

    // --- Commands -----------------------------------------------------------------------
    // "Save K730 PLC Logic?" when the program has unsaved changes: true to go on (No, or Yes
    // and the program was saved), false to stop (Abort, or a save that did not happen).
    bool QuerySaveModified();
    void NewClick();
    void OpenPLCFileClick();
    void OpenBackupPLCClick();
    // True when the file was written.
    bool SaveClick();
    bool SaveAsClick();
    void HISClick(int item);
    // Opens a file without a dialog (the main window's hand-over, the recent items); true
    // when it was loaded.
    bool OpenPlcFileByName(const QString &fileName);
    // Writes the program under this name as a save does (the project information question
    // first, a failure told); the file name and the recent files stay as they are.
    bool WriteCopy(const QString &fileName) { return writeFile(fileName); }

    // --- Recent files -------------------------------------------------------------------
    void ReadRecentPlcFiles();
    void AddRecentPlcFile(const QString &fileName);
    void RefreshRecentPlcItems();

private:
    Plc::TVarPlc &model() { return m_grid.model(); }
    // Asks about the project information, then writes; reports a failure. True when written.
    bool writeFile(const QString &fileName);
    // Reads the whole file and adopts it; reports what went wrong and changes nothing then.
    bool loadFile(const QString &fileName);
    bool openWithDialog(const QString &filter, const QString &title);
    void LoadLadderIntoGrid();

    Plc::TPlcGrid &m_grid;
    TReg &m_settings;
};
