// The trend recorder's chart: time base, plotting into both banks, the Y axis, the chart's
// modes and cursor readout, the two-cursor measurement and the display options.
#include "Oscil.h"

#include "Knob.h"
#include "OscSig.h"
#include "StripChart.h"
#include "TrendDisplay.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// A channel's value or scale; its label has a fixed size and widens for a longer text, so that
// the text is never cut.
void ShowFitted(QLabel *label, const QString &text)
{
    // An unchanged text returns before anything is touched, so repeated calls with the same value
    // cost nothing. This function only ever widens the label and never narrows it back.
    if (label->text() == text)
        return;
    label->setText(text);
    // The size hint is read after the new text is set, so it is the width that text needs. The
    // fixed width is raised only past the current maximum: a hint of 90 against a maximum of 80
    // fixes the label at 90, while a hint of 70 leaves it at 80.
    const int wanted = label->sizeHint().width();
    if (wanted > label->maximumWidth())
        label->setFixedWidth(wanted);
}

// The chart's modes by the numbers the screen has always used for them.
enum : int { ModePlot = 0, ModeScroll = 3, ModeCursor = 4, ModeZoom = 8 };

// Any number other than 3, 4 or 8 gives Plot, so 0 and every unknown number fall back to drawing.
TStripChart::Mode ChartMode(int mode)
{
    switch (mode) {
    case ModeScroll: return TStripChart::Mode::Scroll;
    case ModeCursor: return TStripChart::Mode::Cursor;
    case ModeZoom: return TStripChart::Mode::ZoomBox;
    default: return TStripChart::Mode::Plot;
    }
}

int ModeNumber(TStripChart::Mode mode)
{
    // This is the inverse of ChartMode. Plot breaks out of the switch to the final return, so
    // ChartMode(ModeNumber(m)) gives m back for each of the four modes.
    switch (mode) {
    case TStripChart::Mode::Scroll: return ModeScroll;
    case TStripChart::Mode::Cursor: return ModeCursor;
    case TStripChart::Mode::ZoomBox: return ModeZoom;
    case TStripChart::Mode::Plot: break;
    }
    return ModePlot;
}

QString ModeHint(TStripChart::Mode mode)
{
    // These texts become the chart's tooltip only while m_chartHintOn is set (see
    // UpdateChartHint). The empty string after the switch is reached only by a value outside the
    // four enumerators.
    switch (mode) {
    case TStripChart::Mode::Plot: return QStringLiteral("DRAW MODE: Click here to activate the measurement cursor");
    case TStripChart::Mode::ZoomBox: return QStringLiteral("ZOOM MODE: Hold right mouse button down to draw zoom box");
    case TStripChart::Mode::Cursor: return QStringLiteral("CURSOR MODE: Click right mouse button to hide cursor");
    case TStripChart::Mode::Scroll: return QStringLiteral("Hold left mouse button down to scroll");
    }
    return QString();
}


} // namespace

// --- Time base ---------------------------------------------------------------------------------

void TTrender::TIMEBASEChange()
{
    // The combo item and the knob, rounded to the nearest whole number, choose the span together.
    // The span is stored even when no item is selected (index -1), but the labels are then left as
    // they were.
    const int item = TimeBase->currentIndex();
    const int knob = int(std::lround(PKNOB->value()));
    Trend.TimeSpan = TrendTimeSpan(item, knob);
    if (item >= 0) {
        SetLabelCaption(Timebase_label, TrendTimeSpanLabel(item, knob));
        SetLabelCaption(MinTime_Label, TrendMinTimeLabel(item));
    }
    // Before the screen is shown, only the span and the labels change; the chart's range is left
    // alone.
    if (!Trend.ScreenShown)
        return;
    // While a file is shown, the window restarts at the file's home start. Live, it keeps its
    // current left edge and only its width changes.
    const double start = Trend.ShowingFile ? Trend.HomeStart : OSC1->xMinimum();
    OSC1->setXDateTime(true);
    OSC1->setXRange(start, start + Trend.TimeSpan);
    // Home start and end are read back from the chart, so they hold the range the chart actually
    // accepted, and HOME returns to exactly that.
    Trend.HomeStart = OSC1->xMinimum();
    Trend.HomeEnd = OSC1->xMaximum();
}

