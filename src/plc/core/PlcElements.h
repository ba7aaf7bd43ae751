#pragma once
// What each kind of ladder element is: its codes, letter, numbers, picture, symbol row, live
// state, help topic, the name a message gives it and the captions the menus, dialogs and
// panels show for it. Drawing, texts, symbols, dialogs, the project file reader and the drive
// image read these tables, so that they agree on one description per kind.

#include "PlcBlocks.h"
#include "PlcCell.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Plc {

// Live-state arrays, in the order of the status words' consumers.
enum class LiveKind : uint8_t { I, Q, M, T, C, G, F, AS, MD };
inline constexpr int LiveKindCount = 9;
inline constexpr std::array<int, LiveKindCount> LiveKindSize = {8, 2, 15, 8, 8, 8, 8, 4, 4};

// Pictures of a cell. Element pictures come as an ordinary and an active (live) form, each
// active one right after its ordinary one.
enum class Picture : uint8_t {
    None,
    ContactOpen, ContactClosed, ContactOpenActive, ContactClosedActive,
    RelayInactive, RelayActive, FlagInactive, FlagActive,
    TimerInactive, TimerActive, CounterInactive, CounterActive,
    CompareInactive, CompareActive, OperationInactive, OperationActive,
    AddSubtractInactive, AddSubtractActive, MultDivInactive, MultDivActive,
    // Connection shapes: drawn from their arms (ShapeElement).
    Shape,
};

struct ContactElement {
    char letter;
    uint8_t codeOpen, codeClosed;
    int symbolRow;              // row of the contact symbol table
    LiveKind live;              // D follows the input of its number
    int maxNumber;              // numbers the dialogs offer and a file or image may carry
    const char *name;           // how a message names it
    const char *typeButton;     // contact type dialog, step 2
    const char *selectionText;  // input selection dialog; nullptr: not opened for it
    const char *menuCaption;    // contact menus; nullptr: not offered there
    const char *panelItem;      // contact symbol panel
    int panelEdits;
};

// In the order of the contact type dialog's buttons and of the contact symbol panel.
inline constexpr std::array<ContactElement, 8> ContactElements = {{
    {'I', 0x10, 0x90, 1, LiveKind::I, 6, "input contact", "Input", "Digital Input", "Digital Input (S)",
     "I (Digital Inputs Contacts)", 8},
    {'Q', 0x70, 0xF0, 2, LiveKind::Q, 3, "output contact", "Output Coil", "Output Coil Contact", "Output Coil (Q)",
     "Q (Output Contacts)", 2},
    {'M', 0x40, 0xC0, 3, LiveKind::M, 15, "internal coil contact", "Internal/Aux. Coil", "Internal Coil Contact",
     "Internal/Auxiliary Coil (M)", "M (Aux/Internal Contacts)", 15},
    {'T', 0x20, 0xA0, 4, LiveKind::T, 8, "timer contact", "Timer", "Timer Contact", "Timer (T)",
     "T (Timer Contacts)", 8},
    {'C', 0x30, 0xB0, 5, LiveKind::C, 8, "counter contact", "Counter", "Counter Contact", "Counter (C)",
     "C (Counter Contacts)", 8},
    {'G', 0x60, 0xE0, 6, LiveKind::G, 8, "compare contact", "Compare (Analog)", "Compare Analog Contact",
     "Compare analog (G)", "G (Compare A Contacts)", 8},
    {'F', 0x50, 0xD0, 7, LiveKind::F, 8, "operation contact", "Operation Instruction", "Operation Contact",
     "Operation (F)", "F (Operation Contacts)", 8},
    {'D', 0x09, 0x0A, 0, LiveKind::I, 1, "differential input", "Differential Input", nullptr, nullptr,
     "D (Differential Contacts)", 1},
}};

struct OutputElement {
    OutputKind kind;
    const char *letter;
    uint8_t code;               // coils: the normal mode; the two high bits carry the mode
    int symbolRow;              // row of the output symbol table
    LiveKind live;
    int maxNumber;              // numbers the dialog offers (Q: outputs, stored as 8 + output)
    int acceptedNumbers;        // numbers a file or drive image may carry
    Picture inactive, active;
    const char *name;           // how a message names it
    const char *helpTopic;
    const char *panelItem;      // output symbol panel
    int panelEdits;
};

// In the order of the coil and function-block dialog's pages and of the output symbol panel.
inline constexpr std::array<OutputElement, 8> OutputElements = {{
    {OutputKind::OutputCoil, "Q", 0x00, 0, LiveKind::Q, 2, 3, Picture::RelayInactive, Picture::RelayActive,
     "output coil", "PLC_Q_Function", "Q Output Coils", 2},
    {OutputKind::InternalCoil, "M", 0x10, 1, LiveKind::M, 15, 15, Picture::FlagInactive, Picture::FlagActive,
     "internal coil", "PLC_M_Function", "M Aux/Internal Coils", 15},
    {OutputKind::Timer, "T", 0x20, 2, LiveKind::T, 8, 8, Picture::TimerInactive, Picture::TimerActive, "timer block",
     "PLC_T_Function", "T Timers", 8},
    {OutputKind::Counter, "C", 0x60, 3, LiveKind::C, 8, 8, Picture::CounterInactive, Picture::CounterActive,
     "counter block", "PLC_C_Function", "C Counters", 8},
    {OutputKind::Compare, "G", 0xA0, 4, LiveKind::G, 8, 8, Picture::CompareInactive, Picture::CompareActive,
     "compare block", "PLC_G_Function", "G Compare Analog", 8},
    {OutputKind::Operation, "F", 0x30, 5, LiveKind::F, 8, 8, Picture::OperationInactive, Picture::OperationActive,
     "operation block", "PLC_F_Function", "F Operation", 8},
    {OutputKind::AddSubtract, "AS", 0x70, 6, LiveKind::AS, 4, 4, Picture::AddSubtractInactive,
     Picture::AddSubtractActive, "add/subtract block", "PLC_AS_Function", "AS Add/Subtract", 4},
    {OutputKind::MultiplyDivide, "MD", 0xB0, 7, LiveKind::MD, 4, 4, Picture::MultDivInactive, Picture::MultDivActive,
     "multiply/divide block", "PLC_MD_Function", "MD Multiply/Divide", 4},
}};

