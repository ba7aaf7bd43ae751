// A button's mnemonic clicks it at once, as the key comes, not after a press animation.

#include "SystemInput.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MnemonicClicks, AButtonsMnemonicClicksItAsTheKeyIsRouted)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 120);
    auto *go = new QPushButton(QStringLiteral("&Go"), &window);
    go->setGeometry(10, 10, 120, 40);
    int clicks = 0;
    QObject::connect(go, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    // The key is pressed once the window has the keyboard and the window system has handed
    // out all it queued before.
    ASSERT_TRUE(WaitUntil([&window] {
        return !SystemInput::Pending() && QApplication::activeWindow() == &window
               && QGuiApplication::focusWindow() == window.windowHandle();
    })) << "the window never had the keyboard";
    SystemInput::KeyClick(&window, Qt::Key_G, Qt::AltModifier);
    SystemInput::Flush();
    EXPECT_FALSE(SystemInput::Pending()) << "the key was not routed";
    EXPECT_EQ(clicks, 1) << "clicked as the key was routed";
    EXPECT_FALSE(go->isDown());
}

} // namespace
