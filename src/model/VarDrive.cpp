/*
 * Holds the program-wide model state — parameter, signal, flash and drive-model tables, options
 * and session flags — and the code that resets it and builds the tables. BuildDriveTables builds
 * the parameter table, option lists, signal table and signal value lists in that order. The
 * Register functions here add entries one at a time and share the Registration record for entry
 * numbers, register addresses, group tree indices and monitor blocks. In FirstBuildMode
 * registration appends records and demands entries in order 1, 2, 3. Otherwise it overwrites the
 * record with the same number, so a rebuild must register the same entries in the same order.
 */
#include "VarDrive.h"

#include "Default.h"
#include "DriveSize.h"
#include "SignalTable.h"

#include "Fatal.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

// --- Globals ---------------------------------------------------------------------------

TPrmList ParameterList;
int ParameterCount = 0;
TPrmList SignalList;
int SignalCount = 0;
// These are fixed slots owned through unique_ptr. ClearTables resets every slot and zeroes
// FlashCount.
std::array<std::unique_ptr<FLASH_REC>, MaxFlashCount> FlashList;
int FlashCount = 0;
uint16_t LastFlashIndex = 0;
OneBasedList<INVERTER_REC> DriveModelList;
int DriveModelCount = 0;
// BuildSignalTable reads this for the rated-current range, and ResetDriveData puts it back to
// DefaultDriveModelCode.
int DriveModelCode = DefaultDriveModelCode;
int DriveModelIndex = 0;
int ScannedModelCode = 0;
int FlashIndex = 0;
uint16_t SelectedSoftwareVersion = 0;
uint8_t ValueColumn = 0;
// -1 marks an absent quantity; ResetDriveData fills the array with -1 and maps deiNone to 0.
std::array<int, 140> DependencyMap{};
TSignalScaleTable SignalScaleTable;
std::array<TMonitorBlockRange, 9> MonitorBlockRanges{};
std::array<uint16_t, 6> ClockParameterRegisters{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
std::array<INFO_REC, ProjectInfoLineCount> ProjectInfoLines;
QString CurrentProjectName, CurrentUserName;
QString CaseTitle1, CaseTitle2;
QString TempFolder;
bool ParametersChanged = false;
bool ProjectModified = false;
QLocale LocalFormatSettings;
QChar LocalDecimalSeparator = QLatin1Char('.');
QChar LocalThousandSeparator = QLatin1Char(',');
QString LocalShortDateFormat, LocalShortTimeFormat;
std::array<QStringList, 6> ParameterOverviewTexts;
bool ApplicationStarted = false;
bool DriveOnline = false;
uint16_t DriveAddress = 1;
uint16_t PlcRegisterBase = 0;
std::array<STAT_REC, NetworkNodeCount + 1> NetworkNodes;
bool NetworkScanned = false;
// Atomic, so the busy counter can be changed from more than one thread. ResetDriveData sets it
// back to 0.
std::atomic<int> BusyCount{0};
int KeypadTurn = 1;
bool KeypadActive = false, StatusActive = false, MonitorActive = false, TrendActive = false;
bool OpenedOffline = false, TrendOpenedOffline = false;
bool FactoryMode = false;

// These are the options' start values. OptionStartValues records them, and ResetDriveData assigns
// the same values by hand, so a changed default must be changed in both places.
bool OptionVisualSetupFirst = false, OptionUserInfoAfterLoad = false,
     OptionStartupQuestions = false, OptionOverviewAfterRead = false,
     OptionOverviewAfterLoad = false, OptionCheckLimitsOnRead = false,
     OptionKeypadWarning = true, OptionOfferBackup = true, OptionShowWelcome = true,
     OptionConfirmRun = false, OptionConfirmStop = false, OptionConfirmReset = false,
     OptionConfirmReference = false, OptionConfirmDirection = false,
     OptionConfirmDriveChange = true, OptionConfirmParameterChange = true,
     OptionConfirmCloseOperator = true, OptionIgnoreCommErrors = false,
     Is50HzDefaultClass = false, OptionStandardSoftware = false,
     OptionAutoScanDriveType = false, OptionShowScanInfo = false;
int OptionMaxScanNode = 16;

namespace {

// The options as the program starts with them, taken from the definitions above.
struct TOptionStart {
    bool *option;
    bool value;
};
// Runs during this file's dynamic initialization, after the bools above already hold their
// constant start values. The values are therefore recorded before any code changes an option.
// FactoryMode is kept with the options.
const std::vector<TOptionStart> OptionStartValues = [] {
    std::vector<TOptionStart> values;
    for (bool *option : {&OptionVisualSetupFirst, &OptionUserInfoAfterLoad, &OptionStartupQuestions,
                         &OptionOverviewAfterRead, &OptionOverviewAfterLoad, &OptionCheckLimitsOnRead,
                         &OptionKeypadWarning, &OptionOfferBackup, &OptionShowWelcome, &OptionConfirmRun,
                         &OptionConfirmStop, &OptionConfirmReset, &OptionConfirmReference, &OptionConfirmDirection,
                         &OptionConfirmDriveChange, &OptionConfirmParameterChange, &OptionConfirmCloseOperator,
                         &OptionIgnoreCommErrors, &Is50HzDefaultClass, &OptionStandardSoftware,
                         &OptionAutoScanDriveType, &OptionShowScanInfo, &FactoryMode})
        values.push_back({option, *option});
    return values;
}();
const int OptionMaxScanNodeStart = OptionMaxScanNode;

// The model and software the tables were last built for (none before the first build).
struct TTablesDriveType {
    int modelCode = 0;
    int flashIndex = 0;
    uint16_t softwareVersion = 0;
    // Two drive types are equal only when model code, flash index and software version all match.
    bool operator==(const TTablesDriveType &) const = default;
};
// Empty until BuildDriveTables first runs, and again after ResetDriveData, so the first build
// after either never clears the file name.
std::optional<TTablesDriveType> TablesBuiltFor;

} // namespace

// Restores each option from the values recorded at start-up, not from ResetDriveData's
// assignments, and leaves all other state alone.
void ResetProgramOptions()
{
    for (const TOptionStart &start : OptionStartValues)
        *start.option = start.value;
    OptionMaxScanNode = OptionMaxScanNodeStart;
}

QString CommandLineFile;
bool CommandLineFileExists = false;
bool StartupQuestionsDone = false;
std::array<QString, 4> RecentProjectFiles;
QString CurrentFileName;
uint8_t OverviewFilterMode = 0;
QString OverviewSearchText;
int SelectedParameterIndex = 0;
bool OverviewUpdating = false;
bool NetworkScanCancel = false, NetworkScanFoundNode = false;
QString ProbedNodeText;
uint16_t TrendCustomRate = 10;
int InfoLineCount = 0;
uint16_t FileControlMode = 0;
uint16_t FileSoftwareVersion = 0;
int FileDriveModelCode = 0;

TRegistrationState Registration;

namespace {

// Holds callbacks into the user interface; any of them may be empty, and the uses in this file
// check before calling.
TModelServices g_services;

// Empties all four tables and zeroes their counts; TablesBuiltFor and the registration state are
// left unchanged.
void ClearTables()
{
    ParameterList.clear();
    SignalList.clear();
    for (auto &flash : FlashList)
        flash.reset();
    DriveModelList.clear();
    ParameterCount = 0;
    SignalCount = 0;
    FlashCount = 0;
    DriveModelCount = 0;
}

} // namespace

// --- Reset -----------------------------------------------------------------------------

QString WithoutTrailingSeparator(const QString &folder)
{
    // Only one trailing slash or backslash is removed: "C:/Temp/" becomes "C:/Temp", and "/"
    // becomes empty.
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder.left(folder.size() - 1);
    return folder;
}

void ApplyNumberFormat(QChar decimalSeparator, QChar thousandSeparator,
                       const QString &shortDate, const QString &shortTime)
{
    // A locale that uses one character for both would make number texts ambiguous.
    if (decimalSeparator == thousandSeparator) {
        decimalSeparator = QLatin1Char('.');
        thousandSeparator = QLatin1Char(',');
    }
    LocalDecimalSeparator = decimalSeparator;
    LocalThousandSeparator = thousandSeparator;
    LocalShortDateFormat = shortDate;
    LocalShortTimeFormat = shortTime;
}

void InitNumberFormatFrom(const QLocale &locale)
{
    LocalFormatSettings = locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Takes the first character of each locale separator. An empty decimal point falls back to
    // '.', and an empty group separator falls back to a no-break space (U+00A0). ApplyNumberFormat
    // still replaces an equal pair with '.' and ','.
    ApplyNumberFormat(decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0),
                      group.isEmpty() ? QChar(0xA0) : group.at(0),
                      locale.dateFormat(QLocale::ShortFormat),
                      locale.timeFormat(QLocale::ShortFormat));
}

