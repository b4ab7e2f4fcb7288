#pragma once
// Code 128 (code sets B and C) as a pure encoder: which texts it can encode
// and their symbol values. The designer draws the symbols from these.
//
// Encoding: every character is encoded in set B, except the text's last run of
// digits when it holds four or more: that run goes to set C (after a START C
// when the text is all digits, after a CODE C switch otherwise); an odd run
// puts its first digit in set B. The check value is (start value + sum of
// position x value) mod 103, positions counted from 1 after the start.

#include <QString>

#include <optional>
#include <vector>

namespace lumadex {

namespace code128 {
constexpr int StartA = 103;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int CodeC = 99;
// The largest drawing box, in pixels: wider texts are refused.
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

// Whether the text can be encoded: not empty, every character in space.."~",
// and not too long for a box of MaxWidthPx pixels.
bool canEncodeCode128(const QString& text);

// Encodes text. Nothing for a text that cannot be encoded (see above).
std::optional<Code128Symbol> encodeCode128(const QString& text);

} // namespace lumadex
