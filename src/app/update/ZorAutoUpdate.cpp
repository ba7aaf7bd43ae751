/*
 * Runs the automatic update as one dialog of stacked pages: first-start notification, check,
 * update available, what's new, file choice, download, completion and proxy settings. buildPage
 * makes each page once and showPage switches between them. initializeAU must first receive six
 * non-empty settings; otherwise every check shows "not initialized". Proxy settings go from the
 * settings store through the proxy controls into WebUpdate1 before each server request.
 * boolSuppressError, boolSuppressDialogs and boolAbortAutoUpdate coordinate WebUpdate1's signals
 * with the click handlers. The free functions create the single dialog on first need and lend it
 * to the shell through TAutoUpdateNotifier and TUpdateSettingsAccess.
 */
#include "ZorAutoUpdate.h"

#include "DialogParts.h"
#include "Messages.h"
#include "Setup.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "ZorWebUpdate.h"
#include "uReg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The single dialog; the destructor clears it when it points at the object being destroyed.
TUpdateAvailableDialog *UpdateAvailableDialog = nullptr;

namespace {

const QString NotInitializedText = QStringLiteral("Automatic Update Not Initialized!");
const QString NoUpdateText =
    QStringLiteral("No update available, you are currently using the most recent version of this software.");
const QString MightBeAvailableText = QStringLiteral("Updates might be available for this software.");
const QString CheckOnStartupText = QStringLiteral("Check for updates on startup of this program (recommended).");

// Value names under the notification and proxy keys of the settings store.
const QString NotificationValue = QStringLiteral("UpdateNotification");
const QString FirstStartValue = QStringLiteral("FirstTimeStartID");
const QString ProxyUseValue = QStringLiteral("USE");
const QString ProxyAddressValue = QStringLiteral("ADDR");
const QString ProxyPortValue = QStringLiteral("PORT");
const QString ProxyUserValue = QStringLiteral("UN");
const QString ProxyPasswordValue = QStringLiteral("PW");
// DefaultProxyPort is what Load_Proxy_settings shows when no port is stored; NoProxyPort is what
// Transfer_Settings hands WebUpdate1 when no proxy is used.
constexpr int DefaultProxyPort = 8080;
constexpr int NoProxyPort = 21;
// Typed-length limit of the proxy address, user name and password edits.
constexpr int ProxyTextLength = 60;

// The message text of a status code of the update component; empty for the codes that are
// not errors.
QString StatusText(int code)
{
    static const struct {
        int code;
        const char *prefix;
    } kTexts[] = {
        {1, "Access Error #"},
        {2, "Update Not Found Error #"},
        {8, "CAB Error #"},
        {9, "Spawning Error #"},
        {10, "Incorrect Source Error #"},
        {11, "Signature Error #"},
        {16, "Post connection Failure Error #"},
        {17, "Post Error #"},
        {19, "File Replace Error #"},
        {255, "Automatic Update Error Code: #"},
    };
    for (const auto &t : kTexts) {
        if (t.code == code)
            return QString::fromLatin1(t.prefix) + QString::number(code);
    }
    return QString();
}

// Bold at 1.2 times the inherited point size, so 9 pt becomes 10.8 pt.
QLabel *TitleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

QLabel *TextLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A given validator belongs to the caller's parent; LimitTypedLength caps what can be typed.
QLineEdit *LimitedEdit(int maxLength, QWidget *parent, QValidator *validator = nullptr)
{
    auto *edit = new QLineEdit(parent);
    if (validator)
        edit->setValidator(validator);
    LimitTypedLength(edit, maxLength);
    return edit;
}

} // namespace

TUpdateAvailableDialog::TUpdateAvailableDialog(QWidget *parent)
    : QDialog(parent)
    , WebUpdate1(new TWebUpdate(this))
    , cxUpdatePageControl(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("Automatic Update"));
    WebUpdate1->CurrentVersion = QString::fromLatin1(UpdateProgramVersion);
    // Pages are added in page-number order, so each page's index in the stacked widget equals its
    // Page constant. showPage and intProxyReturnPage rely on this.
    for (int page = 0; page < PageCount; ++page)
        cxUpdatePageControl->addWidget(buildPage(page));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxUpdatePageControl);

    connect(WebUpdate1, &TWebUpdate::Status, this, &TUpdateAvailableDialog::WebUpdate1Status);
    connect(WebUpdate1, &TWebUpdate::FileProgress, this, &TUpdateAvailableDialog::WebUpdate1FileProgress);
}

TUpdateAvailableDialog::~TUpdateAvailableDialog()
{
    if (UpdateAvailableDialog == this)
        UpdateAvailableDialog = nullptr;
}

