/*
 * Sets up the drive-model data at start-up and fills the lists that rest on it: software versions
 * by index, drive models with the code range each entry covers, and the option lists of the
 * drop-down parameters. The registration functions stop the program through FatalError when a list
 * would overflow or an index is out of range. Option lists come from the compiled-in items of
 * OptionListItems, kept only when they lie within the parameter's minimum and maximum in
 * ValueColumn, so ParameterList must already hold those limits when they are built.
 */
#include "DriveSize.h"

#include "Default.h"

#include "Fatal.h"

#include <QRegularExpression>

void InitializeDriveModel()
{
    ResetDriveData();
    ClearRegistrationMarks();
    BuildDriveTables(FirstBuildMode);
    BuildFlashVersionList();
    BuildDriveModelList();
}

// --- Software versions -----------------------------------------------------------------

void RegisterFlashVersion(uint16_t index, uint16_t flashNum, const QString &flashStr,
                          const QString &display)
{
    // The count check runs before the index check; either failure ends the program.
    if (FlashCount + 1 > MaxFlashCount)
        FatalError(QStringLiteral("Maximum number of flash versions exceeded."));
    if (index > MaxFlashCount - 1)
        FatalError(QStringLiteral("Invalid flash version index."));
    ++FlashCount;
    // A display text that is blank after trimming falls back to flashStr; any other display text
    // is stored trimmed.
    const QString shown = display.trimmed().isEmpty() ? flashStr : display.trimmed();
    auto rec = std::make_unique<FLASH_REC>();
    rec->Num = uint8_t(index);
    rec->FlashNum = flashNum;
    rec->FlashStr = flashStr;
    rec->FlashVersionDisplay = shown;
    // The slot at index takes ownership of the new record and replaces any earlier one;
    // LastFlashIndex follows the most recent call, not the highest index.
    FlashList[index] = std::move(rec);
    LastFlashIndex = index;
}

void BuildFlashVersionList()
{
    RegisterFlashVersion(0, 0, QStringLiteral("Standard Software"), QStringLiteral("STD"));
    // Index 0 is the standard software; these versions take indices 1..6 in this order.
    static const uint16_t versions[] = {422, 1740, 1840, 1850, 1860, 1870};
    uint16_t index = 1;
    for (uint16_t version : versions) {
        // The version is read as thousandths: 1740 becomes the value 1.740, giving "1.74 Software"
        // (2 decimals) as the version text and "1.740" (3 decimals) as the display text, in the
        // local number style.
        const Currency number = Currency::fromRaw(int64_t(version) * Currency::Scale / 1000);
        RegisterFlashVersion(index++, version,
                             FormatValueTemplate(QStringLiteral("%p1% Software"), {number}, 2),
                             FormatValueTemplate1(3, number));
    }
}

// --- Drive models ----------------------------------------------------------------------

void RegisterDriveModel(uint16_t index, int code, const QString &text, int maxCode)
{
    // Index 0 is refused because the model list is 1-based.
    if (index == 0 || index > MaxDriveModelCount)
        FatalError(QStringLiteral("Invalid device model index."));
    // Entries are registered in index order, so the list position is the index.
    while (DriveModelList.count() < index)
        DriveModelList.append();
    INVERTER_REC *rec = DriveModelList[index];
    ++DriveModelCount;
    rec->Num = uint8_t(index);
    // With maxCode -1 the range is the code alone, so 201 gives Minimum 201 and Maximum 201, and
    // ModelCodeInRange then matches 201 only.
    rec->InvNum.Maximum = maxCode == -1 ? code : maxCode;
    rec->InvNum.Minimum = code;
    rec->InvStr = text;
}

void BuildDriveModelList()
{
    // Codes 1205 and 201..220 are the 200 V models and 401..425 the 400 V models, the same ranges
    // DriveVoltageClass tests; the table order gives the indices 1..18.
    static const struct {
        int code;
        const char *text;
    } models[MaxDriveModelCount] = {
        {1205, "K730-2P5: 0.5HP / 0.4kW 200V"}, {201, "K730-201: 1HP / 0.75kW 200V"},
        {202, "K730-202: 2HP / 1.5kW 200V"},    {203, "K730-203: 3HP / 2.2kW 200V"},
        {205, "K730-205: 5HP / 3.7kW 200V"},    {208, "K730-208: 7.5HP / 5.5kW 200V"},
        {210, "K730-210: 10HP / 7.5kW 200V"},   {215, "K730-215: 15HP / 11kW 200V"},
        {220, "K730-220: 20HP / 15kW 200V"},    {401, "K730-401: 1HP / .75kW 400V"},
        {402, "K730-402: 2HP / 1.5kW 400V"},    {403, "K730-403: 3HP / 2.2kW 400V"},
        {405, "K730-405: 5HP / 3.7kW 400V"},    {408, "K730-408: 7.5HP / 5.5kW 400V"},
        {410, "K730-410: 10HP / 7.5kW 400V"},   {415, "K730-415: 15HP / 11kW 400V"},
        {420, "K730-420: 20HP / 15kW 400V"},    {425, "K730-425: 25HP / 20kW 400V"},
    };
    uint16_t index = 1;
    for (const auto &model : models)
        RegisterDriveModel(index++, model.code, QString::fromLatin1(model.text), -1);
}

