/*
 * Answers which installed applications open a MIME type by reading the XDG sources a desktop
 * launcher reads. ReadDesktopEntryText parses entry files and mimeapps.list files into group, key
 * and value maps, and DesktopEntryString and DesktopEntryList undo the escapes in values.
 * DesktopApplicationsFor loads installed entries by id and builds an ordered list of steps:
 * configuration-folder lists, then each data folder's lists followed by that folder's entries. It
 * then takes ids in two passes over those steps, where each step's removals hide ids for the steps
 * after it. DesktopHasApplicationFor defers to a process-wide query when one is installed, and
 * SetDesktopApplicationQuery and ScopedDesktopApplications swap that query.
 */
#include "DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <map>
#include <optional>
#include <vector>

namespace {

// Desktop entries and mimeapps.list files are a few kilobytes; a larger file is no such file.
constexpr qint64 MaxEntryFileSize = 1024 * 1024;

const QString DesktopEntryGroup = QStringLiteral("Desktop Entry");
// In mimeapps.list these groups map a type to ids: the first two name applications to take, and
// the removed group hides ids for every step after its list.
const QString DefaultApplicationsGroup = QStringLiteral("Default Applications");
const QString AddedAssociationsGroup = QStringLiteral("Added Associations");
const QString RemovedAssociationsGroup = QStringLiteral("Removed Associations");

// A file that cannot be opened or is larger than MaxEntryFileSize gives no groups, exactly like a
// missing file. The read is capped as well, so a file that grows after the size check still yields
// at most the limit.
TDesktopEntryGroups ReadEntryFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxEntryFileSize)
        return {};
    return ReadDesktopEntryText(file.read(MaxEntryFileSize));
}

// The variable is split at ':', empty parts and relative paths are dropped, and each kept path is
// cleaned. When nothing is left, for example with the variable unset or holding only
// "relative/dir", the defaults are returned instead.
QStringList AbsoluteFolders(const QString &variable, const QStringList &defaults)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable(variable.toLatin1().constData()).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    return folders.isEmpty() ? defaults : folders;
}

// The program an Exec line starts: its first word, which may be quoted.
QString ExecProgram(const QString &exec)
{
    // Unquoted, the program runs up to the first blank, so "gedit %U" gives "gedit".
    const QString line = exec.trimmed();
    if (!line.startsWith(u'"')) {
        qsizetype end = 0;
        while (end < line.size() && !line[end].isSpace())
            ++end;
        return line.left(end);
    }
    QString program;
    // Quoted, a backslash takes the next character literally, and the first unescaped quote ends
    // the program. For example, a line starting with a quoted "/opt/my app/run" followed by %f
    // gives /opt/my app/run.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size())
            program += line[++i];
        else if (line[i] == u'"')
            return program;
        else
            program += line[i];
    }
    return {}; // no closing quote: no program
}

// A bare name is looked up on the search path. A name with a slash must be an absolute path to an
// executable file, so a relative "bin/tool" counts as missing.
bool ProgramIsThere(const QString &program)
{
    if (program.isEmpty())
        return false;
    if (!program.contains(u'/'))
        return !QStandardPaths::findExecutable(program).isEmpty();
    const QFileInfo info(program);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

// The type's own name and its aliases, lower case, its own name first.
QStringList MimeTypeNames(const QString &mimeType)
{
    // A type the database does not know keeps the lowercased name as given. A known type is
    // replaced by its canonical name, which may differ from the name asked for, followed by its
    // aliases.
    QStringList names{mimeType.toLower()};
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        names = QStringList{type.name().toLower()};
        for (const QString &alias : type.aliases())
            names << alias.toLower();
        names.removeDuplicates();
    }
    return names;
}

// The ids a mimeapps.list group gives for any of the names, in the names' order.
QStringList IdsFor(const TDesktopEntryGroups &list, const QString &group, const QStringList &names)
{
    // Keys are compared without regard to case. Ids for the type's own name come before those for
    // its aliases, and an id listed under two names appears twice; take skips the repeat.
    QStringList ids;
    const auto found = list.constFind(group);
    if (found == list.constEnd())
        return ids;
    for (const QString &name : names) {
        for (auto it = found->constBegin(); it != found->constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                ids << DesktopEntryList(it.value());
        }
    }
    return ids;
}

// One installed desktop entry. level is the rank of its data folder (0 is best), and groups holds
// its parsed text.
struct InstalledEntry {
    int level = 0; // index of its data folder
    TDesktopEntryGroups groups;
    // Empty until take first needs it; it then caches IsUsable's answer, so the path search runs
    // at most once per id.
    std::optional<bool> usable;
};

