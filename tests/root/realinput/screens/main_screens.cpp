// The windows on a screen of the size this program is built for (K730_SCREEN_WIDTH x
// K730_SCREEN_HEIGHT) with a desktop panel along its bottom edge: an X server of its own (Xvfb
// with openbox).

#include "WindowsOnScreenFixture.h"
#include "XSessionMain.h"

int main(int argc, char **argv)
{
    return RunTestsOnXServer(argc, argv, [](XSession &x) {
        x.setScreenSize(TestedScreen);
        return x.start() && x.addBottomPanel(PanelHeight);
    });
}
