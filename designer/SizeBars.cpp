/*
 * Binds designer scroll bars to the width or height of card elements. sizeBars holds one fixed
 * SizeBarInfo per bar, built by the pic and code helpers, and findSizeBar looks one up by its
 * name. attachSizeBar creates a SizeBarDriver whose callback runs applySizeBar on the layout and
 * then the optional changed callback. The driver sets the bar's range and steps at each completed
 * change rather than when it is attached, so a bar stays in its reset state until the user moves
 * it.
 */
#include "designer/SizeBars.h"

#include <QScrollBar>

#include <cmath>

namespace lumadex {

int sizeBarSmallStep(int max)
{
    // nearbyint follows the current rounding mode, which is half-to-even by default: max 30 gives
    // 1.5 + 1 = 2.5, rounded to 2, and max 900 gives 46.
    return static_cast<int>(std::nearbyint(max / 20.0 + 1.0));
}

int sizeBarLargeStep(int max)
{
    return static_cast<int>(std::nearbyint(max / 5.0 + 1.0));
}

void resetSizeBar(QScrollBar* bar)
{
    // Signals are blocked so that the reset reaches no connected driver and resizes no element.
    const QSignalBlocker block(bar);
    bar->setRange(0, 32767);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
}

SizeBarDriver::SizeBarDriver(QScrollBar* bar, int min, int max, std::function<void(int)> apply)
    : QObject(bar), bar_(bar), min_(min), max_(max), apply_(std::move(apply))
{
    resetSizeBar(bar);
    bar->setTracking(false);
    // The connection is made only after the reset, so the reset's value change reaches nothing.
    connect(bar, &QScrollBar::valueChanged, this, &SizeBarDriver::onChange);
}

void SizeBarDriver::onChange()
{
    // Setting the range may move the value, which signals again: the outer
    // call applies the final value once.
    if (busy_)
        return;
    busy_ = true;
    bar_->setMinimum(min_);
    bar_->setMaximum(max_);
    bar_->setSingleStep(sizeBarSmallStep(bar_->maximum()));
    bar_->setPageStep(sizeBarLargeStep(bar_->maximum()));
    // The value is read after the range is set, so it is already clamped: a bar at 32767 with max
    // 4700 applies 4700.
    const int value = bar_->value();
    // busy_ is cleared before apply_ runs, so any change apply_ makes to the bar is handled as a
    // normal change.
    busy_ = false;
    if (apply_)
        apply_(value);
}

namespace {

using P = SizeBarProperty;

SizeBarInfo pic(const char* bar, const char* frame, const char* label, PictureId id, P p)
{
    const bool h = p == P::Height;
    // Fields in declaration order: bar, frame, label, caption, barcode flag false, picture id, box
    // 0, property, min 300, and max 3000 for height or 4700 for width.
    return {bar, frame, label, h ? "Height" : "Width", false, id, 0, p, 300, h ? 3000 : 4700};
}

SizeBarInfo code(const char* bar, const char* frame, const char* label, int box, P p)
{
    const bool h = p == P::Height;
    // Barcode bars carry PictureId::Photo only to fill the field; applySizeBar ignores it when
    // barcode is set. Widths range 900..5000 and heights 300..3000.
    return {bar, frame, label, h ? "Height" : "Width", true, PictureId::Photo, box, p, h ? 300 : 900,
            h ? 3000 : 5000};
}

} // namespace

const std::vector<SizeBarInfo>& sizeBars()
{
    // Built once on first use, so the pointers findSizeBar returns stay valid for the program's
    // life.
    static const std::vector<SizeBarInfo> bars = {
        pic("HScroll1", "Frame2", "Label2(0)", PictureId::Photo, P::Height),
        pic("HScroll4", "Frame2", "Label2(1)", PictureId::Photo, P::Width),
        pic("HScroll3", "Frame8", "Label2(2)", PictureId::Logo, P::Height),
        pic("HScroll2", "Frame8", "Label2(3)", PictureId::Logo, P::Width),
        pic("HScroll11", "Frame8", "Label23", PictureId::Logo2, P::Height),
        pic("HScroll12", "Frame8", "Label24", PictureId::Logo2, P::Width),
        pic("HScroll5", "Frame13(0)", "Label2(4)", PictureId::Extra, P::Height),
        pic("HScroll6", "Frame13(0)", "Label2(5)", PictureId::Extra, P::Width),
        pic("HScroll9", "frame6", "Label11", PictureId::Signature, P::Height),
        pic("HScroll10", "frame6", "Label12", PictureId::Signature, P::Width),
        pic("HScroll16", "Frame17", "Label31", PictureId::Stamp, P::Height),
        pic("HScroll15", "Frame17", "Label30", PictureId::Stamp, P::Width),
        code("HScroll7", "Frame12", "Label16", 1, P::Height),
        code("HScroll8", "Frame12", "Label17", 1, P::Width),
        code("HScroll13", "Frame15", "Label26", 2, P::Height),
        code("HScroll14", "Frame15", "Label27", 2, P::Width),
    };
    return bars;
}

const SizeBarInfo* findSizeBar(const QString& bar)
{
    for (const SizeBarInfo& s : sizeBars()) {
        // A linear search in which the first bar with a matching name wins.
        if (s.name() == bar)
            return &s;
    }
    return nullptr;
}

void applySizeBar(CardLayout& layout, const SizeBarInfo& item, int value)
{
    float* width = nullptr;
    float* height = nullptr;
    // Points at the width and height of whichever element the bar drives, then writes only the one
    // its property names.
    if (item.barcode) {
        BarcodeBox& b = layout.barcode(item.barcodeBox);
        width = &b.width;
        height = &b.height;
    } else {
        PictureElement& p = layout.picture(item.picture);
        width = &p.width;
        height = &p.height;
    }
    if (item.property == SizeBarProperty::Height)
        *height = static_cast<float>(value);
    else
        *width = static_cast<float>(value);
}

void attachSizeBar(QScrollBar* bar, const SizeBarInfo& item, CardLayout& layout,
                   std::function<void()> changed)
{
    // layout is captured by reference and must outlive the bar; item and changed are copied into
    // the callback.
    new SizeBarDriver(bar, item.min, item.max, [&layout, item, changed](int value) {
        applySizeBar(layout, item, value);
        if (changed)
            changed();
    });
}

} // namespace lumadex
