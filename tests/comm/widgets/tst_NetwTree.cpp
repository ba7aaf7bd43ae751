// The "Network Tree" window and its node choice, and the "Scan Results" window of a drive
// scan.
#include "NetworkWindowsFixture.h"
#include "SystemInput.h"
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
    // How the user ends the window: a button, or a key through the window system's queue.
    enum class Ending { SelectNode, Close, Escape, Enter };
    static const char *NameOf(Ending ending)
    {
        static const char *const names[] = {"Select node", "Close", "Escape", "Enter"};
        return names[int(ending)];
    }
    // Ends the window so; when it stays open after that, closes it with Close and says so.
    static bool EndAndStays(TNwT *window, Ending ending)
    {
        switch (ending) {
        case Ending::SelectNode:
            window->SelectDrive->click();
            break;
        case Ending::Close:
            window->CloseButton->click();
            break;
        case Ending::Escape:
        case Ending::Enter:
            SystemInput::KeyClick(window, ending == Ending::Escape ? Qt::Key_Escape : Qt::Key_Return);
            SystemInput::Flush();
            break;
        }
        const bool stays = window->isVisible();
        if (stays)
            window->CloseButton->click();
        return stays;
    }
};

TEST_F(NetworkTreeWindow, ShowsTheRecordedNodesForViewing)
{
    for (const Ending ending : {Ending::Close, Ending::Escape}) {
        SCOPED_TRACE(NameOf(ending));
        NodeSelectMode = false;
        TNwT *window = NwT();
        QStringList lines;
        QString caption;
        bool selectVisible = true;
        bool stays = true;
        WhenModal<TNwT>([&](TNwT *w) {
            lines = w->NETWORK->Lines();
            caption = w->windowTitle();
            selectVisible = w->SelectDrive->isVisible();
            stays = EndAndStays(w, ending);
        });
        window->exec();
        EXPECT_EQ(caption, "Network Tree");
        EXPECT_FALSE(selectVisible);
        EXPECT_FALSE(stays);
        EXPECT_EQ(lines, (QStringList{"003 K730: 5HP / 3.7kW 200V", "003: Software: 1.870",
                                      "042 K730: 1HP / .75kW 400V", "042: Software: 1.150"}));
        EXPECT_TRUE(answers.texts().isEmpty());
    }
}

// Close and Escape return the node of the last press, or -1; "Select node" and Enter refuse
// to close without one.
TEST_F(NetworkTreeWindow, SelectNetworkNodeReturnsThePickedNode)
{
    const struct {
        const char *pressed; // empty: below the lines
        Ending ending;
        int expected;
        bool refused; // "Please select Network node first!" and the window stays
    } cases[] = {
        {"042: Software: 1.150", Ending::SelectNode, 42, false},
        {"003 K730: 5HP / 3.7kW 200V", Ending::SelectNode, 3, false},
        {"003 K730: 5HP / 3.7kW 200V", Ending::Close, 3, false},
        {"K730 Network", Ending::SelectNode, -1, true},
        {"", Ending::SelectNode, -1, true},
        {"", Ending::Close, -1, false},
        {"042: Software: 1.150", Ending::Escape, 42, false},
        {"K730 Network", Ending::Escape, -1, false},
        {"", Ending::Escape, -1, false},
        {"042: Software: 1.150", Ending::Enter, 42, false},
        {"", Ending::Enter, -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "pressed \"" << c.pressed << "\", then " << NameOf(c.ending));
        answers.clear();
        QString caption;
        bool stays = false;
        WhenModal<TNwT>([&](TNwT *w) {
            caption = w->windowTitle();
            EXPECT_TRUE(w->SelectDrive->isVisible());
            Press(w, QString::fromLatin1(c.pressed));
            stays = EndAndStays(w, c.ending);
        });
        EXPECT_EQ(SelectNetworkNode(), c.expected);
        EXPECT_EQ(caption, "Select Network Node");
        EXPECT_TRUE(NodeSelectMode);
        EXPECT_EQ(stays, c.refused);
        EXPECT_EQ(answers.texts().join(u'|').toStdString(), c.refused ? "Please select Network node first!" : "");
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
