#pragma once
// A seven-segment LED display as on a drive's keypad: a row of digit cells, each with its
// decimal point, lit in one colour on a dark face with the unlit segments faintly visible.
// It shows a number with fixed decimals, a short text of the characters such displays can
// form, or a blank or dashed face. A number that needs more cells than there are first loses
// decimals; when even the whole number does not fit, every cell shows a dash.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// One cell: segment bits a (1, top) b c d e f g (64, middle), clockwise from the top, and
// the decimal point after it.
struct TSegmentCell {
    quint8 segments = 0;
    bool point = false;
    friend bool operator==(const TSegmentCell &, const TSegmentCell &) = default;
};

namespace SevenSegment {
// Segment bits of one character: digits, "-", "_", blank and the letters a display can form
// (A b C c d E F G H h I i J L n o P r S t U u y). Others show blank.
quint8 glyph(QChar c);
// The number as text for cells cells: decimals decimals (fewer when it would not fit
// otherwise), a leading "-" for negative values; empty and *overflow true when even the
// whole number does not fit. A point does not take a cell of its own.
QString numberText(double value, int decimals, int cells, bool *overflow = nullptr);
// The text laid out right-aligned on cells cells; a "." lights the point of the cell before
// it (or stands on a blank cell of its own at the start). Characters beyond the cells are
// cut from the left.
QList<TSegmentCell> layout(const QString &text, int cells);
} // namespace SevenSegment

class TSevenSegmentDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int digitCount READ digitCount WRITE setDigitCount)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    enum class Content { Number, Text, Blank, Dashes };
    Q_ENUM(Content)

    explicit TSevenSegmentDisplay(QWidget *parent = nullptr);

    int digitCount() const { return m_digitCount; }
    // 1..20 cells.
    void setDigitCount(int count);
    int decimals() const { return m_decimals; }
    // 0..9; the number shown is formatted afresh.
    void setDecimals(int decimals);
    double value() const { return m_value; }
    Content content() const { return m_content; }
    QString text() const { return m_text; }

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The unlit segments; without one set, a faint shade of color() on the background.
    QColor offColor() const;
    void setOffColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    // What the cells show now: the text with a "." after a lit point, blanks as spaces.
    QString shownText() const;
    // The last number did not fit and the face shows dashes.
    bool overflow() const { return m_overflow; }
    const QList<TSegmentCell> &cells() const { return m_cells; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setValue(double value);
    void setText(const QString &text);
    void setBlank();
    void setDashes();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    int m_digitCount = 5;
    int m_decimals = 0;
    double m_value = 0;
    QString m_text;
    Content m_content = Content::Number;
    bool m_overflow = false;
    QList<TSegmentCell> m_cells;
    QColor m_color{0, 255, 0};
    QColor m_offColor;
    QColor m_background{16, 16, 16};
};
