#include "Ribbon.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int SmallButtonsPerColumn = 3;
constexpr int LargeCaptionBreakLength = 10;
// The least width of a large button: its picture with a margin, whatever its caption.
constexpr int LargeButtonLeastWidth = LargeIconSize + 20;
constexpr int ScrollArrowWidth = 16;
// Where a fixed column's buttons keep the column's width (addFixedSmallButtons).
const char *const ColumnWidthProperty = "ribbonColumnWidth";

const char *RibbonStyleSheet = R"(
TRibbon { background: #f3f4f6; }
TRibbon QTabBar { background: transparent; }
TRibbon QTabBar::tab { padding: 5px 16px; margin-right: 2px; border: 1px solid transparent;
    border-bottom: none; color: #303640; background: transparent; font-weight: 600; }
TRibbon QTabBar::tab:selected { background: #ffffff; border-color: #d3d6db; color: #1a5fb4; }
TRibbon QTabBar::tab:hover:!selected { color: #1a5fb4; }
TRibbon QStackedWidget#RibbonBand { background: #ffffff; border-top: 1px solid #d3d6db;
    border-bottom: 1px solid #d3d6db; }
TRibbonGroup { border: none; border-right: 1px solid #e1e4e8; background: transparent; }
TRibbonGroup QLabel#RibbonGroupCaption { color: #6a7079; }
TRibbonGroup QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px;
    color: #20242a; }
TRibbonGroup QToolButton:hover { background: #e6effa; border-color: #c3d7f0; }
TRibbonGroup QToolButton:pressed, TRibbonGroup QToolButton:checked { background: #cfe0f6;
    border-color: #9dbde8; }
TRibbonGroup QToolButton:disabled { color: #a4a9b0; }
QFrame#RibbonSeparator { color: #e1e4e8; }
QToolButton#RibbonApplicationButton { background: #1a5fb4; color: white; font-weight: 600;
    border: none; padding: 5px 18px; }
QToolButton#RibbonApplicationButton:hover { background: #2a6fc4; }
QToolBar#RibbonQuickAccess { border: none; background: transparent; spacing: 1px; }
TRibbon QToolButton#RibbonScrollLeft, TRibbon QToolButton#RibbonScrollRight { border: none;
    background: #eceef1; }
TRibbon QToolButton#RibbonScrollLeft:hover, TRibbon QToolButton#RibbonScrollRight:hover {
    background: #cfe0f6; }
)";

const char *BackstageStyleSheet = R"(
QWidget#BackstageColumn { background: #1a5fb4; }
QWidget#BackstageColumn QPushButton { color: white; border: none; text-align: left;
    padding: 8px 22px; font-size: 11pt; background: transparent; }
QWidget#BackstageColumn QPushButton:hover { background: #2a6fc4; }
QWidget#BackstageColumn QPushButton:checked { background: #134a8e; font-weight: 600; }
QWidget#BackstageColumn QPushButton:disabled { color: #8fb0da; }
QPushButton#BackstageBack { font-size: 16pt; padding: 10px 22px; }
QFrame#BackstageRule { color: #4d84c8; margin: 8px 22px; }
)";

// A large button is never narrower than its picture and caption need: narrower, it would cut
// its caption, which a window narrower than its ribbon's groups once did.
class TLargeRibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return QToolButton::sizeHint().expandedTo(QSize(LargeButtonLeastWidth, 0)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QToolButton *makeButton(QAction *action, bool large, QWidget *parent, TRibbonMnemonics mnemonics)
{
    QToolButton *button = large ? new TLargeRibbonButton(parent) : new QToolButton(parent);
    const QString caption = mnemonics == TRibbonMnemonics::Shown ? action->text() : RibbonCaption(action->text());
    action->setIconText(large ? RibbonLargeCaption(caption) : caption);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // A hidden command hides its button, as on a toolbar. (Showing it explicitly would polish
    // it at once, under the ribbon's style sheet, though its tab may never be opened.)
    if (!action->isVisible())
        button->setHidden(true);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setHidden(!action->isVisible()); });
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(LargeIconSize, LargeIconSize));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(SmallIconSize, SmallIconSize));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return button;
}

// The width a button's caption takes as the button measures it ("&&" one "&", a single "&"
// nothing).
int RibbonButtonCaptionWidth(const QToolButton *button, const QString &text)
{
    return button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The width a button as wide as width has for its caption: less what it needs beside it
// (margins, frame, picture, the blanks at either end).
int RibbonCaptionRoom(const QToolButton *button, int width)
{
    return width - (button->sizeHint().width() - RibbonButtonCaptionWidth(button, button->text()));
}

QString EscapedMnemonics(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&"));
}

// Whether a button as wide as width shows the caption (as it reads) whole, measured as the
// button measures its text.
bool CaptionFitsButton(const QToolButton *button, const QString &caption, int width)
{
    return RibbonButtonCaptionWidth(button, EscapedMnemonics(caption)) <= RibbonCaptionRoom(button, width);
}

// Shows the command's caption on the button, shortened in its middle when the button, as wide
// as width, cannot show it whole. The command keeps its caption; only the button shows less.
void FitRibbonButtonCaption(QToolButton *button, int width)
{
    const QString caption = RibbonCaption(button->defaultAction()->iconText());
    if (CaptionFitsButton(button, caption, width))
        return;
    // Shortened by the advance of its characters, a caption can still be a pixel wider than
    // the button measures it: shortened further until it fits.
    QString shown;
    for (int room = RibbonCaptionRoom(button, width); room >= 0; --room) {
        shown = button->fontMetrics().elidedText(caption, Qt::ElideMiddle, room);
        if (CaptionFitsButton(button, shown, width))
            break;
    }
    button->setText(EscapedMnemonics(shown));
}

const QChar Ellipsis(0x2026);

// The text with its first head characters, the window characters from windowStart on and its
// last tail characters, an ellipsis wherever characters were left out between them.
QString KeptParts(const QString &text, qsizetype head, qsizetype windowStart, qsizetype window, qsizetype tail)
{
    QString result = text.left(head);
    qsizetype at = head; // the first character not yet kept or left out
    if (window > 0) {
        if (windowStart > at)
            result += Ellipsis;
        result += text.mid(windowStart, window);
        at = qMax(at, windowStart + window);
    }
    const qsizetype tailStart = text.size() - tail;
    if (tailStart > at)
        result += Ellipsis;
    return result + text.mid(qMax(at, tailStart));
}

// The text shortened to the most of its characters that fit: start and end, and, when
// windowStart is given, the characters from there between them.
QString Shortened(const QString &text, const std::function<bool(const QString &)> &fits, qsizetype windowStart = -1)
{
    const auto keep = [&](qsizetype count) {
        if (windowStart < 0)
            return KeptParts(text, (count + 1) / 2, 0, 0, count / 2);
        // The part that differs takes the most room; start and end share the rest.
        const qsizetype window = qMax<qsizetype>(1, (count * 4 + 5) / 10);
        const qsizetype head = qMin(windowStart, (count - window + 1) / 2);
        return KeptParts(text, head, windowStart, window, qMax<qsizetype>(0, count - window - head));
    };
    // Each kept character more makes the caption no narrower: the most that fit is found by halves.
    qsizetype fitting = 0, tooMany = text.size();
    while (tooMany - fitting > 1) {
        const qsizetype middle = (fitting + tooMany) / 2;
        (fits(keep(middle)) ? fitting : tooMany) = middle;
    }
    return keep(fitting);
}

qsizetype CommonPrefixLength(const QString &a, const QString &b)
{
    qsizetype length = 0;
    while (length < a.size() && length < b.size() && a[length] == b[length])
        ++length;
    return length;
}

// A tab's groups in the band. Where the band is narrower than they need, the tab keeps the
// width it needs and arrows at either end of the band move it; else the tab is as wide as the
// band, as if nothing could scroll.
class TRibbonBandPage : public QWidget {
public:
    TRibbonBandPage(TRibbonTab *tab, QWidget *parent)
        : QWidget(parent), m_tab(tab)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_left = arrow(Qt::LeftArrow, QStringLiteral("RibbonScrollLeft"), -1);
        m_view = new QWidget(this);
        m_right = arrow(Qt::RightArrow, QStringLiteral("RibbonScrollRight"), 1);
        row->addWidget(m_left);
        row->addWidget(m_view, 1);
        row->addWidget(m_right);
        m_tab->setParent(m_view);
        m_view->installEventFilter(this);
        m_tab->installEventFilter(this);
    }

    QSize sizeHint() const override { return m_tab->sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return QSize(2 * ScrollArrowWidth + LargeButtonLeastWidth, m_tab->minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        showArrows();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Resize) {
            placeTab();
        } else if (watched == m_view && event->type() == QEvent::Wheel) {
            const QPoint turn = static_cast<QWheelEvent *>(event)->angleDelta();
            if (hasArrows() && !turn.isNull()) {
                // A notch of the wheel (120) moves the groups by 60 pixels.
                m_offset -= (turn.y() != 0 ? turn.y() : turn.x()) / 2;
                placeTab();
                return true;
            }
        } else if (watched == m_tab && event->type() == QEvent::LayoutRequest) {
            // The groups' needs changed (a caption, a button shown): looked at once the tab's
            // layout has taken them in.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    showArrows();
                    placeTab();
                },
                Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QToolButton *arrow(Qt::ArrowType type, const QString &name, int direction)
    {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(type);
        button->setAutoRaise(true);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(ScrollArrowWidth);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->hide();
        QObject::connect(button, &QToolButton::clicked, this, [this, direction] { scrollByGroup(direction); });
        return button;
    }

    bool hasArrows() const { return !m_left->isHidden(); }

    void showArrows()
    {
        const bool needed = m_tab->minimumSizeHint().width() > width();
        if (needed != hasArrows()) {
            m_left->setVisible(needed);
            m_right->setVisible(needed);
        }
    }

    int neededWidth() const { return qMax(m_view->width(), m_tab->minimumSizeHint().width()); }

    void placeTab()
    {
        const int width = neededWidth();
        const int farthest = width - m_view->width();
        m_offset = qBound(0, m_offset, farthest);
        m_tab->setGeometry(-m_offset, 0, width, m_view->height());
        m_left->setEnabled(m_offset > 0);
        m_right->setEnabled(m_offset < farthest);
    }

    // Brings the next group beyond the band's edge on that side wholly into view (as far as
    // it can be); the last group on that side, the band's end.
    void scrollByGroup(int direction)
    {
        const int shown = m_view->width();
        QList<const TRibbonGroup *> groups;
        for (const TRibbonGroup *group : m_tab->groups()) {
            if (group->isVisible())
                groups << group;
        }
        int target = direction > 0 ? neededWidth() - shown : 0;
        if (direction > 0) {
            for (qsizetype i = 0; i + 1 < groups.size(); ++i) {
                if (groups[i]->geometry().right() + 1 > m_offset + shown) {
                    target = groups[i]->geometry().right() + 1 - shown;
                    break;
                }
            }
        } else {
            for (qsizetype i = groups.size() - 1; i > 0; --i) {
                if (groups[i]->geometry().left() < m_offset) {
                    target = groups[i]->geometry().left();
                    break;
                }
            }
        }
        m_offset = target;
        placeTab();
    }

    TRibbonTab *m_tab;
    QWidget *m_view = nullptr;
    QToolButton *m_left = nullptr;
    QToolButton *m_right = nullptr;
    int m_offset = 0;
};

} // namespace

bool RibbonCaptionFits(const QToolButton *button, const QString &caption)
{
    const QVariant width = button->property(ColumnWidthProperty);
    return width.isValid() && CaptionFitsButton(button, caption, width.toInt());
}

QStringList DistinctShortenedCaptions(const QStringList &texts, const std::function<bool(const QString &)> &fits)
{
    QStringList captions;
    for (const QString &text : texts)
        captions << (fits(text) ? text : Shortened(text, fits));
    // Texts that differ but read alike: each shortened one shows, between its start and its
    // end, the characters from where it first differs from those it reads like. Should that
    // still read like another (a text of one repeated character), a later start is tried.
    const QStringList alike = captions;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts[i];
        if (captions[i] == text)
            continue;
        const qsizetype same = texts.indexOf(text);
        if (same < i) {
            captions[i] = captions[same];
            continue;
        }
        qsizetype differs = text.size();
        for (qsizetype j = 0; j < texts.size(); ++j) {
            if (texts[j] != text && alike[j] == alike[i])
                differs = qMin(differs, CommonPrefixLength(text, texts[j]));
        }
        if (differs == text.size())
            continue; // reads like no other
        const auto readsLikeAnother = [&](const QString &caption) {
            for (qsizetype j = 0; j < texts.size(); ++j) {
                if (texts[j] != text && (captions[j] == caption || alike[j] == caption))
                    return true;
            }
            return false;
        };
        for (qsizetype start = differs; start < text.size(); ++start) {
            const QString caption = Shortened(text, fits, start);
            if (!readsLikeAnother(caption)) {
                captions[i] = caption;
                break;
            }
        }
    }
    return captions;
}

