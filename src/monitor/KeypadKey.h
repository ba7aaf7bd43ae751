#pragma once
// A membrane key of a drive's keypad, drawn by us: a rounded key in its colour with its
// caption or an arrow. It is a button, so a press is handled once (on release, as clicked),
// keyboard focus and Space work, and a disabled key looks greyed.

#include <QAbstractButton>
#include <QColor>

class TKeypadKey : public QAbstractButton {
    Q_OBJECT
public:
    enum class Arrow { None, Up, Down };

    explicit TKeypadKey(const QString &caption, const QColor &color, QWidget *parent = nullptr);
    TKeypadKey(Arrow arrow, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    Arrow arrow() const { return m_arrow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    Arrow m_arrow = Arrow::None;
};

class TLed;
// A lamp with its caption beside it, the lamp size x size pixels.
QWidget *LampWithCaption(TLed *led, const QString &caption, QWidget *parent, int size = 16);

// The dark face behind the keypad's controls.
class TKeypadFace : public QWidget {
    Q_OBJECT
public:
    explicit TKeypadFace(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
