// The "Network Tree" window and its node choice, and the "Scan Results" window of a drive
// scan.
#include "NetworkWindowsFixture.h"
#include "SystemInput.h"
#include "WinView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

// What a window of the network tree saw of one ending: which control took the key, which
// button was clicked, how the window closed, as a failure tells it.
class NetworkTreeEndingSeen : public QObject {
public:
    NetworkTreeEndingSeen(TNwT *window, int key) : m_window(window), m_key(key)
    {
        qApp->installEventFilter(this);
        for (QPushButton *button : {window->SelectDrive, window->CloseButton})
            connect(button, &QPushButton::clicked, this, [this, button] {
                if (!m_stopped)
                    clicked << button->objectName();
            });
        connect(window, &QDialog::finished, this, [this](int result) {
            if (!m_stopped)
                closedWith = result;
        });
    }
    ~NetworkTreeEndingSeen() override { stop(); }
    // Sees nothing more: what the test does afterwards is no part of the ending.
    void stop()
    {
        m_stopped = true;
        qApp->removeEventFilter(this);
    }

    bool keyTaken() const { return !keyTakenBy.isEmpty(); }
    std::string text() const
    {
        QString seen = QStringLiteral("focus on %1").arg(focusAtKey);
        if (m_key)
            seen += keyTaken() ? QStringLiteral(", the key taken by %1").arg(keyTakenBy)
                               : QStringLiteral(", the key not taken");
        seen += clicked.isEmpty() ? QStringLiteral(", no button clicked")
                                  : QStringLiteral(", clicked: %1").arg(clicked.join(u' '));
        seen += closedWith ? QStringLiteral(", the window closed with result %1").arg(*closedWith)
                           : QStringLiteral(", the window stayed");
        return seen.toStdString();
    }

    QString focusAtKey = QStringLiteral("nothing");
    QString keyTakenBy;
    QStringList clicked;
    std::optional<int> closedWith;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The first widget of the window the key press reaches is the control that took it.
        if (!m_stopped && event->type() == QEvent::KeyPress && keyTakenBy.isEmpty() && object->isWidgetType()
            && static_cast<QKeyEvent *>(event)->key() == m_key
            && static_cast<QWidget *>(object)->window() == m_window) {
            keyTakenBy = object->objectName();
            if (QWidget *focus = QApplication::focusWidget())
                focusAtKey = focus->objectName();
        }
        return false;
    }

private:
    TNwT *m_window;
    int m_key;
    bool m_stopped = false;
};

