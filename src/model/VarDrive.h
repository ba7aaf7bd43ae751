#pragma once
// The in-memory model of the selected drive: parameter and signal records with their
// option lists and value columns, the software-version and drive-model records, the
// shared globals of the model, the link state and the program options, and the routines
// that register, rebuild, convert and release them. QtCore only: the main window is
// reached through the hooks at the end (DriveTablesHooks), never directly.

#include "Currency.h"
#include "ProgramFiles.h" // ProgramFolder
#include "ZorShared.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// --- Enumerations ----------------------------------------------------------------------

// The drive quantities that signals (1..77), parameters (78..139) and the signal scale
// table (140..148) stand for.
enum TDependencyIndex : uint8_t {
    deiNone, deiAbnormalState, deiWarningState, deiZeroSpeedState, dei440VState,
    deiFreqAgreeState, deiSetFreqAgreeState, deiFreqDet1State, deiFreqDet2State, deiUVState,
    deiPulsestopState, deiFrefCommState, deiSeqCommState, deiOverTorqueState, deiAnalogAi1,
    deiAnalogAi1_Amps, deiAnalogAi1_Percent, deiAnalogAi1_Volts, deiAnalogAi2,
    deiAnalogAi2_Amps, deiAnalogAi2_Percent, deiAnalogAi2_Volts, deiAnalogAO1,
    deiAnalogAO1_Amps, deiAnalogAO1_Percent, deiAnalogAO1_Volts, deiAnalogAO2,
    deiAnalogAO2_Amps, deiAnalogAO2_Percent, deiAnalogAO2_Volts, deiDcBusVoltage,
    deiOutputPower, deiMotorSpeed, deiPulseInputFreq, deiDemoMode1, deiDemoMode2, deiDemoMode3,
    deiDemoMode4, deiDirectionState, deiDriveModel, deiElapsedHours, deiElapsedHr10000,
    deiFaultDescription, deiFaultLog1, deiFaultLog2, deiFaultLog3, deiFaultLog4, deiWarning,
    deiFrequencyCommand, deiFrequencyReference, deiKeypadFrequency, deiOperationSignal,
    deiOperationState, deiOutputCurrent, deiOutputTorque, deiOutputVoltage, deiPulseFrequency,
    deiReadyState, deiRelay1, deiRelay2, deiRelay3, deiDO1, deiDO2, deiResetParameter,
    deiReverseCommand, deiSoftwareVersion, deiTerminalAin, deiTerminalS1, deiTerminalS2,
    deiTerminalS3, deiTerminalS4, deiTerminalS5, deiTerminalS6, deiTerminalS7, deiTerminalS8,
    PidFb_Addr, PidIn_Addr, PidOut_Addr,
    // 78: parameter quantities
    deiAccelerationTime1, deiAutoTuning, deiControlMode, deiCtValue, deiDecelerationTime1,
    deiFrameRating, deiFrequencyCommand0, deiFrequencyCommand1, deiFrequencyCommand2,
    deiFrequencyCommand3, deiFrequencyCommand4, deiFrequencyCommand5, deiFrequencyCommand6,
    deiFrequencyCommand7, deiFrequencyCommand8, deiFrequencyCommand9, deiFrequencyCommand10,
    deiFrequencyCommand11, deiFrequencyCommand12, deiFrequencyCommand13, deiFrequencyCommand14,
    deiFrequencyCommand15, deiFrequencyCommand16, deiFrequencyLowerLimit, deiFrequencySource,
    deiFrequencyUpperLimit, deiJogFrequency, deiMaximumFrequency, deiMaximumVoltage,
    deiMiddleFrequency2, deiMiddleVoltage2, deiMiddleFrequency1, deiMiddleVoltage1,
    deiMinimumFrequency, deiMinimumVoltage, deiMotorFla, deiMotorFla2, deiMotorNoLoadAmperage,
    deiDriveDutySelection, deiMotorBaseVoltage, deiMotorRatedFrequency, deiMotorRatedSlip,
    deiMotorRatedVoltage, deiNumberOfTurnsThroughCt, deiPidDerivativeTime, deiPidGain,
    deiPidIntegralTime, deiPidModeSelection, deiRunSource, deiS1TerminalSelection,
    deiS2TerminalSelection, deiS3TerminalSelection, deiS4TerminalSelection,
    deiS5TerminalSelection, deiS6TerminalSelection, deiS7TerminalSelection,
    deiS8TerminalSelection, deiServiceFactor, deiTemperatureUnits, deiTorqueBoost,
    deiVfSelection, deiPMMotorFrequency,
    // 140: values of the signal scale table
    Max_AIn1, Max_AIn2, Max_Ct, Max_Curr, Max_Freq, Max_Powr, Max_Temp, Max_Volt, Scaling_Hz,
};
inline constexpr int FirstSignalDependency = 1;
inline constexpr int LastSignalDependency = 77;
inline constexpr int FirstParameterDependency = 78;
inline constexpr int LastParameterDependency = 139;
inline constexpr int FirstScaleDependency = 140;
inline constexpr int LastScaleDependency = 148;
static_assert(deiAccelerationTime1 == 78 && deiPMMotorFrequency == 139 && Scaling_Hz == 148);