// Creates one page's widgets and keeps its controls in members. A page's members exist only once
// its case has run, so controls of later pages are used only inside signal handlers, which run
// after construction.
QWidget *TUpdateAvailableDialog::buildPage(int page)
{
    auto *widget = new QWidget(this);
    auto *layout = new QVBoxLayout(widget);
    switch (page) {
    case PageNotification: {
        layout->addWidget(TitleLabel(QStringLiteral("Automatic Update Notification"), widget));
        layout->addWidget(TextLabel(QStringLiteral("This program can look for a newer version of itself each time it "
                                                   "starts."),
                                    widget));
        R1 = new QRadioButton(
            QStringLiteral("Yes, I would like to enable the automatic update notification (recommended)."), widget);
        R2 = new QRadioButton(QStringLiteral("No, I would like to check for updates manually (See info below)."),
                              widget);
        // Checked before the toggled handlers below are connected. Those handlers use the check
        // boxes of the check and proxy pages, which do not exist yet while this page is built.
        R1->setChecked(true);
        layout->addWidget(R1);
        layout->addWidget(R2);
        layout->addWidget(TextLabel(QStringLiteral("Info: you can check for updates at any time with \"Check for "
                                                   "updates\" in the Help menu."),
                                    widget));
        NotificationProxyButton = NewButton(widget, QStringLiteral("&Proxy Settings"));
        NotificationCloseButton = NewButton(widget, QStringLiteral("&Close"));
        layout->addStretch();
        layout->addLayout(ButtonRow({NotificationProxyButton, NotificationCloseButton}));
        connect(R1, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                AutoUpdateNoteCheckBox->setChecked(true);
                AutoUpdateNoteCheckBox2->setChecked(true);
            }
        });
        connect(R2, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                AutoUpdateNoteCheckBox->setChecked(false);
                AutoUpdateNoteCheckBox2->setChecked(false);
            }
        });
        connect(NotificationProxyButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxySettingsClick);
        // Saving writes the radio choice and the start key, which ends the first-start state.
        connect(NotificationCloseButton, &QPushButton::clicked, this, [this] {
            Save_AutoUpdate_Check_Setting();
            accept();
        });
        break;
    }
    case PageCheck: {
        layout->addWidget(TitleLabel(QStringLiteral("Would you like to check for updates now?"), widget));
        lblUpdateLabelStatus = TextLabel(MightBeAvailableText, widget);
        layout->addWidget(lblUpdateLabelStatus);
        AutoUpdateNoteCheckBox = new QCheckBox(CheckOnStartupText, widget);
        layout->addWidget(AutoUpdateNoteCheckBox);
        CheckNowButton = NewButton(widget, QStringLiteral("Check &Now")); // Alt+C is Cancel's
        CheckProxyButton = NewButton(widget, QStringLiteral("&Proxy Settings"));
        CheckCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addStretch();
        layout->addLayout(ButtonRow({CheckNowButton, CheckProxyButton, CheckCancelButton}));
        // The two "check on startup" boxes mirror each other through NotificationBoxClick. Setting
        // the other box emits toggled again, and the chain stops because toggled fires only on a
        // change.
        connect(AutoUpdateNoteCheckBox, &QCheckBox::toggled, this,
                [this](bool on) { NotificationBoxClick(AutoUpdateNoteCheckBox, on); });
        connect(CheckNowButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::CheckNowClick);
        connect(CheckProxyButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxySettingsClick);
        connect(CheckCancelButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::reject);
        break;
    }
    case PageAvailable: {
        layout->addWidget(TitleLabel(QStringLiteral("Updates are available!"), widget));
        layout->addWidget(TextLabel(QStringLiteral("Click 'Update Now' button to start the update process"), widget));
        for (const char *step : {"What's new in this update", "License Agreement", "Files available for update",
                                 "Download files", "Finalize Update"})
            layout->addWidget(new QLabel(QStringLiteral("    ") + QString::fromLatin1(step), widget));
        UpdateNowButton = NewButton(widget, QStringLiteral("&Update Now"));
        AvailableCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addStretch();
        layout->addLayout(ButtonRow({UpdateNowButton, AvailableCancelButton}));
        connect(UpdateNowButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::UpdateNowClick);
        connect(AvailableCancelButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::reject);
        break;
    }
    case PageWhatsNew: {
        layout->addWidget(TitleLabel(QStringLiteral("What's new in this update"), widget));
        WhatsNewMemo = new QPlainTextEdit(widget);
        WhatsNewMemo->setReadOnly(true);
        layout->addWidget(WhatsNewMemo);
        WhatsNewNextButton = NewButton(widget, QStringLiteral("&Next"));
        WhatsNewCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addLayout(ButtonRow({WhatsNewNextButton, WhatsNewCancelButton}));
        connect(WhatsNewNextButton, &QPushButton::clicked, this, [this] { showPage(PageFiles); });
        connect(WhatsNewCancelButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::reject);
        break;
    }
    case PageAgreement:
        // The update brings no terms of its own; the page keeps the page numbers.
        layout->addWidget(new QCheckBox(QStringLiteral("I accept"), widget));
        break;
    case PageFiles: {
        layout->addWidget(TitleLabel(QStringLiteral("Files available for update"), widget));
        layout->addWidget(TextLabel(QStringLiteral("Select files to update then press Next to start update process"),
                                    widget));
        FileCheckList = new QListWidget(widget);
        layout->addWidget(FileCheckList);
        FilesNextButton = NewButton(widget, QStringLiteral("&Next"));
        FilesCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addLayout(ButtonRow({FilesNextButton, FilesCancelButton}));
        // Every tick change re-evaluates Next through updateFilesNext.
        connect(FileCheckList, &QListWidget::itemChanged, this, &TUpdateAvailableDialog::updateFilesNext);
        connect(FilesNextButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::FileListNextClick);
        connect(FilesCancelButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::reject);
        break;
    }
    case PageDownload: {
        layout->addWidget(TitleLabel(QStringLiteral("Downloading files from update server..."), widget));
        auto *form = new QFormLayout;
        lblFileName = new QLabel(widget);
        lblFileCount = new QLabel(widget);
        form->addRow(QStringLiteral("Active file: "), lblFileName);
        form->addRow(QStringLiteral("Number of files: "), lblFileCount);
        layout->addLayout(form);
        DownloadProgress = new QProgressBar(widget);
        layout->addWidget(DownloadProgress);
        layout->addWidget(
            TextLabel(QStringLiteral("The automatic update will abort if the connection is lost for more than 20 sec."),
                      widget));
        AbortUpdateButton = NewButton(widget, QStringLiteral("&Abort Update"));
        layout->addStretch();
        layout->addLayout(ButtonRow({AbortUpdateButton}));
        connect(AbortUpdateButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::AbortUpdateClick);
        break;
    }
    case PageCompleted: {
        layout->addWidget(TitleLabel(QStringLiteral("Download completed."), widget));
        layout->addWidget(TextLabel(
            QStringLiteral("Click the 'Restart Now' button to install the update and restart your program."), widget));
        RestartNowButton = NewButton(widget, QStringLiteral("&Restart Now"));
        CompletedCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addStretch();
        layout->addLayout(ButtonRow({RestartNowButton, CompletedCancelButton}));
        connect(RestartNowButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::RestartNowClick);
        connect(CompletedCancelButton, &QPushButton::clicked, this, &TUpdateAvailableDialog::reject);
        break;
    }
    case PageProxy: {
        auto *group = new QGroupBox(QStringLiteral("Proxy Settings"), widget);
        auto *form = new QFormLayout(group);
        UseProxy = new QCheckBox(QStringLiteral("Use Proxy Server"), group);
        ProxyAddress = LimitedEdit(ProxyTextLength, group);
        // Accepts 0 to 65535 in at most five characters. The shown 8100 is replaced whenever
        // Load_Proxy_settings runs.
        ProxyPort = LimitedEdit(5, group, new QIntValidator(0, 65535, group));
        ProxyPort->setText(QStringLiteral("8100"));
        ProxyUserName = LimitedEdit(ProxyTextLength, group);
        ProxyPassword = LimitedEdit(ProxyTextLength, group);
        ProxyPassword->setEchoMode(QLineEdit::Password);
        RememberProxyPassword = new QCheckBox(QStringLiteral("Remember password"), group);
        form->addRow(UseProxy);
        form->addRow(QStringLiteral("Address:"), ProxyAddress);
        form->addRow(QStringLiteral("Port:"), ProxyPort);
        form->addRow(QStringLiteral("User name:"), ProxyUserName);
        form->addRow(QStringLiteral("Password:"), ProxyPassword);
        form->addRow(RememberProxyPassword);
        layout->addWidget(group);
        AutoUpdateNoteCheckBox2 = new QCheckBox(CheckOnStartupText, widget);
        layout->addWidget(AutoUpdateNoteCheckBox2);
        ProxyAcceptButton = NewButton(widget, QStringLiteral("&Accept"));
        ProxyCancelButton = NewButton(widget, QStringLiteral("&Cancel"));
        layout->addStretch();
        layout->addLayout(ButtonRow({ProxyAcceptButton, ProxyCancelButton}));
        connect(AutoUpdateNoteCheckBox2, &QCheckBox::toggled, this,
                [this](bool on) { NotificationBoxClick(AutoUpdateNoteCheckBox2, on); });
        connect(ProxyAcceptButton, &QPushButton::clicked, this, [this] { ProxyDoneClick(true); });
        connect(ProxyCancelButton, &QPushButton::clicked, this, [this] { ProxyDoneClick(false); });
        break;
    }
    default:
        break;
    }
    return widget;
}