class NetworkTreeWindow : public NetworkWindowTest {
protected:
    void SetUp() override
    {
        NetworkWindowTest::SetUp();
        Record(3, "5HP / 3.7kW 200V", 1870);
        Record(42, "1HP / .75kW 400V", 1150);
    }
    void TearDown() override
    {
        // The next test starts with a window of its own, its focus where a new one has it.
        delete NwT();
        NetworkWindowTest::TearDown();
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
    // The window has the keyboard, as it has once the window system has made it active: the
    // user's input goes to it from then on.
    static bool WaitUntilActive(TNwT *window)
    {
        return WaitUntil([window] {
            return QApplication::activeWindow() == window && QGuiApplication::focusWindow() == window->windowHandle();
        });
    }
    // A click on the line with this text, or below every line when text is empty, through the
    // window system's queue; returns once the tree took it and has the keyboard.
    static void ClickLine(TNwT *window, const QString &text)
    {
        QWidget *viewport = window->NETWORK->viewport();
        QPoint at(5, viewport->height() - 2);
        if (QTreeWidgetItem *item = ItemOf(window, text)) {
            window->NETWORK->scrollToItem(item); // opens its branch, as the user would
            at = window->NETWORK->visualItemRect(item).center();
        }
        bool pressed = false;
        QObject listening;
        PressFilterOf(viewport, &listening, [&pressed] { pressed = true; });
        SystemInput::Click(viewport, at);
        ASSERT_TRUE(WaitUntil([&] { return pressed && !SystemInput::Pending(); })) << "the click did not reach the tree";
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, window->NETWORK) << "the click left the keyboard with "
                                          << (focus ? focus->objectName().toStdString() : "nothing");
    }
    // Runs pressed() on each mouse press the widget takes, for as long as owner lives.
    static void PressFilterOf(QWidget *widget, QObject *owner, std::function<void()> pressed)
    {
        struct Filter : QObject {
            std::function<void()> pressed;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::MouseButtonPress)
                    pressed();
                return false;
            }
        };
        auto *filter = new Filter;
        filter->setParent(owner);
        filter->pressed = std::move(pressed);
        widget->installEventFilter(filter);
    }
    // How the user ends the window: a button, or a key, each through the window system's queue.
    enum class Ending { SelectNode, Close, Escape, Enter };
    static const char *NameOf(Ending ending)
    {
        static const char *const names[] = {"Select node", "Close", "Escape", "Enter"};
        return names[int(ending)];
    }
    // Ends the window so, once the window took the input; when it stays open after that,
    // closes it with Close. Returns what the window saw.
    static std::unique_ptr<NetworkTreeEndingSeen> End(TNwT *window, Ending ending)
    {
        const bool byKey = ending == Ending::Escape || ending == Ending::Enter;
        const int key = ending == Ending::Escape ? int(Qt::Key_Escape) : int(Qt::Key_Return);
        auto seen = std::make_unique<NetworkTreeEndingSeen>(window, byKey ? key : 0);
        switch (ending) {
        case Ending::SelectNode:
            SystemInput::Click(window->SelectDrive);
            break;
        case Ending::Close:
            SystemInput::Click(window->CloseButton);
            break;
        case Ending::Escape:
        case Ending::Enter:
            SystemInput::KeyClick(window, key);
            break;
        }
        EXPECT_TRUE(WaitUntil([&] {
            return !SystemInput::Pending() && (byKey ? seen->keyTaken() : !seen->clicked.isEmpty());
        })) << NameOf(ending) << " was not taken: " << seen->text();
        seen->stop();
        if (window->isVisible())
            window->CloseButton->click();
        return seen;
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
        std::unique_ptr<NetworkTreeEndingSeen> seen;
        WhenModal<TNwT>([&](TNwT *w) {
            lines = w->NETWORK->Lines();
            caption = w->windowTitle();
            selectVisible = w->SelectDrive->isVisible();
            EXPECT_TRUE(WaitUntilActive(w)) << "the window never had the keyboard";
            seen = End(w, ending);
        });
        window->exec();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(caption, "Network Tree");
        EXPECT_FALSE(selectVisible);
        EXPECT_EQ(seen->closedWith, std::optional<int>(QDialog::Rejected)) << seen->text();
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
        std::unique_ptr<NetworkTreeEndingSeen> seen;
        WhenModal<TNwT>([&](TNwT *w) {
            caption = w->windowTitle();
            EXPECT_TRUE(w->SelectDrive->isVisible());
            EXPECT_TRUE(WaitUntilActive(w)) << "the window never had the keyboard";
            ClickLine(w, QString::fromLatin1(c.pressed));
            seen = End(w, c.ending);
        });
        EXPECT_EQ(SelectNetworkNode(), c.expected);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(caption, "Select Network Node");
        EXPECT_TRUE(NodeSelectMode);
        // A key goes to the line clicked, Enter on to the window's default button "Select node".
        const bool byKey = c.ending == Ending::Escape || c.ending == Ending::Enter;
        if (byKey) {
            EXPECT_EQ(seen->keyTakenBy, "NETWORK") << seen->text();
        }
        const bool selects = c.ending == Ending::SelectNode || c.ending == Ending::Enter;
        const QStringList clicked = selects                       ? QStringList{QStringLiteral("SelectDrive")}
                                    : c.ending == Ending::Close ? QStringList{QStringLiteral("CloseButton")}
                                                                : QStringList{};
        EXPECT_EQ(seen->clicked, clicked) << seen->text();
        const std::optional<int> closedWith =
            c.refused ? std::nullopt : std::optional<int>(selects ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(seen->closedWith, closedWith) << seen->text();
        EXPECT_EQ(answers.texts().join(u'|').toStdString(), c.refused ? "Please select Network node first!" : "")
            << seen->text();
    }
}

class ScanResults : public NetworkWindowTest {};

TEST_F(ScanResults, ShowsTheDriveAndStoresTheHideChoice)
{
    // The drive answers within a time-out that a loaded machine does not outlast.
    StartLine(Transport::RtuOverTcp, {"7:205:1840"}, PatientResponseEntry);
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
