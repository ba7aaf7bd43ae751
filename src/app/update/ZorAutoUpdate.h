#pragma once
// "Automatic Update": checking for, downloading and installing a newer program.
//
// It checks the update server for a newer version of the program, tells the main window
// (updateAvailable) and leads the user through download and installation. The network side is
// TWebUpdate (ZorWebUpdate.h); this unit holds the settings, the wizard pages and the entry
// points of the main window and Program Properties.

#include "DeskServices.h"
#include "ProgramInfo.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TWebUpdate;

// Settings sub-keys below the key given to initializeAU.
inline constexpr const char *UpdateNotificationKey = "AutomaticUpdate\\UpdateNotification";
inline constexpr const char *ProxySettingsKey = "AutomaticUpdate\\ProxySettings";
// The update server: "URL" (its base address), "UN" and "PW" (its HTTP user and password).
inline constexpr const char *UpdateServerKey = "AutomaticUpdate\\Server";

// Built-in defaults of the update server settings.
inline constexpr const char *DefaultUpdateServer = "https://update.kapo.example";
inline constexpr const char *DefaultUpdateUser = "UICTLFQWLU_J969UGPX";
inline constexpr const char *DefaultUpdatePassword = "Tq7Rm2XcV9bLp4NzKw8H";
inline constexpr const char *UpdateInfoPath = "/update/KHMC/K730DESKP/K730DESKP.INF";
inline constexpr const char *UpdateStartKey = "A564RMEW";
// The running program's version, compared with the server's newest.
inline constexpr const char *UpdateProgramVersion = ProgramVersionText;

class TUpdateAvailableDialog : public QDialog {
    Q_OBJECT
public:
    enum Page {
        PageNotification,
        PageCheck,
        PageAvailable,
        PageWhatsNew,
        PageAgreement, // never shown
        PageFiles,
        PageDownload,
        PageCompleted,
        PageProxy,
        PageCount
    };

    explicit TUpdateAvailableDialog(QWidget *parent = nullptr);
    ~TUpdateAvailableDialog() override;

    // Nothing happens without all six; else the server settings go to the update component
    // and the proxy and notification settings are loaded.
    void initializeAU(const QString &TAU_RGP_Update, const QString &TAU_strProgramName,
                      const QString &TAUU_HttpUsername, const QString &TAUU_HttpPassword,
                      const QString &TAUU_InfoFileUrl, const QString &TAUU_AU_StartKey);
    // The check at start: shows the notification page first on a first start; with the
    // notification off it asks the server nothing and returns false, whatever boolForce.
    // Errors are silent. Tells the result through updateAvailable.
    bool CheckForUpdateAuto(bool boolForce);
    // True when a newer version with files is on the server; with ShowDialog the user is told
    // when there is none. Errors are reported.
    bool CheckForUpdate(bool ShowDialog);
    // Puts the dialog on its page for the current state and shows it modally.
    void ShowUpdateDialog(const QString &strCaption);
    // The same page choice and caption without showing.
    void prepareUpdateDialog(const QString &strCaption);
    void ShowProxySettingDialog();
    void SetAUU_CheckForUpdateFlag(bool Value);

    bool AuInitialized = false;
    QString AU_strProgramName;
    QString AU_StartKey;
    bool boolAutoUpdateNotificationEnabled = true;
    bool AuFirstTimeStart = false;
    bool boolUpdateAvailable = false;
    bool boolSuppressDialogs = false;
    bool boolSuppressError = false;
    bool boolAbortAutoUpdate = false;
    int intProxyReturnPage = 0;

    TWebUpdate *WebUpdate1 = nullptr;
    // Where updates are installed; empty: the program folder.
    QString InstallFolder;