void TUpdateAvailableDialog::showPage(int page)
{
    cxUpdatePageControl->setCurrentIndex(page);
}

// Returns true after showing the error, so callers can return at once.
bool TUpdateAvailableDialog::reportNotInitialized() const
{
    if (AuInitialized)
        return false;
    ShowMessageDialog(NotInitializedText, MessageKind::Error);
    return true;
}

// --- Settings ----------------------------------------------------------------------------

namespace {

// Every use makes its own store on the key given to initializeAU.
class UpdateStore : public TReg {
public:
    // Points a store at the key; each read or write in this file makes its own temporary store.
    explicit UpdateStore(const QString &key) { setPath(key); }
};

} // namespace

void TUpdateAvailableDialog::initializeAU(const QString &TAU_RGP_Update, const QString &TAU_strProgramName,
                                          const QString &TAUU_HttpUsername, const QString &TAUU_HttpPassword,
                                          const QString &TAUU_InfoFileUrl, const QString &TAUU_AU_StartKey)
{
    // The first empty argument leaves AuInitialized false and every other member as it was, so
    // later checks report "not initialized".
    for (const QString *argument : {&TAU_RGP_Update, &TAU_strProgramName, &TAUU_HttpUsername, &TAUU_HttpPassword,
                                    &TAUU_InfoFileUrl, &TAUU_AU_StartKey}) {
        if (argument->isEmpty()) {
            AuInitialized = false;
            return;
        }
    }
    AuInitialized = true;
    m_registryKey = TAU_RGP_Update;
    AU_strProgramName = TAU_strProgramName;
    WebUpdate1->Password = TAUU_HttpPassword;
    WebUpdate1->UserID = TAUU_HttpUsername;
    WebUpdate1->URL = TAUU_InfoFileUrl;
    AU_StartKey = TAUU_AU_StartKey;
    intProxyReturnPage = 0;
    // Proxy settings load before the notification setting. Loading the proxy settings also hands
    // them to WebUpdate1.
    Load_Proxy_settings();
    Load_AutoUpdate_Check_Setting();
}

