// Display texts of parameter and signal values and the parsing of typed values.

#include "FileFixture.h"
#include "VarDriveTexts.h"

namespace {

// A parameter of its own in a private list: divisor, range, unit and edit type.
PRM_REC &AddParameter(TPrmList &list, uint8_t editType, int divisor, double minimum,
                      double maximum, const QString &unit = QString())
{
    // Rows go into a private list, so the shown edit types can be tried without touching
    // ParameterList. Index and the "99-NN" ID use the count after appending, so the first row is 1
    // with ID "99-01".
    PRM_REC &rec = list.append();
    rec.Index = list.count();
    rec.EDIT_TYPE = editType;
    rec.PARAMETER_ID = QStringLiteral("99-%1").arg(list.count(), 2, 10, QLatin1Char('0'));
    rec.Title = QStringLiteral("Test");
    // The divisor sets the decimals shown: 10 gives one and 100 gives two, as the cases below
    // expect.
    rec.Range_Step.Divisor = Currency::fromInt(divisor);
    rec.Range_Step.Ranges = {TPrmRange{Currency::fromDouble(minimum), Currency::fromDouble(maximum), unit}};
    // Every FLASHNO_INDEX bit and Visible_M1 entry is set, so software and visibility checks do
    // not exclude the row.
    rec.FLASHNO_INDEX.set();
    rec.Visible_M1.fill(true);
    rec.DisabledText = QStringLiteral("Off");
    return rec;
}

} // namespace

class TextTest : public FileTest {
protected:
    static void UseLocale(const char *name)
    {
        // InitNumberFormatFrom follows the locale change so the tested texts use the new
        // separators.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        InitNumberFormatFrom(QLocale());
    }
};

TEST_F(TextTest, OverviewRowOfANumberParameter)
{
    const int n = ParameterNumber("00-14");
    parameter_info info;
    // The address shows as decimal, then four hex digits. A divisor of 10 gives one digit and
    // multiplier 10. The search text joins ID, title, value and unit, ending with a space.
    FillParameterInfo(ParameterList, n, 4, Currency(), info);
    EXPECT_EQ(info.Prm_Number, "00-14");
    EXPECT_EQ(info.Prm_Title, "Acceleration Time 1");
    EXPECT_EQ(info.Prm_Addr, "14 (000Eh)");
    EXPECT_EQ(info.Prm_Display, 1);
    EXPECT_EQ(info.Number_of_Digits, 1);
    EXPECT_EQ(info.Prm_Multiplier, 10.0);
    EXPECT_EQ(info.strMinValue, "0.1");
    EXPECT_EQ(info.strMaxValue, "3600.0");
    EXPECT_EQ(info.Prm_Value, "10.0");
    EXPECT_EQ(info.Prm_Unit, "sec.");
    EXPECT_EQ(info.Prm_Unit_wSp, " sec.");
    EXPECT_EQ(info.Prm_Select_Index, 0);  // no options
    EXPECT_EQ(info.Prm_Search_Str, "00-14 Acceleration Time 1 10.0 sec. ");

    // 1234.56 is rounded to one decimal and shown without grouping. For the same input, column 1
    // yields an empty value and column 9 yields "0".
    FillParameterInfo(ParameterList, n, 2, Fx(1234.56), info);
    EXPECT_EQ(info.Prm_Value, "1234.6");  // plain style even under a grouping locale
    FillParameterInfo(ParameterList, n, 1, Fx(5), info);
    EXPECT_EQ(info.Prm_Value, "");
    FillParameterInfo(ParameterList, n, 9, Fx(5), info);
    EXPECT_EQ(info.Prm_Value, "0");
}

