#pragma once
// The editor's drive commands and its status display: read, write, start, stop and clear
// behind the online checks and the async click guard, the wait panel with its Abort, the
// lamp that doubles as start/stop button, and the 500 ms status timer that draws the
// element states and the live values beside the grid and in the coil and function-block
// dialog. The work itself is the widget-free sequences of PlcDrive.h.

#include "BackgroundTask.h"
#include "PlcDrive.h"
#include "PlcGuard.h"
#include "PlcLinkRequests.h"

#include <QObject>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TLinkPoll;
class TPLCForm1;

class TPlcDriveCommands : public QObject {
    Q_OBJECT
public:
    explicit TPlcDriveCommands(TPLCForm1 &form);
    ~TPlcDriveCommands() override;

    void ReadPLCClick();
    void WritePLCClick();
    void StartPLCClick();
    void StopPLCClick();
    void ClearPLCClick();
    // The lamp: red starts, lime stops, yellow does nothing.
    void PLCSTATUSClick();
    void AbortButtonLoadClick() { m_aborted = true; }
    // The wait panel without progress and Abort while a file's program goes into the grid.
    void ShowFileLoadPanel(bool shown);
    // The drive's program read into the editor and saved as a PLC backup file, after the
    // drive scan and the software version check; the status bar is refreshed afterwards.
    void BackupDrivePlc();
    // A tick of the status timer: starts a status pass unless one is on its way. The pass
    // runs as a background task: it waits for the drive with the event loop running, so the
    // user's clicks and keys are carried out as they come, never inside the pass.
    void PLCStatusTimerTimer();
    bool StatusPassRunning() const;
    // The editor or its coil and function-block dialog goes: a pass on its way ends now,
    // showing nothing.
    void EndStatusPass();
    void Live_IO_StatusClick();

    const Plc::LampLook &lamp() const { return m_lamp; }

    QTimer *PLCStatusTimer = nullptr;
    QWidget *PanelHide = nullptr;
    QLabel *PanelHideLabel = nullptr;
    QProgressBar *TransmissionBar = nullptr;
    QPushButton *AbortButtonLoad = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the link with the stored settings when it is closed and picks the node on a
    // multi-drop line; false (told, or silent on the network questions) when the command
    // cannot go on.
    bool goOnline(const QString &offlineText);
    void showPanel(const QString &text);
    void hidePanel();
    Plc::TransferWatch watch();
    // The ladder read from the drive into the editor; false when the read failed.
    bool readIntoEditor();
    void backupDrivePlc();
    void startStatusPass();
    void statusPass();
    // No command of the editor runs and the pass was not ended: it may send its next request.
    bool passMayGoOn() const;
    void offlinePass();
    void showLamp(const Plc::LampLook &look);
    void showLiveValues(const TLinkPoll &poll);
    // Offline: the live values shown keep their texts, greyed.
    void showLiveValuesNotCurrent();

    TPLCForm1 &m_form;
    TPlcLinkRequests m_link;
    bool m_aborted = false;
    Plc::LampLook m_lamp;
    TPollTask m_passTask;
    // Set before the pass is ended: after its wait it touches nothing of the editor.
    bool m_passEnded = false;
};
