// The desktop's applications for a type of file, found from desktop entries and mimeapps.list
// files in folders the test lays out.

#include "DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Lines before the first group header are dropped, and a carriage return before the line break is
// removed from the header. Spaces around "=" are trimmed. A repeated key keeps its first value.
// Lines without "=" or without a key are skipped. An unclosed "[Broken" header starts no group,
// and its "Lost" line lands nowhere. A second "[Desktop Entry]" header adds nothing to the first.
// A localized key such as "Name[de]" stays a key of its own.
TEST(DesktopEntryText, GroupsKeysAndValues)
{
    const TDesktopEntryGroups groups = ReadDesktopEntryText("# comment\n"
                                                            "[Desktop Entry]\r\n"
                                                            "Name = Viewer \n"
                                                            "Name[de]=Betrachter\n"
                                                            "Name=second\n"
                                                            "not a setting\n"
                                                            "=no key\n"
                                                            "[Broken\n"
                                                            "Lost=1\n"
                                                            "[Desktop Entry]\n"
                                                            "Repeated=1\n"
                                                            "[Default Applications]\n"
                                                            "application/pdf=a.desktop;b.desktop;\n");
    // Only "Desktop Entry" and "Default Applications" count, because the broken header makes no
    // group.
    EXPECT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.value("Desktop Entry"),
              (QHash<QString, QString>{{"Name", "Viewer"}, {"Name[de]", "Betrachter"}}));
    EXPECT_EQ(groups.value("Default Applications").value("application/pdf"), "a.desktop;b.desktop;");
}

// "\s", "\t", "\n", "\r" and "\\" are decoded in strings, while "\;" and an unknown escape such as
// "\x" stay as two characters. In lists, "\;" becomes a literal semicolon, empty items are
// dropped, and a trailing ";" adds no empty item. For example, "a;b\;c;;d\s;" gives "a", "b;c" and
// "d ".
TEST(DesktopEntryText, EscapesInStringsAndLists)
{
    EXPECT_EQ(DesktopEntryString(R"(a\sb\tc\nd\re\\f\;g\x)"), "a b\tc\nd\re\\f\\;g\\x");
    EXPECT_EQ(DesktopEntryList(R"(a;b\;c;;d\s;)"), (QStringList{"a", "b;c", "d "}));
    EXPECT_EQ(DesktopEntryList(""), QStringList{});
    EXPECT_EQ(DesktopEntryString("ends\\"), "ends\\");
}

// The folders of one desktop: the user's configuration and data, the system's, each a
// subfolder of the test's temporary folder.
class DesktopLayout {
public:
    // The order is user folder first, then system folder. The cases rely on it: an entry in local/
    // hides the share/ entry of the same id, and a removal in share/'s list cannot reach local/'s
    // entry.
    DesktopLayout()
    {
        folders.configFolders = {path("config"), path("xdg")};
        folders.dataFolders = {path("local"), path("share")};
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A file under the temporary folder, its folders made.
    void write(const QString &name, const QByteArray &text) const
    {
        const QString file = path(name);
        // ASSERT_TRUE in a void helper returns only from write; the failure is still recorded for
        // the test.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // QFile closes and flushes when out leaves scope, so the text is on disk before any lookup
        // reads it.
        out.write(text);
    }

    TDesktopFolders folders;

private:
    // Removed with everything under it when the layout is destroyed, so each case starts from
    // empty folders.
    QTemporaryDir m_dir;
};

QByteArray Entry(const QByteArray &lines)
{
    // Every entry gets an application type and a name, so a case only adds the lines it is about.
    return "[Desktop Entry]\nType=Application\nName=Viewer\n" + lines;
}
// "sh" is looked up as a program, so the entry counts as installed; the list ends with ";" as
// desktop entries usually do.
const QByteArray PdfViewer = Entry("Exec=sh %f\nMimeType=text/plain;application/pdf;\n");

struct LookupCase {
    const char *name;
    std::vector<std::pair<QString, QByteArray>> files; // under the temporary folder
    QStringList expected;
    // Empty means only the plain mimeapps.list files are read, not any desktop-specific list.
    QStringList desktops = {};
};

// The lookup rules the cases pin down: an entry declaring application/x-pdf is found for
// application/pdf, but "application/pdfx" is not. A subfolder's name goes into the id with "-". A
// missing Exec program or TryExec, Hidden=true, or a non-application type drops the entry, while
// DBusActivatable needs no Exec. "Added Associations" adds existing entries even without the type
// and skips unknown ids. Defaults come first, and unknown defaults are skipped.
// "<desktop>-mimeapps.list" is read only for a listed desktop.
const LookupCase LookupCases[] = {
    {"NothingInstalled", {}, {}},
    {"EntryDeclaringTheType", {{"share/applications/viewer.desktop", PdfViewer}}, {"viewer.desktop"}},
    {"EntryDeclaringAnAlias",
     {{"share/applications/viewer.desktop", Entry("Exec=sh\nMimeType=application/x-pdf\n")}},
     {"viewer.desktop"}},
    {"EntryOfAnotherType",
     {{"share/applications/editor.desktop", Entry("Exec=sh\nMimeType=text/plain;application/pdfx\n")}},
     {}},
    {"EntryInASubfolderHasItsPathInItsId",
     {{"share/applications/kde/viewer.desktop", PdfViewer}},
     {"kde-viewer.desktop"}},
    {"ProgramMissing",
     {{"share/applications/viewer.desktop", Entry("Exec=no-such-k730-viewer %f\nMimeType=application/pdf\n")}},
     {}},
    {"QuotedProgramPath",
     {{"share/applications/viewer.desktop", Entry("Exec=\"/bin/sh\" %f\nMimeType=application/pdf\n")}},
     {"viewer.desktop"}},
    {"TryExecMissing",
     {{"share/applications/viewer.desktop", Entry("TryExec=no-such-k730-viewer\nExec=sh\nMimeType=application/pdf\n")}},
     {}},
    {"HiddenEntry", {{"share/applications/viewer.desktop", PdfViewer + "Hidden=true\n"}}, {}},
    {"NotAnApplication",
     {{"share/applications/viewer.desktop", "[Desktop Entry]\nType=Link\nURL=x\nMimeType=application/pdf\n"}},
     {}},
    {"NoExecButStartedByTheBus",
     {{"share/applications/viewer.desktop", Entry("DBusActivatable=true\nMimeType=application/pdf\n")}},
     {"viewer.desktop"}},
    {"UsersHiddenEntryHidesTheSystemsOfTheSameId",
     {{"share/applications/viewer.desktop", PdfViewer},
      {"local/applications/viewer.desktop", "[Desktop Entry]\nHidden=true\n"}},
     {}},
    {"UserRemovedTheAssociation",
     {{"share/applications/viewer.desktop", PdfViewer},
      {"config/mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop\n"}},
     {}},
    {"SystemListCannotRemoveTheUsersEntry",
     {{"local/applications/viewer.desktop", PdfViewer},
      {"share/applications/mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop\n"}},
     {"viewer.desktop"}},
    {"AddedAssociationOfAnEntryWithoutTheType",
     {{"share/applications/browser.desktop", Entry("Exec=sh\n")},
      {"xdg/mimeapps.list", "[Added Associations]\napplication/pdf=missing.desktop;browser.desktop\n"}},
     {"browser.desktop"}},
    {"DefaultsComeFirst",
     {{"share/applications/a.desktop", PdfViewer},
      {"share/applications/b.desktop", PdfViewer},
      {"config/mimeapps.list", "[Default Applications]\napplication/pdf=gone.desktop;b.desktop\n"}},
     {"b.desktop", "a.desktop"}},
    {"ListOfAnotherDesktopIsNotRead",
     {{"share/applications/viewer.desktop", PdfViewer},
      {"config/kde-mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop\n"}},
     {"viewer.desktop"},
     {"gnome"}},
    {"ListOfTheRunningDesktop",
     {{"share/applications/viewer.desktop", PdfViewer},
      {"config/gnome-mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop\n"}},
     {},
     {"gnome"}},
};

class DesktopLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(DesktopLookup, FindsTheApplicationsForPdfFiles)
{
    DesktopLayout desktop;
    // The files are written before the lookup runs; the lookup gets the folders directly and reads
    // no environment variables.
    for (const auto &[name, text] : GetParam().files)
        desktop.write(name, text);
    desktop.folders.desktops = GetParam().desktops;
    EXPECT_EQ(DesktopApplicationsFor("application/pdf", desktop.folders), GetParam().expected);
}

// The case name becomes the test name's suffix, so it must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopLookup, testing::ValuesIn(LookupCases),
                         [](const testing::TestParamInfo<LookupCase> &info) { return info.param.name; });

