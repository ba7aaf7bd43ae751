/*
 * Finds files the program only reads, beside the program first and then in the per-user data
 * folder, and builds paths for files it writes in the per-user data folder, which is created
 * first.
 */
#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramFolder;

namespace {

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

QString LocateReadOnlyFile(const QString &name)
{
    if (name.isEmpty())
        return {};
    // An empty ProgramFolder, as before it is set, is skipped so the name is never looked up
    // against the current folder.
    for (const QString &folder : {ProgramFolder, userDataFolder()}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString WritableFilePath(const QString &name)
{
    const QString folder = userDataFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
