/*
 * Draws every ribbon picture with QPainter on a 32-unit square scaled to the requested pixel size,
 * and serves the pictures through a QIcon engine. paintIcon maps each TK730Icon to a few shape
 * helpers, and K730IconPixmap prepares a transparent antialiased pixmap with the scale. The engine
 * rounds each request up to one of the drawn sizes and takes that size from a process-wide cache
 * keyed by picture and size. It then scales the picture down smoothly, lets the style make the
 * non-normal modes, and keeps each result per size, mode and palette.
 */
#include "RibbonIcons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Fixed colours shared by all pictures; only the style-generated modes depend on the application
// palette.
const QColor Ink(55, 65, 79);
const QColor Blue(26, 95, 180);
const QColor LightBlue(214, 230, 250);
const QColor Green(38, 148, 72);
const QColor Red(200, 50, 40);
const QColor Orange(230, 140, 20);
const QColor Paper(255, 255, 255);
const QColor Folder(240, 190, 70);

// Every outline goes through here, so all strokes share round caps and joins; widths are in
// 32-unit picture units and scale with the picture.
void pen(QPainter &p, const QColor &c, qreal w = 1.6)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A sheet with a folded corner.
void sheet(QPainter &p, QRectF r, const QColor &fill = Paper)
{
    // The fold is 30% of the width, e.g. 5.4 units for an 18-wide sheet: the outline cuts the
    // top-right corner, and two lines draw the fold's inner edges.
    QPainterPath path;
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    pen(p, Ink);
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws count horizontal lines step apart from y; e.g. lines(p, 8, 18, 10, 3, 4) gives rows at 10,
// 14 and 18.
void lines(QPainter &p, qreal x1, qreal x2, qreal y, int count, qreal step, const QColor &c = Ink)
{
    pen(p, c, 1.4);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x1, y + i * step), QPointF(x2, y + i * step));
}

void badge(QPainter &p, QPointF centre, const QColor &fill, qreal radius = 6.5)
{
    // A paper-coloured rim makes the badge stand off whatever it overlaps.
    pen(p, Paper, 1.4);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void plus(QPainter &p, QPointF c, qreal s, const QColor &col = Paper)
{
    pen(p, col, 2);
    p.drawLine(c - QPointF(s, 0), c + QPointF(s, 0));
    p.drawLine(c - QPointF(0, s), c + QPointF(0, s));
}

// The head is two 5-unit strokes leaving the tip at ±35° around the reversed shaft. line runs from
// tip to tail, so its angle points away from the tip.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c, qreal w = 2.4)
{
    pen(p, c, w);
    p.drawLine(from, to);
    QLineF line(to, from);
    QLineF a = line, b = line;
    a.setLength(5);
    b.setLength(5);
    a.setAngle(line.angle() + 35);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void folder(QPainter &p, QRectF r)
{
    // A tab over the left 35% of the width sits 3 units above the body; a lighter rectangle from
    // 10 units down forms the front flap.
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.35, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.45, r.top() + 6);
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    pen(p, Ink);
    p.setBrush(Folder);
    p.drawPath(path);
    p.setBrush(Folder.lighter(115));
    p.drawRect(QRectF(r.left(), r.top() + 10, r.width(), r.height() - 10));
}

void floppy(QPainter &p, QRectF r)
{
    pen(p, Ink);
    p.setBrush(Blue);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(Paper);
    // Label over the lower half, inset 5 units each side; the shutter covers the top 30%, inset 7
    // units.
    p.drawRect(QRectF(r.left() + 5, r.top() + r.height() * 0.5, r.width() - 10, r.height() * 0.5 - 2));
    p.setBrush(LightBlue);
    p.drawRect(QRectF(r.left() + 7, r.top(), r.width() - 14, r.height() * 0.3));
}

// The drive: a cabinet with a display and a status lamp.
void drive(QPainter &p, QRectF r)
{
    pen(p, Ink);
    p.setBrush(QColor(226, 230, 235));
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setBrush(QColor(40, 50, 60));
    p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.28));
    pen(p, QColor(120, 230, 140), 1.2);
    p.drawLine(QPointF(r.left() + 5, r.top() + 3 + r.height() * 0.14),
               QPointF(r.left() + r.width() * 0.55, r.top() + 3 + r.height() * 0.14));
    pen(p, Ink, 1.2);
    p.setBrush(Green);
    // The status lamp is centred across, a quarter of the height above the bottom.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.25), 2.2, 2.2);
}

