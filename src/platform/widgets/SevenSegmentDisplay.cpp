/*
 * Draws a row of seven-segment cells, each with a decimal point after it. Each setter that changes
 * what is shown or how many cells there are calls relayout(). relayout() turns the current content
 * into m_cells, a list of exactly m_digitCount cells, each holding a segment bit mask and a point
 * flag. paintEvent() only reads those cells, so the colour setters just repaint. A number drops
 * decimals until it fits and shows dashes when it cannot. shownText() reads the cells back as
 * characters.
 */
#include "SevenSegmentDisplay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// One bit per segment, in the order paintEvent builds its paths: A top, B upper right, C lower
// right, D bottom, E lower left, F upper left, G middle.
enum : quint8 { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

struct GlyphRow {
    char c;
    quint8 segments;
};

// Only these characters light segments; any other character gives an unlit cell. '5' and 'S' share
// one shape.
constexpr GlyphRow Glyphs[] = {
    {'0', A | B | C | D | E | F}, {'1', B | C},         {'2', A | B | D | E | G},
    {'3', A | B | C | D | G},     {'4', B | C | F | G}, {'5', A | C | D | F | G},
    {'6', A | C | D | E | F | G}, {'7', A | B | C},     {'8', A | B | C | D | E | F | G},
    {'9', A | B | C | D | F | G}, {'-', G},             {'_', D},
    {'A', A | B | C | E | F | G}, {'b', C | D | E | F | G}, {'C', A | D | E | F},
    {'c', D | E | G},             {'d', B | C | D | E | G}, {'E', A | D | E | F | G},
    {'F', A | E | F | G},         {'G', A | C | D | E | F}, {'H', B | C | E | F | G},
    {'h', C | E | F | G},         {'I', E | F},         {'i', E},
    {'J', B | C | D | E},         {'L', D | E | F},     {'n', C | E | G},
    {'o', C | D | E | G},         {'P', A | B | E | F | G}, {'r', E | G},
    {'S', A | C | D | F | G},     {'t', D | E | F | G}, {'U', B | C | D | E | F},
    {'u', C | D | E},             {'y', B | C | D | F | G},
};

// Letters with one form only are found whatever their case.
quint8 lookup(char c)
{
    // A linear search on the exact character; 0 means no row matches.
    for (const GlyphRow &row : Glyphs)
        if (row.c == c)
            return row.segments;
    return 0;
}

int cellsOf(const QString &text)
{
    int cells = 0;
    // A '.' takes no cell of its own when it follows a non-dot character, because it becomes that
    // cell's point. For example, "12.5" needs 3 cells, ".5" needs 2 and "1..2" needs 3.
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char('.') || i == 0 || text[i - 1] == QLatin1Char('.'))
            ++cells;
    return cells;
}

} // namespace

namespace SevenSegment {

quint8 glyph(QChar c)
{
    // Characters outside ASCII get no shape, since the table holds only single chars.
    if (c.unicode() > 127)
        return 0;
    const char ch = char(c.unicode());
    // Try the exact case first, then the other case. For example, 'a' has no row and finds 'A',
    // and 'B' finds 'b'.
    if (const quint8 exact = lookup(ch))
        return exact;
    const char other = QChar(c).isUpper() ? char(QChar(c).toLower().unicode()) : char(QChar(c).toUpper().unicode());
    return lookup(other);
}

QString numberText(double value, int decimals, int cells, bool *overflow)
{
    if (overflow)
        *overflow = false;
    if (!std::isfinite(value)) {
        if (overflow)
            *overflow = true;
        return {};
    }
    // Fewer decimals are tried until the text fits. For example, 1234.567 with 2 decimals in 4
    // cells gives "1234.57" (6 cells), then "1234.6" (5 cells), then "1235", which fits. A minus
    // sign takes a cell.
    for (int d = std::clamp(decimals, 0, 9); d >= 0; --d) {
        QString text = QString::number(value, 'f', d);
        // No "-0.0": a value that rounds to zero shows without a sign.
        if (text.startsWith(QLatin1Char('-')) && QString::number(-value, 'f', d).toDouble() == 0)
            text.remove(0, 1);
        if (cellsOf(text) <= cells)
            return text;
    }
    // Even the integer text is too wide, so the caller gets an empty text and the overflow flag.
    if (overflow)
        *overflow = true;
    return {};
}

QList<TSegmentCell> layout(const QString &text, int cells)
{
    QList<TSegmentCell> laid;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A dot joins the previous cell unless that cell already has a point or the previous
        // character was a dot itself. In those cases it gets an unlit cell with only its point.
        if (c == QLatin1Char('.') && !laid.isEmpty() && !laid.last().point && i > 0 && text[i - 1] != QLatin1Char('.')) {
            laid.last().point = true;
            continue;
        }
        TSegmentCell cell;
        if (c == QLatin1Char('.'))
            cell.point = true;
        else
            cell.segments = glyph(c);
        laid.append(cell);
    }
    // When the text is too long, the cells at its end are kept. Padding with default cells at the
    // left then right-aligns a shorter text in exactly `cells` cells.
    if (laid.size() > cells)
        laid = laid.mid(laid.size() - cells);
    QList<TSegmentCell> result(cells - laid.size());
    result.append(laid);
    return result;
}

} // namespace SevenSegment

