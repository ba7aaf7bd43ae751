/*
 * Tests THelp and TLink. THelp looks for a help folder beside the program and otherwise in the
 * per-user app-data location, opens a topic as a local .htm page through the desktop opener, turns
 * away topic names that would leave the folder, and shows an information message when the opener
 * is missing or refuses. TLink looks like a link, changes colour and cursor while the mouse is
 * over it, and on a click either opens its address or emits clicked. The fixture's scoped objects
 * stand in for the program folder, the presence of the opener, URL opening and message boxes, so
 * each test can read back what would have been opened or shown.
 */
#include "DesktopApplications.h"
#include "DesktopOpenerPath.h"
#include "DesktopUrl.h"
#include "Messages.h"
#include "ScopedProgramFolder.h"
#include "uHelp.h"
#include "uLink.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Help : public testing::Test {
protected:
    // Deletes the per-user help folder that one test creates, so later tests start without it.
    ~Help() override
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/help").removeRecursively();
    }

    // Creates "help" under parent, with any missing parents, and returns its path.
    QString makeHelpFolder(const QString &parent)
    {
        const QString folder = parent + "/help";
        QDir().mkpath(folder);
        return folder;
    }

    ScopedProgramFolder programDir;
    // The desktop opener starts out present; tests switch it off with setPresent.
    ScopedDesktopOpenerPath opener{true};
    ScopedUrlOpenRecorder urls;
    ScopedMessageAnswerer messages;
};

TEST_F(Help, WithoutAHelpFolderHelpIsSilent)
{
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    // With no help folder, ChmFile stays empty, and topics then return 0 without opening anything
    // or showing a message.
    EXPECT_TRUE(help.ChmFile().isEmpty());
    EXPECT_EQ(help.HelpTopic("Program_Setup"), 0);
    EXPECT_TRUE(urls.urls().isEmpty());
    EXPECT_TRUE(messages.requests().isEmpty());
    // With no program help object set, ShowHelpTopic returns 0.
    EXPECT_EQ(ShowHelpTopic("Program_Setup"), 0); // no program help object either
}

TEST_F(Help, TopicOpensItsPageInTheHelpFolderBesideTheProgram)
{
    const QString folder = makeHelpFolder(programDir.path());
    // Any directory in the name, in Windows or Unix form, is ignored; ChmFile yields the help
    // folder beside the program, not a file.
    for (const char *name : {"K730DESKP.hlp", "C:\\Elsewhere\\K730DESKP.hlp", "/elsewhere/K730DESKP.hlp"}) {
        THelp help;
        help.setChmFile(name);
        EXPECT_EQ(help.ChmFile(), folder) << name;
    }
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    SetProgramHelp(&help);
    // The topic opens folder + "/Edit_Parameters.htm", and the call returns 1.
    EXPECT_EQ(ShowHelpTopic("Edit_Parameters"), 1);
    ASSERT_EQ(urls.urls().size(), 1);
    EXPECT_EQ(urls.urls()[0], QUrl::fromLocalFile(folder + "/Edit_Parameters.htm"));
    // Cleared so later tests see no program help object.
    SetProgramHelp(nullptr);
    EXPECT_TRUE(messages.requests().isEmpty());
}

