#include "RecentDocuments.h"

#include "ProgramFiles.h"
#include "SaveFileDialog.h"
#include "VarDrive.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

const QString DocumentsSection = QStringLiteral("RecentDocuments");
const QString PathsSection = QStringLiteral("RecentPaths");

using TIniSections = QHash<QString, QHash<QString, QString>>;  // section -> key -> value

TIniSections ReadIni(const QString &fileName)
{
    TIniSections sections;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    QString section;
    for (QByteArray raw : file.readAll().split('\n')) {
        const QString line = FromWin1252(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            sections[section][line.left(equals).trimmed().toLower()] = line.mid(equals + 1);
    }
    return sections;
}

void LoadGalleryGroup(TRecentGroup &group, const TIniSections &ini, const QString &section)
{
    group.clear();
    const QHash<QString, QString> keys = ini.value(section.toLower());
    const int count = keys.value(QStringLiteral("count")).toInt();
    for (int i = 0; i < count; ++i) {
        const QString path = keys.value(QString::number(i));
        if (path.isEmpty())
            continue;
        const bool pinned = keys.value(QString::number(i) + QStringLiteral("pinned")) == QStringLiteral("1");
        // An item of the same path joins the one already read.
        const int found = TRecentDocumentsController::FindGalleryItem(group, path);
        if (found >= 0)
            group[found].pinned = group[found].pinned || pinned;
        else
            group.append({path, pinned});
    }
}

void SaveGalleryGroup(QStringList &lines, const TRecentGroup &group, const QString &section)
{
    lines << u'[' + section + u']' << QStringLiteral("Count=") + QString::number(group.size());
    for (int i = 0; i < group.size(); ++i) {
        lines << QString::number(i) + u'=' + group[i].path;
        lines << QString::number(i) + QStringLiteral("Pinned=") + (group[i].pinned ? u'1' : u'0');
    }
    lines << QString();
}

QString FolderOf(const QString &fileName)
{
    const QString native = QDir::fromNativeSeparators(fileName);
    const qsizetype slash = native.lastIndexOf(u'/');
    return slash > 0 ? fileName.left(slash) : QString();
}

} // namespace

QString TRecentItem::caption() const
{
    QString native = QDir::fromNativeSeparators(path);
    while (native.endsWith(u'/') && native.size() > 1)
        native.chop(1);
    return native.mid(native.lastIndexOf(u'/') + 1);
}

QString TRecentItem::description() const
{
    QString text = path;
    return text.replace(u'\\', QStringLiteral(" » ")).replace(u'/', QStringLiteral(" » "));
}

int TRecentDocumentsController::FindGalleryItem(const TRecentGroup &group, const QString &path)
{
    for (int i = 0; i < group.size(); ++i) {
        if (group[i].path.compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TRecentDocumentsController::AddGalleryItem(TRecentGroup &group, const QString &path)
{
    const int found = FindGalleryItem(group, path);
    TRecentItem item = found >= 0 ? group.takeAt(found) : TRecentItem{path, false};
    group.prepend(item);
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ToWin1252(lines.join(QStringLiteral("\r\n"))));
    return file.commit();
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
    m_currentFolder.clear();
    const QString folder = FolderOf(fileName);
    if (!folder.isEmpty())
        m_currentFolder.append({folder, false});
}

void TRecentDocumentsController::RemoveDocument(int index)
{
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
