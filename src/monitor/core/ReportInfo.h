#pragma once
// The comment text of the "Report Information" dialog: typed once, printed by the reports of
// the real-time screens, kept as long as the program runs. The dialog edits it; reports and
// tests read it here without a window.

#include <QString>
#include <QStringList>

inline constexpr int ReportInfoMaxCharacters = 1600;

struct ReportInfoState {
    bool ReportInfoReadOnly = false;  // the next show only shows the text (Close instead of Accept/Cancel)
    QString Text;                     // lines separated by "\n", at most ReportInfoMaxCharacters
};
extern ReportInfoState ReportInfo;

// The text's lines as a report prints them (a trailing line break adds no empty line).
QStringList ReportInfoLines();
