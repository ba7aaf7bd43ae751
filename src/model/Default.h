#pragma once
// The compiled-in parameter table of the K730, its option-list texts, and the lookups
// between drive-model codes, names and rating texts.

#include "VarDrive.h"

#include <QList>

// Registers the 378 parameters (mode 0 first build, 1 rebuild) with the per-model values
// of DriveModelCode and the software-dependent values of FlashIndex.
void BuildParameterTable(uint8_t mode);
// Mode 0: TOTAL := 0 for every parameter's option list; mode 1 does nothing.
void ClearOptionCounts(uint8_t mode);

// One item of an option list: 0xFFFF stands for the previous value plus 1.
struct TOptionListItem {
    uint16_t Value = 0xFFFF;
    const char *Text = "";  // UTF-8
};
inline constexpr uint16_t NextListValue = 0xFFFF;
// The items of a parameter option list (empty for identifiers without items).
const QList<TOptionListItem> &OptionListItems(TPrmListId listId);

// Model name (rating false) or rating text (true) of a model code; "UNKNOWN" when absent.
QString DriveModelText(int code, bool ratingPart);
QString DriveModelNameText(int code);
QString DriveModelRatingText(int code);
// Model code of a model name (any case); "UNKNOWN" gives the first model, others -1.
int DriveModelCodeFromName(const QString &name);
// 1-based index of the model entry that covers code; defaultIndex when none.
int DriveModelIndexFromCode(int code, int defaultIndex);

// Number of parameters of the compiled-in table.
inline constexpr int CompiledParameterCount = 378;
