/*
 * Finds out which control Qt's shortcut map gives each Alt+letter and Alt+digit to, then presses
 * each key once and judges what it did. ClaimsOf presses every key with a recorder built with
 * true, and turns each owner it sees into a Claim through ClaimOf. CheckAltKeys groups those
 * claims by key with EachKeyOnce and checks every underlined caption and every expected key
 * against the groups. Then, for each key with exactly one claimant, it shows the window again
 * through state.show, counts the control's clicks or triggers, and presses the key once with a
 * recorder built with false. CheckActed then judges the result by the owner's kind. Activate must
 * return empty before any press. The mail program setting is swapped out for the presses and put
 * back afterwards.
 */
#include "AltKeys.h"

#include "Messages.h"
#include "ModalHelper.h"
#include "OutlookMail.h"
#include "ShortcutEventRecorder.h"
#include "SystemInput.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace AltKeys {
namespace {

// The keys a mnemonic can name.
std::vector<Qt::Key> LettersAndDigits()
{
    // 26 letters then 10 digits, 36 keys in all, because Qt gives A to Z and 0 to 9 consecutive
    // codes.
    std::vector<Qt::Key> keys;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        keys.push_back(Qt::Key(key));
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        keys.push_back(Qt::Key(key));
    return keys;
}

// A caption as the user reads it: "&Save" is "Save", "R&&D" is "R&D".
QString Plain(const QString &text)
{
    QString plain;
    // A '&' is dropped and the character after it is kept as written, so "R&&D" keeps the second
    // '&' and then 'D'. A trailing '&' has nothing after it and stays, so "Save&" reads "Save&".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// QKeySequence::mnemonic turns the character after a single '&' into Alt plus that key, so "&Save"
// names Alt+S. A caption with no mnemonic gives an empty sequence and names no letter or digit.
bool Names(const QString &text, const QKeySequence &key)
{
    return QKeySequence::mnemonic(text) == key;
}

// The tabs of a tab bar, the titles of a menu bar, whose caption names the key.
std::vector<int> TabsNaming(const QTabBar *bar, const QKeySequence &key)
{
    // The indexes are in tab order and skip hidden or disabled tabs. ClaimOf picks among them with
    // nth, so the nth claim a tab bar makes of a key is paired with the nth tab listed here.
    std::vector<int> tabs;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i) && bar->isTabEnabled(i) && Names(bar->tabText(i), key))
            tabs.push_back(i);
    return tabs;
}

// Every title counts here, shown or not, in the menu bar's order, and ClaimOf indexes the result
// with nth.
std::vector<QAction *> TitlesNaming(const QMenuBar *bar, const QKeySequence &key)
{
    std::vector<QAction *> titles;
    for (QAction *title : bar->actions())
        if (Names(title->text(), key))
            titles.push_back(title);
    return titles;
}

void Press(QWidget *window, Qt::Key key)
{
    // Flush runs before the caller reads the recorder, so that what the press caused has already
    // been seen.
    SystemInput::KeyClick(window, key, Qt::AltModifier);
    SystemInput::Flush();
}

// The window shown, active and not blocked by a modal one; else why not.
QString Activate(QWidget *window)
{
    // Returns an empty string when the window is ready for keys. Otherwise it returns the first
    // reason found, checked in this order: no window, a different modal widget, or activation not
    // confirmed within WaitUntil.
    if (!window)
        return QStringLiteral("no window to show");
    if (!window->isVisible())
        window->show();
    // A modal widget that is this window itself does not block it. Any other modal widget returns
    // its class name, and the window is then not activated.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window)
        return QStringLiteral("the modal window %1 blocks it").arg(QString::fromLatin1(modal->metaObject()->className()));
    QApplication::setActiveWindow(window);
    window->activateWindow();
    if (!WaitUntil([window] { return QApplication::activeWindow() == window; }))
        return QStringLiteral("it did not become the active window");
    return {};
}

