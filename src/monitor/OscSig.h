#pragma once
// The trend recorder's signal colours: the clickable colour square of a channel (and of the
// cursor), the colour question every square asks, and the "Signal Colors" dialog that edits
// the six colours at once. Colours are kept as the stored colour values (0x00BBGGRR).

#include <QColor>
#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QPushButton;

// Stored colour value (0x00BBGGRR) and screen colour.
QColor ColourOfValue(int colour);
int ValueOfColour(const QColor &color);

// A square of one colour with an outline that may blink; a press reports its button.
class TColorSquare : public QWidget {
    Q_OBJECT
public:
    explicit TColorSquare(QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool outlineShown() const { return m_outline; }
    void setOutlineShown(bool shown);
    QSize sizeHint() const override { return {22, 18}; }

Q_SIGNALS:
    void pressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_color = Qt::black;
    bool m_outline = true;
};

// Every colour choice of the screen goes through AskColor: the colour dialog, or the answer
// a test installed (nullopt: cancelled).
using ColorQuestion = std::function<std::optional<QColor>(QWidget *parent, const QColor &initial)>;
std::optional<QColor> AskColor(QWidget *parent, const QColor &initial);
// Installs a question and returns the previous one; an empty one restores the dialog.
ColorQuestion SetColorQuestion(ColorQuestion question);

// "Signal Colors": six squares; a press on one asks for its colour. The caller reads
// colours() after OK.
class TSigColor : public QDialog {
    Q_OBJECT
public:
    explicit TSigColor(QWidget *parent = nullptr);
    std::array<int, 6> colours() const;
    void setColours(const std::array<int, 6> &colours);

    std::array<TColorSquare *, 6> Squares{};
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
