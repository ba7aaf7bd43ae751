/*
 * Turns the parameter list into overview grid rows and decides which rows a view shows.
 * OverviewParameters picks the list positions to show, FillOverviewRow fills one row from a
 * parameter's program, drive and default readings, and OverviewRowShown applies the view mode,
 * group and search text to a filled row. OverviewGroupTitles gives the tree's group names in list
 * order.
 */
#include "PrmOverviewRows.h"

#include "VarDriveTexts.h"

namespace {

QString ValueWithUnit(const parameter_info &info) { return info.Prm_Value + info.Prm_Unit_wSp; }

parameter_info InfoOf(const TPrmList &list, int n, int mode)
{
    parameter_info info;
    FillParameterInfo(list, n, mode, Currency(), info);
    return info;
}

} // namespace

QList<int> OverviewParameters(const TPrmList &list)
{
    QList<int> shown;
    // Positions run from 1 to count inclusive, so the list is indexed from 1.
    for (int n = 1; n <= list.count(); ++n) {
        if (IsParameterVisible(list, n, ValueColumn, 2))
            shown.append(n);
    }
    return shown;
}

void FillOverviewRow(const TPrmList &list, int n, TOverviewRow &row)
{
    const parameter_info program = InfoOf(list, n, 0);
    const parameter_info drive = InfoOf(list, n, 3);
    const parameter_info deflt = InfoOf(list, n, 4);
    row.prmNum = n;
    row.number = program.Prm_Number;
    row.address = program.Prm_Addr;
    row.title = program.Prm_Title;
    row.display = program.Prm_Display;
    row.treeGroup = list[n]->intTreeMainIndex;
    row.programValue = ValueWithUnit(program);
    row.driveValue = ValueWithUnit(drive);
    row.programInfo = program.Prm_Info;
    row.driveInfo = drive.Prm_Info;
    // The search view matches against this joined text, so a search can hit the number, title,
    // value with unit or info.
    row.search = program.Prm_Number + QLatin1Char(' ') + program.Prm_Title + QLatin1Char(' ')
                 + row.programValue + QLatin1Char(' ') + program.Prm_Info;
    // A read-only row shows "--" as its default and never counts as modified, whatever its values.
    const bool readOnly = row.readOnly();
    const QString defaultValue = ValueWithUnit(deflt);
    row.defaultValue = readOnly ? QStringLiteral("--") : defaultValue;
    row.modifiedPrmDef = !readOnly && defaultValue != row.programValue;
    row.modifiedDrvDef = !readOnly && defaultValue != row.driveValue;
    row.modifiedPrmDrv = !readOnly && row.programValue != row.driveValue;
}

bool OverviewSearchMatches(const QString &searchText, const QString &text)
{
    // An empty search accepts every row.
    return searchText.isEmpty() || text.contains(searchText, Qt::CaseInsensitive);
}

QString CleanSearchText(QString text)
{
    text.remove(QLatin1Char('#'));
    text.remove(QLatin1Char('_'));
    return text;
}

bool OverviewRowShown(const TOverviewRow &row, int groupIndex, uint8_t mode, const QString &searchText)
{
    switch (mode) {
    case ofmModified: return row.modifiedPrmDef;
    case ofmSearch: return OverviewSearchMatches(searchText, row.search);
    // A group index of 0 or below shows the rows of every group.
    default: return groupIndex <= 0 || row.treeGroup == groupIndex;
    }
}

QStringList OverviewGroupTitles(const TPrmList &list)
{
    QStringList titles;
    QString previous = QStringLiteral("XX");
    for (int n = 1; n <= list.count(); ++n) {
        const QString key = QString(list[n]->Menu) + list[n]->Menu_Sub;
        // Only a change of key adds a title, so keys A, A, B, A give three titles: A, B, A.
        if (key != previous) {
            previous = key;
            titles.append(ParameterGroupTitle(key));
        }
    }
    return titles;
}
