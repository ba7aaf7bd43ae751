/*
 * Builds a dialog of drive wiring examples from one table of pages, each with a radio button
 * caption, a page name, a picture, a visibility flag and lines of parameter settings. The
 * constructor walks TerminalPages() once and creates radio button i and stacked page i in the same
 * pass, so a button's tag always equals its page's index. Each page holds a TTerminalPictureView,
 * which calls PaintTerminalPicture on every paint. All the painting helpers draw on a fixed 480 x
 * 270 canvas that PaintTerminalPicture scales into the widget. The print and help buttons pass
 * their work to shared helpers.
 */
#include "TerminalConnect.h"

#include "DialogParts.h"
#include "FormPrint.h"
#include "uHelp.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Global handle to the dialog; it starts null and nothing in this file assigns it.
TTerminalConnections *TerminalConnections = nullptr;

// --- Pages -----------------------------------------------------------------------------

const QList<TTerminalPage> &TerminalPages()
{
    using P = TTerminalPicture;
    // Built once, on the first call, and returned by reference after that. A page's position in
    // this list is its tag: the dialog uses it both as the radio button's tag and as the stacked
    // page index. The pulse input page has visible set to false, which hides only its button. Its
    // page is still created, so the indices of the pages after it stay aligned.
    static const QList<TTerminalPage> pages = {
        {" Keypad Control (Run / Stop)", "Keypad", P::Keypad, true,
         {"00-02 RUN Command Selection = 0: Keypad",
          "The RUN key of the keypad starts the motor, the STOP key stops it."}},
        {"Frequency Reference from Keypad Potentiometer", "Keypad Reference", P::KeypadReference, true,
         {"00-05 Main Frequency Command Source Selection = 1: Potentiometer on Keypad",
          "The potentiometer of the keypad sets the output frequency."}},
        {"2 - Wire Control (Forward / Stop)", "2-Wire", P::TwoWire, true,
         {"00-02 RUN Command Selection = 1: External Terminal (Control Circuit)",
          "00-04 Operation Modes for External Terminals = 0: Forward/Stop - Reverse/Stop",
          "03-00 Multi-function Input Terminal S1 = 0: Forward/Stop Command",
          "03-01 Multi-function Input Terminal S2 = 1: Reverse/Stop Command",
          "Switch closed: the motor runs; switch open: the motor stops."}},
        {"3 - Wire Control (Run / Stop)", "3-Wire", P::ThreeWire, true,
         {"00-02 RUN Command Selection = 1: External Terminal (Control Circuit)",
          "00-04 Operation Modes for External Terminals = 2: 3 Wire Control Mode - Run/Stop",
          "S1: RUN push button (normally open), S2: STOP push button (normally closed),",
          "S3: direction (open: forward, closed: reverse)."}},
        {"Frequency Reference 0 - 10V Signal", "0 -10V", P::Voltage, true,
         {"00-05 Main Frequency Command Source Selection = 2: External AI1 Analog Signal Input",
          "04-00 Analog Input Signal Type Select = 0: AI1:0~10V (0~20mA), AI2:0~10V (0~20mA)",
          "0 V gives the lowest and 10 V the highest frequency."}},
        {"Frequency Reference Potentiometer", "Potentiometer", P::Potentiometer, true,
         {"00-05 Main Frequency Command Source Selection = 2: External AI1 Analog Signal Input",
          "04-00 Analog Input Signal Type Select = 0: AI1:0~10V (0~20mA), AI2:0~10V (0~20mA)",
          "Potentiometer of 1 to 5 kOhm between +10V and GND, wiper on AI1."}},
        {"Frequency Reference 4 - 20mA Signal", "4 - 20mA", P::Current, true,
         {"00-05 Main Frequency Command Source Selection = 3: External AI2 Analog Signal Input",
          "04-00 Analog Input Signal Type Select = 1: AI1:0~10V (0~20mA), AI2:2~10V (4~20mA)",
          "4 mA gives the lowest and 20 mA the highest frequency."}},
        {"Frequency Reference via communication (RS485)", "RS485", P::Rs485Reference, true,
         {"00-05 Main Frequency Command Source Selection = 5: Communication setting Frequency",
          "09-00 Communication Station Address = 1",
          "Frequency command 50.00 Hz to drive 1 (register 2502h = 5000):",
          "    01 10 25 02 00 01 02 13 88 DE 26"}},
        {"Frequency Reference Pulse Input", "Pulse Input", P::PulseInput, false,
         {"00-05 Main Frequency Command Source Selection = 7: Pulse Input",
          "The pulse frequency on terminal S5 sets the output frequency."}},
        {"PID Feedback Signal 4 - 20mA", "PID 4-20mA", P::PidFeedback, true,
         {"10-03 PID Mode Selection = 1: Deviation D Control.FWD Characteristic",
          "10-01 PID Feedback Value Selection = 2: Analog Signal Input. (AI2)",
          "04-00 Analog Input Signal Type Select = 1: AI1:0~10V (0~20mA), AI2:2~10V (4~20mA)",
          "Two-wire transmitter supplied from +24V, its signal on AI2."}},
        {"Run / Stop via communication (RS485)", "RS485 - Run", P::Rs485Run, true,
         {"00-02 RUN Command Selection = 2: Communication control",
          "09-00 Communication Station Address = 1",
          "Run forward (register 2501h = 1):   01 10 25 01 00 01 02 00 01 12 83",
          "Run reverse (register 2501h = 3):   01 10 25 01 00 01 02 00 03 93 42",
          "Stop (register 2501h = 0):          01 10 25 01 00 01 02 00 00 D3 43"}},
    };
    return pages;
}

