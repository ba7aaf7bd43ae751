// Flash parameter-definition files: definitions of a special drive software that overwrite
// the compiled-in parameters and signals.

#include "FileDrive.h"

#include "Messages.h"
#include "VarDriveTexts.h"
#include "ZorShared.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace {

constexpr int ParameterFieldCount = 18;
constexpr int DefaultFieldCount = 5;
constexpr int ListItemFieldCount = 5;

// None holds until the first header is met, and handleLine ignores lines read while in it.
enum class FlashSection { None, FileInformation, FlashNo, FlashName, SerialAddress, CaseTitle,
                          Defaults, Parameters, Monitor };

// Keys are compared exactly with the trimmed line. Lines in the flash name, parameter and monitor
// sections keep their case, so a header there is found only when written in upper case; elsewhere
// lines are upper-cased first, so any case works.
const std::map<QString, FlashSection> &FlashSections()
{
    static const std::map<QString, FlashSection> sections{
        {QStringLiteral("[FLASH FILE INFORMATION]"), FlashSection::FileInformation},
        {QStringLiteral("[FLASH NO.]"), FlashSection::FlashNo},
        {QStringLiteral("[FLASH NAME]"), FlashSection::FlashName},
        {QStringLiteral("[SERIAL ADDRESS]"), FlashSection::SerialAddress},
        {QStringLiteral("[CASE TITLE]"), FlashSection::CaseTitle},
        {QStringLiteral("[DEFAULT PARAMETERS]"), FlashSection::Defaults},
        {QStringLiteral("[FLASH PARAMETERS]"), FlashSection::Parameters},
        {QStringLiteral("[FLASH MONITOR]"), FlashSection::Monitor},
    };
    return sections;
}

// Symbolic limits and defaults of the files (fixed-point values taken unscaled).
using WordTable = std::map<QString, int64_t>;
// Maps "INVRC" plus a two-digit number to values stepping from firstValue. For example,
// CountingWords(1, 10, -999999, 1) gives INVRC01 = -999999, INVRC02 = -999998, up to INVRC10 =
// -999990.
WordTable CountingWords(int first, int last, int64_t firstValue, int64_t step)
{
    WordTable table;
    for (int k = first; k <= last; ++k)
        table[QStringLiteral("INVRC%1").arg(k, 2, 10, QLatin1Char('0'))] = firstValue + step * (k - first);
    return table;
}
const WordTable &DefaultWords()
{
    static const WordTable table = [] {
        WordTable t = CountingWords(1, 10, -999999, 1);
        // The default words lack INVRC05; INVRCI4+5 takes the value -999995 that INVRC05 would
        // have had.
        t.erase(QStringLiteral("INVRC05"));
        t[QStringLiteral("INVRCI4+5")] = -999995;
        t[QStringLiteral("MININPV")] = -1000000;
        t[QStringLiteral("MAXINPV")] = -1000001;
        t[QStringLiteral("MINDCBUS")] = -1000002;
        t[QStringLiteral("DCBUSLVN")] = 1000001;
        t[QStringLiteral("MAXDCBUS")] = 1000002;
        t[QStringLiteral("MAXINPV08")] = 1000000;
        return t;
    }();
    return table;
}
const WordTable &MinimumWords()
{
    static const WordTable table = [] {
        WordTable t = CountingWords(1, 10, -999999, 1);
        t[QStringLiteral("MININPV")] = -1000000;
        t[QStringLiteral("MINDCBUS")] = -1000001;
        return t;
    }();
    return table;
}
const WordTable &MaximumWords()
{
    static const WordTable table = [] {
        // Maximum words count down: INVRC10 = 999999 up to INVRC20 = 999989. So INVRC10 gives a
        // different value as a maximum than as a minimum (-999990).
        WordTable t = CountingWords(10, 20, 999999, -1);
        t[QStringLiteral("MAXINPV")] = 1000000;
        t[QStringLiteral("MAXDCBUS")] = 1000001;
        return t;
    }();
    return table;
}