// --- Plotting ----------------------------------------------------------------------------------

TrendAxisOptions TTrender::axisOptions() const
{
    TrendAxisOptions options;
    options.autoScale = AutoScaleCheckBox->isChecked();
    options.maximumAdjust = MaxScaleAdjust->isChecked();
    options.minimumAdjust = MinScaleAdjust->isChecked();
    // Only item 1 of YAXISRANGING means symmetric percent; every other item, including none, means
    // not.
    options.symmetricPercent = YAXISRANGING->currentIndex() == 1;
    options.actualValues = RealVal->isChecked();
    return options;
}

bool TTrender::MaxScaleAdjustEnabled() const
{
    // The rule for when the adjust box is usable belongs to TrendAxisOptions; this method and the
    // next only feed it the current state of the screen.
    return axisOptions().maximumAdjustEnabled();
}

bool TTrender::MinScaleAdjustEnabled() const
{
    return axisOptions().minimumAdjustEnabled();
}

double TTrender::Osc1_MinorRange(int bank) const
{
    // Bank 0 is the actual-value bank; any other number asks for the percent bank.
    return Trend.YAxis.minorRange(bank == 0 ? tbActual : tbPercent, OSC1->yMinorTickCount());
}

void TTrender::PlotPoint(const TrendAxisOptions &options, int minorTicks, Currency YMin, Currency YMax, Currency Vl,
                         int SigSel)
{
    // One value gives two plotted numbers, one for each bank. Both are written at the same chart
    // index, so the bank not on view is already filled when REALVALClick switches to it.
    const TrendPlotted plotted = PlotTrendValue(SigSel, Vl, YMin, YMax, options, minorTicks);
    OSC1->setValue(TrendChartChannel(SigSel, tbActual), Trend.ChartIndex, plotted.actual);
    OSC1->setValue(TrendChartChannel(SigSel, tbPercent), Trend.ChartIndex, plotted.percent);
    // The Y range is pushed only when plotting changed the axis, which avoids a range update for
    // every point.
    if (plotted.axisChanged)
        OSC1->setYRange(Trend.YAxis.minimum, Trend.YAxis.maximum);
}

void TTrender::Plot_Array(int Mode, Currency YMin, Currency YMax, Currency Vl, int SigSel, int)
{
    // The point is always plotted. Mode and SigSel decide only whether the labels and
    // CurrentValues follow: Mode 0, or a SigSel outside 1..TrendChannelCount, plots and nothing
    // more.
    PlotPoint(axisOptions(), OSC1->yMinorTickCount(), YMin, YMax, Vl, SigSel);
    if (Mode > 0 && SigSel >= 1 && SigSel <= TrendChannelCount) {
        // While the run holds painting the labels follow with the chart's frames.
        if (m_paintHeld) {
            // Only the latest value of each channel is held. A second value arriving before
            // ShowHeldChannelValues replaces the first, so only the last one reaches the label.
            HeldValue &held = m_heldValues[size_t(SigSel - 1)];
            held.pending = true;
            held.value = Vl;
            held.maximum = YMax;
        } else
            ShowChannelValue(SigSel, Vl, YMax);
        // CurrentValues is updated at once, whether the label was painted now or held for the next
        // frame.
        Trend.CurrentValues[size_t(SigSel - 1)] = Vl;
    }
}

void TTrender::ShowChannelValue(int channel, Currency value, Currency maximum)
{
    // Channels are numbered from 1, while the label arrays are indexed from 0.
    const size_t k = size_t(channel - 1);
    const int signal = channelSignal(channel);
    const QString unit = channelUnit(channel);
    ShowFitted(SC[k], TrendValueLabel(channel, signal, value, unit));
    // The unit text is rewritten only while the channel's CB box is unchecked; a checked box
    // leaves SIGUNIT as it stands.
    if (!CB[k]->isChecked())
        SetControlText(SIGUNIT[k], unit);
    ShowFitted(SIGSCALE[k], TrendScaleLabel(signal, maximum, unit));
}

