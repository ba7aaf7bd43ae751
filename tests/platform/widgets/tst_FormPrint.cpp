// Printing a window as it looks: onto a PDF printer, with the button bar left out.

#include "FormPrint.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(FormPrint, PrintsTheWindowAndShowsItsBarAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("Step 1"), &form));
    auto *bar = new QPushButton(QStringLiteral("Print"), &form);
    layout->addWidget(bar);
    form.show();

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("form.pdf")));
    EXPECT_TRUE(PrintFormOn(&form, bar, printer));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);
}

TEST(FormPrint, NoWindowPrintsNothing)
{
    QPrinter printer;
    EXPECT_FALSE(PrintFormOn(nullptr, nullptr, printer));
}

TEST(FormPrint, PrinterChecksAgreeWithTheSystem)
{
    // Without a printer nothing can be set up; with one, a usable printer also has a name.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_FALSE(HasDefaultPrinter());
        EXPECT_FALSE(PrinterHasDeviceMode());
    } else if (PrinterHasDeviceMode()) {
        EXPECT_TRUE(HasDefaultPrinter());
    }
}