// The claim of the owner that got the key, the nth of the owner's claims of that key.
Claim ClaimOf(QObject *owner, int shortcutId, const QKeySequence &key, size_t nth)
{
    // The key and shortcutId stay as recorded, for matching later presses. The caption and the
    // text of what are filled in below according to the owner's kind.
    Claim claim{key, owner, shortcutId, {}, {}};
    const auto quoted = [](const char *kind, const QString &caption) {
        return QString::fromLatin1(kind) + QStringLiteral(" \"") + caption + QLatin1Char('"');
    };
    if (auto *button = qobject_cast<QAbstractButton *>(owner)) {
        claim.caption = Plain(button->text());
        claim.what = quoted(button->metaObject()->className(), claim.caption);
    } else if (auto *action = qobject_cast<QAction *>(owner)) {
        claim.caption = Plain(action->text());
        claim.what = quoted("action", claim.caption) + QStringLiteral(" (") + action->shortcut().toString() + ')';
    } else if (auto *label = qobject_cast<QLabel *>(owner)) {
        claim.caption = Plain(label->text());
        claim.what = quoted("label", claim.caption);
    } else if (auto *group = qobject_cast<QGroupBox *>(owner)) {
        claim.caption = Plain(group->title());
        claim.what = quoted("group box", claim.caption);
    } else if (auto *tabs = qobject_cast<QTabBar *>(owner)) {
        const std::vector<int> named = TabsNaming(tabs, key);
        // A tab bar claims once per tab that names the key, and nth picks which tab. When fewer
        // tabs name it than nth+1 (nth 1 with a single named tab, say), the caption reads "?".
        claim.caption = nth < named.size() ? Plain(tabs->tabText(named[nth])) : QStringLiteral("?");
        claim.what = quoted("tab", claim.caption);
    } else if (auto *bar = qobject_cast<QMenuBar *>(owner)) {
        const std::vector<QAction *> named = TitlesNaming(bar, key);
        claim.caption = nth < named.size() ? Plain(named[nth]->text()) : QStringLiteral("?");
        claim.what = quoted("menu", claim.caption);
    } else {
        // An owner of no listed kind is described by its object name and class.
        claim.caption = owner->objectName();
        claim.what = quoted(owner->metaObject()->className(), claim.caption);
    }
    return claim;
}

QString ListOf(const std::vector<Claim> &claims)
{
    // The descriptions joined by ", ", used in failure text to name every control that shares a
    // key.
    QStringList what;
    for (const Claim &claim : claims)
        what << claim.what;
    return what.join(QStringLiteral(", "));
}

// Whether the focus is in the widget (or the field it hands its focus to).
bool FocusIn(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    // Only the widget's direct focusProxy counts, besides the widget and its descendants.
    return focus && (focus == widget || widget->isAncestorOf(focus) || focus == widget->focusProxy());
}

// What the key did to its control; empty when it acted as the control's kind says.
QString CheckActed(const Claim &claim, int activations, int tabBefore)
{
    QObject *owner = claim.owner;
    // The QPointer turns null once the control is deleted, as when its own press closes the
    // window. Then only the count recorded before it went is judged.
    if (!owner)
        return activations == 1 ? QString() : QStringLiteral("acted %1 times before it went").arg(activations);
    // A checkable group box counts clicks like a button. A non-checkable one falls through to the
    // focus check below.
    if (qobject_cast<QAbstractButton *>(owner) || qobject_cast<QAction *>(owner)
        || (qobject_cast<QGroupBox *>(owner) && static_cast<QGroupBox *>(owner)->isCheckable()))
        return activations == 1 ? QString() : QStringLiteral("clicked %1 times").arg(activations);
    if (auto *label = qobject_cast<QLabel *>(owner)) {
        if (auto *button = qobject_cast<QAbstractButton *>(label->buddy()))
            return WaitUntil([&] { return activations == 1; }) ? QString()
                                                               : QStringLiteral("its buddy %1 was not clicked once")
                                                                     .arg(Plain(button->text()));
        // A label whose buddy is not a button passes only when it has a buddy and the focus is in
        // it.
        return label->buddy() && FocusIn(label->buddy()) ? QString()
                                                          : QStringLiteral("its buddy did not take the focus");
    }
    if (auto *group = qobject_cast<QGroupBox *>(owner))
        return FocusIn(group) ? QString() : QStringLiteral("no field of the group took the focus");
    if (auto *tabs = qobject_cast<QTabBar *>(owner)) {
        const std::vector<int> named = TabsNaming(tabs, claim.key);
        // Any tab naming the key passes. tabBefore only appears in the failure text.
        if (std::find(named.begin(), named.end(), tabs->currentIndex()) != named.end())
            return {};
        return QStringLiteral("tab %1 shown instead (was %2)").arg(tabs->currentIndex()).arg(tabBefore);
    }
    if (auto *bar = qobject_cast<QMenuBar *>(owner)) {
        // Passes only when the open popup is the menu of one of the titles that name the key.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *title : TitlesNaming(bar, claim.key))
            if (menu && title->menu() == menu)
                return {};
        return QStringLiteral("its menu did not open");
    }
    // Owners of other kinds (the fallback in ClaimOf) are not judged.
    return {};
}