    QStackedWidget *cxUpdatePageControl = nullptr;
    // Page 0
    QRadioButton *R1 = nullptr;
    QRadioButton *R2 = nullptr;
    QPushButton *NotificationProxyButton = nullptr;
    QPushButton *NotificationCloseButton = nullptr;
    // Page 1
    QLabel *lblUpdateLabelStatus = nullptr;
    QCheckBox *AutoUpdateNoteCheckBox = nullptr;
    QPushButton *CheckNowButton = nullptr;
    QPushButton *CheckProxyButton = nullptr;
    QPushButton *CheckCancelButton = nullptr;
    // Page 2
    QPushButton *UpdateNowButton = nullptr;
    QPushButton *AvailableCancelButton = nullptr;
    // Page 3
    QPlainTextEdit *WhatsNewMemo = nullptr;
    QPushButton *WhatsNewNextButton = nullptr;
    QPushButton *WhatsNewCancelButton = nullptr;
    // Page 5
    QListWidget *FileCheckList = nullptr;
    QPushButton *FilesNextButton = nullptr;
    QPushButton *FilesCancelButton = nullptr;
    // Page 6
    QLabel *lblFileName = nullptr;
    QLabel *lblFileCount = nullptr;
    QProgressBar *DownloadProgress = nullptr;
    QPushButton *AbortUpdateButton = nullptr;
    // Page 7
    QPushButton *RestartNowButton = nullptr;
    QPushButton *CompletedCancelButton = nullptr;
    // Page 8
    QCheckBox *UseProxy = nullptr;
    QLineEdit *ProxyAddress = nullptr;
    QLineEdit *ProxyPort = nullptr;
    QLineEdit *ProxyUserName = nullptr;
    QLineEdit *ProxyPassword = nullptr;
    QCheckBox *RememberProxyPassword = nullptr;
    QCheckBox *AutoUpdateNoteCheckBox2 = nullptr;
    QPushButton *ProxyAcceptButton = nullptr;
    QPushButton *ProxyCancelButton = nullptr;

    void CheckNowClick();
    void UpdateNowClick();
    void AbortUpdateClick();
    void RestartNowClick();

    void reject() override;

Q_SIGNALS:
    // The result of every check, and false once an update has been installed.
    void updateAvailable(bool available);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPage(int page);
    void showPage(int page);
    void Load_AutoUpdate_Check_Setting();
    void Save_AutoUpdate_Check_Setting();
    void Load_Proxy_settings();
    void Save_Proxy_settings();
    void Transfer_Settings();
    void ProxySettingsClick();
    void ProxyDoneClick(bool accepted);
    void NotificationBoxClick(QCheckBox *box, bool checked);
    void FileListNextClick();
    void WebUpdate1Status(int code);
    void WebUpdate1FileProgress(const QString &fileName, qint64 position, qint64 maximum);
    void updateFilesNext();
    bool reportNotInitialized() const;

    QString m_registryKey;
    // The proxy password the user did not want remembered; kept for this run only.
    QString m_sessionProxyPassword;
};

extern TUpdateAvailableDialog *UpdateAvailableDialog;

// Entry points of the main window. InitAutoUpdate creates the dialog when missing and
// initialises it with the update server settings (built-in defaults).
TUpdateAvailableDialog *InitAutoUpdate(QWidget *parent = nullptr);
// The program start's form of InitAutoUpdate: the dialog is made with that parent when it is
// first needed (the check at start needs it only on a first start, with the notification on
// or for an update that is not set up; else "Check for updates" or Program Properties make it).
void PrepareAutoUpdate(QWidget *parent);
// The check at start; true when an update is available (also signalled by updateAvailable).
bool CheckForUpdateAtStart();
// "Check for updates": the update dialog.
void CheckForUpdatesClick();
// The user wants to hear about updates at start.
bool AutoUpdateNotificationEnabled();
// What Program Properties uses of the dialog (the shell registers it).
TUpdateSettingsAccess AutoUpdateSettingsAccess();
// Frees the dialog.
void FreeAutoUpdate();
// The main window's view of the update component (notice at start, "Check for updates").
std::shared_ptr<TUpdateNotifier> MakeAutoUpdateNotifier();
