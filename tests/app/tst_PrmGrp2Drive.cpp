// The edit dialog's write to a simulated drive: the value goes out with function 16 and
// becomes the program setting; a parameter the drive cannot take while running keeps its
// old program value; a drive that does not answer is told and gets nothing.

#include "../comm/widgets/CommWindowsFixture.h"
#include "../monitor/WidgetInput.h"
#include "KeyInput.h"
#include "PrmGrp2.h"
#include "VarDriveTexts.h"

#include <QLocale>

class PrmGrp2DriveTest : public CommWindowTest {
protected:
    void SetUp() override
    {
        CommWindowTest::SetUp();
        OptionConfirmDriveChange = false;
        OptionConfirmParameterChange = false;
        OptionStandardSoftware = false;
        ReportInactiveParameters = true;
        SelectedSoftwareVersion = 1870;  // the simulated drive's
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        StartDrive(Transport::Tcp, {}, PatientResponseEntry);
        GoOnline();
    }
    void TearDown() override
    {
        OptionConfirmDriveChange = false;
        CommWindowTest::TearDown();
    }
    // Opens the dialog on the parameter, types the text and writes.
    void Write(int n, const QString &text)
    {
        dialog.FillControls(n, 0);
        QLineEdit *edit = dialog.PrmEdits.value(0).EditBox;
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->editingFinished();
        dialog.WriteToDriveClick();
    }
    static Currency Column(int n, int column) { return ParameterValue(ParameterList, n, column, false); }

    TGroupPrm2 dialog;
};

TEST_F(PrmGrp2DriveTest, TheWrittenValueBecomesProgramAndDriveSetting)
{
    const int accel = Parameter("00-14");  // acceleration time 1
    Write(accel, "12.5");
    EXPECT_EQ(sim.reg(1, ParameterList[accel]->PRMADDR), 125);
    EXPECT_EQ(Column(accel, ValueColumn), Currency::fromDouble(12.5));
    EXPECT_EQ(Column(accel, TransferColumn), Currency::fromDouble(12.5));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join("|").toStdString();
}

TEST_F(PrmGrp2DriveTest, ARefusedParameterKeepsItsOldProgramValue)
{
    sim.setReg(1, 9504, 0x0005);  // running
    // A number parameter that the drive takes only while stopped.
    int stopped = 0;
    for (int n = 1; n <= ParameterCount && !stopped; ++n) {
        const PRM_REC &rec = *ParameterList[n];
        if (!rec.RUNNING && !rec.KVA_TOTAL && !rec.KVA_VOLTAGE && !rec.MONITOR_ONLY && rec.EDIT_TYPE == 0
            && IsEditBoxParameter(ParameterList, n) && IsParameterVisible(ParameterList, n, ValueColumn, 2)
            && ParameterMinimum(ParameterList, n, ValueColumn) != ParameterValue(ParameterList, n, ValueColumn, false))
            stopped = n;
    }
    ASSERT_GT(stopped, 0);
    const Currency before = Column(stopped, ValueColumn);
    const uint16_t register_ = sim.reg(1, ParameterList[stopped]->PRMADDR);
    Write(stopped, ParameterDisplayText(ParameterList, stopped, ParameterMinimum(ParameterList, stopped, ValueColumn)));
    EXPECT_EQ(answers.texts(), QStringList{"This parameter cannot be changed during running."});
    EXPECT_EQ(Column(stopped, ValueColumn), before);
    EXPECT_EQ(sim.reg(1, ParameterList[stopped]->PRMADDR), register_);
}

namespace {

// What a user does: the value typed into the field and Enter; the field then.
QLineEdit *TypeIntoField(TGroupPrm2 &dialog, int n, const QString &typed)
{
    dialog.FillControls(n, 0);
    dialog.show();
    QLineEdit *edit = dialog.PrmEdits.value(0).EditBox;
    if (!edit) {
        ADD_FAILURE() << "no field";
        return nullptr;
    }
    FocusField(edit);
    edit->selectAll();
    TypeText(edit, typed);
    PressEnter(edit);
    return edit;
}

} // namespace

// A value of 1,000 and more keeps its decimals when the field shows it with its thousand
// separator (seven characters in a six-character field), and the drive gets it whole.
TEST_F(PrmGrp2DriveTest, AFourDigitValueKeepsItsDecimalsOnTheWayToTheDrive)
{
    const int accel = Parameter("00-14");  // 0.1 to 3,600.0 sec.
    const struct {
        const char *typed, *shown;
        uint16_t written;
        Currency program;
    } cases[] = {
        {"1234.5", "1,234.5", 12345, Currency::fromDouble(1234.5)},
        {"99999", "3,600.0", 36000, Currency::fromInt(3600)},  // above the range: the maximum
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *edit = TypeIntoField(dialog, accel, c.typed);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), c.shown);
        ASSERT_TRUE(dialog.WriteToDrive->isVisible());
        ClickWidget(dialog.WriteToDrive);
        EXPECT_EQ(sim.reg(1, ParameterList[accel]->PRMADDR), c.written);
        EXPECT_EQ(Column(accel, ValueColumn), c.program);
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join("|").toStdString();
}

// The drive answers, but only after the time-out (it keeps its answers until the test lets them
// go, so that however late a starved program looks, the answer is not there yet): the check
// before the write fails, which the user is told; nothing is written and the value typed stays
// the working value, also after an earlier write that the drive refused.
TEST_F(PrmGrp2DriveTest, ADriveThatDoesNotAnswerInTimeIsToldAndGetsNoWrite)
{
    SingleTransmitRefused = true;  // left by a refused write before
    setup->Close_Communications();
    setup->Response_Delay_Ip->setText("5");  // 50 ms
    GoOnline();
    Command("fault gate");
    const int decel = Parameter("00-15");
    ASSERT_NE(TypeIntoField(dialog, decel, "20"), nullptr);
    ClickWidget(dialog.WriteToDrive);
    Command("fault none");
    Command("release"); // the late answers
    EXPECT_EQ(answers.texts(), QStringList{"Unable to communicate with the K730."});
    EXPECT_FALSE(Requests().isEmpty());
    for (const LoggedRequest &request : Requests())
        EXPECT_EQ(request.function, 3);
    EXPECT_EQ(Column(decel, ValueColumn), Currency::fromInt(20));
    EXPECT_TRUE(ParameterList[decel]->Refresh_Prm);
    EXPECT_FALSE(dialog.isVisible());
}