void KeepRibbonButtonWidth(QToolButton *button, const QStringList &captions)
{
    const QString shown = button->text();
    int widest = 0;
    for (const QString &caption : captions) {
        button->setText(caption);
        widest = qMax(widest, button->sizeHint().width());
    }
    button->setText(shown);
    button->setFixedWidth(widest);
}

QString RibbonCaption(const QString &actionText)
{
    QString result;
    result.reserve(actionText.size());
    for (int i = 0; i < actionText.size(); ++i) {
        if (actionText[i] == u'&') {
            if (i + 1 < actionText.size() && actionText[i + 1] == u'&') {
                result += u'&';
                ++i;
            }
            continue;
        }
        result += actionText[i];
    }
    return result;
}

QString RibbonLargeCaption(const QString &caption)
{
    if (caption.size() <= LargeCaptionBreakLength || caption.contains(u'\n'))
        return caption;
    const int middle = int(caption.size() / 2);
    int best = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best < 0)
        return caption;
    QString result = caption;
    result[best] = u'\n';
    return result;
}

// --- TRibbonGroup ------------------------------------------------------------------------

TRibbonGroup::TRibbonGroup(const QString &caption, QWidget *parent, TRibbonMnemonics mnemonics)
    : QFrame(parent), m_mnemonics(mnemonics)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 2);
    outer->setSpacing(1);
    m_items = new QHBoxLayout;
    m_items->setSpacing(2);
    m_items->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_items, 1);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("RibbonGroupCaption"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    outer->addWidget(m_caption);
}

