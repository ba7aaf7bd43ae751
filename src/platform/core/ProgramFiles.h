#pragma once
// Where the program's own files live. Files that are only read (help pages, the user skin)
// are looked for beside the program first, then in the per-user data folder; files the
// program writes always go to the per-user data folder, since the program's folder is
// normally not writable.

#include <QString>

// The program's folder, without a trailing separator (set when the drive data are reset).
extern QString ProgramFolder;

// The existing file or folder of that name beside the program (ProgramFolder) or in the
// per-user data folder, in this order; empty when there is none.
QString LocateReadOnlyFile(const QString &name);
// Per-user data folder + "/" + name; the folder is created when missing.
QString WritableFilePath(const QString &name);