// Arms of a connection shape, from the centre of the cell to an edge.
enum Arm : uint8_t { ArmLeft = 1, ArmRight = 2, ArmUp = 4, ArmDown = 8 };

struct ShapeElement {
    uint8_t code;
    uint8_t arms;
};

inline constexpr std::array<ShapeElement, 13> ShapeElements = {{
    {Shape::Horizontal, ArmLeft | ArmRight},
    {Shape::Cross, ArmLeft | ArmRight | ArmUp | ArmDown},
    {Shape::TUp, ArmLeft | ArmRight | ArmUp},
    {Shape::TDown, ArmLeft | ArmRight | ArmDown},
    {Shape::LeftDown, ArmLeft | ArmDown},
    {Shape::LeftUp, ArmLeft | ArmUp},
    {Shape::RightDown, ArmRight | ArmDown},
    {Shape::RightUp, ArmRight | ArmUp},
    {Shape::LineUp, ArmDown},
    {Shape::LineDown, ArmUp},
    {Shape::Vertical, ArmUp | ArmDown},
    {Shape::TRight, ArmUp | ArmDown | ArmRight},
    {Shape::TLeft, ArmUp | ArmDown | ArmLeft},
}};

// Lookups by code; nullptr when the code is none of that side's elements.
const ContactElement *ContactElementOf(uint8_t code);   // D included
const OutputElement *OutputElementOf(uint8_t code);     // coils in any mode
const OutputElement &OutputElementOf(OutputKind kind);
const ShapeElement *ShapeElementOf(uint8_t code);

// The contact kinds (high nibble without the normally-closed bit), D excluded.
bool IsContactCode(uint8_t code);          // 0x10..0x70 and 0x90..0xF0 in steps of 0x10
bool IsDifferentialCode(uint8_t code);     // 0x09, 0x0A
bool IsLineOrShapeCode(uint8_t code);      // 1, 20..31
// Any contact of the input side, the differential input included.
inline bool IsContactElement(uint8_t code) { return ContactElementOf(code) != nullptr; }
inline bool IsOutputElement(uint8_t code) { return OutputElementOf(code) != nullptr; }
// Normally closed: bit 7 of a contact, and the closed differential input.
bool IsClosedContact(uint8_t code);

// The side a cell belongs to by its index: cells 1-6 input, cell 7 output, others none.
inline bool IsCellIndex(int cell) { return cell >= FirstCell && cell <= OutputCell; }
inline bool IsInputCell(int cell) { return cell >= FirstCell && cell < OutputCell; }
inline bool IsRung(int rung) { return rung >= 1 && rung <= RungCount; }

// The numbers accepted for an element code in a column (1..6 input side, 7 output side):
// I 1-6, D 1, Q contacts 1-3, M 1-15, T, C, G, F 1-8, Q coils 9-11, AS and MD 1-4; lines,
// shapes and empty cells any number; any other code number 0 only.
bool IsAcceptedCell(int column, uint8_t code, int number);

// Where the symbol of a cell lives: the contact or output table, row and entry.
struct SymbolSlot {
    bool output = false;
    int row = 0;
    int entry = 0;
    friend bool operator==(const SymbolSlot &, const SymbolSlot &) = default;
};
// Nothing for lines, shapes, empty cells and unknown codes. A Q coil's entry is its output
// number (number - 8).
std::optional<SymbolSlot> SymbolSlotOf(int column, uint8_t code, int number);

// "input contact I7", "normally closed timer contact T9", "coil M16", "block AS5",
// "element code 80h, number 3": how a message names a cell's element.
QString ElementName(int column, uint8_t code, int number);

// "(N)", "(S)", "(R)" or "(P)" for a coil code.
QString CoilModeSuffix(uint8_t code);
// The first text line of a cell: letter and number ("I3", "Q1(N)", "AS2"); empty for lines,
// shapes and empty cells.
QString CellLabel(const PlcCell &cell, bool outputSide);
// The ordinary picture of a cell's element (Picture::None for an empty cell).
Picture InactivePicture(uint8_t code, bool outputSide);

// Text colour of a rung as 0x00BBGGRR: black on odd rungs, red on even ones.
uint32_t RungTextColour(int rung);
inline constexpr uint32_t ColourRed = 0x0000FF, ColourLime = 0x00FF00, ColourYellow = 0x00FFFF,
                          ColourBlack = 0x000000, ColourWhite = 0xFFFFFF;

} // namespace Plc