QString TRibbonGroup::caption() const
{
    return m_caption->text();
}

QToolButton *TRibbonGroup::addLargeButton(QAction *action)
{
    QToolButton *button = makeButton(action, true, this, m_mnemonics);
    m_items->addWidget(button);
    m_buttons.append(button);
    return button;
}

QVBoxLayout *TRibbonGroup::newColumn()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    return column;
}

QList<QToolButton *> TRibbonGroup::addSmallButtons(const QList<QAction *> &actions)
{
    QList<QToolButton *> added;
    QVBoxLayout *column = nullptr;
    for (QAction *action : actions) {
        if (!column || column->count() == SmallButtonsPerColumn) {
            column = newColumn();
            m_items->addLayout(column);
        }
        QToolButton *button = makeButton(action, false, this, m_mnemonics);
        column->addWidget(button);
        m_buttons.append(button);
        added.append(button);
    }
    return added;
}

QList<QToolButton *> TRibbonGroup::addFixedSmallButtons(const QList<QAction *> &actions, int captionChars)
{
    // The caption's room and what a small button needs beside it (margins, frame, blanks).
    const int width = fontMetrics().averageCharWidth() * captionChars + 4 * fontMetrics().horizontalAdvance(u' ');
    QList<QToolButton *> added;
    QVBoxLayout *column = nullptr;
    for (QAction *action : actions) {
        if (!column || column->count() == SmallButtonsPerColumn) {
            // A widget of its own: its fixed width holds the place, shown buttons or not.
            auto *holder = new QWidget(this);
            column = newColumn();
            holder->setLayout(column);
            holder->setFixedWidth(width);
            m_items->addWidget(holder);
        }
        QToolButton *button = makeButton(action, false, column->parentWidget(), m_mnemonics);
        button->setProperty(ColumnWidthProperty, width);
        column->addWidget(button);
        // The button has taken its text from the command when this runs.
        QObject::connect(action, &QAction::changed, button, [button, action, width] {
            if (action->isVisible())
                FitRibbonButtonCaption(button, width);
        });
        if (action->isVisible())
            FitRibbonButtonCaption(button, width);
        m_buttons.append(button);
        added.append(button);
    }
    return added;
}