void TTrender::ShowHeldChannelValues()
{
    for (int n = 1; n <= TrendChannelCount; ++n) {
        HeldValue &held = m_heldValues[size_t(n - 1)];
        if (held.pending)
            ShowChannelValue(n, held.value, held.maximum);
        // pending is cleared for every channel, whether or not it was shown, so a held value is
        // painted at most once.
        held.pending = false;
        // readFailed is an optional. When it is unset, the label's enabled state is left alone;
        // true disables the label and false enables it. It is reset afterwards, so each frame
        // starts unset.
        if (held.readFailed)
            SC[size_t(n - 1)]->setEnabled(!*held.readFailed);
        held.readFailed.reset();
    }
}

void TTrender::ShowFrame()
{
    // Painted at once: a paint only asked for would wait for the next pass's messages and
    // merge with the next frame's.
    m_frameDue = false;
    ShowHeldChannelValues();
    OSC1->paintChangesNow();
}

void TTrender::UpdateYAxis(bool reset)
{
    // The options are read once, so the range and the title are built from the same state.
    const TrendAxisOptions options = axisOptions();
    Trend.YAxis.update(reset, options);
    OSC1->setYRange(Trend.YAxis.minimum, Trend.YAxis.maximum);
    OSC1->setYTitle(Trend.YAxis.title(options));
}

void TTrender::Osc1_BeginUpdate()
{
    // Nested calls are counted. Only the outermost begin reaches the chart, and only the matching
    // outermost end releases it. The count stops growing at 65535.
    if (m_updateCounter == 0)
        OSC1->beginUpdate();
    if (m_updateCounter < 65535)
        ++m_updateCounter;
}

void TTrender::Osc1_EndUpdate()
{
    // An end without a matching begin is ignored, so the counter never goes below zero.
    if (m_updateCounter == 0)
        return;
    if (--m_updateCounter == 0)
        OSC1->endUpdate();
}

void TTrender::Osc1_ClearData()
{
    // The clear is wrapped in the counter, so inside an update that is already open (as during
    // DisplayFile's load) it waits for the outermost end before the chart repaints.
    Osc1_BeginUpdate();
    OSC1->clearData();
    Osc1_EndUpdate();
}

double TTrender::ChannelValueAt(int channel, int index) const
{
    bool ok = false;
    // The chart channel is offset by m_channelBase, so the value comes from the bank on view. The
    // last argument tells TrendActualValue whether that bank is the actual one. A missing point
    // reads as 0.0.
    const double shown = OSC1->value(channel - 1 + m_channelBase, index, &ok);
    return ok ? TrendActualValue(channel, shown, m_channelBase == 0) : 0.0;
}

// --- Modes and cursor --------------------------------------------------------------------------

void TTrender::SetToolBarMode(int mode)
{
    // This takes a mode number rather than a chart mode, so the number saved by bibMeasModeClick
    // can be passed straight back.
    OSC1->setMode(ChartMode(mode));
}

void TTrender::OSC1MouseDown(Qt::MouseButton button)
{
    const TStripChart::Mode mode = OSC1->mode();
    // Clicks switch modes only in Plot or Cursor mode, only outside the measurement page, and only
    // while no trend runs. Zoom and scroll keep the mouse buttons for their own drags.
    if (PageControlSignal->currentWidget() == ctsMeasMode || mode == TStripChart::Mode::ZoomBox
        || mode == TStripChart::Mode::Scroll || TrendActive)
        return;
    // A left click shows the cursor and a right click returns to drawing. Any other button leaves
    // the mode unchanged but still refreshes the hint.
    if (button == Qt::LeftButton)
        SetToolBarMode(ModeCursor);
    else if (button == Qt::RightButton)
        SetToolBarMode(ModePlot);
    UpdateChartHint();
}

void TTrender::NormalModeOn1Click()
{
    // While the demonstration timer runs, this mode item does nothing, and neither do the three
    // below.
    if (DemoTimer->isActive())
        return;
    SetToolBarMode(ModePlot);
    UpdateChartHint();
}

void TTrender::CursorModeOn1Click()
{
    if (DemoTimer->isActive())
        return;
    SetToolBarMode(ModeCursor);
    UpdateChartHint();
    // The readout is refreshed at once, so the labels show the values under the cursor before it
    // is first moved.
    OSC1CursorChange();
}