// --- Templates and classes -------------------------------------------------------------

QString FormatValueTemplate(const QString &templ, const QList<Currency> &values, int decimals)
{
    QString text = templ;
    // Only the values given are substituted; other placeholders stay as they are.
    for (int i = 1; i <= values.size(); ++i) {
        // "%p%1%" with arg(i) gives "%p1%", "%p2%" and so on; the match ignores case, so "%P1%" is
        // replaced too.
        text.replace(QStringLiteral("%p%1%").arg(i), LocalFixedPointText(values[i - 1], decimals),
                     Qt::CaseInsensitive);
    }
    return text;
}

QString FormatValueTemplate1(int decimals, Currency value)
{
    return FormatValueTemplate(QStringLiteral("%p1%"), {value}, decimals);
}

uint8_t DriveVoltageClass(int code)
{
    // Examples: 1205 and 215 give 1, 425 gives 2, 300 gives 0.
    if (code == 1205 || (code >= 201 && code <= 220))
        return 1;
    if (code >= 401 && code <= 425)
        return 2;
    return 0;
}

bool IsSameVoltageClass()
{
    const uint8_t selected = DriveVoltageClass(DriveModelCode);
    // A selected model of class 0 never counts as the same class, even when the scanned model is
    // also class 0.
    return selected != 0 && selected == DriveVoltageClass(ScannedModelCode);
}

bool Is60HzDefaultClass()
{
    return !Is50HzDefaultClass;
}

bool ModelCodeInRange(const TInvNum &invNum, int code)
{
    // Both ends of the range are inclusive.
    return invNum.Minimum <= code && code <= invNum.Maximum;
}

// --- Option lists ----------------------------------------------------------------------

void AppendOption(DESC_REC &desc, const QString &displayText, std::array<uint8_t, 4> enabled,
                  uint16_t value, const QString &ext, int units)
{
    // The limit is checked before anything is appended, so a full list is never grown; the message
    // always says 80.
    if (desc.TOTAL + 1 > MaxOptionCount)
        FatalError(QStringLiteral("Parameter too many items listed, max = ") + QStringLiteral("80")
                   + QStringLiteral("!"));
    ++desc.TOTAL;
    desc.STRARRAY.append(displayText);
    // Each option gets a fifth enable column set to 0 after the four given.
    desc.ENABLE_A.push_back({enabled[0], enabled[1], enabled[2], enabled[3], 0});
    desc.TRVALUE.push_back(value);
    desc.Ext.append(ext);
    desc.Units.push_back(units);
}

void AddOption(DESC_REC &desc, const QString &text, uint8_t enabled1, uint8_t enabled2,
               uint8_t enabled3, uint8_t enabled4, uint16_t value, const QString &ext, int units)
{
    // The value is padded to at least two digits: 3 with "Stop" shows as "03:Stop", while 120
    // stays "120:...".
    AppendOption(desc, QString::number(value).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + text,
                 {enabled1, enabled2, enabled3, enabled4}, value, ext, units);
}

void BuildOptionList(DESC_REC &desc, TPrmListId listId, int parameterNumber)
{
    // The list is emptied first, so calling this again never duplicates options.
    desc.clear();
    const PRM_REC *rec = ParameterList[parameterNumber];
    uint16_t last = 0;
    for (const TOptionListItem &item : OptionListItems(listId)) {
        // The check runs only when the identifier has items, so an identifier with items on a
        // parameter whose EDIT_TYPE is not 1, or on an empty slot, ends the program.
        if (!rec || rec->EDIT_TYPE != 1)
            FatalError(QStringLiteral("Error in list for Save ID: ") + (rec ? rec->SaveId : QString()));
        // last starts at 0 and follows every item, filtered or not: items 0, next, 5, next give
        // the values 0, 1, 5, 6, and a leading next item gives 1.
        const uint16_t value = item.Value == NextListValue ? uint16_t(last + 1) : item.Value;
        last = value;
        const Currency scaled = Currency::fromInt(value);
        // Items outside the parameter's range for this model and software are left out.
        if (ParameterMinimum(ParameterList, parameterNumber, ValueColumn) <= scaled
            && scaled <= ParameterMaximum(ParameterList, parameterNumber, ValueColumn))
            AddOption(desc, QString::fromUtf8(item.Text), 1, 1, 1, 1, value, QString(), 0);
    }
}

void BuildOptionLists(uint8_t mode)
{
    // Parameters are numbered from 1; empty slots are skipped.
    for (int n = 1; n <= ParameterCount; ++n) {
        PRM_REC *rec = ParameterList[n];
        if (!rec)
            continue;
        // In rebuild mode the old options of drop-down parameters are released before the new list
        // is built.
        if (mode == RebuildMode && rec->EDIT_TYPE == 1)
            rec->ValueSTR.clear();
        BuildOptionList(rec->ValueSTR, rec->PrmListId, n);
    }
}
