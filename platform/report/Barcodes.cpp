/*
 * Turns text into a barcode with libzint, either as dark-module rectangles in a unit box or as a
 * one-bit picture. Both public functions hold the one mutex and call encode, which creates a
 * symbol, sets its symbology and options, encodes the UTF-8 text and lays it out as vectors. The
 * unique_ptr deletes the symbol on every return. Each caller then walks the vector's rectangle
 * list and skips those whose colour is above 0.
 */
#include "platform/report/Barcodes.h"

#include <zint.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace lumadex::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// The library promises nothing about threads: symbols are made one at a time.
std::mutex& zintMutex()
{
    static std::mutex m;
    return m;
}

// Encodes `text` and lays it out as vectors. Null when it cannot be encoded.
Symbol encode(BarcodeStyle style, const QString& text, QString* error)
{
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("No data to encode.");
        return nullptr;
    }
    Symbol s(ZBarcode_Create());
    if (!s) {
        if (error)
            *error = QStringLiteral("The barcode library is not available.");
        return nullptr;
    }
    s->symbology = style == BarcodeStyle::QRCode ? BARCODE_QRCODE : BARCODE_CODE128;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0;
    s->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray utf8 = text.toUtf8();
    int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                             int(utf8.size()));
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(s->errtxt);
        return nullptr;
    }
    rc = ZBarcode_Buffer_Vector(s.get(), 0);
    // A zero width or height is refused here because both callers divide by them.
    if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0) {
        if (error)
            *error = QString::fromLatin1(s->errtxt);
        return nullptr;
    }
    return s;
}

} // namespace

QVector<QRectF> barcodeBars(BarcodeStyle style, const QString& text, double* aspect, QString* error)
{
    QVector<QRectF> bars;
    // Held until return, so the vector list is read under the lock as well as encoded.
    std::lock_guard<std::mutex> lock(zintMutex());
    Symbol s = encode(style, text, error);
    if (!s)
        return bars;
    const double w = s->vector->width;
    const double h = s->vector->height;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour > 0)   // background or a colour of its own: not a dark module
            continue;
        bars.append(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
    }
    // Only written on success; on failure `aspect` keeps what the caller gave.
    if (aspect)
        *aspect = w / h;
    return bars;
}

QImage barcodeImage(BarcodeStyle style, const QString& text, int modulePx, int quietModules,
                    QString* error)
{
    std::lock_guard<std::mutex> lock(zintMutex());
    Symbol s = encode(style, text, error);
    if (!s)
        return QImage();
    modulePx = std::max(1, modulePx);
    quietModules = std::max(0, quietModules);
    const int modulesX = std::max(1, s->width);
    // Code 128 has no rows of its own here, so its height is a quarter of its width, at least 8
    // modules: 68 modules wide gives 17, and 20 wide gives 8.
    const int modulesY = style == BarcodeStyle::QRCode ? std::max(1, s->rows) : std::max(8, modulesX / 4);
    const int q = quietModules * modulePx;
    const int w = modulesX * modulePx + 2 * q;
    const int h = modulesY * modulePx + 2 * q;
    // One bit a pixel, colour 0 black and 1 white: a PDF keeps such a picture
    // as a one-bit image, sharp at any size.
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    const double vw = s->vector->width;
    const double vh = s->vector->height;
    // Scales vector units to pixels so that the symbol exactly fills the area inside the quiet
    // zone.
    const double sx = modulesX * modulePx / vw;
    const double sy = modulesY * modulePx / vh;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour > 0)
            continue;
        // Rounded edges are clamped to the image, so a rectangle at the edge never writes outside
        // a scan line.
        const int x0 = std::max(0, q + int(std::lround(r->x * sx)));
        const int x1 = std::min(w, q + int(std::lround((r->x + r->width) * sx)));
        const int y0 = std::max(0, q + int(std::lround(r->y * sy)));
        const int y1 = std::min(h, q + int(std::lround((r->y + r->height) * sy)));
        // Format_Mono keeps the leftmost pixel in a byte's high bit, and clearing that bit selects
        // colour 0, black: pixel x=10 is byte 1, mask 0x80>>2 = 0x20.
        for (int y = y0; y < y1; ++y) {
            uchar* line = img.scanLine(y);
            for (int x = x0; x < x1; ++x)
                line[x >> 3] &= uchar(~(0x80 >> (x & 7)));
        }
    }
    return img;
}

} // namespace lumadex::report
