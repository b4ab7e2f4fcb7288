/*
 * Works out the designer's scroll-bar ranges, steps and docked positions, and moves frames when
 * the bars change. FrameScroller keeps one list of frames for each bar and remembers the last
 * value it applied to them. A move shifts each frame by the difference between that value and the
 * new one, so a frame's position is never recalculated from scratch. setFramesByName (or the two
 * setters) fills the lists; attach then wires the bars to the scroll methods.
 */
#include "designer/DesignerScroll.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lumadex {

QStringList horizontalScrollFrameNames()
{
    return {QStringLiteral("Frame11"), QStringLiteral("Frame12"), QStringLiteral("Frame13(0)"),
            QStringLiteral("Frame10"), QStringLiteral("Frame2"),  QStringLiteral("Frame7"),
            QStringLiteral("Frame4"),  QStringLiteral("frame6"),  QStringLiteral("Frame8"),
            QStringLiteral("Frame15"), QStringLiteral("Frame14"), QStringLiteral("Frame16"),
            QStringLiteral("Frame17")};
}

QStringList verticalScrollFrameNames()
{
    return QStringList{QStringLiteral("Frame1")} + horizontalScrollFrameNames();
}

int horizontalScrollMaximum(int outerWidthTwips)
{
    // Example: an outer width of 10000 gives 10000 - 2655 = 7345, and a width below 2655 gives 0.
    return std::clamp(outerWidthTwips - designerscroll::HBarDesignWidth, 0, 32767);
}

int verticalScrollMaximum(int outerHeightTwips)
{
    return std::clamp(outerHeightTwips - designerscroll::HBarDesignHeight, 0, 32767);
}

int scrollStepTwips(double twipsPerPixelY)
{
    // At 12 twips per pixel this gives 120.
    return static_cast<int>(std::nearbyint(10.0 * twipsPerPixelY));
}

ScrollBarPlaces placeScrollBars(const QSize& client, const QRect& currentHorizontal,
                                const QRect& currentVertical)
{
    ScrollBarPlaces out{currentHorizontal, currentVertical};
    const int hWidth = client.width() - currentVertical.width();
    // A client narrower than the vertical bar would give a negative width, so the horizontal bar
    // keeps its current rectangle.
    if (hWidth >= 0)
        out.horizontal = QRect(0, client.height() - currentHorizontal.height(), hWidth,
                               currentHorizontal.height());
    if (client.height() >= 0)
        out.vertical = QRect(client.width() - currentVertical.width(), 0, currentVertical.width(),
                             client.height());
    return out;
}

void FrameScroller::setHorizontalFrames(const QList<QWidget*>& frames)
{
    // Replacing the list drops every frame set before; rememberedX_ is left as it was.
    horizontal_.clear();
    for (QWidget* w : frames)
        horizontal_.append(w);
}

void FrameScroller::setVerticalFrames(const QList<QWidget*>& frames)
{
    vertical_.clear();
    for (QWidget* w : frames)
        vertical_.append(w);
}

void FrameScroller::setFramesByName(QWidget* root)
{
    auto find = [root](const QStringList& names) {
        QList<QWidget*> out;
        for (const QString& n : names) {
            // findChild searches every level below root, and the first widget with the name is
            // taken. root must not be null because it is dereferenced.
            if (QWidget* w = root->findChild<QWidget*>(n))
                out.append(w);
        }
        return out;
    };
    setHorizontalFrames(find(horizontalScrollFrameNames()));
    setVerticalFrames(find(verticalScrollFrameNames()));
}

void FrameScroller::scrollHorizontally(int value)
{
    for (const QPointer<QWidget>& w : horizontal_) {
        // A QPointer whose frame was destroyed reads as null, so that frame is skipped rather than
        // moved.
        if (w)
            w->move(shiftedPosition(w->x(), rememberedX_, value), w->y());
    }
    // The value is remembered even when no frame moved, so the next shift starts from it. Example:
    // a frame at x=500 with remembered 0 and value 150 goes to 350; then value 100 moves it to 350
    // + 150 - 100 = 400.
    rememberedX_ = value;
}

void FrameScroller::scrollVertically(int value)
{
    for (const QPointer<QWidget>& w : vertical_) {
        if (w)
            w->move(w->x(), shiftedPosition(w->y(), rememberedY_, value));
    }
    rememberedY_ = value;
}

void FrameScroller::attach(QScrollBar* horizontal, QScrollBar* vertical)
{
    if (horizontal) {
        // With tracking on, valueChanged fires on every step of a thumb drag, not only when the
        // thumb is released.
        horizontal->setTracking(true);
        // The bar is the connection's context, so the connection ends when the bar is destroyed.
        QObject::connect(horizontal, &QScrollBar::valueChanged, horizontal,
                         [this](int v) { scrollHorizontally(v); });
    }
    if (vertical) {
        vertical->setTracking(true);
        QObject::connect(vertical, &QScrollBar::valueChanged, vertical,
                         [this](int v) { scrollVertically(v); });
    }
}

} // namespace lumadex
