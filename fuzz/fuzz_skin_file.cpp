// The user skin file, against the styles a Linux desktop offers.
#include "FuzzSupport.h"
#include "SkinFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList styles = {QStringLiteral("Windows"), QStringLiteral("Fusion")};
    TSkin skin{QStringLiteral("unchanged"), false};
    if (ParseSkinText(QByteArrayView(data, qsizetype(size)), styles, skin))
        FuzzCheck(styles.contains(skin.style), "a style there is");
    else
        FuzzCheck(skin.style == QStringLiteral("unchanged"), "a refused file changes nothing");
    return 0;
}
