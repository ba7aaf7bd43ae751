// The controls of the coil and function-block dialog's eight pages.

#include "PLCEDIT2.h"

#include "PLCEDIT3.h"
#include "PlcElements.h"
#include "PlcSymbolEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Plc;

namespace {

// The frame's part of each page, in page order.
struct KindTexts {
    // Bold text beside the element picture and letter at the top of the page's left column.
    const char *caption;
    // Unwrapped line placed directly under the page head.
    const char *instruction;
    // Shown wrapped and in grey under the number row; only the output coil entry leaves it null,
    // so only that page has no help line.
    const char *help;       // nullptr: no line
    // Becomes the tooltip of the kind's number list.
    const char *listHint;
    // Title of the availability lamp group; buildPage also measures every one of these to fix the
    // width of the left column.
    const char *lampGroup;
    // Read only when BlockKindOf gives a block, to label the red all-used lamp; the two coil
    // entries hold null and are never read.
    const char *allUsed;    // nullptr: coils have no all-used lamp
};
// Indexed by int(OutputKind) in buildPage, so the order of the entries must follow the order of
// the kinds and pages: output coil, internal coil, then the six function blocks.
const KindTexts Texts[OutputKindCount] = {
    {"Output Coil:", "Select Output Coil to use.", nullptr, "Select coil", " Available Output Coils ", nullptr},
    {"Internal Coil:", "Select Internal Coil to use.",
     "Use drop down box or up down buttons to select which internal coil to use.", "Select monitor flag",
     " Available Internal/Auxiliary Coils", nullptr},
    {"Timer:", "Select Timer to use.", "Use drop down box or up down buttons to select which timer to use.",
     "Select timer", " Available Timers ", "No Timers available"},
    {"Counter:", "Select Counter to use.", "Use drop down box or up down buttons to select which counter to use.",
     "Select counter", " Available Counters", "No Counters available"},
    {"Comparator", "Select Comparator to use.",
     "Use drop down box or up down buttons to select which comparator to use.", "Select comparator",
     " Available Analog Comparators", "No Compare blocks available"},
    {"Operation:", "Select Operation to use.",
     "Use drop down box or up down buttons to select which operation function to use.",
     "Select operation instruction", " Available Operation Instructions ", "No Operation blocks available"},
    {"Add/Subtract:", "Select Add/Subtract to use.",
     "Use drop down box or up down buttons to select which operation function to use.",
     "Select add/subtract instruction", " Available Add / Subtract Instructions ",
     "No Add/Subtract blocks available"},
    {"Multiply/Divide:", "Select Multiply/Divide to use.",
     "Use drop down box or up down buttons to select which operation function to use.",
     "Select multiply/divide instruction", " Available Multiply / Divide Instructions ",
     "No Multiply/Divide blocks available"},
};

// Colour of every availability lamp and of the output coil's "Active/Closed" lamp.
const QColor LampGreen(0, 220, 0);
// Number lists are rebuilt between "-" and up to 15 entries: a fixed width keeps rows still.
constexpr int NumberListWidth = 58;
// Colour of the all-used lamp that only the six block pages get.
const QColor LampRed(235, 0, 0);

// Word wrap is off unless asked for, so single-line captions keep their natural width in the row
// layouts.
QLabel *Label(const QString &text, QWidget *parent, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    return label;
}

// Every list goes through here: the object name identifies it, the items are fixed at creation, an
// empty hint gives an empty tooltip, and AdjustToContents lets the width follow the longest item
// unless a caller fixes it afterwards.
QComboBox *List(QWidget *parent, const QString &name, const QStringList &items, const QString &hint = {})
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setToolTip(hint);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    MakeListOnly(list);
    return list;
}

// Value fields are right aligned and fixed at 80 pixels by default, so the columns of the timer
// grid and the compare limits line up.
QLineEdit *Field(QWidget *parent, const QString &name, const QString &hint = {}, int width = 80)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setToolTip(hint);
    field->setFixedWidth(width);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// Same as Field but passed through MakeLiveField; these are the current-value fields that the
// status display writes while the dialog is open.
QLineEdit *LiveValueField(QWidget *parent, const QString &name)
{
    QLineEdit *field = Field(parent, name);
    MakeLiveField(field);
    return field;
}

QGroupBox *Group(const QString &title, QWidget *parent)
{
    return new QGroupBox(title, parent);
}