// Visibility and enable flags are read from the first letter only, in any case: "V", "v" and
// "Visible" all set the flag, while an empty field clears it.
bool StartsWithV(const QString &field) { return field.startsWith(QLatin1Char('V'), Qt::CaseInsensitive); }

// Accepts ASCII digits only, so other Unicode digits that QChar::isDigit would accept are refused.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "A1-08": group letter, sub digit and number of a parameter; "U1-05" of a monitor signal.
struct FlashId {
    QChar menu;
    QChar sub;
    int number = 0;
    QString text() const { return QString(menu) + sub + QString::asprintf("-%.2d", number); }
};

// For example, "a1-08, ..." gives menu 'A', sub '1' and number 8: the menu letter is upper-cased
// and the sub digit kept. Monitor identifiers must be U1-01 to U1-44; parameter identifiers may
// start only with A, B, C, D, E, F, H, L, O or P. Characters after the fifth are not checked here.
std::optional<FlashId> ParseFlashId(const QString &line, bool monitor)
{
    if (line.size() < 5 || !IsDigit(line.at(1)) || line.at(2) != QLatin1Char('-')
        || !IsDigit(line.at(3)) || !IsDigit(line.at(4)))
        return std::nullopt;
    const QChar group = line.at(0).toUpper();
    const int number = line.mid(3, 2).toInt();
    if (monitor) {
        if (group != QLatin1Char('U') || line.at(1) != QLatin1Char('1') || number < 1 || number > 44)
            return std::nullopt;
    } else if (!QStringLiteral("ABCDEFHLOP").contains(group)) {
        return std::nullopt;
    }
    return FlashId{group, line.at(1), number};
}

enum class FieldCount { Ok, TooMany, TooFew };

// Fields before the first ";" (the ";" may be left off when the last field is not empty).
FieldCount SplitFlashFields(const QString &line, int expected, QStringList &fields)
{
    const qsizetype end = line.indexOf(QLatin1Char(';'));
    fields = (end < 0 ? line : line.left(end)).split(QLatin1Char(','));
    for (QString &field : fields)
        field = TrimText(field);
    if (fields.size() > expected)
        return FieldCount::TooMany;
    if (fields.size() < expected || fields.last().isEmpty())
        return FieldCount::TooFew;
    return FieldCount::Ok;
}

// The word table is searched in upper case before numeric parsing, so "mininpv" and "MININPV" give
// the same value; any text not in the table goes to TextToScaledValue.
std::optional<Currency> ParseNumberField(const QString &field, const WordTable *words)
{
    if (words) {
        const auto it = words->find(AsciiUpperText(field));
        if (it != words->end())
            return Currency::fromInt(it->second);
    }
    return TextToScaledValue(field, true);
}

// Only whole numbers pass: "3" and "3.0" give 3, while "2.5" is refused because its scaled raw
// value leaves a remainder.
std::optional<int64_t> ParseIntegerField(const QString &field)
{
    const auto value = TextToScaledValue(field, true);
    if (!value || value->raw % Currency::Scale != 0)
        return std::nullopt;
    return value->trunc();
}

bool IsValidDivisor(Currency divisor)
{
    for (int64_t d : {1, 10, 100, 1000, 10000}) {
        if (divisor == Currency::fromInt(d))
            return true;
    }
    return false;
}

// A line error: the message (after the file name) ends the load.
struct FlashError {
    QString text;
};

// Reads one flash file line by line through SharedTextFile, switching sections on header lines and
// checking each default, parameter and monitor line. Lists and case titles are written only in
// load mode. The list is held by reference, so it must outlive the loader.
class FlashLoader {
public:
    FlashLoader(const QString &name, const TPrmList &list, int loadMode)
        : m_name(name), m_list(list), m_load(loadMode == 1) {}

    bool run();

private:
    bool nextLine(QString &raw);
    void handleLine(const QString &raw);
    void handleDefaultLine(const QString &line);
    void handleDefinitionLine(const QString &line, bool monitor);
    void readOptionList(PRM_REC &work, const FlashId &id);
    QString lineError(const char *text) const
    {
        return QLatin1String(text) + QString::number(m_lineNumber)
               + QStringLiteral(", flash file not loaded!");
    }
    QStringList requireFields(const QString &line, int expected) const;
    QList<int> matches(const TPrmList &list, const FlashId &id) const;
    void copyDefinition(PRM_REC &target, const PRM_REC &work) const;

