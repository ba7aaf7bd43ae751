/*
 * Converts between stored colour values and screen colours, draws the clickable colour square and
 * sends every colour choice through one question that can be replaced. AskColor asks the installed
 * ColorQuestion when one is set, and otherwise opens the standard colour dialog. SetColorQuestion
 * swaps the question held in a function-local static. TSigColor builds six labelled squares whose
 * presses go through AskColor. It moves the colours in and out as stored values through
 * setColours() and colours().
 */
#include "OscSig.h"

#include "TrendData.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
ColorQuestion &Question()
{
    // Built on first use. It starts empty, and an empty std::function means no test answer is
    // installed, so AskColor falls back to the dialog.
    static ColorQuestion question;
    return question;
}
} // namespace

QColor ColourOfValue(int colour)
{
    return QColor::fromRgb(ColourValueToRgb(colour));
}

int ValueOfColour(const QColor &color)
{
    // Red goes in the low byte. For example red 0x12, green 0x34, blue 0x56 gives 0x563412, the
    // 0x00BBGGRR layout; alpha is dropped.
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

TColorSquare::TColorSquare(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(16, 14);
}

void TColorSquare::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TColorSquare::setOutlineShown(bool shown)
{
    if (shown == m_outline)
        return;
    m_outline = shown;
    update();
}

void TColorSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill is inset, and the outline is drawn on the edges of that same rectangle, so it stays
    // inside the widget.
    const QRect square = rect().adjusted(1, 1, -2, -2);
    // A disabled square shows its colour lightened to 150%, so the stored colour itself is not
    // changed.
    painter.fillRect(square, isEnabled() ? m_color : m_color.lighter(150));
    if (m_outline) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawRect(square);
    }
}

void TColorSquare::mousePressEvent(QMouseEvent *event)
{
    // Any button is reported, and the receiver decides what to do with it; TSigColor ignores which
    // button it was.
    Q_EMIT pressed(event->button());
}

std::optional<QColor> AskColor(QWidget *parent, const QColor &initial)
{
    // An installed question answers in place of the dialog, and that includes a nullopt for a
    // cancel.
    if (Question())
        return Question()(parent, initial);
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour when cancelled, and this turns it into nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

ColorQuestion SetColorQuestion(ColorQuestion question)
{
    // The new question goes in and the old one is left in the parameter, which is returned so that
    // a caller can put it back.
    std::swap(Question(), question);
    return question;
}

TSigColor::TSigColor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Signal Colors"));
    auto *grid = new QGridLayout;
    for (int k = 0; k < 6; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("Signal %1:").arg(k + 1), this), k, 0);
        TColorSquare *square = Squares[size_t(k)] = new TColorSquare(this);
        square->setMinimumSize(40, 18);
        grid->addWidget(square, k, 1);
        // Any press asks, starting from the square's current colour; a cancel leaves the square
        // unchanged.
        connect(square, &TColorSquare::pressed, this, [this, square](Qt::MouseButton) {
            if (const std::optional<QColor> chosen = AskColor(this, square->color()))
                square->setColor(*chosen);
        });
    }
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

std::array<int, 6> TSigColor::colours() const
{
    std::array<int, 6> colours{};
    // The order of the values follows the squares from top to bottom, so index k is "Signal k+1".
    for (size_t k = 0; k < colours.size(); ++k)
        colours[k] = ValueOfColour(Squares[k]->color());
    return colours;
}

void TSigColor::setColours(const std::array<int, 6> &colours)
{
    for (size_t k = 0; k < colours.size(); ++k)
        Squares[k]->setColor(ColourOfValue(colours[k]));
}
