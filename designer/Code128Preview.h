#pragma once
// Code 128 drawing for the designer's barcode 1 preview: the symbols of the
// encoder (layout/Code128.h) painted one pixel per module.

#include "layout/Code128.h"

#include <QImage>
#include <QString>

namespace lumadex {

namespace code128 {
constexpr int QuietLeftPx = 12;   // white pixels left of the first module
constexpr int BarTopPx = 4;       // y of the top of the bars
constexpr int PixelsPerHeightUnit = 12;
} // namespace code128

// Draws the symbol of text as the designer's preview does: white box of
// (n + 3) x 12 + 17 by barHeightUnit x 12 + 8 pixels, module k at x = 12 + k,
// bars from y = 4 for barHeightUnit x 12 pixels. A null image when the text
// cannot be encoded or barHeightUnit is outside 1..2730.
QImage drawCode128(const QString& text, int barHeightUnit = 2);

// The designer's barcode drawer: one per designer window, created at first use.
class Code128Preview {
public:
    // Draws text as Code 128 into picture, the drawing box's persistent
    // picture, sized to the symbol. Returns false, leaving picture as it was,
    // when the text cannot be encoded or barHeightUnit is outside 1..2730. No
    // caption is ever drawn: hasCaption is accepted and ignored.
    bool draw(QImage& picture, int barHeightUnit, const QString& text, bool hasCaption = false);
};

} // namespace lumadex
