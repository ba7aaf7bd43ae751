#pragma once
// "Add/Edit Contact or Coil": puts an output coil or a function block into the output cell of
// the grid's current rung. Step 1 picks the kind; step 2, the kind's page, its number with the
// numbers still free, its symbol and its settings. The frame's state is TOutputBlockChoice;
// the pages read and write the cell only through the block codecs, so every value a page
// stores has passed its field's limits.

#include "PLCEDIT2Rows.h"
#include "PlcServices.h" // PlcOutputDialogOpen
#include "PlcOutputChoice.h"
#include "StatusPanels.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLCDNumber;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

class TPLCEDITFORM2 : public QDialog {
    Q_OBJECT
public:
    explicit TPLCEDITFORM2(Plc::TPlcGrid &grid, QWidget *parent = nullptr);
    ~TPLCEDITFORM2() override;

    Plc::TOutputBlockChoice &choice() { return m_choice; }

    // Shows the dialog modally for the grid's current output cell, on `page` (-1: the page of
    // the cell it loads, else the page of the previous use).
    void Execute(int page);

    // --- Live values, for the status display while PlcOutputDialogOpen is set ----------
    Plc::OutputKind shownKind() const;
    // The number the kind's list selects (0: none).
    int selectedNumber(Plc::OutputKind kind) const;
    // The compared value of the compare page, as its lists show it.
    Plc::ValueSetting comparedValue() const;
    // The lamp "Active/Closed" of the output coil page.
    void setCoilStatus(bool on);
    enum class LiveField { TimerOn, TimerOff, Counter, Compare, AddSubtract, MultiplyDivide };
    void setLiveValue(LiveField field, const QString &text);
    QString liveValue(LiveField field) const;
    // The live values and the coil lamp greyed while what they show is not current.
    void setLiveValuesCurrent(bool current);

signals:
    // The dialog closes: the status pass that serves its live fields ends first.
    void closing();

public:
    // --- Frame -------------------------------------------------------------------------
    void FormShow();
    void F3OKClick();
    void CancelButtonClick();
    void CellHelpClick();
    void OutputControlChange();
    void RefreshOutputPage();
    void Timer1Timer();

    // The coil and block steps: the edited cell into its page, and the page as settings
    // (its value fields checked first, as leaving them would).
    void LoadOutputCoilCell();
    void LoadInternalCoilCell();
    void LoadTimerCell();
    void LoadCounterCell();
    void LoadCompareCell();
    void LoadOperationCell();
    void LoadArithmeticCell(Plc::BlockKind kind);
    Plc::OutputCoilSettings outputCoilSettings() const;
    Plc::InternalCoilSettings internalCoilSettings() const;
    Plc::TimerSettings timerSettings();
    Plc::CounterSettings counterSettings();
    Plc::CompareSettings compareSettings();
    Plc::OperationSettings operationSettings();
    Plc::ArithmeticSettings arithmeticSettings(Plc::BlockKind kind);

    // --- Page handlers -----------------------------------------------------------------
    void TimerModeChange();
    void TimeBaseChange(bool off);
    void TimerPresetCheck(bool off);
    void CountermodeChange();
    void Compare_A_modeChange();
    void OperationFrequencySourceChange(bool second);
    void ErrorCoilSelectChange(Plc::BlockKind kind);

    // --- Frame controls ----------------------------------------------------------------
    std::array<QToolButton *, Plc::OutputKindCount> KindButtons{}; // C001 .. C008
    QTabWidget *OutputControl = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *F3OK = nullptr;
    QPushButton *CellHelp = nullptr;
    QTimer *Timer1 = nullptr;

    // Per kind, in page order: number list, up/down, number display (Q: none), symbol edit,
    // availability lamps and, for the blocks, the all-used lamp.
    std::array<QComboBox *, Plc::OutputKindCount> NumberSelect{};
    std::array<QToolButton *, Plc::OutputKindCount> UpButton{};
    std::array<QToolButton *, Plc::OutputKindCount> DownButton{};
    std::array<QLCDNumber *, Plc::OutputKindCount> NumberCount{};
    std::array<QLineEdit *, Plc::OutputKindCount> SymbolEdit{};
    std::array<QList<TLedIndicator *>, Plc::OutputKindCount> Lamps{};
    std::array<TLedIndicator *, Plc::BlockKindCount> AllUsedLamps{};
    QComboBox *CoilSelect = nullptr;
    QComboBox *FlagSelect = nullptr;
    QComboBox *TimerSelect = nullptr;
    QComboBox *CounterSelect = nullptr;
    QComboBox *CompareASelect = nullptr;
    QComboBox *OperationSelect = nullptr;
    QComboBox *ASSelect = nullptr;
    QComboBox *MDSelect = nullptr;

    // --- Coil pages --------------------------------------------------------------------
    std::array<QRadioButton *, 4> Coil_Output{};   // Normal, Set, Reset, Pulse
    std::array<QRadioButton *, 4> Flag_Output{};
    TLedIndicator *COIL_STATUS = nullptr;

