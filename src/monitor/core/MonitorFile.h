#pragma once
// Monitor set-up files (".K7M"): the four chosen signals, the node lists and the meter
// kinds of the Monitor Panel. The reader returns what it found and the messages to show;
// it opens no dialog and changes no global.

#include "VarDrive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

inline constexpr int MonitorFileMeters = 4;
inline const QString MonitorFileExtension = QStringLiteral(".K7M");
inline const QString MonitorFileFilter = QStringLiteral("K730 Monitor Files (*.K7M)|*.K7M|");
inline const QString MonitorExtensionWarning = QStringLiteral(
    "The Extension specified does not match the monitor panel's file extension, the program will "
    "automatically update the specified extension to the correct extension.");
inline const QString MonitorFileError = QStringLiteral("FILE ERROR!");

// What the screen saves.
struct MonitorSetup {
    std::array<QString, MonitorFileMeters> signalTexts;  // texts shown in the signal lists
    std::array<QString, MonitorFileMeters> nodeTexts;    // texts shown in the node lists
    QString driveModelName;                              // DriveModelNameText(DriveModelCode)
    uint16_t softwareVersion = 0;                        // SelectedSoftwareVersion
    std::array<QString, MonitorFileMeters> signalIds;    // FileSignalId of each meter's signal
    std::array<int, MonitorFileMeters> nodePositions{};  // -1: nothing chosen
    std::array<int, MonitorFileMeters> meterKinds{};
};

// The 34 lines of a set-up file.
QStringList MonitorFileLines(const MonitorSetup &setup, const QDate &date);
// Writes the file through the atomic-write routine; false with the error text when it fails
// (the screen then shows MonitorFileError and the old file is untouched).
bool WriteMonitorFile(const QString &fileName, const MonitorSetup &setup, const QDate &date,
                      QString *error);

// --- Reading ---------------------------------------------------------------------------

// Result codes of one classified line (the codes the reader acts on are named).
enum MonitorLineCode : int {
    mlcShortMeterTypes = 0, // meter-types line of fewer than 24 characters: skipped
    mlcSection = 18,
    mlcSignalsSection = 1,
    mlcFileInfo = 2,
    mlcInfo = 3,
    mlcSkipped = 6,
    mlcFlashSection = 8,
    mlcBadLine = 10,
    mlcFlashError = 11,
    mlcFlashNumber = 12,
    mlcControlMode = 15,
    mlcDriveTypeError = 16,
    mlcDriveType = 17,
    mlcSectionOrder = 20,
    mlcSignals = 22,
    mlcMeterTypes = 24,
};

enum class MonitorFileSection { Other, DriveType, FlashNumber, Signals, MeterTypes };

// What a read has found so far; a new read starts from a fresh one.
struct MonitorFileContent {
    MonitorFileSection section = MonitorFileSection::Other;
    bool driveTypeRead = false, flashNumberRead = false, signalsRead = false, meterTypesRead = false;
    int driveModelCode = 0;
    uint16_t softwareVersion = 0;
    // Signal number per meter; -1 where the file names no known signal (the list keeps its choice).
    std::array<int, MonitorFileMeters> signalNumbers{-1, -1, -1, -1};
    // Meter kind per meter (whole part of the file's value); the screen applies kinds >= 0.
    std::array<int, MonitorFileMeters> meterKinds{};
};

// Classifies one line and takes what it holds into content.
MonitorLineCode ClassifyMonitorFileLine(MonitorFileContent &content, const QString &line,
                                        const TPrmList &signalList);

struct MonitorFileResult {
    bool ok = false;           // drive type, flash number and signals were read
    QStringList messages;      // to be shown in this order (errors)
    int errorLine = 0;         // 1-based line of a line error, 0 otherwise
    MonitorFileContent content;
};
// Reads a set-up file. On failure content is not to be applied.
MonitorFileResult ReadMonitorFile(const QString &fileName, const TPrmList &signalList);
