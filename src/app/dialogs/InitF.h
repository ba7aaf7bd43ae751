#pragma once
// "System Clear / Factory Reset": the choice of a factory reset code.
//
// The user picks a factory reset; the dialog asks once more and leaves the chosen reset code
// in ResetCode (0 = no reset). Writing the code to the drive is the caller's.

#include <QDialog>
#include <array>
#include <cstdint>

class QPushButton;
class QRadioButton;

extern int16_t ResetCode;       // 0 = no reset
extern int16_t ResetDialogMode; // the caller sets 0 before every show

inline constexpr int16_t ResetCodeNone = 0;
inline constexpr int16_t ResetCodeReserved = 1;
inline constexpr int16_t ResetCodeFactory60Hz = 1160;
inline constexpr int16_t ResetCodeFactory50Hz = 1150;

class TInitMode : public QDialog {
    Q_OBJECT
public:
    explicit TInitMode(QWidget *parent = nullptr);

    QRadioButton *S0 = nullptr; // "No Reset"
    QRadioButton *S1 = nullptr; // reserved, hidden
    QRadioButton *S2 = nullptr;
    QRadioButton *S3 = nullptr;
    QPushButton *AcceptButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void AcceptButtonClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TInitMode *InitMode;
