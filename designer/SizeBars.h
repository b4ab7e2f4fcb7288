#pragma once
// Size bars: horizontal scroll bars that give a card element its width or
// height in twips. A bar starts at 0 of 0..32767 with steps of 1 and is never
// set from its element's size; at each completed change (arrow, track, key,
// or release of the dragged thumb) it takes its own range, then its steps
// (Max / 20 + 1 and Max / 5 + 1), and then gives its value, brought into the
// range, to the element. The same bars serve the label size dialogs.

#include "layout/CardLayout.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QScrollBar;

namespace lumadex {

// Steps a bar takes from its maximum, rounded to the nearest integer (halves
// to even): 3000 gives 151 and 601, 4700 gives 236 and 941, 5000 251 and 1001.
int sizeBarSmallStep(int max);
int sizeBarLargeStep(int max);

// Puts a bar into its untouched state: 0..32767, value 0, steps 1.
void resetSizeBar(QScrollBar* bar);

// Drives one bar: resets it, turns tracking off (dragging the thumb changes
// nothing until it is released), and on each completed change sets the range
// and steps, then calls apply with the bar's value. Owned by the bar.
class SizeBarDriver : public QObject {
    Q_OBJECT
public:
    SizeBarDriver(QScrollBar* bar, int min, int max, std::function<void(int)> apply);

private:
    void onChange();
    QScrollBar* bar_;
    int min_;
    int max_;
    std::function<void(int)> apply_;
    bool busy_ = false;
};

// The sixteen element size bars of the designer window.
enum class SizeBarProperty { Height, Width };

struct SizeBarInfo {
    const char* bar;       // the bar's name, e.g. "HScroll1"
    const char* frame;     // frame that holds it
    const char* label;     // caption label's name
    const char* caption;   // "Height" or "Width"
    bool barcode;          // a barcode box rather than a picture element
    PictureId picture;     // picture element (when !barcode)
    int barcodeBox;        // 1 or 2 (when barcode)
    SizeBarProperty property;
    int min;
    int max;

    QString name() const { return QString::fromLatin1(bar); }
    int smallStep() const { return sizeBarSmallStep(max); }
    int largeStep() const { return sizeBarLargeStep(max); }
};

// In the order HScroll1, HScroll4, HScroll3, HScroll2, HScroll11, HScroll12,
// HScroll5, HScroll6, HScroll9, HScroll10, HScroll16, HScroll15, HScroll7,
// HScroll8, HScroll13, HScroll14.
const std::vector<SizeBarInfo>& sizeBars();
// By the bar's name; nullptr when there is none.
const SizeBarInfo* findSizeBar(const QString& bar);

// Gives the bar's element the size (twips, unchanged). Nothing else changes:
// the element keeps its place, show flag and picture.
void applySizeBar(CardLayout& layout, const SizeBarInfo& item, int value);

// Binds a bar of the designer window to its element: each completed change
// sizes the element in layout, then calls changed (to redraw).
void attachSizeBar(QScrollBar* bar, const SizeBarInfo& item, CardLayout& layout,
                   std::function<void()> changed = {});

} // namespace lumadex
