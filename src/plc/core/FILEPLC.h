#pragma once
// PLC project files (".K730PLC") and PLC backup files (".K730CPB"): one text format,
// Windows-1252 with CR LF, the common header, one "[RUNG START]" ... "[RUNG END]" block of
// seven cell lines per rung, and the optional project information sections. The reader
// returns what it read and an error text instead of showing anything; the caller adopts the
// result only when the whole file was read. The writer saves through a temporary file that
// replaces the old file only once everything was written.

#include "PlcCell.h"
#include "PlcSymbols.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Plc {

inline constexpr char ProjectFileExtension[] = ".K730PLC";
inline constexpr char BackupFileExtension[] = ".K730CPB";

inline constexpr int ProjectNameLength = 60;
inline constexpr int UserNameLength = 60;
inline constexpr int InfoLineCount = 20;
inline constexpr int InfoLineLength = 80;

// The project information a program carries.
struct PlcProjectInfo {
    QString projectName;
    QString userName;
    std::array<QString, InfoLineCount> infoLines;
    friend bool operator==(const PlcProjectInfo &, const PlcProjectInfo &) = default;
};

// The project sections as the writer puts them: the texts of the information dialog,
// written in full (the reader applies the limits).
struct PlcProjectSections {
    QString projectName;
    QString userName;
    QStringList infoLines;   // the memo's lines
};

// --- Writing ------------------------------------------------------------------------------

// One cell line: column, code, number, the twelve data bytes, the symbol and ";". A contact
// column cell of code 0 is written with number 0.
QByteArray PlcCellLine(int column, const PlcCell &cell);
// The whole file; the "DATE" line in the locale's short date format.
QByteArray PlcFileBytes(const PlcLadderCells &ladder, const PlcProjectSections *sections, const QDate &date);
// Returns false and sets the error text ("FILE ERROR!", then the file and the system's
// reason on a second line) when the file cannot be created, written or committed; the old
// file is then left as it was.
bool WritePlcFile(const QString &fileName, const PlcLadderCells &ladder, const PlcProjectSections *sections,
                  QString *errorText, const QDate &date = QDate::currentDate());

// --- Reading ------------------------------------------------------------------------------

enum class PlcFileError {
    None,
    File,      // "FILE ERROR!" (a warning)
    Content,   // a message about the file's content (an error)
};

struct PlcFileRead {
    PlcFileError error = PlcFileError::None;
    QString errorText;
    int errorLine = 0;   // 1-based line of a content error
    // Rungs and columns the file does not list keep the cells of the ladder passed in.
    PlcLadderCells ladder;
    // Filled from the symbols of the cells read, as after clearing the tables.
    SymbolTables symbols;
    PlcProjectInfo info;
    bool ok() const { return error == PlcFileError::None; }
};

// Reads the whole file over a copy of `current`. On an error the result says so and is not
// to be adopted; nothing of the caller's state has changed.
PlcFileRead ReadPlcFile(const QString &fileName, const PlcLadderCells &current);
PlcFileRead ReadPlcFileBytes(const QByteArray &bytes, const PlcLadderCells &current);

// --- What the edits refuse ----------------------------------------------------------------

// The characters of a symbol that a file could not give back, each once, in order: "," and
// ";" (the cell line's separators), control characters and what Windows-1252 cannot hold.
QString RefusedSymbolCharacters(QStringView symbol);
// The kind of file named when an entry refuses characters (a project name, user name or
// information text refuses what Windows-1252 cannot hold, Win1252RefusedCharacters).
inline constexpr QStringView PlcFileKind = u"PLC file";
// A project name, user name or information line that the reader would take for a section
// header, or that holds a line break.
bool IsValidInfoText(const QString &line);

} // namespace Plc
