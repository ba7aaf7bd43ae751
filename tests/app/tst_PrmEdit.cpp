// Parameter edit controls on real widgets, offscreen.

#include "DriveSize.h"
#include "Fatal.h"
#include "Messages.h"
#include "PrmEdit.h"
#include "VarDrive.h"
#include "VarDriveTexts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

// Each test rebuilds the drive model and sets US English number formatting, so texts such as
// "3,600.0" use a comma for thousands and a point for decimals. It also clears ProjectModified so
// a test can see whether a control set it; TearDown frees the tables again.
class PrmEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        ProjectModified = false;
    }
    void TearDown() override { FreeDriveTables(); }

    // Linear search over rows 1 to ParameterCount by parameter id; rows start at 1, so 0 means the
    // id was not found.
    static int Row(const QString &id)
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (ParameterList[n]->PARAMETER_ID == id)
                return n;
        }
        return 0;
    }
    // What a control wrote into the value column of a row, used to check the store side of each
    // handler.
    static Currency Stored(int row) { return ParameterList[row]->Value_Index[ValueColumn]; }
};

// Parameter 02-07 offers eight choices, all visible without scrolling, and starts on value 4.
// Attaching the handlers and showing the value leave ProjectModified false, and only the user's
// pick sets it.
TEST_F(PrmEditTest, ComboShowsOptionsAndStoresThePick)
{
    const int poles = Row("02-07");
    QComboBox box;
    SetParameterTag(&box, poles);
    TPrmEdit edit;
    edit.ComboBox = &box;
    AttachParameterHandlers(ParameterList, ValueColumn, edit, true, {});
    RefreshParameterControl(ParameterList, ValueColumn, edit, true, RefreshShow);
    ASSERT_EQ(box.count(), 8);
    EXPECT_EQ(box.currentData().toInt(), 4);
    EXPECT_EQ(box.maxVisibleItems(), 8);
    EXPECT_FALSE(ProjectModified);
    box.setCurrentIndex(2);  // the user picks 6
    EXPECT_EQ(Stored(poles), Currency::fromInt(6));
    EXPECT_TRUE(ProjectModified);
}

// Value 3 is not among the options. Showing it warns that the setting is disabled and lists it as
// "03:Unknown setting". Storing from the box keeps 3 until another entry is picked; index 1 then
// stores 2.
TEST_F(PrmEditTest, ComboKeepsAnUnknownValue)
{
    const int poles = Row("02-07");
    SetParameterColumnValue(ParameterList, poles, ValueColumn, false, Currency::fromInt(3));
    QComboBox box;
    SetParameterTag(&box, poles);
    ScopedMessageAnswerer answers;
    RefreshComboBox(ParameterList, ValueColumn, &box, RefreshShow);
    EXPECT_EQ(answers.texts(), QStringList{"Parameter setting disabled: Motor Pole Number"});
    EXPECT_EQ(box.currentText(), "03:Unknown setting");
    RefreshComboBox(ParameterList, ValueColumn, &box, RefreshStore);
    EXPECT_EQ(Stored(poles), Currency::fromInt(3));
    box.setCurrentIndex(1);
    RefreshComboBox(ParameterList, ValueColumn, &box, RefreshStore);
    EXPECT_EQ(Stored(poles), Currency::fromInt(2));
}

// The catcher makes a fatal error throw FatalErrorCalled, so each FAIL is reached only if no error
// was raised. A combo refresh on the edit parameter 00-14 and an edit refresh on 00-00 must each
// end with their own message.
TEST_F(PrmEditTest, WrongTagsEndTheProgram)
{
    ScopedFatalErrorCatcher catcher;
    QComboBox box;
    SetParameterTag(&box, Row("00-14"));
    try {
        RefreshComboBox(ParameterList, ValueColumn, &box, RefreshShow);
        FAIL();
    } catch (const FatalErrorCalled &e) {
        EXPECT_EQ(e.text(), "Combo tag number is invalid.");
    }
    QLineEdit edit;
    SetParameterTag(&edit, Row("00-00"));
    try {
        RefreshEditBox(ParameterList, ValueColumn, &edit, false, RefreshShow);
        FAIL();
    } catch (const FatalErrorCalled &e) {
        EXPECT_EQ(e.text(), "Edit tag number is invalid.");
    }
}