enum TDependencyTypeIndex : uint8_t { dtiDisabler, dtiUnits };
using TDependencies = std::array<TDependencyIndex, 2>;

// Which property of a referenced quantity an advanced signal value takes.
enum TAdvancedOscIndexType : uint8_t { aitDivisor, aitMaximum, aitMinimum, aitValue };
enum TAdvancedOscOrder : uint8_t {
    aooDivideThenMultiply, aooMaskThenShift, aooMultiplyThenDivide, aooShiftThenMask
};

enum TTimeFormat : uint8_t {
    tifNone, tifAutomatic, tifAutomatic_AlwaysShowHours, tifAutomatic_AlwaysShowMinutes,
    tifHoursAndMinutes, tifMinutesAndSeconds
};
enum TPowerFormat : uint8_t { pofNone, pofWatts, pofKilowatts };

// Value lists of signals.
enum TOscListId : uint8_t {
    oliNone, oliAbnormalState, oliWarningState, oliZeroSpeedState, oli440VState,
    oliFreqAgreeState, oliSetFreqAgreeState, oliFreqDet1State, oliFreqDet2State, oliUVState,
    oliPulsestopState, oliFrefCommState, oliSeqCommState, oliOverTorqueState, oliDirectionState,
    oliFaultDescription, oliFaultLog, oliOperationState, oliReadyState, oliResetParameter,
    oliReverseCommand, oliTerminal,
};

// Option lists of drop-down parameters.
enum TPrmListId : uint8_t {
    pliNone, pliAnalogInputAi2Function, pliAnalogInputAi2Source, pliAnalogInputAInBiasSlope,
    pliAnalogOutputModeSelection, pliAutoRestart, pliAutoRunInvalid, pliAutoRunStop,
    pliAutoTuning, pliBusVoltage, pliCommunicationsDataFormat,
    pliCommunicationsErrorOperationSelection, pliCommunicationsParitySelection,
    pliCommunicationsStopBits, pliControlMode, pliDecelerationTripTime,
    pliDirectionStartSelection, pliDisplayUnits, pliEnable, pliEnergySaveMode, pliFanControl,
    pliFeedbackSelection, pliFrequencySource, pliKeypadStop, pliKeypadUpDown, pliMfitRunMode,
    pliInitFreqSelection, pliMotorCurrent, pliMotorOverloadOl1Curve,
    pliMotorOverloadOl1Operation, pliMotorOverloadOl1Selection, pliMotorType, pliMotorVoltage,
    pliParameterCopy, pliParameterLock, pliPidFeedbackDisplay, pliPidModeSelection,
    pliPidOffset, pliPowerLossSelection, pliReferenceSource2, pliRelaySelection,
    pliResetModeSelection, pliReverseOperation, pliRunSource, pliSelectLanguage,
    pliSerialBaudRate, pliStartingMethod, pliStoppingMethod, pliTerminalSelection,
    pliTorqueDetectionResponse, pliTorqueDetectionSelection, pliTripPrevention_Acceleration,
    pliTripPrevention_Deceleration, pliTripPrevention_Run, pliUnit, pliUpDownStopMode,
    pliVfSelection, pliVFModeSelect, pliBasicCtrlMode, pliMotorRotateDirection,
    pliRunCmdSelection, pliFreqSourceSelection, pliFreqCmdModes, pliHDNDSelection,
    pliCmdCharacteristic, pliZeroSpeedOperationSelection, pliMaximumFreq, pliAppAdjustment,
    pliPolesofMotor, pliMultiFuncTermSetting, pliMultiFuncTermSettingS3, pliUpDownStatus,
    pliScanTime, pliMultiFuncTermType, pliMultiFuncTermType2, pliRelayOutput, pliRelayType,
    pliUnderCurrentMode, pliUpDownFreqSelection, pliOutPutCouplerOutputSelection,
    pliFreqSettingPulseInput, pliFuncSettingPulseOutput, pliAIInputSignalType,
    pliAIBiasSlopeSetting, pliFGainSetting, pliAI2FunctionSetting, pliAO1FunctionSetting,
    pliAccelDecelSelectionMultiSpeed, pliAutoOperationModeSelection,
    pliOperationDirectionSelectionSpeedStage, pliStopModeSelection, pliInvalidValidSelection,
    pliStartSelection, pliStallPreventionFunc, pliMotorOverloadProtectionOL1,
    pliStartUpModeOverloadProtectionOpOL1, pliOvHtProt, pliAVRSelection, pliMtrOLSelection,
    pliMtrOLCurveSelection, pliOverTorqueDetection, pliOverTorqueOperation,
    pliLowTorqueDetection, pliLowTorqueOperation, pliExternalFaultOperation,
    pliDetectionOfExternalFault, pliBaudRate, pliStopBit, pliParity, pliDataFormat,
    pliFaultStop, pliPIDTargetValue, pliPIDFeedbackValue, pliPIDControlMode,
    pliPIDFeedbackLossDetection, pliPIDReversalOutput, pliPIDSleep, pliPIDDirectionLock,
    pliRegenPrevSelection, pliFcSelection, pliPIDCarrierFreq, pliPIDAutoEnergySavingFunc,
    pliDetectingDisappearanceOfReferenceFreq, pliOutputKWHInit, pliSTOPKey, pliUpDown,
    pliDisplayScreenSelection, pliFeedbackDisplayMode, pliComponentsDisplayMode,
    pliFeedbackDisplayUnit, pliCustomUnitsLineSpeedDisplayMode, pliMonitoringControlMode,
    pliCumulativeOperationTime, pliParametersLocked, pliRestoreFactorySetting,
    pliFaultHistoryClearanceFunction, pliDisplayUnit, pliEngineeringUnit, pliCopyFuncSelection,
    pliAllowingReadingSelection, pliOperatorRemovedLCD, pliModeSelectionAutoTuning,
    pliErrorHistoryAutoTuning, pliPoles8, pliAccelDecelOfPPI, pliSpeedSelection,
    pliPGRotationDirection, pliSpecialEncoder, pliTorqueControl, pliSpeedLimit,
    pliPMEncoderType, pliPMMotorTuning, pliPMMotorTuningFaultHistory, pliAltRunCmdSelection,
    pliOprTerminals, pliLangSelection, pliAltFreqComSS, pliMainAltFreqComModes,
    pliMainFreqComCharSelection, pliPulseInputSelection, pliAccDecSelMS, pliAutoOpModeSel,
    pliDirOpStage, pliDCInjBrk, pliResetMode, pliDirectRun, pliSTPMD, pliStartMethod,
    pliStartMethodAfterFault, pliDCInjMode, pliStartSelFal, pliStallPrev, pliMotOvPrev,
    pliModOvPrev, pliSelRunPerm, pliFaulSelMotOv, pliFanCont, pliComModSel, pliPIDSwitchFunc,
    pliPIDUnit, pliInitCumEne, pliPrevOscSel, pliLinSpeedDisp, pliHideDisp, pliTimeFunc,
    pliStartStopDate, pliSrcTme, pliSelRTCSpd, pliSelRTCRotDir, pliFHSLV, pliFuncSelPmp,
    pliSetSinMulPmp, pliPmpPres, pliDispModeSelPmp, pliPrePresLev, pliDirWatPre,
    pliSyncSelMul, pliLocRemKey, pliEneryRecal, pliSelAccumEle, pliGivModFlow,
    pliDetFuncLowSuc, pliRecLowSuc, pliSelPmpConFunc, pliSelRel24Func, pliSelRel58Func,
    pliPmpConSrcSel, pliFDBUnit,
};
static_assert(pliFDBUnit == 207);

