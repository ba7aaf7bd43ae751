// "Run/Stop and Reference Selections": every button shows its page with its picture.

#include "AppTestSupport.h"
#include "TerminalConnect.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>

class TerminalConnectTest : public AppTest {
protected:
    // A fixture member, so each test starts from a freshly built window on its first page.
    TTerminalConnections window;
};

TEST_F(TerminalConnectTest, OpensOnTheKeypadPage)
{
    EXPECT_EQ(window.windowTitle(), "Run/Stop and Reference Selections");
    EXPECT_TRUE(window.Buttons.first()->isChecked());
    EXPECT_EQ(window.Buttons.first()->text(), " Keypad Control (Run / Stop)");
    EXPECT_EQ(window.Pages->currentWidget()->objectName(), "Keypad");
}

TEST_F(TerminalConnectTest, EveryButtonShowsThePageOfItsTag)
{
    // Page object names in tag order: the button with tag n must bring up pageNames[n].
    const char *const pageNames[] = {"Keypad", "Keypad Reference", "2-Wire",      "3-Wire",
                                     "0 -10V", "Potentiometer",    "4 - 20mA",    "RS485",
                                     "Pulse Input", "PID 4-20mA",  "RS485 - Run"};
    window.show();
    // Stops the test before the loop could index past the 11 names.
    ASSERT_EQ(window.Buttons.size(), 11);
    for (int tag = 0; tag < window.Buttons.size(); ++tag) {
        QRadioButton *button = window.Buttons[tag];
        EXPECT_EQ(button->property("tag").toInt(), tag);
        // Ticking the radio button alone must switch the stacked page; nothing else is called.
        button->setChecked(true);
        QWidget *page = window.Pages->currentWidget();
        EXPECT_EQ(page->objectName(), pageNames[tag]);
        // Every page carries a QLabel named "Settings" with the settings text.
        EXPECT_FALSE(page->findChild<QLabel *>("Settings")->text().isEmpty());
    }
    // The pulse input page has no visible button.
    EXPECT_FALSE(window.Buttons[8]->isVisible());
    EXPECT_TRUE(window.Buttons[7]->isVisible());
}

TEST_F(TerminalConnectTest, PagesNameTheirSettings)
{
    window.Buttons[2]->setChecked(true);
    EXPECT_TRUE(window.Pages->currentWidget()->findChild<QLabel *>("Settings")->text().contains(
        "00-02 RUN Command Selection = 1: External Terminal (Control Circuit)"));
    // The example requests carry their own checksums.
    window.Buttons[10]->setChecked(true);
    EXPECT_TRUE(window.Pages->currentWidget()->findChild<QLabel *>("Settings")->text().contains(
        "01 10 25 01 00 01 02 00 01 12 83"));
}

TEST_F(TerminalConnectTest, EveryPictureDrawsSomething)
{
    for (const TTerminalPage &page : TerminalPages()) {
        // Each picture is painted into a white 480x270 image, then every second pixel in both
        // directions is sampled (240 x 135 = 32400 samples). Samples whose gray level is below 128
        // count as ink, and more than 200 of them count as a drawn picture.
        QImage image(480, 270, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintTerminalPicture(painter, QRectF(image.rect()), page.picture);
        painter.end();
        int inked = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                inked += qGray(image.pixel(x, y)) < 128;
        }
        EXPECT_GT(inked, 200) << page.pageName;
    }
}