void keypad(QPainter &p, QRectF r)
{
    pen(p, Ink);
    p.setBrush(QColor(226, 230, 235));
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(QColor(40, 50, 60));
    p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, 6));
    p.setBrush(Paper);
    pen(p, Ink, 1.1);
    // Three key columns share the width inside a 3-unit margin; for an 18-wide keypad each cell is
    // 4 units, and each key sits 1 unit inside its cell. Rows start 12 units below the top, 5
    // units apart.
    const qreal w = (r.width() - 6) / 3;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(r.left() + 3 + col * w + 1, r.top() + 12 + row * 5, w - 2, 3.6));
    }
}

// Two rails and three rungs at 20%, 50% and 80% of the height. Each rung has a contact drawn as
// two short bars at 35% and 48% of the width, and a coil ellipse at the right end.
void ladder(QPainter &p, QRectF r)
{
    pen(p, Ink, 2);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    pen(p, Blue, 1.6);
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + r.height() * (0.2 + 0.3 * i);
        p.drawLine(QPointF(r.left(), y), QPointF(r.left() + r.width() * 0.35, y));
        p.drawLine(QPointF(r.left() + r.width() * 0.35, y - 3), QPointF(r.left() + r.width() * 0.35, y + 3));
        p.drawLine(QPointF(r.left() + r.width() * 0.48, y - 3), QPointF(r.left() + r.width() * 0.48, y + 3));
        p.drawLine(QPointF(r.left() + r.width() * 0.48, y), QPointF(r.right() - 5, y));
        p.drawEllipse(QPointF(r.right() - 3.5, y), 1.8, 2.6);
    }
}

void question(QPainter &p, QPointF c, qreal radius)
{
    pen(p, Blue.darker(120), 1.4);
    p.setBrush(Blue);
    p.drawEllipse(c, radius, radius);
    QFont font;
    font.setBold(true);
    // The glyph size is 1.5 times the radius in picture units and is scaled with the painter, so a
    // radius of 12 gives an 18-unit glyph.
    font.setPixelSize(int(radius * 1.5));
    p.setFont(font);
    p.setPen(Paper);
    p.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
               QStringLiteral("?"));
}

void magnifier(QPainter &p, QPointF c, qreal radius)
{
    pen(p, Ink, 2.2);
    p.setBrush(LightBlue);
    p.drawEllipse(c, radius, radius);
    pen(p, Ink, 3.5);
    // The handle runs out at 45°, from 0.75 to 1.9 radii from the centre.
    p.drawLine(c + QPointF(radius * 0.75, radius * 0.75), c + QPointF(radius * 1.9, radius * 1.9));
}

void gear(QPainter &p, QPointF c, qreal radius)
{
    QPainterPath path;
    const int teeth = 8;
    // Sixteen points alternate between the full radius and 78% of it, every 22.5°, giving eight
    // teeth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * M_PI / teeth;
        const qreal rr = (i % 2 == 0) ? radius : radius * 0.78;
        const QPointF pt = c + QPointF(std::cos(angle) * rr, std::sin(angle) * rr);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    pen(p, Ink, 1.4);
    p.setBrush(QColor(150, 160, 172));
    p.drawPath(path);
    p.setBrush(Paper);
    // The hole's radius is 32% of the gear's.
    p.drawEllipse(c, radius * 0.32, radius * 0.32);
}

void circularArrow(QPainter &p, QPointF c, qreal radius, const QColor &col)
{
    pen(p, col, 2.6);
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    p.setBrush(Qt::NoBrush);
    // Qt arcs use sixteenths of a degree: the arc starts at 60° and runs 280° counter-clockwise,
    // leaving an 80° gap.
    p.drawArc(box, 60 * 16, 280 * 16);
    // The head sits on the arc's 60° starting point; sine is negated because screen y grows
    // downwards.
    const QPointF end = c + QPointF(std::cos(M_PI / 3) * radius, -std::sin(M_PI / 3) * radius);
    arrow(p, end + QPointF(-5, -3), end, col, 2.6);
}

