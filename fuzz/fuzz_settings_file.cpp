// The settings file's INI text: what is read and written again must read back to the same
// text, or repeated saves would drift the user's settings. Keys that QSettings cannot reach
// (empty parts, as from a section "[]") are left out: the store never writes such keys.
#include "FuzzSupport.h"
#include "IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSettings::SettingsMap settings = ReadIniText(QByteArrayView(data, qsizetype(size)));
    settings.removeIf([](const QSettings::SettingsMap::iterator &it) {
        const QString &key = it.key();
        return key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/') || key.contains(QLatin1String("//"));
    });
    const QByteArray written = WriteIniText(settings);
    FuzzCheck(WriteIniText(ReadIniText(written)) == written, "written settings read back to the same text");
    return 0;
}
