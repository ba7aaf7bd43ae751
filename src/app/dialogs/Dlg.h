#pragma once
// "Configuration": the description and programming of one terminal.
//
// The program creates it but no command shows it yet.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// 0 after "&Close", 1 after "Modify Setting".
extern int ConfigurationResult;

class TDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TDlg1(QWidget *parent = nullptr);

    QLabel *TerminalValue = nullptr;
    QLabel *DescriptionValue = nullptr;
    QLabel *ProgrammedForValue = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *ModifyButton = nullptr;

    void set_Header(const QString &terminal, const QString &description, const QString &programmedFor);
    // Kept for callers of the memo; they do nothing.
    void memo_clear() {}
    void add_memo_line(const QString &) {}
};

extern TDlg1 *Dlg1;