// --- Records ---------------------------------------------------------------------------

// Membership set over software-version indices (or applications): bit i = index i.
using FLASHSET = std::bitset<256>;

// Option list of a parameter or value list of a signal: TOTAL options in parallel arrays
// (at most MaxOptionCount). The option texts, enable bytes and values are owned here.
inline constexpr int MaxOptionCount = 80;
struct DESC_REC {
    int TOTAL = 0;
    QStringList STRARRAY;                          // "%.2d:%s" (parameters) or text (signals)
    std::vector<std::array<uint8_t, 5>> ENABLE_A;  // bytes 0..3: enabled in mode column 0..3
    std::vector<uint16_t> TRVALUE;                 // transmitted value
    QStringList Ext;                               // extension text
    std::vector<int> Units;                        // per-option number

    // Releases every option (TOTAL 0).
    void clear();
};

struct TPrmRange {
    Currency Minimum;
    Currency Maximum;
    QString Ext;  // unit text
};
using TPrmRanges = QList<TPrmRange>;
struct TPrmRangeStep {
    Currency Divisor;   // register counts per unit (100: two decimals)
    TPrmRanges Ranges;  // first range from registration; edit type 30 may add one per unit
};

struct TAdvancedOscIndex {
    TDependencyIndex Index = deiNone;
    TAdvancedOscIndexType IndexType = aitValue;
};
// A constant (Index.Index = deiNone) or a property of a referenced quantity.
struct TAdvancedOscValue {
    TAdvancedOscIndex Index;
    Currency Value;
};
struct TAdvancedOscUnits {
    TAdvancedOscIndex Index;
    QString Text;
};
struct TAdvancedOscOperations {
    TAdvancedOscOrder Order = aooDivideThenMultiply;
    TAdvancedOscValue Value1;
    TAdvancedOscValue Value2;
};
struct TAdvancedOscRange {
    TAdvancedOscValue Maximum;
    TAdvancedOscValue Minimum;
};

// Value columns of PRM_REC::Value_Index.
inline constexpr int ValueColumnCount = 10;
inline constexpr int ModeColumnCount = 5;      // columns 0..4
inline constexpr int TransferColumn = 7;       // drive/file values; signals: current value
inline constexpr int DefaultColumn = 8;        // registration default
inline constexpr int EditColumn = 9;           // group page / wizard / demonstration