// The captions of the window's shown and enabled controls that underline a letter: each must
// be one of Qt's claims, so that a window that gives Qt no key at all fails too.
std::vector<std::pair<QKeySequence, QString>> Underlined(QWidget *window)
{
    std::vector<std::pair<QKeySequence, QString>> underlined;
    const auto add = [&](const QString &caption) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            underlined.push_back({key, Plain(caption)});
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Widgets that belong to another top-level window, hidden ones and disabled ones are
        // skipped, so only what the user can see and use in this window is checked.
        if (widget->window() != window || !widget->isVisible() || !widget->isEnabled())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button->text());
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            add(label->text());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            add(group->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                    add(tabs->tabText(i));
        } else if (auto *bar = qobject_cast<QMenuBar *>(widget)) {
            for (QAction *title : bar->actions())
                if (title->isVisible())
                    add(title->text());
        }
    }
    return underlined;
}

// The claims by key; a key claimed twice fails, with when the claims were taken.
std::map<int, std::vector<Claim>> EachKeyOnce(const std::vector<Claim> &claims, const std::string &when)
{
    // Claims are grouped by the combined key and modifiers of their first chord. The map orders
    // these numerically, so Alt+0 to Alt+9 come before Alt+A when CheckAltKeys presses by this
    // map.
    std::map<int, std::vector<Claim>> byKey;
    for (const Claim &claim : claims)
        byKey[claim.key[0].toCombined()].push_back(claim);
    // EXPECT_EQ records each duplicate and goes on. The map keeps every claim of a duplicate, and
    // the caller skips such keys.
    for (const auto &[key, owners] : byKey)
        EXPECT_EQ(owners.size(), 1u) << QKeySequence(key).toString().toStdString() << " is claimed by "
                                     << ListOf(owners).toStdString() << when;
    return byKey;
}

} // namespace

std::vector<Claim> ClaimsOf(QWidget *window)
{
    std::vector<Claim> claims;
    ShortcutEventRecorder recorder(true);
    for (const Qt::Key key : LettersAndDigits()) {
        // A key claimed n times goes to each claimant in turn: pressed until one comes again.
        std::vector<ShortcutEventRecorder::Seen> owners;
        // Presses stop at the first empty press, at the first owner seen again, or at a press not
        // marked ambiguous. If two buttons claim Alt+S, the presses give A (ambiguous), B
        // (ambiguous), then A again, which stops with owners A and B. The cap of 16 bounds the
        // loop.
        for (int press = 0; press < 16; ++press) {
            recorder.seen.clear();
            Press(window, key);
            if (recorder.seen.empty())
                break;
            // Only the first shortcut event of each press is taken as its owner.
            const ShortcutEventRecorder::Seen got = recorder.seen.front();
            const bool again = std::any_of(owners.begin(), owners.end(), [&](const ShortcutEventRecorder::Seen &s) {
                return s.owner == got.owner && s.shortcutId == got.shortcutId;
            });
            if (again)
                break;
            owners.push_back(got);
            if (!got.ambiguous)
                break;
        }
        // nthOf numbers the claims per owner, so a tab bar with two tabs naming the key gives nth
        // 0 and 1. Owners that have gone null are left out.
        std::map<QObject *, size_t> nthOf;
        for (const ShortcutEventRecorder::Seen &owner : owners)
            if (owner.owner)
                claims.push_back(ClaimOf(owner.owner, owner.shortcutId, Alt(key), nthOf[owner.owner]++));
    }
    return claims;
}

