// The file commands of TMainCommands: new, open, open backup, save, save as, the PLC
// hand-over and the recent documents.
#include "MainCommands.h"

#include "DeskServices.h"
#include "FileDrive.h"
#include "LinkHold.h"
#include "LinkView.h"
#include "Messages.h"
#include "PlcServices.h"
#include "SaveFileDialog.h"
#include "Transmit.h"
#include "UserInfo.h"
#include "VarDrive.h"

#include <QFileInfo>
#include <vector>

namespace {

const QString ProjectExtension = QStringLiteral("K730Proj");
const QString PlcExtension = QStringLiteral("K730PLC");
const QString OpeningText = QStringLiteral("Opening K730 File...");
const QString SoftwareCaption = QStringLiteral("K730 Software: ");

QString OpenFileLog(const QString &fileName)
{
    return QStringLiteral("Open File: ") + fileName;
}

// Compares the text after the last dot, case-sensitively: "a.k730plc" is not taken as a PLC file.
bool IsPlcFile(const QString &fileName)
{
    return QFileInfo(fileName).suffix() == PlcExtension;
}

// What an open may change before it knows the file is good: the selection, the tables'
// values and the project information. A failed open puts all of it back, so that the
// program keeps the user's settings and a later Save cannot overwrite anything with defaults.
class TProgramSnapshot {
public:
    // Values are taken in table order, entries 1 through ParameterCount, so m_values[n-1] belongs
    // to ParameterList[n]; entry 0 is not read.
    TProgramSnapshot()
        : m_modelIndex(DriveModelIndex), m_flashIndex(FlashIndex), m_modelCode(DriveModelCode),
          m_softwareVersion(SelectedSoftwareVersion), m_modified(ProjectModified),
          m_projectName(CurrentProjectName), m_userName(CurrentUserName), m_fileName(CurrentFileName),
          m_info(ProjectInfoLines)
    {
        for (int n = 1; n <= ParameterCount; ++n)
            m_values.push_back(ParameterList[n]->Value_Index);
    }

    // Rebuilds the tables only when the drive selection or the table size changed since the
    // snapshot, then puts the values, flags, names and information back.
    void Restore() const
    {
        if (DriveModelIndex != m_modelIndex || FlashIndex != m_flashIndex || DriveModelCode != m_modelCode
            || SelectedSoftwareVersion != m_softwareVersion || ParameterCount != int(m_values.size())) {
            DriveModelIndex = m_modelIndex;
            FlashIndex = m_flashIndex;
            DriveModelCode = m_modelCode;
            SelectedSoftwareVersion = m_softwareVersion;
            // Rebuilding for the saved selection brings back the saved table layout; a flash index
            // above LastFlashIndex also needs its flash file loaded into the list.
            BuildDriveTables(RebuildMode);
            if (FlashIndex > LastFlashIndex)
                LoadFlashFile(FlashFileName(SelectedSoftwareVersion), ParameterList, 1);
        }
        // If the rebuilt count still differs from the saved one, the values are left out rather
        // than put on the wrong entries.
        if (ParameterCount == int(m_values.size())) {
            for (int n = 1; n <= ParameterCount; ++n)
                ParameterList[n]->Value_Index = m_values[size_t(n - 1)];
        }
        ProjectModified = m_modified;
        // After the rebuild, which forgets the name of a file of another drive type.
        CurrentFileName = m_fileName;
        CurrentProjectName = m_projectName;
        CurrentUserName = m_userName;
        ProjectInfoLines = m_info;
    }

private:
    int m_modelIndex, m_flashIndex, m_modelCode;
    uint16_t m_softwareVersion;
    bool m_modified;
    QString m_projectName, m_userName, m_fileName;
    std::array<INFO_REC, ProjectInfoLineCount> m_info;
    std::vector<decltype(PRM_REC::Value_Index)> m_values;
};

} // namespace

// A folder chosen in this session wins; otherwise the project dialog's default folder is used.
QString TMainCommands::startFolder() const
{
    return m_dialogFolder.isEmpty() ? ProjectDialogFolder() : m_dialogFolder;
}

// The filter is given as "description|pattern|" pairs and turned into Qt's form by QtFileFilter;
// callers treat an empty result as no choice.
QString TMainCommands::AskOpen(const QString &filter, const QString &title)
{
    OpenFileRequest request;
    request.caption = title;
    request.folder = startFolder();
    request.filter = QtFileFilter(filter);
    return AskOpenFileName(dialogParent(), request);
}