// One parameter (ParameterList) or monitor/trend signal (SignalList) definition.
struct PRM_REC {
    int Index = 0;            // 1-based position in its list
    uint8_t SHT = 0;
    uint16_t Num = 0;
    QChar Menu;               // group letter 'A'..'Z'; signals 'U'
    QChar Menu_Sub;           // '1'
    uint16_t PRMNUM = 0;      // number within the group; signals: signal number
    uint16_t PRMADDR = 0;     // first holding register
    DESC_REC ValueSTR;
    QString PARAMETER_ID;     // "GG-NN"
    QString Title;
    std::array<Currency, ValueColumnCount> Value_Index{};
    TPrmRangeStep Range_Step;
    std::array<bool, 5> Visible_M1{};
    uint8_t EDIT_TYPE = 0;
    uint8_t HELP_TYPE = 0;
    FLASHSET FLASHNO_INDEX;   // software-version indices in which the parameter exists
    bool RUNNING = false;     // may be written while the motor runs
    bool KVA_TOTAL = false;   // depends on the drive rating
    bool KVA_VOLTAGE = false; // depends on the voltage class
    bool MONITOR_ONLY = false;
    int ADVANCED = 0;         // >= 1: only in factory mode
    FLASHSET APPLICATION_ID;
    int ENGINEERING = 0;
    Currency StepSize = Currency::fromInt(1);
    Currency DisabledValue = Currency::fromInt(-1);
    QString DisabledText;
    bool IsContinuation = false;  // a further register of the preceding entry's value
    uint16_t Mask = 0;
    uint8_t Shift = 0;
    QString SaveId;
    TOscListId OscListId = oliNone;
    TPrmListId PrmListId = pliNone;
    Currency DemoModeBase;
    uint8_t DemoModeRange = 0;
    TDependencies Dependencies{deiNone, deiNone};
    int LegacyIndex = -1;
    TTimeFormat TimeFormat = tifNone;
    TZorTimeUnits AutomaticTimeUnits = ztuSec;
    TPowerFormat PowerFormat = pofNone;
    TAdvancedOscOperations AdvancedOscOperations;
    TAdvancedOscValue AdvancedOscPrecision;
    TAdvancedOscRange AdvancedOscRange;
    TAdvancedOscUnits AdvancedOscUnits;
    int intTreeMainIndex = 0;  // 1-based group-tree node
    bool Refresh_Prm = false;  // set when a column value changed; cleared by its reader
};

// A list of owned records addressed 1..count(); out-of-range numbers give nullptr.
template <typename T>
class OneBasedList {
public:
    T *operator[](int n) const
    {
        return (n >= 1 && n <= count()) ? m_items[size_t(n - 1)].get() : nullptr;
    }
    int count() const { return int(m_items.size()); }
    T &append()
    {
        m_items.push_back(std::make_unique<T>());
        return *m_items.back();
    }
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};
using TPrmList = OneBasedList<PRM_REC>;

// One software version.
struct FLASH_REC {
    uint8_t Num = 0;       // list index 0..6
    int FlashNum = 0;      // version as the drive reports it; 0 = standard software
    QString FlashStr;      // long name
    QString FlashVersionDisplay;
};

struct TInvNum {
    int Maximum = 0;
    int Minimum = 0;
};
// One drive model.
struct INVERTER_REC {
    uint8_t Num = 0;  // 1-based list index
    TInvNum InvNum;   // model codes this entry stands for
    QString InvStr;   // "name: rating"
};

struct INFO_REC {
    QString LINE;
};

// One node slot of a multi-drop network.
struct STAT_REC {
    bool NODE_ID = false;
    int SREV = 0;
    QString STR1;
};

// Display row of one parameter (filled by the display-text routines).
struct parameter_info {
    QString Prm_Number, Prm_Title, Prm_Addr;
    int Prm_Display = 1;  // 2: read-only
    QString Prm_Value, Prm_Info, Prm_Unit, Prm_Unit_wSp, Prm_Actual_Value;
    int Prm_Select_Index = 0;
    QString Prm_Search_Str, strMinValue, strMaxValue;
    int Number_of_Digits = 0;
    double PrmRealActualValue = 0;
    double Prm_Multiplier = 0;
};

enum TInitializeEditMode : uint8_t { iemPrmToEdit, iemEditToPrm };

struct TLegacyIndexToNum {
    int LegacyIndex = 0;
    int Num = 0;
};
using TLegacyIndexToNumArray = QList<TLegacyIndexToNum>;

struct TSignalScaleTable {
    uint8_t Row = 0;  // 1..6 once selected
    // Values[scale index - Max_AIn1][row - 1]
    std::array<std::array<Currency, 6>, 9> Values{};
};

struct TMonitorBlockRange {
    int First = 0;  // signal numbers
    int Last = 0;
};

// --- Limits ----------------------------------------------------------------------------

inline constexpr int MaxParameterCount = 700;
inline constexpr int MaxSignalCount = 100;
inline constexpr int MaxFlashCount = 7;
inline constexpr int MaxDriveModelCount = 18;
inline constexpr int ProjectInfoLineCount = 20;
inline constexpr int NetworkNodeCount = 254;
inline constexpr int DefaultDriveModelCode = 1205;

