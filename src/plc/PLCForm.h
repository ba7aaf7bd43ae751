#pragma once
// The PLC ladder editor window: the ribbon, the tool column of elements and connections, the
// ladder grid, the side panel with its five pages (cell information, the two symbol panels,
// block usage, options) and the guard that keeps drive commands apart. The editing itself is
// the widget-free TPlcGrid; this window shows it and forwards the user's input.
//
// Pieces that other parts of the editor supply are hooks of this window: the coil and
// function-block dialog, the PLC file opener, the drive commands the status timer re-issues,
// the questions after going online and the cell data view.

#include "LinkView.h"
#include "PlcGrid.h"
#include "PlcGuard.h"
#include "PlcSymbolPanels.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLCDNumber;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TCellInfoPanel;
class TPlcDriveCommands;
class TPlcFileCommands;
class TPlcGridView;
class TReg;
class TRibbon;
class TUserInformation_PLC;

inline constexpr const char *PlcSettingsPath = "SOFTWARE\\KAPO\\K730\\SETUPPLC";

class TPLCForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TPLCForm1(QWidget *parent = nullptr);
    ~TPLCForm1() override;

    Plc::TPlcGrid &grid() { return m_grid; }
    Plc::TAsyncClickGuard &guard() { return m_guard; }

    // --- Hooks of later parts --------------------------------------------------------
    // The coil and function-block dialog on a page (-1: the page of the cell it loads).
    void setOutputBlockDialog(std::function<void(int page)> dialog);
    bool hasOutputBlockDialog() const;
    // Opens a PLC file by name; returns true when it was loaded (the file commands' own).
    std::function<bool(const QString &fileName)> plcFileOpener;
    // The cell data view (the small button of the Options page).
    std::function<void()> cellDataView;
    // The handler the status timer calls for a parked drive command.
    void setDriveCommand(Plc::TAsyncClickMethod method, std::function<void()> handler);
    void ReissueAsyncClick(Plc::TAsyncClickMethod method);

    // --- Window ----------------------------------------------------------------------
    void FormShow();
    void FormClose();
    // Refreshes the block usage display and the symbol panels.
    void ShowFunctionUsage();
    void setOnlineButton(const TOnlineButtonState &state);
    // The live-value box: one line (a caption without a second one) centred, two from the top.
    void PlaceLiveValues();
    // The live values greyed while they are not current (a failed read, offline).
    void ShowLiveValuesCurrent(bool current);
    // After every command: the view follows the grid's cursor, cells and usage are redrawn.
    void refreshGrid();

    // --- Grid ------------------------------------------------------------------------
    void PLCGRIDClick();
    void PLCGRIDDblClick();
    void DeleteButtonClick();
    void D3Click();
    void Insertrowbelow1Click();
    void SpeedButton2Click();
    void Contact_NOClick();
    void Contact_NCClick();
    void InsertContact(uint8_t code);
    // A function button by the page of the coil and function-block dialog it opens.
    void FunctionButtonClick(int page);
    void Horizontal_Line_rightClick();
    void Horizontal_Line_leftClick();
    void Vertical_Line_downClick(); // draws up
    void Vertical_Line_upClick();   // draws down

    // --- Side panel ------------------------------------------------------------------
    void Contact_Input_Symbol_SelectionChange();
    void Contact_Output_Symbol_SelectionChange();
    void PageButtonClick(int page);
    void CellHelpClick();
    void HelpClick();

    // --- Files, project information and report ----------------------------------------
    TPlcFileCommands &files() { return *m_files; }
    // The drive commands and the status display.
    TPlcDriveCommands &drive() { return *m_drive; }
    // The "PLC Project Information" dialog (created on first use).
    TUserInformation_PLC *projectInformationDialog();
    void NewClick();
    void OpenPLCFileClick();
    void OpenBackupPLCClick();
    void SaveClick();
    void SaveAsClick();
    void HISClick(int item);
    void ProjectInformationClick();
    // "Print PLC Report", "Preview/Print": the report in the preview, printing from there.
    void PrintLogicClick();
    // "PDF Format": the report exported as a PDF file.
    void PDFFormatClick();

    // --- Link ------------------------------------------------------------------------
    void OLNClick();
    void dxBarButton5Click(); // "Serial setup"

    // --- Controls --------------------------------------------------------------------
    TPlcGridView *PLCGRID = nullptr;
    TRibbon *Ribbon = nullptr;
    QAction *OLN = nullptr;
    QToolButton *Contact_NO = nullptr;
    QToolButton *Contact_NC = nullptr;
    QToolButton *Horizontal_Line_right = nullptr;
    QToolButton *Horizontal_Line_left = nullptr;
    QToolButton *Vertical_Line_up = nullptr;
    QToolButton *Vertical_Line_down = nullptr;
    QToolButton *Output_block = nullptr;
    QList<QToolButton *> FunctionButtons; // Q M T C G H F AS MD
    QLabel *FunctionPanel = nullptr;
    QToolButton *InputSymbolButton = nullptr;
    QToolButton *OutputSymbolButton = nullptr;
    QToolButton *UsageButton = nullptr;
    QToolButton *CellInfoButton = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *DeleteButton = nullptr;
    QLabel *PLCSTATUS = nullptr;
    QTabWidget *PLC_OPTIONS = nullptr;
    TCellInfoPanel *CellInfoPanel = nullptr;
    QWidget *LiveValueBox = nullptr;
    QLabel *R1_Label = nullptr;
    QLabel *REALTIME_LABEL1 = nullptr;
    QLabel *R2_Label = nullptr;
    QLabel *REALTIME_LABEL2 = nullptr;
    QPushButton *PLCEDIT = nullptr;
    QPushButton *CellHelp = nullptr;
    QComboBox *Contact_Input_Symbol_Selection = nullptr;
    QComboBox *Contact_Output_Symbol_Selection = nullptr;
    std::array<QLineEdit *, Plc::SymbolEntries> C_Label{};
    std::array<QLabel *, Plc::SymbolEntries> C_LabelL{};
    std::array<QLineEdit *, Plc::SymbolEntries> O_Label{};
    std::array<QLabel *, Plc::SymbolEntries> O_LabelL{};
    QLabel *UsedLabel = nullptr;
    std::array<QLCDNumber *, Plc::BlockKindCount> UsageCounts{};
    QRadioButton *FuncAvailable = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QCheckBox *AutoAdvanceHorizontal = nullptr;
    QCheckBox *AutoAdvanceVertical = nullptr;
    QCheckBox *Live_IO_Status = nullptr;
    QCheckBox *Live_Signal_Update = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenuBar *MenuBar = nullptr; // "&K730"
    QMenu *PopupMenu1 = nullptr;
    QMenu *ConnectionMenu = nullptr;
    QMenu *InputOptions_NO = nullptr;
    QMenu *InputOptions_NC = nullptr;
    std::array<QAction *, Plc::RecentFileCount> HIS{};
    TReg *REGIST = nullptr;

    // Commands by their ribbon caption ("Read PLC Logic"), or nullptr.
    QAction *command(const QString &caption) const;

    // Where menus pop up: at the mouse pointer (tests replace it with their own answer).
    std::function<void(QMenu *menu)> popupMenu;

