#pragma once
// Printing a window as it looks on screen (the wizard pages, the drive setup examples):
// the print dialog, then the window's picture scaled onto one landscape page.

class QPrinter;
class QWidget;

inline constexpr const char *PrinterUnavailableText = "The selected printer is currently unavailable.";

// Paints the window onto the printer's page, scaled to fit and kept in proportion; the
// controls in hidden are left out of the picture. False when the printer cannot be painted on.
bool PrintFormOn(QWidget *form, QWidget *hidden, QPrinter &printer);
// The print dialog; when confirmed the window is printed landscape. A printer that fails
// shows PrinterUnavailableText. False when cancelled or failed.
bool PrintForm(QWidget *form, QWidget *hidden);

// The system has a default printer (a name is known); errors count as none.
bool HasDefaultPrinter();
// The default printer can also report its settings (a page size), so a print job can be set up.
bool PrinterHasDeviceMode();
