// The Monitor Panel's opening steps, its stored settings, node lists, status line, the meter
// drawing and the demonstration.

#include "AngularGauge.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "ModalHelper.h"
#include "MoniSet.h"
#include "MonitorFixture.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"
#include "VarDriveTexts.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Fixture for the screen tests. Its helpers tell which meter presentation is visible, build
// readings, and read the background colour that marks a chosen signal.
class MonitorScreenTest : public MonitorTest {
protected:
    // The component of each kind of meter n, in kind order.
    std::array<QWidget *, MeterKindCount> Components(int n)
    {
        // The order here defines the kind numbers. Kind 0 is L, the only kind with a Reset Max
        // button, and kind 4 is LN; storing "4" later gives mkLinearGauge.
        TMeterControls &m = moni->meter(n);
        return {m.L, m.LS, m.DIGP, m.CHART, m.LN};
    }
    // The kind whose component is shown (-1 when not exactly one is).
    int ShownKind(int n)
    {
        // Gives -1 both when no component is visible and when a second one is. The second visible
        // component returns at once.
        int shown = -1;
        const auto components = Components(n);
        for (int k = 0; k < MeterKindCount; ++k) {
            if (!components[size_t(k)]->isHidden()) {
                if (shown >= 0)
                    return -1;
                shown = k;
            }
        }
        return shown;
    }
    static MeterReading Reading(double value, double minimum, double maximum, int decimals)
    {
        MeterReading reading;
        // The value is held as Currency, converted from the double. The text is only the plain
        // number.
        reading.value = Currency::fromDouble(value);
        reading.text = QString::number(value);
        reading.minimum = minimum;
        reading.maximum = maximum;
        reading.decimals = decimals;
        return reading;
    }
    // Unchosen signal lists show a Base colour of (217, 233, 251). A chosen signal turns both its
    // list and its value display to (255, 255, 0).
    static QColor BaseColour(const QWidget *w) { return w->palette().color(QPalette::Base); }
};

} // namespace

TEST_F(MonitorScreenTest, TheFirstOpeningFillsTheSignalListsAndAReopeningKeepsTheChoice)
{
    TMoni &moni = Show();
    // Each meter's list must hold every signal SelectableSignals offers, starting at its first
    // entry, with none counted as chosen yet.
    const int offered = int(SelectableSignals(SignalList, true).size());
    ASSERT_GT(offered, 1);
    for (int n = 1; n <= MeterCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(moni.meter(n).MonSig->count(), offered);
        EXPECT_EQ(moni.meter(n).MonSig->currentIndex(), 0);
        EXPECT_TRUE(moni.meter(n).MonSig->isEnabled());
        EXPECT_FALSE(moni.SignalIsSelected(n));
        EXPECT_EQ(BaseColour(moni.meter(n).MonSig), QColor(217, 233, 251));
        EXPECT_EQ(moni.meter(n).Node->currentText(), QStringLiteral("No Network"));
    }
    EXPECT_EQ(Monitor.MonitorSignalListVersion, SelectedSoftwareVersion);
    EXPECT_EQ(moni.windowTitle(), QStringLiteral("K730 Monitor Panel : OFFLINE"));
    EXPECT_EQ(moni.PageControl->currentWidget(), moni.MonitorPage);
    // Tab index 2 is the PID chart page, which stays hidden.
    EXPECT_FALSE(moni.PageControl->isTabVisible(2)) << "the PID chart page stays hidden";

    ChooseSignal(2, Signal(deiOutputCurrent));
    EXPECT_TRUE(moni.SignalIsSelected(2));
    EXPECT_EQ(moni.GetNum(2), Signal(deiOutputCurrent));
    EXPECT_EQ(BaseColour(moni.meter(2).MonSig), QColor(255, 255, 0));
    EXPECT_EQ(BaseColour(moni.meter(2).V), QColor(255, 255, 0));
    // A reopening keeps meter 2's chosen signal. Meter 1 still reads the value at index 0 of its
    // list, with -2 returned when no such item exists.
    Reopen();
    EXPECT_EQ(moni.GetNum(2), Signal(deiOutputCurrent));
    EXPECT_EQ(moni.GetNum(1), CxComboBoxValueAt(moni.meter(1).MonSig, 0, -2));
    // GetNum answers -1 for 0, 5 and -1, which are not meter numbers.
    for (int index : {0, 5, -1})
        EXPECT_EQ(moni.GetNum(index), -1) << index;
    EXPECT_FALSE(moni.SignalIsSelected(5));
}

