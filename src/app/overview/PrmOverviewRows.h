#pragma once
// The rows of the parameter overview as texts.
//
// One row per parameter shown in the grid, built from the program, drive (transfer) and
// default display rows, and the rules that decide which rows a view shows. No widgets here:
// the grid model and the report read them.

#include "VarDrive.h"

#include <QList>
#include <QString>

// Views of the overview (OverviewFilterMode).
enum : uint8_t {
    ofmProgram = 0,
    ofmComparison = 2,
    ofmModified = 5,
    ofmSearch = 9,
};

// State indices of the group tree's nodes.
inline constexpr int TreeRootIndex = 0;
inline constexpr int TreeModifiedIndex = 29999;

struct TOverviewRow {
    int prmNum = 0;  // list position (PRMNUM)
    QString number, address, title;
    QString programValue, driveValue, defaultValue;  // value + unit; default "--" when read-only
    QString programInfo, driveInfo;
    QString search;  // what the search looks in: number, title, program value, program info
    bool modifiedPrmDef = false;  // program setting differs from the default
    bool modifiedDrvDef = false;  // drive setting differs from the default
    bool modifiedPrmDrv = false;  // program setting differs from the drive setting
    int display = 1;              // 2: read-only
    int treeGroup = 0;            // state index of the parameter's group node

    bool readOnly() const { return display == 2; }
    // The drive cell's yellow mark: compared on the texts, read-only rows included.
    bool driveDiffers() const { return programValue != driveValue; }
};

// The list positions of the parameters the grid shows, in list order.
QList<int> OverviewParameters(const TPrmList &list);
// Fills every cell of row from parameter n.
void FillOverviewRow(const TPrmList &list, int n, TOverviewRow &row);

// Case-insensitive "contains"; an empty search text matches everything.
bool OverviewSearchMatches(const QString &searchText, const QString &text);
// The search box drops the characters that were the grid filter's wildcards.
QString CleanSearchText(QString text);

// Whether a view shows the row: modified view the modified rows, search view the matching
// rows, otherwise the rows of the group (every row for the root).
bool OverviewRowShown(const TOverviewRow &row, int groupIndex, uint8_t mode, const QString &searchText);

// The group tree: titles of the group nodes in list order (state index = position + 1).
QStringList OverviewGroupTitles(const TPrmList &list);
