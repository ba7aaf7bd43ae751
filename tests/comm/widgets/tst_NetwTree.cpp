// The "Network Tree" window and its node choice, and the "Scan Results" window of a drive
// scan.
#include "NetworkWindowsFixture.h"
#include "SystemInput.h"
#include "TestSupport.h"
#include "WinView.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>

namespace {

// For as long as it lives: the widgets a key press reached, by object name, in order.
class NetwTreeKeyReceivers : public QObject {
public:
    NetwTreeKeyReceivers() { qApp->installEventFilter(this); }
    ~NetwTreeKeyReceivers() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            names << watched->objectName();
        return false;
    }
    QStringList names;
};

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
    // The window system has given the window the focus: what the test does now, the window
    // takes as a user's input, and no late activation moves the focus to another control.
    static bool Active(TNwT *window)
    {
        return WaitUntil([window] { return window->isActiveWindow(); });
    }
    // A click on the line with this text, or below every line when text is empty, as the user's
    // comes through the window system: it gives the tree the focus, so a key goes there next.
    // Each click is stamped well after the last one: two cases' clicks on one line are no
    // double-click.
    static void Press(TNwT *window, const QString &text)
    {
        QWidget *viewport = window->NETWORK->viewport();
        QPoint at(5, viewport->height() - 2);
        if (QTreeWidgetItem *item = ItemOf(window, text)) {
            window->NETWORK->scrollToItem(item); // opens its branch, as the user would
            at = window->NETWORK->visualItemRect(item).center();
        }
        static ulong stamp = 0;
        stamp += ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1000;
        SystemInput::Click(viewport, at, Qt::LeftButton, stamp);
        SystemInput::Flush();
    }
    // How the user ends the window: a button, or a key through the window system's queue.
    enum class Ending { SelectNode, Close, Escape, Enter };
    static const char *NameOf(Ending ending)
    {
        static const char *const names[] = {"Select node", "Close", "Escape", "Enter"};
        return names[int(ending)];
    }
    // Ends the window so; when it stays open after that, closes it with Close and says so. A
    // key's receivers (the widgets it reached, in order) go into keyTakenBy.
    static bool EndAndStays(TNwT *window, Ending ending, QStringList *keyTakenBy = nullptr)
    {
        switch (ending) {
        case Ending::SelectNode:
            window->SelectDrive->click();
            break;
        case Ending::Close:
            window->CloseButton->click();
            break;
        case Ending::Escape:
        case Ending::Enter: {
            const NetwTreeKeyReceivers receivers;
            SystemInput::KeyClick(window, ending == Ending::Escape ? Qt::Key_Escape : Qt::Key_Return);
            SystemInput::Flush();
            if (keyTakenBy)
                *keyTakenBy = receivers.names;
            break;
        }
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
            ASSERT_TRUE(Active(w)) << "the window never had the focus";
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
        QString focus;
        QStringList keyTakenBy;
        WhenModal<TNwT>([&](TNwT *w) {
            ASSERT_TRUE(Active(w)) << "the window never had the focus";
            caption = w->windowTitle();
            EXPECT_TRUE(w->SelectDrive->isVisible());
            Press(w, QString::fromLatin1(c.pressed));
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QStringLiteral("nothing");
            stays = EndAndStays(w, c.ending, &keyTakenBy);
        });
        EXPECT_EQ(SelectNetworkNode(), c.expected);
        EXPECT_EQ(caption, "Select Network Node");
        EXPECT_TRUE(NodeSelectMode);
        // The click gave the tree the focus; a key went there, and on to the window.
        EXPECT_EQ(focus, "NETWORK");
        if (c.ending == Ending::Escape || c.ending == Ending::Enter) {
            EXPECT_EQ(keyTakenBy.join(" > ").toStdString(), "NETWORK > NwT");
        }
        EXPECT_EQ(stays, c.refused) << (stays ? "the window stayed open" : "the window closed");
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
