#pragma once
// The program's look. The skin names of the settings are kept: "Office2019White" is the
// program's own light look (the Fusion style with a light palette), "UserSkin" the look
// named by the user skin file "KHMC.bsk" (SkinFile.h). That file is only read, beside the
// program first, then in the per-user data folder.

#include "SkinFile.h"

#include <QPalette>
#include <QString>

inline constexpr const char *DefaultSkinName = "Office2019White";
inline constexpr const char *UserSkinName = "UserSkin";

// Reads a skin file against the styles of QStyleFactory; false (and skin unchanged) when the
// file cannot be read or names an unknown style or palette.
bool ReadSkinFile(const QString &path, TSkin &skin);
// The skin of a skin name: DefaultSkinName, or a style name with a light palette.
TSkin SkinOfName(const QString &name);
QPalette SkinPalette(const TSkin &skin);
// Sets the application's style and palette; false when the style is unknown.
bool ApplySkin(const TSkin &skin);

// The start-up choice: with a user skin file its skin is applied ("UserSkin"); when that
// file cannot be used, "Office2019White". Without the file nothing changes and the result
// is empty (the platform's own look stays).
QString SelectProgramSkin();
