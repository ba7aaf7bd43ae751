#pragma once
// The pictures of the ladder cells, drawn by us: contacts, coils, the six function blocks,
// connection shapes and the two rails, each in an ordinary and an active (live) form. A cell
// is 60 x 90 pixels; the rung's wire runs through its middle.

#include "PlcCell.h"
#include "PlcElements.h"

#include <QColor>
#include <QRect>

class QFont;
class QPainter;

inline constexpr int PlcCellWidth = 60;
inline constexpr int PlcCellHeight = 90;
inline constexpr int PlcRailWidth = 30;

// The QColor of a 0x00BBGGRR value.
QColor PlcColour(uint32_t bgr);

// Draws `picture` centred in `rect`; a shape uses the arms of `shapeCode`.
void DrawPlcPicture(QPainter &painter, const QRect &rect, Plc::Picture picture, uint8_t shapeCode = 0);
// The left rail (with the rung's wire leaving it) and the right rail.
void DrawPlcLeftRail(QPainter &painter, const QRect &rect);
void DrawPlcRightRail(QPainter &painter, const QRect &rect);

// A whole cell as the grid shows it: the picture, the element's label above it and up to
// three lines of symbol below it, in the rung's text colour; fonts are made from `base`.
// The grid and the printed ladder both draw with it.
void DrawPlcCell(QPainter &painter, const QRect &rect, Plc::Picture picture, const Plc::PlcCell &cell, int rung,
                 int column, const QFont &base);
// The left rail with the rung number beside it.
void DrawPlcRungRail(QPainter &painter, const QRect &rect, int rung, const QFont &base);
