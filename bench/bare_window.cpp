// The bare window that bench_startup measures the program against: a program of its own that
// links Qt Widgets alone and shows an empty main window of the program's size. It writes
// "painted" to stderr once the window's first paint is done, then ends (its close is not part
// of the start).
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class TBareWindow : public QMainWindow {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QMainWindow::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, [] {
            std::fprintf(stderr, "painted\n");
            std::fflush(stderr);
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TBareWindow window;
    window.resize(1180, 780);
    window.show();
    return app.exec();
}