    QString m_name;
    const TPrmList &m_list;
    // True only for load mode 1. Any other mode runs every check but copies nothing;
    // FileSoftwareVersion and the globals reset in run are still written.
    bool m_load;
    FlashSection m_section = FlashSection::None;
    // Set by a valid FLASH NO. line and a non-empty FLASH NAME line respectively. Both are
    // required before [FLASH PARAMETERS] and again at the end of the file.
    bool m_versionRead = false;
    bool m_nameRead = false;
    // Counted in check mode as well, so only the first two non-empty case-title lines count in
    // either mode.
    int m_caseTitles = 0;
    // Also counts the option-list lines consumed by readOptionList, so error messages name the
    // real line of the file.
    int m_lineNumber = 0;
};

bool FlashLoader::nextLine(QString &raw)
{
    if (!ReadTextLine(SharedTextFile, raw))
        return false;
    ++m_lineNumber;
    return true;
}

QStringList FlashLoader::requireFields(const QString &line, int expected) const
{
    QStringList fields;
    const FieldCount count = SplitFlashFields(line, expected, fields);
    // Any count other than Ok ends the load, naming the current line.
    if (count != FieldCount::Ok)
        throw FlashError{QLatin1String(count == FieldCount::TooMany ? " To many" : " To few")
                         + QStringLiteral(" variables in Parameter line ") + QString::number(m_lineNumber)
                         + QStringLiteral(" Error, flash file not loaded!")};
    return fields;
}

// Scans the whole 1-based list and returns every row with the same menu, sub and number, so
// duplicated rows all receive the same definition.
QList<int> FlashLoader::matches(const TPrmList &list, const FlashId &id) const
{
    QList<int> rows;
    for (int n = 1; n <= list.count(); ++n) {
        const PRM_REC *rec = list[n];
        if (rec->Menu == id.menu && rec->Menu_Sub == id.sub && rec->PRMNUM == id.number)
            rows.append(n);
    }
    return rows;
}

// Takes what a flash line carries; identifiers, step, disabled value and the value columns
// the line does not carry stay as they are. The registration default follows the new
// mode defaults.
void FlashLoader::copyDefinition(PRM_REC &target, const PRM_REC &work) const
{
    target.Title = work.Title;
    target.PRMADDR = work.PRMADDR;
    target.Range_Step = work.Range_Step;
    for (int k = 0; k < 4; ++k) {
        target.Value_Index[size_t(k)] = work.Value_Index[size_t(k)];
        target.Visible_M1[size_t(k)] = work.Visible_M1[size_t(k)];
    }
    // The default column is refilled from the column ResolveValueColumn picks for the current
    // ValueColumn, after the four defaults above were copied.
    target.Value_Index[DefaultColumn] = target.Value_Index[size_t(ResolveValueColumn(ValueColumn))];
    target.EDIT_TYPE = work.EDIT_TYPE;
    target.RUNNING = work.RUNNING;
    target.HELP_TYPE = work.HELP_TYPE;
    target.FLASHNO_INDEX = work.FLASHNO_INDEX;
    // For edit type 0 the target keeps whatever option list it already had.
    if (work.EDIT_TYPE == 1)
        target.ValueSTR = work.ValueSTR;
    target.Refresh_Prm = true;
}