void InitNumberFormat()
{
    InitNumberFormatFrom(QLocale::system());
}

// Puts the globals back to their state before any project or drive is loaded. The tables are freed
// and TablesBuiltFor emptied, so the next BuildDriveTables counts as a first build.
// ApplicationStarted goes false, so that build skips the view refresh.
void ResetDriveData()
{
    ApplicationStarted = false;
    InitNumberFormat();
    ClearTables();
    TablesBuiltFor.reset();
    SelectedSoftwareVersion = 0;
    ValueColumn = 0;
    FlashIndex = 0;
    DriveModelCode = DefaultDriveModelCode;
    DriveModelIndex = 0;
    DriveAddress = 1;
    PlcRegisterBase = 0;
    for (auto &line : ProjectInfoLines)
        line.LINE.clear();
    CaseTitle1 = QStringLiteral("CASE Parameters P1");
    CaseTitle2 = QStringLiteral("CASE Parameters P2");
    // The program folder is the application directory, or the current directory when no
    // QCoreApplication exists yet.
    ProgramFolder = WithoutTrailingSeparator(QCoreApplication::instance()
                                                 ? QCoreApplication::applicationDirPath()
                                                 : QDir::currentPath());
    TempFolder = WithoutTrailingSeparator(QDir::tempPath());
    ParametersChanged = false;
    OpenedOffline = false;
    TrendCustomRate = 10;
    // Every option to its start value, until Program Properties loads the stored ones.
    OptionVisualSetupFirst = OptionUserInfoAfterLoad = OptionStartupQuestions = false;
    OptionOverviewAfterRead = OptionOverviewAfterLoad = OptionCheckLimitsOnRead = false;
    OptionKeypadWarning = OptionOfferBackup = OptionShowWelcome = true;
    OptionConfirmRun = OptionConfirmStop = OptionConfirmReset = false;
    OptionConfirmReference = OptionConfirmDirection = false;
    OptionConfirmDriveChange = OptionConfirmParameterChange = OptionConfirmCloseOperator = true;
    OptionIgnoreCommErrors = Is50HzDefaultClass = OptionStandardSoftware = false;
    OptionAutoScanDriveType = OptionShowScanInfo = false;
    OptionMaxScanNode = 16;
    NetworkScanFoundNode = false;
    DriveOnline = false;
    KeypadTurn = 1;
    KeypadActive = StatusActive = MonitorActive = TrendActive = false;
    for (auto &file : RecentProjectFiles)
        file.clear();
    for (auto &node : NetworkNodes) {
        node.NODE_ID = false;
        node.SREV = 0;
    }
    NetworkScanCancel = NetworkScanned = StartupQuestionsDone = false;
    OptionShowWelcome = true;
    OverviewFilterMode = 0;
    OverviewSearchText.clear();
    InfoLineCount = 0;
    FileControlMode = 0;
    CommandLineFile.clear();
    CommandLineFileExists = FactoryMode = false;
    OptionConfirmRun = OptionConfirmStop = OptionConfirmReset = false;
    OptionConfirmReference = OptionConfirmDirection = false;
    OptionConfirmDriveChange = OptionConfirmParameterChange = OptionConfirmCloseOperator = true;
    // Only the entry counter of Registration is reset here; the other registration fields are
    // reset by the Start…Registration functions and ClearRegistrationMarks.
    Registration.EntryCounter = 0;
    OptionIgnoreCommErrors = Is50HzDefaultClass = false;
    CurrentFileName.clear();
    ProjectModified = false;
    CurrentProjectName.clear();
    CurrentUserName.clear();
    OptionStandardSoftware = false;
    OptionMaxScanNode = 16;
    BusyCount = 0;
    OverviewUpdating = false;
    // No quantity is present before the first build.
    DependencyMap.fill(-1);
    DependencyMap[deiNone] = 0;
    SignalScaleTable = TSignalScaleTable{};
    // All nine monitor block ranges go back to value-initialized first and last numbers.
    MonitorBlockRanges = {};
}