public slots:
    void done(int result) override;
    // The window opens inside the screen it starts on (see FitWindowToScreen).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape never closes the editor: it has no Cancel, and a user leaving a field with
    // Escape must not lose the window.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildRibbon();
    QWidget *buildToolColumn();
    QWidget *buildToolPanel();
    QWidget *buildSidePanel();
    QWidget *buildSymbolPage(Plc::SymbolSide side);
    void buildMenus();
    QAction *addCommand(const QString &caption, const QString &hint, std::function<void()> handler = {},
                        const QKeySequence &shortcut = {}, const QIcon &icon = {});
    void showCellInformation();
    // After one of the editor's dialogs closed: the editor is the active window again.
    void regainActivation();
    void refreshSymbolPanel(Plc::SymbolSide side);
    void popup(QMenu *menu);

    Plc::TPlcGrid m_grid;
    Plc::TAsyncClickGuard m_guard;
    std::unique_ptr<TPlcFileCommands> m_files;
    TPlcDriveCommands *m_drive = nullptr;
    std::array<std::function<void()>, Plc::AsyncClickMethodLast + 1> m_driveCommands;
    QList<QAction *> m_commands;
    QList<QWidget *> m_outputOnly; // usable only while a coil and function-block dialog exists
};

extern TPLCForm1 *PLCForm1;
