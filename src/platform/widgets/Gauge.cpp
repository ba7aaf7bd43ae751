/*
 * Setters for the state that TGauge's painting subclasses read. Each one stores its value and
 * calls update(), and most return early when nothing changed. setValue also raises the peak, so
 * the marker only moves up until resetPeak or setPeakValue sets it.
 */
#include "Gauge.h"

#include <algorithm>
#include <cmath>

TGauge::TGauge(QWidget *parent)
    : QWidget(parent)
{
}

void TGauge::setRange(double minimum, double maximum)
{
    InstrumentScale::normalizeRange(minimum, maximum);
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    update();
}

void TGauge::setValue(double value)
{
    // NaN is ignored, so it never reaches the value, the peak or the value text.
    if (std::isnan(value))
        return;
    const bool changed = value != m_value;
    m_value = value;
    // A value of 80 over a peak of 50 sets the peak to 80 and emits peakValueChanged before
    // valueChanged.
    if (value > m_peak)
        setPeakValue(value);
    if (changed) {
        update();
        Q_EMIT valueChanged(value);
    }
}

void TGauge::setPeakValue(double value)
{
    if (std::isnan(value) || value == m_peak)
        return;
    m_peak = value;
    update();
    Q_EMIT peakValueChanged(value);
}

void TGauge::resetPeak()
{
    setPeakValue(m_minimum);
}

void TGauge::setPeakVisible(bool visible)
{
    m_peakVisible = visible;
    update();
}

void TGauge::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 9);
    update();
}

void TGauge::setUnitText(const QString &text)
{
    if (m_unitText == text)
        return;
    m_unitText = text;
    update();
}

void TGauge::setSections(const QList<TScaleSection> &sections)
{
    if (m_sections == sections)
        return;
    m_sections = sections;
    update();
}

QColor TGauge::needleColor() const
{
    return isEnabled() ? QColor(30, 30, 30) : QColor(160, 160, 160);
}

QColor TGauge::peakColor() const
{
    return isEnabled() ? QColor(220, 0, 0) : QColor(200, 160, 160);
}