TSevenSegmentDisplay::TSevenSegmentDisplay(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    relayout();
}

void TSevenSegmentDisplay::setDigitCount(int count)
{
    // Values from 1 to 20 are accepted; out-of-range values are clamped.
    count = std::clamp(count, 1, 20);
    if (m_digitCount == count)
        return;
    m_digitCount = count;
    relayout();
    // The size hints depend on the digit count, so layouts must ask again.
    updateGeometry();
}

void TSevenSegmentDisplay::setDecimals(int decimals)
{
    decimals = std::clamp(decimals, 0, 9);
    if (m_decimals == decimals)
        return;
    m_decimals = decimals;
    relayout();
}

void TSevenSegmentDisplay::setValue(double value)
{
    m_value = value;
    m_content = Content::Number;
    relayout();
}

void TSevenSegmentDisplay::setText(const QString &text)
{
    m_text = text;
    m_content = Content::Text;
    relayout();
}

void TSevenSegmentDisplay::setBlank()
{
    m_content = Content::Blank;
    relayout();
}

void TSevenSegmentDisplay::setDashes()
{
    m_content = Content::Dashes;
    relayout();
}

void TSevenSegmentDisplay::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor TSevenSegmentDisplay::offColor() const
{
    if (m_offColor.isValid())
        return m_offColor;
    // About a tenth of the lit colour over the face: visible as a ghost, never read as lit.
    return QColor((m_color.red() + 9 * m_background.red()) / 10, (m_color.green() + 9 * m_background.green()) / 10,
                  (m_color.blue() + 9 * m_background.blue()) / 10);
}

void TSevenSegmentDisplay::setOffColor(const QColor &color)
{
    m_offColor = color;
    update();
}

void TSevenSegmentDisplay::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

QString TSevenSegmentDisplay::shownText() const
{
    QString text;
    for (const TSegmentCell &cell : m_cells) {
        QChar c = QLatin1Char(' ');
        if (cell.segments) {
            c = QLatin1Char('?');
            // The first candidate with the same segments wins, so a cell that shows 'S' reads back
            // as '5'. A lit shape not in the table reads as '?'. The test on candidate skips the
            // literal's terminating zero.
            for (const char candidate : "0123456789-_AbCcdEFGHhIiJLnoPrStUuy")
                if (candidate && lookup(candidate) == cell.segments) {
                    c = QLatin1Char(candidate);
                    break;
                }
        }
        text += c;
        if (cell.point)
            text += QLatin1Char('.');
    }
    return text;
}

void TSevenSegmentDisplay::relayout()
{
    m_overflow = false;
    switch (m_content) {
    case Content::Number: {
        const QString text = SevenSegment::numberText(m_value, m_decimals, m_digitCount, &m_overflow);
        // On overflow every cell shows a dash, so a number that does not fit is never shown cut
        // off.
        m_cells = SevenSegment::layout(m_overflow ? QString(m_digitCount, QLatin1Char('-')) : text, m_digitCount);
        break;
    }
    case Content::Text:
        m_cells = SevenSegment::layout(m_text, m_digitCount);
        break;
    case Content::Blank:
        m_cells = SevenSegment::layout(QString(), m_digitCount);
        break;
    case Content::Dashes:
        m_cells = SevenSegment::layout(QString(m_digitCount, QLatin1Char('-')), m_digitCount);
        break;
    }
    update();
}