// The notification flag defaults to true when absent. It counts as a first start when the stored
// start key differs from AU_StartKey; since initializeAU refuses an empty AU_StartKey, a store
// with no start key always reads as a first start.
void TUpdateAvailableDialog::Load_AutoUpdate_Check_Setting()
{
    const UpdateStore store(m_registryKey);
    const QString key = QString::fromLatin1(UpdateNotificationKey);
    SetAUU_CheckForUpdateFlag(store.ReadBoolean(key, NotificationValue, true));
    AuFirstTimeStart = store.ReadString(key, FirstStartValue, QString()) != AU_StartKey;
}

// Keeps the flag, the radio buttons and the store in step. The store is written at once whenever a
// key is known, so the load above writes back the value it has just read.
void TUpdateAvailableDialog::SetAUU_CheckForUpdateFlag(bool Value)
{
    boolAutoUpdateNotificationEnabled = Value;
    R1->setChecked(Value);
    R2->setChecked(!Value);
    if (!m_registryKey.isEmpty())
        UpdateStore(m_registryKey).WriteBoolean(QString::fromLatin1(UpdateNotificationKey), NotificationValue, Value);
}

// Writing the current start key marks the first start as done. Open and Close group the two
// writes.
void TUpdateAvailableDialog::Save_AutoUpdate_Check_Setting()
{
    boolAutoUpdateNotificationEnabled = R1->isChecked();
    UpdateStore store(m_registryKey);
    store.Open(); // one change set
    const QString key = QString::fromLatin1(UpdateNotificationKey);
    store.WriteBoolean(key, NotificationValue, boolAutoUpdateNotificationEnabled);
    store.WriteString(key, FirstStartValue, AU_StartKey);
    store.Close();
    AuFirstTimeStart = false;
}

void TUpdateAvailableDialog::Load_Proxy_settings()
{
    const UpdateStore store(m_registryKey);
    const QString key = QString::fromLatin1(ProxySettingsKey);
    UseProxy->setChecked(store.ReadBoolean(key, ProxyUseValue, false));
    ProxyAddress->setText(store.ReadString(key, ProxyAddressValue, QString()));
    // A stored port outside 0 to 65535 or a missing one gives DefaultProxyPort, by the range and
    // default passed here.
    ProxyPort->setText(QString::number(store.ReadInteger(key, ProxyPortValue, DefaultProxyPort, 0, 65535)));
    ProxyUserName->setText(store.ReadString(key, ProxyUserValue, QString()));
    // A stored password is one the user asked to remember.
    const bool remembered = store.ValueExists(key, ProxyPasswordValue);
    RememberProxyPassword->setChecked(remembered);
    // Without a stored password, the one typed earlier in this run is shown instead.
    // Save_Proxy_settings keeps that copy in memory only.
    ProxyPassword->setText(remembered ? store.ReadString(key, ProxyPasswordValue, QString()) : m_sessionProxyPassword);
    Transfer_Settings();
}

// With Remember ticked, the password goes to the store and the in-memory copy is cleared.
// Unticked, the stored value is deleted and the text is kept for this run only.
void TUpdateAvailableDialog::Save_Proxy_settings()
{
    UpdateStore store(m_registryKey);
    store.Open(); // one change set
    const QString key = QString::fromLatin1(ProxySettingsKey);
    store.WriteBoolean(key, ProxyUseValue, UseProxy->isChecked());
    store.WriteString(key, ProxyAddressValue, ProxyAddress->text());
    store.WriteIntegerAsString(key, ProxyPortValue, ProxyPort->text(), 0, 65535);
    store.WriteString(key, ProxyUserValue, ProxyUserName->text());
    if (RememberProxyPassword->isChecked()) {
        store.WriteString(key, ProxyPasswordValue, ProxyPassword->text());
        m_sessionProxyPassword.clear();
    } else {
        store.DeleteValue(key, ProxyPasswordValue);
        m_sessionProxyPassword = ProxyPassword->text();
    }
    store.Close();
    Transfer_Settings();
}

