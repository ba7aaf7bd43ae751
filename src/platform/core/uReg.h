#pragma once
// Settings store: named text values under registry-style key paths
// ("SOFTWARE\KAPO\K730\COM\SETTINGS" + "\" + section), kept in one per-user INI file.
// Key paths and value names are compared without regard to case, as in a registry.
// Reads give the default for anything missing or malformed; writes never report errors.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TKeyValueSettings_Boolean {
    bool DefaultValue;
    QString KeyName;
};

struct TKeyValueSettings_Integer {
    int32_t DefaultValue;
    int32_t MinValue;
    int32_t MaxValue;
    QString KeyName;
};

struct TKeyValueSettings_String {
    QString DefaultValue;
    QString KeyName;
};

enum TRoot { rHKEY_CURRENT_USER, rHKEY_LOCAL_MACHINE };

class TCustomRegistry : public QObject {
    Q_OBJECT
public:
    explicit TCustomRegistry(QObject *owner = nullptr);
    ~TCustomRegistry() override;

    // Opens Path + "\" + Section relative to the current key without creating it; false when
    // it does not exist. Reads and writes do not depend on it, but Open and Close bracket a
    // change set: its writes reach the file together at Close.
    bool Open();
    void Close();

    // Booleans are stored as "1"/"0"; a stored decimal integer above 0 reads as true.
    bool ReadBoolean(const QString &section, const QString &keyName, bool defaultValue) const;
    bool ReadBoolean(const QString &section, const TKeyValueSettings_Boolean &setting) const;
    void WriteBoolean(const QString &section, const QString &keyName, bool keyValue);
    void WriteBoolean(const QString &section, const TKeyValueSettings_Boolean &setting, bool keyValue);

    // The clamped forms apply min(max(value, minValue), maxValue), to the default as well.
    int32_t ReadInteger(const QString &section, const QString &keyName, int32_t defaultValue) const;
    int32_t ReadInteger(const QString &section, const QString &keyName, int32_t defaultValue,
                        int32_t minValue, int32_t maxValue) const;
    int32_t ReadInteger(const QString &section, const TKeyValueSettings_Integer &setting) const;
    QString ReadIntegerAsString(const QString &section, const QString &keyName, int32_t defaultValue,
                                int32_t minValue, int32_t maxValue) const;
    QString ReadIntegerAsString(const QString &section, const TKeyValueSettings_Integer &setting) const;
    void WriteInteger(const QString &section, const QString &keyName, int32_t keyValue);
    void WriteInteger(const QString &section, const QString &keyName, int32_t keyValue, int32_t minValue,
                      int32_t maxValue);
    void WriteInteger(const QString &section, const TKeyValueSettings_Integer &setting, int32_t keyValue);
    // Writes only when the text is a decimal integer (then clamped); otherwise nothing changes.
    void WriteIntegerAsString(const QString &section, const QString &keyName, const QString &keyValue,
                              int32_t minValue, int32_t maxValue);
    void WriteIntegerAsString(const QString &section, const TKeyValueSettings_Integer &setting,
                              const QString &keyValue);

    QString ReadString(const QString &section, const QString &keyName, const QString &defaultValue) const;
    QString ReadString(const QString &section, const TKeyValueSettings_String &setting) const;
    void WriteString(const QString &section, const QString &keyName, const QString &keyValue);
    void WriteString(const QString &section, const TKeyValueSettings_String &setting, const QString &keyValue);

    bool ValueExists(const QString &section, const QString &keyName) const;
    void DeleteValue(const QString &section, const QString &keyName);
    // Removes the section's key with every value and sub-key below it.
    void DeleteSection(const QString &section);

    // Folder of the store file; empty restores the default (the user's config folder + "/KAPO").
    // Tests point it at a temporary folder.
    static void setStoreRoot(const QString &folder);
    static QString storeRoot();
    static QString storeFileName();
    // Writes reach the file once per change set: at the Close of an Open/Close block, else
    // when control is back in the event loop. This writes what is pending now.
    static void SyncStore();

protected:
    QString m_Path;
    QString m_Section;
    TRoot m_Root = rHKEY_CURRENT_USER;

private:
    // The store's group for path + section, case folded ("software/kapo/k730/com/settings").
    QString groupOf(const QString &section) const;
    // The stored text, or false when the key or value is missing.
    bool readText(const QString &section, const QString &keyName, QString &text) const;
    void writeText(const QString &section, const QString &keyName, const QString &text);

    QStringList m_CurrentKey; // the key left open by Open, empty when none
    bool m_blockOpen = false; // between Open and Close
};

class TReg : public TCustomRegistry {
    Q_OBJECT
public:
    explicit TReg(QObject *owner = nullptr);

    QString Path() const { return m_Path; }
    void setPath(const QString &path) { m_Path = path; }
    QString Section() const { return m_Section; }
    void setSection(const QString &section) { m_Section = section; }
    TRoot Root() const { return m_Root; }
    void setRoot(TRoot root) { m_Root = root; }
    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }
    int Tag() const { return m_Tag; }
    void setTag(int tag) { m_Tag = tag; }

private:
    int m_Tag = 0;
};

// Points the store at a folder for the lifetime of the object (tests use a temporary
// folder so that they never touch the user's settings); restores the previous root.
class ScopedSettingsStoreRoot {
public:
    explicit ScopedSettingsStoreRoot(const QString &folder);
    ~ScopedSettingsStoreRoot();
    ScopedSettingsStoreRoot(const ScopedSettingsStoreRoot &) = delete;
    ScopedSettingsStoreRoot &operator=(const ScopedSettingsStoreRoot &) = delete;

private:
    QString m_previous;
};