// --- Globals of the drive model --------------------------------------------------------

extern TPrmList ParameterList;        // 1..ParameterCount
extern int ParameterCount;
extern TPrmList SignalList;           // 1..SignalCount
extern int SignalCount;
extern std::array<std::unique_ptr<FLASH_REC>, MaxFlashCount> FlashList;  // 0..6
extern int FlashCount;
extern uint16_t LastFlashIndex;
extern OneBasedList<INVERTER_REC> DriveModelList;  // 1..DriveModelCount
extern int DriveModelCount;
extern int DriveModelCode;
extern int DriveModelIndex;
extern int ScannedModelCode;
extern int FlashIndex;
extern uint16_t SelectedSoftwareVersion;
extern uint8_t ValueColumn;
// One table indexed by TDependencyIndex 0..139: 1..77 give signal numbers, 78..139
// parameter numbers; -1 = not present. The two names are the same table.
extern std::array<int, 140> DependencyMap;
inline std::array<int, 140> &DependencySignalMap = DependencyMap;
inline std::array<int, 140> &DependencyParameterMap = DependencyMap;
extern TSignalScaleTable SignalScaleTable;
extern std::array<TMonitorBlockRange, 9> MonitorBlockRanges;  // blocks 1..9 at [0..8]
extern std::array<uint16_t, 6> ClockParameterRegisters;  // month, day, year, hour, minute, second
extern std::array<INFO_REC, ProjectInfoLineCount> ProjectInfoLines;
// The project information as the reports print it: its lines without the blank ones at the end.
QStringList ProjectInformationLines();
extern QString CurrentProjectName, CurrentUserName;
extern QString CaseTitle1, CaseTitle2;
extern QString TempFolder;     // without a trailing separator
extern bool ParametersChanged;
extern bool ProjectModified;
extern QLocale LocalFormatSettings;
extern QChar LocalDecimalSeparator, LocalThousandSeparator;
extern QString LocalShortDateFormat, LocalShortTimeFormat;
extern std::array<QStringList, 6> ParameterOverviewTexts;
extern bool ApplicationStarted;
extern bool DriveOnline;
extern uint16_t DriveAddress;
extern uint16_t PlcRegisterBase;
extern std::array<STAT_REC, NetworkNodeCount + 1> NetworkNodes;  // 1..254; [0] unused
extern bool NetworkScanned;
extern std::atomic<int> BusyCount;  // changed only by ++ / --
extern int KeypadTurn;              // 1 = the real-time screen reads, 2 = the Keypad
extern bool KeypadActive, StatusActive, MonitorActive, TrendActive;
extern bool OpenedOffline, TrendOpenedOffline;
extern bool FactoryMode;

// Program options (loaded by Program Properties).
extern bool OptionVisualSetupFirst, OptionUserInfoAfterLoad, OptionStartupQuestions,
    OptionOverviewAfterRead, OptionOverviewAfterLoad, OptionCheckLimitsOnRead,
    OptionKeypadWarning, OptionOfferBackup, OptionShowWelcome, OptionConfirmRun,
    OptionConfirmStop, OptionConfirmReset, OptionConfirmReference, OptionConfirmDirection,
    OptionConfirmDriveChange, OptionConfirmParameterChange, OptionConfirmCloseOperator,
    OptionIgnoreCommErrors, Is50HzDefaultClass, OptionStandardSoftware,
    OptionAutoScanDriveType, OptionShowScanInfo;
extern int OptionMaxScanNode;
// The program options as the program starts with them, before Program Properties loads the
// stored ones (test programs return to them before every test).
void ResetProgramOptions();

// State of other screens kept with the model.
extern QString CommandLineFile;
extern bool CommandLineFileExists;
extern bool StartupQuestionsDone;
extern std::array<QString, 4> RecentProjectFiles;
extern QString CurrentFileName;
extern uint8_t OverviewFilterMode;
extern QString OverviewSearchText;
extern int SelectedParameterIndex;
extern bool OverviewUpdating;
extern bool NetworkScanCancel, NetworkScanFoundNode;
extern QString ProbedNodeText;
extern uint16_t TrendCustomRate;
extern int InfoLineCount;
extern uint16_t FileControlMode;
extern uint16_t FileSoftwareVersion;
extern int FileDriveModelCode;

// --- Reset and start-up ----------------------------------------------------------------

// Gives every global above its start value and empties the tables.
void ResetDriveData();
// Takes the separators and short formats from the system locale; equal decimal and
// thousand separators become "." and ",".
void InitNumberFormat();
// The same from a given locale (tests).
void InitNumberFormatFrom(const QLocale &locale);
// Applies separators and formats (equal separators become "." and ",").
void ApplyNumberFormat(QChar decimalSeparator, QChar thousandSeparator,
                       const QString &shortDate, const QString &shortTime);
// Strips one trailing "/" or "\" (program and temporary folders).
QString WithoutTrailingSeparator(const QString &folder);

// --- Services of the layers above ----------------------------------------------------------

