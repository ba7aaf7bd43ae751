#pragma once
// A label that looks and behaves like a web link: underlined and blue, another colour and
// the hand cursor while the mouse is over it; a click opens URL with the desktop, or, when
// URL is empty, emits clicked() like any other clickable label.

#include <QColor>
#include <QCursor>
#include <QLabel>

class TLink : public QLabel {
    Q_OBJECT
public:
    explicit TLink(QWidget *parent = nullptr);
    explicit TLink(const QString &caption, QWidget *parent = nullptr);

    QString URL() const { return m_url; }
    void setURL(const QString &url) { m_url = url; }
    QColor HoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor &color);
    // The colour the text is drawn in now.
    QColor fontColor() const;
    void setFontColor(const QColor &color);

    // What a mouse click does.
    virtual void Click();

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_url;
    QColor m_hoverColor = Qt::red;
    QColor PrevColor;
    QCursor PrevCursor;
    bool m_hovered = false;
    bool m_pressed = false;
};
