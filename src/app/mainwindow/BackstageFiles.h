#pragma once
// The backstage view's "Open" and "Save As" pages.
//
// A column of locations ("Recent Projects", "Computer", "Backup" on Open; "Computer" alone on
// Save As) beside the chosen location's pane. "Recent Projects" lists the recent documents (a
// click opens one, the context menu removes or pins it); "Computer" has "Browse" and the
// "Recent Folders" gallery, whose items start the open or save dialog in that folder.

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStackedWidget;
class TMainCommands;

class TBackstageFilePage : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Open, SaveAs };

    // closeBackstage is called when a command of the page has done its work.
    TBackstageFilePage(Mode mode, TMainCommands &commands, std::function<void()> closeBackstage,
                       QWidget *parent = nullptr);

    // Fills both galleries from the recent documents.
    void RefreshGalleries();
    // "Recent Projects" when there is such a location and "Computer" is not chosen, else "Computer".
    void SelectDefaultLocation();
    void SelectLocation(const QString &caption);
    QString selectedLocation() const;

    QListWidget *bvgcLocations = nullptr;
    QListWidget *bvgcRecentDocuments = nullptr;
    QListWidget *bvgcRecentPaths = nullptr;
    QPushButton *btnBrowsePath = nullptr;
    // The context menu of "Recent Projects" (built for the item under the mouse).
    QMenu *recentDocumentsMenu(int index);

    void bvgcLocationsItemClick(QListWidgetItem *item);
    void bvgcRecentDocumentsItemClick(int index);
    void btnDocumentDeleteFromListClick();
    void TogglePinned();
    void bvgcRecentPathsItemClick(int index);
    void btnBrowsePathClick();

private:
    void showPane(const QString &location);
    // Runs the page's open or save command with the dialogs starting in folder.
    bool runFileCommand(const QString &folder);

    Mode m_mode;
    TMainCommands &m_commands;
    std::function<void()> m_closeBackstage;
    QStackedWidget *m_panes = nullptr;
    QWidget *m_recentPane = nullptr;
    QWidget *m_computerPane = nullptr;
    QMenu *m_menu = nullptr;
    int RecentFileIndexSelected = -1;
};