// Copies the proxy controls into WebUpdate1. Without a proxy, the address and credentials are
// cleared and the port becomes NoProxyPort. Both Load_Proxy_settings and Save_Proxy_settings end
// here, so WebUpdate1 matches the controls after either.
void TUpdateAvailableDialog::Transfer_Settings()
{
    if (UseProxy->isChecked()) {
        WebUpdate1->Proxy = ProxyAddress->text();
        WebUpdate1->Port = ProxyPort->text().toInt();
        WebUpdate1->ProxyUserID = ProxyUserName->text();
        WebUpdate1->ProxyPassword = ProxyPassword->text();
    } else {
        WebUpdate1->Proxy.clear();
        WebUpdate1->ProxyUserID.clear();
        WebUpdate1->ProxyPassword.clear();
        WebUpdate1->Port = NoProxyPort;
    }
}

// --- Checks ------------------------------------------------------------------------------

bool TUpdateAvailableDialog::CheckForUpdateAuto(bool boolForce)
{
    // The start calls this forced; the user's choice still decides whether the server is
    // asked at all.
    Q_UNUSED(boolForce);
    if (reportNotInitialized())
        return false;
    // On a first start the notification page is shown modally first, so the choice made there
    // decides whether the server is asked below.
    if (AuFirstTimeStart)
        ShowUpdateDialog(QString());
    // With notification off, the server is never asked and no signal is emitted.
    if (!boolAutoUpdateNotificationEnabled) {
        boolUpdateAvailable = false;
        return false;
    }
    Load_Proxy_settings();
    // Silenced errors make WebUpdate1Status ignore every code during this check, and silenced
    // dialogs drop file progress. Both flags are restored before the signal.
    boolSuppressDialogs = true;
    boolSuppressError = true;
    boolAbortAutoUpdate = false;
    // An update counts only when a newer version exists and its file list is not empty.
    boolUpdateAvailable = WebUpdate1->NewVersionAvailable() && !WebUpdate1->FileList().isEmpty();
    boolSuppressDialogs = false;
    boolSuppressError = false;
    Q_EMIT updateAvailable(boolUpdateAvailable);
    return boolUpdateAvailable;
}

// Errors stay on here, so a failing request shows its own status message and sets
// boolAbortAutoUpdate. The "no update" message then stays away, and one failure gives one message.
bool TUpdateAvailableDialog::CheckForUpdate(bool ShowDialog)
{
    if (reportNotInitialized())
        return false;
    Load_Proxy_settings();
    boolSuppressDialogs = true;
    boolSuppressError = false;
    boolAbortAutoUpdate = false;
    const bool available = WebUpdate1->NewVersionAvailable() && !WebUpdate1->FileList().isEmpty();
    if (!available && ShowDialog && !boolAbortAutoUpdate)
        ShowMessageDialog(NoUpdateText, MessageKind::Information);
    return available;
}

// Page choice: first start gives the notification page, a known update the available page, and
// anything else the check page. A caption "X" gives the title "X - Check for Update".
void TUpdateAvailableDialog::prepareUpdateDialog(const QString &strCaption)
{
    if (AuFirstTimeStart)
        showPage(PageNotification);
    else if (boolUpdateAvailable)
        showPage(PageAvailable);
    else
        showPage(PageCheck);
    lblUpdateLabelStatus->setText(MightBeAvailableText);
    setWindowTitle(strCaption.isEmpty() ? QStringLiteral("Check for Update")
                                        : strCaption + QStringLiteral(" - Check for Update"));
}

void TUpdateAvailableDialog::ShowUpdateDialog(const QString &strCaption)
{
    prepareUpdateDialog(strCaption);
    exec();
}

void TUpdateAvailableDialog::showEvent(QShowEvent *event)
{
    // Setting these boxes emits toggled only on a change, and NotificationBoxClick then rewrites
    // the same flag value.
    AutoUpdateNoteCheckBox->setChecked(boolAutoUpdateNotificationEnabled);
    AutoUpdateNoteCheckBox2->setChecked(boolAutoUpdateNotificationEnabled);
    QDialog::showEvent(event);
}

void TUpdateAvailableDialog::CheckNowClick()
{
    // A second click while the check waits for the server would read as "no update".
    if (WebUpdate1->Busy() || reportNotInitialized())
        return;
    boolSuppressError = false;
    lblUpdateLabelStatus->setText(QStringLiteral("Checking for updates..."));
    // Paints the waiting text at once, since CheckForUpdate returns only after the server has
    // answered.
    lblUpdateLabelStatus->repaint();
    if (CheckForUpdate(false)) {
        lblUpdateLabelStatus->setText(QStringLiteral("Update Available"));
        showPage(PageAvailable);
        boolUpdateAvailable = true;
    } else if (!boolAbortAutoUpdate) {
        boolUpdateAvailable = false;
        lblUpdateLabelStatus->setText(MightBeAvailableText);
        ShowMessageDialog(NoUpdateText, MessageKind::Information);
    }
    // CheckForUpdate leaves dialogs suppressed; clearing them here lets a later download show its
    // progress.
    boolSuppressDialogs = false;
    Q_EMIT updateAvailable(boolUpdateAvailable);
}

