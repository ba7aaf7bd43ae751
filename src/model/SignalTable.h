#pragma once
// The compiled-in monitor and trend signals: registers, conversions, units, value lists,
// the drive quantities they serve and the register blocks in which they are read.

#include "VarDrive.h"

// Registers the 33 signals (mode 0 first build, 1 rebuild) and their monitor blocks.
void BuildSignalTable(uint8_t mode);
// Value lists of every value-list signal (mode 1 releases the old options first).
void BuildSignalValueLists(uint8_t mode);
// The items of one value list for signal n (a list on a signal that shows no list ends
// the program).
void BuildSignalValueList(DESC_REC &desc, TOscListId listId, int signalNumber);
// Appends one option whose display text is the text alone.
void AddSignalOption(DESC_REC &desc, const QString &text, uint8_t enabled1, uint8_t enabled2,
                     uint8_t enabled3, uint8_t enabled4, uint16_t value, const QString &ext,
                     int units);

// Rated output current of a drive model (1-based model-list index; others: the first model).
Currency ModelRatedCurrent(int modelIndex);

inline constexpr int CompiledSignalCount = 33;
inline constexpr uint16_t SignalBaseAddress = 62;
