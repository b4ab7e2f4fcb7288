#pragma once
// Code 128 (code sets B and C) for the designer's barcode 1 preview: a pure
// encoder and a drawer that paints the symbol one pixel per module.
//
// Encoding: every character is encoded in set B, except the text's last run of
// digits when it holds four or more: that run goes to set C (after a START C
// when the text is all digits, after a CODE C switch otherwise); an odd run
// puts its first digit in set B. The check value is (start value + sum of
// position x value) mod 103, positions counted from 1 after the start.

#include "layout/CardLayout.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace lumadex {

namespace code128 {
constexpr int StartA = 103;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int CodeC = 99;
constexpr int QuietLeftPx = 12;   // white pixels left of the first module
constexpr int BarTopPx = 4;       // y of the top of the bars
constexpr int PixelsPerHeightUnit = 12;
// The largest box the drawer makes: wider texts are refused.
constexpr int MaxWidthPx = 32767;
} // namespace code128

// The 11-module pattern of symbol value 0..105 ("1" bar, "0" space); empty for
// any other value.
QString code128Pattern(int value);
// The stop pattern, 13 modules with its closing bar.
QString code128StopPattern();

// The symbol values of a text, in drawing order.
struct Code128Symbol {
    std::vector<int> values; // start, data characters, check value (stop not included)
    int checkValue = 0;
    int count = 0;           // n: symbol characters between start and check
    // All modules of the symbol, start to stop, "1" bar and "0" space.
    QString modules() const;
    // Width of the drawing box in pixels: (n + 3) x 12 + 17.
    int boxWidthPx() const;
};

// Number of symbol characters the encoder puts between the start and the check
// character (a CODE C switch counts as one).
int code128CharCount(const QString& text);

// Encodes text. Nothing for a text that cannot be encoded: empty, holding a
// character outside space.."~", or too long for a box of MaxWidthPx pixels.
std::optional<Code128Symbol> encodeCode128(const QString& text);

// Draws the symbol of text as the designer's preview does: white box of
// (n + 3) x 12 + 17 by barHeightUnit x 12 + 8 pixels, module k at x = 12 + k,
// bars from y = 4 for barHeightUnit x 12 pixels. A null image when the text
// cannot be encoded or barHeightUnit is outside 1..2730.
QImage drawCode128(const QString& text, int barHeightUnit = 2);

// Size in twips of a box of the given pixel size (the designer's units).
QSize pixelsToTwips(const QSize& px, int twipsPerPixelX = 15, int twipsPerPixelY = 15);

// Front text 1 as typing into its box sets it: the label takes the text and
// barcode 1's box previews the key field's caption as Code 128 (drawn by the
// strip's preview renderer). A caption Code 128 cannot encode (empty, a
// character outside space.."~", too long) leaves the box's picture as it was.
void setFrontTextOne(CardLayout& layout, const QString& text);

// The designer's barcode drawer: one per designer window, created at first use.
class obelBarcode {
public:
    // Draws barText as Code 128 into zObj, the drawing box's persistent
    // picture, sized to the symbol. Returns false, leaving zObj as it was, when
    // the text cannot be encoded or zBarH is outside 1..2730. No caption is
    // ever drawn: hasCaption is accepted and ignored.
    bool code128(QImage& zObj, int zBarH, const QString& barText, bool hasCaption = false);
};

} // namespace lumadex
