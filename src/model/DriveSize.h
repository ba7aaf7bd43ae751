#pragma once
// The software versions and drive models known to the program, the option lists of the
// drop-down parameters, and the start-up work of the drive model.

#include "VarDrive.h"

#include <QList>

// Start-up work of the model: reset, first build for the default model, then the
// software-version and drive-model lists. Called once at program start.
void InitializeDriveModel();

// One software version at list index 0..6 (errors end the program).
void RegisterFlashVersion(uint16_t index, uint16_t flashNum, const QString &flashStr,
                          const QString &display);
// One drive model at index 1..18; maxCode -1: the entry stands for code alone.
void RegisterDriveModel(uint16_t index, int code, const QString &text, int maxCode);
void BuildFlashVersionList();
void BuildDriveModelList();

// Replaces "%p1%", "%p2%" ... (any letter case) by the values with the given decimals in
// the local number style; placeholders without a value stay.
QString FormatValueTemplate(const QString &templ, const QList<Currency> &values, int decimals);
QString FormatValueTemplate1(int decimals, Currency value);

// 1: 200 V class (1205, 201..220), 2: 400 V class (401..425), 0: other.
uint8_t DriveVoltageClass(int code);
bool IsSameVoltageClass();   // DriveModelCode and ScannedModelCode
bool Is60HzDefaultClass();
bool ModelCodeInRange(const TInvNum &invNum, int code);

// Appends one option with its display text as given (at most MaxOptionCount; more end
// the program).
void AppendOption(DESC_REC &desc, const QString &displayText, std::array<uint8_t, 4> enabled,
                  uint16_t value, const QString &ext, int units);
// Appends one option shown as "%.2d:%s" of value and text (at most MaxOptionCount; more end the program).
void AddOption(DESC_REC &desc, const QString &text, uint8_t enabled1, uint8_t enabled2,
               uint8_t enabled3, uint8_t enabled4, uint16_t value, const QString &ext,
               int units);
// Builds the option list of parameter n from its list identifier.
void BuildOptionList(DESC_REC &desc, TPrmListId listId, int parameterNumber);
// Option lists of every parameter (mode 1 releases the old options first).
void BuildOptionLists(uint8_t mode);