TEST_F(MonitorScreenTest, StoredMeterSettingsAreCheckedAndShownAtOpening)
{
    const QString &menu = MonitorSettingsSection;
    // Stored kinds are 3, 7, 2 and 4. A kind of 7 is not accepted, so meter 2 falls back to kind 0
    // and "0" is written back. A time span of 30 for meter 3 is likewise stored back as 26, shown
    // as "24 hrs".
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORMTR1"), QStringLiteral("3"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORMTR2"), QStringLiteral("7"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORMTR3"), QStringLiteral("2"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORMTR4"), QStringLiteral("4"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORintTB3"), QStringLiteral("30"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORLEDC3"), QStringLiteral("2"));
    Store(MonitorSettingsPath, menu, QStringLiteral("MONITORSIGC1"), QStringLiteral("1"));
    TMoni &moni = Show();
    // Expected shown kinds per meter; meter 2 gets 0 instead of the rejected 7.
    const int kinds[] = {3, 0, 2, 4};
    for (int n = 1; n <= MeterCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ShownKind(n), kinds[n - 1]);
        EXPECT_EQ(!moni.meter(n).btnResetMax->isHidden(), kinds[n - 1] == 0);
    }
    EXPECT_EQ(Stored(MonitorSettingsPath, menu, QStringLiteral("MONITORMTR2")), QStringLiteral("0"));
    EXPECT_EQ(Stored(MonitorSettingsPath, menu, QStringLiteral("MONITORintTB3")), QStringLiteral("26"));
    EXPECT_EQ(moni.meter(3).CHART->xTitle(), QStringLiteral("Time Span: 24 hrs"));
    EXPECT_NEAR(moni.meter(3).CHART->xMaximum() - moni.meter(3).CHART->xMinimum(), 0.9999936, 1e-6);
    EXPECT_EQ(moni.meter(1).CHART->xTitle(), QStringLiteral("Time Span: 3 sec"));
    // LED colour 2 on meter 3 draws blue and channel colour 1 on meter 1 draws red. The same
    // colour numbering shows up in the selection dialog test.
    EXPECT_EQ(moni.meter(3).DIG->color(), QColor(0, 0, 255));
    EXPECT_EQ(moni.meter(1).CHART->channel(0).color, QColor(255, 0, 0));
    EXPECT_EQ(moni.TIMEBASE->currentIndex(), PidTimeSpanDefault);

    // The hidden PID chart's span is written when the screen closes.
    moni.TIMEBASE->setCurrentIndex(9);
    moni.close();
    EXPECT_EQ(Stored(MonitorSettingsPath, menu, QStringLiteral("MONITORintTB5")), QStringLiteral("9"));
}

TEST_F(MonitorScreenTest, TheMeterSelectionDialogSetsTheKindAndCancelKeepsIt)
{
    TMoni &moni = Show();
    struct Case {
        const char *name;
        bool accept;
        int expectedKind;
    };
    // Both cases expect mkLinearGauge. Accept checks the linear gauge, and Cancel, run afterwards,
    // discards its check of L1S. The stored time span stays 14 from the accepted round.
    for (const Case &c : {Case{"accept", true, mkLinearGauge}, Case{"cancel", false, mkLinearGauge}}) {
        SCOPED_TRACE(c.name);
        // WhenModal must be armed before MonitorSetup opens the dialog modally. The callback then
        // acts as the user inside it.
        WhenModal<TSetMoni>([&](TSetMoni *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Meter Selection"));
            // Cancel comes after another kind was checked.
            (c.accept ? dialog->LN1S : dialog->L1S)->setChecked(true);
            dialog->TIMEBASE->setCurrentIndex(14);
            (c.accept ? dialog->AcceptButton : dialog->CancelButton)->click();
        });
        moni.MonitorSetup(2);
        // MeterKinds is zero-based, so index 1 belongs to meter 2.
        EXPECT_EQ(Monitor.MeterKinds[1], c.expectedKind);
        EXPECT_EQ(ShownKind(2), c.expectedKind);
        // Cancel rewrites the meter's four values all the same (unchanged).
        EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QStringLiteral("MONITORMTR2")), QStringLiteral("4"));
        EXPECT_EQ(Stored(MonitorSettingsPath, MonitorSettingsSection, QStringLiteral("MONITORintTB2")), QStringLiteral("14"));
    }
    // Time base index 14, kept from the accepted round, is titled "5 min".
    EXPECT_EQ(moni.meter(2).CHART->xTitle(), QStringLiteral("Time Span: 5 min"));
}