// The desktop's opener missing, or there and refused (it could not be started): the user is
// told what is missing, and the topic counts as not shown.
TEST_F(Help, WithoutTheDesktopsOpenerHelpNamesIt)
{
    makeHelpFolder(programDir.path());
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    struct Case {
        const char *name;
        bool present;
        bool accepted;
        qsizetype handedOver; // pages the desktop was handed
    };
    // A missing opener gets no URL, while a refusing one is handed the page; both return 0 and
    // show the same information message.
    const Case cases[] = {{"opener missing", false, true, 0}, {"opener refused", true, false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opener.setPresent(c.present);
        urls.setResult(c.accepted);
        messages.clear();
        // Recorded URLs pile up across cases, so the check compares against the count taken before
        // each call.
        const qsizetype before = urls.urls().size();
        EXPECT_EQ(help.HelpTopic("Program_Setup"), 0);
        EXPECT_EQ(urls.urls().size(), before + c.handedOver);
        ASSERT_EQ(messages.texts(), QStringList{DesktopOpenerMissingText});
        EXPECT_EQ(messages.requests()[0].kind, MessageKind::Information);
    }
}

TEST_F(Help, TopicsThatLeaveTheFolderAreRefused)
{
    makeHelpFolder(programDir.path());
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    // Separators of either kind, parent references, a leading dot and an empty name are all
    // refused with 0, and nothing is opened.
    for (const char *topic : {"../secret", "/etc/passwd", "a/b", "..", "", ".hidden", "a\\b"})
        EXPECT_EQ(help.HelpTopic(topic), 0) << topic;
    EXPECT_TRUE(urls.urls().isEmpty());
}

TEST_F(Help, PerUserHelpFolderWhenNoneBesideTheProgram)
{
    const QString folder = makeHelpFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    THelp help;
    help.setChmFile("K730DESKP.hlp");
    // The per-user folder is compared after cleanPath.
    EXPECT_EQ(help.ChmFile(), QDir::cleanPath(folder));

    // Once a folder exists beside the program, choosing the file again prefers it over the
    // per-user one.
    const QString beside = makeHelpFolder(programDir.path()); // the program's own comes first
    help.setChmFile("K730DESKP.hlp");
    EXPECT_EQ(help.ChmFile(), beside);
}

TEST(Link, LooksLikeALink)
{
    TLink link("Use Proxy Server");
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.fontColor(), QColor(0, 0, 255));
    EXPECT_EQ(link.width(), 50);
    EXPECT_TRUE(link.URL().isEmpty());
}

TEST(Link, HoverChangesColourAndCursorUntilTheMouseLeaves)
{
    // Black is one of the hover colours, so the hover state is checked with a colour other than
    // the default too.
    const QColor hoverColours[] = {Qt::red, Qt::black};
    for (const QColor &hover : hoverColours) {
        TLink link("link");
        link.setHoverColor(hover);
        // A cursor set before hovering must come back after the mouse leaves.
        link.setCursor(Qt::IBeamCursor);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&link, &enter);
        EXPECT_EQ(link.fontColor(), hover);
        EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        EXPECT_EQ(link.fontColor(), QColor(0, 0, 255));
        EXPECT_EQ(link.cursor().shape(), Qt::IBeamCursor);
    }
}

// Sends a left-button press and release at (5, 5) of the widget, which together make a click.
void clickOn(QWidget &w)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

TEST(Link, ClickOpensTheAddressOrRunsTheClickHandler)
{
    ScopedDesktopOpenerPath opener(true);
    ScopedUrlOpenRecorder urls;
    ScopedMessageAnswerer messages;
    TLink link("web site");
    int clicks = 0;
    QObject::connect(&link, &TLink::clicked, [&] { ++clicks; });

    // Without an address, a click emits clicked and opens nothing.
    clickOn(link); // no address: the label's click
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(urls.urls().isEmpty());

    link.setURL("https://www.example.com/k730");
    clickOn(link);
    // With an address, the click opens it and does not emit clicked.
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(urls.urls().size(), 1);
    EXPECT_EQ(urls.urls()[0], QUrl("https://www.example.com/k730"));
    EXPECT_TRUE(messages.requests().isEmpty());

    // Without the desktop's opener the click says what is missing.
    opener.setPresent(false);
    clickOn(link);
    // Without the opener, nothing more is recorded and the information message names what is
    // missing.
    EXPECT_EQ(urls.urls().size(), 1);
    EXPECT_EQ(messages.texts(), QStringList{DesktopOpenerMissingText});
}

} // namespace
