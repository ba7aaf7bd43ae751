// The edit dialog's write to a simulated drive: the value goes out with function 16 and
// becomes the program setting; a parameter the drive cannot take while running keeps its
// old program value.

#include "../comm/widgets/CommWindowsFixture.h"
#include "PrmGrp2.h"
#include "VarDriveTexts.h"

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
        StartDrive(Transport::Tcp);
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
