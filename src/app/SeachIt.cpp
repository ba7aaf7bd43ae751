/*
 * Defines the one shared text of the last parameter search.
 */
#include "SeachIt.h"

QString SearchHistory;