QSize TSevenSegmentDisplay::sizeHint() const
{
    // 24 pixels per cell plus a margin, at a height of 48.
    return {m_digitCount * 24 + 12, 48};
}

QSize TSevenSegmentDisplay::minimumSizeHint() const
{
    return {m_digitCount * 8 + 6, 16};
}

void TSevenSegmentDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_background);

    // Cells are 0.6 as wide as high with a gap of a tenth of the height between them.
    const qreal margin = qMax<qreal>(3, qMin(width(), height()) * 0.08);
    const qreal availableW = width() - 2 * margin;
    const qreal availableH = height() - 2 * margin;
    // The pitch is 0.7 of the height, so the height is also capped by the width. For example, at
    // 300x60 with 4 digits: the margin is 4.8, h = min(50.4, 290.4/2.8) = 50.4, w = 30.24 and
    // pitch = 35.28.
    const qreal h = qMin(availableH, availableW / (m_digitCount * 0.7));
    // Below 6 pixels only the background is drawn.
    if (h < 6)
        return;
    const qreal w = h * 0.6;
    const qreal pitch = h * 0.7;
    const qreal thick = qMax<qreal>(1.5, h * 0.1);
    const qreal totalW = m_digitCount * pitch;
    // This centres the whole row and each cell within its pitch. In the example, (300 - 141.12)/2
    // + 2.52 = 81.96.
    const qreal left = (width() - totalW) / 2 + (pitch - w) / 2;
    const qreal top = (height() - h) / 2;
    const qreal skew = 0.08; // slight lean of real displays

    const QColor lit = isEnabled() ? m_color : m_color.darker(200);
    const QColor unlit = offColor();

    // One segment as a hexagon along its axis from p to q.
    auto segment = [&](QPointF p, QPointF q) {
        QPainterPath path;
        const QPointF dir = (q - p) / std::hypot(q.x() - p.x(), q.y() - p.y());
        const QPointF normal(-dir.y(), dir.x());
        const qreal half = thick / 2;
        const qreal inset = thick * 0.15; // keeps neighbouring segments apart
        p += dir * inset;
        q -= dir * inset;
        path.moveTo(p);
        path.lineTo(p + dir * half + normal * half);
        path.lineTo(q - dir * half + normal * half);
        path.lineTo(q);
        path.lineTo(q - dir * half - normal * half);
        path.lineTo(p + dir * half - normal * half);
        path.closeSubpath();
        return path;
    };

    for (int i = 0; i < m_cells.size(); ++i) {
        const TSegmentCell &cell = m_cells[i];
        const qreal x0 = left + i * pitch;
        auto at = [&](qreal fx, qreal fy) {
            const qreal y = top + fy * h;
            // x moves right by skew times the height above the cell's bottom, so cells lean right
            // and their bottom edge stays in place.
            return QPointF(x0 + fx * w + (top + h - y) * skew, y);
        };
        // Segment axes are inset by half a thickness so that the segments' outer edges stay inside
        // the cell.
        const qreal inL = thick / 2 / w, inR = 1 - thick / 2 / w;
        const qreal inT = thick / 2 / h, inB = 1 - thick / 2 / h;
        const QPointF tl = at(inL, inT), tr = at(inR, inT), ml = at(inL, 0.5), mr = at(inR, 0.5);
        const QPointF bl = at(inL, inB), br = at(inR, inB);
        // The array order matches the bit order of the segment enum, so bit s of segments selects
        // paths[s].
        const QPainterPath paths[7] = {segment(tl, tr), segment(tr, mr), segment(mr, br), segment(bl, br),
                                       segment(ml, bl), segment(tl, ml), segment(ml, mr)};
        painter.setPen(Qt::NoPen);
        for (int s = 0; s < 7; ++s) {
            // Unlit segments are still drawn in offColor(). When the widget is disabled only the
            // lit colour darkens.
            painter.setBrush((cell.segments >> s) & 1 ? lit : unlit);
            painter.drawPath(paths[s]);
        }
        painter.setBrush(cell.point ? lit : unlit);
        // The point sits at the bottom right, just past the cell's right edge, in the gap before
        // the next cell.
        const QPointF dot = at(1, inB) + QPointF(thick * 0.9, 0);
        painter.drawEllipse(dot, thick * 0.6, thick * 0.6);
    }
}