// Italic wrapped text; contactRow puts one of these under each contact list to say what the
// contact does when active.
QLabel *Note(const QString &text, QWidget *parent)
{
    QLabel *label = Label(text, parent, true);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// The legend of the drive signals an operand can name.
QLabel *SignalLegend(QWidget *parent)
{
    // SignalLegendLines are joined one per line into a single framed label. It is disabled so it
    // cannot take focus or input, and the style sheet sets its blue text.
    auto *legend = new QLabel(SignalLegendLines().join(u'\n'), parent);
    legend->setObjectName(QStringLiteral("SignalLegend"));
    legend->setFrameShape(QFrame::StyledPanel);
    legend->setMargin(6);
    legend->setStyleSheet(QStringLiteral("QLabel { color: #0000C8; }"));
    legend->setEnabled(false);
    return legend;
}

// The operator shown between two value groups of an arithmetic page: bold, 1.4 times the default
// point size, and centred.
QWidget *SignColumn(const QString &sign, QWidget *parent)
{
    auto *label = new QLabel(sign, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// --- The frame's part of a page ------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildPage(OutputKind kind, QWidget *options)
{
    // k indexes every per-kind table and array used here: Texts, the static name tables,
    // NumberSelect, SymbolEdit and Lamps.
    const int k = int(kind);
    const KindTexts &texts = Texts[k];
    const OutputElement &element = OutputElementOf(kind);
    // Empty for the two coil kinds; when it is set, it indexes the arrays sized by BlockKindCount,
    // not those sized by OutputKindCount.
    const auto block = BlockKindOf(kind);

    // Parented to OutputControl, so the tab widget must exist before any page is built; the object
    // name is "Page" followed by the element's letter.
    auto *page = new QWidget(OutputControl);
    page->setObjectName(QStringLiteral("Page") + QLatin1String(element.letter));
    auto *layout = new QHBoxLayout(page);
    auto *frame = new QWidget(page);
    // As wide as the widest caption of a lamp group, so that none is cut.
    int frameWidth = 232;
    // Loops over all eight captions, not only this page's, so every page's left column gets the
    // same width. Example: if the widest caption measures 250 pixels, the width is 282; if all are
    // narrower than 200, the 232 floor holds.
    for (const KindTexts &t : Texts)
        frameWidth = std::max(frameWidth, fontMetrics().horizontalAdvance(QLatin1String(t.lampGroup)) + 32);
    frame->setFixedWidth(frameWidth);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);

    auto *head = new QHBoxLayout;
    auto *picture = new QLabel(frame);
    // The page head shows the element's inactive picture, then its letter at 2.2 times the default
    // size, then the caption.
    picture->setPixmap(PlcPicturePixmap(element.inactive));
    auto *letter = Label(QString::fromLatin1(element.letter), frame);
    QFont big = letter->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.2);
    letter->setFont(big);
    auto *caption = Label(QString::fromLatin1(texts.caption), frame);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    head->addWidget(picture);
    head->addWidget(letter);
    head->addSpacing(6);
    // Stretch 1 gives the caption the width left over after the picture and the letter.
    head->addWidget(caption, 1);
    column->addLayout(head);
    column->addWidget(Label(QString::fromLatin1(texts.instruction), frame));

    // Object names of the number lists, in page order; the position in the table must match
    // int(OutputKind) like Texts.
    static const char *const listNames[OutputKindCount] = {"CoilSelect",      "FlagSelect",      "TimerSelect",
                                                           "CounterSelect",   "CompareASelect",  "OperationSelect",
                                                           "ASSelect",        "MDSelect"};
    // The output coil entry is null because that page gets no count display; the branch below
    // never reads it for the output coil.
    static const char *const countNames[OutputKindCount] = {nullptr,    "FlagCount", "TimerCount", "CounterCount",
                                                            "CMPACount", "OPRCount", "ASCount",    "MDCount"};
    auto *numberRow = new QHBoxLayout;
    // The list holds the items NumberItems builds for the kind's count of numbers; the minimum
    // width set next keeps a short list from shrinking.
    QComboBox *list = List(frame, QString::fromLatin1(listNames[k]), NumberItems(OutputNumbers(kind)),
                           QString::fromLatin1(texts.listHint));
    list->setMinimumWidth(64);
    NumberSelect[size_t(k)] = list;
    numberRow->addWidget(list);
    // The output coil page gets no up/down buttons and no count display, so its entries in
    // UpButton, DownButton and NumberCount stay nullptr; code that walks those arrays must skip
    // that kind.
    if (kind != OutputKind::OutputCoil) {
        auto *up = new QToolButton(frame);
        up->setArrowType(Qt::UpArrow);
        up->setToolTip(QStringLiteral("Up"));
        auto *down = new QToolButton(frame);
        down->setArrowType(Qt::DownArrow);
        down->setToolTip(QStringLiteral("Down"));
        UpButton[size_t(k)] = up;
        DownButton[size_t(k)] = down;
        // A 52 by 34 number display, pushed to the right end of the row by the stretch added
        // before it.
        QLCDNumber *count = NewPlcNumberDisplay(frame, QString::fromLatin1(countNames[k]), QSize(52, 34));
        NumberCount[size_t(k)] = count;
        numberRow->addWidget(up);
        numberRow->addWidget(down);
        numberRow->addStretch();
        numberRow->addWidget(count);
    } else {
        numberRow->addStretch();
    }
    column->addLayout(numberRow);
    // Only kinds with a help text get this grey wrapped line, which the palette colours grey.
    if (texts.help) {
        QLabel *help = Label(QString::fromLatin1(texts.help), frame, true);
        QPalette grey = help->palette();
        grey.setColor(QPalette::WindowText, QColor(90, 90, 90));
        help->setPalette(grey);
        column->addWidget(help);
    }
    // Block pages only: a red lamp, labelled with the kind's allUsed text, that shows when no
    // number of that kind is left.
    if (block) {
        auto *usedRow = new QHBoxLayout;
        auto *lamp = new TLedIndicator(LampRed, frame);
        // Indexed by int(*block), so the order must follow BlockKind: timer, counter, compare,
        // operation, add/subtract, multiply/divide.
        static const char *const usedNames[BlockKindCount] = {"TIMERS_USED", "COUNTERS_USED", "CMPA_USED",
                                                              "OPR_USED",    "AS_USED",       "MD_USED"};
        lamp->setObjectName(QString::fromLatin1(usedNames[int(*block)]));
        // Stored by BlockKind, unlike the other per-kind arrays, which are stored by OutputKind.
        AllUsedLamps[size_t(*block)] = lamp;
        usedRow->addWidget(lamp);
        usedRow->addWidget(Label(QString::fromLatin1(texts.allUsed), frame), 1);
        column->addLayout(usedRow);
    }
    // COIL_STATUS exists only on the output coil page; setCoilStatus drives this lamp.
    if (kind == OutputKind::OutputCoil) {
        auto *statusRow = new QHBoxLayout;
        COIL_STATUS = new TLedIndicator(LampGreen, frame);
        COIL_STATUS->setObjectName(QStringLiteral("COIL_STATUS"));
        statusRow->addWidget(COIL_STATUS);
        statusRow->addWidget(Label(QStringLiteral("Active/Closed"), frame), 1);
        column->addLayout(statusRow);
    }
    column->addSpacing(4);
    column->addWidget(Label(QStringLiteral("Symbol:"), frame));
    static const char *const symbolNames[OutputKindCount] = {
        "Coil_Symbol",      "Flag_Symbol",       "Timer_Symbol",        "Counter_Symbol",
        "Compare_A_Symbol", "Operation_Symbol",  "Add_Subtract_Symbol", "Mult_Div_Symbol"};
    // Each page keeps its own symbol edit in SymbolEdit[k], with input restricted by
    // LimitToFileSymbols.
    auto *symbol = new QLineEdit(frame);
    symbol->setObjectName(QString::fromLatin1(symbolNames[k]));
    LimitToFileSymbols(symbol);
    SymbolEdit[size_t(k)] = symbol;
    column->addWidget(symbol);

    // The availability lamps: lit while the number is free. Coils are never exclusive.
    auto *lamps = Group(QString::fromLatin1(texts.lampGroup), frame);
    auto *lampGrid = new QGridLayout(lamps);
    lampGrid->setHorizontalSpacing(4);
    lampGrid->setVerticalSpacing(3);
    // One lamp per number of the kind. Block lamps run 5 per row when a kind has more than 8
    // numbers, else 4 per row. Example: 15 numbers give 3 rows of 5; 8 numbers give 2 rows of 4.
    const int numbers = OutputNumbers(kind);
    const int perRow = numbers > 8 ? 5 : 4;
    for (int n = 1; n <= numbers; ++n) {
        auto *lamp = new TLedIndicator(LampGreen, lamps);
        // Output coil lamps are named R1, R2 and so on; every other kind uses its element letter
        // followed by the number, and the same name is the lamp's caption.
        const QString name = kind == OutputKind::OutputCoil ? QStringLiteral("R%1").arg(n)
                                                            : QLatin1String(element.letter) + QString::number(n);
        lamp->setObjectName(name);
        // Lamp n is stored at index n - 1 of Lamps[k].
        Lamps[size_t(k)] << lamp;
        auto *cellLayout = new QHBoxLayout;
        cellLayout->setSpacing(3);
        cellLayout->addWidget(lamp);
        QString text = name;
        // Output coil captions get " Coil #n" appended, and those lamps stand one per grid line.
        if (kind == OutputKind::OutputCoil)
            text += QStringLiteral("  Coil #%1").arg(n);
        cellLayout->addWidget(Label(text, lamps));
        cellLayout->addStretch();
        const int perLine = kind == OutputKind::OutputCoil ? 1 : perRow;
        // Grid cell comes from the 1-based number. Example: n = 7 with 5 per row lands at row 1,
        // column 1; output coil n = 3 lands at row 2, column 0.
        lampGrid->addLayout(cellLayout, (n - 1) / perLine, (n - 1) % perLine);
    }
    column->addWidget(lamps);
    column->addStretch();

    layout->addWidget(frame);
    // The options widget built by the caller takes all width beyond the fixed left column; adding
    // it to the layout reparents it to the page.
    layout->addWidget(options, 1);
    return page;
}

// --- Coils ---------------------------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildCoilOptions(OutputKind kind)
{
    // Created with the dialog as parent; buildPage's layout then reparents it into the page.
    auto *box = Group(QStringLiteral("Output Options"), this);
    auto *grid = new QGridLayout(box);
    // The same builder serves the output coil and the internal coil, filling Coil_Output or
    // Flag_Output.
    auto &buttons = kind == OutputKind::OutputCoil ? Coil_Output : Flag_Output;
    const QString prefix = kind == OutputKind::OutputCoil ? QStringLiteral("Coil_Output")
                                                          : QStringLiteral("Flag_Output");
    // Button i stands for modes[i] and is named with the suffix i + 1, so Coil_Output1 is Normal
    // and Coil_Output4 is Pulse; any code mapping buttons to CoilMode relies on this order.
    static constexpr CoilMode modes[4] = {CoilMode::Normal, CoilMode::Set, CoilMode::Reset, CoilMode::Pulse};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(CoilModeText(modes[i]), box);
        button->setObjectName(prefix + QString::number(i + 1));
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        buttons[size_t(i)] = button;
        // Each button takes even row 2i and its indented explanation takes row 2i + 1, filling
        // rows 0 to 7. The stretch on row 8 keeps them packed at the top.
        grid->addWidget(button, 2 * i, 0);
        QLabel *explanation = Label(CoilModeExplanation(modes[i]), box, true);
        explanation->setContentsMargins(22, 0, 0, 8);
        grid->addWidget(explanation, 2 * i + 1, 0);
    }
    // Normal is checked from the start; the four buttons share one parent, so Qt keeps them
    // mutually exclusive.
    buttons[0]->setChecked(true);
    grid->setRowStretch(8, 1);
    return box;
}