// Reads the file twice: the first read comes before the drive type is adopted, and AdoptDriveType
// is given the file's version and model code as they stand after it. Any failure goes through
// undo, which restores the snapshot and the caption and returns the given result. Refused is kept
// apart from Failed so callers can tell a declined drive type from a bad file.
TMainCommands::LoadResult TMainCommands::LoadProjectFile(const QString &fileName, bool keepFileName,
                                                         const QString &captionPrefix, const QString &logText)
{
    // Taken before the first read, so undo returns to exactly what the user had before the open
    // began.
    const TProgramSnapshot before;
    const QString caption = m_access.caption ? m_access.caption() : QString();
    const auto undo = [&](LoadResult result) {
        before.Restore();
        // A rebuild for the file's drive type took the file name from the caption too.
        if (m_access.caption && m_access.setCaption)
            m_access.setCaption(caption);
        return result;
    };
    if (!ReadProjectFile(fileName, ParameterList, false))
        return undo(LoadResult::Failed);
    if (!AdoptDriveType(FileSoftwareVersion, FileDriveModelCode))
        return undo(LoadResult::Refused);
    // The second read fills the tables now built for the file's drive type.
    if (!ReadProjectFile(fileName, ParameterList, true))
        return undo(LoadResult::Failed);
    // Every value of the file is taken, whatever a former drive read refused.
    ParametersNotAdopted.clear();
    AdoptDriveSettings();
    ProjectModified = false;
    // A backup load passes keepFileName false, so a later Save asks for a name instead of writing
    // over the backup.
    CurrentFileName = keepFileName ? fileName : QString();
    LogActivity(logText);
    if (UserInformation)
        UserInformation->FillProjectInformationForm();
    if (m_access.setCaption)
        m_access.setCaption(captionPrefix + QFileInfo(fileName).fileName());
    return LoadResult::Loaded;
}

// showOverview decides only the memory overview; the project information part depends on the
// options alone.
void TMainCommands::AfterLoadOptions(bool showOverview)
{
    // The file's project information, to read: only with both options, as they always were.
    if (OptionOverviewAfterRead && InfoLineCount > 0) {
        ProjectInfoViewOnly = true;
        ShowBusyText(QString());
        if (OptionUserInfoAfterLoad && m_access.showProjectInformation)
            m_access.showProjectInformation();
    }
    if (showOverview && m_access.programMemoryOverview)
        m_access.programMemoryOverview();
}

