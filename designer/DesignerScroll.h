#pragma once
// Scrolling and resizing of the designer window: the horizontal bar slides the
// settings frames left and right, the vertical bar slides every frame (the card
// frame included) up and down, and both bars stay docked to the bottom and
// right edges. Only frames move: the card strip keeps its place in its frame
// and no card element's stored Left or Top ever changes.
//
// The arithmetic is unit-free: pass twips or pixels, as long as one call uses
// one unit throughout.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

class QScrollBar;
class QWidget;

namespace lumadex {

namespace designerscroll {
// Design sizes of the bars, in twips.
constexpr int HBarDesignWidth = 2655;  // VScroll1, the horizontal bar
constexpr int HBarDesignHeight = 375;
constexpr int VBarDesignWidth = 375;   // VScroll2, the vertical bar
constexpr int VBarDesignHeight = 2775;
} // namespace designerscroll

// Object names of the frames that slide with the horizontal bar, in order.
// The card frame "Frame1" is not among them.
QStringList horizontalScrollFrameNames();
// Object names of the frames that slide with the vertical bar: "Frame1", then
// the horizontal ones.
QStringList verticalScrollFrameNames();

// Maximum of the horizontal bar for the window's outer width at load time:
// outer width - 2655 twips, kept within 0..32767.
int horizontalScrollMaximum(int outerWidthTwips);
// Maximum of the vertical bar: outer height - 375 twips, within 0..32767.
int verticalScrollMaximum(int outerHeightTwips);
// Small and large step of both bars: 10 x twips per pixel, rounded (150 at
// 96 dpi, where a pixel is 15 twips).
int scrollStepTwips(double twipsPerPixelY);

// Where the bars go when the window's client area has the given size. A bar
// whose width or height would come out negative keeps its current place.
struct ScrollBarPlaces {
    QRect horizontal;
    QRect vertical;
};
ScrollBarPlaces placeScrollBars(const QSize& client, const QRect& currentHorizontal,
                                const QRect& currentVertical);

// One shift: new position = current + remembered - value.
inline int shiftedPosition(int current, int remembered, int value)
{
    return current + remembered - value;
}

// Moves the frames when a bar changes and remembers the value they were
// shifted to. Frames that have gone away are skipped.
class FrameScroller {
public:
    void setHorizontalFrames(const QList<QWidget*>& frames);
    void setVerticalFrames(const QList<QWidget*>& frames);
    // Looks the frames up by object name under root (names above); a missing
    // name is skipped.
    void setFramesByName(QWidget* root);

    void scrollHorizontally(int value);
    void scrollVertically(int value);
    int horizontalValue() const { return rememberedX_; }
    int verticalValue() const { return rememberedY_; }

    // Runs the shifts on every value change of the bars, while a thumb is
    // dragged too (the bars must track).
    void attach(QScrollBar* horizontal, QScrollBar* vertical);

private:
    QList<QPointer<QWidget>> horizontal_;
    QList<QPointer<QWidget>> vertical_;
    int rememberedX_ = 0;
    int rememberedY_ = 0;
};

} // namespace lumadex
