#pragma once
// "Run/Stop and Reference Selections": the drive setup examples.
//
// For every way of running the drive and giving its frequency, a wiring picture and the
// parameter settings it needs. The pictures are drawn here (TerminalPicture), not loaded.

#include <QDialog>
#include <QList>
#include <QWidget>

class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The wiring pictures, one per page.
enum class TTerminalPicture {
    Keypad, KeypadReference, TwoWire, ThreeWire, Voltage, Potentiometer, Current, Rs485Reference,
    PulseInput, PidFeedback, Rs485Run
};

// Draws the picture into rect (the drive's terminal strip on the right, the outside wiring on
// the left), scaled to fit and kept in proportion.
void PaintTerminalPicture(QPainter &painter, const QRectF &rect, TTerminalPicture picture);

class TTerminalPictureView : public QWidget {
public:
    explicit TTerminalPictureView(TTerminalPicture picture, QWidget *parent = nullptr);
    TTerminalPicture picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TTerminalPicture m_picture;
};

// One page: its radio button caption, the page's name, whether the button is shown.
struct TTerminalPage {
    const char *caption;
    const char *pageName;
    TTerminalPicture picture;
    bool visible;
    QList<const char *> lines;  // the parameter settings and, for RS485, example requests
};
const QList<TTerminalPage> &TerminalPages();

class TTerminalConnections : public QDialog {
public:
    explicit TTerminalConnections(QWidget *parent = nullptr);

    // The button with Tag i shows page i.
    QList<QRadioButton *> Buttons;
    QStackedWidget *Pages = nullptr;
    QPushButton *PrintPage = nullptr;
    QPushButton *HelpButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QWidget *ButtonBar = nullptr;

    void ShowPage(int tag);
    void PrintPageClick();
    void HelpClick();
};

extern TTerminalConnections *TerminalConnections;