TModelServices InstallModelServices(TModelServices services)
{
    // Swaps in the new callbacks and returns the ones they replace, so the caller can reinstall
    // the previous set later.
    std::swap(g_services, services);
    return services;
}

const TModelServices &ModelServices()
{
    return g_services;
}

// --- Option lists ----------------------------------------------------------------------

void DESC_REC::clear()
{
    // Clears the option count and all five option lists together.
    TOTAL = 0;
    STRARRAY.clear();
    ENABLE_A.clear();
    TRVALUE.clear();
    Ext.clear();
    Units.clear();
}

// --- Registration ----------------------------------------------------------------------

namespace {

// Builds the list number from the high byte of the address and the parameter number, so address
// 0x0302 with number 5 gives "3-5".
QString ListNumberText(const PRM_REC &rec)
{
    return QString::number(rec.PRMADDR >> 8) + QLatin1Char('-') + QString::number(rec.PRMNUM);
}

// Checks of one parameter definition; each failure ends the program.
void CheckParameterDefinition(const PRM_REC &rec, const TParameterDefinition &def)
{
    // The list-number text is built once for the messages below, and each failed check calls
    // FatalError with it.
    const QString l = ListNumberText(rec);
    // Minimum may equal maximum only for monitor-only entries, and the divisor must be positive.
    if (def.Minimum == def.Maximum && !def.MONITOR_ONLY)
        FatalError(QStringLiteral("Paramater List Error Min=Max List No. : ") + l);
    if (def.Minimum > def.Maximum)
        FatalError(QStringLiteral("Paramater List Error Min>Max List No. : ") + l);
    if (def.Divisor.raw == 0)
        FatalError(QStringLiteral("Range Step List Error List No. : ") + l);
    if (def.Divisor.raw < 0)
        FatalError(QStringLiteral("Range Step List Error List < 0 NO. : ") + l);
    // Each of the four default columns must lie in the range. An edit type with a disabled value
    // also accepts that value: with range 0..10 and disabled value 999, a default of 999 passes.
    const bool hasDisabled = HasDisabledValueType(def.EditType);
    for (int k = 0; k < 4; ++k) {
        const Currency d = def.Defaults[size_t(k)];
        const bool inRange = def.Minimum <= d && d <= def.Maximum;
        if (!inRange && !(hasDisabled && d == def.DisabledValue))
            FatalError(QStringLiteral("Default Value Control Mode %1 not in Range List Parameter No: ")
                           .arg(k + 1) + l);
    }
    // Only edit type 1 and edit-box types are accepted. Types 12 and 13 need a step size other
    // than 1. Types with a disabled value need that value set to something other than -1 and a
    // non-empty disabled text.
    if (def.EditType != 1 && !IsEditBoxType(def.EditType))
        FatalError(QStringLiteral("Parameter Type is not Valid List Parameter No: ") + l);
    if ((def.EditType == 12 || def.EditType == 13) && def.StepSize == Currency::fromInt(1))
        FatalError(QStringLiteral("Resolution not set for List Type Parameter No: ") + l);
    if (hasDisabled && def.DisabledValue == Currency::fromInt(-1))
        FatalError(QStringLiteral("Disabled Value not set for List Parameter No: ") + l);
    if (hasDisabled && def.DisabledText.isEmpty())
        FatalError(QStringLiteral("Disabled Text not set for List Parameter No: ") + l);
}

// Signal checks are looser than parameter checks: minimum may equal maximum and a negative divisor
// passes; only a zero divisor is rejected. The default-column messages name the four columns VF,
// PG, FL and FLPG.
void CheckSignalDefinition(const TSignalDefinition &def, int n)
{
    const QString l = QString::number(n);
    // Every signal register must be at or above SignalBaseAddress, which StartSignalRegistration
    // uses as the first address.
    if (def.Address < SignalBaseAddress)
        FatalError(QStringLiteral("Memory address for \"") + def.Title
                   + QStringLiteral("\" is below base address."));
    if (def.Minimum > def.Maximum)
        FatalError(QStringLiteral("OSCILLOSCOPE LIST ERROR MIN>MAX LIST NO. :") + l);
    if (def.Divisor.raw == 0)
        FatalError(QStringLiteral("OSCILLOSCOPE RANGE STEP LIST ERROR LIST NO. :") + l);
    static const char *const modeNames[4] = {"VF", "PG", "FL", "FLPG"};
    for (int k = 0; k < 4; ++k) {
        const Currency d = def.Defaults[size_t(k)];
        if (d < def.Minimum || d > def.Maximum)
            FatalError(QStringLiteral("OSCILLOSCOPE DEFAULT VALUE %1 not in Range LIST NO :")
                           .arg(QLatin1String(modeNames[k])) + l);
    }
}

// Overwrites only the first range, appending it when the list is empty; later ranges in the list
// are kept.
void SetFirstRange(TPrmRangeStep &rangeStep, Currency divisor, Currency minimum,
                   Currency maximum, const QString &unit)
{
    rangeStep.Divisor = divisor;
    if (rangeStep.Ranges.isEmpty())
        rangeStep.Ranges.append(TPrmRange{});
    rangeStep.Ranges[0] = TPrmRange{minimum, maximum, unit};
}

} // namespace