// What the drive model asks of the application shell; the composition root installs them.
// Unset entries do nothing, so the model runs headless.
struct TModelServices {
    // BuildDriveTables: the main window's caption and views (only once the window exists).
    std::function<void(const QString &caption)> setCaption;
    std::function<void()> refreshParameterViews;  // grid, drive comparison, group tree
    // The project information dialog shown for editing (the project writer's question);
    // true when the user accepted it. Unset: the question's Yes changes nothing.
    std::function<bool()> editProjectInformation;
};
// Installs the services and returns the previous ones.
TModelServices InstallModelServices(TModelServices services);
const TModelServices &ModelServices();

// --- Registration ----------------------------------------------------------------------

// Flags of RegisterParameterEntry.
enum TParameterFlag : uint8_t {
    pfAdvanced = 1u << 0,
    pfKvaVoltage = 1u << 1,
    pfMonitorOnly = 1u << 2,
    pfKvaTotal = 1u << 3,
    pfRunning = 1u << 4,
};

// One parameter definition as the compiled-in table passes it.
struct TParameterEntry {
    QChar GroupLetter;
    uint16_t Number = 0;
    uint16_t Address = 0;
    QString Title;
    QString UnitText;
    Currency Default, Minimum, Maximum, Divisor;
    uint8_t EditType = 0;
    FLASHSET SoftwareSet;
    uint8_t Flags = 0;  // TParameterFlag bits
    FLASHSET ApplicationSet;
    Currency StepSize = Currency::fromInt(1);
    Currency DisabledValue = Currency::fromInt(-1);
    QString DisabledText = QStringLiteral("Off");
    bool IsContinuation = false;
    TPrmListId PrmListId = pliNone;
};

// The full registration of one parameter.
struct TParameterDefinition {
    uint8_t SHT = 0;
    QChar Menu, Menu_Sub;
    uint16_t PRMNUM = 0, PRMADDR = 0;
    QString Id, Title, UnitText;
    std::array<Currency, 4> Defaults{};
    Currency Minimum, Maximum, Divisor;
    std::array<bool, 4> Visible{true, true, true, true};
    uint8_t EditType = 0, HelpType = 1;
    bool RUNNING = false;
    FLASHSET SoftwareSet;
    bool KVA_TOTAL = false, KVA_VOLTAGE = false, MONITOR_ONLY = false;
    int ADVANCED = 0;
    FLASHSET ApplicationSet;
    int ENGINEERING = 0;
    Currency StepSize = Currency::fromInt(1);
    Currency DisabledValue = Currency::fromInt(-1);
    QString DisabledText;
    bool IsContinuation = false;
    TPrmListId PrmListId = pliNone;
};

// The full registration of one signal.
struct TSignalDefinition {
    QString Title, UnitText;
    uint16_t Address = 0;
    TOscListId OscListId = oliNone;
    bool IsContinuation = false;
    uint8_t Shift = 0;
    uint16_t Mask = 0;
    bool MONITOR_ONLY = false;
    std::bitset<80> DependencyBits;  // dependency indices 1..77
    uint8_t DemoModeRange = 0;
    Currency DemoModeBase;
    uint8_t EditType = 0, HelpType = 1;
    Currency Divisor, Maximum, Minimum;
    std::array<bool, 4> Visible{true, true, true, true};
    std::array<Currency, 4> Defaults{};
};

// Registration modes.
inline constexpr uint8_t FirstBuildMode = 0;
inline constexpr uint8_t RebuildMode = 1;

// Display id "GG-NN" ('A' = 00 .. 'Z' = 25, "@@" for other letters).
QString ParameterIdText(QChar groupLetter, int number);
// Registers one entry of the compiled-in parameter table (edit type, list, flags).
void RegisterParameterEntry(uint8_t mode, const TParameterEntry &entry);
// Full parameter registration: mode 0 appends (with the order and count checks), mode 1
// overwrites record RegistrationNumber; every consistency failure ends the program.
void RegisterParameter(uint8_t mode, const TParameterDefinition &def);
// Full signal registration, same modes.
void RegisterSignal(uint8_t mode, const TSignalDefinition &def);
// A signal at NextRegisterAddress; advances the address afterwards when asked.
void RegisterSignalEntry(uint8_t mode, const QString &title, const QString &unitText,
                         TOscListId oscListId, bool advanceAddress, bool isContinuation,
                         uint8_t shift, uint16_t mask, bool monitorOnly,
                         const std::bitset<80> &dependencyBits, uint8_t demoModeRange,
                         Currency demoModeBase, uint8_t editType, Currency divisor,
                         Currency maximum, Currency minimum);
// An advanced signal (edit type 50). Flags: bit 0 advance the address, bit 1
// continuation, bit 2 MONITOR_ONLY.
void RegisterAdvancedSignal(uint8_t mode, const QString &title, const TAdvancedOscUnits &units,
                            const TAdvancedOscRange &range, uint8_t flags, TOscListId oscListId,
                            const std::bitset<80> &dependencyBits, const TAdvancedOscRange &demo,
                            const TAdvancedOscOperations &operations,
                            const TAdvancedOscValue &precision);
