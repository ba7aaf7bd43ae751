#pragma once
// The "Meter Selection" dialog: how one meter of the Monitor Panel is drawn (its kind, the
// colour of its LED display, the time span and channel colour of its strip chart). It works
// on Monitor.MeterUnderSetup; Accept stores the choices in Monitor, Cancel keeps the kind the
// meter had. The Monitor Panel stores and applies the settings after either button.

#include <QColor>
#include <QDialog>

#include <cstdint>

// A meter colour setting's 0xRRGGBB (MeterLedColour, MeterChannelColour) as an opaque colour.
QColor RgbColour(uint32_t rgb);

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class TAngularGauge;
class TLedBar;
class TLinearGauge;
class TSevenSegmentDisplay;
class TSlidingScale;
class TStripChart;

class TSetMoni : public QDialog {
    Q_OBJECT
public:
    explicit TSetMoni(QWidget *parent = nullptr);

    void FormShow();
    void SpeedButton1Click(); // Accept
    void BitBtn1Click();      // Cancel
    void COLORBOXChange();
    void SIGCOLORBOXChange();
    // The kind of the checked radio button, -1 when none is checked.
    int CheckedKind() const;

    QRadioButton *L1S = nullptr;   // "Angular Gauge"
    QRadioButton *LS1S = nullptr;  // "Sliding Scale"
    QRadioButton *DIG = nullptr;   // "LED Display"
    QRadioButton *Trend = nullptr; // "Trender"
    QRadioButton *LN1S = nullptr;  // "Linear Gauge"
    TAngularGauge *L1 = nullptr;
    TSlidingScale *LS1 = nullptr;
    TSevenSegmentDisplay *DIG1 = nullptr;
    TLedBar *DIG1B = nullptr;
    TStripChart *CHART01 = nullptr;
    TLinearGauge *LN1 = nullptr;
    QComboBox *COLORBOX = nullptr;    // "Lime", "Red", "Blue", "Yellow"
    QComboBox *TIMEBASE = nullptr;    // "1 sec" .. "24 hrs"
    QComboBox *SIGCOLORBOX = nullptr; // "Black", "Red", "Blue", "Yellow", "Lime"
    QFrame *Sig1Color = nullptr;      // the channel colour's swatch
    QPushButton *AcceptButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QWidget *BuildKind(int kind, QRadioButton *&radio, QWidget *preview, QWidget *options = nullptr);
    void ColourSwatch();
    QRadioButton *RadioOf(int kind) const;

    QButtonGroup *m_kinds = nullptr;
};

// The one dialog, created on first use.
TSetMoni *MeterSelectionDialog(QWidget *parent);
