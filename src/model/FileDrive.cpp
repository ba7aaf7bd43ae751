// Project and recovery backup files.

#include "FileDrive.h"

#include "Default.h"
#include "Messages.h"
#include "VarDriveTexts.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QSet>

#include <optional>

namespace {

// When set, supplies the header date instead of today's date; exchanged through SetFileDateSource.
FileDateSource g_fileDate;

const QString FileTypeLine = QStringLiteral("FILE TYPE  : KAPO K730 FILE 1.8.0.1");
const QString DateLinePrefix = QStringLiteral("DATE       : ");

// Width of value, ";" and padding after "<id>=": the value field ends at column 26.
constexpr int ValueFieldEnd = 25;
constexpr int UnitWidth = 7;
// Drop-down lines pad the title to this width before " - " and the option text.
constexpr int ListTitleWidth = 30;

QString HeaderDate()
{
    const QDate date = g_fileDate ? g_fileDate() : QDate::currentDate();
    return LocalFormatSettings.toString(date, LocalShortDateFormat);
}

bool IsWrittenParameter(const TPrmList &list, int n)
{
    const PRM_REC *rec = list[n];
    // FlashIndex is range-checked before it is converted for the bit test, so a negative index
    // never reaches test().
    return rec && !rec->SaveId.isEmpty() && !rec->MONITOR_ONLY && FlashIndex >= 0
           && FlashIndex <= 255 && rec->FLASHNO_INDEX.test(size_t(FlashIndex));
}

QString ParameterLine(const TPrmList &list, int n)
{
    const PRM_REC &rec = *list[n];
    const Currency value = ParameterColumnValue(list, n, ValueColumn, false);
    // The field narrows as the id grows: the id "P00-02" gives a width of 19, so the 7-character
    // "P00-02=" plus the field ends at column 26.
    const int valueWidth = ValueFieldEnd - int(rec.SaveId.size());
    const QString unit = PadText(UnitWidth, ParameterUnitText(list, n, ValueColumn));
    const QString head = rec.SaveId + QLatin1Char('=');
    // Plain parameters are written as value with the parameter's decimals, unit, then title.
    if (!IsComboParameter(list, n))
        return head + FormatFileValue(valueWidth, ParameterDecimals(list, n), value) + unit
               + rec.Title;

    QString optionText = QStringLiteral("Unknown setting");
    // Options are matched on the whole part of the value; the fraction is dropped.
    const int64_t whole = value.trunc();
    const DESC_REC &desc = rec.ValueSTR;
    // The search never runs past either the option count or the stored values.
    const int total = std::min<int>(desc.TOTAL, int(desc.TRVALUE.size()));
    int match = -1;
    // The first option with the value wins.
    for (int i = 0; i < total && match < 0; ++i) {
        if (desc.TRVALUE[size_t(i)] == whole)
            match = i;
    }
    const size_t modeColumn = size_t(ResolveValueColumn(ValueColumn));
    if (match >= 0) {
        // Only columns 0..4 are checked against the enable flags; a disabled option still goes
        // into the file after the warning.
        if (modeColumn < 5 && desc.ENABLE_A[size_t(match)][modeColumn] == 0)
            ShowMessageDialog(QStringLiteral("Parameter Setting Disabled: ") + rec.PARAMETER_ID
                                  + QStringLiteral(", #") + QString::number(n),
                              MessageKind::Warning, MessageButton::Ok);
        optionText = desc.STRARRAY.value(match);
    } else {
        // With no matching option the user is warned and the line ends in "Unknown setting".
        ShowMessageDialog(QStringLiteral("Parameter setting ") + QString::number(whole)
                              + QStringLiteral(" not found for ") + rec.Title,
                          MessageKind::Warning, MessageButton::Ok);
    }
    // Drop-down values are always written with 0 decimals.
    return head + FormatFileValue(valueWidth, 0, value) + unit + PadText(ListTitleWidth, rec.Title)
           + QStringLiteral(" - ") + optionText;
}

} // namespace

