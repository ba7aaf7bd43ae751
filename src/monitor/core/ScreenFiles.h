#pragma once
// File services shared by the monitor and trend files: the extension rule of the save
// commands, the replace question, the common header and the one atomic-write routine.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The name a save command writes to: the extension (after the last "." of the file part)
// is replaced by the required one, or the required one is appended. warn is set when the
// chosen name had another extension (compared exactly, so ".k7m" warns for ".K7M").
struct FixedFileName {
    QString name;
    bool warn = false;
};
FixedFileName WithRequiredExtension(const QString &chosen, const QString &extension);

// name + " already exists!" + CR + "Do you want to replace it?"
QString ReplaceQuestionText(const QString &name);

// "[FILE INFO]", "", "FILE TYPE  : KAPO K730 FILE 1.8.0.1", "DATE       : " + date in the
// locale's short date format.
QStringList CommonFileHeader(const QDate &date);

// Joins lines with CR LF after each, as 8-bit (Windows-1252) text.
QByteArray TextFileBytes(const QStringList &lines);

// Replaces fileName with bytes through a temporary file beside it: written, flushed and
// checked, then renamed over the target. False with an error text when any step fails; the
// old file is then untouched.
bool WriteFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error);