void TRibbonGroup::addSeparator()
{
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("RibbonSeparator"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    m_items->addWidget(line);
}

// --- TRibbonTab --------------------------------------------------------------------------

TRibbonTab::TRibbonTab(QWidget *parent, TRibbonMnemonics mnemonics)
    : QWidget(parent), m_mnemonics(mnemonics)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

TRibbonGroup *TRibbonTab::addGroup(const QString &caption)
{
    auto *group = new TRibbonGroup(caption, this, m_mnemonics);
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

TRibbonGroup *TRibbonTab::group(const QString &caption) const
{
    for (TRibbonGroup *group : m_groups) {
        if (group->caption() == caption)
            return group;
    }
    return nullptr;
}

QAction *NewRibbonCommand(QWidget *owner, const QIcon &icon, const QString &caption, const QString &hint,
                          std::function<void()> handler, const QKeySequence &shortcut)
{
    auto *action = new QAction(icon, caption, owner);
    action->setToolTip(hint.isEmpty() ? RibbonCaption(caption) : hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (handler)
        QObject::connect(action, &QAction::triggered, owner, [handler = std::move(handler)] { handler(); });
    else
        action->setEnabled(false);
    owner->addAction(action);
    return action;
}

// --- TRibbon -----------------------------------------------------------------------------

TRibbon::TRibbon(QWidget *parent, TRibbonMnemonics mnemonics)
    : QWidget(parent), m_mnemonics(mnemonics)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(RibbonStyleSheet));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 4, 0);
    tabRow->setSpacing(6);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    m_appButton->setFocusPolicy(Qt::NoFocus);
    connect(m_appButton, &QToolButton::clicked, this, &TRibbon::applicationButtonClicked);
    tabRow->addWidget(m_appButton);

    m_tabBar = new QTabBar(this);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    tabRow->addWidget(m_tabBar, 0, Qt::AlignBottom);
    tabRow->addStretch(1);

    m_quickAccess = new QToolBar(this);
    m_quickAccess->setObjectName(QStringLiteral("RibbonQuickAccess"));
    m_quickAccess->setIconSize(QSize(SmallIconSize, SmallIconSize));
    m_quickAccess->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tabRow->addWidget(m_quickAccess, 0, Qt::AlignVCenter);
    outer->addLayout(tabRow);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonBand"));
    m_pages->setFixedHeight(94);
    outer->addWidget(m_pages);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabs.size())
            m_pages->setCurrentWidget(bandPage(index));
        Q_EMIT currentChanged(index);
    });
}