FileDateSource SetFileDateSource(FileDateSource source)
{
    // The previous source is returned, so a caller can put it back afterwards.
    std::swap(g_fileDate, source);
    return source;
}

// --- Writing -------------------------------------------------------------------------------

bool HasProjectInformation()
{
    // Any non-empty name, user or info line counts as project information.
    if (!CurrentProjectName.isEmpty() || !CurrentUserName.isEmpty())
        return true;
    for (const INFO_REC &line : ProjectInfoLines) {
        if (!line.LINE.isEmpty())
            return true;
    }
    return false;
}

QString RefusedProjectNameCharacters(QStringView name)
{
    return LineTextRefusedCharacters(name);
}

QStringList ProjectFileLines(const TPrmList &list, bool withProjectInformation)
{
    // The file always starts with these sections in this order; the model is written by name and
    // the software version as a plain number.
    QStringList lines{QStringLiteral("[FILE INFO]"), QString(), FileTypeLine,
                      DateLinePrefix + HeaderDate(), QString(),
                      QStringLiteral("[DRIVE TYPE]"), QString(), DriveModelNameText(DriveModelCode),
                      QString(), QStringLiteral("[FLASH NO.]"), QString(),
                      QString::number(SelectedSoftwareVersion), QString(),
                      QStringLiteral("[PARAMETERS K730]"), QString()};
    // Parameters are numbered from 1; only those IsWrittenParameter accepts get a line.
    for (int n = 1; n <= list.count(); ++n) {
        if (IsWrittenParameter(list, n))
            lines.append(ParameterLine(list, n));
    }
    if (withProjectInformation) {
        // Every info line is written, empty ones included, so the line count in the file is fixed.
        lines << QString() << QStringLiteral("[PROJECT NAME]") << CurrentProjectName
              << QStringLiteral("[USER NAME]") << CurrentUserName << QString()
              << QStringLiteral("[INFO]");
        for (const INFO_REC &line : ProjectInfoLines)
            lines << line.LINE;
        lines << QString();
    }
    return lines;
}

