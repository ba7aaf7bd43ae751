#include "uReg.h"

#include "AtomicFileWriter.h"
#include "IniText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

QString g_storeRoot;

// Registry names ignore case; the store does not, so every name is folded here.
QString foldName(const QString &name)
{
    return name.toLower();
}

QStringList keyComponents(const QString &path)
{
    QString normalised = path;
    normalised.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList components;
    for (const QString &part : normalised.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        components += foldName(part);
    return components;
}

// Value names may hold characters that the store would read as group separators.
QString valueKey(const QString &keyName)
{
    QString key = foldName(keyName);
    key.replace(QLatin1Char('%'), QStringLiteral("%25"));
    key.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    key.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return key.isEmpty() ? QStringLiteral("%default") : key;
}

// The store's file keeps Qt's INI layout, but goes through our own read and write functions:
// QSettings commits whatever its INI writer produced even when the disk was full, leaving a
// cut-off file. Ours flushes, checks and syncs first; on false QSettings keeps the old file.
bool ReadStoreFile(QIODevice &device, QSettings::SettingsMap &settings)
{
    settings = ReadIniText(device.readAll());
    return true;
}

// What the last call of WriteStoreFile did: QSettings keeps an error status once set, so the
// outcome of one sync is told by the write itself.
struct StoreWrite {
    bool attempted = false;
    bool succeeded = false;
};
StoreWrite g_storeWrite;

bool WriteStoreFile(QIODevice &device, const QSettings::SettingsMap &settings)
{
    const QByteArray text = WriteIniText(settings);
    auto *file = qobject_cast<QFileDevice *>(&device);
    // The file may hold the update proxy's password: its owner's alone, a file from before
    // too (the new content replaces it with these permissions). A file system without
    // permissions refuses this; the settings are still written.
    if (file)
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool ok = file && device.write(text) == text.size() && FlushAndSyncFile(*file);
    g_storeWrite = {true, ok};
    return ok;
}

QSettings::Format StoreFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), ReadStoreFile,
                                                                      WriteStoreFile);
    return format;
}

// The store file as it was when last read or written. Every read looks at it (one stat: a
// read is frequent, 80 at the start alone, and QFileInfo's times went through the local
// time zone file each time).
struct TStoreFileState {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    quint64 inode = 0;
    bool operator==(const TStoreFileState &) const = default;
};

TStoreFileState StoreFileState(const QString &fileName)
{
    struct stat info {};
    TStoreFileState state;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return state;
    state.exists = true;
    state.size = info.st_size;
    state.modifiedSeconds = info.st_mtim.tv_sec;
    state.modifiedNanoseconds = info.st_mtim.tv_nsec;
    state.inode = info.st_ino;
    return state;
}

// One store per run: the file is read once and written once per change set (the writes of one
// event, or of an Open/Close block), not once per value.
struct SharedStore {
    QString fileName;
    std::unique_ptr<QSettings> settings;
    bool pending = false;        // written but not yet on disk
    bool flushQueued = false;
    TStoreFileState seen;        // the file as last read or written
    int openBlocks = 0;
    bool lastSyncSucceeded = true;
};

SharedStore &sharedStore()
{
    static SharedStore *store = [] {
        auto *s = new SharedStore;
        // Written and closed while the application object still exists.
        qAddPostRoutine([] { TCustomRegistry::SyncStore(); });
        return s;
    }();
    return *store;
}

QSettings &openStore()
{
    SharedStore &store = sharedStore();
    const QString fileName = TCustomRegistry::storeFileName();
    if (!store.settings || store.fileName != fileName) {
        TCustomRegistry::SyncStore();
        store.settings = std::make_unique<QSettings>(fileName, StoreFormat());
        store.fileName = fileName;
        store.seen = StoreFileState(fileName);
        return *store.settings;
    }
    // Changed on disk since (another program, a hand edit): read it again.
    if (!store.pending) {
        const TStoreFileState now = StoreFileState(fileName);
        if (now != store.seen) {
            store.settings->sync();
            store.seen = now;
        }
    }
    return *store.settings;
}

// After a write: on disk at the end of the change set.
void storeChanged()
{
    SharedStore &store = sharedStore();
    store.pending = true;
    if (store.openBlocks > 0 || store.flushQueued)
        return;
    if (!QCoreApplication::instance()) {
        TCustomRegistry::SyncStore();
        return;
    }
    store.flushQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        sharedStore().flushQueued = false;
        if (sharedStore().openBlocks == 0)
            TCustomRegistry::SyncStore();
    });
}

