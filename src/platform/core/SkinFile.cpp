/*
 * Turns a skin file's INI text into a style, spelled as in the given list, and a palette;
 * malformed text, an unknown style or an unknown palette fails and leaves skin untouched.
 */
#include "SkinFile.h"

#include "IniText.h"

bool ParseSkinText(QByteArrayView text, const QStringList &styles, TSkin &skin)
{
    bool wellFormed = true;
    const QSettings::SettingsMap settings = ReadIniText(text, &wellFormed);
    if (!wellFormed)
        return false;
    const QString name = settings.value(QStringLiteral("Skin/Style")).toString();
    QString style;
    for (const QString &key : styles) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            style = key;
            break;
        }
    }
    const QString palette = settings.value(QStringLiteral("Skin/Palette"), QStringLiteral("Light")).toString();
    const bool dark = palette.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0;
    // Example: Palette=Blue gives dark false and fails the Light comparison, so the file is
    // rejected; a missing Palette counts as Light.
    if (style.isEmpty() || (!dark && palette.compare(QLatin1String("Light"), Qt::CaseInsensitive) != 0))
        return false;
    skin = TSkin{style, dark};
    return true;
}
