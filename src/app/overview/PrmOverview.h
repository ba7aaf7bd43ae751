#pragma once
// The "Parameters" page of the main window: the parameter overview.
//
// The group tree, the tool panel (search, print, preview, edit, colour legend), the report
// panel (export formats, e-mail) and the grid of parameter rows. Four views share the grid
// (OverviewFilterMode): program settings of a group, the comparison with the drive, the
// modified parameters and a search. The main window embeds the widget and calls its view,
// search and report functions from the ribbon.

#include "PrmOverviewRows.h"
#include "PrmReport.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeView;

// Grid rows; cell colours and fonts come through the item roles.
class TParameterOverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colNumber, colAddress, colTitle, colProgram, colDrive, colInfo, colDriveInfo, colDefault,
                  colModified, ColumnCount };
    static constexpr int ParameterRole = Qt::UserRole + 1; // list position (PRMNUM)

    explicit TParameterOverviewModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Recreates every row from the parameters the grid shows.
    void rebuild(const TPrmList &list);
    // Rewrites the rows whose parameter has its refresh flag set (and clears it). A changed
    // set of shown parameters (factory mode, another software) rebuilds instead.
    void refreshChanged(const TPrmList &list);
    const TOverviewRow &row(int r) const { return m_rows[size_t(r)]; }

private:
    std::vector<TOverviewRow> m_rows;
};

// The view's filter over the rows.
class TParameterOverviewFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setView(int groupIndex, uint8_t mode, const QString &searchText);
    int groupIndex() const { return m_group; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_group = TreeRootIndex;
    uint8_t m_mode = ofmProgram;
    QString m_search;
};

class TParameterOverview : public QWidget {
    Q_OBJECT
public:
    explicit TParameterOverview(QWidget *parent = nullptr);
    ~TParameterOverview() override;

    // --- Refresh ---------------------------------------------------------------------
    // Nothing unless Enable > 0. Rebuild recreates every row, otherwise only changed rows.
    void Update_Parameter_Table(int GroupIndex, int Enable, uint8_t Mode, bool Rebuild);
    // The filter of the modified (5) or search (9) view.
    void Set_Filter_Overview(int Active, uint8_t Mode);
    void Initialize_parameter_tree();
    void Clear_drive_setting_overview();
    void Show_drive_setting_overview();
    // After the drive tables were rebuilt (the DriveTablesHooks refresh): all rows anew,
    // program view, the tree anew, first row selected.
    void RefreshAfterTableRebuild();
    // The rows of changed parameters (after a read, a file load, an edit elsewhere).
    void RefreshChangedRows();

    // --- Views (ribbon) ----------------------------------------------------------------
    void MemorySettings1Click();     // program settings
    // After the drive's settings were read for comparing; the report names that drive.
    void ShowComparison(const TComparedDrive &drive = {});
    void ModifiedParametersClick();  // modified parameters
    // The ribbon's search: the text becomes the search box's and the search view shows.
    void SearchFor(const QString &text);

    // --- Editing -------------------------------------------------------------------------
    void Edit_ParameterClick();
    void EditRow(int prmNum);  // the double-click path

    // --- Report ----------------------------------------------------------------------------
    TParameterReportData reportData() const;
    ZorReportResult Preview_reportClick();
    ZorReportResult print_reportClick();
    ZorReportResult ExportClick(ZorExportFormat format, const ZorExportOptions &options = {});
    ZorReportResult CreateMailClick();
    void btnExportClick();  // shows the export panel
    ZorReportResult btnEmailClick();  // the e-mail panel, then the mail
    void cxButton1Click();  // hides the report panel
    // The report panel's height follows its page: taller for the e-mail page.
    void ReportSelectionChange();
    static constexpr int ReportPanelHeight = 80;
    static constexpr int ReportMailPanelHeight = 224;

    // --- Controls ------------------------------------------------------------------------
    QTreeView *ParameterGroupTree = nullptr;
    QTableView *PRMGRID = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QToolButton *btnSearchDelete = nullptr;
    QPushButton *print_report = nullptr;
    QPushButton *Preview_report = nullptr;
    QPushButton *Edit_Parameter = nullptr;
    QTabWidget *ReportSelection = nullptr;
    QLabel *MAILSTAT = nullptr;
    QLineEdit *MailTo = nullptr;
    QLineEdit *MailSubject = nullptr;
    QPlainTextEdit *MailMessage = nullptr;
    QPushButton *CreateMail = nullptr;

    TParameterOverviewModel *model() const { return m_model; }
    TParameterOverviewFilter *filter() const { return m_filter; }
    // State index of the selected tree node (-1: none).
    int selectedGroup() const;
    // Selects a tree node by state index.
    void selectGroup(int stateIndex);

signals:
    // The page wants to be the main window's current page.
    void parameterScreenRequested();

private:
    void buildToolPanel(QWidget *panel);
    void buildReportPanel();
    void ParameterGroupTreeChange();
    void ParameterFocusedRecordChanged();
    void SearchEditPropertiesChange();
    void ShowParameterScreen();
    void setDriveColumnsVisible(bool visible);
    // Column widths that let every header show its text with no sideways scrolling where
    // the grid is wide enough for that.
    void fitColumnsToGrid();
    void fitTreeToGroupNames();

public:
    // The width the group tree needs to show every group name whole.
    int TreeWidthForNames() const;

private:

    TParameterOverviewModel *m_model = nullptr;
    TParameterOverviewFilter *m_filter = nullptr;
    QStandardItemModel *m_tree = nullptr;
    ZorReportAttachment m_attachment;
    TComparedDrive m_comparedDrive;
    QSplitter *m_splitter = nullptr;
    bool m_treeFilling = false;
};

// The page instance of the main window: the first page created (nullptr before).
extern TParameterOverview *ParameterOverview;