// The placeholder signal "NOT USED" (takes no register of its own).
void RegisterUnusedSignal(uint8_t mode);
// Legacy file key of the signal registered last (first call wins).
void SetSignalLegacyKey(const QString &key, int legacyIndex);
void StartMonitorBlock(uint16_t address);
void EndMonitorBlock();
// (1 shl k) or 1 for each member k <= 7.
uint8_t AdvancedSignalFlags(std::initializer_list<int> members);
// For each parameter quantity (78..139): DependencyParameterMap[index] := entry registered last.
void MarkDependencyParameters(std::initializer_list<TDependencyIndex> indices);

// Registration state shared by the table routines.
struct TRegistrationState {
    uint16_t RegistrationNumber = 0;
    uint16_t ParameterSequenceMark = 0;
    uint16_t SignalSequenceMark = 0;
    QString GroupKey, PreviousGroupKey;
    int GroupTreeCounter = 0;
    uint16_t NextRegisterAddress = 0;
    int EntryCounter = 0;
    int MonitorBlock = 1;
};
extern TRegistrationState Registration;
// Start of the parameter table: number 0, group keys "--"/"XX", counters 0.
void StartParameterRegistration();
// Start of the signal table: number 0, address 62, monitor block 1.
void StartSignalRegistration();
// Clears the two sequence marks (start-up work).
void ClearRegistrationMarks();

// Advanced record constructors.
TAdvancedOscIndex ClearAdvancedIndex();
TAdvancedOscUnits ClearAdvancedUnits();
TAdvancedOscValue ClearAdvancedValue();
TAdvancedOscOperations ClearAdvancedOperations();
TAdvancedOscRange ClearAdvancedRange();
TAdvancedOscValue MakeAdvancedIndex(TDependencyIndex index, TAdvancedOscIndexType indexType);
TAdvancedOscValue MakeAdvancedConstant(Currency value);
TAdvancedOscUnits MakeAdvancedUnits(const QString &text);
TAdvancedOscOperations MakeAdvancedOperations(TAdvancedOscOrder order,
                                              const TAdvancedOscValue &value1,
                                              const TAdvancedOscValue &value2);
TAdvancedOscRange MakeAdvancedRange(const TAdvancedOscValue &minimum,
                                    const TAdvancedOscValue &maximum);
TAdvancedOscOperations MakeConstantOperations(TAdvancedOscOrder order, Currency c1, Currency c2);
TAdvancedOscRange MakeConstantRange(Currency minimum, Currency maximum);
TAdvancedOscRange MakeIndexedRange(TDependencyIndex index, TAdvancedOscIndexType indexType,
                                   Currency minimum);

// --- Build and release -----------------------------------------------------------------

// Builds (mode 0, once) or rebuilds in place (mode 1) the parameter table, option lists,
// signal table and signal value lists for DriveModelCode and FlashIndex; refreshes the
// main window through the hooks once ApplicationStarted is set. Built for another model or
// software than the last time, the program settings are that drive type's defaults, so
// CurrentFileName is forgotten (the caption shows no file either).
void BuildDriveTables(uint8_t mode);
// Releases every record and option; counts become 0 and the lists empty.
void FreeDriveTables();
// Raw copies of every entry between the program column and the transfer column.
void CopyProgramToTransferColumn();
void CopyTransferToProgramColumn();

// --- Value columns and conversions -----------------------------------------------------

// Fixed-point helpers (results on the 1/10,000 grid, ties to even).
Currency CurrencyMul(Currency a, Currency b);
Currency CurrencyDiv(Currency a, Currency b);  // b != 0
// Fixed decimals with LocalDecimalSeparator and LocalThousandSeparator ("1,234.50").
QString LocalFixedPointText(Currency value, int decimals);
// |value| rounded half to even; negatives as 16-bit two's complement.
uint16_t ToRegisterWord(Currency value);

bool IsModeColumn(int column);
int ResolveValueColumn(int column);
int CurrentValueColumn();
bool IsValueColumnValid(int column);

// Parameter accessors (row = parameter number; invalid rows give neutral results).
Currency ParameterColumnValue(const TPrmList &list, int row, int column, bool takeClock);
Currency ParameterValue(const TPrmList &list, int row, int column, bool takeClock);
void SetParameterColumnValue(const TPrmList &list, int row, int column, bool markChanged,
                             Currency value);
void SetParameterValue(const TPrmList &list, int row, int column, bool markChanged,
                       Currency value);
void CopyValueColumn(const TPrmList &list, int row, int fromColumn, bool markChanged,
                     int toColumn);
void CopyValueColumnRaw(const TPrmList &list, int row, int fromColumn, bool markChanged,
                        int toColumn);