bool parseInteger(const QString &text, int32_t &value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

int32_t clamp(int32_t value, int32_t minValue, int32_t maxValue)
{
    return std::min(std::max(value, minValue), maxValue);
}

} // namespace

TCustomRegistry::TCustomRegistry(QObject *owner)
    : QObject(owner)
{
}

TCustomRegistry::~TCustomRegistry()
{
    Close();
}

void TCustomRegistry::setStoreRoot(const QString &folder)
{
    SyncStore(); // the changes made under the old root go there
    g_storeRoot = folder;
}

void TCustomRegistry::SyncStore()
{
    SharedStore &store = sharedStore();
    if (!store.settings || !store.pending)
        return;
    // A failed write leaves the old file and keeps the changes pending: the next change set
    // tries again, and LastWriteSucceeded() tells whoever asks.
    g_storeWrite = {};
    store.settings->sync();
    const bool ok = g_storeWrite.attempted ? g_storeWrite.succeeded
                                           : store.settings->status() == QSettings::NoError;
    store.lastSyncSucceeded = ok;
    store.pending = !ok;
    store.seen = StoreFileState(store.fileName);
}

ScopedSettingsStoreRoot::ScopedSettingsStoreRoot(const QString &folder)
    : m_previous(g_storeRoot)
{
    TCustomRegistry::setStoreRoot(folder);
}

ScopedSettingsStoreRoot::~ScopedSettingsStoreRoot()
{
    TCustomRegistry::setStoreRoot(m_previous);
}

QString TCustomRegistry::storeRoot()
{
    if (!g_storeRoot.isEmpty())
        return g_storeRoot;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/KAPO");
}

QString TCustomRegistry::storeFileName()
{
    return storeRoot() + QStringLiteral("/K730.ini");
}

QString TCustomRegistry::groupOf(const QString &section) const
{
    QStringList components = keyComponents(m_Path) + keyComponents(section);
    if (m_Root != rHKEY_CURRENT_USER)
        components.prepend(QStringLiteral("hkey_local_machine"));
    return components.join(QLatin1Char('/'));
}

bool TCustomRegistry::Open()
{
    // Open and Close bracket a change set: what is written between them goes to disk at once.
    if (!m_blockOpen) {
        m_blockOpen = true;
        ++sharedStore().openBlocks;
    }
    QStringList target = m_CurrentKey + keyComponents(m_Path) + keyComponents(m_Section);
    if (m_Root != rHKEY_CURRENT_USER && m_CurrentKey.isEmpty())
        target.prepend(QStringLiteral("hkey_local_machine"));
    QSettings &store = openStore();
    // The shared store is addressed by full keys everywhere else: leave no group begun.
    const auto leave = qScopeGuard([&store] {
        while (!store.group().isEmpty())
            store.endGroup();
    });
    for (const QString &component : std::as_const(target)) {
        if (!store.childGroups().contains(component))
            return false;
        store.beginGroup(component);
    }
    m_CurrentKey = target;
    return true;
}

void TCustomRegistry::Close()
{
    m_CurrentKey.clear();
    if (!m_blockOpen)
        return;
    m_blockOpen = false;
    SharedStore &store = sharedStore();
    if (--store.openBlocks == 0 && store.pending)
        SyncStore();
}

bool TCustomRegistry::readText(const QString &section, const QString &keyName, QString &text) const
{
    const QSettings &store = openStore();
    const QString key = groupOf(section) + QLatin1Char('/') + valueKey(keyName);
    if (!store.contains(key))
        return false;
    const QVariant value = store.value(key);
    // A hand-edited line with commas comes back as a list.
    text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
    return true;
}

void TCustomRegistry::writeText(const QString &section, const QString &keyName, const QString &text)
{
    QSettings &store = openStore();
    const QString key = groupOf(section) + QLatin1Char('/') + valueKey(keyName);
    // A value written as it already is changes nothing: the file is not written again for it
    // (every start writes the install path and version, and a synced write costs time).
    const QVariant stored = store.value(key);
    if (stored.typeId() == QMetaType::QString && stored.toString() == text)
        return;
    store.setValue(key, text);
    storeChanged();
}

bool TCustomRegistry::LastWriteSucceeded()
{
    SyncStore();
    return sharedStore().lastSyncSucceeded;
}

bool TCustomRegistry::ReadBoolean(const QString &section, const QString &keyName, bool defaultValue) const
{
    QString text;
    int32_t value = 0;
    if (!readText(section, keyName, text) || !parseInteger(text, value))
        return defaultValue;
    return value > 0;
}