void FlashLoader::handleDefaultLine(const QString &line)
{
    // The line arrives trimmed, so blank lines and any line of 13 characters or fewer are skipped
    // without error.
    if (line.size() <= 13)
        return;
    const auto id = ParseFlashId(line, false);
    if (!id)
        throw FlashError{lineError(" Unknown Parameter line : ")};
    const QStringList fields = requireFields(line, DefaultFieldCount);
    std::array<Currency, 4> defaults;
    // Default lines take whole numbers only; the symbolic words are not accepted here.
    for (int k = 0; k < 4; ++k) {
        const auto value = ParseIntegerField(fields[k + 1]);
        if (!value)
            throw FlashError{lineError(" Number error in line : ")};
        defaults[size_t(k)] = Currency::fromInt(*value);
    }
    // A default line whose identifier matches no row passes and changes nothing.
    const QList<int> rows = matches(m_list, *id);
    // P-group rows skip this check. For every other group, each default is checked against every
    // matching row's range before anything is written, so check mode reports the same errors as
    // load mode.
    if (id->menu != QLatin1Char('P')) {
        for (int n : rows) {
            for (Currency value : defaults) {
                if (!IsValueInRange(m_list, n, 0, value))
                    throw FlashError{lineError(" Default value not in range in Line : ")};
            }
        }
    }
    if (!m_load)
        return;
    for (int n : rows) {
        PRM_REC &rec = *m_list[n];
        for (int k = 0; k < 4; ++k)
            rec.Value_Index[size_t(k)] = defaults[size_t(k)];
        rec.Value_Index[DefaultColumn] = rec.Value_Index[size_t(ResolveValueColumn(ValueColumn))];
        rec.Refresh_Prm = true;
    }
}

void FlashLoader::handleDefinitionLine(const QString &line, bool monitor)
{
    // Blank lines and lines of 11 characters or fewer are skipped.
    if (line.size() <= 11)
        return;
    const auto id = ParseFlashId(line, monitor);
    if (!id)
        throw FlashError{lineError(" Unknown Parameter line : ")};
    // Field layout: 0 identifier, 1 title, 2 text stored with the range, 3 address, 4 to 7 the
    // four defaults, 8 minimum, 9 maximum, 10 divisor, 11 to 14 visibility per column, 15 edit
    // type, 16 running flag, 17 help type.
    const QStringList f = requireFields(line, ParameterFieldCount);
    const auto editType = ParseIntegerField(f[15]);
    const bool typeAccepted = editType && (monitor ? (*editType == 0 || *editType == 12 || *editType == 1)
                                                   : (*editType == 0 || *editType == 1));
    if (!typeAccepted)
        throw FlashError{lineError(" Unknown Type specified in Line : ")};
    // A monitor line of type 1 is skipped once its identifier, field count and type have been
    // checked.
    if (monitor && *editType == 1)
        return;
    const bool dropDown = !monitor && *editType == 1;

    const auto number = [&](int field, const WordTable *words) {
        const auto value = ParseNumberField(f[field], words);
        if (!value)
            throw FlashError{lineError(" Number error in line : ")};
        return *value;
    };
    const auto address = ParseIntegerField(f[3]);
    const auto helpType = ParseIntegerField(f[17]);
    if (!address || *address < 0 || *address > 0xFFFF || !helpType || *helpType < 0 || *helpType > 255)
        throw FlashError{lineError(" Number error in line : ")};

    PRM_REC work;
    work.Menu = id->menu;
    work.Menu_Sub = id->sub;
    work.PRMNUM = uint16_t(id->number);
    work.Title = f[1];
    work.PRMADDR = uint16_t(*address);
    for (int k = 0; k < 4; ++k) {
        // Drop-down defaults must be whole numbers, since readOptionList compares them with option
        // values; other defaults may also use DefaultWords.
        if (dropDown) {
            const auto value = ParseIntegerField(f[4 + k]);
            if (!value)
                throw FlashError{lineError(" Number error in line : ")};
            work.Value_Index[size_t(k)] = Currency::fromInt(*value);
        } else {
            work.Value_Index[size_t(k)] = number(4 + k, &DefaultWords());
        }
        work.Visible_M1[size_t(k)] = StartsWithV(f[11 + k]);
    }
    const Currency minimum = number(8, &MinimumWords());
    const Currency maximum = number(9, &MaximumWords());
    const WordTable divisorWords{{QStringLiteral("INVRSTEP"), 999100}};
    const Currency divisor = number(10, &divisorWords);
    work.Range_Step.Divisor = divisor;
    work.Range_Step.Ranges = {TPrmRange{minimum, maximum, f[2]}};
    work.EDIT_TYPE = uint8_t(*editType);
    work.RUNNING = f[16].startsWith(QLatin1Char('R'), Qt::CaseInsensitive);
    work.HELP_TYPE = uint8_t(*helpType);
    // Monitor definitions set bits 5 to 255 of FLASHNO_INDEX.
    if (monitor) {
        for (int k = 5; k <= 255; ++k)
            work.FLASHNO_INDEX.set(size_t(k));
    } else {
        // Only the software versions beyond the compiled-in list come from files.
        for (int k = LastFlashIndex + 1; k <= 255; ++k)
            work.FLASHNO_INDEX.set(size_t(k));
    }

    if (minimum > maximum)
        throw FlashError{lineError(" Range check Error in line : ")};
    // An unlisted divisor and any default outside [minimum, maximum] give the same error. For
    // example, minimum 0, maximum 10 and a default of 12 is refused here, while minimum 12 with
    // maximum 10 has already failed the range check.
    bool defaultsInRange = IsValidDivisor(divisor);
    for (int k = 0; k < 4; ++k) {
        const Currency value = work.Value_Index[size_t(k)];
        defaultsInRange = defaultsInRange && value >= minimum && value <= maximum;
    }
    if (!defaultsInRange)
        throw FlashError{lineError(" Default value not in range in Line : ")};

    // Monitor lines update SignalList; parameter lines update the list passed in.
    const TPrmList &target = monitor ? SignalList : m_list;
    const QList<int> rows = matches(target, *id);
    // The drop-down kind must agree with the first matching row. Monitor lines and the P group are
    // exempt.
    if (!monitor && id->menu != QLatin1Char('P') && !rows.isEmpty()) {
        const bool existingDropDown = target[rows.first()]->EDIT_TYPE == 1;
        if (existingDropDown && !dropDown)
            throw FlashError{lineError(" Parameter is a Drop Down List in line : ")};
        if (!existingDropDown && dropDown)
            throw FlashError{lineError(" Parameter is not a Drop Down List in line : ")};
    }
    // The option list follows its definition line in the file. It is read and checked here, before
    // the unknown-identifier error, and in check mode too.
    if (dropDown)
        readOptionList(work, *id);
    if (rows.isEmpty()) {
        if (monitor)
            throw FlashError{QStringLiteral(" UNKNOWN MONITOR PARAMETER : LIST ") + id->text()
                             + QStringLiteral("! flash file not loaded!")};
        throw FlashError{QStringLiteral(" UNKNOWN PARAMETER : LIST ") + id->text()
                         + QStringLiteral("! file not loaded!")};
    }
    if (!m_load)
        return;
    for (int n : rows)
        copyDefinition(*target[n], work);
}