// --- Pictures --------------------------------------------------------------------------

namespace {

// The pictures are drawn on a 480 x 270 canvas.
constexpr qreal CanvasWidth = 480;
constexpr qreal CanvasHeight = 270;
constexpr qreal StripX = 330;       // terminals of the drive
// Terminal slot i sits at y = 70 + 34 * i, so slots 0 to 5 land at 70, 104, 138, 172, 206 and 240,
// all inside the drive box, which runs from y 20 to 250.
constexpr qreal FirstTerminalY = 70;
constexpr qreal TerminalPitch = 34;

// Colours shared by all the helpers: Ink for lines and text, DriveFill for the drive box,
// DeviceFill for outside devices and Accent for the highlighted keypad controls.
const QColor Ink(40, 40, 40);
const QColor DriveFill(232, 238, 246);
const QColor DeviceFill(250, 250, 250);
const QColor Accent(0, 102, 204);

// Returns the point where a wire attaches to terminal slot on the drive's left edge.
QPointF TerminalPoint(int slot)
{
    return {StripX, FirstTerminalY + slot * TerminalPitch};
}

// Draws the drive as a box from x 330 to 460 and y 20 to 250 with a bold title. It then draws one
// terminal circle per entry of terminals, at slots 0, 1, 2 and so on, with the entry's name to the
// right. An empty list draws the box alone, as the keypad pictures need.
void DrawDrive(QPainter &p, const QStringList &terminals)
{
    const QRectF box(StripX, 20, 130, CanvasHeight - 40);
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(DriveFill);
    p.drawRoundedRect(box, 6, 6);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(box.left(), box.top() + 6, box.width(), 20), Qt::AlignCenter, QStringLiteral("K730"));
    // Boldness is switched off again so that the terminal names, and every caption drawn later
    // with the same painter, come out in normal weight.
    font.setBold(false);
    p.setFont(font);
    for (int i = 0; i < terminals.size(); ++i) {
        const QPointF at = TerminalPoint(i);
        p.setBrush(Qt::white);
        p.drawEllipse(at, 5, 5);
        p.drawText(QRectF(at.x() + 12, at.y() - 10, 100, 20), Qt::AlignVCenter | Qt::AlignLeft, terminals[i]);
    }
}

// Draws a polyline through the points in order: the first point starts the path and each later
// point adds a straight segment. An empty list draws an empty path.
void Wire(QPainter &p, std::initializer_list<QPointF> points)
{
    p.setPen(QPen(Ink, 1.5));
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    // Without clearing the brush, a path whose end returns near its start would be filled with
    // whatever brush the previous helper left set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Marks a joint on a wire with a filled dot of radius 3; the pen is off so the dot has no outline.
void Junction(QPainter &p, QPointF at)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawEllipse(at, 3, 3);
}