// Installed entries by id; an id in a better data folder hides the same id further down.
std::map<QString, InstalledEntry> InstalledEntries(const QStringList &dataFolders)
{
    // Folders are walked best first and the first id seen is kept, so the user's entry hides a
    // system one of the same id. The id is the path below "applications" with '/' turned to '-',
    // so "kde/okular.desktop" gives "kde-okular.desktop".
    std::map<QString, InstalledEntry> entries;
    for (int level = 0; level < dataFolders.size(); ++level) {
        const QDir folder(dataFolders[level] + QStringLiteral("/applications"));
        QDirIterator it(folder.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = folder.relativeFilePath(path).replace(u'/', u'-');
            if (!entries.contains(id))
                entries.emplace(id, InstalledEntry{level, ReadEntryFile(path), {}});
        }
    }
    return entries;
}

// An entry counts when it has a Desktop Entry group, its Type is Application, Hidden is not true
// and any TryExec program is found. An entry without Exec counts only when DBusActivatable is
// true; otherwise the first word of Exec must be found.
bool IsUsable(const TDesktopEntryGroups &groups)
{
    const auto found = groups.constFind(DesktopEntryGroup);
    if (found == groups.constEnd())
        return false;
    const QHash<QString, QString> &entry = *found;
    auto value = [&](const char *key) { return DesktopEntryString(entry.value(QLatin1String(key))).trimmed(); };
    if (value("Type") != QLatin1String("Application") || value("Hidden") == QLatin1String("true"))
        return false;
    const QString tryExec = value("TryExec");
    if (!tryExec.isEmpty() && !ProgramIsThere(tryExec))
        return false;
    const QString exec = value("Exec");
    if (exec.isEmpty())
        return value("DBusActivatable") == QLatin1String("true");
    return ProgramIsThere(ExecProgram(exec));
}

bool Declares(const TDesktopEntryGroups &groups, const QStringList &names)
{
    // Each MimeType item is lowercased before comparing it with names, which MimeTypeNames already
    // lowercased. An entry without the group or the key declares nothing.
    const QStringList types = DesktopEntryList(groups.value(DesktopEntryGroup).value(QStringLiteral("MimeType")));
    for (const QString &type : types) {
        if (names.contains(type.toLower()))
            return true;
    }
    return false;
}

DesktopApplicationQuery &installedQuery()
{
    // The one query of the process, empty until something installs one.
    static DesktopApplicationQuery query;
    return query;
}

} // namespace

TDesktopFolders TDesktopFolders::fromEnvironment()
{
    const QString home = QDir::homePath();
    TDesktopFolders folders;
    // In each list the user's folders come before the system ones, giving the best-first order the
    // lookup relies on.
    folders.configFolders = AbsoluteFolders(QStringLiteral("XDG_CONFIG_HOME"), {home + QStringLiteral("/.config")})
                            + AbsoluteFolders(QStringLiteral("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")});
    folders.dataFolders = AbsoluteFolders(QStringLiteral("XDG_DATA_HOME"), {home + QStringLiteral("/.local/share")})
                          + AbsoluteFolders(QStringLiteral("XDG_DATA_DIRS"),
                                            {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Desktop names are lowercased because they form the "<desktop>-mimeapps.list" file names read
    // by DesktopApplicationsFor.
    folders.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    return folders;
}

TDesktopEntryGroups ReadDesktopEntryText(QByteArrayView text)
{
    TDesktopEntryGroups groups;
    QHash<QString, QString> *group = nullptr;
    const QString all = QString::fromUtf8(text);
    // Splitting at '\n' and then trimming also removes the '\r' of a CRLF line end. Blank lines
    // and '#' lines are skipped.
    for (QStringView line : QStringView(all).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const QString name = line.endsWith(u']') ? line.mid(1, line.size() - 2).toString() : QString();
            // A repeated or damaged header starts a group whose lines count for nothing.
            group = name.isEmpty() || groups.contains(name) ? nullptr : &groups[name];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals < 1 drops lines with no '=' and lines that start with '=', which would give an
        // empty key. Lines before any header are dropped too, because group is still null.
        if (!group || equals < 1)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        // The first occurrence of a key wins and later duplicates are ignored. The value is stored
        // still escaped.
        if (!key.isEmpty() && !group->contains(key))
            group->insert(key, line.mid(equals + 1).trimmed().toString());
    }
    return groups;
}

namespace {

// Undoes the escapes of a value; listSeparators: ";" ends an item and "\;" is a ";".
QStringList Unescape(const QString &value, bool listSeparators)
{
    // Walks the value once. A backslash at the very end is kept, and an unknown escape keeps both
    // of its characters. In string mode "\;" is left as written, so only list splitting turns it
    // into ';'. The last item is always appended, so "a;b;" yields "a", "b" and "".
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u';' && listSeparators) {
            items << item;
            item.clear();
        } else if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            switch (next.unicode()) {
            case 's': item += u' '; break;
            case 'n': item += u'\n'; break;
            case 't': item += u'\t'; break;
            case 'r': item += u'\r'; break;
            case '\\': item += u'\\'; break;
            case ';':
                if (!listSeparators)
                    item += u'\\';
                item += u';';
                break;
            default: item += c; item += next; break;
            }
        } else {
            item += c;
        }
    }
    items << item;
    return items;
}

} // namespace

QString DesktopEntryString(const QString &value)
{
    // With list separators off, Unescape returns exactly one item, so constFirst is the whole
    // value.
    return Unescape(value, false).constFirst();
}