TEST_F(TextTest, OverviewRowOfAListAndAMonitorParameter)
{
    parameter_info info;
    FillParameterInfo(ParameterList, ParameterNumber("00-00"), 0, Currency(), info);
    EXPECT_EQ(info.Prm_Info, "00:V/F Mode");
    EXPECT_EQ(info.Prm_Select_Index, 0);
    EXPECT_EQ(info.Prm_Addr, "0 (0000h)");
    // The 02-07 options run 2, 4, 6, so 6 selects index 2. 3 matches none and gives -1 with empty
    // info.
    FillParameterInfo(ParameterList, ParameterNumber("02-07"), 2, Fx(6), info);
    EXPECT_EQ(info.Prm_Select_Index, 2);  // 2, 4, 6, ...
    FillParameterInfo(ParameterList, ParameterNumber("02-07"), 2, Fx(3), info);
    EXPECT_EQ(info.Prm_Select_Index, -1);
    EXPECT_EQ(info.Prm_Info, "");
    FillParameterInfo(ParameterList, ParameterNumber("09-02"), 0, Currency(), info);
    // 09-02 gets display kind 2, unlike the 1 of a plain number row.
    EXPECT_EQ(info.Prm_Display, 2);
}

TEST_F(TextTest, TimeMinuteAndDateTexts)
{
    TPrmList list;
    // Edit types 10, 40 and 50 make the time, minute and date rows. Row 4 is a plain two-decimal
    // Hz row.
    AddParameter(list, 10, 1, 0, 2359);
    AddParameter(list, 40, 1, 0, 1439);
    AddParameter(list, 50, 1, 0, 65535);
    PRM_REC &wide = AddParameter(list, 0, 100, 0, 400, "Hz");
    wide.PRMADDR = 0x2520;
    struct Case {
        int row;
        double value;
        const char *overview;
        const char *display;
    };
    // Type 10 reads the number as hhmm, so 1230 is 12:30. Type 40 counts minutes: 75 is 01:15, and
    // 65535 is 1092 hours and 15 minutes. Type 50 shows a dotted text on the overview but a
    // grouped number in the display text.
    const Case cases[] = {
        {1, 1230, "12:30", "12:30"}, {1, 5, "00:05", "00:05"},
        {2, 75, "01:15", "01:15"},   {2, 1439, "23:59", "23:59"},
        // Hours beyond a byte read the same on the overview and the edit page.
        {2, 15360, "256:00", "256:00"}, {2, 65535, "1092:15", "1092:15"},
        {3, 12910, "25.03.14", "12,910"}, {3, 65439, "127.12.31", "65,439"},
        {4, 123.456, "123.46", "123.46"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        parameter_info info;
        FillParameterInfo(list, c.row, 2, Fx(c.value), info);
        EXPECT_EQ(info.Prm_Value, c.overview);
        EXPECT_EQ(ParameterDisplayText(list, c.row, Fx(c.value)), c.display);
    }
    parameter_info info;
    FillParameterInfo(list, 4, 0, Currency(), info);
    // 0x2520 is 9504 in decimal.
    EXPECT_EQ(info.Prm_Addr, "9504 (2520h)");
    EXPECT_EQ(info.Number_of_Digits, 2);
    EXPECT_EQ(info.strMinValue, "0.00");
    EXPECT_EQ(info.strMaxValue, "400.00");
}

TEST_F(TextTest, RangeHintsFollowTheLocale)
{
    TPrmList list;
    AddParameter(list, 11, 10, 0, 10, "s");
    AddParameter(list, 24, 1, 0, 65535);
    const int accel = ParameterNumber("00-14");
    // The hint groups thousands ("3,600.0") while the overview row does not. An edit type 11 row
    // adds " or Off" from DisabledText, and a text row has no hint.
    EXPECT_EQ(ParameterRangeHint(ParameterList, accel, 0), "0.1 to 3,600.0 sec.");
    EXPECT_EQ(ParameterRangeHint(list, 1, 0), "0.0 to 10.0 s or Off");
    EXPECT_EQ(ParameterRangeHint(list, 2, 0), "");
    UseLocale("de_DE");
    // Under de_DE both separators swap.
    EXPECT_EQ(ParameterRangeHint(ParameterList, accel, 0), "0,1 to 3.600,0 sec.");
    EXPECT_EQ(ParameterRangeHint(list, 1, 0), "0,0 to 10,0 s or Off");
    EXPECT_EQ(FormatSignedFixed(2, Fx(-1.5)), "-1,50");
}

TEST_F(TextTest, TextParameters)
{
    TPrmList list;
    AddParameter(list, 24, 1, 0, 65535);
    AddParameter(list, 24, 1, 0, 65535).IsContinuation = true;
    // Each value holds two characters with the first in the low byte, as the stored 'X' + 256 *
    // 'Y' below shows. The continuation row adds two more.
    const auto set = [&](int a, int b) {
        list[1]->Value_Index[0] = Currency::fromInt(a);
        list[2]->Value_Index[0] = Currency::fromInt(b);
    };
    set(0x4241, 0x0043);
    EXPECT_EQ(ParameterValueText(list, 1, 0, false), "ABC");
    set(0x0041, 0x4443);
    // A zero low byte ends the text, so the characters in the next value are dropped.
    EXPECT_EQ(TextParameterText(list, 1, 0), "A");
    set(0x6261, 0x7B63);  // "abc{" -> upper case, "{" blanked
    EXPECT_EQ(TextParameterText(list, 1, 0), "ABC ");
    // Lower case is raised and "~" becomes a space.
    EXPECT_EQ(NormalizeTextParameter("pump~station-no.12345"), "PUMP STATION-NO");
    // Storing packs the typed text, in upper case, across both rows.
    ASSERT_TRUE(StoreParameterEditText(list, 1, 0, "xy1"));
    EXPECT_EQ(list[1]->Value_Index[0], Currency::fromInt('X' + 256 * 'Y'));
    EXPECT_EQ(list[2]->Value_Index[0], Currency::fromInt('1'));
}

TEST_F(TextTest, EditExitParsesClampsAndRejects)
{
    const int accel = ParameterNumber("00-14");
    TPrmList list;
    PRM_REC &stepped = AddParameter(list, 12, 10, 0, 100, "%");
    stepped.StepSize = Fx(0.5);
    AddParameter(list, 40, 1, 0, 1439);
    AddParameter(list, 11, 10, 0, 10, "s");
    struct Case {
        const TPrmList *list;
        int row;
        const char *typed;
        std::optional<QString> shown;
        QStringList messages;
    };
    const QString stepMessage = QStringLiteral(
        "Parameter has to be set in increments of 0.5, the value entered will be automatically adjusted.");
    // A std::nullopt result means the text is rejected. Values outside the range are clamped: 5000
    // becomes 3,600.0 and 0 becomes 0.1. Stepped values are adjusted to a multiple of 0.5 with a
    // message, so 1.3 becomes 1.5. Minute rows read "130" as 01:30, and "Off" is kept for a row
    // with DisabledText.
    const Case cases[] = {
        {&ParameterList, accel, "12.3", "12.3", {}},
        {&ParameterList, accel, "1,234.5", "1,234.5", {}},
        {&ParameterList, accel, "5000", "3,600.0", {}},
        {&ParameterList, accel, "0", "0.1", {}},
        {&ParameterList, accel, "", std::nullopt, {}},
        {&ParameterList, accel, "-", std::nullopt, {}},
        {&ParameterList, accel, "1-2", std::nullopt, {}},
        {&ParameterList, accel, "1.2.3", std::nullopt, {}},
        {&list, 1, "1.3", "1.5", {stepMessage}},
        {&list, 1, "2.5", "2.5", {}},
        {&list, 2, "01:15", "01:15", {}},
        {&list, 2, "130", "01:30", {}},
        {&list, 3, "Off", "Off", {}},
        {&list, 3, "12", "10.0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ScopedMessageAnswerer answers;
        EXPECT_EQ(ParameterEditExitText(*c.list, c.row, 0, c.typed), c.shown);
        EXPECT_EQ(answers.texts(), c.messages);
    }
}

TEST_F(TextTest, StoringEditTextsKeepsTheValueOnBadInput)
{
    const int accel = ParameterNumber("00-14");
    UseLocale("de_DE");
    ProjectModified = false;
    // German group and decimal marks are parsed, and storing a value sets ProjectModified.
    ASSERT_TRUE(StoreParameterEditText(ParameterList, accel, 0, "1.234,5"));
    EXPECT_EQ(ParameterList[accel]->Value_Index[0], Fx(1234.5));
    EXPECT_TRUE(ProjectModified);
    // Unparsable text returns false and leaves the stored value as it was.
    EXPECT_FALSE(StoreParameterEditText(ParameterList, accel, 0, "abc"));
    EXPECT_EQ(ParameterList[accel]->Value_Index[0], Fx(1234.5));

    TPrmList list;
    // "Off" stores the DisabledValue, -1 here, and displays as Off again.
    AddParameter(list, 11, 10, 0, 10, "s").DisabledValue = Currency::fromInt(-1);
    ASSERT_TRUE(StoreParameterEditText(list, 1, 0, "Off"));
    EXPECT_EQ(ParameterValueText(list, 1, 0, false), "Off");
    AddParameter(list, 40, 1, 0, 1439);
    ASSERT_TRUE(StoreParameterEditText(list, 2, 0, "02:05"));
    // "02:05" is stored as minutes: 2 * 60 + 5 = 125.
    EXPECT_EQ(list[2]->Value_Index[0], Currency::fromInt(125));
}

TEST_F(TextTest, OptionChoicesKeepAnUnknownValueUnselected)
{
    const int poles = ParameterNumber("02-07");
    TOptionChoices choices = ParameterOptionChoices(ParameterList, poles, 0);
    // There are eight pole choices, with 4 selected by default. An unlisted value gives selected
    // -1 and a two-digit "Unknown setting" label.
    ASSERT_EQ(choices.items.size(), 8);
    EXPECT_EQ(choices.items[choices.selected].value, 4);
    SetParameterColumnValue(ParameterList, poles, 0, false, Fx(3));
    choices = ParameterOptionChoices(ParameterList, poles, 0);
    EXPECT_EQ(choices.selected, -1);
    EXPECT_EQ(UnknownOptionText(Fx(3)), "03:Unknown setting");
}

TEST_F(TextTest, NamesNumbersAndFields)
{
    // Unknown group codes give "<->", and row 0 formats as "N/A".
    EXPECT_EQ(ParameterGroupTitle("A1"), "00:Basic");
    EXPECT_EQ(ParameterGroupTitle("y1"), "24:1 to 8 Pump Card");
    EXPECT_EQ(ParameterGroupTitle("z1"), "<->");
    const int n = ParameterNumber("00-14");
    EXPECT_EQ(FormatParameterNumber(ParameterList, n),
              QString(ParameterList[n]->Menu) + ParameterList[n]->Menu_Sub + "-014");
    EXPECT_EQ(FormatParameterNumber(ParameterList, 0), "N/A");
    // Halves round away from zero, for Currency values as well.
    EXPECT_EQ(RoundToInteger(2.5), 3);
    EXPECT_EQ(RoundToInteger(-2.5), -3);
    EXPECT_EQ(RoundToInteger(Fx(-2.5)), -3);
    // The width includes the semicolon and pads after it. A longer value is not cut, just as
    // PadText does not cut.
    EXPECT_EQ(FormatFileValue(10, 2, Fx(-1.5)), "-1.50;    ");
    EXPECT_EQ(FormatFileValue(3, 2, Fx(100)), "100.00;");
    EXPECT_EQ(PadText(4, "ab"), "ab  ");
    EXPECT_EQ(PadText(1, "abc"), "abc");
    EXPECT_EQ(ByteToHexText(10), "0A");
    EXPECT_EQ(TextToInteger("65535", true), 65535);
    // 65536 does not fit in 16 bits and yields 0.
    EXPECT_EQ(TextToInteger("65536", true), 0);
    // With the flag true under en_US, "1,5" is not accepted and the default 7 comes back. With
    // false under de_DE it reads as 1.5.
    EXPECT_EQ(TextToScaledValueDef("1,5", true, Fx(7)), Fx(7));
    UseLocale("de_DE");
    EXPECT_EQ(TextToScaledValueDef("1,5", false, Fx(7)), Fx(1.5));
    // Characters around the number are skipped, and the de_DE separators are used.
    EXPECT_DOUBLE_EQ(ParseNumberText("x-1.234,5 V"), -1234.5);
}

TEST_F(TextTest, SignalSelectorsAndValues)
{
    // Offered signals exclude MONITOR_ONLY, continuation and value-list signals. Passing true
    // returns at least as many.
    const QList<TOptionChoice> offered = SelectableSignals(SignalList, false);
    ASSERT_FALSE(offered.isEmpty());
    for (const TOptionChoice &choice : offered) {
        const PRM_REC *rec = SignalList[choice.value];
        EXPECT_FALSE(rec->MONITOR_ONLY);
        EXPECT_FALSE(rec->IsContinuation);
        EXPECT_FALSE(IsValueListSignal(SignalList, choice.value));
    }
    EXPECT_GE(SelectableSignals(SignalList, true).size(), offered.size());
    EXPECT_EQ(LegacySignalOrder(SignalList).size(), SignalCount);
    // A FlashIndex that matches no signal leaves nothing selectable. It is reset to 0 afterwards
    // for the checks that follow.
    FlashIndex = 300;  // no signal exists
    EXPECT_TRUE(SelectableSignals(SignalList, true).isEmpty());
    FlashIndex = 0;

    // Checks the first value-list signal that has entries. Its first value shows its first text,
    // and 9999, not in the list, gives the fallback "x".
    for (int n = 1; n <= SignalCount; ++n) {
        if (IsValueListSignal(SignalList, n) && SignalList[n]->ValueSTR.TOTAL > 0) {
            SetSignalValue(SignalList, n, Currency::fromInt(SignalList[n]->ValueSTR.TRVALUE[0]));
            EXPECT_EQ(FormatSignalValue(SignalList, n, false), SignalList[n]->ValueSTR.STRARRAY[0]);
            EXPECT_EQ(SignalValueText(SignalList, n, "x", Currency::fromInt(SignalList[n]->ValueSTR.TRVALUE[0])),
                      SignalList[n]->ValueSTR.STRARRAY[0]);
            EXPECT_EQ(SignalValueText(SignalList, n, "x", Currency::fromInt(9999)), "x");
            break;
        }
    }
}

TEST_F(TextTest, TimeSignals)
{
    TPrmList list;
    struct Case {
        TTimeFormat format;
        TZorTimeUnits units;
        int value;
        const char *text;
    };
    // Both clock formats read the digits, so 1230 gives 12:30 and 130 gives 1:30, not 130 seconds.
    // Automatic shows 3725 s as 1:02:05, forced hours show 65 s as 0:01:05, and ztuMin treats 90
    // as minutes, giving 1:30:00.
    const Case cases[] = {
        {tifHoursAndMinutes, ztuSec, 1230, "12:30"},
        {tifMinutesAndSeconds, ztuSec, 130, "1:30"},
        {tifAutomatic, ztuSec, 3725, "1:02:05"},
        {tifAutomatic_AlwaysShowHours, ztuSec, 65, "0:01:05"},
        {tifAutomatic, ztuMin, 90, "1:30:00"},
    };
    for (const Case &c : cases) {
        // Each case appends a row and formats the newest one from its TransferColumn value.
        PRM_REC &rec = AddParameter(list, 33, 1, 0, 65535);
        rec.TimeFormat = c.format;
        rec.AutomaticTimeUnits = c.units;
        rec.Value_Index[TransferColumn] = Currency::fromInt(c.value);
        EXPECT_EQ(FormatSignalValue(list, list.count(), false), QString::fromLatin1(c.text))
            << c.value;
    }
}
