// GIF pages through giflib: Qt reads GIF but cannot write it.

#include "ZorReportWriters.h"

#include <gif_lib.h>
#include <vector>

namespace {

// giflib's output callback. UserData is the QByteArray passed to EGifOpen, so the encoded bytes
// gather there. Returning length tells giflib that every byte was taken.
int AppendOutput(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

QString GifError(int code)
{
    // GifErrorString can give no text, so the message falls back to the numeric code.
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF encoding failed: %1").arg(text ? QString::fromLatin1(text) : QString::number(code));
}

} // namespace

bool EncodeGif(const QImage &image, QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("GIF encoding failed: empty image"));
    // Threshold dithering keeps the letters of a page crisp.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8,
                                                 Qt::ThresholdDither | Qt::AvoidDither | Qt::AutoColor);
    QList<QRgb> table = indexed.colorTable();
    // After the conversion to Format_Indexed8 there must be between one and 256 colours; anything
    // else cannot become a GIF colour map.
    if (table.isEmpty() || table.size() > 256)
        return fail(QStringLiteral("GIF encoding failed: no palette"));
    // giflib wants a power of two entries.
    int entries = 2;
    // Doubles up to the next power of two, starting at 2. For example, 5 colours give 2, then 4,
    // then 8, and the 3 extra entries stay black.
    while (entries < table.size())
        entries *= 2;
    std::vector<GifColorType> colors(size_t(entries), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colors[size_t(i)] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    bytes.clear();
    int code = 0;
    // If opening fails, code receives giflib's error; there is no handle to close.
    GifFileType *gif = EGifOpen(&bytes, AppendOutput, &code);
    if (!gif)
        return fail(GifError(code));
    ColorMapObject *map = GifMakeMapObject(entries, colors.data());
    // If the map fails, writing is skipped but the handle is still closed below.
    bool ok = map != nullptr;
    if (ok)
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
             && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar *source = indexed.constScanLine(y);
        // Copies only width bytes of the scan line, which may be padded, into the buffer
        // EGifPutLine takes.
        std::copy(source, source + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // Read before EGifCloseFile frees gif. If no error was recorded, as when the map could not be
    // made, the failure is reported as out of memory.
    const int failure = ok ? 0 : (gif->Error ? gif->Error : E_GIF_ERR_NOT_ENOUGH_MEM);
    GifFreeMapObject(map);
    const bool closed = EGifCloseFile(gif, &code) == GIF_OK;
    // A write failure is reported ahead of any close failure.
    if (!ok)
        return fail(GifError(failure));
    if (!closed)
        return fail(GifError(code));
    return true;
}
