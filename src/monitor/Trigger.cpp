/*
 * Builds the "Triggering" group box and ties each control straight to Trend.Trigger: the level
 * edit, the edge combo, the trigger-channel combo (Auto, then one entry per trend channel) and the
 * single-shot box. The level edit lets through only the keys of a signed decimal number in the
 * local format. Enter or leaving the edit parses the text and always redisplays the stored level.
 * The channel combo only disarms the trigger or resets the stored channel, asking channelSelected
 * while a trend runs.
 */
#include "Trigger.h"

#include "TrendData.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TTriggerPanel::TTriggerPanel(QWidget *parent) : QGroupBox(QStringLiteral("Triggering"), parent)
{
    TRIGGERLEV = new QLineEdit(this);
    LimitTypedLength(TRIGGERLEV, 10);
    TRIGGERLEV->setToolTip(QStringLiteral("Trigger level (real value)"));
    // Enter takes the level at once and is cleared so it goes no further; any other key is held to
    // the characters a signed decimal number needs.
    InstallKeyPressHandler(TRIGGERLEV, [this](QChar &key) {
        if (key == QLatin1Char('\r')) {
            TRIGGERLEVExit();
            key = QChar();
            return;
        }
        FilterKey(key, CharSetOf(QStringLiteral("\b-0123456789") + LocalDecimalSeparator));
    });
    connect(TRIGGERLEV, &QLineEdit::editingFinished, this, &TTriggerPanel::TRIGGERLEVExit);

    Edge = new QComboBox(this);
    Edge->addItems({QStringLiteral("Rise"), QStringLiteral("Fall")});
    connect(Edge, &QComboBox::currentIndexChanged, this, &TTriggerPanel::EdgeChange);

    Triggerchannel = new QComboBox(this);
    Triggerchannel->addItem(QStringLiteral("Auto"));
    // Index n of this list is channel n and index 0 is Auto, so TriggerchannelChange reads
    // currentIndex as the channel number.
    for (int n = 1; n <= TrendChannelCount; ++n)
        Triggerchannel->addItem(QStringLiteral("Signal %1").arg(n));
    connect(Triggerchannel, &QComboBox::currentIndexChanged, this, &TTriggerPanel::TriggerchannelChange);

    Singleshot = new QCheckBox(QStringLiteral("Single shot"), this);
    connect(Singleshot, &QCheckBox::toggled, this, &TTriggerPanel::SingleshotClick);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Trigger level:"), TRIGGERLEV);
    layout->addRow(QStringLiteral("Edge:"), Edge);
    layout->addRow(QStringLiteral("Trigger channel:"), Triggerchannel);
    layout->addRow(QString(), Singleshot);
    // The edit starts with the level already held in Trend.Trigger.
    ShowLevel();
}

void TTriggerPanel::TRIGGERLEVExit()
{
    // A text that does not parse leaves the stored level as it was. ShowLevel runs either way, so
    // typing "abc" puts the previous level back in the edit.
    if (const std::optional<Currency> level = TextToScaledValue(TRIGGERLEV->text(), false))
        Trend.Trigger.level = *level;
    ShowLevel();
}

void TTriggerPanel::ShowLevel()
{
    SetControlText(TRIGGERLEV, FormatScaledValue(0, 2, false, Trend.Trigger.level));
}

void TTriggerPanel::EdgeChange()
{
    // Index 1 is "Fall"; any other index, including -1 when nothing is chosen, counts as a rising
    // edge.
    Trend.Trigger.falling = Edge->currentIndex() == 1;
}

void TTriggerPanel::TriggerchannelChange()
{
    const int channel = Triggerchannel->currentIndex();
    // Auto is index 0, and -1 for an empty selection lands here too. While a trend runs, Auto
    // disarms the trigger and leaves the stored channel alone; when stopped, it stores channel 0.
    if (channel <= 0) {
        if (TrendActive)
            Trend.Trigger.armed = false;
        else
            Trend.Trigger.channel = 0;
        return;
    }
    // A channel chosen while running takes effect at the next start; one without a signal
    // disarms the running trigger.
    if (TrendActive && channelSelected && !channelSelected(channel))
        Trend.Trigger.armed = false;
}

void TTriggerPanel::SingleshotClick()
{
    Trend.Trigger.singleShot = Singleshot->isChecked();
}
