#pragma once
// What the Status and Fault Diagnoses screen shows, without widgets: which drive item lights
// which lamp, which value text goes into which label, and the screen's fixed texts. A
// refresh takes everything from the values held in the signal and parameter lists, so it
// sends nothing.

#include "VarDrive.h"

#include <QMap>
#include <QString>

#include <vector>

// One lamp: lit when the item's value (whole units) equals value, or differs from it.
struct StatusLedRule {
    const char *control;
    TDependencyIndex item;
    int value;
    bool litWhenEqual;
    bool shown;       // hidden lamps are still set; the report reads some of them
    const char *hint; // empty: none
};

// One value text and the fixed texts beside it.
struct StatusTextRule {
    const char *control;
    const char *caption;   // empty: none
    TDependencyIndex item;
    const char *unitLabel; // empty: no unit label
    const char *unit;
    bool shown;
};

const std::vector<StatusLedRule> &StatusLedRules();
const std::vector<StatusTextRule> &StatusTextRules();
// Lamps that exist on the screen but nothing ever sets (S7, S8, R3A, DO1, DO2).
const std::vector<const char *> &UnusedStatusLeds();

// Lamp and text states by control name.
struct StatusDisplay {
    QMap<QString, bool> leds;
    QMap<QString, QString> texts;
};
// The display from the values held; demo asks for demonstration values instead.
StatusDisplay ReadStatusDisplay(const TPrmList &signalList, const TPrmList &parameterList, bool demo);
bool StatusLedLit(const StatusLedRule &rule, Currency value);

// What the screen shows before any refresh.
inline constexpr const char *StatusInitialText = "-";

// --- Fixed texts ---------------------------------------------------------------------------

// "K730 Status : ONLINE" / "K730 Status : OFFLINE".
QString StatusCaption(bool online);
// The second status panel: demo, loop running online, idle online, idle offline.
QString StatusStateText(bool demoRunning, bool active, bool online);
// The report's online field: "DEMO MODE" offline with the demonstration running, else
// "ONLINE" or "OFFLINE".
QString StatusReportOnlineText(bool online, bool demoRunning);

extern const char *const StatusOfflineText;     // Diagnostics On while offline
extern const char *const StatusScanFirstText;   // Diagnostics On on an unscanned multi-drop line
extern const char *const StatusScanQuestionText; // showing on an unscanned multi-drop line
extern const char *const StatusLinkLostText;    // the link went offline during the loop
extern const char *const StatusHelpTopic;
