#pragma once
// What each kind of ladder element is: its codes, letter, picture, symbol row, live state,
// usage array, numbers, help topic and the captions the menus, dialogs and panels show for
// it. Everything that varies by element kind is read from these tables, so drawing, texts,
// symbols and dialogs agree on one description.

#include "PlcCell.h"

#include <QString>
#include <array>
#include <cstdint>

namespace Plc {

// Live-state arrays, in the order of the status words' consumers.
enum class LiveKind : uint8_t { I, Q, M, T, C, G, F, AS, MD };
inline constexpr int LiveKindCount = 9;
inline constexpr std::array<int, LiveKindCount> LiveKindSize = {8, 2, 15, 8, 8, 8, 8, 4, 4};

// Function blocks whose numbers are exclusive.
enum class UsageKind : uint8_t { T, C, G, F, AS, MD };
inline constexpr int UsageKindCount = 6;
inline constexpr std::array<int, UsageKindCount> UsageBlockCount = {8, 8, 8, 8, 4, 4};
inline constexpr int NoUsage = -1;

// Pictures of a cell. Element pictures come as an ordinary and an active (live) form.
enum class Picture : uint8_t {
    None,
    ContactOpen, ContactClosed, ContactOpenActive, ContactClosedActive,
    RelayInactive, RelayActive, FlagInactive, FlagActive,
    TimerInactive, TimerActive, CounterInactive, CounterActive,
    CompareInactive, CompareActive, OperationInactive, OperationActive,
    AddSubtractInactive, AddSubtractActive, MultDivInactive, MultDivActive,
    // Connection shapes: drawn from their arms (ShapeKind).
    Shape,
};

struct ContactKind {
    char letter;
    uint8_t codeOpen, codeClosed;
    int symbolRow;              // row of PlcContactSymbols
    LiveKind live;              // D follows the input of its number
    int maxNumber;              // numbers the dialogs offer
    const char *typeButton;     // contact type dialog, step 2
    const char *selectionText;  // input selection dialog; nullptr: not opened for it
    const char *menuCaption;    // contact menus; nullptr: not offered there
    const char *panelItem;      // contact symbol panel
    int panelEdits;
};

// In the order of the contact type dialog's buttons and of the contact symbol panel.
inline constexpr std::array<ContactKind, 8> ContactKinds = {{
    {'I', 0x10, 0x90, 1, LiveKind::I, 6, "Input", "Digital Input", "Digital Input (S)", "I (Digital Inputs Contacts)", 8},
    {'Q', 0x70, 0xF0, 2, LiveKind::Q, 3, "Output Coil", "Output Coil Contact", "Output Coil (Q)", "Q (Output Contacts)", 2},
    {'M', 0x40, 0xC0, 3, LiveKind::M, 15, "Internal/Aux. Coil", "Internal Coil Contact", "Internal/Auxiliary Coil (M)",
     "M (Aux/Internal Contacts)", 15},
    {'T', 0x20, 0xA0, 4, LiveKind::T, 8, "Timer", "Timer Contact", "Timer (T)", "T (Timer Contacts)", 8},
    {'C', 0x30, 0xB0, 5, LiveKind::C, 8, "Counter", "Counter Contact", "Counter (C)", "C (Counter Contacts)", 8},
    {'G', 0x60, 0xE0, 6, LiveKind::G, 8, "Compare (Analog)", "Compare Analog Contact", "Compare analog (G)",
     "G (Compare A Contacts)", 8},
    {'F', 0x50, 0xD0, 7, LiveKind::F, 8, "Operation Instruction", "Operation Contact", "Operation (F)",
     "F (Operation Contacts)", 8},
    {'D', 0x09, 0x0A, 0, LiveKind::I, 1, "Differential Input", nullptr, nullptr, "D (Differential Contacts)", 1},
}};

struct OutputKind {
    const char *letter;
    uint8_t code;               // coils: the normal mode; the two high bits carry the mode
    bool coil;
    int symbolRow;              // row of PlcOutputSymbols
    LiveKind live;
    int usage;                  // UsageKind index, or NoUsage
    int maxNumber;              // Q: outputs (stored as 8 + output)
    Picture inactive, active;
    const char *helpTopic;
    const char *panelItem;      // output symbol panel
    int panelEdits;
};

// In the order of the coil and function-block dialog's pages and of the output symbol panel.
inline constexpr std::array<OutputKind, 8> OutputKinds = {{
    {"Q", 0x00, true, 0, LiveKind::Q, NoUsage, 2, Picture::RelayInactive, Picture::RelayActive, "PLC_Q_Function",
     "Q Output Coils", 2},
    {"M", 0x10, true, 1, LiveKind::M, NoUsage, 15, Picture::FlagInactive, Picture::FlagActive, "PLC_M_Function",
     "M Aux/Internal Coils", 15},
    {"T", 0x20, false, 2, LiveKind::T, int(UsageKind::T), 8, Picture::TimerInactive, Picture::TimerActive,
     "PLC_T_Function", "T Timers", 8},
    {"C", 0x60, false, 3, LiveKind::C, int(UsageKind::C), 8, Picture::CounterInactive, Picture::CounterActive,
     "PLC_C_Function", "C Counters", 8},
    {"G", 0xA0, false, 4, LiveKind::G, int(UsageKind::G), 8, Picture::CompareInactive, Picture::CompareActive,
     "PLC_G_Function", "G Compare Analog", 8},
    {"F", 0x30, false, 5, LiveKind::F, int(UsageKind::F), 8, Picture::OperationInactive, Picture::OperationActive,
     "PLC_F_Function", "F Operation", 8},
    {"AS", 0x70, false, 6, LiveKind::AS, int(UsageKind::AS), 4, Picture::AddSubtractInactive,
     Picture::AddSubtractActive, "PLC_AS_Function", "AS Add/Subtract", 4},
    {"MD", 0xB0, false, 7, LiveKind::MD, int(UsageKind::MD), 4, Picture::MultDivInactive, Picture::MultDivActive,
     "PLC_MD_Function", "MD Multiply/Divide", 4},
}};

// Arms of a connection shape, from the centre of the cell to an edge.
enum Arm : uint8_t { ArmLeft = 1, ArmRight = 2, ArmUp = 4, ArmDown = 8 };

struct ShapeKind {
    uint8_t code;
    uint8_t arms;
};

inline constexpr std::array<ShapeKind, 13> ShapeKinds = {{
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
const ContactKind *ContactKindOf(uint8_t code);
const OutputKind *OutputKindOf(uint8_t code);
const ShapeKind *ShapeOf(uint8_t code);
const ContactKind &ContactKindByLetter(char letter);

inline bool IsContactCode(uint8_t code) { return ContactKindOf(code) != nullptr; }
inline bool IsOutputCode(uint8_t code) { return OutputKindOf(code) != nullptr; }
inline bool IsShapeCode(uint8_t code) { return ShapeOf(code) != nullptr; }
inline bool IsClosedContact(uint8_t code)
{
    return code == Contact::DifferentialClosed || (IsContactCode(code) && (code & Contact::ClosedBit));
}
inline bool IsCoilCode(uint8_t code)
{
    const OutputKind *kind = OutputKindOf(code);
    return kind && kind->coil;
}
// The function block's usage kind (cell 7), or NoUsage for coils and anything else.
int UsageKindOf(uint8_t code);

// The side a cell belongs to by its index: cells 1-6 input, cell 7 output, others none.
inline bool IsCellIndex(int cell) { return cell >= FirstCell && cell <= OutputCell; }
inline bool IsInputCell(int cell) { return cell >= FirstCell && cell < OutputCell; }
inline bool IsRung(int rung) { return rung >= 1 && rung <= RungCount; }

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