// --- Shared rows ---------------------------------------------------------------------------

TValueSourceRow TPLCEDITFORM2::sourceRow(QWidget *parent, const QString &prefix, QLineEdit *value,
                                         bool withPreset, QWidget **rowWidget)
{
    // Names by the prefix: TM_ON -> TM_ON_Preset, TM_ON_TMode1A/B; the number list is named
    // by the caller.
    TValueSourceRow row;
    // The caller receives this widget through rowWidget and must lay it out itself; it holds the
    // source list, the number list and the on/off phase group.
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // The items depend on withPreset, so a row without a constant value is not offered the preset
    // entry.
    row.source = List(widget, prefix + QStringLiteral("_Preset"), ValueSourceTexts(withPreset),
                      QStringLiteral("Select preset selection"));
    // Starts with only "-"; it is filled elsewhere for whichever source is chosen.
    row.number = List(widget, prefix + QStringLiteral("_Preset_Signal"), {QStringLiteral("-")},
                      QStringLiteral("Select preset selection number"));
    row.number->setFixedWidth(NumberListWidth);
    // The two phase buttons share this group box, so Qt keeps them exclusive; phaseOn, labelled
    // TimerPhaseText(false), starts checked.
    auto *phase = Group(QStringLiteral("Timer Mode"), widget);
    auto *phaseLayout = new QHBoxLayout(phase);
    phaseLayout->setContentsMargins(6, 2, 6, 2);
    row.phaseOn = new QRadioButton(TimerPhaseText(false), phase);
    row.phaseOn->setObjectName(prefix + QStringLiteral("_TMode1A"));
    row.phaseOff = new QRadioButton(TimerPhaseText(true), phase);
    row.phaseOff->setObjectName(prefix + QStringLiteral("_TMode1B"));
    row.phaseOn->setChecked(true);
    phaseLayout->addWidget(row.phaseOn);
    phaseLayout->addWidget(row.phaseOff);
    layout->addWidget(row.source);
    layout->addWidget(row.number);
    layout->addWidget(phase);
    layout->addStretch();
    // The row only points at the caller's value field; it does not create that field or lay it
    // out.
    row.value = value;
    // Rows without a preset start at source position 0 and carry no value field. The compare
    // signal row is built this way.
    if (!withPreset) {
        SelectListPosition(row.source, 0);
        row.value = nullptr;
    }
    // rowWidget may be null, unlike box in contactRow, which is written unconditionally.
    if (rowWidget)
        *rowWidget = widget;
    return row;
}