TEST_F(PrmEditTest, EditShowsHintAndRejectsBadText)
{
    const int accel = Row("00-14");
    QLineEdit edit;
    SetParameterTag(&edit, accel);
    RefreshEditBox(ParameterList, ValueColumn, &edit, true, RefreshShow);
    EXPECT_EQ(edit.text(), "10.0");
    EXPECT_EQ(edit.toolTip(), "0.1 to 3,600.0 sec.");

    struct Case {
        const char *typed;
        const char *shown;
        double stored;
    };
    // Traced cases: "12.34" is rounded to one decimal, giving 12.3. "9999" is above the range and
    // is clamped to 3,600.0. "abc", "-" and "1-2" are not numbers and leave 3,600.0, which is what
    // the case before left. "0.1" is the minimum and is kept.
    const Case cases[] = {
        {"12.34", "12.3", 12.3}, {"9999", "3,600.0", 3600}, {"abc", "3,600.0", 3600},
        {"-", "3,600.0", 3600},  {"1-2", "3,600.0", 3600},  {"0.1", "0.1", 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        edit.setText(c.typed);
        HandleParameterEditExit(ParameterList, ValueColumn, &edit, true);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_EQ(Stored(accel), Currency::fromDouble(c.stored));
    }
}

TEST_F(PrmEditTest, KeyFilter)
{
    const int accel = Row("00-14");
    ParameterList[accel]->EDIT_TYPE = 11;  // a number with a disabled value
    QLineEdit edit;
    SetParameterTag(&edit, accel);
    int entered = 0;
    const auto onEnter = [&](QLineEdit *) { ++entered; };
    // The key is passed by reference and returned after filtering; a null QChar means the filter
    // swallowed it.
    const auto press = [&](char16_t c) {
        QChar key(c);
        HandleParameterKeyPress(ParameterList, &edit, key, onEnter);
        return key;
    };
    EXPECT_EQ(press(u'5'), QChar(u'5'));
    EXPECT_EQ(press(u'.'), QChar(u'.'));
    EXPECT_EQ(press(u'x'), QChar());
    // "o" is swallowed but writes "Off", the text of the disabled value, into the edit.
    EXPECT_EQ(press(u'o'), QChar());
    EXPECT_EQ(edit.text(), "Off");
    EXPECT_EQ(press(u'7'), QChar(u'7'));
    EXPECT_EQ(edit.text(), "");  // cleared so that the digit starts a new number
    // Return is swallowed and calls the Enter handler exactly once.
    EXPECT_EQ(press(u'\r'), QChar());
    EXPECT_EQ(entered, 1);
    QChar key(u'x');
    HandleParameterKeyPress(ParameterList, &edit, key, {});
    EXPECT_EQ(key, QChar(u'x'));  // no Enter handler: no filtering
}

// Boxes filled together get the same list, and the return value is how many signals were offered.
// With FlashIndex at 300 and the second argument true, none is offered, the box is emptied and a
// message says so.
TEST_F(PrmEditTest, SignalSelectors)
{
    QComboBox a, b;
    const int offered = FillSignalComboBoxes({&a, &b}, false);
    EXPECT_GT(offered, 0);
    EXPECT_EQ(a.count(), offered);
    EXPECT_EQ(b.count(), offered);
    FlashIndex = 300;
    ScopedMessageAnswerer answers;
    EXPECT_EQ(FillSignalComboBoxes({&a}, true), 0);
    EXPECT_EQ(answers.texts(), QStringList{"No signals are available."});
    EXPECT_EQ(a.count(), 0);
}
