#pragma once
// A bar of LED segments that light up to a value, each in the colour of the scale band it
// stands in (by default green to 50, yellow to 75, red above, of 0..100), as the bar under a
// meter's seven-segment display shows a percentage.

#include "InstrumentScale.h"

#include <QWidget>

class TLedBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int segmentCount READ segmentCount WRITE setSegmentCount)
public:
    explicit TLedBar(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setMaximum(double maximum) { setRange(m_minimum, maximum); }
    void setRange(double minimum, double maximum);
    int segmentCount() const { return m_segmentCount; }
    // 1..200 segments.
    void setSegmentCount(int count);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    const QList<TScaleSection> &sections() const { return m_sections; }
    void setSections(const QList<TScaleSection> &sections);

    // Segments lit for the value: those whose middle lies at or below it.
    int litSegments() const;
    static int litSegments(double value, double minimum, double maximum, int segments);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setValue(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    int m_segmentCount = 20;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QList<TScaleSection> m_sections;
};