QStringList DesktopEntryList(const QString &value)
{
    QStringList items = Unescape(value, true);
    // Every empty item is removed, not only the last one, so "a;;b;" gives "a" and "b".
    items.removeAll(QString());
    return items;
}

QStringList DesktopApplicationsFor(const QString &mimeType, const TDesktopFolders &folders)
{
    const QStringList names = MimeTypeNames(mimeType);
    // Every installed entry of every data folder is loaded up front; whether each one is usable is
    // decided later, only for the ids take is asked about.
    std::map<QString, InstalledEntry> installed = InstalledEntries(folders.dataFolders);

    // What the desktop reads, best first: the configuration folders' lists, then for each data
    // folder its lists and after them its entries (level >= 0).
    struct Step {
        int entriesLevel = -1;
        TDesktopEntryGroups list;
    };
    std::vector<Step> steps;
    // In each folder the desktop-specific lists come first, in the order of folders.desktops, then
    // the plain mimeapps.list. A missing file becomes an empty list that adds nothing.
    auto addLists = [&](const QString &folder) {
        for (const QString &desktop : folders.desktops)
            steps.push_back({-1, ReadEntryFile(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"))});
        steps.push_back({-1, ReadEntryFile(folder + QStringLiteral("/mimeapps.list"))});
    };
    for (const QString &folder : folders.configFolders)
        addLists(folder);
    for (int level = 0; level < folders.dataFolders.size(); ++level) {
        addLists(folders.dataFolders[level] + QStringLiteral("/applications"));
        // A data folder's entries rank right after that folder's own lists and before the next
        // folder's lists.
        steps.push_back({level, {}});
    }

    QStringList applications;
    // Ids that are not installed, already taken or not usable are skipped, so the first step that
    // names an id fixes its place in the result.
    auto take = [&](const QString &id) {
        const auto found = installed.find(id);
        if (found == installed.end() || applications.contains(id))
            return;
        InstalledEntry &entry = found->second;
        if (!entry.usable)
            entry.usable = IsUsable(entry.groups);
        if (*entry.usable)
            applications << id;
    };

    // The chosen defaults first, each unless a list above its own removed it.
    QSet<QString> removed;
    // A step's removals are applied after its defaults are taken, so a list cannot cancel its own
    // default, but it does cancel defaults in every later step. For example, if the user's list
    // removes foo.desktop and a system list makes it the default, foo is not taken in this pass.
    for (const Step &step : steps) {
        for (const QString &id : IdsFor(step.list, DefaultApplicationsGroup, names)) {
            if (!removed.contains(id))
                take(id);
        }
        for (const QString &id : IdsFor(step.list, RemovedAssociationsGroup, names))
            removed.insert(id);
    }
    // Then every association, a list's additions and removals ranking above the entries
    // beside and below it.
    removed.clear();
    for (const Step &step : steps) {
        // An entries step takes, in the map's id order, each entry of its own level that declares
        // the type and was not removed by a list before it.
        if (step.entriesLevel >= 0) {
            for (const auto &[id, entry] : installed) {
                if (entry.level == step.entriesLevel && !removed.contains(id) && Declares(entry.groups, names))
                    take(id);
            }
            continue;
        }
        for (const QString &id : IdsFor(step.list, AddedAssociationsGroup, names)) {
            if (!removed.contains(id))
                take(id);
        }
        for (const QString &id : IdsFor(step.list, RemovedAssociationsGroup, names))
            removed.insert(id);
    }
    return applications;
}

bool DesktopHasApplicationFor(const QString &mimeType)
{
    // An installed query answers alone. Otherwise the full lookup runs against the current
    // environment on each call, reading every file again.
    if (const DesktopApplicationQuery &query = installedQuery())
        return query(mimeType);
    return !DesktopApplicationsFor(mimeType, TDesktopFolders::fromEnvironment()).isEmpty();
}

QString DesktopOpenerProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

DesktopApplicationQuery SetDesktopApplicationQuery(DesktopApplicationQuery query)
{
    // The previous query is moved out and the static is assigned at once. An empty query makes
    // DesktopHasApplicationFor run the lookup again.
    DesktopApplicationQuery previous = std::move(installedQuery());
    installedQuery() = std::move(query);
    return previous;
}

ScopedDesktopApplications::ScopedDesktopApplications(QStringList mimeTypes)
    : m_mimeTypes(std::move(mimeTypes))
{
    // The lambda captures this, so the query reads m_mimeTypes when it is called: setMimeTypes
    // takes effect at once. Types are compared without regard to case.
    m_previous = SetDesktopApplicationQuery(
        [this](const QString &mimeType) { return m_mimeTypes.contains(mimeType, Qt::CaseInsensitive); });
}

ScopedDesktopApplications::~ScopedDesktopApplications()
{
    // Restores the query this scope replaced. Nested scopes must therefore end in the reverse
    // order of their creation.
    SetDesktopApplicationQuery(std::move(m_previous));
}