bool WriteProjectFile(const TPrmList &list, const QString &fileName)
{
    bool accepted = false;
    // The editor runs only after a Yes and only when the service provides it; its result decides
    // whether the project sections are written.
    if (ShowMessageDialog(QStringLiteral("Would you like to change or view the project "
                                         "information before saving this file?"),
                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
            == MessageButton::Yes
        && ModelServices().editProjectInformation)
        accepted = ModelServices().editProjectInformation();
    // Declining the dialog keeps what the project already holds in the file.
    const QStringList lines = ProjectFileLines(list, accepted || HasProjectInformation());

    // When the file cannot be opened the message is shown here and ReportFileError is not reached.
    if (!OpenTextFileForWrite(fileName, SharedTextFile)) {
        ShowMessage(FileErrorMessage(QStringLiteral("Unable to open file for write access."),
                                     SharedTextFile.errorString()));
        return false;
    }
    bool written = true;
    for (const QString &line : lines) {
        if (!WriteTextLine(SharedTextFile, line)) {
            written = false;
            break;
        }
    }
    // After a failed line the partly written file is cancelled; otherwise the outcome of closing
    // decides success.
    if (!written) {
        CancelTextFile(SharedTextFile);
    } else {
        written = CloseTextFile(SharedTextFile);
    }
    // ReportFileError gets 0 on success and 1 on failure, with the file's error text.
    ReportFileError(written ? 0 : 1, SharedTextFile.errorString());
    return written;
}

// --- Reading -------------------------------------------------------------------------------

namespace {

struct SectionName {
    const char *name;
    TProjectSection section;
};
// Every section the reader knows, in any section of the file.
const SectionName ProjectSections[] = {
    {"[CONTROL MODE]", TProjectSection::ControlMode}, {"[DRIVE TYPE]", TProjectSection::DriveType},
    {"[FLASH NO.]", TProjectSection::FlashNo},        {"[FILE INFO]", TProjectSection::FileInfo},
    {"[PROJECT NAME]", TProjectSection::ProjectName}, {"[USER NAME]", TProjectSection::UserName},
    {"[INFO]", TProjectSection::Info},                {"[PARAMETERS K730]", TProjectSection::Parameters},
};

// The section a line names; the line trimmed and its ASCII letters upper-cased.
std::optional<TProjectSection> SectionNamedBy(const QString &upperTrimmed)
{
    for (const SectionName &s : ProjectSections) {
        // The line must equal the section name exactly; callers pass it trimmed and upper-cased,
        // so "[drive type]" with spaces around it matches.
        if (upperTrimmed == QLatin1String(s.name))
            return s.section;
    }
    return std::nullopt;
}

bool IsKeySeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('=');
}

// Key and value of a parameter line, or false when the line is malformed.
bool ParseParameterLine(const QString &line, QString &key, Currency &value)
{
    // Only the first 30 characters are read: the separator and the closing ";" must both lie
    // within them, or the line is malformed.
    constexpr int ScanLength = 30;
    const int scan = std::min<int>(ScanLength, int(line.size()));
    int separator = -1;
    for (int i = 0; i < scan && separator < 0; ++i) {
        if (IsKeySeparator(line.at(i)))
            separator = i;
    }
    if (separator < 0)
        return false;
    QString valueText;
    for (int i = separator + 1; i < scan; ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(';')) {
            if (valueText.isEmpty())
                return false;
            const auto parsed = TextToScaledValue(valueText, true);
            if (!parsed)
                return false;
            // The key is everything before the first separator, untrimmed.
            key = line.left(separator);
            value = *parsed;
            return true;
        }
        // Between the separator and ";" only digits, "-" and "." are allowed, so "P00-02=2;..."
        // gives the text "2" while "P00-02= 2;" fails on the space.
        if (c != QLatin1Char('-') && c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
        valueText += c;
    }
    return false;
}

// 1..5 digits and at most 65535; anything else is not a version.
bool ParseSoftwareVersion(const QString &text, uint16_t &version)
{
    // Five digits cannot overflow the 32-bit number; "65536" passes the length test but is refused
    // by the limit below.
    if (text.isEmpty() || text.size() > 5)
        return false;
    uint32_t number = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - u'0');
    }
    if (number > 0xFFFF)
        return false;
    version = uint16_t(number);
    return true;
}

} // namespace