void TTrender::ScrollModeOn1Click()
{
    if (DemoTimer->isActive())
        return;
    SetToolBarMode(ModeScroll);
    UpdateChartHint();
}

void TTrender::ZoomModeOn1Click()
{
    if (DemoTimer->isActive())
        return;
    SetToolBarMode(ModeZoom);
    UpdateChartHint();
}

QString TTrender::measureUnit(int channel) const
{
    // A shown file carries its own unit for each channel; live, the unit is taken from the signal
    // list.
    return Trend.ShowingFile ? Trend.FileUnits[size_t(channel - 1)] : SignalUnitText(SignalList, channelSignal(channel), false);
}

void TTrender::OSC1CursorChange()
{
    // On the measurement page, a cursor move places the chosen measurement cursor instead of
    // updating the channel labels.
    if (PageControlSignal->currentWidget() == ctsMeasMode) {
        UpdateMeasureCursor();
        return;
    }
    const int index = OSC1->cursorIndex(0);
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        // A negative index means the cursor has no place. In that case, and for every channel
        // whose SCC box is unchecked, the label shows the no-value text.
        if (!SCC[k]->isChecked() || index < 0) {
            SetLabelCaption(SC[k], TrendNoValueLabel(n));
            continue;
        }
        // The value is converted to Currency, so the cursor readout is formatted like a live
        // value.
        const Currency value = Currency::fromDouble(ChannelValueAt(n, index));
        ShowFitted(SC[k], TrendValueLabel(n, channelSignal(n), value, measureUnit(n)));
    }
}

void TTrender::UpdateChartHint()
{
    OSC1->setToolTip(m_chartHintOn ? ModeHint(OSC1->mode()) : QString());
}

// --- Measurement -------------------------------------------------------------------------------

void TTrender::ShowMeasureRows()
{
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const size_t k = size_t(n - 1);
        // Each row copies its channel's color and signal name, and all of its parts are visible
        // only while SCC is checked.
        const bool shown = SCC[k]->isChecked();
        shpMeasMode_Sgnl[k]->setColor(SIGCOLOR[k]->color());
        lblMeasMode_Sgnl[k]->setText(Signal[k]->currentText() + QLatin1Char(':'));
        lblMeasMode_Sgnl[k]->setVisible(shown);
        edtMeasMode_Sgnl[k]->setVisible(shown);
        shpMeasMode_Sgnl[k]->setVisible(shown);
    }
}

void TTrender::bibMeasModeClick()
{
    // Calc stays disabled until ShowMeasureState finds a valid span between the two cursors.
    bibMeasMode_Calc->setEnabled(false);
    for (QLineEdit *edit : {edtMeasMode_Curs1, edtMeasMode_Curs2, edtMeasMode_TimePeriod})
        edit->clear();
    for (QLineEdit *edit : edtMeasMode_Sgnl)
        edit->clear();
    ShowMeasureRows();
    // The hint flag, the mode and the cursor index are saved here, and bibMeasMode_CnclClick puts
    // them back.
    m_measureHint = m_chartHintOn;
    m_measureToolBarMode = ModeNumber(OSC1->mode());
    m_measureCursorIndex = OSC1->cursorIndex(0);
    // Both measurement cursors start unplaced; -1 marks an unplaced cursor throughout.
    m_measureIndex[0] = m_measureIndex[1] = -1;
    m_chartHintOn = false;
    SetToolBarMode(ModeCursor);
    UpdateChartHint();
    SetModeButtonsEnabled(false);
    SetPlaybackControlsEnabled(false);
    PageControlSignal->setCurrentWidget(ctsMeasMode);
    // Cursor 1 is chosen first, which also gives its edit the yellow background.
    spbMeasMode_Curs1Click();
}

namespace {
void MarkChosen(QToolButton *chosen, QToolButton *other, QLineEdit *chosenEdit, QLineEdit *otherEdit)
{
    // The chosen cursor's button is checked and its edit gets a yellow background. The other edit
    // gets the style's standard background back, so only one edit is ever yellow.
    chosen->setChecked(true);
    other->setChecked(false);
    QPalette yellow = chosenEdit->palette();
    yellow.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x00));
    chosenEdit->setPalette(yellow);
    QPalette plain = otherEdit->palette();
    plain.setColor(QPalette::Base, otherEdit->style()->standardPalette().color(QPalette::Base));
    otherEdit->setPalette(plain);
}
} // namespace

