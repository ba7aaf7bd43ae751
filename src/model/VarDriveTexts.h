#pragma once
// What the user sees of parameter and signal values, and what typed text becomes again:
// overview rows, value texts (numbers, hh:mm, minutes, packed dates, two-character texts,
// options, disabled texts), range hints, edit-text parsing and storing, signal selectors,
// group titles and the padded fields of the project files. No widgets here: the edit
// controls in the application layer call these.
//
// Two number styles: plain ("." and no thousand separators: files, overview rows) and
// local (LocalDecimalSeparator / LocalThousandSeparator of the model: edit pages, hints).

#include "VarDrive.h"
#include "ZorShared.h"

#include <QList>
#include <QString>

#include <optional>

// --- Number styles ---------------------------------------------------------------------

// Plain or local text with the given decimals, right-aligned in width (0: no padding).
QString FormatScaledValue(int width, int decimals, bool plain, Currency value);
QString FormatScaledInteger(bool plain, Currency value);
// Rounds half away from zero (2.5 gives 3, -2.5 gives -3).
int64_t RoundToInteger(Currency value);
int64_t RoundToInteger(double value);
// "-" for a negative value, then the plain absolute value whose "." becomes the local
// decimal separator.
QString FormatSignedFixed(int decimals, Currency value);

// --- Parameter texts -------------------------------------------------------------------

// Overview row of one parameter. Mode: 0 program column, 1 no value, 2 the given number,
// 3 drive (transfer) column, 4 default column, 5 edit column.
void FillParameterInfo(const TPrmList &list, int row, int mode, Currency number,
                       parameter_info &info);
// The value as an edit page shows it: hh:mm (type 10), minutes as hh:mm (type 40),
// otherwise the local style with the parameter's decimals.
QString ParameterDisplayText(const TPrmList &list, int row, Currency value);
// The disabled text, the two-character text of a text parameter, or the display text.
QString ParameterValueText(const TPrmList &list, int row, int column, bool takeClock);
// Characters of the register entries (low byte first) up to the first zero byte, normalised.
QString TextParameterText(const TPrmList &list, int row, int column);
// First 15 characters, upper case, characters outside the drive's character set blanked.
QString NormalizeTextParameter(const QString &text);
// Stores a text into the register entries of a text parameter (two characters a word).
void StoreTextParameter(const TPrmList &list, int row, int column, const QString &text);
// "min to max unit or Off" in the local style; empty for a text parameter.
QString ParameterRangeHint(const TPrmList &list, int row, int column);
// Menu letter, sub digit, "-" and the number as three digits ("A1-008"); "N/A" when invalid.
QString FormatParameterNumber(const TPrmList &list, int row);
// Title of a group-tree key ("a1" -> "00:Basic"); "<->" for an unknown key.
QString ParameterGroupTitle(const QString &key);

// --- Edit texts ------------------------------------------------------------------------

// The characters a text parameter accepts.
const TZorCharSet &TextParameterCharSet();
// Parses what the user typed for the parameter (hh:mm and minutes forms without ":",
// otherwise the local number style). nullopt when the text is not a number.
std::optional<Currency> ParseParameterEditText(const TPrmList &list, int row,
                                               const QString &text);
// The edit text after leaving the edit box: normalised text of a text parameter; the
// disabled text as it is; otherwise parsed, rounded to the step (types 12 and 13, which
// tells the user), clamped and formatted again. nullopt when the text is not a number:
// the caller keeps the previous value.
std::optional<QString> ParameterEditExitText(const TPrmList &list, int row, int column,
                                             const QString &text);
// Stores an edit text into the column (marks the project modified): the disabled text
// stores the disabled value in every register entry, a text parameter its characters,
// otherwise the number. False, and nothing stored, when the text is not a number.
bool StoreParameterEditText(const TPrmList &list, int row, int column, const QString &text);

// --- Option lists ----------------------------------------------------------------------

struct TOptionChoice {
    QString text;
    int value = -1;
};
// The options of a drop-down parameter enabled in the column's mode, and the position of
// the (last) one that holds the column's value: -1 when the value is none of them.
struct TOptionChoices {
    QList<TOptionChoice> items;
    int selected = -1;
};
TOptionChoices ParameterOptionChoices(const TPrmList &list, int row, int column);
// "NN:Unknown setting" for a value that is not in the option list.
QString UnknownOptionText(Currency value);

// --- Signal texts ----------------------------------------------------------------------

// Option text of a value-list signal, time texts of time signals, else the local style.
QString FormatSignalValue(const TPrmList &list, int number, bool demo);
// The option text of the value for a value-list signal; defaultText for other signals
// or a value that is no option.
QString SignalValueText(const TPrmList &list, int number, const QString &defaultText, Currency value);
QString DependencyValueText(const TPrmList &signalList, const TPrmList &parameterList,
                            TDependencyIndex index, bool takeClock, bool demo, int column);
// For each position 0..count-1 the signal whose LegacyIndex is that position, else the
// next signal without a legacy index.
TLegacyIndexToNumArray LegacySignalOrder(const TPrmList &list);
// Signals offered in a signal selector, in legacy order: selectable, not MONITOR_ONLY, not
// a continuation, and value-list signals only when asked.
QList<TOptionChoice> SelectableSignals(const TPrmList &list, bool includeValueLists);

// --- File fields and small services ----------------------------------------------------

// Plain value with the decimals, then ";", padded with blanks to width.
QString FormatFileValue(int width, int decimals, Currency value);
// Padded with blanks to width; a longer text stays whole.
QString PadText(int width, const QString &text);
QString ByteToHexText(uint8_t value);
// Only the ASCII letters a-z made capitals (how the files compare keys and sections).
QString AsciiUpperText(QString text);
QString TempFolderPath();
// A non-zero input/output result shows "FILE ERROR!" (a warning), with the reason (the file
// and the system's reason, e.g. an AtomicFileWriter's errorString()) as its second line, and
// gives true; 0 gives false.
bool ReportFileError(int ioResult, const QString &reason = QString());

// --- Parsing ---------------------------------------------------------------------------

// Fixed-point value of a number text: invariant ("." and no thousand separators) or local.
std::optional<Currency> TextToScaledValue(const QString &text, bool invariant);
Currency TextToScaledValueDef(const QString &text, bool invariant, Currency defaultValue);
// 0..65535, else 0.
uint16_t TextToInteger(const QString &text, bool invariant);
// Digits, "." and a leading "-" after turning the local separators into the plain style.
double ParseNumberText(const QString &text);
