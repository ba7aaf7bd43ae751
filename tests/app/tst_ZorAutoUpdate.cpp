/*
 * Exercises the update dialog and its web updater end to end against a local test server that
 * serves an information file and the files it lists. The fixture writes the test server's URL into
 * the stored settings, marks the start as not the first, makes the dialog with an empty temporary
 * install folder, and registers the dialog's settings access with the shell services, restoring
 * the previous services on tear-down. Each test publishes an information file, drives the dialog
 * by clicking its buttons, and checks the page reached, the messages shown, the requests the
 * server saw and what ends up in the install folder. Actions needed while a check waits or a modal
 * dialog runs are made through ActInsideWait or a zero-delay timer.
 */
#include "ActInsideWait.h"
#include "AppTestSupport.h"
#include "Setup.h"
#include "UpdateTestServer.h"
#include "ZorAutoUpdate.h"
#include "ZorWebUpdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSslKey>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kSetup = QString::fromLatin1(SetupSettingsPath);
const QString kNotification = QString::fromLatin1(UpdateNotificationKey);
const QString kProxy = QString::fromLatin1(ProxySettingsKey);
const QString kInfoPath = QString::fromLatin1(UpdateInfoPath);
// Server folder for the published files: publish stores each file at this folder plus its name,
// and download requests are expected at that path.
const QString kFolder = QStringLiteral("/update/KHMC/K730DESKP/");

// Exact text expected after a check the user starts finds no newer version.
const QString kNoUpdate =
    QStringLiteral("No update available, you are currently using the most recent version of this software.");
// Builds the full abort message for an error name so the message list can be compared exactly;
// e.g. Aborted("Access Error #1") gives "Update aborted : Access Error #1", a blank line, then the
// retry advice.
QString Aborted(const char *error)
{
    return QStringLiteral("Update aborted : ") + QString::fromLatin1(error) +
           QStringLiteral("\n\nPlease check your connection or retry at a later time.");
}

// What the dialog told the main window through updateAvailable.
class NoticeRecorder {
public:
    // Each emission of updateAvailable appends its flag, so notices keeps the signals in the order
    // they came; only signals sent while the recorder lives are counted.
    explicit NoticeRecorder(TUpdateAvailableDialog *dialog)
        : m_connection(QObject::connect(dialog, &TUpdateAvailableDialog::updateAvailable,
                                        [this](bool available) { notices.append(available); }))
    {
    }
    // The lambda captures this, so it is disconnected here before the recorder goes away while the
    // dialog lives on into later loop iterations or tests.
    ~NoticeRecorder() { QObject::disconnect(m_connection); }
    QList<bool> notices;

private:
    // Kept only so the destructor can undo the connection.
    QMetaObject::Connection m_connection;
};

const QByteArray kProgram = "new program\x7f\x00\x01 contents";
const QByteArray kHelp = "<html>new help</html>";

