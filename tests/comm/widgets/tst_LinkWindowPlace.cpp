// The link's small windows (Select Network Node, Scan Results, Scan Network) open over the
// middle of the main window, wherever it stands, as windows of it.
#include "NetworkWindowsFixture.h"
#include "NetScan.h"
#include "WinView.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

namespace {

class LinkWindowPlace : public NetworkWindowTest {};

TEST_F(LinkWindowPlace, EachOpensOverTheMiddleOfTheMainWindow)
{
    NetworkNodes[3] = STAT_REC{true, 1870, QStringLiteral("5HP / 3.7kW 200V")};
    struct Case {
        const char *name;
        std::function<void()> open;
        std::function<void(QDialog *)> close;
    };
    const Case cases[] = {
        {"select-network-node", [] { SelectNetworkNode(); },
         [](QDialog *w) { static_cast<TNwT *>(w)->CloseButton->click(); }},
        {"scan-results",
         [] {
             OptionShowScanInfo = true; // whatever "Hide Dialog" was left at
             ShowScanResultsWindow(1870, 205);
         },
         [](QDialog *w) { static_cast<TWinV *>(w)->CloseB->click(); }},
        {"scan-network", [this] { ScanNetwork(&tree); },
         [](QDialog *w) { static_cast<TNetwScan *>(w)->ESCCANCEL->click(); }},
    };
    QMainWindow main;
    main.resize(1100, 720);
    // A dark main window, so that a screenshot shows each window's outline over it.
    auto *desk = new QWidget;
    desk->setAutoFillBackground(true);
    QPalette dark = desk->palette();
    dark.setColor(QPalette::Window, QColor(60, 80, 110));
    desk->setPalette(dark);
    main.setCentralWidget(desk);
    for (const QPoint place : {QPoint(30, 20), QPoint(420, 260)}) {
        main.move(place);
        main.show();
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << place.x() << "," << place.y());
            QRect shown;
            QWidget *parent = nullptr;
            bool opened = false;
            WhenModal<QDialog>([&](QDialog *window) {
                opened = true;
                shown = window->frameGeometry();
                parent = window->parentWidget();
                // Under xvfb-run with K730_SCREENSHOT_DIR set: the screen as the user sees it.
                if (const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR"); !folder.isEmpty()) {
                    QCoreApplication::processEvents();
                    main.screen()->grabWindow(0).save(
                        QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(c.name)).arg(place.x()));
                }
                c.close(window);
            });
            c.open();
            ASSERT_TRUE(opened);
            EXPECT_EQ(parent, &main) << "a window of the main window";
            const QRect outer = main.frameGeometry();
            ASSERT_TRUE(outer.contains(shown));
            // As far from the left edge as from the right, from the top as from the bottom.
            EXPECT_LE(std::abs((shown.left() - outer.left()) - (outer.right() - shown.right())), 1);
            EXPECT_LE(std::abs((shown.top() - outer.top()) - (outer.bottom() - shown.bottom())), 1);
        }
    }
}

} // namespace