// state carries the current section and what has been read from one line to the next, so lines
// must be fed in file order to one state.
TProjectLine ClassifyProjectLine(TProjectReadState &state, const QString &line)
{
    TProjectLine result;
    const QString trimmed = TrimText(line);
    const QString upper = AsciiUpperText(trimmed);

    // Section names are recognized inside any section; an early parameters section is reported
    // without changing the current section.
    if (const auto section = SectionNamedBy(upper)) {
        if (*section == TProjectSection::Parameters && (!state.versionRead || !state.modelRead)) {
            result.kind = TProjectLineKind::ParametersTooEarly;
            return result;
        }
        state.section = *section;
        result.kind = TProjectLineKind::Section;
        return result;
    }

    // Other lines are read by the current section; blank lines and lines of unread sections keep
    // the default kind of result.
    switch (state.section) {
    case TProjectSection::DriveType: {
        if (trimmed.isEmpty())
            break;
        // A name that matches no model gives a negative code and an error.
        const int code = DriveModelCodeFromName(trimmed);
        if (code < 0) {
            result.kind = TProjectLineKind::DriveTypeError;
            break;
        }
        FileDriveModelCode = code;
        state.modelRead = true;
        result.kind = TProjectLineKind::DriveModel;
        break;
    }
    case TProjectSection::ControlMode:
        if (trimmed.isEmpty())
            break;
        if (upper == QLatin1String("V/F CONTROL") || upper == QLatin1String("VECTOR CONTROL")) {
            // V/F control gives 0 and vector control gives 1; without such a line FileControlMode
            // keeps whatever the caller set.
            FileControlMode = upper == QLatin1String("V/F CONTROL") ? 0 : 1;
            result.kind = TProjectLineKind::ControlMode;
        } else {
            result.kind = TProjectLineKind::ControlModeError;
        }
        break;
    case TProjectSection::FlashNo: {
        // Spaces inside the number are dropped, so "1 740" reads as 1740.
        QString digits = trimmed;
        digits.remove(QLatin1Char(' '));
        if (digits.isEmpty())
            break;
        uint16_t version = 0;
        if (!ParseSoftwareVersion(digits, version)) {
            result.kind = TProjectLineKind::VersionError;
            break;
        }
        FileSoftwareVersion = version;
        state.versionRead = true;
        result.kind = TProjectLineKind::SoftwareVersion;
        break;
    }
    case TProjectSection::Parameters:
        // Lines shorter than 4 characters or starting with a separator are skipped without an
        // error.
        if (trimmed.isEmpty() || trimmed.size() < 4 || IsKeySeparator(trimmed.at(0)))
            break;
        result.kind = ParseParameterLine(trimmed, result.key, result.value)
                          ? TProjectLineKind::ParameterValue
                          : TProjectLineKind::MalformedParameter;
        break;
    case TProjectSection::ProjectName:
    case TProjectSection::UserName:
        if (trimmed.isEmpty())
            break;
        result.kind = state.section == TProjectSection::ProjectName ? TProjectLineKind::ProjectName
                                                                    : TProjectLineKind::UserName;
        // The untrimmed line is kept as the name.
        result.text = line;
        break;
    case TProjectSection::Info:
        // At most ProjectInfoLineCount info lines are taken, blank ones included, each cut to
        // ProjectInfoLineLength; further lines are ignored.
        if (state.infoLines >= ProjectInfoLineCount)
            break;
        ++state.infoLines;
        result.kind = TProjectLineKind::InfoLine;
        result.text = line.left(ProjectInfoLineLength);
        break;
    default:
        break;
    }
    return result;
}

bool IsProjectSectionName(const QString &text)
{
    return SectionNamedBy(AsciiUpperText(TrimText(text))).has_value();
}

int StoreProjectValue(const TPrmList &list, const QString &key, Currency value)
{
    // The first parameter whose SaveId matches regardless of case takes the value in
    // TransferColumn; the 1-based row is returned, 0 when no id matches.
    for (int n = 1; n <= list.count(); ++n) {
        if (list[n]->SaveId.compare(key, Qt::CaseInsensitive) == 0) {
            SetParameterColumnValue(list, n, TransferColumn, false, value);
            return n;
        }
    }
    return 0;
}

namespace {

void ShowError(const QString &text)
{
    ShowMessageDialog(text, MessageKind::Error, MessageButton::Ok);
}

// Values that the drive would refuse take the program setting; false when the user cancels.
bool CheckLoadedValues(const TPrmList &list, const QSet<int> &storedRows)
{
    // Every row is checked, not only those read from the file; a rejected value is replaced by the
    // ValueColumn value.
    for (int n = 1; n <= list.count(); ++n) {
        const Currency value = ParameterColumnValue(list, n, TransferColumn, false);
        bool acceptable = IsValueInRange(list, n, TransferColumn, value);
        // A drop-down value from the file must be one of the parameter's options.
        if (acceptable && storedRows.contains(n) && IsComboParameter(list, n))
            acceptable = OptionIndexOfValue(list, n, value) >= 0;
        if (acceptable)
            continue;
        SetParameterColumnValue(list, n, TransferColumn, false,
                                ParameterColumnValue(list, n, ValueColumn, false));
        // Monitor-only rows are reset without a warning.
        if (list[n]->MONITOR_ONLY)
            continue;
        const QString text = QStringLiteral("Parameter \"") + list[n]->Title
                             + QStringLiteral("\" out of range.\r\rParameter will be skipped.");
        // Cancel stops the check at once, leaving the later rows unchecked.
        if (ShowMessageDialog(text, MessageKind::Warning, MessageButton::Ok | MessageButton::Cancel)
            == MessageButton::Cancel)
            return false;
    }
    return true;
}

} // namespace

