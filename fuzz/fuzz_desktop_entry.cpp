// A desktop entry or mimeapps.list, as the lookup of the desktop's applications reads it: the
// same bytes are laid out both as an installed entry and as the user's list.
#include "DesktopApplications.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

namespace {

// Opened with Truncate, so a shorter input leaves nothing of the one before; if the open fails,
// nothing is written.
void Write(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    // The text parse is checked first, on its own, before any file is written.
    const TDesktopEntryGroups groups = ReadDesktopEntryText(QByteArrayView(data, qsizetype(size)));
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        FuzzCheck(!group.key().isEmpty(), "groups have names");
        for (auto it = group->cbegin(); it != group->cend(); ++it) {
            // Every key must be non-empty, carry no surrounding white space and hold no "=".
            FuzzCheck(!it.key().isEmpty() && it.key() == it.key().trimmed() && !it.key().contains(u'='),
                      "keys are trimmed and hold no \"=\"");
            // Each item that DesktopEntryList splits out of a value must be non-empty.
            for (const QString &item : DesktopEntryList(it.value()))
                FuzzCheck(!item.isEmpty(), "list items are not empty");
        }
    }

    // Built once per process: the folders are made at the first input, and every later input
    // overwrites the two files in them.
    static const QString folder = [] {
        QDir().mkpath(FuzzFolder() + QStringLiteral("/config"));
        QDir().mkpath(FuzzFolder() + QStringLiteral("/share/applications"));
        return FuzzFolder();
    }();
    // The same bytes serve as the only installed entry and as the user's list.
    Write(folder + QStringLiteral("/share/applications/fuzz.desktop"), data, size);
    Write(folder + QStringLiteral("/config/mimeapps.list"), data, size);
    TDesktopFolders folders;
    folders.configFolders = {folder + QStringLiteral("/config")};
    folders.dataFolders = {folder + QStringLiteral("/share")};
    // The result may be empty, or only this entry's file name, since these folders hold no other
    // entry.
    const QStringList applications = DesktopApplicationsFor(QStringLiteral("application/pdf"), folders);
    FuzzCheck(applications.isEmpty() || applications == QStringList{QStringLiteral("fuzz.desktop")},
              "only the installed entry is found");
    return 0;
}
