/*
 * Paints the ladder grid with QPainter. DrawPlcCell draws a cell's picture through DrawPlcPicture,
 * then the element's label above it and its wrapped symbol below it in the rung's text colour. The
 * rail functions draw the two ends of a row. DrawPlcPicture picks a helper by the Picture value
 * and tells it whether to use the active form. The helpers work in a 60-pixel box centred in the
 * cell and run their leads along the box's vertical middle, so the wires of neighbouring cells
 * meet. The public drawing functions save and restore the painter around what they change, so pen,
 * brush and font do not carry over to the caller.
 */
#include "PlcPictures.h"

#include "PlcSymbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

using Plc::Picture;

namespace {

// The plain wire colour. The Active colours mark live elements, and BlockFill is the idle fill of
// a function block's frame.
const QColor Wire(40, 40, 40);
const QColor ActiveWire(0, 140, 40);
const QColor ActiveFill(180, 240, 180);
const QColor BlockFill(250, 250, 238);
constexpr qreal WireWidth = 2.0;

// The picture's own 60-pixel box, centred in the cell.
QRectF PictureBox(const QRect &rect)
{
    // The box starts half a cell width left of the centre, plus one. For a 60-wide cell at left 0,
    // QRect's centre x rounds down to (0 + 59) / 2 = 29, so the box runs from 0 to 60 and lines up
    // with the cell. Its top and height are the cell's own.
    return QRectF(rect.center().x() + 1 - PlcCellWidth / 2.0, rect.top(), PlcCellWidth, rect.height());
}

QPen WirePen(bool active)
{
    // Flat caps end each line exactly at its given points, so a lead that stops at a symbol's edge
    // does not run into it.
    return QPen(active ? ActiveWire : Wire, WireWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Draws two wire stubs at the box's vertical middle: one from the left edge to leftEnd, one from
// rightStart to the right edge. Both offsets are measured from box.left(). The gap between them
// holds the symbol; a contact passes 22 and 38, which leaves 16 pixels for its plates.
void Leads(QPainter &p, const QRectF &box, qreal leftEnd, qreal rightStart)
{
    const qreal y = box.center().y();
    p.drawLine(QPointF(box.left(), y), QPointF(box.left() + leftEnd, y));
    p.drawLine(QPointF(box.left() + rightStart, y), QPointF(box.right(), y));
}

// A contact is two vertical plates 16 pixels apart, drawn thicker (2.5) than the wire. The active
// form shades the gap before the plates are drawn over it. The closed form adds a diagonal stroke
// from bottom left to top right across both plates.
void DrawContact(QPainter &p, const QRectF &box, bool closed, bool active)
{
    const qreal y = box.center().y();
    p.setPen(WirePen(active));
    Leads(p, box, 22, 38);
    if (active)
        p.fillRect(QRectF(box.left() + 23, y - 11, 14, 22), ActiveFill);
    p.setPen(QPen(active ? ActiveWire : Wire, 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(box.left() + 22, y - 12), QPointF(box.left() + 22, y + 12));
    p.drawLine(QPointF(box.left() + 38, y - 12), QPointF(box.left() + 38, y + 12));
    if (closed) {
        p.setPen(WirePen(active));
        p.drawLine(QPointF(box.left() + 17, y + 12), QPointF(box.left() + 43, y - 12));
    }
}

// The flag form is a circle filled white (or green when active) with a dot at its centre. The
// relay form fills the circle only when active, with no pen so there is no outline, and then draws
// the coil as two arcs. Both forms end on Qt::NoBrush so that later drawing is not filled.
void DrawCoil(QPainter &p, const QRectF &box, bool flag, bool active)
{
    const qreal y = box.center().y();
    p.setPen(WirePen(active));
    Leads(p, box, 18, 42);
    const QRectF circle(box.left() + 19, y - 11, 22, 22);
    if (flag) {
        p.setBrush(active ? ActiveFill : Qt::white);
        p.drawEllipse(circle);
        p.setBrush(active ? ActiveWire : Wire);
        p.drawEllipse(circle.center(), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        return;
    }
    if (active)
        p.setBrush(ActiveFill);
    p.setPen(Qt::NoPen);
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(WirePen(active));
    // The coil as two arcs, "( )".
    p.drawArc(circle, 110 * 16, 140 * 16);
    p.drawArc(circle, -70 * 16, 140 * 16);
}

// A function block is a 40 x 28 frame between short leads, with a mark inside chosen by the
// inactive Picture value. Callers pass the inactive value even for an active block, which is why
// the switches below list only inactive values.
void DrawBlock(QPainter &p, const QRectF &box, Picture inactive, bool active)
{
    const qreal y = box.center().y();
    p.setPen(WirePen(active));
    Leads(p, box, 10, 50);
    const QRectF frame(box.left() + 10, y - 14, 40, 28);
    p.setBrush(active ? ActiveFill : BlockFill);
    p.drawRect(frame);
    p.setBrush(Qt::NoBrush);
    // The timer draws a clock face (a circle with two hands) instead of text, and returns before
    // the text step.
    switch (inactive) {
    case Picture::TimerInactive: {
        const QPointF c = frame.center();
        p.drawEllipse(c, 10, 10);
        p.drawLine(c, c + QPointF(0, -7));
        p.drawLine(c, c + QPointF(5, 0));
        return;
    }
    default:
        break;
    }
    // Any Picture not listed below keeps the empty glyph and draws no text.
    const char *glyph = "";
    switch (inactive) {
    case Picture::CounterInactive:
        glyph = "+1";
        break;
    case Picture::CompareInactive:
        glyph = "\u2265";
        break;
    case Picture::OperationInactive:
        glyph = "f(x)";
        break;
    case Picture::AddSubtractInactive:
        glyph = "\u00B1";
        break;
    case Picture::MultDivInactive:
        glyph = "\u00D7\u00F7";
        break;
    default:
        break;
    }
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    // The glyph literals are read as UTF-8. The font set here is undone by the caller's painter
    // restore.
    p.drawText(frame, Qt::AlignCenter, QString::fromUtf8(glyph));
}

// The grid's font: Arial, bold, 11 pixels; the symbols a size smaller so that three lines
// of a 25-character name fit under the picture.
QFont LabelFont(const QFont &base)
{
    // The family list is a fallback order: Arial where it is installed, otherwise the next family
    // listed.
    QFont font = base;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Where the symbol's lines start: below the pictures, which reach 15 pixels below the wire.
constexpr int SymbolTop = PlcCellHeight / 2 + 16;

// Uses the label's families at 9 pixels and not bold.
QFont SymbolFont(const QFont &base)
{
    QFont font = LabelFont(base);
    font.setPixelSize(9);
    font.setBold(false);
    return font;
}

// Breaks a symbol into at most `lines` lines of the width, at blanks where it can, and
// elides the last line when the text is longer still.
QStringList WrapSymbol(const QString &symbol, const QFontMetrics &metrics, int width, int lines)
{
    // Each pass either takes all of the rest, or cuts off one line. It takes the rest when it fits
    // or when this is the last allowed line, eliding it with an ellipsis if it is still too wide.
    // To cut a line, it shrinks cut until the prefix fits, then moves back to the last blank
    // within the first cut + 1 characters, so a blank just past the fitting part still counts.
    // Example: "MOTOR START BUTTON" where 12 characters fit gives "MOTOR START" (blank at 11),
    // leaving "BUTTON". An empty or all-blank symbol gives no lines.
    QStringList result;
    QString rest = symbol.trimmed();
    while (!rest.isEmpty() && result.size() < lines) {
        if (result.size() == lines - 1 || metrics.horizontalAdvance(rest) <= width) {
            result << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        int cut = int(rest.size());
        // Cut stops at 1, so a single character wider than the width still makes a line and the
        // loop moves on. With no blank after the start, a word is cut mid-word where it stops
        // fitting.
        while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > width)
            --cut;
        const int blank = int(rest.left(cut + 1).lastIndexOf(u' '));
        if (blank > 0)
            cut = blank;
        result << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return result;
}

} // namespace

// Red is the low byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor PlcColour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void DrawPlcPicture(QPainter &painter, const QRect &rect, Picture picture, uint8_t shapeCode)
{
    // None draws nothing and leaves the painter untouched.
    if (picture == Picture::None)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = PictureBox(rect);
    switch (picture) {
    case Picture::None:
        break;
    case Picture::ContactOpen:
    case Picture::ContactOpenActive:
        DrawContact(painter, box, false, picture == Picture::ContactOpenActive);
        break;
    case Picture::ContactClosed:
    case Picture::ContactClosedActive:
        DrawContact(painter, box, true, picture == Picture::ContactClosedActive);
        break;
    case Picture::RelayInactive:
    case Picture::RelayActive:
        DrawCoil(painter, box, false, picture == Picture::RelayActive);
        break;
    case Picture::FlagInactive:
    case Picture::FlagActive:
        DrawCoil(painter, box, true, picture == Picture::FlagActive);
        break;
    case Picture::TimerInactive:
    case Picture::CounterInactive:
    case Picture::CompareInactive:
    case Picture::OperationInactive:
    case Picture::AddSubtractInactive:
    case Picture::MultDivInactive:
        DrawBlock(painter, box, picture, false);
        break;
    case Picture::TimerActive:
    case Picture::CounterActive:
    case Picture::CompareActive:
    case Picture::OperationActive:
    case Picture::AddSubtractActive:
    case Picture::MultDivActive:
        // Each active picture follows its inactive one in the enumeration.
        DrawBlock(painter, box, Picture(int(picture) - 1), true);
        break;
    case Picture::Shape: {
        // An unknown shapeCode gives no shape, and the cell stays blank.
        const Plc::ShapeElement *shape = Plc::ShapeElementOf(shapeCode);
        if (!shape)
            break;
        // Antialiasing is off for the straight arms, which are drawn with the plain wire pen and
        // never in the active form.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(WirePen(false));
        const QPointF c(box.center().x(), box.center().y());
        int arms = 0;
        if (shape->arms & Plc::ArmLeft) {
            painter.drawLine(c, QPointF(box.left(), c.y()));
            ++arms;
        }
        if (shape->arms & Plc::ArmRight) {
            // The right and down arms end one pixel past the box's far edge.
            painter.drawLine(c, QPointF(box.right() + 1, c.y()));
            ++arms;
        }
        if (shape->arms & Plc::ArmUp) {
            painter.drawLine(c, QPointF(c.x(), box.top()));
            ++arms;
        }
        if (shape->arms & Plc::ArmDown) {
            painter.drawLine(c, QPointF(c.x(), box.bottom() + 1));
            ++arms;
        }
        // A junction of three or four arms gets a dot, so that a cross reads as joined.
        if (arms >= 3) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Wire);
            painter.drawEllipse(c, 3, 3);
        }
        break;
    }
    }
    painter.restore();
}

void DrawPlcLeftRail(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setPen(QPen(Wire, 4));
    const int x = rect.right() - 3;
    painter.drawLine(x, rect.top(), x, rect.bottom() + 1);
    painter.setPen(WirePen(false));
    painter.drawLine(x, rect.center().y(), rect.right() + 1, rect.center().y());
    painter.restore();
}

// A mirror of the left rail: the rail sits 3 pixels in from the left edge, and the wire runs from
// the cell's left edge to it.
void DrawPlcRightRail(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setPen(QPen(Wire, 4));
    const int x = rect.left() + 3;
    painter.drawLine(x, rect.top(), x, rect.bottom() + 1);
    painter.setPen(WirePen(false));
    painter.drawLine(rect.left(), rect.center().y(), x, rect.center().y());
    painter.restore();
}

void DrawPlcCell(QPainter &painter, const QRect &rect, Picture picture, const Plc::PlcCell &cell, int rung, int column,
                 const QFont &base)
{
    // The picture is drawn in every case. A cell whose label is empty returns just after this and
    // gets no symbol either.
    DrawPlcPicture(painter, rect, picture, cell.code());
    // The output column flag tells CellLabel which kind of label to give.
    const QString label = Plc::CellLabel(cell, column == Plc::OutputCell);
    if (label.isEmpty())
        return;
    painter.save();
    painter.setPen(PlcColour(Plc::RungTextColour(rung)));
    painter.setFont(LabelFont(base));
    // The label sits in a 16-pixel strip 3 pixels below the cell's top, above the picture.
    painter.drawText(QRect(rect.left(), rect.top() + 3, rect.width(), 16), Qt::AlignHCenter | Qt::AlignTop, label);
    // Up to three lines of symbol under the picture, inside the cell.
    const QFont symbolFont = SymbolFont(base);
    painter.setFont(symbolFont);
    const QFontMetrics metrics(symbolFont, painter.device());
    const int top = rect.top() + SymbolTop;
    // The space from SymbolTop to the cell's bottom is split into three line slots. For a 90-pixel
    // cell at top 0, SymbolTop is 45 + 16 = 61, so step is (90 - 61) / 3 = 9. The max keeps the
    // step at least 1 for a cell shorter than SymbolTop.
    const int step = std::max(1, (rect.bottom() + 1 - top) / 3);
    int y = top;
    // The wrap width is the cell's width less 2 pixels on each side, the same inset as the text
    // rectangles.
    for (const QString &line : WrapSymbol(Plc::CellSymbol(cell), metrics, rect.width() - 4, 3)) {
        painter.drawText(QRect(rect.left() + 2, y, rect.width() - 4, step), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += step;
    }
    painter.restore();
}

void DrawPlcRungRail(QPainter &painter, const QRect &rect, int rung, const QFont &base)
{
    DrawPlcLeftRail(painter, rect);
    painter.save();
    painter.setFont(LabelFont(base));
    painter.setPen(PlcColour(Plc::RungTextColour(rung)));
    // The number is left-aligned and kept 6 pixels clear of the right edge, where the 4-pixel rail
    // is drawn.
    painter.drawText(rect.adjusted(1, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(rung));
    painter.restore();
}
