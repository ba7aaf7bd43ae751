/*
 * Prints a window as it looks on screen. The window is grabbed into a pixmap, with the hidden
 * widget taken out of view only for the grab. The pixmap is then scaled to the page, kept in
 * proportion, and drawn at the page's top left. PrintForm puts a landscape print dialog in front
 * and an error message behind. The two printer checks only query the default printer's name and
 * page size.
 */
#include "FormPrint.h"

#include "Messages.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QWidget>

bool PrintFormOn(QWidget *form, QWidget *hidden, QPrinter &printer)
{
    if (!form)
        return false;
    const bool hiddenWasVisible = hidden && hidden->isVisible();
    if (hiddenWasVisible)
        hidden->hide();
    const QPixmap picture = form->grab();
    // The hidden widget is shown again before the printer is touched, so the window is restored
    // even when painting fails.
    if (hiddenWasVisible)
        hidden->show();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    QSize size = picture.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    return painter.end();
}

bool PrintForm(QWidget *form, QWidget *hidden)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (PrintFormOn(form, hidden, printer))
        return true;
    ShowMessageDialog(QString::fromLatin1(PrinterUnavailableText), MessageKind::Error, MessageButton::Ok);
    return false;
}

bool HasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinterName().isEmpty();
}

bool PrinterHasDeviceMode()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return !printer.isNull() && !printer.printerName().isEmpty() && printer.defaultPageSize().isValid();
}