// The XDG variables set for one scope and put back after it.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<QByteArray, QByteArray> &values)
    {
        for (const auto &[name, value] : values) {
            // Saves nullopt for an unset variable, so the destructor can unset it again rather
            // than leave it set to an empty value.
            m_saved.emplace(name, qEnvironmentVariableIsSet(name.constData())
                                      ? std::optional<QByteArray>(qgetenv(name.constData()))
                                      : std::nullopt);
            qputenv(name.constData(), value);
        }
    }
    ~ScopedEnvironment()
    {
        // Puts each variable back as it was, so later tests see the environment unchanged.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

TEST(DesktopHasApplication, LooksInTheEnvironmentsFoldersUnlessATestAnswers)
{
    DesktopLayout desktop;
    ScopedEnvironment environment({{"XDG_CONFIG_HOME", desktop.path("config").toLocal8Bit()},
                                   {"XDG_CONFIG_DIRS", desktop.path("xdg").toLocal8Bit()},
                                   {"XDG_DATA_HOME", desktop.path("local").toLocal8Bit()},
                                   {"XDG_DATA_DIRS", "relative/is/ignored:" + desktop.path("share").toLocal8Bit()},
                                   {"XDG_CURRENT_DESKTOP", "X-Test:GNOME"}});
    const TDesktopFolders folders = TDesktopFolders::fromEnvironment();
    EXPECT_EQ(folders.configFolders, (QStringList{desktop.path("config"), desktop.path("xdg")}));
    EXPECT_EQ(folders.dataFolders, (QStringList{desktop.path("local"), desktop.path("share")}));
    EXPECT_EQ(folders.desktops, (QStringList{"x-test", "gnome"}));

    // Nothing is installed yet, so there is no application for PDF files.
    EXPECT_FALSE(DesktopHasApplicationFor("application/pdf"));
    desktop.write("share/applications/viewer.desktop", PdfViewer);
    // The entry written after the first call is found, so the answer is not kept from the earlier
    // call.
    EXPECT_TRUE(DesktopHasApplicationFor("application/pdf"));
    {
        // While it lives, this object answers in place of the folders: with no types it says no
        // despite the installed entry, and after setMimeTypes it says yes only for the listed
        // types.
        ScopedDesktopApplications none;
        EXPECT_FALSE(DesktopHasApplicationFor("application/pdf"));
        none.setMimeTypes({"application/pdf"});
        EXPECT_TRUE(DesktopHasApplicationFor("application/pdf"));
        EXPECT_FALSE(DesktopHasApplicationFor("text/html"));
    }
    // The user's removal in config/ hides the system entry again once the override has gone.
    desktop.write("config/mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop\n");
    EXPECT_FALSE(DesktopHasApplicationFor("application/pdf"));
}

} // namespace
