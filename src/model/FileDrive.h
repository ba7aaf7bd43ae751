#pragma once
// Project (".K730Proj") and recovery backup (".K7B") files, and flash parameter-definition
// files (".K73"). Project files are written from the program-setting column and read into
// the transfer column; flash files overwrite existing parameter and signal definitions.
// Every message goes through ShowMessageDialog; files are Windows-1252 with CR LF.

#include "VarDrive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// --- Hooks ------------------------------------------------------------------------------

// The date of the header's "DATE" line (tests pin it). Empty restores today's date.
using FileDateSource = std::function<QDate()>;
FileDateSource SetFileDateSource(FileDateSource source);

// --- Project files -----------------------------------------------------------------------

inline constexpr int ProjectInfoLineLength = 80;
// The kind of file named when an entry refuses characters that project files cannot hold.
inline const QString ProjectFileKind = QStringLiteral("project file");
// What a project or user name entry refuses, each character once: control characters (a
// line break would split the name's line) and what Windows-1252 cannot hold.
QString RefusedProjectNameCharacters(QStringView name);

// True when a project name, a user name or an information line is held.
bool HasProjectInformation();
// The whole file text as lines (no line ends), with or without the project sections. The
// list-line warnings (option disabled, value not found) are shown while building.
QStringList ProjectFileLines(const TPrmList &list, bool withProjectInformation);
// Asks whether to change the project information first, then writes the file through a
// temporary file and an atomic rename. The project sections are written when the dialog
// was accepted or project information is held. False (the old file untouched) when the
// file cannot be created or written; the user has been told.
bool WriteProjectFile(const TPrmList &list, const QString &fileName);

// What one line of a project file is.
enum class TProjectLineKind {
    Ignored,            // empty, header, unknown or surplus lines
    Section,            // a section switch
    SoftwareVersion,    // FileSoftwareVersion set
    DriveModel,         // FileDriveModelCode set
    ControlMode,        // FileControlMode set
    ProjectName,        // text: the untrimmed line
    UserName,
    InfoLine,           // text: the untrimmed line, cut to 80 characters
    ParameterValue,     // key and value
    MalformedParameter, // "Error in line: N."
    VersionError,       // each of these aborts the read
    ControlModeError,
    DriveTypeError,
    ParametersTooEarly, // [PARAMETERS K730] before the version or model
};
enum class TProjectSection { None, FileInfo, DriveType, FlashNo, Parameters, ProjectName,
                             UserName, Info, ControlMode };
// State of one read, reset at its start.
struct TProjectReadState {
    TProjectSection section = TProjectSection::None;
    bool versionRead = false;
    bool modelRead = false;
    int infoLines = 0;
};
struct TProjectLine {
    TProjectLineKind kind = TProjectLineKind::Ignored;
    QString key;
    Currency value;
    QString text;
};
// Classifies one line, updates the section state and the header globals.
TProjectLine ClassifyProjectLine(TProjectReadState &state, const QString &line);
// Stores the value into the transfer column of the first parameter whose SaveId matches
// the key (any case), without marking the project modified. Returns its number, 0 when none matches.
int StoreProjectValue(const TPrmList &list, const QString &key, Currency value);
// Reads the header data and, with loadValues, every parameter value into the transfer
// column. Malformed lines may be skipped (OK) or abort the read (Cancel); header errors
// abort. Values out of range or, for a drop-down parameter, not in its option list are
// reported and replaced by the program setting. True when the file was read to its end
// and held a software version and a drive model.
bool ReadProjectFile(const QString &fileName, const TPrmList &list, bool loadValues);

// --- Flash parameter-definition files ------------------------------------------------------

// "0007.K73" for version 7, "1870.K73" for 1870.
QString FlashFileName(uint16_t softwareVersion);
// The file in the per-user data folder when it is there, else the one in the program folder.
QString FlashFilePath(const QString &name);
// Loads the definitions of a flash file (name without folder). Load mode 1 copies every
// accepted definition over the existing ones, 0 only checks the file. False, with the
// message shown, on the first error; definitions copied before it stay until the next
// BuildDriveTables.
bool LoadFlashFile(const QString &name, const TPrmList &list, int loadMode);
