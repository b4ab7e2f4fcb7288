#pragma once
// The still and its crop in the camera window, without the window: the still
// is the frame at the preview's size; a selection of the typed size follows
// the pointer over it, kept inside the still, with an outline that turns
// black and white by turns; a click cuts the selection out as the crop.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace lumadex {

// The selection size the boxes hold when left empty.
inline constexpr int kEmptySelectionWidth = 125;
inline constexpr int kEmptySelectionHeight = 150;

// One selection extent from a box's text: a whole number (a leading one, as
// in "120 px") from 1 to limit; a number outside is taken as the nearest of
// the two ends, a text without a number as emptyValue (then kept within them).
int selectionExtent(const QString& text, int emptyValue, int limit);

// The selection size of the two boxes over a still of that size.
QSize selectionSize(const QString& widthText, const QString& heightText, QSize still);

// The selection of that size centred on the pointer (halves rounded toward
// zero) and moved inside the still where it would reach beyond an edge.
QRect placeSelection(QPoint pointer, QSize selection, QSize still);

// The outline drawn around a selection: one pixel outside it on the left and
// top, two on the right and bottom (leaving one untouched pixel there).
QRect selectionOutline(const QRect& selection);

// The still of a frame: scaled to width pixels and the height that keeps the
// given aspect (height over width).
QSize stillSize(int width, double aspect);
QImage stillOfFrame(const QImage& frame, QSize still);

// What the "Captured" area shows and what "&Gunakan Foto" hands over.
class StillCrop {
public:
    // A new still: selecting starts, the outline colour is white (so the first
    // drawn outline is black), and until a cut the crop is the whole still.
    void capture(const QImage& still);

    bool selecting() const { return selecting_; }
    const QImage& still() const { return still_; }
    // The picture to hand over: the whole still after a capture, the cut
    // selection after a click; null before the first capture.
    const QImage& crop() const { return crop_; }
    // The selection placed last, and its outline colour.
    QRect selection() const { return selection_; }
    QColor outlineColour() const { return outlineColour_; }

    // A pointer move over the still while selecting: places the selection
    // and turns the outline colour. False (and nothing changes) otherwise.
    bool moveTo(QPoint pointer, QSize selection);
    // A click while selecting: places the selection there, cuts it out as
    // the crop and ends selecting. False (and nothing changes) otherwise.
    bool cutAt(QPoint pointer, QSize selection);

private:
    QImage still_;
    QImage crop_;
    QRect selection_;
    QColor outlineColour_ = Qt::white;
    bool selecting_ = false;
};

} // namespace lumadex