TContactRow TPLCEDITFORM2::contactRow(QWidget *parent, const QString &selectionName, const QString &numberName,
                                      const QString &hint, QGroupBox **box, const QString &title,
                                      const QString &note)
{
    TContactRow row;
    auto *group = Group(title, parent);
    auto *layout = new QGridLayout(group);
    // Every contact row offers the same ContactEntryCount entries, in the order of
    // ContactEntryText's index.
    QStringList entries;
    for (int i = 0; i < ContactEntryCount; ++i)
        entries << ContactEntryText(i);
    row.selection = List(group, selectionName, entries, hint);
    // The number list gets the same tooltip as the selection list; callers may override it
    // afterwards.
    row.number = List(group, numberName, {QStringLiteral("-")}, hint);
    row.number->setFixedWidth(NumberListWidth);
    layout->addWidget(Label(QStringLiteral("Contact:"), group), 0, 0);
    layout->addWidget(row.selection, 0, 1);
    layout->addWidget(Label(QStringLiteral("#"), group), 0, 2);
    layout->addWidget(row.number, 0, 3);
    layout->setColumnStretch(4, 1);
    // The note spans columns 1 to 4 under the lists, and column 4's stretch keeps the lists at
    // their natural width.
    layout->addWidget(Note(note, group), 1, 1, 1, 4);
    *box = group;
    return row;
}

