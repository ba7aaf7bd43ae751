#pragma once
// The trend recorder's stored settings (SOFTWARE\KAPO\K730\OSC\SETTINGS): read with their
// checks when the screen shows, written when it closes; colours are written when changed.

#include "Currency.h"
#include "TrendFile.h"

#include <QString>

#include <array>

class TReg;

inline const QString TrendSettingsPath = QStringLiteral("SOFTWARE\\KAPO\\K730\\OSC\\SETTINGS");

struct TrendSettings {
    bool legend = false;          // "Show legend"
    bool ampm = true;             // "12 Hr am/pm X-axis"
    int grid = 0;                 // "Solid" .. "None"
    int yScale = 0;               // "0 - 120%", "-120% to 120%"
    int timeBase = 1;             // "20 s"
    int knob = 50;
    bool autoScale = true;
    bool maximumAdjust = true;
    bool minimumAdjust = false;
    bool realValues = false;      // "Display Actual Values on Y-Axis"
    std::array<int, TrendChannelCount> colours{};      // 0x00BBGGRR as stored
    std::array<int, TrendChannelCount> lineWidths{1, 1, 1, 1, 1, 1};  // list index, 1X..4X
    std::array<Currency, TrendChannelCount> scaleMinimum{};
    std::array<Currency, TrendChannelCount> scaleMaximum{};
    std::array<bool, TrendChannelCount> scaleActive{};
    std::array<QString, TrendChannelCount> scaleUnits;
    bool longTerm = false;
    QString longTermFile;         // base file name
    int longTermFrequency = 0;    // position in "Create next trend file when:", -1 none

    TrendSettings();
};

// Reads every setting with its check; out-of-range list indices are written back as stated
// for them, and a long-term base whose folder is gone is forgotten.
TrendSettings ReadTrendSettings(TReg &store);
// Writes every setting except the colours.
void WriteTrendSettings(TReg &store, const TrendSettings &settings);
// Writes the colour of channel 1..6 ("COLORS"/"COLORSIG<n>").
void WriteTrendColour(TReg &store, int channel, int colour);