void plug(QPainter &p, bool connected)
{
    // When connected, the left half's prongs end at x 17, where the right half begins.
    const QColor col = connected ? Green : QColor(140, 146, 154);
    pen(p, Ink, 1.6);
    p.setBrush(col);
    // left half with prongs
    const qreal gap = connected ? 0 : 4;
    p.drawRoundedRect(QRectF(6 - gap, 11, 8, 10), 2, 2);
    p.drawLine(QPointF(14 - gap, 13.5), QPointF(17 - gap, 13.5));
    p.drawLine(QPointF(14 - gap, 18.5), QPointF(17 - gap, 18.5));
    p.drawRoundedRect(QRectF(17 + gap, 11, 8, 10), 2, 2);
    pen(p, Ink, 2.2);
    p.drawLine(QPointF(1, 16), QPointF(6 - gap, 16));
    p.drawLine(QPointF(25 + gap, 16), QPointF(31, 16));
    if (!connected) {
        pen(p, Red, 2.2);
        p.drawLine(QPointF(13, 5), QPointF(19, 27));
    }
}

void envelope(QPainter &p, QRectF r)
{
    pen(p, Ink);
    p.setBrush(Paper);
    p.drawRect(r);
    // The flap lines meet 2 units below the centre.
    p.drawLine(r.topLeft(), r.center() + QPointF(0, 2));
    p.drawLine(r.topRight(), r.center() + QPointF(0, 2));
}

void house(QPainter &p)
{
    QPainterPath roof;
    roof.moveTo(3, 16);
    roof.lineTo(16, 4);
    roof.lineTo(29, 16);
    pen(p, Ink, 2.2);
    p.setBrush(Qt::NoBrush);
    p.drawPath(roof);
    pen(p, Ink);
    p.setBrush(LightBlue);
    p.drawRect(QRectF(7, 15, 18, 13));
    p.setBrush(Blue);
    p.drawRect(QRectF(13.5, 19, 5, 9));
}

void table(QPainter &p, QRectF r)
{
    pen(p, Ink);
    p.setBrush(Paper);
    p.drawRect(r);
    p.setBrush(LightBlue);
    // A 5-unit header band; the three dividers split the rest into four rows, and one column line
    // sits at 35% of the width.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 5));
    pen(p, Ink, 1.1);
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + 5 + i * (r.height() - 5) / 4),
                   QPointF(r.right(), r.top() + 5 + i * (r.height() - 5) / 4));
    p.drawLine(QPointF(r.left() + r.width() * 0.35, r.top()), QPointF(r.left() + r.width() * 0.35, r.bottom()));
}

void book(QPainter &p)
{
    pen(p, Ink);
    p.setBrush(Blue);
    p.drawRoundedRect(QRectF(6, 4, 20, 24), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 24, 17, 4));
    lines(p, 11, 22, 10, 2, 4, Paper);
}

void globe(QPainter &p)
{
    pen(p, Ink, 1.6);
    p.setBrush(LightBlue);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setBrush(Qt::NoBrush);
    // A meridian ellipse and the equator are drawn over the filled disc.
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
}

