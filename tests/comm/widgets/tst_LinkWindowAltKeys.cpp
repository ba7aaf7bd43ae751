// The Alt keys of the link's windows as the user meets them: the Communication Setup on each
// page, "Error Detected", "Data Transfer", the network scan, the network tree (also as the node
// picker) and the scan results, offline, online with one drive and online on a multi-drop
// line. No key is claimed by two controls, and each acts once on the control whose caption
// names it.

#include "AltKeys.h"
#include "NetworkWindowsFixture.h"

#include "CommErr.h"
#include "GaugeTr.h"
#include "NetScan.h"
#include "WinView.h"

#include <QApplication>
#include <QTimer>

namespace {

class LinkWindowAltKeys : public NetworkWindowTest, public ::testing::WithParamInterface<AltKeys::LinkState> {
protected:
    void SetUp() override
    {
        NetworkWindowTest::SetUp();
        // A scan the keys start looks at the two drives of the line and one place beyond.
        OptionMaxScanNode = 3;
        if (GetParam() == AltKeys::LinkState::Offline)
            return;
        DriveSimOptions options;
        options.transport = transport = Transport::RtuOverTcp;
        if (GetParam() == AltKeys::LinkState::MultiDrop)
            options.nodes = AltKeys::MultiDropDrives;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        GoOnlineAsTheRowSays();
        if (GetParam() == AltKeys::LinkState::MultiDrop) {
            for (int node : {1, 2})
                NetworkNodes[size_t(node)].NODE_ID = true;
            NetworkScanned = true;
        }
    }
    void TearDown() override
    {
        windows.clear();
        NodeSelectMode = false;
        NetworkWindowTest::TearDown();
    }

    // The link as the state has it, again after a key of the Communication Setup closed or
    // reopened it.
    void GoOnlineAsTheRowSays()
    {
        if (GetParam() == AltKeys::LinkState::Offline || DriveOnline)
            return;
        ChooseLink(30);
        if (GetParam() == AltKeys::LinkState::MultiDrop)
            ChooseMultiDrop();
        GoOnline();
    }

    std::function<QWidget *()> SetupPage(QWidget *page)
    {
        return [this, page]() -> QWidget * {
            GoOnlineAsTheRowSays();
            AltKeys::Shown(setup.get())->CommunicationPage->setCurrentWidget(page);
            return setup.get();
        };
    }
    std::function<QWidget *()> Tree(bool pickingANode)
    {
        return [this, pickingANode]() -> QWidget * {
            auto *window = windows.made<TNwT>();
            if (!window->isVisible()) {
                NodeSelectMode = pickingANode;
                if (pickingANode)
                    window->setWindowTitle(QStringLiteral("Select Network Node"));
            }
            return AltKeys::Shown(window);
        };
    }

    std::vector<AltKeys::WindowState> States()
    {
        const auto at = [this](const char *window) { return std::string(window) + ", " + AltKeys::Describe(GetParam()); };
        return {
            {at("Communication Setup, Serial page"), SetupPage(setup->ctsModb)},
            {at("Communication Setup, Ethernet page"), SetupPage(setup->ctsModbTcp)},
            {at("Error Detected"), [this] { return AltKeys::Shown(windows.made<TErrForm>()); }},
            // Shown as a transfer shows it; it asks to come back when it loses the keyboard.
            {at("Data Transfer"),
             [] {
                 StatusWin()->ShowWindow();
                 return StatusWin();
             },
             {}, [] { StatusWin()->HideWindow(); }},
            // The scan itself waits: the keys act on the window as it shows.
            {at("Scan Network"),
             [this]() -> QWidget * {
                 auto *scan = windows.made<TNetwScan>(&tree);
                 if (!scan->isVisible()) {
                     AltKeys::Shown(scan);
                     scan->Timer1->stop();
                 }
                 return scan;
             }},
            {at("Network Tree"), Tree(false)},
            {at("Select Network Node"), Tree(true)},
            {at("Scan Results"), [this] { return AltKeys::Shown(windows.made<TWinV>()); }},
        };
    }

    AltKeys::Windows windows;
};

TEST_P(LinkWindowAltKeys, EachAltKeyOfEveryLinkWindowActsOnce)
{
    AltKeys::CheckAltKeys(States());
}

INSTANTIATE_TEST_SUITE_P(Lines, LinkWindowAltKeys, ::testing::ValuesIn(AltKeys::EveryLinkState),
                         [](const auto &info) { return AltKeys::TestName(info.param); });

} // namespace