// Sets the pen to plain Ink before drawing, so the text colour never inherits a highlight or line
// width set by an earlier helper.
void Caption(QPainter &p, const QRectF &rect, const QString &text, int flags = Qt::AlignCenter)
{
    p.setPen(Ink);
    p.drawText(rect, flags, text);
}

// A horizontal switch from a to b (open), or a push button (normally open or closed).
enum class Contact { Switch, PushOpen, PushClosed };
// A switch lever rises from just right of a toward b by 0.45 of the gap. With a at x 200 and b at
// x 250, it ends 22.5 above the wire and is drawn as open.
void DrawContact(QPainter &p, QPointF a, QPointF b, Contact kind, const QString &label)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(a, 3, 3);
    p.drawEllipse(b, 3, 3);
    const qreal w = b.x() - a.x();
    switch (kind) {
    case Contact::Switch:
        p.drawLine(a + QPointF(3, 0), QPointF(b.x() - 2, a.y() - w * 0.45));
        break;
    case Contact::PushOpen:
    case Contact::PushClosed: {
        // A normally open button's bar sits 10 above the contacts and a normally closed one's sits
        // 4 below. Both share a stem up to 22 above the wire and a cap 12 wide.
        const qreal barY = kind == Contact::PushOpen ? a.y() - 10 : a.y() + 4;
        p.drawLine(QPointF(a.x() - 2, barY), QPointF(b.x() + 2, barY));
        p.drawLine(QPointF((a.x() + b.x()) / 2, barY), QPointF((a.x() + b.x()) / 2, a.y() - 22));
        p.drawLine(QPointF((a.x() + b.x()) / 2 - 6, a.y() - 22), QPointF((a.x() + b.x()) / 2 + 6, a.y() - 22));
        break;
    }
    }
    // The name sits on the wire before the contact, clear of the rows above and below.
    Caption(p, QRectF(a.x() - 80, a.y() - 18, 72, 16), label, Qt::AlignRight | Qt::AlignVCenter);
}

// A round source symbol: "V" with + and -, or "mA" with an arrow.
void DrawSource(QPainter &p, QPointF centre, const QString &label, bool current)
{
    // The circle has radius 20. A current source gets an upward arrow through its centre; a
    // voltage source gets a plus above the centre and a minus below it.
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(DeviceFill);
    p.drawEllipse(centre, 20, 20);
    if (current) {
        p.drawLine(centre + QPointF(0, 12), centre + QPointF(0, -12));
        p.drawLine(centre + QPointF(0, -12), centre + QPointF(-5, -5));
        p.drawLine(centre + QPointF(0, -12), centre + QPointF(5, -5));
    } else {
        Caption(p, QRectF(centre.x() - 10, centre.y() - 18, 20, 16), QStringLiteral("+"));
        Caption(p, QRectF(centre.x() - 10, centre.y() + 2, 20, 16), QStringLiteral("-"));
    }
    // The label's box ends 26 left of the centre, 6 clear of the circle's edge, and its text is
    // right-aligned against that end.
    Caption(p, QRectF(centre.x() - 90, centre.y() - 10, 64, 20), label, Qt::AlignRight | Qt::AlignVCenter);
}

// A vertical resistor from top to bottom whose wiper, drawn from the right, leads to wiper.
void DrawPotentiometer(QPainter &p, QPointF top, QPointF bottom, QPointF wiper)
{
    // The body leaves a lead 12 long at each end. In the potentiometer picture, a top at y 70 and
    // a bottom at y 138 give a body from y 82 to 126, 44 high.
    const QRectF body(top.x() - 8, top.y() + 12, 16, bottom.y() - top.y() - 24);
    Wire(p, {top, QPointF(top.x(), body.top())});
    Wire(p, {QPointF(bottom.x(), body.bottom()), bottom});
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(DeviceFill);
    p.drawRect(body);
    // The arrow's tip touches the body's right side at the height of the terminal the wiper leads
    // to. Its triangular head opens to the right, so it points into the resistor.
    const QPointF tip(body.right() + 1, wiper.y());
    Wire(p, {wiper, tip});
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Ink);
    QPolygonF head;
    head << tip << tip + QPointF(9, -4) << tip + QPointF(9, 4);
    p.drawPolygon(head);
    Caption(p, QRectF(body.left() - 70, body.center().y() - 10, 62, 20), QStringLiteral("1-5 k\u2126"),
            Qt::AlignRight | Qt::AlignVCenter);
}

