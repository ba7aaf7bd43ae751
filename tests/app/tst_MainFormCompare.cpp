// The comparison with the drive through the main window and its overview, against the drive
// simulator: a comparison that fails leaves no drive values of an earlier one on the page.

#include "DriveParameters.h"
#include "DriveSim.h"
#include "HeartbeatTick.h"
#include "MainFormFixture.h"
#include "ParameterGrid.h"
#include "PrmOverview.h"
#include "Serial.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

namespace {

class MainFormCompareTest : public MainFormSimTest {
protected:
    // The main window online to the simulator (Modbus TCP), with the time-out given in the
    // Communication Setup's units of 10 ms.
    TMainForm &StartOnline(int responseTimeout)
    {
        EXPECT_TRUE(sim.start({})) << sim.errorText().toStdString();
        TMainForm &main = Show();
        // Only the comparisons use the link: no heartbeat poll comes between.
        EXPECT_TRUE(StopHeartbeat(main));
        GoOnline(responseTimeout);
        return main;
    }
    void GoOnline(int responseTimeout)
    {
        SerialSetup->Close_Communications();
        ChooseTcpLink(TcpFrames::ModbusTcp, responseTimeout);
        SerialSetup->open_communications();
        ASSERT_TRUE(DriveOnline);
    }
    void Compare(TMainForm &main)
    {
        QAction *compare = main.command(QStringLiteral("Compare to K730"));
        ASSERT_NE(compare, nullptr);
        ASSERT_TRUE(compare->isEnabled());
        compare->trigger();
    }

    // The captions of the grid's columns that show, and the texts they show in the row of
    // parameter n.
    static QStringList ShownCaptions(const QTableView *grid)
    {
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return captions;
    }
    static QStringList ShownTexts(const QTableView *grid, int n)
    {
        const QModelIndex row = ParameterCell(grid->model(), n, 0);
        QStringList texts;
        for (int c = 0; row.isValid() && c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                texts << row.siblingAtColumn(c).data().toString();
        }
        return texts;
    }
};

TEST_F(MainFormCompareTest, AFailedComparisonReturnsToTheProgramView)
{
    TMainForm &main = StartOnline(300);  // 3 s: the good comparison waits out a loaded machine
    const QTableView *grid = main.overview()->PRMGRID;
    const int accel2 = ParameterNumbered("00-16");  // acceleration time 2
    const int address = ParameterList[accel2]->PRMADDR;
    sim.setReg(1, address, 123);  // 12.3 s, not the program's setting
    Compare(main);
    ASSERT_EQ(OverviewFilterMode, ofmComparison) << answers.texts().join('|').toStdString();
    EXPECT_TRUE(ShownCaptions(grid).contains(QStringLiteral("Drive Setting")));
    EXPECT_TRUE(ShownTexts(grid, accel2).join('|').contains(QStringLiteral("12.3")))
        << ShownTexts(grid, accel2).join('|').toStdString();

    // The drive's value changes, and the next comparison gets no answer in time: the drive keeps
    // its answers, however late the program looks for them.
    sim.setReg(1, address, 300);
    GoOnline(5);  // 50 ms
    ASSERT_EQ(sim.command("fault gate"), "OK");
    answers.clear();
    Compare(main);
    EXPECT_EQ(answers.texts(), QStringList{"Unable to communicate with the K730."});
    EXPECT_EQ(OverviewFilterMode, ofmProgram);
    const QStringList captions = ShownCaptions(grid);
    EXPECT_FALSE(captions.contains(QStringLiteral("Drive Setting"))) << captions.join('|').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("Info (Drive)")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Program Setting")));
    const QString shown = ShownTexts(grid, accel2).join('|');
    EXPECT_FALSE(shown.contains(QStringLiteral("12.3"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Acceleration Time 2"))) << shown.toStdString();
    EXPECT_EQ(BusyCount, 0);
}

} // namespace
