// The real-input tests run under an X server of their own (Xvfb with openbox), started before
// the program's QApplication connects to it.

#include "XSessionMain.h"

int main(int argc, char **argv)
{
    return RunTestsOnXServer(argc, argv, [](XSession &x) { return x.start(); });
}
