/*
 * Keeps two lists of recent items, documents and their folders, newest first and at most
 * MaxRecentItems each, and stores them in an 8-bit INI file. ReadIni parses the file into sections
 * and keys, both lowercased. LoadGalleryGroup reads one section's Count and numbered entries and
 * merges duplicates. SaveGalleryGroup writes the same layout back, storing paths the file cannot
 * hold as file URLs. Add puts a file at the front of the documents list and its folder at the
 * front of the paths list.
 */
#include "RecentDocuments.h"

#include "AtomicFileWriter.h"
#include "ProgramFiles.h"
#include "SaveFileDialog.h"
#include "VarDrive.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>

namespace {

const QString DocumentsSection = QStringLiteral("RecentDocuments");
const QString PathsSection = QStringLiteral("RecentPaths");

// Twenty paths, each at most a few kilobytes even as a URL: anything beyond is not ours.
constexpr qint64 MaxIniFileSize = 1024 * 1024;

using TIniSections = QHash<QString, QHash<QString, QString>>;  // section -> key -> value

// Reads at most MaxIniFileSize bytes; a missing file gives no sections, so both lists load empty.
TIniSections ReadIni(const QString &fileName)
{
    TIniSections sections;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    QString section;
    for (const QByteArray &raw : file.read(qMin(file.size(), MaxIniFileSize)).split('\n')) {
        // Trimming drops each line's "\r" and outer blanks, so a value keeps no trailing blanks;
        // this is why such paths are stored as URLs.
        const QString line = FromWin1252(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before any section go under the empty section name. A line starting with "=" is
        // dropped, and a later duplicate key overwrites the earlier one.
        if (equals > 0)
            sections[section][line.left(equals).trimmed().toLower()] = line.mid(equals + 1);
    }
    return sections;
}

// A path that the 8-bit file cannot hold as it is (characters outside Windows-1252, line
// breaks, blanks at its end that reading trims) is kept as a file URL: "file://" and the path
// in percent-encoded UTF-8, which the reader decodes again. Unlike QUrl's own file URLs this
// keeps every path as it was (QUrl reads "///x" as an empty host, "C:\x" as a drive).
const QString UrlPrefix = QStringLiteral("file://");

QString StoredPathText(const QString &path)
{
    // A path starting with "file:" is also encoded, so no plain entry can be taken for a URL when
    // read back.
    const bool plain = !path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                       && !(!path.isEmpty() && path.back().isSpace())
                       && std::none_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 32; })
                       && Win1252Holds(path);
    return plain ? path : UrlPrefix + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString PathFromStoredText(const QString &text)
{
    if (!text.startsWith(UrlPrefix, Qt::CaseInsensitive))
        return text;
    // The prefix test ignores case, and the rest is decoded as percent-encoded UTF-8.
    return QUrl::fromPercentEncoding(text.sliced(UrlPrefix.size()).toUtf8());
}

void LoadGalleryGroup(TRecentGroup &group, const TIniSections &ini, const QString &section)
{
    group.clear();
    const QHash<QString, QString> keys = ini.value(section.toLower());
    // The list never holds more than ten items: a larger count is not looped over.
    const int count = std::clamp(keys.value(QStringLiteral("count")).toInt(), 0, MaxRecentItems);
    for (int i = 0; i < count; ++i) {
        const QString path = PathFromStoredText(keys.value(QString::number(i)));
        // Missing entries are skipped, so a gap in the numbering still loads the others.
        if (path.isEmpty())
            continue;
        // ReadIni lowercases keys, so the written "0Pinned" is read as "0pinned".
        const bool pinned = keys.value(QString::number(i) + QStringLiteral("pinned")) == QStringLiteral("1");
        // An item of the same path joins the one already read.
        const int found = TRecentDocumentsController::FindGalleryItem(group, path);
        // A duplicate, compared case-insensitively, stays pinned if either copy was.
        if (found >= 0)
            group[found].pinned = group[found].pinned || pinned;
        else
            group.append({path, pinned});
    }
}

void SaveGalleryGroup(QStringList &lines, const TRecentGroup &group, const QString &section)
{
    // Each section ends with an empty line, and the lines are later joined with CRLF.
    lines << u'[' + section + u']' << QStringLiteral("Count=") + QString::number(group.size());
    for (int i = 0; i < group.size(); ++i) {
        lines << QString::number(i) + u'=' + StoredPathText(group[i].path);
        lines << QString::number(i) + QStringLiteral("Pinned=") + (group[i].pinned ? u'1' : u'0');
    }
    lines << QString();
}

QString FolderOf(const QString &fileName)
{
    const QString native = QDir::fromNativeSeparators(fileName);
    const qsizetype slash = native.lastIndexOf(u'/');
    // slash > 0, so a name without a separator or with only a leading one gives no folder.
    // "/home/a/b.prj" gives "/home/a", in the name's own separators.
    return slash > 0 ? fileName.left(slash) : QString();
}

} // namespace

