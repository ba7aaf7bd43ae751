#pragma once
// The program's name, version, help file and the maker's web site, as every window shows them.

inline constexpr const char *ApplicationTitle = "KAPO K730 Desk Software";
inline constexpr const char *ApplicationHelpFile = "K730DESKP.hlp";
inline constexpr const char *ProgramVersionText = "1.8.0.1";
inline constexpr const char *MakerWebSite = "https://www.kapo.example/";
