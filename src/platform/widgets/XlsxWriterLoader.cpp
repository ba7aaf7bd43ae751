// The workbook library (libxlsxwriter) is loaded when a workbook is first written, not at every
// start: it brings libcrypto and minizip with it, whose loading and relocation alone took a
// tenth of the program's start. These are the library's functions the spreadsheet writer
// calls (a call of another one fails the link until it is added here); each forwards to the
// library's own once it is loaded. When the library cannot be loaded, workbook_new_opt() gives
// no workbook, and XlsxWriterLoadError() tells the writer why.
//
// The program exports none of these names, so the loaded library's calls among its own
// functions stay inside it.

#include "ZorReportWriters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <dlfcn.h>
#include <link.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

struct TXlsxWriterLibrary {
    void *handle = nullptr;
    QString error;
};

// The folders the system looks in for a library the program asks for by name (the library
// path of the environment, then the system's own).
QStringList SystemLibraryFolders()
{
    void *program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    std::vector<char> buffer(size.dls_size);
    auto *info = reinterpret_cast<Dl_serinfo *>(buffer.data());
    QStringList folders;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned i = 0; i < info->dls_cnt; ++i) {
            const QString folder = QFile::decodeName(info->dls_serpath[i].dls_name);
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    return folders;
}

TXlsxWriterLibrary LoadXlsxWriter()
{
    const QString name = QStringLiteral(K730_XLSXWRITER_SONAME);
    // Beside the program first: a program copied elsewhere takes the library copied with it.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString beside = folder + QLatin1Char('/') + name;
    TXlsxWriterLibrary loaded;
    const bool besideExists = !folder.isEmpty() && QFile::exists(beside);
    loaded.handle = dlopen(besideExists ? QFile::encodeName(beside).constData() : K730_XLSXWRITER_SONAME,
                           RTLD_NOW | RTLD_LOCAL);
    if (loaded.handle)
        return loaded;
    loaded.error = QString::fromLocal8Bit(dlerror());
    const QStringList systemFolders = SystemLibraryFolders();
    bool present = besideExists;
    for (const QString &systemFolder : systemFolders)
        present = present || QFile::exists(systemFolder + QLatin1Char('/') + name);
    // Found nowhere: say where it was looked for, a line for the program's folder and one for
    // the system's, so that a user knows where to put it.
    if (!present) {
        QStringList looked;
        if (!folder.isEmpty())
            looked.append(QDir::toNativeSeparators(folder) + QStringLiteral(" (beside the program)"));
        looked.append(systemFolders.join(QStringLiteral(", ")) + QStringLiteral(" (the system's library folders)"));
        loaded.error = QStringLiteral("%1 is in none of the folders it was looked for in:\n%2\nIt comes with the "
                                      "libxlsxwriter package.")
                           .arg(name, looked.join(QLatin1Char('\n')));
    }
    return loaded;
}

const TXlsxWriterLibrary &XlsxWriterLibrary()
{
    static const TXlsxWriterLibrary library = LoadXlsxWriter();
    return library;
}

void *XlsxWriterSymbol(const char *name)
{
    const TXlsxWriterLibrary &library = XlsxWriterLibrary();
    return library.handle ? dlsym(library.handle, name) : nullptr;
}

template <typename Function>
Function XlsxWriterFunction(Function, const char *name)
{
    return reinterpret_cast<Function>(XlsxWriterSymbol(name));
}

} // namespace

QString XlsxWriterLoadError()
{
    const TXlsxWriterLibrary &library = XlsxWriterLibrary();
    return library.handle ? QString()
                          : QStringLiteral("The workbook library could not be loaded: ") + library.error;
}

// The real function, looked up once; `failure` when the library is missing.
#define K730_XLSX_FORWARD(name, failure, ...)                                                                         \
    static const auto real = XlsxWriterFunction(&name, #name);                                                        \
    if (!real)                                                                                                        \
        return failure;                                                                                               \
    return real(__VA_ARGS__)

extern "C" {

lxw_workbook *workbook_new_opt(const char *filename, lxw_workbook_options *options)
{
    K730_XLSX_FORWARD(workbook_new_opt, nullptr, filename, options);
}

lxw_worksheet *workbook_add_worksheet(lxw_workbook *workbook, const char *sheetname)
{
    K730_XLSX_FORWARD(workbook_add_worksheet, nullptr, workbook, sheetname);
}

lxw_format *workbook_add_format(lxw_workbook *workbook)
{
    K730_XLSX_FORWARD(workbook_add_format, nullptr, workbook);
}

lxw_error workbook_close(lxw_workbook *workbook)
{
    K730_XLSX_FORWARD(workbook_close, LXW_ERROR_CREATING_XLSX_FILE, workbook);
}

char *lxw_strerror(lxw_error error_num)
{
    static char missing[] = "the workbook library could not be loaded";
    K730_XLSX_FORWARD(lxw_strerror, missing, error_num);
}

void format_set_align(lxw_format *format, uint8_t alignment)
{
    K730_XLSX_FORWARD(format_set_align, void(), format, alignment);
}

void format_set_bg_color(lxw_format *format, lxw_color_t color)
{
    K730_XLSX_FORWARD(format_set_bg_color, void(), format, color);
}

void format_set_bold(lxw_format *format)
{
    K730_XLSX_FORWARD(format_set_bold, void(), format);
}

void format_set_font_color(lxw_format *format, lxw_color_t color)
{
    K730_XLSX_FORWARD(format_set_font_color, void(), format, color);
}

void format_set_num_format(lxw_format *format, const char *num_format)
{
    K730_XLSX_FORWARD(format_set_num_format, void(), format, num_format);
}

void format_set_pattern(lxw_format *format, uint8_t index)
{
    K730_XLSX_FORWARD(format_set_pattern, void(), format, index);
}

void format_set_text_wrap(lxw_format *format)
{
    K730_XLSX_FORWARD(format_set_text_wrap, void(), format);
}

void format_set_underline(lxw_format *format, uint8_t style)
{
    K730_XLSX_FORWARD(format_set_underline, void(), format, style);
}

lxw_error worksheet_set_column(lxw_worksheet *worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_set_column, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, first_col, last_col, width,
                      format);
}

lxw_error worksheet_set_row(lxw_worksheet *worksheet, lxw_row_t row, double height, lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_set_row, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, height, format);
}

lxw_error worksheet_merge_range(lxw_worksheet *worksheet, lxw_row_t first_row, lxw_col_t first_col,
                                lxw_row_t last_row, lxw_col_t last_col, const char *string, lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_merge_range, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, first_row, first_col,
                      last_row, last_col, string, format);
}

lxw_error worksheet_write_blank(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_write_blank, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, col, format);
}

lxw_error worksheet_write_number(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_write_number, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, col, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, const char *string,
                                 lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_write_string, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, col, string, format);
}

lxw_error worksheet_write_rich_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col,
                                      lxw_rich_string_tuple *rich_string[], lxw_format *format)
{
    K730_XLSX_FORWARD(worksheet_write_rich_string, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, col,
                      rich_string, format);
}

lxw_error worksheet_insert_image_buffer_opt(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col,
                                            const unsigned char *image_buffer, size_t image_size,
                                            lxw_image_options *options)
{
    K730_XLSX_FORWARD(worksheet_insert_image_buffer_opt, LXW_ERROR_MEMORY_MALLOC_FAILED, worksheet, row, col,
                      image_buffer, image_size, options);
}

} // extern "C"