QString TRecentItem::caption() const
{
    QString native = QDir::fromNativeSeparators(path);
    // Trailing separators go first, so "C:/Docs/" is captioned "Docs".
    while (native.endsWith(u'/') && native.size() > 1)
        native.chop(1);
    return native.mid(native.lastIndexOf(u'/') + 1);
}

QString TRecentItem::description() const
{
    QString text = path;
    // Both separator kinds become " » ", so "C:\a\b" reads "C: » a » b".
    return text.replace(u'\\', QStringLiteral(" » ")).replace(u'/', QStringLiteral(" » "));
}

int TRecentDocumentsController::FindGalleryItem(const TRecentGroup &group, const QString &path)
{
    for (int i = 0; i < group.size(); ++i) {
        // Case-insensitive, and the first match wins.
        if (group[i].path.compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TRecentDocumentsController::AddGalleryItem(TRecentGroup &group, const QString &path)
{
    const int found = FindGalleryItem(group, path);
    // An item already in the list moves to the front and keeps its pin.
    TRecentItem item = found >= 0 ? group.takeAt(found) : TRecentItem{path, false};
    group.prepend(item);
    // Trimmed from the end, pinned or not.
    while (group.size() > MaxRecentItems)
        group.removeLast();
}

void TRecentDocumentsController::LoadFromIniFile(const QString &fileName)
{
    const TIniSections ini = ReadIni(fileName);
    LoadGalleryGroup(m_documents, ini, DocumentsSection);
    LoadGalleryGroup(m_paths, ini, PathsSection);
}

bool TRecentDocumentsController::SaveToIniFile(const QString &fileName) const
{
    QStringList lines;
    SaveGalleryGroup(lines, m_documents, DocumentsSection);
    SaveGalleryGroup(lines, m_paths, PathsSection);
    // The lines are encoded as Windows-1252, and the result is WriteFileAtomically's success.
    return WriteFileAtomically(fileName, ToWin1252(lines.join(QStringLiteral("\r\n"))));
}

void TRecentDocumentsController::Add(const QString &fileName)
{
    AddGalleryItem(m_documents, fileName);
    const QString folder = FolderOf(fileName);
    if (!folder.isEmpty())
        AddGalleryItem(m_paths, folder);
}

void TRecentDocumentsController::SetCurrentFileName(const QString &fileName)
{
    // Holds at most one item, replaced at each call and left empty when the name has no folder.
    m_currentFolder.clear();
    const QString folder = FolderOf(fileName);
    if (!folder.isEmpty())
        m_currentFolder.append({folder, false});
}

void TRecentDocumentsController::RemoveDocument(int index)
{
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < m_documents.size())
        m_documents.removeAt(index);
}

void TRecentDocumentsController::SetPinned(int index, bool pinned)
{
    if (index >= 0 && index < m_documents.size())
        m_documents[index].pinned = pinned;
}

QString RecentDocumentsFileName()
{
    return WritableFilePath(QString::fromLatin1(RecentDocumentsIniName));
}

QString ProjectDialogFolder()
{
    // Tries the current file's folder if it still exists, then the last dialog folder if it is a
    // directory, then the home folder.
    if (!CurrentFileName.isEmpty()) {
        const QFileInfo current(CurrentFileName);
        if (current.absoluteDir().exists())
            return current.absolutePath();
    }
    const QString last = LastDialogFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}