// Register word -> value of one entry (sign from bit 15 when the minimum is negative,
// divided by the divisor unless the word is the disabled value).
void StoreParameterRawValue(const TPrmList &list, int row, int column, uint16_t word);
// Value of one entry -> register word.
uint16_t ParameterRegisterWord(const TPrmList &list, int row, int column);
Currency ParameterMinimum(const TPrmList &list, int row, int column);
Currency ParameterMaximum(const TPrmList &list, int row, int column);
Currency ParameterDivisor(const TPrmList &list, int row);
int ParameterDecimals(const TPrmList &list, int row);
QString ParameterUnitText(const TPrmList &list, int row, int column);
bool IsValueInRange(const TPrmList &list, int row, int column, Currency value);
Currency ClampParameterValue(const TPrmList &list, int row, int column, Currency value);
// Rounds to the step size and tells the user when the value changed.
Currency RoundToStep(const TPrmList &list, int row, Currency value);
int OptionIndexOfValue(const TPrmList &list, int row, Currency value);
int OptionIndexOfColumn(const TPrmList &list, int row, int column);
int FindOptionByValue(const DESC_REC &desc, Currency value);
bool HoldsDisabledValue(const TPrmList &list, int row, int column);
// Combined value of the register entries starting at row (first entry = low word).
Currency CombineRegisterWords(const TPrmList &list, int row, int column);
// Decimals of a divisor (1 -> 0, 10 -> 1, 100 -> 2).
int DivisorDecimals(Currency divisor);

// Signal accessors (number = signal number).
Currency SignalValue(const TPrmList &list, int number, bool demo);
void SetSignalValue(const TPrmList &list, int number, Currency value);
void StoreSignalRawValue(const TPrmList &list, int number, uint16_t word);
uint16_t SignalRegisterWord(const TPrmList &list, int number);
Currency SignalMinimum(const TPrmList &list, int number);
Currency SignalMaximum(const TPrmList &list, int number);
Currency SignalDivisor(const TPrmList &list, int number);
int SignalDecimals(const TPrmList &list, int number);
QString SignalUnitText(const TPrmList &list, int number, bool demo);
Currency ClampSignalValue(const TPrmList &list, int number, Currency value);
// Random source of the demonstration mode (tests install a fixed one).
struct DemoRandomSource {
    std::function<int(int limit)> integer;  // 0..limit-1
    std::function<double()> fraction;       // [0, 1)
};
void SetDemoRandomSource(DemoRandomSource source);

// Dependency accessors.
Currency DependencyValue(const TPrmList &signalList, const TPrmList &parameterList,
                         TDependencyIndex index, bool takeClock, bool demo, int column);
Currency AdvancedValue(const TAdvancedOscValue &value, bool demo);
int64_t AdvancedValueInteger(const TAdvancedOscValue &value, bool demo);
// The scale table's row in use (1..6): the selected one, row 1 while none was selected
// (0 counts as 1, above 6 as 6). Every reader and writer of the table's values goes by it.
int SelectedScaleRow();
Currency ScaleValue(TDependencyIndex index);
void SelectScaleSet(int row);
void SetScaleValue(TDependencyIndex index, Currency value);

// Range routines: kind 3 = divisor, 2 = first maximum, other = first minimum.
Currency RangeValue(const TPrmRangeStep &rangeStep, int kind);
void SetRangeValue(TPrmRangeStep &rangeStep, int kind, Currency value);
QString RangeUnitText(const TPrmRangeStep &rangeStep);
void SetRangeUnitText(TPrmRangeStep &rangeStep, const QString &text);

// Entry walks: advance Index when asked; true when the walk of one value ends there.
bool NextParameterRegister(const TPrmList &list, int &index, bool advance);
bool NextSignalRegister(const TPrmList &list, int &index, bool advance);

// Predicates (each false for an invalid index).
bool IsValidParameterIndex(const TPrmList &list, int row);
bool IsValidSignalIndex(const TPrmList &list, int number);
bool IsComboParameter(const TPrmList &list, int row);
bool IsEditBoxParameter(const TPrmList &list, int row);
bool IsTextParameter(const TPrmList &list, int row);
bool HasDisabledValue(const TPrmList &list, int row);
bool IsMultiRegisterParameter(const TPrmList &list, int row);
bool IsSteppedParameter(const TPrmList &list, int row);
bool IsModeRangeParameter(const TPrmList &list, int row);
bool IsTimeParameter(const TPrmList &list, int row);
bool IsMinutesParameter(const TPrmList &list, int row);
bool IsParameterAccessible(const TPrmList &list, int row);
bool IsParameterVisible(const TPrmList &list, int row, int column, int mode);
bool IsParameterEditable(const TPrmList &list, int row, int column, int mode);
bool IsPlainSignal(const TPrmList &list, int number);
bool IsValueListSignal(const TPrmList &list, int number);
bool IsMultiRegisterSignal(const TPrmList &list, int number);
bool IsTimeSignal(const TPrmList &list, int number);
bool IsPowerSignal(const TPrmList &list, int number);
bool IsSignalSelectable(const TPrmList &list, int number);
bool IsSignalDependency(int index);
bool IsParameterDependency(int index);
bool IsScaleDependency(int index);
bool SignalDependencyAssigned(int index);
bool ParameterDependencyAssigned(int index);

// Edit-type sets.
bool IsEditBoxType(int editType);
bool HasDisabledValueType(int editType);