// --- Timer ---------------------------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildTimerOptions()
{
    // A plain wrapper, so the signal legend can sit under the options group instead of inside it.
    auto *options = new QWidget(this);
    auto *outer = new QVBoxLayout(options);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = Group(QStringLiteral("Timer Options"), options);
    auto *layout = new QVBoxLayout(box);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(Label(QStringLiteral("Mode:"), box));
    // Position 0 is selected here and TimeModeLabel starts with the text for mode 1, so the list
    // and its description agree before any cell is loaded.
    TimerMode = List(box, QStringLiteral("TimerMode"), NumberItems(TimerModes), QStringLiteral("Select timer mode"));
    SelectListPosition(TimerMode, 0);
    TimeModeLabel = Label(TimerModeDescription(1), box);
    TimeModeLabel->setObjectName(QStringLiteral("TimeModeLabel"));
    modeRow->addWidget(TimerMode);
    modeRow->addSpacing(8);
    modeRow->addWidget(TimeModeLabel, 1);
    layout->addLayout(modeRow);

    auto *columns = new QGridLayout;
    TIMER_ON_LABEL = Label(QStringLiteral("ON"), box);
    TIMER_OFF_LABEL = Label(QStringLiteral("OFF"), box);
    for (QLabel *heading : {TIMER_ON_LABEL, TIMER_OFF_LABEL}) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    // List position 0, 1 and 2 stand for tenths, seconds and minutes; both unit labels start with
    // the tenths unit to match position 0.
    const QStringList bases = {TimeBaseText(TimeBase::Tenths), TimeBaseText(TimeBase::Seconds),
                               TimeBaseText(TimeBase::Minutes)};
    TIMER_ON_TIMEBASE = List(box, QStringLiteral("TIMER_ON_TIMEBASE"), bases, QStringLiteral("Select time base"));
    TIMER_OFF_TIMEBASE = List(box, QStringLiteral("TIMER_OFF_TIMEBASE"), bases, QStringLiteral("Select time base"));
    SelectListPosition(TIMER_ON_TIMEBASE, 0);
    SelectListPosition(TIMER_OFF_TIMEBASE, 0);
    TIMER_ON_CURRENT_VALUE = LiveValueField(box, QStringLiteral("TIMER_ON_CURRENT_VALUE"));
    TIMER_OFF_CURRENT_VALUE = LiveValueField(box, QStringLiteral("TIMER_OFF_CURRENT_VALUE"));
    TIMER_ON_PRESET_VALUE = Field(box, QStringLiteral("TIMER_ON_PRESET_VALUE"), QStringLiteral("Enter preset value"));
    TIMER_OFF_PRESET_VALUE = Field(box, QStringLiteral("TIMER_OFF_PRESET_VALUE"), QStringLiteral("Enter preset value"));
    TIMER_ON_EXT2 = Label(TimeBaseUnitText(TimeBase::Tenths), box);
    TIMER_OFF_EXT2 = Label(TimeBaseUnitText(TimeBase::Tenths), box);
    // Grid columns: 0 holds the row captions, 1 and 2 the ON field and its unit, 3 is a 16-pixel
    // gap, 4 and 5 the OFF field and unit, and 6 takes the spare width.
    columns->addWidget(TIMER_ON_LABEL, 0, 1, 1, 2);
    columns->addWidget(TIMER_OFF_LABEL, 0, 4, 1, 2);
    columns->addWidget(Label(QStringLiteral("Time base:"), box), 1, 0);
    columns->addWidget(TIMER_ON_TIMEBASE, 1, 1, 1, 2);
    columns->addWidget(TIMER_OFF_TIMEBASE, 1, 4, 1, 2);
    columns->addWidget(Label(QStringLiteral("Current value:"), box), 2, 0);
    columns->addWidget(TIMER_ON_CURRENT_VALUE, 2, 1);
    columns->addWidget(TIMER_OFF_CURRENT_VALUE, 2, 4);
    columns->addWidget(Label(QStringLiteral("Preset value:"), box), 3, 0);
    columns->addWidget(TIMER_ON_PRESET_VALUE, 3, 1);
    columns->addWidget(TIMER_ON_EXT2, 3, 2);
    columns->addWidget(TIMER_OFF_PRESET_VALUE, 3, 4);
    columns->addWidget(TIMER_OFF_EXT2, 3, 5);
    columns->setColumnMinimumWidth(3, 16);
    columns->setColumnStretch(6, 1);
    layout->addLayout(columns);

    auto *timing = Group(QStringLiteral("Timing Selection"), box);
    auto *timingLayout = new QVBoxLayout(timing);
    QWidget *onRow = nullptr;
    // sourceRow would name this number list TM_ON_Preset_Signal, so it is renamed to the timer's
    // own name.
    TimerOn = sourceRow(timing, QStringLiteral("TM_ON"), TIMER_ON_PRESET_VALUE, true, &onRow);
    TimerOn.number->setObjectName(QStringLiteral("TMR_ON_PRESET_Signal"));
    // The whole OFF row, caption included, shows in mode 7 only.
    TimerOffRow = new QWidget(timing);
    QWidget *offRow = nullptr;
    // Built inside TimerOffRow, so hiding that one widget hides the OFF sources together with
    // their caption.
    TimerOff = sourceRow(TimerOffRow, QStringLiteral("TM_OFF"), TIMER_OFF_PRESET_VALUE, true, &offRow);
    TimerOff.number->setObjectName(QStringLiteral("TMR_OFF_PRESET_Signal"));
    // sourceRow creates exactly one QGroupBox, the phase group, so findChild returns it; only the
    // OFF phase group gets a name of its own.
    offRow->findChild<QGroupBox *>()->setObjectName(QStringLiteral("TimerModeOff1"));
    auto *onCaption = Label(QStringLiteral("ON"), timing);
    auto *offCaption = Label(QStringLiteral("OFF"), TimerOffRow);
    // Both captions get the width of the wider one, so the ON and OFF source rows start at the
    // same x position.
    const int captionWidth = std::max(onCaption->sizeHint().width(), offCaption->sizeHint().width());
    onCaption->setFixedWidth(captionWidth);
    offCaption->setFixedWidth(captionWidth);
    auto *onLayout = new QHBoxLayout;
    onLayout->addWidget(onCaption);
    onLayout->addWidget(onRow, 1);
    timingLayout->addLayout(onLayout);
    // This layout belongs to TimerOffRow itself, unlike the ON row, which is a bare layout inside
    // timingLayout.
    auto *offLayout = new QHBoxLayout(TimerOffRow);
    offLayout->setContentsMargins(0, 0, 0, 0);
    offLayout->addWidget(offCaption);
    offLayout->addWidget(offRow, 1);
    timingLayout->addWidget(TimerOffRow);
    layout->addWidget(timing);

    QGroupBox *reset = nullptr;
    TimerReset = contactRow(box, QStringLiteral("TIMER_RESET_SELECTION"), QStringLiteral("TIMER_RESET_INPUT"),
                            QStringLiteral("Select reset input"), &reset, QStringLiteral("Reset Selection"),
                            QStringLiteral("Reset when active"));
    layout->addWidget(reset);
    outer->addWidget(box);
    outer->addWidget(SignalLegend(options));
    outer->addStretch();
    return options;
}