TEST_F(MonitorScreenTest, TheColourListsShowAPositionWithinTheirItems)
{
    TMoni &moni = Show();
    // Fields set directly before opening the dialog show that the stored value is not the list
    // position. LED colour 4 appears at COLORBOX index 0 as "Lime", and span 26 appears as "24
    // hrs".
    Monitor.MeterLedColors[0] = 4;     // stored 4 draws lime
    Monitor.MeterChannelColors[0] = 4; // lime on the chart
    Monitor.MeterTimeSpans[0] = 26;
    Monitor.MeterKinds[0] = 9;         // a kind from a set-up file checks no button
    WhenModal<TSetMoni>([&](TSetMoni *dialog) {
        EXPECT_EQ(dialog->COLORBOX->currentIndex(), 0);
        EXPECT_EQ(dialog->COLORBOX->currentText(), QStringLiteral("Lime"));
        EXPECT_EQ(dialog->SIGCOLORBOX->currentText(), QStringLiteral("Lime"));
        EXPECT_EQ(dialog->TIMEBASE->currentText(), QStringLiteral("24 hrs"));
        EXPECT_EQ(dialog->CheckedKind(), -1);
        EXPECT_EQ(dialog->Sig1Color->palette().color(QPalette::Window), QColor(0, 255, 0));
        // Changing the LED colour checks "LED Display".
        dialog->COLORBOX->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as a
        // user's pick.
        emit dialog->COLORBOX->activated(2);
        EXPECT_TRUE(dialog->DIG->isChecked());
        EXPECT_EQ(dialog->DIG1->color(), QColor(0, 0, 255));
        dialog->AcceptButton->click();
    });
    moni.MonitorSetup(1);
    // Accepting stores the LED kind and colour 2, and meter 1's DIG switches to blue at once.
    EXPECT_EQ(Monitor.MeterKinds[0], mkLedDisplay);
    EXPECT_EQ(Monitor.MeterLedColors[0], 2);
    EXPECT_EQ(moni.meter(1).DIG->color(), QColor(0, 0, 255));
}

TEST_F(MonitorScreenTest, NodeListsAndTheAddressEachMeterReads)
{
    TMoni &moni = Show();
    // Network scanning is disabled while only a single drive is set up.
    EXPECT_FALSE(moni.ScanNetw->isEnabled());
    DriveAddress = 7;
    EXPECT_EQ(moni.MeterNodeAddress(1), 7) << "a single drive: the drive's address";

    ChooseMultiDrop();
    // The nodes are scanned as 12, 3, 7. Every list shows them sorted with three digits, and the
    // entry matching DriveAddress 7 is preselected.
    Scanned({12, 3, 7});
    Reopen();
    EXPECT_TRUE(moni.ScanNetw->isEnabled());
    for (QComboBox *list : {moni.meter(1).Node, moni.meter(4).Node, moni.Node5}) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        EXPECT_EQ(entries, (QStringList{"Node 003", "Node 007", "Node 012"}));
        EXPECT_EQ(list->currentText(), QStringLiteral("Node 007"));
    }
    ChooseNode(2, 12);
    EXPECT_EQ(moni.MeterNodeAddress(1), 7);
    EXPECT_EQ(moni.MeterNodeAddress(2), 12);
    // Meter number 5 reads Node5, which still holds the drive's node 7.
    EXPECT_EQ(moni.MeterNodeAddress(5), 7);
    // No node chosen, "No Network", an empty list, another meter: no address, never a crash.
    moni.meter(3).Node->setCurrentIndex(-1);
    EXPECT_EQ(moni.MeterNodeAddress(3), 0);
    moni.meter(4).Node->clear();
    EXPECT_EQ(moni.MeterNodeAddress(4), 0);
    moni.meter(4).Node->addItem(QStringLiteral("No Network"));
    EXPECT_EQ(moni.MeterNodeAddress(4), 0);
    EXPECT_EQ(moni.MeterNodeAddress(0), 0);
    EXPECT_EQ(moni.MeterNodeAddress(9), 0);

    // A later opening where DriveAddress is not among the nodes keeps the remembered entry.
    DriveAddress = 40;
    Reopen();
    EXPECT_EQ(moni.meter(1).Node->currentText(), QStringLiteral("Node 007"));
}