QWidget *TRibbon::bandPage(int index)
{
    QWidget *&page = m_bandPages[index];
    if (!page) {
        page = new TRibbonBandPage(m_tabs[index], m_pages);
        m_pages->addWidget(page);
    }
    return page;
}

TRibbon::~TRibbon()
{
    for (TRibbonTab *page : std::as_const(m_tabs)) {
        if (!page->parent())
            delete page;
    }
}

TRibbonTab *TRibbon::addTab(const QString &caption, const QString &keyTip)
{
    // A tab's page joins the band when the tab is first opened: until then its groups and
    // buttons are neither polished nor laid out with the window (a quarter of its widgets at
    // the start). The first tab is the one shown.
    auto *page = new TRibbonTab(nullptr, m_mnemonics);
    m_tabs.append(page);
    m_bandPages.append(nullptr);
    if (m_tabs.size() == 1)
        bandPage(0);
    const int index = m_tabBar->addTab(caption);
    if (!keyTip.isEmpty())
        m_tabBar->setTabToolTip(index, caption + QStringLiteral(" (") + keyTip + u')');
    return page;
}

int TRibbon::count() const
{
    return int(m_tabs.size());
}

TRibbonTab *TRibbon::tab(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr;
}

QString TRibbon::tabCaption(int index) const
{
    return m_tabBar->tabText(index);
}