// --- Counter -------------------------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildCounterOptions()
{
    auto *box = Group(QStringLiteral("Counter Options"), this);
    auto *layout = new QVBoxLayout(box);

    auto *modeBox = Group(QStringLiteral("Mode Selection"), box);
    auto *modeLayout = new QHBoxLayout(modeBox);
    // Starts at position 0, with the description of mode 1 beside it.
    Countermode = List(modeBox, QStringLiteral("Countermode"), NumberItems(CounterModes),
                       QStringLiteral("Select counter mode"));
    SelectListPosition(Countermode, 0);
    CounterModeLabel = Label(CounterModeDescription(1), modeBox, true);
    CounterModeLabel->setObjectName(QStringLiteral("CounterModeLabel"));
    // Keeps room for two lines, so a wrapped description fits without the box growing; the list is
    // aligned to the top beside it.
    CounterModeLabel->setMinimumHeight(CounterModeLabel->fontMetrics().lineSpacing() * 2);
    modeLayout->addWidget(Countermode, 0, Qt::AlignTop);
    modeLayout->addWidget(CounterModeLabel, 1);
    layout->addWidget(modeBox);

    auto *counter = Group(QStringLiteral("Counter"), box);
    auto *counterLayout = new QGridLayout(counter);
    COUNTER_CURRENT_VALUE = LiveValueField(counter, QStringLiteral("COUNTER_CURRENT_VALUE"));
    COUNTER_PRESET_VALUE = Field(counter, QStringLiteral("COUNTER_PRESET_VALUE"), QStringLiteral("Enter preset value"));
    // The counter preset starts at "0", while the timer preset fields start empty.
    COUNTER_PRESET_VALUE->setText(QStringLiteral("0"));
    counterLayout->addWidget(Label(QStringLiteral("Current value:"), counter), 0, 0);
    counterLayout->addWidget(COUNTER_CURRENT_VALUE, 0, 1);
    counterLayout->addWidget(Label(QStringLiteral("Preset value:"), counter), 1, 0);
    counterLayout->addWidget(COUNTER_PRESET_VALUE, 1, 1);
    QWidget *presetRow = nullptr;
    // The prefix "Counter" yields Counter_Preset and Counter_Preset_Signal; only the phase buttons
    // are renamed to the CTR_ON names.
    CounterPreset = sourceRow(counter, QStringLiteral("Counter"), COUNTER_PRESET_VALUE, true, &presetRow);
    CounterPreset.phaseOn->setObjectName(QStringLiteral("CTR_ON_TMode1A"));
    CounterPreset.phaseOff->setObjectName(QStringLiteral("CTR_ON_TMode1B"));
    // The source row spans three columns under the two value lines; column 2's stretch takes the
    // spare width.
    counterLayout->addWidget(presetRow, 2, 0, 1, 3);
    counterLayout->setColumnStretch(2, 1);
    layout->addWidget(counter);

    QGroupBox *direction = nullptr;
    CounterDirection = contactRow(box, QStringLiteral("Counter_Direction_Selection"),
                                  QStringLiteral("Counter_Direction_Input"), QStringLiteral("Select direction input"),
                                  &direction, QStringLiteral("Counter Direction"),
                                  QStringLiteral("Count down when active"));
    layout->addWidget(direction);
    QGroupBox *reset = nullptr;
    CounterReset = contactRow(box, QStringLiteral("Counter_Reset_Selection"), QStringLiteral("Counter_Reset_Input"),
                              QStringLiteral("Select reset input"), &reset, QStringLiteral("Reset Selection"),
                              QStringLiteral("Reset when active"));
    layout->addWidget(reset);
    layout->addStretch();
    return box;
}

// --- Analog compare ------------------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildCompareOptions()
{
    auto *options = new QWidget(this);
    auto *outer = new QVBoxLayout(options);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = Group(QStringLiteral("Analog Compare Options"), options);
    auto *layout = new QVBoxLayout(box);

    auto *modeBox = Group(QStringLiteral("Mode Selection"), box);
    auto *modeLayout = new QGridLayout(modeBox);
    Compare_A_mode = List(modeBox, QStringLiteral("Compare_A_mode"), NumberItems(CompareModes),
                          QStringLiteral("Select compare mode"));
    SelectListPosition(Compare_A_mode, 0);
    Compare_A_ModeLabel = Label(CompareModeDescription(1), modeBox);
    Compare_A_ModeLabel->setObjectName(QStringLiteral("Compare_A_ModeLabel"));
    COMPARE_A_CURRENT_VALUE = LiveValueField(modeBox, QStringLiteral("COMPARE_A_CURRENT_VALUE"));
    modeLayout->addWidget(Compare_A_mode, 0, 0);
    modeLayout->addWidget(Compare_A_ModeLabel, 0, 1, 1, 3);
    modeLayout->addWidget(Label(QStringLiteral("Current value:"), modeBox), 1, 0, 1, 2);
    modeLayout->addWidget(COMPARE_A_CURRENT_VALUE, 1, 2);
    modeLayout->setColumnStretch(3, 1);
    layout->addWidget(modeBox);

    auto *limits = Group(QStringLiteral("Signal Selection and Limits"), box);
    auto *limitsLayout = new QGridLayout(limits);
    QWidget *signalRow = nullptr;
    // Without a preset, this row has no value field, and its source list starts at position 0.
    CompareValue = sourceRow(limits, QStringLiteral("Compare"), nullptr, false, &signalRow);
    CompareValue.phaseOn->setObjectName(QStringLiteral("CMP_01_TMode1A"));
    CompareValue.phaseOff->setObjectName(QStringLiteral("CMP_01_TMode1B"));
    // These aliases name the same two lists as CompareValue; they are not separate widgets.
    Compare_Preset = CompareValue.source;
    Compare_Preset_Signal = CompareValue.number;
    limitsLayout->addWidget(Label(QStringLiteral("Signal:"), limits), 0, 0);
    limitsLayout->addWidget(signalRow, 0, 1, 1, 2);

    COMPARE_A_UPPER_LIMIT = Field(limits, QStringLiteral("COMPARE_A_UPPER_LIMIT"), QStringLiteral("Enter upper limit"));
    COMPARE_A_LOWER_LIMIT = Field(limits, QStringLiteral("COMPARE_A_LOWER_LIMIT"), QStringLiteral("Enter lower limit"));
    // Drives the two limit rows, which differ only in caption, name prefix, phase names, value
    // field and the member row they fill.
    const struct {
        const char *caption, *prefix, *phase;
        QLineEdit *field;
        TValueSourceRow *row;
    } rows[] = {{"Upper limit:", "Compare_Upper", "CMP_02", COMPARE_A_UPPER_LIMIT, &CompareUpper},
                {"Lower limit:", "Compare_Lower", "CMP_03", COMPARE_A_LOWER_LIMIT, &CompareLower}};
    // Row 0 holds the signal. Each limit takes two grid rows, the field on line and its sources on
    // line + 1, so upper uses rows 1 and 2 and lower uses rows 3 and 4.
    int line = 1;
    for (const auto &r : rows) {
        QWidget *rowWidget = nullptr;
        *r.row = sourceRow(limits, QLatin1String(r.prefix), r.field, true, &rowWidget);
        r.row->phaseOn->setObjectName(QLatin1String(r.phase) + QStringLiteral("_TMode1A"));
        r.row->phaseOff->setObjectName(QLatin1String(r.phase) + QStringLiteral("_TMode1B"));
        limitsLayout->addWidget(Label(QLatin1String(r.caption), limits), line, 0);
        limitsLayout->addWidget(r.field, line, 1);
        limitsLayout->addWidget(rowWidget, line + 1, 1, 1, 2);
        line += 2;
    }
    limitsLayout->setColumnStretch(2, 1);
    layout->addWidget(limits);
    outer->addWidget(box);
    outer->addWidget(SignalLegend(options));
    outer->addStretch();
    return options;
}