void TTrender::spbMeasMode_Curs1Click()
{
    ChooseMeasureCursor(0);
}

void TTrender::spbMeasMode_Curs2Click()
{
    ChooseMeasureCursor(1);
}

void TTrender::ChooseMeasureCursor(int cursor)
{
    // m_activeMeasureCursor decides which cursor UpdateMeasureCursor moves when the chart cursor
    // moves.
    m_activeMeasureCursor = cursor;
    if (cursor == 0)
        MarkChosen(spbMeasMode_Curs1, spbMeasMode_Curs2, edtMeasMode_Curs1, edtMeasMode_Curs2);
    else
        MarkChosen(spbMeasMode_Curs2, spbMeasMode_Curs1, edtMeasMode_Curs2, edtMeasMode_Curs1);
    // A cursor that is already placed moves the chart cursor to its point. The chart's signals are
    // blocked, so this jump does not run UpdateMeasureCursor again. An unplaced cursor leaves the
    // chart cursor where it is.
    if (m_measureIndex[cursor] >= 0) {
        const QSignalBlocker block(OSC1);
        OSC1->setCursorIndex(0, m_measureIndex[cursor]);
    }
    ShowMeasureState();
}

void TTrender::UpdateMeasureCursor()
{
    // The chart cursor moved: it is the chosen measurement cursor's new place.
    const int active = m_activeMeasureCursor;
    QLineEdit *edit = active == 0 ? edtMeasMode_Curs1 : edtMeasMode_Curs2;
    const int index = OSC1->cursorIndex(0);
    // An index outside the chart's points unplaces the active cursor and clears its edit.
    if (index >= 0 && index < OSC1->pointCount()) {
        m_measureIndex[active] = index;
        m_measureTime[active] = OSC1->data().x(index);
        // The time is formatted with the chart's own X label format, so the edit reads like the
        // axis.
        edit->setText(DateTimeOfTrendTime(m_measureTime[active]).toString(OSC1->effectiveXLabelFormat()));
    } else {
        m_measureIndex[active] = -1;
        edit->clear();
    }
    // The period text is written only while both cursors are placed.
    if (m_measureIndex[0] >= 0 && m_measureIndex[1] >= 0)
        edtMeasMode_TimePeriod->setText(MeasurePeriodText(m_measureTime[0], m_measureTime[1]));
    ShowMeasureState();
}

void TTrender::ShowMeasureState()
{
    // The inactive cursor is drawn as a vertical line at its time; the active one is the chart
    // cursor itself.
    const int other = 1 - m_activeMeasureCursor;
    OSC1->clearVerticalLines();
    if (m_measureIndex[other] >= 0)
        OSC1->addVerticalLine(m_measureTime[other]);
    // When both cursors sit on the same point, both edits' text turns red.
    const bool same = m_measureIndex[0] >= 0 && m_measureIndex[0] == m_measureIndex[1];
    for (QLineEdit *edit : {edtMeasMode_Curs1, edtMeasMode_Curs2}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, same ? QColor(0xFF, 0, 0) : QColor(Qt::black));
        edit->setPalette(palette);
    }
    bibMeasMode_Calc->setEnabled(MeasureSpan(m_measureIndex[0], m_measureIndex[1]).has_value());
}

void TTrender::bibMeasMode_CalcClick()
{
    // MeasureSpan gives the first and last index, both included; without a span there is nothing
    // to compute.
    const std::optional<std::pair<int, int>> span = MeasureSpan(m_measureIndex[0], m_measureIndex[1]);
    if (!span)
        return;
    // The options are checked in order: Minimum, Maximum, Peak-to-peak. When none of these is
    // checked, the result is Mean.
    const TrendMeasure measure = optMeasMode_Min->isChecked()          ? TrendMeasure::Minimum
                                 : optMeasMode_Max->isChecked()        ? TrendMeasure::Maximum
                                 : optMeasMode_PeakToPeak->isChecked() ? TrendMeasure::PeakToPeak
                                                                       : TrendMeasure::Mean;
    for (int n = 1; n <= TrendChannelCount; ++n) {
        std::vector<double> values;
        // The span includes both ends: from index 10 to index 14 the vector holds 5 values.
        values.reserve(size_t(span->second - span->first + 1));
        for (int i = span->first; i <= span->second; ++i)
            values.push_back(ChannelValueAt(n, i));
        edtMeasMode_Sgnl[size_t(n - 1)]->setText(TrendMeasureText(MeasureValues(values, measure), measureUnit(n)));
    }
}

