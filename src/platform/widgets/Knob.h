#pragma once
// A rotary knob over a range of values. Its travel starts at startAngle and runs clockwise
// over sweepAngle degrees (by default 245 and 280, counted counter-clockwise from three
// o'clock as QPainter counts), a travel QDial cannot be given. Dragging turns the knob by the
// angle the mouse moves round its centre, so pressing never makes the value jump and the
// knob stops at its ends instead of wrapping. Arrow keys, Page Up/Down, Home/End and the
// wheel step it.

#include <QWidget>

class TKnob : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(double pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(double sweepAngle READ sweepAngle WRITE setSweepAngle)
    Q_PROPERTY(int tickCount READ tickCount WRITE setTickCount)
public:
    explicit TKnob(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // A reversed range is put in order; the value is clamped into the new range.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setMaximum(double maximum) { setRange(m_minimum, maximum); }
    double singleStep() const { return m_singleStep; }
    void setSingleStep(double step);
    double pageStep() const { return m_pageStep; }
    void setPageStep(double step);
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double degrees);
    double sweepAngle() const { return m_sweepAngle; }
    // 1..360 degrees.
    void setSweepAngle(double degrees);
    // Tick marks round the knob, both ends included; below 2 draws none.
    int tickCount() const { return m_tickCount; }
    void setTickCount(int count);
    bool isSliderDown() const { return m_dragging; }

    // The pointer's angle for a value (QPainter degrees, may be negative).
    double angleForValue(double value) const;
    static double angleForValue(double value, double minimum, double maximum, double startAngle, double sweepAngle);
    // The value after turning by the angle from one mouse angle to the next (the shorter way
    // round, clockwise raising), clamped to the range.
    static double turnedValue(double value, double fromAngle, double toAngle, double minimum, double maximum,
                              double sweepAngle);

    QSize sizeHint() const override { return {90, 90}; }
    QSize minimumSizeHint() const override { return {32, 32}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

public Q_SLOTS:
    // Clamped to the range; emits valueChanged when it changes, whoever sets it.
    void setValue(double value);

Q_SIGNALS:
    void valueChanged(double value);
    // Changes made by the user (drag, keys, wheel), after valueChanged.
    void valueEdited(double value);
    void sliderPressed();
    void sliderMoved(double value);
    void sliderReleased();
    // A drag ended, or a key or wheel step was made: a good moment to act on the value.
    void editingFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double mouseAngle(const QPointF &position) const;
    void editTo(double value);

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_singleStep = 1;
    double m_pageStep = 10;
    double m_startAngle = 245;
    double m_sweepAngle = 280;
    int m_tickCount = 11;
    bool m_dragging = false;
    double m_lastAngle = 0;
};
