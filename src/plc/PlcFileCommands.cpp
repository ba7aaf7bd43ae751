/*
 * Carries out the editor's file commands on the grid's model: unsaved-change prompts, clearing,
 * reading, writing and the recent-file list kept in settings. Both open paths call
 * QuerySaveModified first, then loadFile, which adopts a file's ladder, symbols and project
 * information only after ReadPlcFile succeeds. Saves go through writeFile, which asks about the
 * project information and otherwise falls back to what the model holds. The recent list lives in
 * the model's PlcRecentFiles slots 1 to RecentFileCount and is mirrored to settings. Reading or
 * adding entries ends in RefreshRecentPlcItems, which hands the shown names to the window's
 * callback.
 */
#include "PlcFileCommands.h"

#include "LinkView.h"
#include "Menu2.h"
#include "Messages.h"
#include "SaveFileDialog.h"
#include "uReg.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Plc;

namespace {

// Settings section of the recent entries; ReadRecentPlcFiles and AddRecentPlcFile must use the
// same one.
const QString RecentSection = QStringLiteral("PHIS");
const QString ProjectFilter = QStringLiteral("K730 PLC Files (*.K730PLC)|*.K730PLC|");
const QString BackupFilter = QStringLiteral("K730 PLC Backup Files (*.K730CPB)|*.K730CPB|");
const QString DefaultPlcFileName = QStringLiteral("K730PROJECT.K730PLC");

// Settings key of recent slot `item`, e.g. item 2 gives "P2".
QString RecentKey(int item)
{
    return QStringLiteral("P%1").arg(item);
}

// Where the name part of a path starts.
qsizetype NameStart(const QString &path)
{
    // Both separators count, so either path style works; with neither, both searches give -1 and
    // the name starts at 0. Example: "a\b/c.x" gives max(3, 1) + 1 = 4.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

// Sets PlcLoading while the grid is rebuilt, so that selection handlers and panels wait.
class LoadingScope {
public:
    // The flag is raised here and lowered in the destructor, so it clears on every way out of the
    // scope; copying is deleted so only one object lowers it.
    explicit LoadingScope(TVarPlc &model) : m_model(model) { m_model.PlcLoading = true; }
    ~LoadingScope() { m_model.PlcLoading = false; }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    TVarPlc &m_model;
};

// What the file keeps of the program's project information when the dialog was not used:
// the information itself, so that a save never drops it.
const PlcProjectSections *HeldSections(const TVarPlc &model, PlcProjectSections &texts)
{
    // Trailing blank lines are dropped, so an information block of only empty lines counts as no
    // information.
    QStringList lines(model.PlcInfoLines.begin(), model.PlcInfoLines.end());
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // With nothing held, the result is null and WritePlcFile gets no sections.
    if (model.PlcProjectName.isEmpty() && model.PlcUserName.isEmpty() && lines.isEmpty())
        return nullptr;
    // The result points into the caller's `texts`, so it is valid only while that object lives.
    texts = {model.PlcProjectName, model.PlcUserName, lines};
    return &texts;
}

} // namespace

QString PlcSaveAsProposal(const QString &fileName, const QString &projectName)
{
    // An existing file name is proposed as it stands, folder included.
    if (!fileName.isEmpty())
        return fileName;
    // A project name is only ever a name: it never picks the folder.
    QString name = projectName.trimmed();
    for (QChar &ch : name) {
        if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = u'_';
    }
    // Names that are empty or would mean the current or parent folder fall back to the default.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return DefaultPlcFileName;
    return name;
}

QString WithPlcExtension(const QString &chosen, bool *mismatch)
{
    const QString extension = QString::fromLatin1(ProjectFileExtension);
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // A dot counts only inside the name part: for "v1.2/plan" the dot is at 2 and the name starts
    // at 5, so the extension is appended. The comparison is case-sensitive, so a lower-case
    // extension also counts as a mismatch and is replaced.
    const bool hasExtension = dot >= NameStart(chosen);
    const QString current = hasExtension ? chosen.mid(dot) : QString();
    if (mismatch)
        *mismatch = hasExtension && current != extension;
    return (hasExtension ? chosen.left(dot) : chosen) + extension;
}

std::array<bool, RecentFileCount> RecentPlcItemsShown(std::array<QString, RecentFileCount + 1> &entries)
{
    // Slots 1 to RecentFileCount map to items 0 to RecentFileCount-1; slot 0 is not read.
    std::array<bool, RecentFileCount> shown{};
    for (int i = 1; i <= RecentFileCount; ++i) {
        QString &entry = entries[size_t(i)];
        // An entry equal to an earlier one is cleared in the model itself, so only the first of
        // duplicates stays listed.
        for (int k = 1; k < i; ++k) {
            if (entries[size_t(k)] == entry)
                entry.clear();
        }
        // Shown only when non-empty, not starting with "*" and existing on disk now, so a deleted
        // file drops out of the menu while it stays in the list.
        shown[size_t(i - 1)] = !entry.isEmpty() && !entry.startsWith(u'*') && QFileInfo::exists(entry);
    }
    return shown;
}

std::array<QString, RecentFileCount> RecentPlcItemTexts(const std::array<QString, RecentFileCount> &files)
{
    const QString projectExtension = QStringLiteral(".K730PLC");
    std::array<QStringList, RecentFileCount> parts;
    std::array<qsizetype, RecentFileCount> depth{};
    std::array<QString, RecentFileCount> texts;
    for (size_t i = 0; i < files.size(); ++i) {
        // Native separators become "/" and empty parts are dropped, e.g.
        // "/plants/north/mixer.K730PLC" gives "plants", "north", "mixer.K730PLC".
        parts[i] = QDir::fromNativeSeparators(files[i]).split(u'/', Qt::SkipEmptyParts);
        // Each text starts at depth 1, the file name alone; an empty path has no parts, depth 0
        // and an empty text.
        depth[i] = qMin<qsizetype>(1, parts[i].size());
    }
    // The last depth[i] parts joined with "/".
    const auto named = [&](size_t i) { return parts[i].mid(parts[i].size() - depth[i]).join(u'/'); };
    // Texts clash only when they read the same but name different paths; two equal paths, such as
    // two empty ones, never clash.
    const auto clash = [&](size_t i, size_t j) { return files[i] != files[j] && texts[i] == texts[j]; };
    // One name in two folders: the folders above each, one more at a time, until they differ.
    for (bool deeper = true; deeper;) {
        // Each pass rebuilds every text, then deepens each clashing file by one folder; it stops
        // when a pass deepens nothing, because no clash is left or the clashing files have no
        // folders left. Example: "/a/north/mixer.K730PLC" and "/b/south/mixer.K730PLC" both read
        // "mixer.K730PLC", reach depth 2 and become "north/mixer.K730PLC" and
        // "south/mixer.K730PLC".
        deeper = false;
        for (size_t i = 0; i < files.size(); ++i)
            texts[i] = named(i);
        for (size_t i = 0; i < files.size(); ++i) {
            for (size_t j = 0; j < files.size(); ++j) {
                if (i != j && clash(i, j) && depth[i] < parts[i].size()) {
                    ++depth[i];
                    deeper = true;
                    // Leaves only the inner loop: each file deepens at most once per pass.
                    break;
                }
            }
        }
    }
    // Every project file has the extension: it needs no room, unless it tells two files apart.
    std::array<QString, RecentFileCount> whole = texts;
    for (QString &text : texts) {
        // The size check keeps a bare ".K730PLC" from becoming empty.
        if (text.endsWith(projectExtension) && text.size() > projectExtension.size())
            text.chop(projectExtension.size());
    }
    // Chopping can make new clashes: "/x/mixer" reads "mixer", and "/y/mixer.K730PLC" chopped
    // reads "mixer" too, so the chopped one gets "mixer.K730PLC" back. A text is restored at most
    // once, since afterwards it equals its whole form, so the loop ends.
    for (bool restored = true; restored;) {
        restored = false;
        for (size_t i = 0; i < files.size(); ++i) {
            for (size_t j = 0; j < files.size(); ++j) {
                if (i != j && clash(i, j) && texts[i] != whole[i]) {
                    texts[i] = whole[i];
                    restored = true;
                }
            }
        }
    }
    return texts;
}

TPlcFileCommands::TPlcFileCommands(TPlcGrid &grid, TReg &settings)
    : m_grid(grid), m_settings(settings)
{
}

// --- Unsaved changes -----------------------------------------------------------------------

bool TPlcFileCommands::QuerySaveModified()
{
    if (!model().PlcModified)
        return true;
    // Abort, or any result other than Yes or No, stops the caller.
    switch (ShowMessageDialog(QStringLiteral("Save K730 PLC Logic?"), MessageKind::Confirmation,
                              MessageButton::Yes | MessageButton::No | MessageButton::Abort)) {
    case MessageButton::Yes:
        // Going on after a save that did not happen would lose the program.
        return SaveClick();
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

// --- New -----------------------------------------------------------------------------------

void TPlcFileCommands::NewClick()
{
    // When the user aborts or the save fails, the current program stays as it is.
    if (!QuerySaveModified())
        return;
    TVarPlc &m = model();
    {
        // The loading flag is held only while the grid clears the rungs.
        LoadingScope loading(m);
        for (int r = 1; r <= RungCount; ++r)
            m_grid.ClearRung(r);
    }
    // An emptied cell keeps its old data and symbol bytes; the new program's file must not
    // carry them.
    const PlcCell empty = EmptyLadder()[0][OutputCell];
    // Each cell from FirstCell to OutputCell on every rung is overwritten with a cell taken from a
    // fresh empty ladder.
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = FirstCell; c <= OutputCell; ++c)
            m.cell(r, c) = empty;
    }
    m.PlcContactSymbols = {};
    m.PlcOutputSymbols = {};
    m.ClearBlockUsage();
    for (BlockUsageArray &entries : m.PlcBlockUsage)
        entries[0] = true;
    m_grid.setCurrent(1, FirstCell);
    m_grid.RequestLiveRepaint();
    // Both window callbacks are optional and checked before the call; projectInformation shows the
    // information dialog for the new program.
    if (programReplaced)
        programReplaced();
    if (projectInformation)
        projectInformation();
    // Cleared after the callbacks, so the new program starts unmodified whatever they marked.
    m.PlcModified = false;
    // The new program has no file yet: a Save must not overwrite the previous program's.
    m.PlcFileName.clear();
}

// --- Open ----------------------------------------------------------------------------------

void TPlcFileCommands::LoadLadderIntoGrid()
{
    TVarPlc &m = model();
    // The grid is redrawn from the ladder just adopted, then block usage is rescanned from it.
    m_grid.RedrawAll();
    m.PlcBlockUsage = ScanBlockUsage(m.PlcLadder);
    m.PlcModified = true;   // as every drawn cell; the open clears it once it is done
    m_grid.setCurrent(1, FirstCell);
    m_grid.RequestLiveRepaint();
}

bool TPlcFileCommands::loadFile(const QString &fileName)
{
    TVarPlc &m = model();
    // The current ladder goes in with the name; the model is changed only after the read reports
    // success.
    const PlcFileRead read = ReadPlcFile(fileName, m.PlcLadder);
    if (!read.ok()) {
        // A PlcFileError::File failure is shown as a warning, any other as an error; the model is
        // left unchanged in both cases.
        ShowMessageDialog(read.errorText,
                          read.error == PlcFileError::File ? MessageKind::Warning : MessageKind::Error,
                          MessageButton::Ok);
        return false;
    }
    // The old program's symbols and usage are cleared before the file's own are adopted.
    m.ClearSymbolsAndUsage();
    m.PlcLadder = read.ladder;
    m.PlcContactSymbols = read.symbols.contact;
    m.PlcOutputSymbols = read.symbols.output;
    m.PlcProjectName = read.info.projectName;
    m.PlcUserName = read.info.userName;
    m.PlcInfoLines = read.info.infoLines;
    m.PlcFileName = fileName;
    {
        LoadingScope loading(m);
        // The wait panel is shown and hidden inside the loading scope, so the flag stays raised
        // for the whole redraw.
        if (loadingPanel)
            loadingPanel(true);
        LoadLadderIntoGrid();
        if (loadingPanel)
            loadingPanel(false);
    }
    // Reset after the scope, since LoadLadderIntoGrid marked the program modified.
    m.PlcModified = false;
    return true;
}

bool TPlcFileCommands::openWithDialog(const QString &filter, const QString &title)
{
    if (!QuerySaveModified())
        return false;
    OpenFileRequest request;
    request.caption = title;
    request.filter = QtFileFilter(filter);
    if (!model().PlcFileName.isEmpty())
        request.folder = QFileInfo(model().PlcFileName).absolutePath();
    const QString fileName = AskOpenFileName(dialogParent, request);
    // A cancelled dialog gives an empty name and skips the load.
    const bool loaded = !fileName.isEmpty() && loadFile(fileName);
    if (loaded)
        AddRecentPlcFile(fileName);
    // The repaint and programReplaced run even when nothing was loaded.
    m_grid.RequestLiveRepaint();
    if (programReplaced)
        programReplaced();
    return loaded;
}

void TPlcFileCommands::OpenPLCFileClick()
{
    openWithDialog(ProjectFilter, QStringLiteral("Open K730 PLC File"));
}

void TPlcFileCommands::OpenBackupPLCClick()
{
    openWithDialog(BackupFilter, QStringLiteral("Open K730 PLC Backup Files File"));
}

bool TPlcFileCommands::OpenPlcFileByName(const QString &fileName)
{
    if (!QuerySaveModified())
        return false;
    // Unlike the dialog path, a successful load here is not added to the recent list.
    const bool loaded = loadFile(fileName);
    m_grid.RequestLiveRepaint();
    if (programReplaced)
        programReplaced();
    return loaded;
}

// --- Save ----------------------------------------------------------------------------------

bool TPlcFileCommands::writeFile(const QString &fileName)
{
    const TVarPlc &m = model();
    PlcProjectSections texts;
    const PlcProjectSections *sections = nullptr;
    // The dialog's texts are used only when the user says Yes, both callbacks exist and the dialog
    // is not cancelled; otherwise the held sections are written, so a cancelled dialog keeps what
    // the model already has.
    if (ShowMessageDialog(QStringLiteral("Would you like to change or view the project information before saving "
                                         "this file?"),
                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::No) == MessageButton::Yes &&
        projectInformation && projectInformation() && projectSections) {
        texts = projectSections();
        sections = &texts;
    } else {
        sections = HeldSections(m, texts);
    }
    QString error;
    if (!WritePlcFile(fileName, m.PlcLadder, sections, &error)) {
        // An empty error text from WritePlcFile is replaced by a generic message.
        ShowMessageDialog(error.isEmpty() ? QStringLiteral("FILE ERROR!") : error, MessageKind::Warning,
                          MessageButton::Ok);
        return false;
    }
    return true;
}

bool TPlcFileCommands::SaveClick()
{
    TVarPlc &m = model();
    // With no file yet, or a file removed since, Save acts as Save as.
    if (m.PlcFileName.isEmpty() || !QFileInfo::exists(m.PlcFileName))
        return SaveAsClick();
    // A failed write returns false and leaves PlcModified set.
    if (!writeFile(m.PlcFileName))
        return false;
    m.PlcModified = false;
    LogActivity(QStringLiteral("PLC Logic File Saved: ") + m.PlcFileName);
    return true;
}

bool TPlcFileCommands::SaveAsClick()
{
    TVarPlc &m = model();
    SaveFileRequest request;
    request.caption = QStringLiteral("Save K730 PLC File");
    request.filter = QtFileFilter(ProjectFilter);
    const QString proposal = PlcSaveAsProposal(m.PlcFileName, m.PlcProjectName);
    // A relative proposal, such as a bare project name, is placed in the user's Documents folder.
    request.suggestedPath = QFileInfo(proposal).isAbsolute()
                                ? proposal
                                : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(proposal);
    const QString chosen = AskSaveFileName(dialogParent, request);
    if (chosen.isEmpty())
        return false;

    bool mismatch = false;
    const QString fileName = WithPlcExtension(chosen, &mismatch);
    // The corrected name is used after the warning; the user is not asked again.
    if (mismatch)
        ShowMessageDialog(QStringLiteral("The Extension specified does not match the program's file extension, the "
                                         "program will automatically update the specified extension to the correct "
                                         "extension."),
                          MessageKind::Warning, MessageButton::Ok);
    // At the replace prompt, anything but Yes cancels the save before anything is written.
    if (QFileInfo::exists(fileName) &&
        ShowMessageDialog(fileName + QStringLiteral(" already exists!") + u'\r' +
                              QStringLiteral("Do you want to replace it?"),
                          MessageKind::Warning, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return false;
    if (!writeFile(fileName))
        return false;
    // The name and the modified flag change only after a successful write.
    m.PlcFileName = fileName;
    m.PlcModified = false;
    if (MainForm)
        MainForm->UpdateStatusBar();
    LogActivity(QStringLiteral("Save PLC File: ") + fileName);
    AddRecentPlcFile(fileName);
    return true;
}

// --- Recent files --------------------------------------------------------------------------

void TPlcFileCommands::HISClick(int item)
{
    // Items outside 1 to RecentFileCount are ignored, matching the model's slot numbers.
    if (item < 1 || item > RecentFileCount)
        return;
    const QString fileName = model().PlcRecentFiles[size_t(item)];
    // Existence is checked first, so a vanished file gets this message instead of a failed read.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        ShowMessageDialog(QStringLiteral("File does not exist!"), MessageKind::Error, MessageButton::Ok);
        return;
    }
    OpenPlcFileByName(fileName);
}

void TPlcFileCommands::ReadRecentPlcFiles()
{
    for (int i = 1; i <= RecentFileCount; ++i)
        model().PlcRecentFiles[size_t(i)] = m_settings.ReadString(RecentSection, RecentKey(i), QString());
    RefreshRecentPlcItems();
}

void TPlcFileCommands::AddRecentPlcFile(const QString &fileName)
{
    auto &entries = model().PlcRecentFiles;
    // Shifts entries down one slot and drops the last; the new file goes to slot 1 even when it is
    // already listed. The settings keep that duplicate, and RefreshRecentPlcItems then blanks it
    // in the model.
    for (int i = RecentFileCount; i > 1; --i)
        entries[size_t(i)] = entries[size_t(i - 1)];
    entries[1] = fileName;
    // Every slot is written back each time, so the settings follow the list order.
    for (int i = 1; i <= RecentFileCount; ++i)
        m_settings.WriteString(RecentSection, RecentKey(i), entries[size_t(i)]);
    RefreshRecentPlcItems();
}

void TPlcFileCommands::RefreshRecentPlcItems()
{
    auto &entries = model().PlcRecentFiles;
    // Computed before the callback check, so duplicates are blanked in the model even with no
    // window attached.
    const auto shown = RecentPlcItemsShown(entries);
    if (!showRecentItems)
        return;
    std::array<QString, RecentFileCount> files;
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = shown[i] ? entries[i + 1] : QString();
    showRecentItems(files);
}
