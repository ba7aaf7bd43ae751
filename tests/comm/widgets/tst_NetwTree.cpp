// The "Network Tree" window and its node choice, and the "Scan Results" window of a drive
// scan.
#include "NetworkWindowsFixture.h"
#include "WinView.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

namespace {

class NetworkTreeWindow : public NetworkWindowTest {
protected:
    void SetUp() override
    {
        NetworkWindowTest::SetUp();
        Record(3, "5HP / 3.7kW 200V", 1870);
        Record(42, "1HP / .75kW 400V", 1150);
    }
    static void Record(int address, const QString &model, int version)
    {
        NetworkNodes[size_t(address)] = STAT_REC{true, version, model};
    }
    static QTreeWidgetItem *ItemOf(TNwT *window, const QString &text)
    {
        const auto items = window->NETWORK->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // A mouse press on the line with this text, or below every line when text is empty.
    static void Press(TNwT *window, const QString &text)
    {
        QWidget *viewport = window->NETWORK->viewport();
        QPoint at(5, viewport->height() - 2);
        if (QTreeWidgetItem *item = ItemOf(window, text)) {
            window->NETWORK->scrollToItem(item); // opens its branch, as the user would
            at = window->NETWORK->visualItemRect(item).center();
        }
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }
};

TEST_F(NetworkTreeWindow, ShowsTheRecordedNodesForViewing)
{
    NodeSelectMode = false;
    TNwT *window = NwT();
    QStringList lines;
    QString caption;
    bool selectVisible = true;
    WhenModal<TNwT>([&](TNwT *w) {
        lines = w->NETWORK->Lines();
        caption = w->windowTitle();
        selectVisible = w->SelectDrive->isVisible();
        w->CloseButton->click();
    });
    window->exec();
    EXPECT_EQ(caption, "Network Tree");
    EXPECT_FALSE(selectVisible);
    EXPECT_EQ(lines, (QStringList{"003 K730: 5HP / 3.7kW 200V", "003: Software: 1.870", "042 K730: 1HP / .75kW 400V",
                                  "042: Software: 1.150"}));
}

TEST_F(NetworkTreeWindow, SelectNetworkNodeReturnsThePickedNode)
{
    const struct {
        const char *pressed;   // empty: below the lines
        bool closeInstead;     // Close rather than "Select node"
        int expected;
        bool refused;          // "Please select Network node first!" before closing
    } cases[] = {
        {"042: Software: 1.150", false, 42, false},
        {"003 K730: 5HP / 3.7kW 200V", false, 3, false},
        {"003 K730: 5HP / 3.7kW 200V", true, 3, false},
        {"K730 Network", false, -1, true},
        {"", false, -1, true},
    };
    for (const auto &c : cases) {
        answers.clear();
        QString caption;
        WhenModal<TNwT>([&](TNwT *w) {
            caption = w->windowTitle();
            EXPECT_TRUE(w->SelectDrive->isVisible());
            Press(w, QString::fromLatin1(c.pressed));
            if (c.closeInstead) {
                w->CloseButton->click();
                return;
            }
            w->SelectDrive->click();
            if (w->isVisible())
                w->CloseButton->click();
        });
        EXPECT_EQ(SelectNetworkNode(), c.expected) << c.pressed;
        EXPECT_EQ(caption, "Select Network Node");
        EXPECT_TRUE(NodeSelectMode);
        EXPECT_EQ(answers.texts(), c.refused ? QStringList{"Please select Network node first!"} : QStringList{})
            << c.pressed;
    }
}

class ScanResults : public NetworkWindowTest {};

TEST_F(ScanResults, ShowsTheDriveAndStoresTheHideChoice)
{
    StartLine(Transport::RtuOverTcp, {"7:205:1840"});
    DriveAddress = 7;
    for (const bool hide : {false, true}) {
        OptionShowScanInfo = true;
        QString model, version;
        WhenModal<TWinV>([&](TWinV *w) {
            model = w->DTLABEL->text();
            version = w->FVLABEL->text();
            w->ShowDialog->setChecked(hide);
            w->CloseB->click();
        });
        int software = 0, modelNumber = 0;
        ShowDriveScanResults(software, modelNumber);
        EXPECT_EQ(software, 1840);
        EXPECT_EQ(modelNumber, 205);
        EXPECT_EQ(model, "5HP / 3.7kW 200V");
        EXPECT_EQ(version, "1.840");
        EXPECT_EQ(OptionShowScanInfo, !hide);
        TReg reg;
        reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("PRG"), QStringLiteral("L12"), QString()), hide ? "0" : "1");
    }
}

TEST_F(ScanResults, ADriveThatDoesNotAnswerGivesMinusOneForBoth)
{
    StartLine(Transport::RtuOverTcp, {"7:205:1840"});
    DriveAddress = 7;
    OptionShowScanInfo = true; // nothing to show: no window may open
    Command("fault silent-after 1");
    int software = 0, modelNumber = 0;
    ShowDriveScanResults(software, modelNumber);
    EXPECT_EQ(software, -1);
    EXPECT_EQ(modelNumber, -1);
}

} // namespace