    // --- Timer page --------------------------------------------------------------------
    QComboBox *TimerMode = nullptr;
    QLabel *TimeModeLabel = nullptr;
    QLabel *TIMER_ON_LABEL = nullptr;
    QLabel *TIMER_OFF_LABEL = nullptr;
    QComboBox *TIMER_ON_TIMEBASE = nullptr;
    QComboBox *TIMER_OFF_TIMEBASE = nullptr;
    QLineEdit *TIMER_ON_CURRENT_VALUE = nullptr;
    QLineEdit *TIMER_OFF_CURRENT_VALUE = nullptr;
    QLineEdit *TIMER_ON_PRESET_VALUE = nullptr;
    QLineEdit *TIMER_OFF_PRESET_VALUE = nullptr;
    QLabel *TIMER_ON_EXT2 = nullptr;
    QLabel *TIMER_OFF_EXT2 = nullptr;
    TValueSourceRow TimerOn;    // TM_ON_Preset, TMR_ON_PRESET_Signal, TM_ON_TMode1A/B
    TValueSourceRow TimerOff;   // TM_OFF_Preset, TMR_OFF_PRESET_Signal, TM_OFF_TMode1A/B
    QWidget *TimerOffRow = nullptr;   // the OFF timing row with TimerModeOff1
    TContactRow TimerReset;     // TIMER_RESET_SELECTION, TIMER_RESET_INPUT

    // --- Counter page ------------------------------------------------------------------
    QComboBox *Countermode = nullptr;
    QLabel *CounterModeLabel = nullptr;
    QLineEdit *COUNTER_CURRENT_VALUE = nullptr;
    QLineEdit *COUNTER_PRESET_VALUE = nullptr;
    TValueSourceRow CounterPreset;   // Counter_Preset, Counter_Preset_Signal, CTR_ON_TMode1A/B
    TContactRow CounterDirection;    // Counter_Direction_Selection, Counter_Direction_Input
    TContactRow CounterReset;        // Counter_Reset_Selection, Counter_Reset_Input

    // --- Compare page ------------------------------------------------------------------
    QComboBox *Compare_A_mode = nullptr;
    QLabel *Compare_A_ModeLabel = nullptr;
    QLineEdit *COMPARE_A_CURRENT_VALUE = nullptr;
    QLineEdit *COMPARE_A_UPPER_LIMIT = nullptr;
    QLineEdit *COMPARE_A_LOWER_LIMIT = nullptr;
    TValueSourceRow CompareValue;    // Compare_Preset, Compare_Preset_Signal, CMP_01_TMode1A/B
    TValueSourceRow CompareUpper;    // Compare_Upper_Preset, ..._Signal, CMP_02_TMode1A/B
    TValueSourceRow CompareLower;    // Compare_Lower_Preset, ..._Signal, CMP_03_TMode1A/B
    QComboBox *Compare_Preset = nullptr;
    QComboBox *Compare_Preset_Signal = nullptr;

    // --- Operation page ----------------------------------------------------------------
    QComboBox *Operation_Set_Frequency_Selection = nullptr;
    QComboBox *Operation_Step_Frequency_Selection = nullptr;
    QLineEdit *OPERATION_SET_FREQUENCY_VALUE = nullptr;
    QLineEdit *OPERATION_STEP_FREQUENCY_VALUE = nullptr;
    QLineEdit *Operation_Accel_Time = nullptr;
    QLineEdit *Operation_Decel_Time = nullptr;
    TContactRow OperationDirection;  // Operation_Direction_Selection, Operation_Direction_Input
    TContactRow OperationControl;    // Operation_Control_Selection, Operation_Control_Input

    // --- Add/subtract and multiply/divide pages ----------------------------------------
    struct ArithmeticPage {
        QLineEdit *current = nullptr;          // ADD_SUBTRACT_CURRENT_VALUE / MULT_DIVIDE_...
        QComboBox *errorCoilSelect = nullptr;  // AS_ErrorCoilSelect / MD_ErrorCoilSelect
        QComboBox *errorCoilSignal = nullptr;  // AS_ErrorCoilSignal / MD_ErrorCoilSignal
        std::array<TValueSourceRow, 3> values; // AS_Value1, AS_Preset1, AS_Signal1, AS_TMode1A/B ...
    };
    ArithmeticPage AddSubtract;
    ArithmeticPage MultiplyDivide;
    QLineEdit *ADD_SUBTRACT_CURRENT_VALUE = nullptr;
    QLineEdit *MULT_DIVIDE_CURRENT_VALUE = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Pages, each with the frame's part on its left.
    QWidget *buildPage(Plc::OutputKind kind, QWidget *options);
    QWidget *buildCoilOptions(Plc::OutputKind kind);
    QWidget *buildTimerOptions();
    QWidget *buildCounterOptions();
    QWidget *buildCompareOptions();
    QWidget *buildOperationOptions();
    QWidget *buildArithmeticOptions(Plc::BlockKind kind);
    TValueSourceRow sourceRow(QWidget *parent, const QString &prefix, QLineEdit *value, bool withPreset,
                              QWidget **rowWidget);
    TContactRow contactRow(QWidget *parent, const QString &selectionName, const QString &numberName,
                           const QString &hint, QGroupBox **box, const QString &title, const QString &note);
    void connectFrame();
    void resetValueFields();
    void showChoice();
    // Shows the messages of a load; false when the cell was not of the kind.
    bool showLoadMessages(bool ok, const QStringList &messages);
    // The value fields of the page Select stores: each limited as leaving it would.
    void checkPageFields(Plc::OutputKind kind);
    ArithmeticPage &arithmeticPage(Plc::BlockKind kind);
    QLineEdit *liveField(LiveField field) const;

    Plc::TOutputBlockChoice m_choice;
};

extern TPLCEDITFORM2 *PLCEDITFORM2;
