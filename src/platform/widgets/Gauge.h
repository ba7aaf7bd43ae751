#pragma once
// What the angular and the linear gauge share: a range, the value, coloured sections, the
// decimals of the labels, a unit text and the maximum marker that only rises with the value
// until it is reset. The value is kept as given; only its needle or pointer stops at the ends
// of the range, so a reading beyond the scale shows as a pegged needle.

#include "InstrumentScale.h"

#include <QWidget>

class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double peakValue READ peakValue WRITE setPeakValue NOTIFY peakValueChanged)
    Q_PROPERTY(bool peakVisible READ isPeakVisible WRITE setPeakVisible)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText)
public:
    explicit TGauge(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // A reversed range is put in order; the value and the marker keep their values.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setMaximum(double maximum) { setRange(m_minimum, maximum); }

    // The maximum marker: the highest value shown since the last reset.
    double peakValue() const { return m_peak; }
    void setPeakValue(double value);
    bool isPeakVisible() const { return m_peakVisible; }
    void setPeakVisible(bool visible);

    // Decimals of the value text; the scale labels choose their own from the tick step.
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    QString unitText() const { return m_unitText; }
    void setUnitText(const QString &text);
    const QList<TScaleSection> &sections() const { return m_sections; }
    void setSections(const QList<TScaleSection> &sections);

    // Where the needle and the marker stand on the range, 0..1.
    double valueFraction() const { return InstrumentScale::fraction(m_value, m_minimum, m_maximum); }
    double peakFraction() const { return InstrumentScale::fraction(m_peak, m_minimum, m_maximum); }
    QString valueText() const { return InstrumentScale::label(m_value, m_decimals); }

public Q_SLOTS:
    // Raises the maximum marker when the value is above it.
    void setValue(double value);
    // The marker goes down to the minimum of the range.
    void resetPeak();

Q_SIGNALS:
    void valueChanged(double value);
    void peakValueChanged(double value);

protected:
    // Colours of the drawn parts; a disabled gauge draws its moving parts greyed.
    QColor needleColor() const;
    QColor peakColor() const;

private:
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_peak = 0;
    bool m_peakVisible = true;
    int m_decimals = 0;
    QString m_unitText;
    QList<TScaleSection> m_sections;
};