bool ReadProjectFile(const QString &fileName, const TPrmList &list, bool loadValues)
{
    // The project data are cleared before the file is opened, so they stay cleared when the open
    // fails.
    for (INFO_REC &line : ProjectInfoLines)
        line.LINE.clear();
    CurrentProjectName.clear();
    CurrentUserName.clear();
    FileSoftwareVersion = 0;
    FileControlMode = 99;
    InfoLineCount = 0;
    TProjectReadState state;

    if (!OpenTextFileForRead(fileName, SharedTextFile)) {
        ShowMessage(QStringLiteral("Unable to open file for read access."));
        return false;
    }
    QSet<int> storedRows;
    bool aborted = false;
    QString line;
    // Line numbers start at 1 for the error message; any abort ends the loop after the current
    // line.
    for (int lineNumber = 1; !aborted && ReadTextLine(SharedTextFile, line); ++lineNumber) {
        const TProjectLine classified = ClassifyProjectLine(state, line);
        switch (classified.kind) {
        case TProjectLineKind::ProjectName: CurrentProjectName = classified.text; break;
        case TProjectLineKind::UserName: CurrentUserName = classified.text; break;
        case TProjectLineKind::InfoLine:
            // InfoLineCount rises together with the info count in state, both from 0, so the index
            // stays below ProjectInfoLineCount.
            ProjectInfoLines[size_t(InfoLineCount++)].LINE = classified.text;
            break;
        case TProjectLineKind::ParameterValue:
            if (loadValues) {
                // Values are stored only when loading values; keys that match no parameter are
                // ignored.
                if (const int n = StoreProjectValue(list, classified.key, classified.value))
                    storedRows.insert(n);
            }
            break;
        case TProjectLineKind::MalformedParameter:
            // Only Cancel aborts; OK skips the malformed line and reading goes on.
            aborted = ShowMessageDialog(QStringLiteral("Error in line: ") + QString::number(lineNumber)
                                            + QLatin1Char('.'),
                                        MessageKind::Confirmation,
                                        MessageButton::Ok | MessageButton::Cancel)
                      == MessageButton::Cancel;
            break;
        case TProjectLineKind::VersionError:
            ShowError(QStringLiteral("Software version line error. File read aborted."));
            aborted = true;
            break;
        case TProjectLineKind::ControlModeError:
            ShowError(QStringLiteral("Control mode line error. File read aborted."));
            aborted = true;
            break;
        case TProjectLineKind::DriveTypeError:
            ShowError(QStringLiteral("K730 type line error. File read aborted."));
            aborted = true;
            break;
        case TProjectLineKind::ParametersTooEarly:
            // Both messages appear when neither the version nor the model has been read.
            if (!state.versionRead)
                ShowError(QStringLiteral("Software Version information must be set before "
                                         "parameter section. File read aborted."));
            if (!state.modelRead)
                ShowError(QStringLiteral("K730 type information must be set before parameter "
                                         "section. File read aborted."));
            aborted = true;
            break;
        default:
            break;
        }
    }
    // The file is closed in every case once the loop ends.
    CloseTextFile(SharedTextFile);
    if (aborted)
        return false;
    // Values are checked only after a read that was not aborted, and only when values were loaded.
    if (loadValues && !CheckLoadedValues(list, storedRows))
        return false;
    if (state.versionRead && state.modelRead)
        return true;
    // When both sections are missing only the model message is shown.
    ShowError(state.modelRead ? QStringLiteral(" Software Version MISSING!")
                              : QStringLiteral("K730 TYPE INFORMATION MISSING!"));
    return false;
}
