#pragma once
// Barcode symbols through libzint: Code 128 (code sets chosen automatically)
// and QR Code, as vector bars or as a picture.

#include "platform/report/ReportControls.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

namespace lumadex::report {

// The symbol's dark modules as rectangles in a unit box: x and y from 0 to 1
// across the symbol's width and height. `aspect` receives the symbol's
// natural width / height (1 for QR). Empty when the text is empty or cannot
// be encoded in the style (`error` then says why).
QVector<QRectF> barcodeBars(BarcodeStyle style, const QString& text, double* aspect = nullptr,
                            QString* error = nullptr);

// The symbol as a black-on-white picture, `modulePx` pixels per module, with
// a quiet zone of `quietModules` modules around it. A null QImage when the
// text cannot be encoded. For QR the picture is square.
QImage barcodeImage(BarcodeStyle style, const QString& text, int modulePx = 8,
                    int quietModules = 2, QString* error = nullptr);

} // namespace lumadex::report