// Returns true when the caller may go on: nothing was modified, the user saved, or the user
// declined to save. Abort, any other answer, or a cancelled or failed Save As returns false.
bool TMainCommands::QuerySaveModified()
{
    if (!ProjectModified)
        return true;
    switch (ShowMessageDialog(QStringLiteral("Save K730 active parameter settings?"), MessageKind::Confirmation,
                              MessageButton::Yes | MessageButton::No | MessageButton::Abort)) {
    case MessageButton::Yes:
        return SaveProjectAs();
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

// --- New ---------------------------------------------------------------------------------

void TMainCommands::NewClick()
{
    if (!QuerySaveModified())
        return;
    if (m_access.showWelcomePage)
        m_access.showWelcomePage();
    ProjectModified = false;
    // Builds fresh tables for the current drive selection before the project information is asked
    // for.
    BuildDriveTables(RebuildMode);
    CurrentProjectName.clear();
    CurrentUserName.clear();
    for (INFO_REC &line : ProjectInfoLines)
        line.LINE.clear();
    ProjectInfoViewOnly = false;
    // The information form is shown through the window's hook when set, otherwise by the dialog
    // here; either way ProjectInfoCancelled then tells whether the user accepted.
    if (m_access.showProjectInformation)
        m_access.showProjectInformation();
    else
        EditProjectInformation(dialogParent());
    ShowBusyText(QString());
    const bool accepted = !ProjectInfoCancelled;
    if (accepted)
        driveSelection();
    updateStatusBar();
    // A new project has no file, so its first Save goes to Save As.
    CurrentFileName.clear();
    if (accepted && m_access.programMemoryOverview)
        m_access.programMemoryOverview();
}

// --- Open --------------------------------------------------------------------------------

void TMainCommands::LoadDrivefile1Click()
{
    OpenProject();
}

// Hands a PLC file to the editor through PlcOpenPending and PlcFileToOpen, set just before
// showModal so the editor finds them when it appears.
void TMainCommands::OpenPlcFile(const QString &fileName)
{
    const TPlcEditorServices &editor = ShellServices().plcEditor;
    if (!editor.showModal) {
        ShowMessageDialog(QStringLiteral("The PLC editor is not available in this version of the program; the PLC "
                                         "file was not opened."),
                          MessageKind::Information, MessageButton::Ok);
        return;
    }
    // The editor is modal and reads the drive: not inside another request's wait.
    if (!TLinkHold::ForCommand())
        return;
    PlcOpenPending = true;
    PlcFileToOpen = fileName;
    editor.showModal();
}

// Returns false when the file went to the PLC editor or its drive type was refused. Otherwise it
// returns true, including after a cancel or a failed read.
bool TMainCommands::OpenProject()
{
    ShowBusyText(OpeningText);
    const QString file = AskOpen(QStringLiteral("K730 Program Files (*.K730Proj;*.K730PLC)|*.K730Proj;*.K730PLC|"),
                                 QStringLiteral("Open K730 File"));
    if (file.isEmpty()) {
        updateStatusBar();
        return true;
    }
    if (IsPlcFile(file)) {
        OpenPlcFile(file);
        return false;
    }
    if (!QuerySaveModified()) {
        updateStatusBar();
        return true;
    }
    const LoadResult result = LoadProjectFile(file, true, QStringLiteral("K730 Desk Software: "), OpenFileLog(file));
    if (result == LoadResult::Refused)
        return false;
    updateStatusBar();
    if (result == LoadResult::Loaded) {
        // Only a successful open from the dialog joins the recent list; OpenNamedProject adds
        // nothing.
        AddRecentDocument(file);
        AfterLoadOptions(OptionOverviewAfterLoad);
    }
    return true;
}

// Opens a given path. It returns false for a missing file, a PLC hand-over, a cancelled save query
// and a refused drive type, and true after any other load attempt, even a failed one.
bool TMainCommands::OpenNamedProject(const QString &fileName)
{
    ShowBusyText(OpeningText);
    if (!QFileInfo::exists(fileName)) {
        ShowMessageDialog(QStringLiteral("The file you are trying to load does not exist!"), MessageKind::Information,
                          MessageButton::Ok);
        return false;
    }
    if (IsPlcFile(fileName)) {
        OpenPlcFile(fileName);
        return false;
    }
    if (!QuerySaveModified()) {
        updateStatusBar();
        return false;
    }
    const LoadResult result = LoadProjectFile(fileName, true, SoftwareCaption, OpenFileLog(fileName));
    // Cleared once a load has been tried, whatever its result.
    CommandLineFileExists = false;
    if (result == LoadResult::Refused)
        return false;
    updateStatusBar();
    if (result == LoadResult::Loaded)
        AfterLoadOptions(OptionOverviewAfterLoad);
    return true;
}

bool TMainCommands::OpenFile(const QString &fileName)
{
    return OpenNamedProject(fileName);
}

// Same as OpenFile with the result dropped.
void TMainCommands::OpenFileByName(const QString &fileName)
{
    OpenNamedProject(fileName);
}

// Loads a .K7B backup without keeping its name, then offers to write it to the drive. When offline
// it first connects, and it writes only if the link is up afterwards. It returns true after any
// successful load, whether or not the download was chosen.
bool TMainCommands::LoadBackupfile1Click()
{
    ShowBusyText(QStringLiteral("Loading K730 File..."));
    const QString file =
        AskOpen(QStringLiteral("K730 Recovery Backup Files (*.K7B)|*.K7B|"), QStringLiteral("Open K730 Backup File"));
    if (file.isEmpty() || !QuerySaveModified()) {
        updateStatusBar();
        return false;
    }
    const LoadResult result = LoadProjectFile(file, false, SoftwareCaption, OpenFileLog(file));
    updateStatusBar();
    if (result != LoadResult::Loaded)
        return false;
    // Unlike an open, AfterLoadOptions runs here only when OptionOverviewAfterRead is set, and
    // then always with the memory overview.
    if (OptionOverviewAfterRead)
        AfterLoadOptions(true);
    if (ShowMessageDialog(QStringLiteral("Would you like to download the backup parameters to the K730?"),
                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        == MessageButton::Yes) {
        if (!DriveOnline)
            communicationSetup();
        if (DriveOnline)
            Writesettingstodrive1Click();
    }
    return true;
}

// Opens only PLC files; a chosen file with another suffix is ignored without a message.
void TMainCommands::dxBarLargeButton8Click()
{
    const QString file =
        AskOpen(QStringLiteral("K730 PLC Files (*.K730PLC)|*.K730PLC|"), QStringLiteral("Open K730 PLC File"));
    if (!file.isEmpty() && IsPlcFile(file))
        OpenPlcFile(file);
}

// --- Save --------------------------------------------------------------------------------

void TMainCommands::SaveFileClick()
{
    Saveproject(false);
}

void TMainCommands::SaveDriveFile1Click()
{
    SaveProjectAs();
}

// Falls back to Save As when there is no file name, when asked to, or when the named file is no
// longer on disk.
bool TMainCommands::Saveproject(bool saveProjectAs)
{
    if (CurrentFileName.isEmpty() || saveProjectAs || !QFileInfo::exists(CurrentFileName))
        return SaveProjectAs();
    // The project counts as saved only once the file is written.
    if (!WriteProjectFile(ParameterList, CurrentFileName))
        return false;
    ProjectModified = false;
    LogActivity(QStringLiteral("File Saved: ") + CurrentFileName);
    return true;
}

// The suggested name comes from the current file, then the project name, then a fixed default. Any
// other extension the user types is replaced by K730Proj after a warning: "C:/a/b.txt" warns and
// becomes "C:/a/b.K730Proj", while "C:/a/b" gets the extension silently.
bool TMainCommands::SaveProjectAs()
{
    ShowBusyText(QStringLiteral("Saving K730 File..."));
    SaveFileRequest request;
    request.caption = QStringLiteral("Save K730 File");
    request.filter = QtFileFilter(QStringLiteral("K730 Program Files (*.K730Proj)|*.K730Proj|"));
    QString name = CurrentFileName;
    if (name.isEmpty())
        name = CurrentProjectName;
    if (name.isEmpty())
        name = QStringLiteral("K730PROJECT.K730Proj");
    // A relative name, or any folder chosen this session, is placed in startFolder; only an
    // absolute name with no session folder is suggested as it stands.
    if (!m_dialogFolder.isEmpty() || !QFileInfo(name).isAbsolute())
        request.suggestedPath = startFolder() + u'/' + QFileInfo(name).fileName();
    else
        request.suggestedPath = name;
    const QString chosen = AskSaveFileName(dialogParent(), request);
    if (chosen.isEmpty())
        return false;

    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    if (suffix != ProjectExtension && !suffix.isEmpty())
        ShowMessageDialog(QStringLiteral("The Extension specified does not match the program's file extension, the "
                                         "program will automatically update the specified extension to the correct "
                                         "extension."),
                          MessageKind::Warning, MessageButton::Ok);
    const QString withoutExtension =
        suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    const QString file = withoutExtension + u'.' + ProjectExtension;

    bool written = false;
    // Answering No to the replace question leaves written false, so the caller sees the save as
    // not done.
    if (!QFileInfo::exists(file)
        || ShowMessageDialog(file + QStringLiteral(" already exists!") + u'\r' + QStringLiteral("Do you want to replace it?"),
                             MessageKind::Warning, MessageButton::Yes | MessageButton::No)
               == MessageButton::Yes) {
        written = WriteProjectFile(ParameterList, file);
        if (written) {
            ProjectModified = false;
            CurrentFileName = file;
            updateStatusBar();
            LogActivity(QStringLiteral("Save File: ") + file);
        }
    }
    // Called whatever the outcome; AddRecentDocument keeps only names that exist on disk.
    AddRecentDocument(file);
    return written;
}

// --- Recent documents --------------------------------------------------------------------

void TMainCommands::AddRecentDocument(const QString &fileName)
{
    // Names not on disk are skipped, so the list holds only files that existed when added.
    if (QFileInfo::exists(fileName))
        m_recent.Add(fileName);
}

void TMainCommands::LoadRecentDocuments()
{
    m_recent.LoadFromIniFile(RecentDocumentsFileName());
    // The last folder used in an earlier run is the newest of the recent folders.
    if (LastDialogFolder().isEmpty() && !m_recent.recentPaths().isEmpty())
        RememberDialogFolder(m_recent.recentPaths().first().path + u'/');
}

void TMainCommands::SaveRecentDocuments() const
{
    m_recent.SaveToIniFile(RecentDocumentsFileName());
}