void FlashLoader::readOptionList(PRM_REC &work, const FlashId &id)
{
    const QString list = QStringLiteral("LIST ") + id.text();
    QString raw;
    // The line right after the definition must be exactly "[LIST START]", untrimmed and in upper
    // case.
    if (!nextLine(raw))
        throw FlashError{QStringLiteral(" Unexpected end of flash file! flash file not loaded")};
    if (raw != QLatin1String("[LIST START]"))
        throw FlashError{QStringLiteral(" LIST HEADER DOES NOT MATCH : ") + list
                         + QStringLiteral(" flash file not loaded!")};
    // Option values must lie inside the definition's range, with both limits taken as whole
    // numbers.
    const int64_t low = work.Range_Step.Ranges[0].Minimum.trunc();
    const int64_t high = work.Range_Step.Ranges[0].Maximum.trunc();
    DESC_REC &desc = work.ValueSTR;
    // Starting at -1 lets the first item be 00; after that, each value must be strictly greater
    // than the one before.
    int previous = -1;
    for (;;) {
        if (!nextLine(raw))
            throw FlashError{QStringLiteral(" Unexpected end of flash file! flash file not loaded!")};
        if (raw == QLatin1String("[LIST END]"))
            break;
        if (raw.size() <= 2)
            throw FlashError{QStringLiteral(" LIST ITEM ERROR : ") + list + QStringLiteral("! Flash file not loaded!")};
        bool hex = false;
        // The first two characters are the option value in hex, followed by ':' or '-'. For
        // example, "0A:Forward,V,V,,V;" gives value 10.
        const int value = raw.left(2).toInt(&hex, 16);
        if (!hex || raw.size() < 3 || (raw.at(2) != QLatin1Char(':') && raw.at(2) != QLatin1Char('-')))
            throw FlashError{QStringLiteral(" LIST ITEM IDENTIFICATION ERROR : ") + list
                             + QStringLiteral("! flash file not loaded!")};
        if (value <= previous)
            throw FlashError{QStringLiteral(" LIST ERROR, NOT IN ASCENDING ORDER! : ") + list
                             + QStringLiteral("! Flash file not loaded!")};
        if (value < low || value > high)
            throw FlashError{QStringLiteral(" LIST ERROR, LIST ITEM NOT IN SPECIFIED RANGE! : ") + list
                             + QStringLiteral("! Flash file not loaded!")};
        // The option arrays hold MaxOptionCount options.
        if (desc.TOTAL >= MaxOptionCount)
            throw FlashError{QStringLiteral(" MAX. NUMBER OF ITEMS EXCEEDED : ") + list
                             + QStringLiteral("! flash file not loaded!")};
        QStringList fields;
        // The ";" is required here. The first field keeps the hex prefix, so the example's option
        // text is "0A:Forward" and its four enable flags are 1, 1, 0, 1.
        if (!raw.contains(QLatin1Char(';'))
            || SplitFlashFields(raw, ListItemFieldCount, fields) != FieldCount::Ok)
            throw FlashError{QStringLiteral(" LIST ITEM ERROR : ") + list + QStringLiteral("!")};
        previous = value;
        ++desc.TOTAL;
        desc.STRARRAY.append(fields[0]);
        desc.TRVALUE.push_back(uint16_t(value));
        // The fifth enable byte is always 0 for options loaded from a file.
        desc.ENABLE_A.push_back({uint8_t(StartsWithV(fields[1])), uint8_t(StartsWithV(fields[2])),
                                 uint8_t(StartsWithV(fields[3])), uint8_t(StartsWithV(fields[4])), 0});
        desc.Ext.append(QString());
        desc.Units.push_back(0);
    }
    if (desc.TOTAL == 0)
        throw FlashError{QStringLiteral(" LIST CONTAINS NO ITEMS : ") + list + QStringLiteral(" flash file not loaded!")};
    // At least one of the four defaults must equal an option value enabled in that same column. In
    // the example, a column-0 default of 10 passes, because item 0A's first flag field is V.
    bool anyDefaultListed = false;
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < desc.TOTAL; ++i) {
            if (desc.ENABLE_A[size_t(i)][size_t(k)] != 0
                && Currency::fromInt(desc.TRVALUE[size_t(i)]) == work.Value_Index[size_t(k)])
                anyDefaultListed = true;
        }
    }
    if (!anyDefaultListed)
        throw FlashError{QStringLiteral(" DEFAULT VALUE NOT IN LIST : ") + list + QStringLiteral("!")};
}