// --- The update run ----------------------------------------------------------------------

void TUpdateAvailableDialog::UpdateNowClick()
{
    if (WebUpdate1->Busy())
        return;
    // Cancel stays disabled while the update information may be read again, and comes back before
    // any page changes.
    AvailableCancelButton->setEnabled(false);
    boolSuppressError = false;
    boolAbortAutoUpdate = false;
    // The dialog may open on this page after the silent check at start; the run reads the
    // information again when that check left nothing.
    bool ready = !WebUpdate1->FileList().isEmpty();
    if (!ready) {
        Load_Proxy_settings();
        ready = WebUpdate1->NewVersionAvailable() && !WebUpdate1->FileList().isEmpty();
    }
    AvailableCancelButton->setEnabled(true);
    if (!ready) {
        // After an abort the status message has already closed the dialog, so only the plain "no
        // update" case rejects here.
        if (!boolAbortAutoUpdate) {
            boolUpdateAvailable = false;
            ShowMessageDialog(NoUpdateText, MessageKind::Information);
            reject();
        }
        return;
    }
    const TUpdateInfo &info = WebUpdate1->Info();
    FileCheckList->clear();
    // Every file starts ticked. The list order follows info.files, and FileListNextClick maps
    // ticks to WebUpdate1->FileList() by index.
    for (const TUpdateFile &file : info.files) {
        auto *item = new QListWidgetItem(file.name, FileCheckList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    lblFileCount->setText(QString::number(info.files.size()));
    updateFilesNext();
    // A blank what's-new text goes straight to the file page.
    if (info.whatsNew.trimmed().isEmpty()) {
        showPage(PageFiles);
    } else {
        WhatsNewMemo->setPlainText(info.whatsNew);
        showPage(PageWhatsNew);
    }
}

// Next is enabled only while at least one file is ticked, so a download never starts with nothing
// selected.
void TUpdateAvailableDialog::updateFilesNext()
{
    bool anyTicked = false;
    for (int i = 0; i < FileCheckList->count(); ++i)
        anyTicked = anyTicked || FileCheckList->item(i)->checkState() == Qt::Checked;
    FilesNextButton->setEnabled(anyTicked);
}

void TUpdateAvailableDialog::FileListNextClick()
{
    if (WebUpdate1->Busy())
        return;
    QList<TUpdateFile> &files = WebUpdate1->FileList();
    int count = 0;
    // Marks each file selected or not and counts the ticks, so 3 of 5 ticked shows 3. Only indexes
    // present in both the list and FileList are touched.
    for (int i = 0; i < FileCheckList->count() && i < files.size(); ++i) {
        files[i].selected = FileCheckList->item(i)->checkState() == Qt::Checked;
        count += files[i].selected ? 1 : 0;
    }
    lblFileCount->setText(QString::number(count));
    lblFileName->clear();
    DownloadProgress->setRange(0, 100);
    DownloadProgress->setValue(0);
    showPage(PageDownload);
    // Download returns when the transfer ends. Failure rejects unless a status message already
    // aborted the run or the dialog has already closed, as after Abort Update.
    if (WebUpdate1->Download())
        showPage(PageCompleted);
    else if (!boolAbortAutoUpdate && isVisible())
        reject(); // cancelled
}

void TUpdateAvailableDialog::WebUpdate1FileProgress(const QString &fileName, qint64 position, qint64 maximum)
{
    // Ignored while dialogs are suppressed, that is, during checks.
    if (boolSuppressDialogs)
        return;
    lblFileName->setText(QStringLiteral("Downloading ") + fileName);
    // Percent from bytes: 512 of 2048 gives 25. An unknown size (maximum 0) shows 100 rather than
    // dividing by zero.
    DownloadProgress->setValue(maximum > 0 ? int(position * 100 / maximum) : 100);
}

void TUpdateAvailableDialog::AbortUpdateClick()
{
    if (ShowMessageDialog(QStringLiteral("Abort update process?"), MessageKind::Confirmation,
                          MessageButton::Yes | MessageButton::Cancel) != MessageButton::Yes)
        return;
    // Errors are silenced before Cancel, so the cancelled transfer's status code shows no message.
    boolSuppressError = true;
    WebUpdate1->Cancel();
    reject();
}

void TUpdateAvailableDialog::RestartNowClick()
{
    // Install target: InstallFolder when set, else ProgramFolder, else the executable's folder.
    const QString folder = InstallFolder.isEmpty()
                               ? (ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder)
                               : InstallFolder;
    boolSuppressError = false;
    boolAbortAutoUpdate = false;
    QString keptIn;
    // On success the known update is forgotten: the flag, the file list and the signal all say
    // none is left. On failure, keptIn names where the checked files remain, if anywhere.
    if (WebUpdate1->Install(folder, keptIn)) {
        boolUpdateAvailable = false;
        WebUpdate1->FileList().clear();
        Q_EMIT updateAvailable(false);
        ShowMessageDialog(QStringLiteral("The update has been installed. Please restart the program to use the new "
                                         "version."),
                          MessageKind::Information);
        accept();
        return;
    }
    if (!keptIn.isEmpty()) {
        // Downloaded and checked, but not (all) copied: the user can still put them in place.
        ShowMessageDialog(QStringLiteral("The update could not be installed into the program folder \"%1\".\n\n"
                                         "The checked update files are in \"%2\".")
                              .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(keptIn)),
                          MessageKind::Warning);
    }
    reject();
}

void TUpdateAvailableDialog::WebUpdate1Status(int code)
{
    // Only the first error code of a run is reported. boolAbortAutoUpdate is set before Cancel, so
    // the status Cancel itself may raise returns early. Code 10, for example, shows "Update
    // aborted : Incorrect Source Error #10" followed by the connection hint.
    if (boolSuppressError)
        return;
    const QString text = StatusText(code);
    if (text.isEmpty() || boolAbortAutoUpdate)
        return;
    boolAbortAutoUpdate = true;
    WebUpdate1->Cancel();
    // A program without its network part is no connection problem: say what is missing.
    const QString missingPart = code == wusAccessError ? WebUpdate1->MissingPartText() : QString();
    ShowMessageDialog(QStringLiteral("Update aborted : ")
                          + (missingPart.isEmpty()
                                 ? text + QStringLiteral("\n\nPlease check your connection or retry at a later time.")
                                 : missingPart),
                      MessageKind::Error);
    reject();
}

// Every Cancel button, Escape and the close box pass through here, so each one stops a running
// transfer before the dialog closes.
void TUpdateAvailableDialog::reject()
{
    // A close while a transfer runs stops it; the run then ends without a message.
    if (WebUpdate1->Busy()) {
        boolSuppressError = true;
        WebUpdate1->Cancel();
    }
    QDialog::reject();
}

// --- Proxy page and notification controls ------------------------------------------------

void TUpdateAvailableDialog::ProxySettingsClick()
{
    // Remembers the page to return to. ShowProxySettingDialog uses -1 instead, meaning the dialog
    // was opened for the proxy page alone.
    intProxyReturnPage = cxUpdatePageControl->currentIndex();
    showPage(PageProxy);
}

void TUpdateAvailableDialog::ShowProxySettingDialog()
{
    intProxyReturnPage = -1;
    Load_Proxy_settings();
    showPage(PageProxy);
    exec();
}

// Cancel reloads from the store, which also resets WebUpdate1. With -1 the whole dialog closes
// with the button's result; otherwise the remembered page comes back.
void TUpdateAvailableDialog::ProxyDoneClick(bool accepted)
{
    if (accepted)
        Save_Proxy_settings();
    else
        Load_Proxy_settings(); // drops the edits
    if (intProxyReturnPage < 0) {
        if (accepted)
            accept();
        else
            reject();
    } else {
        showPage(intProxyReturnPage);
    }
}

void TUpdateAvailableDialog::NotificationBoxClick(QCheckBox *box, bool checked)
{
    // The flag is written through SetAUU_CheckForUpdateFlag, which also moves the radio buttons of
    // the notification page.
    SetAUU_CheckForUpdateFlag(checked);
    QCheckBox *other = box == AutoUpdateNoteCheckBox ? AutoUpdateNoteCheckBox2 : AutoUpdateNoteCheckBox;
    other->setChecked(checked);
}

// --- Entry points ------------------------------------------------------------------------

namespace {

// The window the dialog is made for when the program first needs it (PrepareAutoUpdate).
struct TDeferredUpdateDialog {
    // A QPointer, so a parent destroyed before the dialog is needed gives a null parent rather
    // than a dangling one.
    QPointer<QWidget> parent;
    bool pending = false;
};
TDeferredUpdateDialog g_deferredUpdateDialog;

// What initializeAU is given: the update server settings, with the built-in defaults.
struct TUpdateSettings {
    QString key, programName, user, password, infoFileUrl, startKey;
};

TUpdateSettings ReadUpdateSettings()
{
    TUpdateSettings settings;
    settings.key = QString::fromLatin1(SetupSettingsPath);
    const UpdateStore store(settings.key);
    const QString server = QString::fromLatin1(UpdateServerKey);
    // Trailing slashes are chopped before UpdateInfoPath is appended, so a base ending in one or
    // more slashes joins the path without a doubled slash.
    QString base = store.ReadString(server, QStringLiteral("URL"), QString::fromLatin1(DefaultUpdateServer)).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    settings.programName = QString::fromLatin1(ApplicationTitle);
    settings.user = store.ReadString(server, QStringLiteral("UN"), QString::fromLatin1(DefaultUpdateUser));
    settings.password = store.ReadString(server, QStringLiteral("PW"), QString::fromLatin1(DefaultUpdatePassword));
    settings.infoFileUrl = base + QString::fromLatin1(UpdateInfoPath);
    settings.startKey = QString::fromLatin1(UpdateStartKey);
    return settings;
}

bool StoredNotificationEnabled()
{
    // Defaults to true when absent, as Load_AutoUpdate_Check_Setting does.
    return UpdateStore(QString::fromLatin1(SetupSettingsPath))
        .ReadBoolean(QString::fromLatin1(UpdateNotificationKey), NotificationValue, true);
}

// The start's check needs the dialog for the first start's notification page, for the check
// itself when the user wants to hear of updates, and to say that the update is not set up.
// Otherwise the start asks the server nothing and shows nothing.
bool StartCheckNeedsDialog()
{
    const TUpdateSettings settings = ReadUpdateSettings();
    // Only these three come from the store and can be empty. The other settings are constants, so
    // an empty one means initializeAU will refuse and the dialog must report it.
    for (const QString *value : {&settings.user, &settings.password, &settings.infoFileUrl}) {
        if (value->isEmpty())
            return true;
    }
    const QString firstStart = UpdateStore(settings.key)
                                   .ReadString(QString::fromLatin1(UpdateNotificationKey), FirstStartValue, QString());
    // A first start needs the notification page; otherwise the dialog is needed only when the user
    // wants to hear of updates.
    return firstStart != settings.startKey || StoredNotificationEnabled();
}

// The dialog, made now when the program start left it for later.
TUpdateAvailableDialog *UpdateDialog()
{
    // Creates the dialog only when PrepareAutoUpdate deferred it; otherwise it returns what
    // exists, possibly nullptr.
    if (!UpdateAvailableDialog && g_deferredUpdateDialog.pending)
        InitAutoUpdate(g_deferredUpdateDialog.parent);
    return UpdateAvailableDialog;
}

} // namespace

TUpdateAvailableDialog *InitAutoUpdate(QWidget *parent)
{
    // Clears the deferral first so UpdateDialog never creates a second one. An existing dialog is
    // reused, but its settings are read again on every call.
    g_deferredUpdateDialog = {};
    if (!UpdateAvailableDialog)
        UpdateAvailableDialog = new TUpdateAvailableDialog(parent);
    const TUpdateSettings settings = ReadUpdateSettings();
    UpdateAvailableDialog->initializeAU(settings.key, settings.programName, settings.user, settings.password,
                                        settings.infoFileUrl, settings.startKey);
    return UpdateAvailableDialog;
}

void PrepareAutoUpdate(QWidget *parent)
{
    // Nothing is deferred once the dialog exists.
    if (UpdateAvailableDialog)
        return;
    g_deferredUpdateDialog.parent = parent;
    g_deferredUpdateDialog.pending = true;
}

bool CheckForUpdateAtStart()
{
    // Skips making the dialog when it would ask and show nothing, returning false as a check with
    // notification off does.
    if (!UpdateAvailableDialog && g_deferredUpdateDialog.pending && !StartCheckNeedsDialog())
        return false; // as the dialog's check with the notification off
    TUpdateAvailableDialog *dialog = UpdateDialog();
    return dialog && dialog->CheckForUpdateAuto(true);
}

void CheckForUpdatesClick()
{
    if (TUpdateAvailableDialog *dialog = UpdateDialog())
        dialog->ShowUpdateDialog(QString());
}

bool AutoUpdateNotificationEnabled()
{
    if (UpdateAvailableDialog)
        return UpdateAvailableDialog->boolAutoUpdateNotificationEnabled;
    // Before the dialog exists, the stored flag is read only while creation is pending; with
    // neither a dialog nor a deferral, the answer is false.
    return g_deferredUpdateDialog.pending && StoredNotificationEnabled();
}

TUpdateSettingsAccess AutoUpdateSettingsAccess()
{
    TUpdateSettingsAccess access;
    access.notificationEnabled = [] { return AutoUpdateNotificationEnabled(); };
    // Changing the flag creates a deferred dialog, so the change reaches the store through it.
    access.setCheckForUpdateFlag = [](bool value) {
        if (TUpdateAvailableDialog *dialog = UpdateDialog())
            dialog->SetAUU_CheckForUpdateFlag(value);
    };
    access.showProxySettingDialog = [] {
        if (TUpdateAvailableDialog *dialog = UpdateDialog())
            dialog->ShowProxySettingDialog();
    };
    return access;
}

void FreeAutoUpdate()
{
    // Clearing the deferral keeps UpdateDialog from making a new dialog after this.
    g_deferredUpdateDialog = {};
    delete UpdateAvailableDialog;
    UpdateAvailableDialog = nullptr;
}

namespace {

// Adapts the free functions to TUpdateNotifier; CheckForUpdateAuto ignores its argument.
class TAutoUpdateNotifier : public TUpdateNotifier {
public:
    bool NotificationEnabled() const override { return AutoUpdateNotificationEnabled(); }
    bool CheckForUpdateAuto(bool) override { return CheckForUpdateAtStart(); }
    void ShowUpdateDialog() override { CheckForUpdatesClick(); }
};

} // namespace

std::shared_ptr<TUpdateNotifier> MakeAutoUpdateNotifier()
{
    return std::make_shared<TAutoUpdateNotifier>();
}