// A server configuration with a fresh self-signed certificate for 127.0.0.1 made by openssl;
// null when openssl cannot make one.
QSslConfiguration SelfSignedTls(const QString &folder, QSslCertificate &certificate)
{
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/key.pem", "-out",
                              folder + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    // Waits up to 60 seconds; a time-out, a crash or a non-zero exit code gives a null
    // configuration, which the caller treats as a reason to skip.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return QSslConfiguration();
    QFile cert(folder + "/cert.pem");
    QFile key(folder + "/key.pem");
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return QSslConfiguration();
    // The certificate is also handed back through the out-parameter so the caller can later offer
    // it to the client as an extra CA.
    certificate = QSslCertificate(cert.readAll());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    // The server does not ask the client for a certificate of its own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Fixture shared by every test: a test server, a temporary install folder and the dialog made from
// the stored settings.
class AutoUpdate : public AppTest {
protected:
    void SetUp() override
    {
        TReg store;
        store.setPath(kSetup);
        // The trailing slash is part of the stored server address; the dialog is made only after
        // these values are written, so it reads them.
        store.WriteString(QString::fromLatin1(UpdateServerKey), "URL", server.base() + "/");
        // Not the first start: no notification page in the way.
        store.WriteString(kNotification, "FirstTimeStartID", QString::fromLatin1(UpdateStartKey));
        dialog = InitAutoUpdate();
        // The install folder starts empty, which lets tests check that a failed or cancelled run
        // wrote nothing into it.
        dialog->InstallFolder = installDir.path();
        // Program Properties reach the dialog as the shell registers it.
        TShellServices shell;
        shell.updateSettings = AutoUpdateSettingsAccess();
        // InstallShellServices hands back the services it replaces; they are kept so TearDown can
        // put them back.
        previousShell = InstallShellServices(shell);
    }
    void TearDown() override
    {
        // Restores the saved services first and only then frees the dialog.
        InstallShellServices(previousShell);
        FreeAutoUpdate();
    }
    TShellServices previousShell;

    // Builds an information file with CRLF lines: an [UPDATE] section with the version, a
    // [WHATSNEW] section with the given text, and a [FILES] section with one UpdateFileLine per
    // file, each file also stored under kFolder; e.g. publish("1.9", {{"k730desk", kProgram}})
    // serves the information file at kInfoPath and kProgram at kFolder + "k730desk". The whatsNew
    // text must end in CRLF so [FILES] starts its own line.
    void publish(const QString &version, const QList<std::pair<QString, QByteArray>> &files,
                 const QByteArray &whatsNew = "Faster network scan.\r\n")
    {
        QByteArray info = "[UPDATE]\r\nVERSION=" + version.toLatin1() + "\r\n[WHATSNEW]\r\n" + whatsNew + "[FILES]\r\n";
        for (const auto &[name, contents] : files) {
            info += UpdateFileLine(name, contents).toLatin1() + "\r\n";
            server.put(kFolder + name, contents);
        }
        // Published last, after every listed file is on the server.
        server.put(kInfoPath, info);
    }
    void publishNewVersion() { publish("1.8.0.2", {{"k730desk", kProgram}, {"help/Program_Setup.htm", kHelp}}); }

    // Returns the marker "(missing)" when the file cannot be opened, so a failed comparison prints
    // something readable.
    QByteArray installed(const QString &name) const
    {
        QFile file(QDir(installDir.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Index of the stacked widget's current page, compared against the dialog's Page constants.
    int page() const { return dialog->cxUpdatePageControl->currentIndex(); }
    // Found by the check at start, the dialog opened on its update page and led on to the
    // file list.
    void openFileList()
    {
        ASSERT_TRUE(CheckForUpdateAtStart());
        dialog->prepareUpdateDialog(QString());
        dialog->show();
        dialog->UpdateNowButton->click();
        // The What's New page shows only when the information file has What's New text; with empty
        // text the dialog goes straight to the file list.
        if (page() == TUpdateAvailableDialog::PageWhatsNew)
            dialog->WhatsNewNextButton->click();
        ASSERT_EQ(page(), TUpdateAvailableDialog::PageFiles);
    }

    UpdateTestServer server;
    QTemporaryDir installDir;
    TUpdateAvailableDialog *dialog = nullptr;
};

TEST_F(AutoUpdate, VersionOnTheServerDecides)
{
    // Each case says whether the published information file lists a file and whether an update
    // must be found; only a strictly newer version with files counts.
    const struct {
        const char *version;
        bool files;
        bool available;
    } cases[] = {
        {"1.8.0.1", true, false}, {"1.8.0.0", true, false}, {"1.8.0.2", true, true},
        {"1.9", true, true},      {"2", false, false}, // a newer version without files is no update
    };
    for (const auto &c : cases) {
        if (c.files)
            publish(c.version, {{"k730desk", kProgram}});
        else
            publish(c.version, {});
        // A fresh recorder per case, so exactly the one notice of this check is seen, sent whether
        // or not an update was found.
        NoticeRecorder notice(dialog);
        EXPECT_EQ(CheckForUpdateAtStart(), c.available) << c.version;
        ASSERT_EQ(notice.notices.size(), 1) << c.version;
        EXPECT_EQ(notice.notices[0], c.available) << c.version;
        dialog->prepareUpdateDialog(QString());
        // After a found update the dialog opens on the update page, otherwise on the check page.
        EXPECT_EQ(page(), c.available ? TUpdateAvailableDialog::PageAvailable : TUpdateAvailableDialog::PageCheck);
    }
    // Checks at start stay silent even when nothing newer is found.
    EXPECT_TRUE(messages.texts().isEmpty());
    // Every request carries the update server's user and password and comes from the
    // address in the settings.
    ASSERT_EQ(server.requests().size(), 5);
    for (const auto &request : server.requests()) {
        EXPECT_EQ(request.path, kInfoPath);
        // Basic authorization is the base64 of the user name and password joined by a colon.
        EXPECT_EQ(request.headers.value("authorization"),
                  "Basic " + QByteArray("UICTLFQWLU_J969UGPX:Tq7Rm2XcV9bLp4NzKw8H").toBase64());
        EXPECT_EQ(request.headers.value("user-agent"), "TWebUpdate");
    }
}

TEST_F(AutoUpdate, CheckNowTellsWhetherThereIsAnUpdate)
{
    publish("1.8.0.1", {{"k730desk", kProgram}});
    // The title is the given prefix followed by " - Check for Update".
    dialog->prepareUpdateDialog(QStringLiteral("Help"));
    EXPECT_EQ(dialog->windowTitle(), "Help - Check for Update");
    dialog->show();
    NoticeRecorder notice(dialog);
    dialog->CheckNowButton->click();
    // With no newer version a click shows the no-update message once and leaves the dialog on the
    // check page.
    EXPECT_EQ(messages.texts(), QStringList{kNoUpdate});
    EXPECT_EQ(dialog->lblUpdateLabelStatus->text(), "Updates might be available for this software.");
    EXPECT_EQ(page(), TUpdateAvailableDialog::PageCheck);

    messages.clear();
    publishNewVersion();
    // A second click while the first check waits for the server changes nothing.
    {
        // The second click is made only while WebUpdate1 reports Busy, that is while the first
        // click's check waits for the server; acted() confirms it happened.
        const ActInsideWait secondClick([&] { return dialog->WebUpdate1->Busy(); },
                                        [&] { dialog->CheckNowButton->click(); });
        dialog->CheckNowButton->click();
        ASSERT_TRUE(secondClick.acted()) << "no click came while the check waited";
    }
    // The second click adds no message, and in particular no no-update text.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(dialog->lblUpdateLabelStatus->text(), "Update Available");
    EXPECT_EQ(page(), TUpdateAvailableDialog::PageAvailable);
    EXPECT_TRUE(dialog->boolUpdateAvailable);
    // Two notices in all, one per finished check, false from the first and true from the second;
    // the click during the wait adds none.
    ASSERT_EQ(notice.notices.size(), 2);
    EXPECT_FALSE(notice.notices[0]);
    EXPECT_TRUE(notice.notices[1]);
}

// Download and install of every file through the wizard pages.
TEST_F(AutoUpdate, GoodFilesAreInstalled)
{
    publishNewVersion();
    // An older program file with the owner's execute bit lets the test check that replacing a file
    // keeps its mode.
    QFile old(QDir(installDir.path()).filePath("k730desk"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    old.setPermissions(old.permissions() | QFile::ExeOwner);

    ASSERT_TRUE(CheckForUpdateAtStart());
    dialog->prepareUpdateDialog(QString());
    dialog->show();
    dialog->UpdateNowButton->click();
    ASSERT_EQ(page(), TUpdateAvailableDialog::PageWhatsNew);
    // The trailing CRLF of the published text does not reach the memo.
    EXPECT_EQ(dialog->WhatsNewMemo->toPlainText(), "Faster network scan.");
    dialog->WhatsNewNextButton->click();
    ASSERT_EQ(page(), TUpdateAvailableDialog::PageFiles);
    // Files are listed in the order of the information file, each ticked by default.
    ASSERT_EQ(dialog->FileCheckList->count(), 2);
    EXPECT_EQ(dialog->FileCheckList->item(1)->text(), "help/Program_Setup.htm");
    EXPECT_EQ(dialog->FileCheckList->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(installed("k730desk"), "old program"); // nothing before the download is confirmed

    // Next downloads every ticked file and then shows the completed page, with the count of files
    // and the last file named by its base name only.
    dialog->FilesNextButton->click();
    ASSERT_EQ(page(), TUpdateAvailableDialog::PageCompleted);
    EXPECT_EQ(dialog->lblFileCount->text(), "2");
    EXPECT_EQ(dialog->lblFileName->text(), "Downloading Program_Setup.htm");
    EXPECT_EQ(installed("k730desk"), "old program"); // downloaded, not yet installed

    NoticeRecorder notice(dialog);
    // Only the restart installs; after it the update is gone, so the one notice is false.
    dialog->RestartNowButton->click();
    EXPECT_EQ(installed("k730desk"), kProgram);
    EXPECT_EQ(installed("help/Program_Setup.htm"), kHelp);
    // The replaced program keeps its execute bit.
    EXPECT_TRUE(QFileInfo(old.fileName()).permissions() & QFile::ExeOwner);
    // A file new to the folder gets the mode of any new file.
    QTemporaryDir elsewhere;
    // A file made in another temporary folder shows the mode any new file gets, which the newly
    // installed help file, in a subfolder the install made, must match.
    QFile fresh(elsewhere.filePath("fresh"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    EXPECT_EQ(QFileInfo(QDir(installDir.path()).filePath("help/Program_Setup.htm")).permissions(), fresh.permissions());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->boolUpdateAvailable);
    ASSERT_EQ(notice.notices.size(), 1);
    EXPECT_FALSE(notice.notices[0]);
    // A single message confirms the install.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("The update has been installed."));
}

// A file that does not match the information file is never installed, nor is anything else
// of the run.
TEST_F(AutoUpdate, BadChecksumIsNeverInstalled)
{
    // Three ways the served help file can differ from what its information line describes: same
    // length with other bytes, extra bytes, and a cut-off file.
    const struct {
        const char *name;
        QByteArray served;
    } cases[] = {
        {"same size, other bytes", QByteArray(kHelp).replace("new", "bad")},
        {"longer", kHelp + "<script>"},
        {"shorter", kHelp.left(5)},
    };
    for (const auto &c : cases) {
        messages.clear();
        publishNewVersion();
        // Replaced after publish, so the information file still describes the good contents while
        // the server hands out the bad ones.
        server.put(kFolder + "help/Program_Setup.htm", c.served);
        openFileList();
        dialog->FilesNextButton->click();
        // One signature error per run, after which the dialog closes.
        EXPECT_EQ(messages.texts(), QStringList{Aborted("Signature Error #11")}) << c.name;
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        // The download folder is cleared, a later Install call has nothing to install, and the
        // install folder stays empty, so even the program file that matched is not installed.
        EXPECT_TRUE(dialog->WebUpdate1->DownloadFolder().isEmpty()) << c.name;
        QString keptIn;
        EXPECT_FALSE(dialog->WebUpdate1->Install(installDir.path(), keptIn)) << c.name;
        EXPECT_TRUE(QDir(installDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << c.name;
    }
}

TEST_F(AutoUpdate, OnlyTickedFilesAreDownloaded)
{
    // Empty What's New text, so the wizard skips that page.
    publish("1.8.0.2", {{"k730desk", kProgram}, {"help/Program_Setup.htm", kHelp}}, "");
    openFileList(); // without "What's new" text straight to the file list
    dialog->FileCheckList->item(0)->setCheckState(Qt::Unchecked);
    dialog->FileCheckList->item(1)->setCheckState(Qt::Unchecked);
    // Next stays disabled while no file is ticked and is enabled again by ticking one.
    EXPECT_FALSE(dialog->FilesNextButton->isEnabled());
    dialog->FileCheckList->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->FilesNextButton->isEnabled());
    dialog->FilesNextButton->click();
    ASSERT_EQ(page(), TUpdateAvailableDialog::PageCompleted);
    // The server saw the information file once, from the check at start, and then only the ticked
    // file; the unticked program was never requested.
    EXPECT_EQ(server.paths(), QStringList({kInfoPath, kFolder + "help/Program_Setup.htm"}));
    dialog->RestartNowButton->click();
    EXPECT_EQ(installed("help/Program_Setup.htm"), kHelp);
    EXPECT_EQ(installed("k730desk"), "(missing)");
}

TEST_F(AutoUpdate, CancelOnAWizardPageEndsTheRun)
{
    publishNewVersion();
    // Cancels on each wizard page in turn, reusing the same dialog, so every cancel must leave it
    // ready for the next check.
    for (int cancelPage : {TUpdateAvailableDialog::PageWhatsNew, TUpdateAvailableDialog::PageFiles,
                           TUpdateAvailableDialog::PageCompleted}) {
        ASSERT_TRUE(CheckForUpdateAtStart());
        dialog->prepareUpdateDialog(QString());
        dialog->show();
        dialog->UpdateNowButton->click();
        if (cancelPage == TUpdateAvailableDialog::PageWhatsNew) {
            dialog->WhatsNewCancelButton->click();
        } else {
            dialog->WhatsNewNextButton->click();
            if (cancelPage == TUpdateAvailableDialog::PageFiles) {
                dialog->FilesCancelButton->click();
            } else {
                dialog->FilesNextButton->click();
                ASSERT_EQ(page(), TUpdateAvailableDialog::PageCompleted);
                dialog->CompletedCancelButton->click();
            }
        }
        // Even after the files were downloaded, cancelling on the completed page closes the dialog
        // and installs nothing.
        EXPECT_FALSE(dialog->isVisible()) << cancelPage;
        EXPECT_TRUE(QDir(installDir.path()).isEmpty()) << cancelPage;
    }
    // No page's cancel shows a message.
    EXPECT_TRUE(messages.texts().isEmpty());
}

// The checked files cannot be put into the program folder: they stay where the user is told.
TEST_F(AutoUpdate, FilesThatCannotBeInstalledAreKept)
{
    // Two ways the install can fail: an install folder that does not exist, which is reported only
    // by the kept-files message, and a replace that fails with an error first.
    const struct {
        const char *name;
        const char *installFolder; // below the test's folder
        bool blockedByFolder;      // a folder where the program file should go
        QStringList errors;
    } cases[] = {
        {"no program folder", "no such folder", false, {}},
        {"file replace fails", "", true, {Aborted("File Replace Error #19")}},
    };
    for (const auto &c : cases) {
        messages.clear();
        publishNewVersion();
        // An empty name gives the test's folder itself; the other name is a path that does not
        // exist.
        dialog->InstallFolder = installDir.filePath(c.installFolder);
        if (c.blockedByFolder)
            QDir(dialog->InstallFolder).mkpath("k730desk");
        openFileList();
        dialog->FilesNextButton->click();
        dialog->RestartNowButton->click();
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        QStringList texts = messages.texts();
        // The last message tells where the files were kept; any error messages come before it.
        ASSERT_EQ(texts.size(), c.errors.size() + 1) << c.name;
        const QString where = texts.takeLast();
        EXPECT_EQ(texts, c.errors) << c.name;
        // The folder is read from the text after `are in "`, eight characters long, with the last
        // two characters dropped, the closing quote and the one after it; e.g. `are in "/tmp/k".`
        // gives /tmp/k.
        const qsizetype at = where.lastIndexOf("are in \"");
        ASSERT_GE(at, 0) << where.toStdString();
        const QString keptIn = where.mid(at + 8).chopped(2);
        QFile kept(QDir(keptIn).filePath("k730desk"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << keptIn.toStdString();
        EXPECT_EQ(kept.readAll(), kProgram) << c.name;
        // Removed so the next case does not find the previous case's files.
        QDir(keptIn).removeRecursively();
    }
    // A failed install does not create the missing install folder.
    EXPECT_FALSE(QFileInfo::exists(installDir.filePath("no such folder")));
}

// "Abort Update" or closing the window while a file is on its way ends the run quietly.
TEST_F(AutoUpdate, DownloadCanBeAborted)
{
    for (bool viaAbortButton : {true, false}) {
        messages.clear();
        publishNewVersion();
        // Status 0 makes the server keep the request open without an answer, so the download waits
        // until the user ends it.
        server.put(kFolder + "k730desk", "", 0); // never answers
        openFileList();
        // Once the file is on its way (the server keeps it), the user ends the run.
        const ActInsideWait ending(
            [&] { return page() == TUpdateAvailableDialog::PageDownload && dialog->WebUpdate1->Busy(); }, [&] {
                if (viaAbortButton) {
                    // The Yes answer is queued before the click so the abort question is answered
                    // at once.
                    messages.answer(MessageButton::Yes);
                    dialog->AbortUpdateButton->click();
                } else {
                    dialog->close();
                }
            });
        dialog->FilesNextButton->click();
        EXPECT_TRUE(ending.acted()) << viaAbortButton << ": the download page never waited for the file";
        EXPECT_FALSE(dialog->isVisible()) << viaAbortButton;
        // The abort button asks once for confirmation; closing the window asks nothing.
        EXPECT_EQ(messages.texts(), viaAbortButton ? QStringList{"Abort update process?"} : QStringList{})
            << viaAbortButton;
        // An aborted run leaves no download folder and installs nothing.
        EXPECT_TRUE(dialog->WebUpdate1->DownloadFolder().isEmpty()) << viaAbortButton;
        EXPECT_TRUE(QDir(installDir.path()).isEmpty()) << viaAbortButton;
    }
}

TEST_F(AutoUpdate, ServerFaultsAreReportedOnceAndSilentAtStart)
{
    // Server faults: a missing information file, a version that is not a number, and a listed file
    // name that climbs out of the install folder.
    const struct {
        const char *name;
        QByteArray info; // empty: the information file is missing
        const char *error;
    } cases[] = {
        {"missing", "", "Update Not Found Error #2"},
        {"malformed", "[UPDATE]\r\nVERSION=next\r\n", "Incorrect Source Error #10"},
        {"unsafe file name", "[UPDATE]\r\nVERSION=2\r\n[FILES]\r\n../../bin/sh=1," + QByteArray(64, 'a'),
         "Incorrect Source Error #10"},
    };
    for (const auto &c : cases) {
        // An empty case stands for a missing file and is served with status 404.
        if (c.info.isEmpty())
            server.put(kInfoPath, "gone", 404);
        else
            server.put(kInfoPath, c.info);
        messages.clear();
        // The check at start reports nothing, while a check the user starts reports the error once
        // and closes the dialog.
        EXPECT_FALSE(CheckForUpdateAtStart()) << c.name;
        EXPECT_TRUE(messages.texts().isEmpty()) << c.name;

        dialog->prepareUpdateDialog(QString());
        dialog->show();
        dialog->CheckNowButton->click();
        EXPECT_EQ(messages.texts(), QStringList{Aborted(c.error)}) << c.name;
        EXPECT_FALSE(dialog->isVisible()) << c.name;
    }
}

TEST_F(AutoUpdate, PlainHttpGoesToLoopbackOnly)
{
    // A plain http address that is not loopback is refused as an incorrect source.
    dialog->WebUpdate1->URL = "http://192.0.2.1" + kInfoPath;
    dialog->show();
    dialog->CheckNowButton->click();
    EXPECT_EQ(messages.texts(), QStringList{Aborted("Incorrect Source Error #10")});
}

// The real server speaks HTTPS: a certificate nobody vouches for is refused before a request
// is sent.
TEST_F(AutoUpdate, HttpsServerMustBeTrusted)
{
    QTemporaryDir certificateDir;
    QSslCertificate certificate;
    const QSslConfiguration tls = SelfSignedTls(certificateDir.path(), certificate);
    // Without openssl there is no certificate to test with, so the test is skipped.
    if (tls.isNull())
        GTEST_SKIP() << "openssl made no certificate";
    UpdateTestServer https(tls);
    // No [WHATSNEW] section, so the wizard later goes straight to the file list.
    https.put(kInfoPath, "[UPDATE]\r\nVERSION=1.8.0.2\r\n[FILES]\r\n" + UpdateFileLine("k730desk", kProgram).toLatin1());
    https.put(kFolder + "k730desk", kProgram);
    // Set on the updater directly, in place of the address from the settings.
    dialog->WebUpdate1->URL = https.base() + kInfoPath;

    EXPECT_FALSE(CheckForUpdateAtStart());
    // The certificate is refused during the handshake, so the server records no request.
    EXPECT_TRUE(https.requests().isEmpty());
    dialog->prepareUpdateDialog(QString());
    dialog->show();
    dialog->CheckNowButton->click();
    EXPECT_EQ(messages.texts(), QStringList{Aborted("Access Error #1")});
    EXPECT_TRUE(https.requests().isEmpty());

    messages.clear();
    // Adding the server's own certificate as an extra CA makes the same server trusted; the full
    // check, download and install then succeed.
    dialog->WebUpdate1->ExtraCaCertificates = {certificate.toPem()};
    openFileList();
    dialog->FilesNextButton->click();
    dialog->RestartNowButton->click();
    EXPECT_EQ(installed("k730desk"), kProgram);
    // Requests go to the information file first and then to the program file.
    EXPECT_EQ(https.paths(), QStringList({kInfoPath, kFolder + "k730desk"}));
    EXPECT_TRUE(https.requests()[0].headers.value("authorization").startsWith("Basic "));
}

TEST_F(AutoUpdate, ServerThatNeverAnswersTimesOut)
{
    server.setSilent(true);
    // A short receive time-out so each check gives up quickly against the silent server.
    dialog->WebUpdate1->ReceiveTimeOut = 200;
    EXPECT_FALSE(CheckForUpdateAtStart());
    EXPECT_TRUE(messages.texts().isEmpty());

    dialog->prepareUpdateDialog(QString());
    dialog->show();
    dialog->CheckNowButton->click();
    EXPECT_EQ(messages.texts(), QStringList{Aborted("Access Error #1")});
    // Each check asked once at most: whether a request reached the server before its time-out
    // is up to how soon a starved test gets the processor.
    EXPECT_LE(server.requests().size(), 2);
    // Whatever did arrive asked only for the information file.
    for (const auto &request : server.requests())
        EXPECT_EQ(request.path, kInfoPath);
}

TEST_F(AutoUpdate, NotificationOffAsksTheServerNothingAtStart)
{
    publishNewVersion();
    // With notification off, an automatic check returns false, sends no notice and asks the server
    // nothing, forced or not.
    dialog->SetAUU_CheckForUpdateFlag(false);
    for (bool force : {true, false}) {
        NoticeRecorder notice(dialog);
        EXPECT_FALSE(dialog->CheckForUpdateAuto(force));
        EXPECT_TRUE(notice.notices.isEmpty());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(AutoUpdateNotificationEnabled());

    // A check the user starts still asks.
    dialog->show();
    // A check the user starts ignores the setting: one request, and the update is found.
    dialog->CheckNowButton->click();
    EXPECT_EQ(page(), TUpdateAvailableDialog::PageAvailable);
    EXPECT_EQ(server.requests().size(), 1);
}

// First start: the notification page comes first and the user's answer counts at once.
TEST_F(AutoUpdate, FirstStartAsksAboutTheNotification)
{
    publishNewVersion();
    TReg store;
    store.setPath(kSetup);
    // Without the first-start key a fresh dialog takes this start as the first.
    store.DeleteValue(kNotification, "FirstTimeStartID");
    FreeAutoUpdate();
    dialog = InitAutoUpdate();
    ASSERT_TRUE(dialog->AuFirstTimeStart);

    bool shown = false;
    // Runs once the notification page's modal loop is up: it records whether the dialog is modal
    // on that page, picks R2 and closes the page.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == dialog && page() == TUpdateAvailableDialog::PageNotification;
        dialog->R2->setChecked(true);
        dialog->NotificationCloseButton->click();
    });
    // The R2 answer turns notification off, so the start check finds nothing and asks nothing; the
    // first-start key is written and the setting stored as false.
    EXPECT_FALSE(CheckForUpdateAtStart());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(store.ReadString(kNotification, "FirstTimeStartID", ""), QString::fromLatin1(UpdateStartKey));
    EXPECT_FALSE(store.ReadBoolean(kNotification, "UpdateNotification", true));
    EXPECT_FALSE(dialog->AuFirstTimeStart);
}

// The program start leaves the dialog for later: a start that neither shows it nor asks the
// server makes none, and the first use makes it on the main window as the start would have.
TEST_F(AutoUpdate, TheStartMakesTheDialogWhenItIsFirstNeeded)
{
    publishNewVersion();
    QWidget mainWindow;
    TReg store;
    store.setPath(kSetup);
    // The three first uses of the dialog tried below.
    enum class Use { StartCheck, CheckForUpdates, ProgramProperties };
    const struct {
        const char *name;
        bool notification, firstStart;
        Use use;
        bool madeAtStart;
    } cases[] = {
        {"notification off: Check for updates", false, false, Use::CheckForUpdates, false},
        {"notification off: Program Properties", false, false, Use::ProgramProperties, false},
        {"notification on: the check at start", true, false, Use::StartCheck, true},
        {"first start: the notification page", false, true, Use::StartCheck, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FreeAutoUpdate();
        const qsizetype requestsBefore = server.requests().size();
        store.WriteBoolean(kNotification, "UpdateNotification", c.notification);
        if (c.firstStart)
            store.DeleteValue(kNotification, "FirstTimeStartID");
        else
            store.WriteString(kNotification, "FirstTimeStartID", QString::fromLatin1(UpdateStartKey));
        // Preparing the update support on the main window makes no dialog yet.
        PrepareAutoUpdate(&mainWindow);
        EXPECT_EQ(UpdateAvailableDialog, nullptr);
        EXPECT_EQ(AutoUpdateNotificationEnabled(), c.notification);

        int shownPage = -1;
        // Rejects whatever update dialog is modal and records its page; the page stays -1 when
        // none was shown.
        QTimer::singleShot(0, [&] {
            if (auto *modal = qobject_cast<TUpdateAvailableDialog *>(QApplication::activeModalWidget())) {
                shownPage = modal->cxUpdatePageControl->currentIndex();
                modal->reject();
            }
        });
        const bool found = CheckForUpdateAtStart();
        EXPECT_EQ(found, c.notification);
        // The dialog exists after the start only when the start showed it or asked the server.
        EXPECT_EQ(UpdateAvailableDialog != nullptr, c.madeAtStart);
        EXPECT_EQ(server.requests().size() - requestsBefore, c.notification ? 1 : 0);
        EXPECT_EQ(shownPage, c.firstStart ? int(TUpdateAvailableDialog::PageNotification) : -1);
        if (c.use == Use::CheckForUpdates) {
            QTimer::singleShot(0, [&] {
                if (auto *modal = qobject_cast<TUpdateAvailableDialog *>(QApplication::activeModalWidget())) {
                    shownPage = modal->cxUpdatePageControl->currentIndex();
                    EXPECT_EQ(modal->windowTitle(), "Check for Update");
                    EXPECT_FALSE(modal->AutoUpdateNoteCheckBox->isChecked());
                    modal->reject();
                }
            });
            // Check for updates makes the dialog on the check page, titled without a prefix and
            // with the notification box unticked because notification is off.
            CheckForUpdatesClick();
            EXPECT_EQ(shownPage, int(TUpdateAvailableDialog::PageCheck));
        } else if (c.use == Use::ProgramProperties) {
            // Turning notification on through the shell's settings access writes the setting and
            // makes the dialog.
            AutoUpdateSettingsAccess().setCheckForUpdateFlag(true);
            EXPECT_TRUE(store.ReadBoolean(kNotification, "UpdateNotification", false));
            EXPECT_TRUE(AutoUpdateNotificationEnabled());
        }
        // Whichever use came first, the dialog is parented to the main window and initialized.
        ASSERT_NE(UpdateAvailableDialog, nullptr);
        EXPECT_EQ(UpdateAvailableDialog->parentWidget(), &mainWindow);
        EXPECT_TRUE(UpdateAvailableDialog->AuInitialized);
    }
    FreeAutoUpdate();
    // The loop freed the fixture's dialog, so a new one is made for TearDown to free.
    dialog = InitAutoUpdate(); // for the fixture's tear-down
}

TEST_F(AutoUpdate, ProxyPasswordIsStoredOnlyWhenRemembered)
{
    // Version 1 with no files: the checks below find no update.
    server.put(kInfoPath, "[UPDATE]\r\nVERSION=1\r\n");
    // The test server also acts as a proxy that requires these credentials.
    server.setProxyCredentials("proxy user", "s3cret");
    for (bool remember : {false, true}) {
        dialog->prepareUpdateDialog(QString());
        dialog->show();
        dialog->CheckProxyButton->click();
        ASSERT_EQ(page(), TUpdateAvailableDialog::PageProxy);
        EXPECT_EQ(dialog->ProxyPassword->echoMode(), QLineEdit::Password);
        dialog->UseProxy->setChecked(true);
        dialog->ProxyAddress->setText("127.0.0.1");
        dialog->ProxyPort->setText(QString::number(server.port()));
        dialog->ProxyUserName->setText("proxy user");
        dialog->ProxyPassword->setText("s3cret");
        dialog->RememberProxyPassword->setChecked(remember);
        dialog->ProxyAcceptButton->click();
        EXPECT_EQ(page(), TUpdateAvailableDialog::PageCheck) << remember;

        TReg store;
        store.setPath(kSetup);
        EXPECT_TRUE(store.ReadBoolean(kProxy, "USE", false));
        EXPECT_EQ(store.ReadString(kProxy, "ADDR", ""), "127.0.0.1");
        EXPECT_EQ(store.ReadInteger(kProxy, "PORT", 0), server.port());
        EXPECT_EQ(store.ReadString(kProxy, "UN", ""), "proxy user");
        // The password is written to the store, and appears in the store file's bytes, only when
        // remembered.
        EXPECT_EQ(store.ValueExists(kProxy, "PW"), remember);
        EXPECT_EQ(store.ReadString(kProxy, "PW", ""), remember ? "s3cret" : "");
        QFile storeFile(TReg::storeFileName());
        ASSERT_TRUE(storeFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(storeFile.readAll().contains("s3cret"), remember);

        // This run checks through the proxy with the password; the next run knows it only
        // when it was remembered.
        const QString address = "http://127.0.0.2:9" + kInfoPath;
        dialog->WebUpdate1->URL = address;
        EXPECT_FALSE(dialog->CheckForUpdate(false));
        EXPECT_TRUE(messages.texts().isEmpty()) << remember;
        ASSERT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(server.requests().last().target, address);
        EXPECT_EQ(server.requests().last().headers.value("proxy-authorization"),
                  "Basic " + QByteArray("proxy user:s3cret").toBase64());

        // A new dialog reads the stored proxy settings again: it has the password only when it was
        // remembered, and without it the proxy refuses with an access error.
        FreeAutoUpdate();
        dialog = InitAutoUpdate();
        dialog->WebUpdate1->URL = address;
        EXPECT_EQ(dialog->ProxyPassword->text(), remember ? "s3cret" : "");
        EXPECT_FALSE(dialog->CheckForUpdate(false));
        EXPECT_EQ(messages.texts(), remember ? QStringList{} : QStringList{Aborted("Access Error #1")});
        messages.clear();
    }
}

TEST_F(AutoUpdate, ProgramPropertiesUseTheUpdateSettings)
{
    // L60 mirrors the update notification setting of the dialog.
    TPSetup setup;
    setup.show();
    EXPECT_TRUE(setup.L60->isChecked());
    setup.L60->setChecked(false);
    // Saving with the box unticked turns notification off in the dialog and selects R2.
    setup.SaveSetupClick();
    EXPECT_FALSE(dialog->boolAutoUpdateNotificationEnabled);
    EXPECT_TRUE(dialog->R2->isChecked());

    bool onProxyPage = false;
    // URLClick opens the dialog modally on the proxy page; the timer types an address, ticks the
    // notification box there and cancels.
    QTimer::singleShot(0, [&] {
        onProxyPage = QApplication::activeModalWidget() == dialog && page() == TUpdateAvailableDialog::PageProxy;
        dialog->ProxyAddress->setText("typed but cancelled");
        dialog->AutoUpdateNoteCheckBox2->setChecked(true);
        dialog->ProxyCancelButton->click();
    });
    setup.URLClick();
    EXPECT_TRUE(onProxyPage);
    EXPECT_FALSE(dialog->isVisible());
    // Ticking the box on the proxy page takes effect even though the page was cancelled, while the
    // typed address is discarded.
    EXPECT_TRUE(setup.L60->isChecked()); // the box on the proxy page changed the setting
    EXPECT_EQ(dialog->ProxyAddress->text(), "");

    // With the dialog marked uninitialized, the check at start shows a message and returns false.
    dialog->AuInitialized = false;
    EXPECT_FALSE(CheckForUpdateAtStart());
    EXPECT_EQ(messages.texts(), QStringList{"Automatic Update Not Initialized!"});
}

} // namespace
