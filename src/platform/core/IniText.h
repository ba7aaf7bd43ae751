#pragma once
// The text of the settings file and of the user skin file: the INI layout these files have
// always had (Qt's INI format). A section is the first part of a key path and "\" stands for
// the deeper "/"; names escape other characters as %XX or %UXXXX; values are UTF-8 with C
// escapes, quoted when they hold ";", "," or "=" or begin or end with a blank; an unquoted ","
// makes a list; a value beginning with "@" is marked with a second "@". (U+FEFF alone is
// written escaped, where Qt would lose it.) The settings store
// reads and writes its file through these routines so that it can check every write.

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

// Every setting of the text, keyed "section/name" (no section part for [General]). Lines that
// are neither sections nor settings are passed over, so a damaged file still gives what is
// readable in it. Values are strings, string lists, byte arrays or invalid (empty) values.
// wellFormed, when given, becomes false when a section line lacks its "]" (the one flaw that
// QSettings reports as a format error when it opens such a file).
QSettings::SettingsMap ReadIniText(QByteArrayView text, bool *wellFormed = nullptr);

// The text of the settings: sections in the order of their names, settings in the order of
// their keys. Strings, string lists, byte arrays and invalid values round-trip through
// ReadIniText; other values are written as their text.
QByteArray WriteIniText(const QSettings::SettingsMap &settings);
