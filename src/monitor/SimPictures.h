#pragma once
// Pictures of the offline demonstration, drawn by us: a rocker switch (main power and the
// terminal switches) and an induction motor whose fan turns while it runs.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

// A two-position rocker: pressed down on the "I" side while on. A checkable button, so a
// click toggles it once and Space works from the keyboard.
class TRockerSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TRockerSwitch(const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Large: the main power switch; small: a terminal switch.
    void setLarge(bool large);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_large = false;
};

// A motor seen from the side: the frame with its cooling ribs, the terminal box, the shaft
// and, behind a grille at the back, the fan. advanceFan() turns the fan by one step.
class TMotorPicture : public QWidget {
    Q_OBJECT
public:
    explicit TMotorPicture(QWidget *parent = nullptr);

    double fanAngle() const { return m_fanAngle; }
    bool turning() const { return m_turning; }
    // Turning: the shaft mark and the fan move at each step; the frame shows green.
    void setTurning(bool turning);
    void advanceFan();

    QSize sizeHint() const override { return {260, 170}; }
    QSize minimumSizeHint() const override { return {200, 130}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fanAngle = 0;
    bool m_turning = false;
};