bool TCustomRegistry::ReadBoolean(const QString &section, const TKeyValueSettings_Boolean &setting) const
{
    return ReadBoolean(section, setting.KeyName, setting.DefaultValue);
}

void TCustomRegistry::WriteBoolean(const QString &section, const QString &keyName, bool keyValue)
{
    writeText(section, keyName, keyValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomRegistry::WriteBoolean(const QString &section, const TKeyValueSettings_Boolean &setting,
                                   bool keyValue)
{
    WriteBoolean(section, setting.KeyName, keyValue);
}

int32_t TCustomRegistry::ReadInteger(const QString &section, const QString &keyName, int32_t defaultValue) const
{
    QString text;
    int32_t value = defaultValue;
    if (!readText(section, keyName, text) || !parseInteger(text, value))
        return defaultValue;
    return value;
}

int32_t TCustomRegistry::ReadInteger(const QString &section, const QString &keyName, int32_t defaultValue,
                                     int32_t minValue, int32_t maxValue) const
{
    return clamp(ReadInteger(section, keyName, defaultValue), minValue, maxValue);
}

int32_t TCustomRegistry::ReadInteger(const QString &section, const TKeyValueSettings_Integer &setting) const
{
    return ReadInteger(section, setting.KeyName, setting.DefaultValue, setting.MinValue, setting.MaxValue);
}

QString TCustomRegistry::ReadIntegerAsString(const QString &section, const QString &keyName,
                                             int32_t defaultValue, int32_t minValue, int32_t maxValue) const
{
    return QString::number(ReadInteger(section, keyName, defaultValue, minValue, maxValue));
}

QString TCustomRegistry::ReadIntegerAsString(const QString &section,
                                             const TKeyValueSettings_Integer &setting) const
{
    return QString::number(ReadInteger(section, setting));
}

void TCustomRegistry::WriteInteger(const QString &section, const QString &keyName, int32_t keyValue)
{
    writeText(section, keyName, QString::number(keyValue));
}

void TCustomRegistry::WriteInteger(const QString &section, const QString &keyName, int32_t keyValue,
                                   int32_t minValue, int32_t maxValue)
{
    WriteInteger(section, keyName, clamp(keyValue, minValue, maxValue));
}

void TCustomRegistry::WriteInteger(const QString &section, const TKeyValueSettings_Integer &setting,
                                   int32_t keyValue)
{
    WriteInteger(section, setting.KeyName, keyValue, setting.MinValue, setting.MaxValue);
}

void TCustomRegistry::WriteIntegerAsString(const QString &section, const QString &keyName,
                                           const QString &keyValue, int32_t minValue, int32_t maxValue)
{
    int32_t value = 0;
    if (parseInteger(keyValue, value))
        WriteInteger(section, keyName, value, minValue, maxValue);
}

void TCustomRegistry::WriteIntegerAsString(const QString &section, const TKeyValueSettings_Integer &setting,
                                           const QString &keyValue)
{
    WriteIntegerAsString(section, setting.KeyName, keyValue, setting.MinValue, setting.MaxValue);
}

QString TCustomRegistry::ReadString(const QString &section, const QString &keyName,
                                    const QString &defaultValue) const
{
    QString text;
    return readText(section, keyName, text) ? text : defaultValue;
}

QString TCustomRegistry::ReadString(const QString &section, const TKeyValueSettings_String &setting) const
{
    return ReadString(section, setting.KeyName, setting.DefaultValue);
}

void TCustomRegistry::WriteString(const QString &section, const QString &keyName, const QString &keyValue)
{
    writeText(section, keyName, keyValue);
}

void TCustomRegistry::WriteString(const QString &section, const TKeyValueSettings_String &setting,
                                  const QString &keyValue)
{
    WriteString(section, setting.KeyName, keyValue);
}

bool TCustomRegistry::ValueExists(const QString &section, const QString &keyName) const
{
    QString text;
    return readText(section, keyName, text);
}

void TCustomRegistry::DeleteValue(const QString &section, const QString &keyName)
{
    openStore().remove(groupOf(section) + QLatin1Char('/') + valueKey(keyName));
    storeChanged();
}

void TCustomRegistry::DeleteSection(const QString &section)
{
    const QString group = groupOf(section);
    if (group.isEmpty())
        return; // never the whole store
    openStore().remove(group);
    storeChanged();
}

TReg::TReg(QObject *owner)
    : TCustomRegistry(owner)
{
}