Result CheckAltKeys(const WindowState &state)
{
    SCOPED_TRACE(state.name);
    Result result;
    QWidget *window = state.show();
    // When the window cannot take keys, the row fails and returns an empty Result with pressed 0.
    if (const QString why = Activate(window); !why.isEmpty()) {
        ADD_FAILURE() << "the window cannot take keys: " << why.toStdString();
        return result;
    }
    const std::vector<Claim> claims = ClaimsOf(window);
    const std::map<int, std::vector<Claim>> byKey = EachKeyOnce(claims, "");
    for (const Claim &claim : claims)
        result.claims << claim.key.toString() + QStringLiteral(": ") + claim.what;
    // "&Size" gives Alt+S and "Size". It passes only if some claim of Alt+S has the caption
    // "Size", so an underline whose key goes to another control, or to none, fails.
    for (const auto &[key, caption] : Underlined(window)) {
        const auto found = byKey.find(key[0].toCombined());
        const bool claimed = found != byKey.end() && std::any_of(found->second.begin(), found->second.end(), [&](const Claim &c) {
                                 return c.caption == caption;
                             });
        EXPECT_TRUE(claimed) << "\"" << caption.toStdString() << "\" underlines " << key.toString().toStdString()
                             << ", which Qt hands to "
                             << (found == byKey.end() ? std::string("nothing") : ListOf(found->second).toStdString());
    }
    // An expected key needs exactly one claim, and that claim's caption must equal the expected
    // one.
    for (const auto &[key, caption] : state.expected) {
        const auto found = byKey.find(key[0].toCombined());
        EXPECT_TRUE(found != byKey.end() && found->second.size() == 1 && found->second.front().caption == caption)
            << key.toString().toStdString() << " must reach \"" << caption.toStdString() << "\"; it is claimed by "
            << (found == byKey.end() ? std::string("nothing") : ListOf(found->second).toStdString());
    }

    // Each key's own press, from the state the row shows: what it opens is closed again and
    // every question is answered as Cancel, No or Abort would answer it.
    ScopedMessageAnswerer answers;
    // No key reaches a mail program of this machine.
    QTemporaryDir noMail;
    // SetMailProgram returns the earlier setting, which is put back after the loop. The new path
    // names a file that is never created in an empty folder.
    const QString mailProgram = SetMailProgram(noMail.filePath(QStringLiteral("no-such-mailer")));
    // The first of Cancel, No and Abort that the question offers, in that order; otherwise its
    // default button.
    answers.answerWith([](const MessageRequest &request) {
        for (MessageButton button : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
            if (request.buttons.testFlag(button))
                return button;
        return DefaultButtonOf(request);
    });
    for (const auto &[key, owners] : byKey) {
        // Keys with several claimants have already failed in EachKeyOnce and are not pressed.
        if (owners.size() != 1)
            continue;
        const Claim &claim = owners.front();
        const std::string keyName = claim.key.toString().toStdString() + " (" + claim.what.toStdString() + ")";
        // Shown again before every key, since the previous press may have closed the window,
        // turned its page or opened another.
        window = state.show();
        if (const QString why = Activate(window); !why.isEmpty()) {
            ADD_FAILURE() << "before " << keyName << " the window cannot take keys: " << why.toStdString();
            continue;
        }
        if (!claim.owner) {
            ADD_FAILURE() << keyName << ": the control went when the window was shown again";
            continue;
        }
        // The windows visible before the press, so that only those the press opens are closed
        // afterwards.
        QList<QWidget *> shownBefore;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                shownBefore << top;
        int activations = 0;
        // The connections use counting as their context, so they are cut when it goes at the end
        // of each pass. Without that, a later click would write to an activations that no longer
        // exists.
        QObject counting;
        if (auto *button = qobject_cast<QAbstractButton *>(claim.owner))
            QObject::connect(button, &QAbstractButton::clicked, &counting, [&] { ++activations; });
        else if (auto *action = qobject_cast<QAction *>(claim.owner))
            QObject::connect(action, &QAction::triggered, &counting, [&] { ++activations; });
        else if (auto *group = qobject_cast<QGroupBox *>(claim.owner))
            QObject::connect(group, &QGroupBox::clicked, &counting, [&] { ++activations; });
        else if (auto *label = qobject_cast<QLabel *>(claim.owner))
            if (auto *buddy = qobject_cast<QAbstractButton *>(label->buddy()))
                QObject::connect(buddy, &QAbstractButton::clicked, &counting, [&] { ++activations; });
        const auto *tabs = qobject_cast<QTabBar *>(claim.owner);
        const int tabBefore = tabs ? tabs->currentIndex() : -1;
        // Cleared so that answers.texts() holds only the questions this press asked.
        answers.clear();
        std::vector<ShortcutEventRecorder::Seen> seen;
        QStringList opened;
        {
            ModalCloser closer(window);
            ShortcutEventRecorder recorder(false);
            // Only the key part of the first chord is passed, because Press adds Alt itself.
            Press(window, Qt::Key(claim.key[0].key()));
            QApplication::processEvents();
            seen = recorder.seen;
            opened = closer.opened + answers.texts();
        }
        // Reached means exactly one shortcut event, sent to this claim's owner and not marked
        // ambiguous.
        const bool reached = seen.size() == 1 && seen.front().owner == claim.owner && !seen.front().ambiguous;
        EXPECT_TRUE(reached) << keyName << " did not reach its control alone (" << seen.size()
                             << " shortcut events)";
        const QString acted = CheckActed(claim, activations, tabBefore);
        EXPECT_TRUE(acted.isEmpty()) << keyName << ": " << acted.toStdString() << "; it showed "
                                     << opened.join(QStringLiteral(" | ")).toStdString();
        if (reached && acted.isEmpty())
            ++result.pressed;

        // A menu the key opened is closed as a user closes it, with Escape: its title stays
        // highlighted with the keyboard in the menu bar, and the window's keys still act once
        // then. Escape again leaves the bar.
        if (auto *bar = qobject_cast<QMenuBar *>(claim.owner); bar && QApplication::activePopupWidget()) {
            SystemInput::KeyClick(window, Qt::Key_Escape);
            SystemInput::Flush();
            // The keys are surveyed again only when Escape left no popup and the bar kept the
            // focus. That survey adds nothing to result; it only records duplicate claims. The
            // second Escape then leaves the bar.
            if (!QApplication::activePopupWidget() && QApplication::focusWidget() == bar) {
                EachKeyOnce(ClaimsOf(window), " while the menu bar holds the keyboard after Escape closed the menu");
                SystemInput::KeyClick(window, Qt::Key_Escape);
                SystemInput::Flush();
            }
        }
        // What the key opened beside the window goes again.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // Closes every visible top-level window that the press opened, other than the window under
        // test.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && !shownBefore.contains(top) && top != window)
                top->close();
        // Lets the closes take effect before the next key shows the window again.
        QApplication::processEvents();
    }
    SetMailProgram(mailProgram);
    // A row's own leave replaces the default, which closes only a window that is still visible and
    // modal.
    if (state.leave) {
        state.leave();
    } else if (window && window->isVisible() && window->isModal()) {
        window->close();
        window->hide();
    }
    return result;
}

std::vector<Result> CheckAltKeys(const std::vector<WindowState> &states)
{
    // Each row runs in turn; failures in one row do not stop the rows after it.
    std::vector<Result> results;
    for (const WindowState &state : states)
        results.push_back(CheckAltKeys(state));
    return results;
}

std::string Describe(LinkState state)
{
    switch (state) {
    case LinkState::Offline: return "offline";
    case LinkState::OneDrive: return "online, one drive";
    case LinkState::MultiDrop: return "online, multi-drop line";
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

std::string TestName(LinkState state)
{
    switch (state) {
    case LinkState::Offline: return "Offline";
    case LinkState::OneDrive: return "OneDrive";
    case LinkState::MultiDrop: return "MultiDrop";
    }
    return {};
}

} // namespace AltKeys
