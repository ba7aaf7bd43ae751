/*
 * Builds the "Add/Edit Contact Type" dialog in three steps (the logic type with pictures, nine
 * contact-type radio buttons, and a number list with a counter and arrows), plus a symbol field
 * and Select, Cancel and Help. Each control's signal passes the user's action to the
 * TContactTypeChoice member and then calls showChoice, which copies the whole choice back into
 * every control. m_showing is set while showChoice writes, so the list's index changes during that
 * write are not fed back into the choice. Showing runs the choice's show first; Select and Cancel
 * call its select or cancel before closing.
 */
#include "PLCEDIT.h"

#include "Menu2.h"
#include "PLCEDIT3.h"
#include "PlcSymbolEdit.h"
#include "ZorUiHelper.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using Plc::TContactTypeChoice;

TPLCEDITFORM *PLCEDITFORM = nullptr;

namespace {

// The box's title reads "Step: title". Because child widgets take the box's bold font, every
// control placed inside sets its own font back to normal weight.
QGroupBox *Step(const QString &step, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(step + QStringLiteral(": ") + title, parent);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

} // namespace

TPLCEDITFORM::TPLCEDITFORM(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLCEDITFORM"));
    setWindowTitle(QStringLiteral("Add/Edit Contact Type"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(681, 439);

    auto *layout = new QHBoxLayout(this);
    auto *steps = new QVBoxLayout;
    layout->addLayout(steps, 3);

    // Step 1: the logic type, each with its picture.
    auto *step1 = Step(QStringLiteral("Step 1"), QStringLiteral("Select Logic Type"), this);
    auto *logicLayout = new QHBoxLayout(step1);
    // Each entry names the member that receives the button, its caption, its picture and the shape
    // passed to the picture: 0 for the two contacts, the horizontal shape for the connection.
    const struct {
        QRadioButton **button;
        const char *caption;
        Plc::Picture picture;
        uint8_t shape;
    } logics[] = {{&LOGIC_TYPE1, "Normally Open", Plc::Picture::ContactOpen, 0},
                  {&LOGIC_TYPE2, "Normally Closed", Plc::Picture::ContactClosed, 0},
                  {&LOGIC_TYPE3, "Connection", Plc::Picture::Shape, Plc::Shape::Horizontal}};
    // The group lets only one logic button be checked; it is parented to the dialog and lives as
    // long as it.
    auto *logicGroup = new QButtonGroup(this);
    for (const auto &logic : logics) {
        auto *column = new QVBoxLayout;
        auto *picture = new QLabel(step1);
        picture->setPixmap(PlcPicturePixmap(logic.picture, logic.shape));
        picture->setAlignment(Qt::AlignCenter);
        *logic.button = new QRadioButton(QString::fromLatin1(logic.caption), step1);
        QFont plain = (*logic.button)->font();
        plain.setBold(false);
        (*logic.button)->setFont(plain);
        logicGroup->addButton(*logic.button);
        column->addWidget(picture);
        column->addWidget(*logic.button, 0, Qt::AlignHCenter);
        logicLayout->addLayout(column);
    }
    steps->addWidget(step1);

    // Step 2: the contact type.
    auto *step2 = Step(QStringLiteral("Step 2"), QStringLiteral("Select Contact Type"), this);
    auto *typeLayout = new QGridLayout(step2);
    auto *typeGroup = new QButtonGroup(this);
    // The caption list must hold at least as many entries as C (nine), since at() is called with
    // every index up to 8.
    const QStringList captions = TContactTypeChoice::typeCaptions();
    for (int i = 0; i < int(C.size()); ++i) {
        C[size_t(i)] = new QRadioButton(captions.at(i), step2);
        // Object names are the index padded to three digits, e.g. 4 becomes "C004".
        C[size_t(i)]->setObjectName(QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')));
        QFont plain = C[size_t(i)]->font();
        plain.setBold(false);
        C[size_t(i)]->setFont(plain);
        // The button's id is its index, so idClicked hands the type number straight to setType.
        typeGroup->addButton(C[size_t(i)], i);
        // Row i % 3, column i / 3 fills the grid column by column; e.g. index 5 lands at row 2,
        // column 1, and nine buttons form a three-by-three grid.
        typeLayout->addWidget(C[size_t(i)], i % 3, i / 3);
    }
    steps->addWidget(step2);

    // Step 3: the number.
    auto *step3 = Step(QStringLiteral("Step 3"), QStringLiteral("Select Contact Number"), this);
    auto *numberLayout = new QHBoxLayout(step3);
    ContactSelect = new QComboBox(step3);
    ContactSelect->setObjectName(QStringLiteral("ContactSelect"));
    ContactSelect->setToolTip(QStringLiteral("Select Contact Number"));
    ContactSelect->setMinimumWidth(80);
    QFont plain = ContactSelect->font();
    plain.setBold(false);
    ContactSelect->setFont(plain);
    // The number changes by mouse, arrow keys or the buttons; typed characters are dropped.
    DropTypedCharacters(ContactSelect);
    FlagCountCaption = new QLabel(QStringLiteral("Contact selected:"), step3);
    FlagCountCaption->setFont(plain);
    FlagCount = NewPlcNumberDisplay(step3, QStringLiteral("FlagCount"), QSize(56, 36));
    UpButton = new QToolButton(step3);
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setToolTip(QStringLiteral("Up"));
    DownButton = new QToolButton(step3);
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setToolTip(QStringLiteral("Down"));
    numberLayout->addWidget(ContactSelect);
    numberLayout->addSpacing(16);
    numberLayout->addWidget(FlagCountCaption);
    numberLayout->addWidget(FlagCount);
    numberLayout->addWidget(UpButton);
    numberLayout->addWidget(DownButton);
    numberLayout->addStretch();
    steps->addWidget(step3);

    // Beside the steps: the symbol and the buttons.
    auto *side = new QVBoxLayout;
    layout->addLayout(side, 2);
    side->addWidget(new QLabel(QStringLiteral("Symbol:"), this));
    Symbol = new QLineEdit(this);
    Symbol->setObjectName(QStringLiteral("Symbol"));
    LimitToFileSymbols(Symbol);
    side->addWidget(Symbol);
    auto *note = new QLabel(QStringLiteral("Click Select button after Step 3 has been completed."), this);
    note->setWordWrap(true);
    side->addSpacing(12);
    side->addWidget(note);
    side->addStretch();
    F3OK = new QPushButton(QStringLiteral("&Select"), this);
    F3OK->setToolTip(QStringLiteral("Select and close window"));
    // As default button, Select is triggered by Enter.
    F3OK->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setToolTip(QStringLiteral("Cancel selection"));
    SetEscapeButton(CancelButton);
    CellHelp = new QPushButton(QStringLiteral("&Help"), this);
    CellHelp->setToolTip(QStringLiteral("Get Help!"));
    side->addWidget(F3OK);
    side->addWidget(CancelButton);
    side->addWidget(CellHelp);

    // After each logic change showChoice re-reads every enabled flag and the number list, so
    // whatever the choice makes depend on the logic shows up at once.
    connect(LOGIC_TYPE1, &QRadioButton::clicked, this, [this] {
        m_choice.setLogic(TContactTypeChoice::NormallyOpen);
        showChoice();
    });
    connect(LOGIC_TYPE2, &QRadioButton::clicked, this, [this] {
        m_choice.setLogic(TContactTypeChoice::NormallyClosed);
        showChoice();
    });
    connect(LOGIC_TYPE3, &QRadioButton::clicked, this, [this] {
        m_choice.setLogic(TContactTypeChoice::Connection);
        showChoice();
    });
    connect(typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_choice.setType(id);
        showChoice();
    });
    // The list also reports index changes when showChoice refills it (clear() drops the index to
    // -1) or sets its position; m_showing discards those, so only the user's picks reach
    // setPosition.
    connect(ContactSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing)
            return;
        m_choice.setPosition(index);
        showChoice();
    });
    connect(UpButton, &QToolButton::clicked, this, [this] {
        m_choice.up();
        showChoice();
    });
    connect(DownButton, &QToolButton::clicked, this, [this] {
        m_choice.down();
        showChoice();
    });
    // textEdited fires only for typing, not for setText in showChoice, so no redraw is needed or
    // looped back here.
    connect(Symbol, &QLineEdit::textEdited, this, [this](const QString &text) { m_choice.setSymbol(text); });
    connect(F3OK, &QPushButton::clicked, this, &TPLCEDITFORM::F3OKClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPLCEDITFORM::CancelButtonClick);
    // Help is asked of the main form only when one exists.
    connect(CellHelp, &QPushButton::clicked, this, [] {
        if (MainForm)
            MainForm->GetHelp(QStringLiteral("PLCFunction"));
    });
}

void TPLCEDITFORM::showEvent(QShowEvent *event)
{
    // The controls are filled from the choice before the base class handles the show, so the
    // dialog appears already showing the choice.
    FormShow();
    QDialog::showEvent(event);
}

void TPLCEDITFORM::FormShow()
{
    // The choice prepares itself for this showing before its state is copied into the controls.
    m_choice.show();
    showChoice();
}

void TPLCEDITFORM::showChoice()
{
    // Set until the end of this method; the number list's handler ignores its signals while it is
    // true.
    m_showing = true;
    LOGIC_TYPE1->setChecked(m_choice.logic() == TContactTypeChoice::NormallyOpen);
    LOGIC_TYPE2->setChecked(m_choice.logic() == TContactTypeChoice::NormallyClosed);
    LOGIC_TYPE3->setChecked(m_choice.logic() == TContactTypeChoice::Connection);
    // C[0] has its own enabled flag; the other eight types share one.
    C[0]->setEnabled(m_choice.noneEnabled());
    for (size_t i = 1; i < C.size(); ++i)
        C[i]->setEnabled(m_choice.typesEnabled());
    // type() is used as an index into C, so it must lie between 0 and 8.
    C[size_t(m_choice.type())]->setChecked(true);
    // The list is rebuilt only when its length or first entry differs from the choice's numbers;
    // otherwise the same items are kept and only the position is set. A list of equal length whose
    // first entry differs is still rebuilt.
    if (ContactSelect->count() != m_choice.numbers().size() ||
        (ContactSelect->count() > 0 && ContactSelect->itemText(0) != m_choice.numbers().first())) {
        ContactSelect->clear();
        ContactSelect->addItems(m_choice.numbers());
    }
    // The position is set after any rebuild, since clearing the list leaves no current index.
    ContactSelect->setCurrentIndex(m_choice.position());
    ContactSelect->setEnabled(m_choice.numbersEnabled());
    FlagCountCaption->setVisible(m_choice.counterVisible());
    FlagCount->setVisible(m_choice.counterVisible());
    UpButton->setVisible(m_choice.counterVisible());
    DownButton->setVisible(m_choice.counterVisible());
    FlagCount->display(m_choice.counter());
    Symbol->setEnabled(m_choice.symbolEnabled());
    // The text is replaced only when it differs, so a redraw does not move the cursor of a symbol
    // the user is typing.
    if (Symbol->text() != m_choice.symbol())
        Symbol->setText(m_choice.symbol());
    m_showing = false;
}

void TPLCEDITFORM::F3OKClick()
{
    // The choice is selected before the dialog is accepted, so whoever reads the result after exec
    // finds the selection already made.
    m_choice.select();
    accept();
}

void TPLCEDITFORM::CancelButtonClick()
{
    // The choice is cancelled before the rejection is reported.
    m_choice.cancel();
    reject();
}