// Coordinates are in a 32×32 picture. Each case sets its own pens and brushes where needed, since
// the helpers leave theirs on the painter. Parameters and ParameterPage share one picture.
void paintIcon(QPainter &p, TK730Icon id)
{
    switch (id) {
    case TK730Icon::New:
        sheet(p, QRectF(6, 3, 18, 25));
        badge(p, QPointF(23, 23), Green);
        plus(p, QPointF(23, 23), 3.5);
        break;
    case TK730Icon::Open:
        folder(p, QRectF(3, 6, 26, 21));
        break;
    case TK730Icon::Save:
        floppy(p, QRectF(5, 5, 22, 22));
        break;
    case TK730Icon::SaveAs:
        floppy(p, QRectF(3, 3, 21, 21));
        pen(p, Orange, 3);
        p.drawLine(QPointF(17, 28), QPointF(28, 17));
        break;
    case TK730Icon::ProjectInfo:
        sheet(p, QRectF(5, 3, 18, 25));
        lines(p, 8, 18, 10, 3, 4);
        badge(p, QPointF(23, 23), Blue);
        pen(p, Paper, 2);
        p.drawLine(QPointF(23, 22), QPointF(23, 26));
        p.drawPoint(QPointF(23, 19.5));
        break;
    case TK730Icon::Online:
        plug(p, true);
        break;
    case TK730Icon::Offline:
        plug(p, false);
        break;
    case TK730Icon::DriveModel:
        drive(p, QRectF(8, 3, 16, 26));
        break;
    case TK730Icon::ReadDrive:
        drive(p, QRectF(3, 3, 14, 24));
        arrow(p, QPointF(20, 8), QPointF(29, 17), Blue);
        sheet(p, QRectF(20, 18, 10, 12));
        break;
    case TK730Icon::WriteDrive:
        drive(p, QRectF(15, 3, 14, 24));
        sheet(p, QRectF(2, 18, 10, 12));
        arrow(p, QPointF(5, 14), QPointF(13, 6), Orange);
        break;
    case TK730Icon::Parameters:
    case TK730Icon::ParameterPage:
        table(p, QRectF(4, 5, 24, 22));
        break;
    case TK730Icon::ModifiedParameters:
        table(p, QRectF(3, 4, 22, 20));
        pen(p, Orange, 3.2);
        p.drawLine(QPointF(18, 29), QPointF(29, 18));
        break;
    case TK730Icon::Wizard:
        pen(p, Ink, 3);
        p.drawLine(QPointF(5, 27), QPointF(20, 12));
        pen(p, Orange, 1.8);
        for (const auto &pt : {QPointF(24, 8), QPointF(14, 6), QPointF(26, 17)}) {
            p.drawLine(pt - QPointF(3, 0), pt + QPointF(3, 0));
            p.drawLine(pt - QPointF(0, 3), pt + QPointF(0, 3));
        }
        break;
    case TK730Icon::FactoryReset:
        drive(p, QRectF(3, 3, 14, 24));
        circularArrow(p, QPointF(23, 21), 6, Red);
        break;
    case TK730Icon::Compare:
        drive(p, QRectF(2, 4, 12, 22));
        sheet(p, QRectF(18, 6, 12, 18));
        pen(p, Blue, 2);
        p.drawLine(QPointF(14, 13), QPointF(18, 13));
        p.drawLine(QPointF(14, 18), QPointF(18, 18));
        break;
    case TK730Icon::CompareFile:
        sheet(p, QRectF(2, 6, 12, 18));
        sheet(p, QRectF(18, 6, 12, 18));
        pen(p, Blue, 2);
        p.drawLine(QPointF(14, 13), QPointF(18, 13));
        p.drawLine(QPointF(14, 18), QPointF(18, 18));
        break;
    case TK730Icon::Restore:
        sheet(p, QRectF(4, 3, 18, 25));
        badge(p, QPointF(22, 22), Orange, 7.5);
        circularArrow(p, QPointF(22, 22), 3.8, Paper);
        break;
    case TK730Icon::Mail:
        envelope(p, QRectF(3, 8, 26, 17));
        break;
    case TK730Icon::Export:
        sheet(p, QRectF(4, 3, 18, 25));
        arrow(p, QPointF(14, 20), QPointF(29, 20), Green);
        break;
    case TK730Icon::Search:
        magnifier(p, QPointF(13, 13), 8);
        break;
    case TK730Icon::Trend:
        pen(p, Ink, 1.6);
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 4, 26, 23));
        pen(p, Blue, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 21), QPointF(10, 14), QPointF(15, 18), QPointF(21, 8), QPointF(27, 12)}));
        pen(p, Red, 1.6);
        p.drawPolyline(QPolygonF({QPointF(5, 24), QPointF(12, 22), QPointF(19, 24), QPointF(27, 19)}));
        break;
    case TK730Icon::Monitor: {
        pen(p, Ink, 1.6);
        p.setBrush(Paper);
        // A half disc: the pie spans 180° counter-clockwise from 3 o'clock; the three coloured
        // arcs below split it into 60° green, orange and red sectors, left to right.
        p.drawPie(QRectF(3, 6, 26, 26), 0, 180 * 16);
        pen(p, Green, 2.6);
        p.drawArc(QRectF(6, 9, 20, 20), 120 * 16, 60 * 16);
        pen(p, Orange, 2.6);
        p.drawArc(QRectF(6, 9, 20, 20), 60 * 16, 60 * 16);
        pen(p, Red, 2.6);
        p.drawArc(QRectF(6, 9, 20, 20), 0, 60 * 16);
        arrow(p, QPointF(16, 19), QPointF(22, 11), Ink, 2);
        break;
    }
    case TK730Icon::Diagnostics:
        pen(p, Ink, 1.6);
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
        pen(p, Red, 2.2);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(11, 17), QPointF(13, 10), QPointF(16, 23),
                                  QPointF(19, 13), QPointF(21, 17), QPointF(27, 17)}));
        break;
    case TK730Icon::Keypad:
        keypad(p, QRectF(7, 3, 18, 27));
        break;
    case TK730Icon::KeypadDemo: {
        keypad(p, QRectF(3, 3, 18, 27));
        badge(p, QPointF(24, 23), Green, 7);
        QPainterPath play;
        play.moveTo(22, 19.5);
        play.lineTo(28, 23);
        play.lineTo(22, 26.5);
        play.closeSubpath();
        // No pen, so the triangle is filled only, without the outline the badge left on the
        // painter.
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawPath(play);
        break;
    }
    case TK730Icon::AutoTuning:
        gear(p, QPointF(16, 16), 12);
        break;
    case TK730Icon::OpenPlc:
        folder(p, QRectF(2, 9, 22, 19));
        ladder(p, QRectF(17, 3, 13, 15));
        break;
    case TK730Icon::PlcEditor:
        ladder(p, QRectF(5, 4, 22, 24));
        break;
    case TK730Icon::HelpContents:
        question(p, QPointF(16, 16), 12);
        break;
    case TK730Icon::Examples:
        drive(p, QRectF(3, 3, 15, 26));
        pen(p, Ink, 1.6);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(18, 8 + i * 5), QPointF(29, 8 + i * 5));
        break;
    case TK730Icon::Update: {
        globe(p);
        badge(p, QPointF(24, 24), Green, 7);
        arrow(p, QPointF(24, 19.5), QPointF(24, 28), Paper, 2);
        break;
    }
    case TK730Icon::Welcome:
        house(p);
        break;
    case TK730Icon::HelpPage:
        book(p);
        break;
    case TK730Icon::Go: {
        badge(p, QPointF(16, 16), Green, 12);
        QPainterPath play;
        play.moveTo(12, 9);
        play.lineTo(23, 16);
        play.lineTo(12, 23);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawPath(play);
        break;
    }
    case TK730Icon::ScanNetwork:
        pen(p, Ink, 1.8);
        p.drawLine(QPointF(4, 9), QPointF(28, 9));
        for (int x : {7, 16, 25}) {
            p.drawLine(QPointF(x, 9), QPointF(x, 15));
            p.setBrush(QColor(226, 230, 235));
            p.drawRect(QRectF(x - 3.5, 15, 7, 9));
        }
        magnifier(p, QPointF(21, 21), 4.5);
        break;
    case TK730Icon::Properties:
        gear(p, QPointF(16, 16), 13);
        break;
    case TK730Icon::Print:
        pen(p, Ink);
        p.setBrush(Paper);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(150, 160, 172));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(9, 19, 14, 10));
        break;
    case TK730Icon::Document:
        sheet(p, QRectF(6, 3, 20, 26));
        pen(p, Red, 1);
        p.setBrush(Red);
        p.drawRect(QRectF(9, 18, 14, 7));
        lines(p, 9, 20, 9, 2, 4);
        break;
    case TK730Icon::Web: {
        globe(p);
        pen(p, Ink, 1.6);
        p.drawLine(QPointF(5, 9.5), QPointF(27, 9.5));
        p.drawLine(QPointF(5, 22.5), QPointF(27, 22.5));
        break;
    }
    }
}

} // namespace