void TTrender::bibMeasMode_CnclClick()
{
    // This undoes bibMeasModeClick. The chart's signals are blocked while the cursor goes back,
    // because the measurement page is still current and the move would otherwise be taken as a
    // measurement cursor's new place.
    OSC1->clearVerticalLines();
    {
        const QSignalBlocker block(OSC1);
        OSC1->setCursorIndex(0, m_measureCursorIndex);
    }
    m_chartHintOn = m_measureHint;
    SetToolBarMode(m_measureToolBarMode);
    UpdateChartHint();
    SetModeButtonsEnabled(true);
    SetPlaybackControlsEnabled(true);
    // The screen always returns to cxTabSheet3, whatever page was shown before.
    PageControlSignal->setCurrentWidget(cxTabSheet3);
}

// --- Display options ---------------------------------------------------------------------------

void TTrender::ApplyXFormat()
{
    // With AMPM checked, the axis shows times with an AM/PM marker.
    OSC1->setXLabelFormat(AMPM->isChecked() ? QStringLiteral("hh:mm:ss.zzz AP") : QStringLiteral("hh:mm:ss.zzz"));
}

void TTrender::ApplyGridStyle()
{
    // Items 0 to 4 map to these pen styles in order; any other index, including -1, hides the
    // grid.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    const int item = GridSelect->currentIndex();
    OSC1->setGridStyle(item >= 0 && item < 5 ? styles[item] : Qt::NoPen);
}

void TTrender::AMPMClick()
{
    // Before the screen is shown, the format is not applied here.
    if (Trend.ScreenShown)
        ApplyXFormat();
}

void TTrender::Showlegend1Click()
{
    if (Trend.ScreenShown)
        OSC1->setLegendVisible(Showlegend1->isChecked());
}

void TTrender::GridSelectChange()
{
    ApplyGridStyle();
}

void TTrender::YAXISRANGINGChange()
{
    if (Trend.ScreenShown)
        UpdateYAxis(false);
}

void TTrender::AutoScaleCheckBoxClick()
{
    if (Trend.ScreenShown)
        UpdateYAxis(false);
}

void TTrender::REALVALClick()
{
    if (!Trend.ScreenShown)
        return;
    const int previous = m_channelBase;
    // Base 0 selects the actual bank's chart channels and TrendChannelCount the percent bank's;
    // channel n is chart channel n-1+base.
    m_channelBase = RealVal->isChecked() ? 0 : TrendChannelCount;
    UpdateYAxis(false);
    // The Y axis is updated even when the bank stays the same.
    if (previous == m_channelBase)
        return;
    for (int n = 1; n <= TrendChannelCount; ++n) {
        // Each channel's visibility moves from the old bank to the new one and the old bank's copy
        // is hidden, so one bank shows at a time.
        const bool visible = OSC1->channel(n - 1 + previous).visible;
        OSC1->setChannelVisible(n - 1 + m_channelBase, visible);
        OSC1->setChannelVisible(n - 1 + previous, false);
    }
    // The cursor follows the new bank.
    TimeSelectChange();
}

void TTrender::TimeSelectChange()
{
    // The cursor tracks the TimeSelect channel in the bank that is on view.
    OSC1->setCursorChannel(TimeSelect->currentIndex() + m_channelBase);
}

void TTrender::CSRCLRMouseDown()
{
    // A cancelled color dialog returns no value and leaves both the chart's color and the color
    // square as they were.
    if (const std::optional<QColor> chosen = AskColor(this, OSC1->cursorColor())) {
        OSC1->setCursorColor(*chosen);
        CSRCLR->setColor(*chosen);
    }
}

void TTrender::CopytoClipboard1Click()
{
    OSC1->copyToClipboard();
}