// Draws a rounded box with its title centred inside; a title with a line break is drawn as two
// centred lines.
void DrawDevice(QPainter &p, const QRectF &rect, const QString &title)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(DeviceFill);
    p.drawRoundedRect(rect, 5, 5);
    Caption(p, rect, title);
}

// knobMarked selects which controls are highlighted in Accent: the frequency knob for the keypad
// reference page, or the RUN and STOP keys for the keypad control page. The display always shows a
// fixed sample frequency.
void DrawKeypad(QPainter &p, bool knobMarked)
{
    const QRectF body(40, 40, 170, 200);
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(DeviceFill);
    p.drawRoundedRect(body, 10, 10);
    const QRectF display(60, 58, 130, 38);
    p.setBrush(QColor(30, 40, 30));
    p.drawRect(display);
    QFont font = p.font();
    // The plain font is kept so that the enlarged bold display font does not carry over to the key
    // labels.
    const QFont plain = font;
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    p.setFont(font);
    p.setPen(QColor(120, 230, 120));
    p.drawText(display, Qt::AlignCenter, QStringLiteral("50.00"));
    p.setFont(plain);
    const auto key = [&](const QRectF &r, const QString &text, bool marked) {
        p.setPen(QPen(marked ? Accent : Ink, marked ? 2.5 : 1.2));
        p.setBrush(marked ? QColor(214, 232, 250) : Qt::white);
        p.drawRoundedRect(r, 4, 4);
        p.setPen(Ink);
        p.drawText(r, Qt::AlignCenter, text);
    };
    key(QRectF(60, 112, 58, 28), QStringLiteral("RUN"), !knobMarked);
    key(QRectF(132, 112, 58, 28), QStringLiteral("STOP"), !knobMarked);
    key(QRectF(60, 150, 58, 24), QStringLiteral("FWD/REV"), false);
    key(QRectF(132, 150, 58, 24), QStringLiteral("PRG"), false);
    // The frequency knob.
    const QPointF knob(125, 208);
    p.setPen(QPen(knobMarked ? Accent : Ink, knobMarked ? 2.5 : 1.2));
    p.setBrush(knobMarked ? QColor(214, 232, 250) : Qt::white);
    p.drawEllipse(knob, 18, 18);
    p.drawLine(knob, knob + QPointF(10, -12));
    Caption(p, QRectF(knob.x() + 22, knob.y() - 8, 60, 16), QStringLiteral("Hz"), Qt::AlignLeft | Qt::AlignVCenter);
    // The keypad sits on the drive: a cable to its keypad port.
    Wire(p, {QPointF(body.right(), 140), QPointF(StripX, 140)});
    p.setBrush(Qt::white);
    p.drawRect(QRectF(StripX - 4, 132, 8, 16));
}

// Draws a master device wired by two lines to the S+ and S- terminals at slots 0 and 1. run
// chooses whether the note below explains the command word or the frequency register.
void DrawRs485(QPainter &p, bool run)
{
    DrawDrive(p, {QStringLiteral("S+"), QStringLiteral("S-")});
    DrawDevice(p, QRectF(30, 50, 120, 70), QStringLiteral("PC / PLC\n(Modbus master)"));
    const QPointF a = TerminalPoint(0), b = TerminalPoint(1);
    Wire(p, {QPointF(150, 75), QPointF(230, 75), QPointF(250, a.y()), a});
    Wire(p, {QPointF(150, 95), QPointF(230, 95), QPointF(250, b.y()), b});
    Caption(p, QRectF(160, 140, 160, 20), QStringLiteral("RS485, twisted pair"));
    Caption(p, QRectF(30, 170, 280, 60),
            run ? QStringLiteral("Command word 2501h:\nbit 0 run, bit 1 reverse")
                : QStringLiteral("Frequency command 2502h:\nvalue in 0.01 Hz"));
}

} // namespace

