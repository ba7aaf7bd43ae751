/*
 * Holds the one program-wide report comment and splits it into lines for printing.
 */
#include "ReportInfo.h"

ReportInfoState ReportInfo;

QStringList ReportInfoLines()
{
    if (ReportInfo.Text.isEmpty())
        return {};
    QStringList lines = ReportInfo.Text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
