#pragma once
// The user skin file "KHMC.bsk": an INI text naming a style and a palette,
//   [Skin]
//   Style=Fusion        (one of the styles there are, compared without case)
//   Palette=Dark        (Light or Dark; Light when missing)
// read without widgets; the widget layer (Skin.h) supplies the styles and applies the skin.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

inline constexpr const char *UserSkinFileName = "KHMC.bsk";
// A skin file is a few lines; more is not one.
inline constexpr qint64 MaxSkinFileSize = 64 * 1024;

struct TSkin {
    QString style; // one of the styles given to ParseSkinText, as spelled there
    bool dark = false;
};

// The skin of a skin file's text. False (skin unchanged) when the text is not a skin file,
// names a style that is not among styles, or a palette other than Light or Dark.
bool ParseSkinText(QByteArrayView text, const QStringList &styles, TSkin &skin);