int TRibbon::indexOfTab(const QString &caption) const
{
    for (int i = 0; i < m_tabBar->count(); ++i) {
        if (m_tabBar->tabText(i) == caption)
            return i;
    }
    return -1;
}

void TRibbon::setTabVisible(int index, bool visible)
{
    m_tabBar->setTabVisible(index, visible);
}

bool TRibbon::isTabVisible(int index) const
{
    return m_tabBar->isTabVisible(index);
}

int TRibbon::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void TRibbon::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

void TRibbon::setApplicationButtonText(const QString &text)
{
    m_appButton->setText(text);
}

QList<QToolButton *> TRibbon::buttonsOf(const QAction *action) const
{
    QList<QToolButton *> result;
    for (const TRibbonTab *page : m_tabs) {
        for (const TRibbonGroup *group : page->groups()) {
            for (QToolButton *button : group->buttons()) {
                if (button->defaultAction() == action)
                    result.append(button);
            }
        }
    }
    return result;
}

// --- TBackstageView ----------------------------------------------------------------------

TBackstageView::TBackstageView(QWidget *parent)
    : QWidget(parent)
{
    setStyleSheet(QString::fromLatin1(BackstageStyleSheet));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("BackstageColumn"));
    column->setAttribute(Qt::WA_StyledBackground);
    column->setFixedWidth(170);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 12);
    m_column->setSpacing(0);
    auto *back = new QPushButton(QStringLiteral("\u2190"), column);
    back->setObjectName(QStringLiteral("BackstageBack"));
    back->setToolTip(tr("Back"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QPushButton::clicked, this, &TBackstageView::closeRequested);
    m_column->addWidget(back);
    auto *rule = new QFrame(column);
    rule->setObjectName(QStringLiteral("BackstageRule"));
    rule->setFrameShape(QFrame::HLine);
    m_column->addWidget(rule);
    m_column->addStretch(1);
    m_buttonInsert = 1;
    outer->addWidget(column);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages, 1);
}

int TBackstageView::addTab(const QString &caption, QWidget *page)
{
    auto *button = new QPushButton(caption, m_column->parentWidget());
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setFocusPolicy(Qt::NoFocus);
    const int index = int(m_tabButtons.size());
    m_column->insertWidget(m_buttonInsert++, button);
    m_tabButtons.append(button);
    m_pages->addWidget(page);
    connect(button, &QPushButton::clicked, this, [this, index] { setActiveTab(index); });
    if (index == 0)
        setActiveTab(0);
    return index;
}

QPushButton *TBackstageView::addButton(QAction *action)
{
    auto *button = new QPushButton(RibbonCaption(action->text()), m_column->parentWidget());
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    // Below the tabs, above the stretch at the end of the column.
    m_column->insertWidget(m_column->count() - 1, button);
    return button;
}

int TBackstageView::count() const
{
    return int(m_tabButtons.size());
}

QString TBackstageView::tabCaption(int index) const
{
    return index >= 0 && index < m_tabButtons.size() ? m_tabButtons[index]->text() : QString();
}

int TBackstageView::indexOfTab(const QString &caption) const
{
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        if (m_tabButtons[i]->text() == caption)
            return i;
    }
    return -1;
}

int TBackstageView::activeTab() const
{
    return m_pages->currentIndex();
}

void TBackstageView::setActiveTab(int index)
{
    if (index < 0 || index >= m_tabButtons.size())
        return;
    m_tabButtons[index]->setChecked(true);
    if (m_pages->currentIndex() != index) {
        m_pages->setCurrentIndex(index);
        Q_EMIT activeTabChanged(index);
    }
}

void TBackstageView::setTabEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_tabButtons.size())
        m_tabButtons[index]->setEnabled(enabled);
}

bool TBackstageView::isTabEnabled(int index) const
{
    return index >= 0 && index < m_tabButtons.size() && m_tabButtons[index]->isEnabled();
}

QWidget *TBackstageView::page(int index) const
{
    return m_pages->widget(index);
}

void TBackstageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
