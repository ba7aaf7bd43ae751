#pragma once
// The parameter search prompt's shared text: the last search, kept in the settings store
// between runs (loaded at the main window's first show, stored at close).

#include <QString>

extern QString SearchHistory;
