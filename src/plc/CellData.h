#pragma once
// "Cell Information Data": a small window on top of the editor that shows the raw bytes of the
// cell under the grid's cursor (code, number, the twelve data bytes in hexadecimal and binary,
// the symbol) and follows the cursor by itself. It only reads the ladder.

#include "PlcGrid.h"

#include <QDialog>

#include <array>

class QLabel;
class QTimer;

class TCellView : public QDialog {
    Q_OBJECT
public:
    explicit TCellView(const Plc::TPlcGrid &grid, QWidget *parent = nullptr);

    // Shown without taking the focus from the grid; centred on the main window the first time.
    void ShowView();
    // The refresh its timer runs every 100 ms while the view is shown.
    void Timer1Timer();

    QLabel *RW1 = nullptr;
    QLabel *CL1 = nullptr;
    QLabel *Block_id_Field = nullptr;
    QLabel *Number_Field = nullptr;
    std::array<QLabel *, 12> B{};   // B01 .. B12
    std::array<QLabel *, 12> D{};   // D01 .. D12
    QLabel *Info_String = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const Plc::TPlcGrid &m_grid;
    bool m_placed = false;
};

extern TCellView *CellView;