TEST_F(MonitorScreenTest, TheStatusLineAndTheDemoCommands)
{
    OpenedOffline = true;
    TMoni &moni = Show();
    EXPECT_TRUE(moni.DemoMode->isEnabled());
    EXPECT_TRUE(moni.DemoButton->isEnabled());
    // Timer1Timer is called directly so the status line refreshes without waiting for the timer.
    moni.Timer1Timer();
    EXPECT_EQ(moni.StatusPanel1->text(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(moni.StatusPanel2->text(), QStringLiteral(" STATUS: OFF"));
    moni.DemoModeClick();
    moni.Timer1Timer();
    EXPECT_EQ(moni.StatusPanel2->text(), QStringLiteral(" STATUS: DEMO RUNNING"));
    moni.DemoModeClick();
    OpenedOffline = false;
    Reopen();
    // A screen opened online disables the demo switch but leaves DemoButton enabled.
    EXPECT_FALSE(moni.DemoMode->isEnabled());
    EXPECT_TRUE(moni.DemoButton->isEnabled());
    DriveOnline = true; // what the status line says of an idle screen on a link
    moni.Timer1Timer();
    EXPECT_EQ(moni.StatusPanel1->text(), QStringLiteral("ONLINE"));
    EXPECT_EQ(moni.StatusPanel2->text(), QStringLiteral(" STATUS: OFF (Click start button to activate monitor real-time)"));
    DriveOnline = false;
}

TEST_F(MonitorScreenTest, EveryPresentationShowsTheValueWithinItsRange)
{
    TMoni &moni = Show();
    for (int n = 1; n <= MeterCount; ++n)
        moni.meter(n).LNLabel->setText(QStringLiteral("Hz"));
    // bar is value / maximum * 100, so 30 of a 60 maximum gives 50. The linear gauge's sections
    // end at 80%, 90% and 100% of the maximum (48, 54, 60). A negative minimum adds 90% and 80% of
    // it first: -45 and -40 for a minimum of -50.
    const struct {
        int meter;
        double value, minimum, maximum;
        int decimals;
        double slidingSpan, bar;
        QList<double> sectionEnds;
    } cases[] = {
        {1, 25, 0, 100, 0, 200, 25, {80, 90, 100}},
        {2, 30, 0, 60, 2, 120, 50, {48, 54, 60}},
        {3, -10, -50, 70, 1, 210, -10.0 / 70 * 100, {-45, -40, 56, 63, 70}},
        {4, 5, 0, 10, 3, 40, 50, {8, 9, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meter);
        moni.ShowMeterValue(c.meter, Reading(c.value, c.minimum, c.maximum, c.decimals));
        TMeterControls &m = moni.meter(c.meter);
        EXPECT_EQ(m.L->value(), c.value);
        EXPECT_EQ(m.L->minimum(), c.minimum);
        EXPECT_EQ(m.L->maximum(), c.maximum);
        EXPECT_EQ(m.L->unitText(), QStringLiteral("Hz"));
        EXPECT_EQ(m.L->decimals(), c.decimals);
        EXPECT_EQ(m.LS->value(), c.value);
        EXPECT_EQ(m.LS->span(), c.slidingSpan);
        EXPECT_EQ(m.DIG->value(), c.value);
        EXPECT_EQ(m.DIG->decimals(), c.decimals);
        EXPECT_DOUBLE_EQ(m.DIGB->value(), c.bar);
        EXPECT_EQ(m.LN->value(), c.value);
        EXPECT_EQ(m.LN->maximum(), c.maximum);
        EXPECT_EQ(m.V->value(), c.value);
        EXPECT_EQ(m.V->precision(), c.decimals);
        EXPECT_EQ(m.V->unitsText(), QStringLiteral(" Hz"));
        EXPECT_EQ(m.CHART->yMaximum(), c.maximum);
        // The chart's newest point, the last of pointCount, carries the value just shown.
        EXPECT_EQ(m.CHART->value(0, m.CHART->pointCount() - 1), c.value);
        QList<double> ends;
        for (const TScaleSection &section : m.LN->sections())
            ends << section.end;
        ASSERT_EQ(ends.size(), c.sectionEnds.size());
        for (int i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i], c.sectionEnds[i], 1e-9) << i;
    }
    // Nothing to show: the value display, the linear gauge and the sliding scale go grey.
    moni.ShowMeterValue(1, MeterReading());
    EXPECT_FALSE(moni.meter(1).V->isEnabled());
    EXPECT_FALSE(moni.meter(1).LN->isEnabled());
    EXPECT_FALSE(moni.meter(1).LS->isEnabled());
    EXPECT_TRUE(moni.meter(1).L->isEnabled());
    moni.ShowMeterValue(0, Reading(1, 0, 10, 0)); // no such meter: nothing
    moni.ShowMeterValue(5, Reading(1, 0, 10, 0));
}

TEST_F(MonitorScreenTest, ManualScalingAndTheMaximumNeedle)
{
    TMoni &moni = Show();
    TMeterControls &m = moni.meter(1);
    moni.ShowMeterValue(1, Reading(-20, -50, 60, 1));
    EXPECT_EQ(m.L->minimum(), -50);
    // Manual scaling to 250 replaces the reading's range with -250..250 on the gauge, chart and
    // sliding scale. The bar becomes 30 / 250 * 100 = 12.
    Monitor.Scaling[0] = {true, Currency::fromInt(250)};
    moni.ShowMeterValue(1, Reading(30, -50, 60, 1));
    EXPECT_EQ(m.L->minimum(), -250);
    EXPECT_EQ(m.L->maximum(), 250);
    EXPECT_EQ(m.CHART->yMinimum(), -250);
    EXPECT_EQ(m.LS->span(), 500);
    EXPECT_DOUBLE_EQ(m.DIGB->value(), 12);
    // A fresh gauge with minimum 0 keeps it.
    Monitor.Scaling[1] = {true, Currency::fromInt(250)};
    // Meter 1 became symmetric because its gauge already had the minimum -50 from the first
    // reading. Meter 2 had no such minimum, so only its maximum moves to 250.
    moni.ShowMeterValue(2, Reading(30, -50, 60, 1));
    EXPECT_EQ(moni.meter(2).L->minimum(), 0);
    EXPECT_EQ(moni.meter(2).L->maximum(), 250);

    // The needle only rises; Reset Max and a change of the signal bring it to the minimum.
    EXPECT_EQ(m.L->peakValue(), 30);
    moni.ShowMeterValue(1, Reading(10, -50, 60, 1));
    EXPECT_EQ(m.L->peakValue(), 30);
    moni.btnResetMaxClick(1);
    // Reset Max drops the needle to the gauge minimum, -250 under manual scaling. The next reading
    // of 10 then raises it again.
    EXPECT_EQ(m.L->peakValue(), -250);
    moni.ShowMeterValue(1, Reading(10, -50, 60, 1));
    EXPECT_EQ(m.L->peakValue(), 10);
    // Choosing another signal resets the needle the same way Reset Max does.
    ChooseSignal(1, Signal(deiOutputCurrent));
    EXPECT_EQ(m.L->peakValue(), -250);

    // Zeroing the gauges leaves the linear gauge, the bar and the needle alone.
    moni.ShowMeterValue(1, Reading(40, -50, 60, 1));
    moni.ResetAllGauges();
    EXPECT_EQ(m.L->value(), 0);
    EXPECT_EQ(m.LS->value(), 0);
    EXPECT_EQ(m.DIG->value(), 0);
    EXPECT_EQ(m.V->value(), 0);
    EXPECT_EQ(m.LN->value(), 40);
    EXPECT_EQ(m.L->peakValue(), 40);
}

TEST_F(MonitorScreenTest, TheDemonstrationShowsTheDemoSignalsOneMeterPerTick)
{
    OpenedOffline = true;
    TMoni &moni = Show();
    // Starting the demo puts the three demo signals on meters 1 to 3 and starts DemoTimer.
    moni.DemoModeClick();
    EXPECT_TRUE(moni.DemoTimer->isActive());
    EXPECT_TRUE(Monitor.MonitorDemoRunning);
    EXPECT_EQ(moni.GetNum(1), Signal(deiDemoMode1));
    EXPECT_EQ(moni.GetNum(2), Signal(deiDemoMode2));
    EXPECT_EQ(moni.GetNum(3), Signal(deiDemoMode3));
    for (int tick = 0; tick < 4; ++tick)
        moni.DemoTimerTimer();
    EXPECT_FALSE(moni.meter(1).MonSig->isEnabled());
    EXPECT_EQ(moni.meter(1).V->unitsText(), QStringLiteral(" ") + SignalUnitText(SignalList, Signal(deiDemoMode1), true));
    EXPECT_GT(moni.meter(1).V->value(), 0);
    EXPECT_EQ(moni.ReportData().onlineLabel, QStringLiteral("DEMO MODE"));

    // Monitor Off stops it and leaves the lists disabled; Demo switches it off and enables them.
    moni.STOPBClick();
    EXPECT_FALSE(moni.DemoTimer->isActive());
    EXPECT_FALSE(moni.meter(1).MonSig->isEnabled());
    EXPECT_EQ(moni.meter(1).V->value(), 0);
    moni.DemoModeClick();
    moni.DemoModeClick();
    EXPECT_FALSE(moni.DemoTimer->isActive());
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
    moni.close();
    // Closing the screen clears the shared demo flag, so a later screen does not start in demo
    // mode.
    EXPECT_FALSE(Monitor.MonitorDemoRunning);
}