// --- Operation -----------------------------------------------------------------------------

QWidget *TPLCEDITFORM2::buildOperationOptions()
{
    auto *box = Group(QStringLiteral("Operation Options"), this);
    auto *layout = new QVBoxLayout(box);

    auto *frequency = Group(QStringLiteral("Frequency Reference"), box);
    auto *frequencyLayout = new QGridLayout(frequency);
    // List positions 0 to 3 stand for Preset, AI1, AI2 and Keypad, the same for both frequency
    // references.
    QStringList sources;
    for (FrequencySource source :
         {FrequencySource::Preset, FrequencySource::AI1, FrequencySource::AI2, FrequencySource::Keypad})
        sources << FrequencySourceText(source);
    Operation_Set_Frequency_Selection =
        List(frequency, QStringLiteral("Operation_Set_Frequency_Selection"), sources, QStringLiteral("Select set frequency"));
    Operation_Step_Frequency_Selection = List(frequency, QStringLiteral("Operation_Step_Frequency_Selection"), sources,
                                              QStringLiteral("Select step frequency"));
    SelectListPosition(Operation_Set_Frequency_Selection, 0);
    SelectListPosition(Operation_Step_Frequency_Selection, 0);
    OPERATION_SET_FREQUENCY_VALUE = Field(frequency, QStringLiteral("OPERATION_SET_FREQUENCY_VALUE"));
    OPERATION_STEP_FREQUENCY_VALUE = Field(frequency, QStringLiteral("OPERATION_STEP_FREQUENCY_VALUE"));
    // Both unit labels read "Hz."; their names, Freq01_Unit and Freq02_Unit, keep them apart.
    auto *unit1 = Label(QStringLiteral("Hz."), frequency);
    unit1->setObjectName(QStringLiteral("Freq01_Unit"));
    auto *unit2 = Label(QStringLiteral("Hz."), frequency);
    unit2->setObjectName(QStringLiteral("Freq02_Unit"));
    frequencyLayout->addWidget(Label(QStringLiteral("Freq. Ref #1"), frequency), 0, 0);
    frequencyLayout->addWidget(Operation_Set_Frequency_Selection, 0, 1);
    frequencyLayout->addWidget(OPERATION_SET_FREQUENCY_VALUE, 0, 2);
    frequencyLayout->addWidget(unit1, 0, 3);
    frequencyLayout->addWidget(Label(QStringLiteral("Freq. Ref #2"), frequency), 1, 0);
    frequencyLayout->addWidget(Operation_Step_Frequency_Selection, 1, 1);
    frequencyLayout->addWidget(OPERATION_STEP_FREQUENCY_VALUE, 1, 2);
    frequencyLayout->addWidget(unit2, 1, 3);
    frequencyLayout->setColumnStretch(4, 1);
    layout->addWidget(frequency);

    auto *ramps = Group(QStringLiteral("Ramp Time Selection"), box);
    auto *rampLayout = new QHBoxLayout(ramps);
    Operation_Accel_Time = Field(ramps, QStringLiteral("Operation_Accel_Time"), QStringLiteral("Enter acceleration time"));
    Operation_Decel_Time = Field(ramps, QStringLiteral("Operation_Decel_Time"), QStringLiteral("Enter deceleration time"));
    rampLayout->addWidget(Label(QStringLiteral("Accel."), ramps));
    rampLayout->addWidget(Operation_Accel_Time);
    rampLayout->addWidget(Label(QStringLiteral("sec."), ramps));
    rampLayout->addSpacing(20);
    rampLayout->addWidget(Label(QStringLiteral("Decel."), ramps));
    rampLayout->addWidget(Operation_Decel_Time);
    rampLayout->addWidget(Label(QStringLiteral("sec."), ramps));
    rampLayout->addStretch();
    layout->addWidget(ramps);

    QGroupBox *direction = nullptr;
    OperationDirection = contactRow(box, QStringLiteral("Operation_Direction_Selection"),
                                    QStringLiteral("Operation_Direction_Input"),
                                    QStringLiteral("Select operation direction input contact"), &direction,
                                    QStringLiteral("Operation Direction (Forward/Reverse)"),
                                    QStringLiteral("Reverse when active"));
    // Replaces the hint contactRow gave both lists, so the number list gets its own tooltip.
    OperationDirection.number->setToolTip(QStringLiteral("Select direction input"));
    layout->addWidget(direction);
    QGroupBox *control = nullptr;
    OperationControl = contactRow(box, QStringLiteral("Operation_Control_Selection"),
                                  QStringLiteral("Operation_Control_Input"),
                                  QStringLiteral("Select operation control input contact"), &control,
                                  QStringLiteral("Frequency Selection"), QStringLiteral("Freq. #2 selected when active"));
    // Same override for the control contact's number list.
    OperationControl.number->setToolTip(QStringLiteral("Select control input"));
    layout->addWidget(control);
    layout->addStretch();
    return box;
}

