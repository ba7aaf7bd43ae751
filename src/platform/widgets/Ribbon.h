#pragma once
// A small ribbon: an application button and a row of tabs above a band of captioned groups.
// A group holds large buttons (picture above a caption of up to two lines) and columns of up
// to three small buttons (picture beside the caption). Every button shows a QAction, so the
// command's enabled state, shortcut and hint live in one place and the same command may sit
// on several tabs. The backstage view is the full-window page behind the application button.

#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QIcon;
class QKeySequence;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The caption a button shows: "&&" stays one "&", a single "&" (mnemonic mark) goes.
QString RibbonCaption(const QString &actionText);
// What a ribbon's buttons do with the mnemonic mark of a command's caption. The main window's
// ribbon drops it: its Alt keys are its commands' shortcuts and its pages' buttons. A window
// whose ribbon is its commands' one place shows it underlined, and Alt with the letter clicks
// the button.
enum class TRibbonMnemonics { Dropped, Shown };
// A command of a window's ribbon: its hint is the caption when none is given, its shortcut
// works whichever tab is shown (the action is added to `owner`), and a command without a
// handler stays disabled until its part of the program exists.
QAction *NewRibbonCommand(QWidget *owner, const QIcon &icon, const QString &caption, const QString &hint,
                          std::function<void()> handler, const QKeySequence &shortcut);
// A large button's caption on at most two lines, broken at the blank nearest the middle
// when the caption is long.
QString RibbonLargeCaption(const QString &caption);
// Keeps a button as wide as the widest of the captions (texts as the button shows them) a
// command may take, so that a change of caption moves nothing beside it.
void KeepRibbonButtonWidth(QToolButton *button, const QStringList &captions);
// Whether a button of a fixed column (TRibbonGroup::addFixedSmallButtons) shows this caption
// (as it reads, "&" one character) whole.
bool RibbonCaptionFits(const QToolButton *button, const QString &caption);
// Captions of items that must be told apart in a room of fixed size, fits() telling whether a
// text fits it. A text that fits is its own caption; a longer one keeps its start and its end
// around an ellipsis, and where that would read as the caption of another, different text, also
// the part where the two differ, between its start and its end. Equal texts get equal captions.
QStringList DistinctShortenedCaptions(const QStringList &texts, const std::function<bool(const QString &)> &fits);

class TRibbonGroup : public QFrame {
    Q_OBJECT
public:
    explicit TRibbonGroup(const QString &caption, QWidget *parent = nullptr,
                          TRibbonMnemonics mnemonics = TRibbonMnemonics::Dropped);

    QString caption() const;
    QToolButton *addLargeButton(QAction *action);
    // A column of small buttons (at most three are shown one above the other).
    QList<QToolButton *> addSmallButtons(const QList<QAction *> &actions);
    // A column of small buttons that keeps the width of captionChars average characters
    // whether its buttons show or not, so that nothing after it moves when they show, hide or
    // change their caption; a longer caption is shortened in its middle ("...").
    QList<QToolButton *> addFixedSmallButtons(const QList<QAction *> &actions, int captionChars);
    // A thin line between item groups of the bar.
    void addSeparator();
    // The buttons of this group in the order they were added.
    const QList<QToolButton *> &buttons() const { return m_buttons; }

private:
    QVBoxLayout *newColumn();

    QHBoxLayout *m_items = nullptr;
    QLabel *m_caption = nullptr;
    QList<QToolButton *> m_buttons;
    TRibbonMnemonics m_mnemonics;
};

class TRibbonTab : public QWidget {
    Q_OBJECT
public:
    explicit TRibbonTab(QWidget *parent = nullptr, TRibbonMnemonics mnemonics = TRibbonMnemonics::Dropped);
    TRibbonGroup *addGroup(const QString &caption);
    const QList<TRibbonGroup *> &groups() const { return m_groups; }
    // The first group with that caption, or nullptr.
    TRibbonGroup *group(const QString &caption) const;

private:
    QHBoxLayout *m_layout = nullptr;
    QList<TRibbonGroup *> m_groups;
    TRibbonMnemonics m_mnemonics;
};

// Where the band is narrower than a tab's groups need, arrows at its ends scroll them a group at
// a time (so does the mouse wheel over them); no button is ever narrower than its caption
// needs. Where the band is wide enough there are no arrows and every group has its place.
class TRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TRibbon(QWidget *parent = nullptr, TRibbonMnemonics mnemonics = TRibbonMnemonics::Dropped);
    ~TRibbon() override;

    // Key tips are kept for the tab's hint; they are not bound to keys.
    TRibbonTab *addTab(const QString &caption, const QString &keyTip = {});
    int count() const;
    TRibbonTab *tab(int index) const;
    QString tabCaption(int index) const;
    int indexOfTab(const QString &caption) const;
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);

    void setApplicationButtonText(const QString &text);
    QToolButton *applicationButton() const { return m_appButton; }
    // Small buttons left of the tabs (the quick-access toolbar).
    QToolBar *quickAccessToolBar() const { return m_quickAccess; }

    // Every button that shows this action, on any tab.
    QList<QToolButton *> buttonsOf(const QAction *action) const;

signals:
    void applicationButtonClicked();
    void currentChanged(int index);

private:
    // The page of the band that holds tab index, made when the tab is first opened.
    QWidget *bandPage(int index);

    QToolButton *m_appButton = nullptr;
    QToolBar *m_quickAccess = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<TRibbonTab *> m_tabs;
    QList<QWidget *> m_bandPages; // per tab; nullptr until it is first opened
    TRibbonMnemonics m_mnemonics;
};

// The full-window page behind the application button: a coloured column of tabs and command
// buttons on the left, the active tab's page on the right.
class TBackstageView : public QWidget {
    Q_OBJECT
public:
    explicit TBackstageView(QWidget *parent = nullptr);

    int addTab(const QString &caption, QWidget *page);
    // A command button below the tabs.
    QPushButton *addButton(QAction *action);
    int count() const;
    QString tabCaption(int index) const;
    int indexOfTab(const QString &caption) const;
    int activeTab() const;
    void setActiveTab(int index);
    void setTabEnabled(int index, bool enabled);
    bool isTabEnabled(int index) const;
    QWidget *page(int index) const;

signals:
    // The back arrow or Escape.
    void closeRequested();
    void activeTabChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    QList<QPushButton *> m_tabButtons;
    QStackedWidget *m_pages = nullptr;
    int m_buttonInsert = 0;
};