namespace {

// "%1" with width 2 and '0' fill, put together by hand: the tables are built twice at every
// start, 750 identifiers each time, and formatting through arg() was a fifth of that.
void AppendTwoDigits(QString &text, int value)
{
    // Values outside 0..99 take the arg() path, where 2 is only a minimum width, so 123 gives
    // "123" and -5 gives "-5". On the fast path 7 gives "07".
    if (value < 0 || value > 99) {
        text += QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        return;
    }
    text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

} // namespace

// Turns the group letter into its two-digit position in the alphabet and appends the two-digit
// number. 'C' with 4 gives "02-04", and a letter outside A..Z gives "@@-04".
QString ParameterIdText(QChar groupLetter, int number)
{
    const char16_t c = groupLetter.unicode();
    QString text;
    text.reserve(5);
    if (c >= u'A' && c <= u'Z')
        AppendTwoDigits(text, int(c - u'A'));
    else
        text += QStringLiteral("@@");
    text += QLatin1Char('-');
    AppendTwoDigits(text, number);
    return text;
}

// Maps a compact table entry onto a full definition. All four default columns get the same value,
// Menu_Sub is always '1', the help type is 1, and each pf flag fills its own field.
void RegisterParameterEntry(uint8_t mode, const TParameterEntry &e)
{
    TParameterDefinition def;
    def.SHT = 0;
    def.Menu = e.GroupLetter;
    def.Menu_Sub = QLatin1Char('1');
    def.PRMNUM = e.Number;
    def.PRMADDR = e.Address;
    def.Id = ParameterIdText(e.GroupLetter, e.Number);
    def.Title = e.Title;
    def.UnitText = e.UnitText;
    def.Defaults = {e.Default, e.Default, e.Default, e.Default};
    def.Minimum = e.Minimum;
    def.Maximum = e.Maximum;
    def.Divisor = e.Divisor;
    def.EditType = e.EditType;
    def.HelpType = 1;
    def.SoftwareSet = e.SoftwareSet;
    def.ApplicationSet = e.ApplicationSet;
    def.ENGINEERING = 0;
    def.ADVANCED = (e.Flags & pfAdvanced) ? 1 : 0;
    def.KVA_VOLTAGE = e.Flags & pfKvaVoltage;
    def.MONITOR_ONLY = e.Flags & pfMonitorOnly;
    def.KVA_TOTAL = e.Flags & pfKvaTotal;
    def.RUNNING = e.Flags & pfRunning;
    def.StepSize = e.StepSize;
    def.DisabledValue = e.DisabledValue;
    def.DisabledText = e.DisabledText;
    def.IsContinuation = e.IsContinuation;
    def.PrmListId = e.PrmListId;
    RegisterParameter(mode, def);
    // The counters step only after RegisterParameter returns; the register address comes from the
    // entry itself, and NextRegisterAddress is only stepped along.
    ++Registration.EntryCounter;
    ++Registration.NextRegisterAddress;
}

void RegisterParameter(uint8_t mode, const TParameterDefinition &def)
{
    // RegistrationNumber is shared with signal registration and restarted by the Start functions,
    // so parameter n is the n-th registration since StartParameterRegistration.
    const int n = ++Registration.RegistrationNumber;
    PRM_REC *rec = nullptr;
    // On a first build both the mark and the list size must equal n - 1, so entries arrive
    // strictly in order. A second first build fails unless the lists and marks were cleared first.
    // The count may not pass MaxParameterCount.
    if (mode == FirstBuildMode) {
        if (Registration.ParameterSequenceMark != n - 1 || ParameterList.count() != n - 1)
            FatalError(QStringLiteral("Parameter list should be an ascending order with stepsize of 1! ")
                       + QString::number(n));
        Registration.ParameterSequenceMark = uint16_t(n);
        if (ParameterCount + 1 > MaxParameterCount)
            FatalError(QStringLiteral("Maximum number of parameters exceeded!"));
        ++ParameterCount;
        rec = &ParameterList.append();
    } else {
        rec = ParameterList[n];
        // A rebuild that registers more entries than the first build is a table fault.
        if (!rec)
            FatalError(QStringLiteral("Parameter list should be an ascending order with stepsize of 1! ")
                       + QString::number(n));
    }

    rec->Index = n;
    rec->Num = uint16_t(n);
    rec->ADVANCED = def.ADVANCED;
    rec->APPLICATION_ID = def.ApplicationSet;
    rec->FLASHNO_INDEX = def.SoftwareSet;
    rec->EDIT_TYPE = def.EditType;
    rec->HELP_TYPE = def.HelpType;
    rec->ENGINEERING = def.ENGINEERING;
    rec->IsContinuation = def.IsContinuation;
    rec->KVA_TOTAL = def.KVA_TOTAL;
    rec->KVA_VOLTAGE = def.KVA_VOLTAGE;
    rec->MONITOR_ONLY = def.MONITOR_ONLY;
    rec->RUNNING = def.RUNNING;
    rec->Menu = def.Menu;
    rec->Menu_Sub = def.Menu_Sub;
    rec->PRMADDR = def.PRMADDR;
    rec->PRMNUM = def.PRMNUM;
    rec->PrmListId = def.PrmListId;
    rec->DisabledValue = def.DisabledValue;
    rec->DisabledText = def.DisabledText;
    rec->StepSize = def.StepSize;
    rec->SHT = def.SHT;
    rec->Title = def.Title;
    rec->PARAMETER_ID = def.Id;
    rec->SaveId = def.Id;
    rec->AutomaticTimeUnits = ztuSec;
    rec->DemoModeBase = Currency();
    rec->DemoModeRange = 0;
    // Signal-only fields such as legacy index, mask, shift and list id get neutral values for
    // parameters.
    rec->LegacyIndex = -1;
    rec->Mask = 0;
    rec->Shift = 0;
    rec->OscListId = oliNone;
    rec->PowerFormat = pofNone;
    rec->TimeFormat = tifNone;
    SetFirstRange(rec->Range_Step, def.Divisor, def.Minimum, def.Maximum, def.UnitText);
    for (int k = 0; k < 4; ++k) {
        rec->Value_Index[size_t(k)] = def.Defaults[size_t(k)];
        rec->Visible_M1[size_t(k)] = def.Visible[size_t(k)];
    }

    // A new group tree index starts whenever Menu + Menu_Sub differs from the previous entry's.
    // Groups A1, A1, B1, A1 get 1, 1, 2, 3, and the counter restarts at 0 with each
    // StartParameterRegistration.
    Registration.GroupKey = QString(def.Menu) + def.Menu_Sub;
    if (Registration.GroupKey != Registration.PreviousGroupKey) {
        Registration.PreviousGroupKey = Registration.GroupKey;
        ++Registration.GroupTreeCounter;
    }
    rec->intTreeMainIndex = Registration.GroupTreeCounter;

    // The entry's own registers only: its continuation entries are registered next.
    CopyValueColumnRaw(ParameterList, n, ValueColumn, false, DefaultColumn);
    // A rebuild also refreshes the transfer column; a first build does not.
    if (mode != FirstBuildMode)
        CopyValueColumnRaw(ParameterList, n, ValueColumn, false, TransferColumn);
    rec->Refresh_Prm = false;

    // The check reads the stored record for its list-number text, so it must run after the fields
    // are filled.
    CheckParameterDefinition(*rec, def);
}

void RegisterSignal(uint8_t mode, const TSignalDefinition &def)
{
    const int n = ++Registration.RegistrationNumber;
    PRM_REC *rec = nullptr;
    // Uses the same in-order rule as parameters: the signal mark must equal SignalCount and the
    // list size must be n - 1. The count is capped at MaxSignalCount.
    if (mode == FirstBuildMode) {
        if (Registration.SignalSequenceMark != SignalCount || SignalList.count() != n - 1)
            FatalError(QStringLiteral("Oscilloscope list should be an ascending order with stepsize of 1!"));
        ++Registration.SignalSequenceMark;
        if (SignalCount + 1 > MaxSignalCount)
            FatalError(QStringLiteral("Maximum number of oscilloscope U1/U2 parameters exceeded!"));
        ++SignalCount;
        rec = &SignalList.append();
    } else {
        rec = SignalList[n];
        if (!rec)
            FatalError(QStringLiteral("Oscilloscope list should be an ascending order with stepsize of 1!"));
    }

    rec->Index = n;
    rec->Num = uint16_t(n);
    rec->PRMNUM = uint16_t(n);
    rec->ADVANCED = 0;
    // Signals are valid for application ids 1..9, with bit 0 left clear, and for every flash bit.
    rec->APPLICATION_ID.reset();
    for (int a = 1; a <= 9; ++a)
        rec->APPLICATION_ID.set(size_t(a));
    rec->FLASHNO_INDEX.set();
    rec->DemoModeBase = def.DemoModeBase;
    rec->DemoModeRange = def.DemoModeRange;
    rec->EDIT_TYPE = def.EditType;
    rec->HELP_TYPE = def.HelpType;
    rec->IsContinuation = def.IsContinuation;
    rec->Mask = def.Mask;
    rec->Shift = def.Shift;
    rec->MONITOR_ONLY = def.MONITOR_ONLY;
    rec->OscListId = def.OscListId;
    rec->Title = def.Title;
    rec->Menu = QLatin1Char('U');
    rec->Menu_Sub = QLatin1Char('1');
    rec->PRMADDR = def.Address;
    rec->DisabledText = QStringLiteral("Off");
    rec->DisabledValue = Currency::fromInt(-1);
    rec->ENGINEERING = 0;
    rec->KVA_TOTAL = rec->KVA_VOLTAGE = rec->RUNNING = false;
    rec->LegacyIndex = -1;
    // The ids are emptied so that SetSignalLegacyKey, which writes only an empty SaveId, can set
    // them after this call.
    rec->PARAMETER_ID.clear();
    rec->SaveId.clear();
    rec->PowerFormat = pofNone;
    rec->PrmListId = pliNone;
    rec->StepSize = Currency::fromInt(1);
    rec->TimeFormat = tifNone;
    SetFirstRange(rec->Range_Step, def.Divisor, def.Minimum, def.Maximum, def.UnitText);
    for (int k = 0; k < 4; ++k) {
        rec->Value_Index[size_t(k)] = def.Defaults[size_t(k)];
        rec->Visible_M1[size_t(k)] = def.Visible[size_t(k)];
    }
    rec->Dependencies = {deiNone, deiNone};

    // Each served quantity in the signal range maps to this signal's number. A later signal
    // serving the same quantity replaces it, and bits outside
    // FirstSignalDependency..LastSignalDependency are ignored.
    for (int i = FirstSignalDependency; i <= LastSignalDependency; ++i) {
        if (def.DependencyBits.test(size_t(i)))
            DependencySignalMap[size_t(i)] = n;
    }

    CheckSignalDefinition(def, n);
}

// Takes the current register address, fills a definition whose four defaults all equal the
// minimum, and registers it. Only then does it step the address, and only when advanceAddress is
// set, so a sharing entry leaves the next one on the same register.
void RegisterSignalEntry(uint8_t mode, const QString &title, const QString &unitText,
                         TOscListId oscListId, bool advanceAddress, bool isContinuation,
                         uint8_t shift, uint16_t mask, bool monitorOnly,
                         const std::bitset<80> &dependencyBits, uint8_t demoModeRange,
                         Currency demoModeBase, uint8_t editType, Currency divisor,
                         Currency maximum, Currency minimum)
{
    TSignalDefinition def;
    def.Title = title;
    def.UnitText = unitText;
    def.Address = Registration.NextRegisterAddress;
    def.OscListId = oscListId;
    def.IsContinuation = isContinuation;
    def.Shift = shift;
    def.Mask = mask;
    def.MONITOR_ONLY = monitorOnly;
    def.DependencyBits = dependencyBits;
    def.DemoModeRange = demoModeRange;
    def.DemoModeBase = demoModeBase;
    def.EditType = editType;
    def.HelpType = 1;
    def.Divisor = divisor;
    def.Maximum = maximum;
    def.Minimum = minimum;
    def.Defaults = {minimum, minimum, minimum, minimum};
    RegisterSignal(mode, def);
    if (advanceAddress)
        ++Registration.NextRegisterAddress;
}

void RegisterAdvancedSignal(uint8_t mode, const QString &title, const TAdvancedOscUnits &units,
                            const TAdvancedOscRange &range, uint8_t flags, TOscListId oscListId,
                            const std::bitset<80> &dependencyBits, const TAdvancedOscRange &demo,
                            const TAdvancedOscOperations &operations,
                            const TAdvancedOscValue &precision)
{
    // Bit 0 of flags advances the address, bit 1 marks a continuation, and bit 2 means
    // monitor-only. The plain fields get shift 0, mask 0xFFFF, divisor 1 and edit type 50, while
    // the conversion, precision and range go into the advanced records below. For an indexed bound
    // the plain value is the default Currency that MakeAdvancedIndex stores.
    RegisterSignalEntry(mode, title, units.Text, oscListId, flags & 1, flags & 2, 0, 0xFFFF,
                        flags & 4, dependencyBits, uint8_t(demo.Maximum.Value.trunc()),
                        demo.Minimum.Value, 50, Currency::fromInt(1), range.Maximum.Value,
                        range.Minimum.Value);
    // The record just registered is the one at RegistrationNumber.
    PRM_REC *rec = SignalList[Registration.RegistrationNumber];
    rec->AdvancedOscOperations = operations;
    rec->AdvancedOscPrecision = precision;
    rec->AdvancedOscRange = range;
    rec->AdvancedOscUnits = units;
}

void RegisterUnusedSignal(uint8_t mode)
{
    // Registers the placeholder at the current address without advancing it, with range 0..1, mask
    // 0 and no served quantities.
    RegisterSignalEntry(mode, QStringLiteral("NOT USED"), QString(), oliNone, false, false, 0, 0,
                        false, {}, 0, Currency(), 0, Currency::fromInt(1), Currency::fromInt(1),
                        Currency());
}

void SetSignalLegacyKey(const QString &key, int legacyIndex)
{
    // Applies to the last registered signal. The key is trimmed, and a blank key or a record that
    // already has a SaveId is left unchanged, so only the first key set after each registration
    // counts.
    PRM_REC *rec = SignalList[Registration.RegistrationNumber];
    const QString trimmed = key.trimmed();
    if (rec && rec->SaveId.isEmpty() && !trimmed.isEmpty()) {
        rec->LegacyIndex = legacyIndex;
        rec->SaveId = trimmed;
    }
}

void StartMonitorBlock(uint16_t address)
{
    // The block index comes from Registration.MonitorBlock. Outside 1..9 nothing happens, not even
    // the address change. First is the number the next registered signal will receive.
    const int k = Registration.MonitorBlock;
    if (k < 1 || k > 9)
        return;
    MonitorBlockRanges[size_t(k - 1)].First = Registration.RegistrationNumber + 1;
    // 0xFFFF leaves the running address where it is.
    if (address != 0xFFFF)
        Registration.NextRegisterAddress = address;
}

void EndMonitorBlock()
{
    // Last is the most recent registration. The block index moves on only here, so a block started
    // twice without an end reuses its slot.
    const int k = Registration.MonitorBlock;
    if (k < 1 || k > 9)
        return;
    MonitorBlockRanges[size_t(k - 1)].Last = Registration.RegistrationNumber;
    ++Registration.MonitorBlock;
}

uint8_t AdvancedSignalFlags(std::initializer_list<int> members)
{
    // Bit 0, advance the address, is always set; members 0..7 add their bits and other members are
    // ignored. {2} gives 5, and {} gives 1.
    uint8_t flags = 1;
    for (int k : members) {
        if (k >= 0 && k <= 7)
            flags |= uint8_t(1u << k);
    }
    return flags;
}

void MarkDependencyParameters(std::initializer_list<TDependencyIndex> indices)
{
    // Maps each parameter-type quantity to the entry registered last, so it has to be called right
    // after that entry's registration. Other indices are skipped.
    for (TDependencyIndex index : indices) {
        if (IsParameterDependency(index))
            DependencyParameterMap[index] = Registration.RegistrationNumber;
    }
}

void StartParameterRegistration()
{
    // Restarts numbering, group tree counting and the address at 0; the sequence marks and
    // MonitorBlock are not touched.
    Registration.RegistrationNumber = 0;
    Registration.GroupKey = QStringLiteral("--");
    Registration.PreviousGroupKey = QStringLiteral("XX");
    Registration.GroupTreeCounter = 0;
    Registration.NextRegisterAddress = 0;
    Registration.EntryCounter = 0;
}

void StartSignalRegistration()
{
    Registration.RegistrationNumber = 0;
    // Signals start at SignalBaseAddress in monitor block 1; the sequence marks are kept.
    Registration.NextRegisterAddress = SignalBaseAddress;
    Registration.MonitorBlock = 1;
}

void ClearRegistrationMarks()
{
    // Needed before a first build, together with emptied lists, because first-build registration
    // requires the marks to match the list sizes.
    Registration.ParameterSequenceMark = 0;
    Registration.SignalSequenceMark = 0;
}

// --- Advanced record constructors ------------------------------------------------------

TAdvancedOscIndex ClearAdvancedIndex() { return {}; }
TAdvancedOscUnits ClearAdvancedUnits() { return {}; }
TAdvancedOscValue ClearAdvancedValue() { return {}; }
TAdvancedOscOperations ClearAdvancedOperations() { return {}; }
TAdvancedOscRange ClearAdvancedRange() { return {}; }

TAdvancedOscValue MakeAdvancedIndex(TDependencyIndex index, TAdvancedOscIndexType indexType)
{
    // The value is read from the given quantity; its constant part is left as the default
    // Currency.
    return TAdvancedOscValue{TAdvancedOscIndex{index, indexType}, Currency()};
}

TAdvancedOscValue MakeAdvancedConstant(Currency value)
{
    return TAdvancedOscValue{TAdvancedOscIndex{}, value};
}

TAdvancedOscUnits MakeAdvancedUnits(const QString &text)
{
    return TAdvancedOscUnits{TAdvancedOscIndex{}, text};
}

TAdvancedOscOperations MakeAdvancedOperations(TAdvancedOscOrder order,
                                              const TAdvancedOscValue &value1,
                                              const TAdvancedOscValue &value2)
{
    return TAdvancedOscOperations{order, value1, value2};
}

TAdvancedOscRange MakeAdvancedRange(const TAdvancedOscValue &minimum,
                                    const TAdvancedOscValue &maximum)
{
    // The aggregate is built maximum first, while this function and its callers take minimum
    // first; keep that argument order when calling.
    return TAdvancedOscRange{maximum, minimum};
}

TAdvancedOscOperations MakeConstantOperations(TAdvancedOscOrder order, Currency c1, Currency c2)
{
    return MakeAdvancedOperations(order, MakeAdvancedConstant(c1), MakeAdvancedConstant(c2));
}

TAdvancedOscRange MakeConstantRange(Currency minimum, Currency maximum)
{
    return MakeAdvancedRange(MakeAdvancedConstant(minimum), MakeAdvancedConstant(maximum));
}

TAdvancedOscRange MakeIndexedRange(TDependencyIndex index, TAdvancedOscIndexType indexType,
                                   Currency minimum)
{
    // Builds a fixed minimum with a maximum read from a quantity; Range::MaxFreq, for example,
    // uses Max_Freq with aitValue.
    return MakeAdvancedRange(MakeAdvancedConstant(minimum), MakeAdvancedIndex(index, indexType));
}

// --- Build and release -----------------------------------------------------------------

void BuildDriveTables(uint8_t mode)
{
    // Tables of another drive type hold its defaults, not the project file's settings: Save
    // asks for a name then instead of writing them over that file.
    const TTablesDriveType driveType{DriveModelCode, FlashIndex, SelectedSoftwareVersion};
    // Only a change of model code, flash index or software version after an earlier build clears
    // the file name; the first build keeps it.
    if (TablesBuiltFor && *TablesBuiltFor != driveType)
        CurrentFileName.clear();
    TablesBuiltFor = driveType;
    if (g_services.setCaption)
        g_services.setCaption(QStringLiteral("K730 Desk Software"));
    BuildParameterTable(mode);
    ClearOptionCounts(mode);
    BuildOptionLists(mode);
    BuildSignalTable(mode);
    // The signal value lists walk SignalList, so they must come after BuildSignalTable.
    BuildSignalValueLists(mode);
    // Views are refreshed, and the selection reset to index 0, only once ApplicationStarted is
    // set.
    if (ApplicationStarted) {
        if (g_services.refreshParameterViews)
            g_services.refreshParameterViews();
        SelectedParameterIndex = 0;
    }
}

void FreeDriveTables()
{
    // Besides the tables this also empties the project information lines and the recent files;
    // TablesBuiltFor is kept.
    for (auto &line : ProjectInfoLines)
        line.LINE.clear();
    for (auto &file : RecentProjectFiles)
        file.clear();
    ClearTables();
}

void CopyProgramToTransferColumn()
{
    // Copies the working column into the transfer column for every parameter, leaving signals
    // untouched; CopyTransferToProgramColumn does the reverse.
    for (int n = 1; n <= ParameterList.count(); ++n) {
        PRM_REC *rec = ParameterList[n];
        rec->Value_Index[TransferColumn] = rec->Value_Index[ValueColumn];
    }
}

void CopyTransferToProgramColumn()
{
    for (int n = 1; n <= ParameterList.count(); ++n) {
        PRM_REC *rec = ParameterList[n];
        rec->Value_Index[ValueColumn] = rec->Value_Index[TransferColumn];
    }
}

QStringList ProjectInformationLines()
{
    QStringList lines;
    for (const INFO_REC &line : ProjectInfoLines)
        lines.append(line.LINE);
    // Drops blank or whitespace-only lines from the end only, so "a", "", "b", " " gives "a", "",
    // "b".
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}
