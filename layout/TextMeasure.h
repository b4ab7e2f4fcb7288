#pragma once

#include "platform/Fonts.h"
// Measuring a label's caption, and the label sizing rules built on it.
// Every measure is in twips at one fixed resolution (1440 dots per inch,
// one dot a twip), so the designer, the card report and the load all agree
// on a label's size whatever the screen or printer.

#include "layout/CardElements.h"

#include <QFont>
#include <QSizeF>
#include <QString>

namespace lumadex {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width of the widest line and height of all lines of the text, each line
    // break ("\n", "\r\n" or "\r") starting a new line; nothing wraps. An
    // empty text is zero wide and one line high.
    virtual QSizeF textExtent(const QString& text, const FontStyle& font) const = 0;
    // Height of the text broken into lines at the width (words wrap, a word
    // longer than the width is broken, line breaks are kept).
    virtual double wrappedHeight(const QString& text, const FontStyle& font, double width) const = 0;
};

// Qt font metrics at 1440 dots per inch. Needs a QGuiApplication.
class QtTextMeasure : public TextMeasure {
public:
    QSizeF textExtent(const QString& text, const FontStyle& font) const override;
    double wrappedHeight(const QString& text, const FontStyle& font, double width) const override;
};

// The process's Qt measure (a QGuiApplication must exist).
const TextMeasure& qtTextMeasure();


// The QFont of a label's font, with the point size set. The stored face comes
// first, then its metric-compatible face (above); other faces missing here
// fall back to a sans-serif face. The stored name in the layout is never
// changed. Draw with it on a device of any resolution; the measures above are
// taken with this font.
QFont cardFont(const FontStyle& font);

// Sizing by the label's mode:
//  OneLine: width and height fit the caption (one line per line break);
//  FitHeight: width kept, height fits the caption wrapped at the width;
//  Fixed: nothing changes.
void fitLabel(TextLabel& label, const TextMeasure& measure);

} // namespace lumadex
