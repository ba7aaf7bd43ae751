#pragma once
// A vertical sliding scale: a fixed red index across the middle and a scale that slides
// behind it so that the value stands at the index. span is how much of the scale the window
// shows from its top to its bottom.

#include <QWidget>

class TSlidingScale : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double span READ span WRITE setSpan)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText)
public:
    explicit TSlidingScale(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double span() const { return m_span; }
    // A span that is not above 0 (or not a number) keeps the span in force.
    void setSpan(double span);
    QString unitText() const { return m_unitText; }
    void setUnitText(const QString &text);

    // The scale values at the top and the bottom edge of the window.
    double visibleMaximum() const { return m_value + m_span / 2; }
    double visibleMinimum() const { return m_value - m_span / 2; }

    QSize sizeHint() const override { return {90, 240}; }
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setValue(double value);

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    double m_span = 100;
    QString m_unitText;
};
