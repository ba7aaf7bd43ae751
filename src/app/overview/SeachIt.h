#pragma once
// The "Parameter Search" prompt and the last search text.
//
// The last search is kept in the settings store between runs (loaded at the main window's
// first show, stored at close).

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

extern QString SearchHistory;
// True when the prompt was left with a search (not closed).
extern bool SearchRequested;

class TSearchIt : public QDialog {
    Q_OBJECT
public:
    explicit TSearchIt(QWidget *parent = nullptr);

    void SearchClick();
    void CloseClick();

    QComboBox *SearchBox = nullptr;
    QPushButton *Search = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TSearchIt *SearchIt;
