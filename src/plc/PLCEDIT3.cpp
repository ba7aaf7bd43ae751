/*
 * A dialog for choosing a contact's number and symbol, with the choice held in a TInputSelection
 * (m_selection). Each time it is shown, FormShow prepares the selection and then fills the type
 * label, one of the two contact pictures, the number list and the symbol edit from it. While this
 * refill runs, m_showing keeps the combo's change handler from writing back. After that, picking a
 * number moves the selection's position and reloads its symbol, and typing stores the symbol.
 * Select calls select() and accepts; Cancel only rejects. Two helpers build a cut-out contact
 * picture and the green-on-black two-digit display shared with other dialogs.
 */
#include "PLCEDIT3.h"

#include "PlcPictures.h"
#include "PlcSymbolEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The shared instance; the editor window creates it on first use and clears it in its destructor
// when it is the parent.
TPLCFORM3 *PLCFORM3 = nullptr;

QPixmap PlcPicturePixmap(Plc::Picture picture, uint8_t shapeCode)
{
    // The whole cell is painted on a transparent background, so only the drawn lines show over the
    // dialog once the band is cut out.
    QPixmap pixmap(PlcCellWidth, PlcCellHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawPlcPicture(painter, pixmap.rect(), picture, shapeCode);
    return pixmap.copy(0, 20, PlcCellWidth, 50); // the wire's band, without the text rows
}

QLCDNumber *NewPlcNumberDisplay(QWidget *parent, const QString &name, const QSize &size)
{
    // Two digits: a value needing three or more overflows the display.
    auto *display = new QLCDNumber(2, parent);
    display->setObjectName(name);
    display->setSegmentStyle(QLCDNumber::Flat);
    display->setFixedSize(size);
    // Without background filling, the black Window colour set below would not be painted behind
    // the segments.
    display->setAutoFillBackground(true);
    QPalette lcd = display->palette();
    lcd.setColor(QPalette::Window, Qt::black);
    lcd.setColor(QPalette::WindowText, QColor(0, 255, 0));
    display->setPalette(lcd);
    return display;
}

TPLCFORM3::TPLCFORM3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLCFORM3"));
    setWindowTitle(QStringLiteral("Input Selection"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // One size for every kind: the type text has a row of its own, so the longest fits.
    setFixedSize(344, 282);

    auto *layout = new QVBoxLayout(this);
    auto *panel = new QGroupBox(QStringLiteral("Select Contact Number"), this);
    auto *grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("FunctionType"), panel), 0, 0);
    TypeLabel = new QLabel(panel);
    TypeLabel->setObjectName(QStringLiteral("TypeLabel"));
    QFont bold = TypeLabel->font();
    bold.setBold(true);
    TypeLabel->setFont(bold);
    grid->addWidget(TypeLabel, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Select input"), panel), 1, 0);
    ContactSelect = new QComboBox(panel);
    ContactSelect->setObjectName(QStringLiteral("ContactSelect"));
    ContactSelect->setToolTip(QStringLiteral("Select contact number"));
    grid->addWidget(ContactSelect, 1, 1);
    auto *typeBox = new QGroupBox(QStringLiteral(" Contact Type "), panel);
    auto *typeLayout = new QHBoxLayout(typeBox);
    Contact_Open = new QLabel(typeBox);
    Contact_Open->setPixmap(PlcPicturePixmap(Plc::Picture::ContactOpen));
    Contact_Closed = new QLabel(typeBox);
    Contact_Closed->setPixmap(PlcPicturePixmap(Plc::Picture::ContactClosed));
    typeLayout->addWidget(Contact_Open);
    typeLayout->addWidget(Contact_Closed);
    grid->addWidget(typeBox, 1, 2, 2, 1);
    grid->setRowStretch(2, 1);
    layout->addWidget(panel);

    auto *symbolRow = new QHBoxLayout;
    symbolRow->addWidget(new QLabel(QStringLiteral("Symbol:"), this));
    Symbol = new QLineEdit(this);
    Symbol->setObjectName(QStringLiteral("Symbol"));
    LimitToFileSymbols(Symbol);
    symbolRow->addWidget(Symbol);
    layout->addLayout(symbolRow);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    F3OK = new QPushButton(QStringLiteral("&Select"), this);
    F3OK->setToolTip(QStringLiteral("Select and close window"));
    F3OK->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtn1->setToolTip(QStringLiteral("Select and close window"));
    buttons->addWidget(F3OK);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    // FormShow's clear() emits -1 and addItems() into the empty list emits 0; without the
    // m_showing check these would reach setPosition and overwrite the selection's position before
    // FormShow reads it.
    connect(ContactSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing)
            return;
        m_selection.setPosition(index);
        Symbol->setText(m_selection.symbol());
    });
    // textEdited, unlike textChanged, fires only on typing, so the setText calls in FormShow and
    // the combo handler do not echo back into the selection.
    connect(Symbol, &QLineEdit::textEdited, this, [this](const QString &text) { m_selection.setSymbol(text); });
    connect(F3OK, &QPushButton::clicked, this, &TPLCFORM3::F3OKClick);
    // Cancel closes without calling select(), so the selection's select() runs only through
    // Select.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TPLCFORM3::showEvent(QShowEvent *event)
{
    // FormShow runs before the base handler, so the widgets are filled before the dialog appears.
    FormShow();
    QDialog::showEvent(event);
}

void TPLCFORM3::FormShow()
{
    m_showing = true;
    // show() runs before any of the values below is read, so all of them come from the same
    // prepared state.
    m_selection.show();
    TypeLabel->setText(m_selection.typeText());
    // Exactly one of the two pictures is visible, chosen by closed().
    Contact_Open->setVisible(!m_selection.closed());
    Contact_Closed->setVisible(m_selection.closed());
    ContactSelect->clear();
    ContactSelect->addItems(m_selection.numbers());
    ContactSelect->setCurrentIndex(m_selection.position());
    Symbol->setText(m_selection.symbol());
    m_showing = false;
    ContactSelect->setFocus();
}

void TPLCFORM3::F3OKClick()
{
    // select() runs before accept(), so it is done by the time the caller's exec() returns.
    m_selection.select();
    accept();
}