// --- Add/subtract and multiply/divide ------------------------------------------------------

QWidget *TPLCEDITFORM2::buildArithmeticOptions(BlockKind kind)
{
    const bool md = kind == BlockKind::MultiplyDivide;
    const QString prefix = md ? QStringLiteral("MD") : QStringLiteral("AS");
    // Refers to the AddSubtract or MultiplyDivide member, chosen by kind, so the page's widgets go
    // into the matching struct.
    ArithmeticPage &page = arithmeticPage(kind);
    auto *box = Group(md ? QStringLiteral("Multiply / Divide Options") : QStringLiteral("Add / Subtract Options"), this);
    auto *layout = new QVBoxLayout(box);

    auto *currentRow = new QHBoxLayout;
    page.current = LiveValueField(box, md ? QStringLiteral("MULT_DIVIDE_CURRENT_VALUE")
                                     : QStringLiteral("ADD_SUBTRACT_CURRENT_VALUE"));
    currentRow->addWidget(Label(QStringLiteral("Current value:"), box));
    currentRow->addWidget(page.current);
    currentRow->addStretch();
    layout->addLayout(currentRow);

    auto *error = Group(QStringLiteral("Error Coil"), box);
    auto *errorLayout = new QHBoxLayout(error);
    // Position 0 is ErrorCoilText(false), selected by default.
    page.errorCoilSelect = List(error, prefix + QStringLiteral("_ErrorCoilSelect"),
                                {ErrorCoilText(false), ErrorCoilText(true)}, QStringLiteral("Select error coil"));
    // The error coil's numbers are listed as for the internal coil kind.
    page.errorCoilSignal = List(error, prefix + QStringLiteral("_ErrorCoilSignal"),
                                NumberItems(OutputNumbers(OutputKind::InternalCoil)),
                                QStringLiteral("Select coil number"));
    SelectListPosition(page.errorCoilSelect, 0);
    SelectListPosition(page.errorCoilSignal, 0);
    errorLayout->addWidget(page.errorCoilSelect);
    errorLayout->addWidget(page.errorCoilSignal);
    errorLayout->addStretch();
    layout->addWidget(error);

    // signs[0] goes between values 1 and 2 and signs[1] between values 2 and 3: plus and minus for
    // add/subtract, times and the division sign for multiply/divide.
    const QString signs[2] = {md ? QStringLiteral("x") : QStringLiteral("+"),
                              md ? QStringLiteral("\u00F7") : QStringLiteral("-")};
    for (int v = 0; v < 3; ++v) {
        const QString n = QString::number(v + 1);
        auto *group = Group(QStringLiteral("Value ") + n, box);
        auto *groupLayout = new QHBoxLayout(group);
        QLineEdit *constant = Field(group, prefix + QStringLiteral("_Value") + n, QStringLiteral("Enter value"));
        QWidget *rowWidget = nullptr;
        // sourceRow would name the source list AS_Preset1_Preset; the renames below give the
        // header's names AS_Preset1, AS_Signal1, AS_TMode1A and AS_TMode1B, or the same with the
        // MD prefix.
        TValueSourceRow row = sourceRow(group, prefix + QStringLiteral("_Preset") + n, constant, true, &rowWidget);
        row.source->setObjectName(prefix + QStringLiteral("_Preset") + n);
        row.source->setToolTip(QStringLiteral("Select value %1 preset selection").arg(n));
        row.number->setObjectName(prefix + QStringLiteral("_Signal") + n);
        row.phaseOn->setObjectName(prefix + QStringLiteral("_TMode") + n + u'A');
        row.phaseOff->setObjectName(prefix + QStringLiteral("_TMode") + n + u'B');
        groupLayout->addWidget(constant);
        groupLayout->addWidget(rowWidget, 1);
        // Stores the row's widget pointers in the page struct; the widgets themselves belong to
        // the group box.
        page.values[size_t(v)] = row;
        layout->addWidget(group);
        // Operators go only after values 1 and 2, so three value groups get two signs.
        if (v < 2)
            layout->addWidget(SignColumn(signs[v], box));
    }
    layout->addStretch();
    // The current-value field is also kept in the single member pointer, so page.current and that
    // member name the same widget.
    if (md)
        MULT_DIVIDE_CURRENT_VALUE = page.current;
    else
        ADD_SUBTRACT_CURRENT_VALUE = page.current;
    return box;
}