// Maps the 480 x 270 canvas into rect at one scale for both axes, so the picture keeps its
// proportions and is centred. The painter state is saved and restored, so the caller's transform,
// pen, brush, font and render hints are unchanged afterwards.
void PaintTerminalPicture(QPainter &p, const QRectF &rect, TTerminalPicture picture)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio wins. A 600 x 270 rect gives min(1.25, 1.0) = 1, which leaves 60 blank on
    // each side.
    const qreal scale = std::min(rect.width() / CanvasWidth, rect.height() / CanvasHeight);
    // The order matters: move to the rect's centre, scale, then shift back by half the canvas, so
    // that the canvas centre (240, 135) lands on the rect's centre.
    p.translate(rect.center());
    p.scale(scale, scale);
    p.translate(-CanvasWidth / 2, -CanvasHeight / 2);
    // Only the canvas area is filled white; the margins left by the proportional scale keep the
    // widget's background.
    p.fillRect(QRectF(0, 0, CanvasWidth, CanvasHeight), Qt::white);

    using P = TTerminalPicture;
    switch (picture) {
    case P::Keypad:
    case P::KeypadReference:
        DrawDrive(p, {});
        Caption(p, QRectF(StripX + 8, 128, 120, 24), QStringLiteral("Keypad port"), Qt::AlignLeft | Qt::AlignVCenter);
        DrawKeypad(p, picture == P::KeypadReference);
        break;
    case P::TwoWire: {
        // Both switches hang off a common rail at x 60, which runs from the S1 row down to the COM
        // row and into COM. Each branch goes from the rail to x 200, through a switch from 200 to
        // 250, and on to its terminal.
        DrawDrive(p, {QStringLiteral("S1  FWD"), QStringLiteral("S2  REV"), QStringLiteral("COM")});
        const QPointF s1 = TerminalPoint(0), s2 = TerminalPoint(1), com = TerminalPoint(2);
        const qreal rail = 60;
        Wire(p, {QPointF(rail, s1.y()), QPointF(rail, com.y()), com});
        Junction(p, QPointF(rail, s1.y() + 0.0));
        Junction(p, QPointF(rail, s2.y()));
        Wire(p, {QPointF(rail, s1.y()), QPointF(200, s1.y())});
        DrawContact(p, QPointF(200, s1.y()), QPointF(250, s1.y()), Contact::Switch, QStringLiteral("Forward"));
        Wire(p, {QPointF(250, s1.y()), s1});
        Wire(p, {QPointF(rail, s2.y()), QPointF(200, s2.y())});
        DrawContact(p, QPointF(200, s2.y()), QPointF(250, s2.y()), Contact::Switch, QStringLiteral("Reverse"));
        Wire(p, {QPointF(250, s2.y()), s2});
        break;
    }
    case P::ThreeWire: {
        DrawDrive(p, {QStringLiteral("S1  RUN"), QStringLiteral("S2  STOP"), QStringLiteral("S3  FWD/REV"),
                      QStringLiteral("COM")});
        const qreal rail = 60;
        const QPointF com = TerminalPoint(3);
        // The rail runs from the slot 0 row down to COM at slot 3, and the loop below hangs one
        // contact per table entry off it, in the same way as the two-wire picture.
        Wire(p, {QPointF(rail, TerminalPoint(0).y()), QPointF(rail, com.y()), com});
        // Each entry gives the terminal row (slot), the contact symbol (kind) and the caption
        // (label).
        const struct {
            int slot;
            Contact kind;
            const char *label;
        } contacts[] = {{0, Contact::PushOpen, "RUN"}, {1, Contact::PushClosed, "STOP"}, {2, Contact::Switch, "FWD/REV"}};
        for (const auto &c : contacts) {
            const QPointF t = TerminalPoint(c.slot);
            Junction(p, QPointF(rail, t.y()));
            Wire(p, {QPointF(rail, t.y()), QPointF(200, t.y())});
            DrawContact(p, QPointF(200, t.y()), QPointF(250, t.y()), c.kind, QString::fromLatin1(c.label));
            Wire(p, {QPointF(250, t.y()), t});
        }
        break;
    }
    case P::Voltage:
    case P::Current: {
        const bool current = picture == P::Current;
        // The voltage and current pictures share one layout and differ only in the input terminal,
        // the source label and the symbol drawn inside the source.
        DrawDrive(p, {current ? QStringLiteral("AI2") : QStringLiteral("AI1"), QStringLiteral("GND")});
        const QPointF in = TerminalPoint(0), gnd = TerminalPoint(1);
        // The source sits halfway between the input and GND rows: (70 + 104) / 2 = 87. Its return
        // wire dips 30 below the GND row and comes back up at x 260, which keeps it clear of the
        // input wire.
        const QPointF centre(170, (in.y() + gnd.y()) / 2);
        Wire(p, {in, QPointF(170, in.y()), centre - QPointF(0, 20)});
        Wire(p, {centre + QPointF(0, 20), QPointF(170, gnd.y() + 30), QPointF(260, gnd.y() + 30),
                 QPointF(260, gnd.y()), gnd});
        DrawSource(p, centre, current ? QStringLiteral("4-20 mA") : QStringLiteral("0-10 V"), current);
        break;
    }
    case P::Potentiometer: {
        DrawDrive(p, {QStringLiteral("+10V"), QStringLiteral("AI1"), QStringLiteral("GND")});
        const QPointF supply = TerminalPoint(0), in = TerminalPoint(1), gnd = TerminalPoint(2);
        // x is the resistor's column. Its outer ends go to +10V and GND, and the wiper drawn by
        // DrawPotentiometer leads to AI1.
        const qreal x = 170.0;
        Wire(p, {supply, QPointF(x, supply.y())});
        Wire(p, {QPointF(x, gnd.y()), gnd});
        DrawPotentiometer(p, QPointF(x, supply.y()), QPointF(x, gnd.y()), in);
        break;
    }
    case P::Rs485Reference:
    case P::Rs485Run:
        DrawRs485(p, picture == P::Rs485Run);
        break;
    case P::PulseInput: {
        DrawDrive(p, {QStringLiteral("S5  PULSE"), QStringLiteral("COM")});
        const QPointF in = TerminalPoint(0), com = TerminalPoint(1);
        // The generator box is drawn without a title because the square wave fills it; its name is
        // written below the box instead.
        DrawDevice(p, QRectF(40, in.y() - 10, 120, 60), QString());
        Caption(p, QRectF(40, in.y() + 52, 120, 18), QStringLiteral("Pulse generator"));
        // A square wave inside the generator.
        Wire(p, {QPointF(55, in.y() + 32), QPointF(70, in.y() + 32), QPointF(70, in.y() + 6), QPointF(90, in.y() + 6),
                 QPointF(90, in.y() + 32), QPointF(110, in.y() + 32), QPointF(110, in.y() + 6),
                 QPointF(130, in.y() + 6), QPointF(130, in.y() + 32), QPointF(145, in.y() + 32)});
        // Both wires start at the box's right edge, x 160.
        Wire(p, {QPointF(160, in.y()), in});
        Wire(p, {QPointF(160, com.y()), com});
        break;
    }
    case P::PidFeedback: {
        DrawDrive(p, {QStringLiteral("+24V"), QStringLiteral("AI2"), QStringLiteral("GND")});
        const QPointF supply = TerminalPoint(0), in = TerminalPoint(1);
        // The transmitter box spans from 10 above the +24V row to below the AI2 row. Its plus side
        // is wired to +24V and its minus side to AI2.
        const QRectF sensor(60, supply.y() - 10, 110, 64);
        DrawDevice(p, sensor, QStringLiteral("Transmitter\n4-20 mA"));
        Caption(p, QRectF(sensor.right() + 2, supply.y() - 16, 16, 14), QStringLiteral("+"));
        Caption(p, QRectF(sensor.right() + 2, in.y() - 16, 16, 14), QStringLiteral("-"));
        Wire(p, {QPointF(sensor.right(), supply.y()), supply});
        Wire(p, {QPointF(sensor.right(), in.y()), in});
        Caption(p, QRectF(40, sensor.bottom() + 20, 260, 36), QStringLiteral("Feedback: pressure, flow, level ..."));
        break;
    }
    }
    p.restore();
}

