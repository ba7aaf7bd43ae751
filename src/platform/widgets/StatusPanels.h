#pragma once
// Parts of a status bar: a text panel that can be clicked, and a small round LED that is
// lit or dark in its own colour.

#include <QColor>
#include <QLabel>
#include <QWidget>

class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TLedIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TLedIndicator(const QColor &color, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_on = false;
};