void FlashLoader::handleLine(const QString &raw)
{
    const QString trimmed = TrimText(raw);
    // Name, parameter and monitor lines keep their case so titles are stored as written; lines of
    // all other sections are upper-cased before matching.
    const bool keepsCase = m_section == FlashSection::FlashName || m_section == FlashSection::Parameters
                           || m_section == FlashSection::Monitor;
    const QString line = keepsCase ? trimmed : AsciiUpperText(trimmed);

    const auto section = FlashSections().find(line);
    if (section != FlashSections().end()) {
        // Entering the parameter section needs both FLASH NO. and FLASH NAME. When both are
        // missing, the first message is shown here and the second ends the load, so two dialogs
        // appear. The monitor section has no such requirement.
        if (section->second == FlashSection::Parameters && (!m_versionRead || !m_nameRead)) {
            QStringList texts;
            if (!m_versionRead)
                texts << QStringLiteral(" Software Version Information must be set before parameter "
                                        "section!, flash file not loaded!");
            if (!m_nameRead)
                texts << QStringLiteral(" FLASH NAME Information must be set before parameter "
                                        "section!, flash file not loaded!");
            for (qsizetype i = 0; i + 1 < texts.size(); ++i)
                ShowMessageDialog(m_name + texts[i], MessageKind::Error, MessageButton::Ok);
            throw FlashError{texts.last()};
        }
        m_section = section->second;
        return;
    }

    switch (m_section) {
    case FlashSection::FlashNo: {
        // Spaces are removed before parsing, so "1 870" gives 1870. At most five digits and 65535
        // are accepted, and each such line overwrites FileSoftwareVersion, in check mode too.
        QString digits = line;
        digits.remove(QLatin1Char(' '));
        if (digits.isEmpty())
            return;
        bool ok = digits.size() <= 5 && std::all_of(digits.begin(), digits.end(), IsDigit);
        const uint32_t version = ok ? digits.toUInt() : 0;
        if (!ok || version > 0xFFFF)
            throw FlashError{QStringLiteral(" FLASH NO. line Error, flash file not loaded!")};
        FileSoftwareVersion = uint16_t(version);
        m_versionRead = true;
        return;
    }
    case FlashSection::FlashName:
        // Only the presence of a name line counts; its text is not stored.
        if (!line.isEmpty())
            m_nameRead = true;
        return;
    case FlashSection::CaseTitle:
        // Empty lines and any case-title line after the second are ignored; titles are cut to 80
        // characters.
        if (line.isEmpty() || m_caseTitles >= 2)
            return;
        if (m_load)
            (m_caseTitles == 0 ? CaseTitle1 : CaseTitle2) = line.left(80);
        ++m_caseTitles;
        return;
    case FlashSection::Defaults: handleDefaultLine(line); return;
    case FlashSection::Parameters: handleDefinitionLine(line, false); return;
    case FlashSection::Monitor: handleDefinitionLine(line, true); return;
    default: return;  // information and serial-address lines are not used
    }
}

