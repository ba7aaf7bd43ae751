#pragma once
// A lamp of an instrument panel: lit or dark in its own colour, round or square, drawn at
// any size; disabled, it is grey whatever its state (a state not known). Blinking is the
// caller's: it toggles the lamp from its own timer or poll, so the phase follows the drive's
// state and not a clock of the widget.

#include <QColor>
#include <QWidget>

class QPainter;

enum class TLedShape { Round, Square };

// What a lamp (or a lit segment) whose state is not known shows: grey, neither lit nor dark.
QColor UnknownStateColor();

// Paints one lamp filling box (a round lamp takes the largest circle inside it).
void PaintLed(QPainter &painter, const QRectF &box, const QColor &onColor, const QColor &offColor, bool on,
              TLedShape shape = TLedShape::Round);

class TLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
public:
    explicit TLed(QWidget *parent = nullptr);
    explicit TLed(const QColor &color, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    QColor color() const { return m_color; }
    // The dark lamp's colour; without one set, a dark shade of color().
    QColor offColor() const;
    void setColor(const QColor &color);
    void setOffColor(const QColor &color);
    TLedShape shape() const { return m_shape; }
    void setShape(TLedShape shape);

    QSize sizeHint() const override { return {20, 20}; }
    QSize minimumSizeHint() const override { return {8, 8}; }

public Q_SLOTS:
    void setOn(bool on);
    void toggle() { setOn(!m_on); }

Q_SIGNALS:
    void onChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color{0, 220, 0};
    QColor m_offColor;
    TLedShape m_shape = TLedShape::Round;
    bool m_on = false;
};