// The minimum size is three quarters of the canvas, int(360) x int(202.5) = 360 x 202. The view
// expands to take any spare space the page layout offers.
TTerminalPictureView::TTerminalPictureView(TTerminalPicture picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setMinimumSize(int(CanvasWidth * 0.75), int(CanvasHeight * 0.75));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Returns the canvas size, at which the picture draws at scale 1.
QSize TTerminalPictureView::sizeHint() const
{
    return {int(CanvasWidth), int(CanvasHeight)};
}

// Paints over the whole widget rectangle; PaintTerminalPicture scales and centres the picture
// inside it.
void TTerminalPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintTerminalPicture(painter, QRectF(rect()), m_picture);
}

// --- Window ----------------------------------------------------------------------------

TTerminalConnections::TTerminalConnections(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TerminalConnections"));
    setWindowTitle(QStringLiteral("Run/Stop and Reference Selections"));

    auto *choices = new QGroupBox(QStringLiteral("Control Source"), this);
    auto *choiceLayout = new QVBoxLayout(choices);
    // The button group makes the radio buttons exclusive, so ticking one unticks the others.
    auto *exclusive = new QButtonGroup(choices);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QList<TTerminalPage> &pages = TerminalPages();
    // Creates the radio button and the stacked page for each table entry in the same pass. The tag
    // passed to ShowPage is therefore both the button's position and the page's index in Pages.
    for (int tag = 0; tag < pages.size(); ++tag) {
        const TTerminalPage &def = pages[tag];
        auto *button = new QRadioButton(QString::fromLatin1(def.caption), choices);
        // The tag is also stored as a property on the button, matching the Buttons comment in the
        // header.
        button->setProperty("tag", tag);
        button->setVisible(def.visible);
        exclusive->addButton(button);
        choiceLayout->addWidget(button);
        // Only the button being ticked shows its page; the untick signal from the previous button
        // is ignored.
        connect(button, &QRadioButton::toggled, this, [this, tag](bool on) {
            if (on)
                ShowPage(tag);
        });
        Buttons.append(button);

        auto *page = new QWidget(Pages);
        page->setObjectName(QString::fromLatin1(def.pageName));
        auto *pageLayout = new QVBoxLayout(page);
        auto *title = new QLabel(QString::fromLatin1(def.pageName), page);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        pageLayout->addWidget(title);
        // The picture view gets stretch 1, so it takes the page's spare height while the title and
        // settings text keep their natural size.
        pageLayout->addWidget(new TTerminalPictureView(def.picture, page), 1);
        QStringList lines;
        for (const char *line : def.lines)
            lines << QString::fromLatin1(line);
        auto *text = new QLabel(lines.join(QLatin1Char('\n')), page);
        text->setObjectName(QStringLiteral("Settings"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The RS485 pages list example requests byte by byte; a fixed-width font keeps their
        // columns aligned.
        if (def.picture == TTerminalPicture::Rs485Reference || def.picture == TTerminalPicture::Rs485Run)
            text->setFont(fixed);
        text->setWordWrap(true);
        pageLayout->addWidget(text);
        Pages->addWidget(page);
    }
    choiceLayout->addStretch();

    PrintPage = NewButton(this, QStringLiteral("&Print Page"), QStringLiteral("Print this page"));
    HelpButton = NewButton(this, QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    CloseButton = NewButton(this, QStringLiteral("&Close"));
    // With auto-default off, focusing one of these buttons does not make it the dialog's default
    // button, so Enter does not print, open help or close.
    for (QPushButton *b : {PrintPage, HelpButton, CloseButton})
        b->setAutoDefault(false);
    // The button bar is a widget of its own because PrintPageClick passes it to PrintForm along
    // with the dialog.
    ButtonBar = new QWidget(this);
    auto *buttons = ButtonRow({PrintPage, HelpButton, CloseButton});
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonBar->setLayout(buttons);

    auto *row = new QHBoxLayout;
    row->addWidget(choices);
    row->addWidget(Pages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(ButtonBar);

    connect(PrintPage, &QPushButton::clicked, this, &TTerminalConnections::PrintPageClick);
    connect(HelpButton, &QPushButton::clicked, this, &TTerminalConnections::HelpClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    Buttons.first()->setChecked(true);
    ShowPage(0);
    // The dialog opens at no less than 900 x 520, and larger if the layout's size hint asks for
    // more.
    resize(sizeHint().expandedTo(QSize(900, 520)));
}

// Out-of-range tags, including negative ones, are ignored and leave the current page unchanged.
void TTerminalConnections::ShowPage(int tag)
{
    if (tag >= 0 && tag < Pages->count())
        Pages->setCurrentIndex(tag);
}

// Prints the dialog through the shared print helper and passes the button bar with it.
void TTerminalConnections::PrintPageClick() { PrintForm(this, ButtonBar); }

void TTerminalConnections::HelpClick() { ShowHelpTopic(QStringLiteral("TerminalSetupp")); }
