#pragma once
// The "Triggering" panel of the trend recorder's Setup page: level (in the trigger signal's
// own unit), edge, trigger channel and single shot, kept in Trend.Trigger.

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TTriggerPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TTriggerPanel(QWidget *parent = nullptr);

    // Whether channel 1..6 has a signal; asked when the channel changes while running.
    std::function<bool(int channel)> channelSelected;

    // Enter and leaving the edit: the level is taken (a text that is no number keeps the
    // previous one) and shown with two decimals.
    void TRIGGERLEVExit();
    void EdgeChange();
    void TriggerchannelChange();
    void SingleshotClick();
    // The level shown again from Trend.Trigger.
    void ShowLevel();

    QLineEdit *TRIGGERLEV = nullptr;
    QComboBox *Edge = nullptr;
    QComboBox *Triggerchannel = nullptr;
    QCheckBox *Singleshot = nullptr;
};