bool FlashLoader::run()
{
    // The header globals are reset before the open, so they are cleared even when the open fails
    // or the file is only checked.
    FileSoftwareVersion = 0;
    FileControlMode = 99;
    InfoLineCount = 0;
    if (!OpenTextFileForRead(FlashFilePath(m_name), SharedTextFile)) {
        ShowMessage(QStringLiteral("Unable to open file for read access."));
        return false;
    }
    QString error;
    try {
        QString raw;
        while (nextLine(raw))
            handleLine(raw);
    } catch (const FlashError &e) {
        error = e.text;
    }
    // The exception is caught above, so the file is closed on both the success and the error path.
    CloseTextFile(SharedTextFile);
    // A missing name is reported before a missing version, and only one of the two is shown.
    if (error.isEmpty() && !m_nameRead)
        error = QStringLiteral(" FLASH NAME INFORMATION MISSING! flash file not loaded!");
    else if (error.isEmpty() && !m_versionRead)
        error = QStringLiteral(" Software Version MISSING! flash file not loaded!");
    if (error.isEmpty())
        return true;
    ShowMessageDialog(m_name + error, MessageKind::Error, MessageButton::Ok);
    return false;
}

} // namespace

QString FlashFileName(uint16_t softwareVersion)
{
    // "%.4u" pads to at least four digits; a five-digit version such as 12345 gives "12345.K73".
    return QString::asprintf("%.4u.K73", unsigned(softwareVersion));
}

QString FlashFilePath(const QString &name)
{
    // The program folder is tried first, and the per-user AppDataLocation only when the file is
    // not there. When neither folder holds it, the program-folder path is returned and the open in
    // run fails.
    const QString inProgramFolder = QDir(ProgramFolder).filePath(name);
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    // The program folder is read-only on Linux: files may also come with the user's data.
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString inUserFolder = QDir(userFolder).filePath(name);
    return !userFolder.isEmpty() && QFileInfo::exists(inUserFolder) ? inUserFolder : inProgramFolder;
}

bool LoadFlashFile(const QString &name, const TPrmList &list, int loadMode)
{
    // Each call builds a fresh loader, so section state and line count never carry over from one
    // load to the next.
    return FlashLoader(name, list, loadMode).run();
}