// Draws the picture once at the given pixel size: the scale of size/32 makes the 32-unit drawing
// fill the square, e.g. 1.5 for size 48.
QPixmap K730IconPixmap(TK730Icon id, int size)
{
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners outside the shapes see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 32.0, size / 32.0);
    paintIcon(painter, id);
    return pixmap;
}

namespace {

// The sizes a picture is drawn at; a request between them is served from the next larger.
constexpr int DrawnSizes[] = {16, 24, 32, 48, 64};

// Compares areas, so any request gets the first drawn size whose square is at least width×height.
// For example 20×20 (400) gives 24, 16×40 (640) gives 32, and anything above 64×64 gets 64.
int DrawnSizeFor(const QSize &size)
{
    // 64-bit products keep very large sizes from overflowing int.
    const qint64 wanted = qint64(size.width()) * size.height();
    for (int drawn : DrawnSizes) {
        if (qint64(drawn) * drawn >= wanted)
            return drawn;
    }
    return DrawnSizes[std::size(DrawnSizes) - 1];
}

// Each picture is drawn once per size, when a window first asks for that size: the start
// draws only what the ribbon shows.
QPixmap DrawnPixmap(TK730Icon id, int size)
{
    // Shared by all engines for the program's life. The low 8 bits of the key hold the size, which
    // here always comes from DrawnSizes and is at most 64, and the picture number sits above them.
    static QHash<quint64, QPixmap> drawn;
    const quint64 key = (quint64(id) << 8) | quint64(size);
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd())
        found = drawn.insert(key, K730IconPixmap(id, size));
    return *found;
}

// Gives the pixels a QIcon holding the picture at every drawn size would give (the same choice
// of size, smooth scaling down, the style's disabled, active and selected looks), but draws
// a size only when it is asked for.
class TK730IconEngine : public QIconEngine {
public:
    explicit TK730IconEngine(TK730Icon id) : m_id(id) {}

    // Asks for a pixmap in device pixels, e.g. a 16×16 rect at ratio 2 asks for 32×32, then draws
    // it into the logical rect.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    // Maps the request to its drawn size and shrinks that to fit when it is larger. A 20×20
    // request maps to 24 and reports 20×20, 16×40 reports 16×16, and 100×100 reports 64×64.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize actual(DrawnSizeFor(size), DrawnSizeFor(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // Cached per actual size, mode and palette key, so a palette change makes new entries instead
    // of reusing old styled pixmaps. The state is not part of the key, so On and Off give the same
    // picture.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        const QSize actual = actualSize(size, mode, state);
        // A request with a zero side, e.g. 0×16, scales to an empty size and yields a null pixmap.
        if (actual.isEmpty())
            return QPixmap();
        const quint64 palette = QGuiApplication::palette().cacheKey();
        const auto cached = std::find_if(m_made.cbegin(), m_made.cend(), [&](const Made &made) {
            return made.size == actual && made.mode == mode && made.palette == palette;
        });
        if (cached != m_made.cend())
            return cached->pixmap;
        // Drawn at the rounded-up size and smoothly scaled down when the fitted size is smaller.
        QPixmap pixmap = DrawnPixmap(m_id, DrawnSizeFor(size));
        if (pixmap.size() != actual)
            pixmap = pixmap.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Disabled, Active and Selected looks come from the style's generatedIconPixmap with the
        // current palette; a null result keeps the plain pixmap.
        if (mode != QIcon::Normal && QApplication::style()) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull())
                pixmap = generated;
        }
        m_made.push_back({actual, mode, palette, pixmap});
        return pixmap;
    }
    // Only Normal mode with state Off lists the five drawn sizes; other modes and states report
    // none.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (int drawn : DrawnSizes)
                sizes.append(QSize(drawn, drawn));
        }
        return sizes;
    }
    QString key() const override { return QStringLiteral("K730Icon"); }
    // The copy takes its own copy of the made-pixmap cache with it.
    QIconEngine *clone() const override { return new TK730IconEngine(*this); }

private:
    // One cached result, with the fitted size, the mode and the palette key it was made under.
    struct Made {
        QSize size;
        QIcon::Mode mode;
        quint64 palette;
        QPixmap pixmap;
    };
    TK730Icon m_id;
    std::vector<Made> m_made;
};

} // namespace

// The QIcon owns the new engine; each call starts with an empty per-engine cache, while drawn
// pixmaps are still shared through DrawnPixmap.
QIcon K730Icon(TK730Icon id)
{
    return QIcon(new TK730IconEngine(id));
}
