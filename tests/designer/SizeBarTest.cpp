/*
 * Tests the sixteen size bars, each of which sets the height or the width of one picture or
 * barcode box in a CardLayout. attachSizeBar gives a bar a range of 0 to 32767 starting at 0. The
 * first action on a bar sets the size to the bar's minimum, and later steps move from the bar's
 * own value, clamped to the bar's minimum and maximum. A drag counts only when it is released, and
 * the optional callback runs on each change that is applied.
 */
#include "designer/SizeBars.h"

#include <gtest/gtest.h>

#include <QScrollBar>

using namespace lumadex;

namespace {

// The size, place and visibility of one element, read from either a picture or a barcode box.
struct Element {
    float w, h, left, top;
    bool visible;
};

Element elementOf(const CardLayout& l, const SizeBarInfo& s)
{
    // The barcode flag chooses the barcode box; otherwise the bar's picture is read.
    if (s.barcode) {
        const BarcodeBox& b = l.barcode(s.barcodeBox);
        return {b.width, b.height, b.left, b.top, b.visible};
    }
    const PictureElement& p = l.picture(s.picture);
    return {p.width, p.height, p.left, p.top, p.visible};
}

float sizeOf(const CardLayout& l, const SizeBarInfo& s)
{
    const Element e = elementOf(l, s);
    // The value the bar controls: the height for a height bar, the width for any other.
    return s.property == SizeBarProperty::Height ? e.h : e.w;
}

} // namespace

TEST(SizeBars, Steps)
{
    // The expected values fit max / 20 + 1 and max / 5 + 1: 3000 gives 151 and 601; 30 gives 2.5,
    // rounded to even as 2, and 7.
    EXPECT_EQ(sizeBarSmallStep(3000), 151);
    EXPECT_EQ(sizeBarLargeStep(3000), 601);
    EXPECT_EQ(sizeBarSmallStep(4700), 236);
    EXPECT_EQ(sizeBarLargeStep(4700), 941);
    EXPECT_EQ(sizeBarSmallStep(5000), 251);
    EXPECT_EQ(sizeBarLargeStep(5000), 1001);
    EXPECT_EQ(sizeBarSmallStep(30), 2);  // 2.5 rounds to even
    EXPECT_EQ(sizeBarLargeStep(30), 7);
}

TEST(SizeBars, TheSixteenBars)
{
    struct Row {
        const char* bar;
        int min, max, small, large;
        SizeBarProperty prop;
    };
    using P = SizeBarProperty;
    // Rows are in the same order as sizeBars(), each element with a height bar and then a width
    // bar; only the barcode width bars have a range of 900 to 5000.
    const Row rows[] = {
        {"HScroll1", 300, 3000, 151, 601, P::Height},   {"HScroll4", 300, 4700, 236, 941, P::Width},
        {"HScroll3", 300, 3000, 151, 601, P::Height},   {"HScroll2", 300, 4700, 236, 941, P::Width},
        {"HScroll11", 300, 3000, 151, 601, P::Height},  {"HScroll12", 300, 4700, 236, 941, P::Width},
        {"HScroll5", 300, 3000, 151, 601, P::Height},   {"HScroll6", 300, 4700, 236, 941, P::Width},
        {"HScroll9", 300, 3000, 151, 601, P::Height},   {"HScroll10", 300, 4700, 236, 941, P::Width},
        {"HScroll16", 300, 3000, 151, 601, P::Height},  {"HScroll15", 300, 4700, 236, 941, P::Width},
        {"HScroll7", 300, 3000, 151, 601, P::Height},   {"HScroll8", 900, 5000, 251, 1001, P::Width},
        {"HScroll13", 300, 3000, 151, 601, P::Height},  {"HScroll14", 900, 5000, 251, 1001, P::Width},
    };
    ASSERT_EQ(sizeBars().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SizeBarInfo& s = sizeBars()[i];
        EXPECT_STREQ(s.bar, rows[i].bar);
        EXPECT_EQ(s.min, rows[i].min) << s.bar;
        EXPECT_EQ(s.max, rows[i].max) << s.bar;
        EXPECT_EQ(s.smallStep(), rows[i].small) << s.bar;
        EXPECT_EQ(s.largeStep(), rows[i].large) << s.bar;
        EXPECT_EQ(s.property, rows[i].prop) << s.bar;
        // Looking a bar up by its name returns the table's own entry, not a copy.
        EXPECT_EQ(findSizeBar(s.name()), &s);
    }
    // An unknown name returns nullptr.
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll99")), nullptr);

    // Each element has one height and one width bar.
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll9"))->picture, PictureId::Signature);
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll15"))->picture, PictureId::Stamp);
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll6"))->picture, PictureId::Extra);
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll12"))->picture, PictureId::Logo2);
    EXPECT_TRUE(findSizeBar(QStringLiteral("HScroll8"))->barcode);
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll8"))->barcodeBox, 1);
    EXPECT_EQ(findSizeBar(QStringLiteral("HScroll14"))->barcodeBox, 2);
}

TEST(SizeBars, PhotoHeightBarFromUntouched)
{
    CardLayout layout;
    const SizeBarInfo& item = *findSizeBar(QStringLiteral("HScroll1"));
    // The photo's stored size and place must not seed the bar, which still starts at 0.
    layout.picture(PictureId::Photo).height = 1575;
    layout.picture(PictureId::Photo).width = 1245;
    layout.picture(PictureId::Photo).left = 3360;
    layout.picture(PictureId::Photo).top = 1320;
    QScrollBar bar(Qt::Horizontal);
    int redraws = 0;
    // The callback counts the changes that are applied.
    attachSizeBar(&bar, item, layout, [&] { ++redraws; });
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 32767);
    EXPECT_EQ(bar.value(), 0);

    // A step down at 0 changes nothing and calls no redraw.
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub); // already at 0: no change
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 1575);

    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The first step gives the minimum 300, not 1575 + 151.
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 300);
    EXPECT_EQ(bar.singleStep(), 151);
    EXPECT_EQ(bar.pageStep(), 601);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // 300 + 151 = 451, and a page step then gives 451 + 601 = 1052.
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 451);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 1052);
    EXPECT_EQ(redraws, 3);

    // Width, place and show flag untouched.
    EXPECT_EQ(layout.picture(PictureId::Photo).width, 1245);
    EXPECT_EQ(layout.picture(PictureId::Photo).left, 3360);
    EXPECT_EQ(layout.picture(PictureId::Photo).top, 1320);

    // Ten page steps up stop at the maximum of 3000, and ten down stop at the minimum of 300.
    for (int i = 0; i < 10; ++i)
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 3000);
    for (int i = 0; i < 10; ++i)
        bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(layout.picture(PictureId::Photo).height, 300);
}

TEST(SizeBars, FirstStepOfEveryBarGivesItsMinimum)
{
    for (const SizeBarInfo& item : sizeBars()) {
        CardLayout layout;
        QScrollBar bar(Qt::Horizontal);
        attachSizeBar(&bar, item, layout);
        // For every bar, the first single step from 0 gives exactly its minimum.
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(sizeOf(layout, item), item.min) << item.bar;
    }
    // Barcode 2 width bar: first step 900.
    CardLayout layout;
    QScrollBar bar(Qt::Horizontal);
    attachSizeBar(&bar, *findSizeBar(QStringLiteral("HScroll14")), layout);
    // A first page step also gives the minimum: 900, not 601.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(layout.barcode(2).width, 900);
}

TEST(SizeBars, DraggingCountsOnlyOnRelease)
{
    CardLayout layout;
    layout.picture(PictureId::Logo).width = 660;
    QScrollBar bar(Qt::Horizontal);
    attachSizeBar(&bar, *findSizeBar(QStringLiteral("HScroll2")), layout);

    bar.setSliderDown(true);
    // Moving the held thumb leaves the width untouched until it is released.
    bar.setSliderPosition(20000);
    EXPECT_EQ(layout.picture(PictureId::Logo).width, 660); // still dragging
    bar.setSliderDown(false);
    // The released position of 20000 is clamped to the maximum of 4700.
    EXPECT_EQ(layout.picture(PictureId::Logo).width, 4700); // beyond Max: Max

    bar.setSliderDown(true);
    bar.setSliderPosition(1000);
    bar.setSliderDown(false);
    // A release within the range applies that value as it is.
    EXPECT_EQ(layout.picture(PictureId::Logo).width, 1000);
}

TEST(SizeBars, HiddenElementIsSizedToo)
{
    CardLayout layout;
    layout.setPictureShown(PictureId::Extra, false);
    QScrollBar bar(Qt::Horizontal);
    attachSizeBar(&bar, *findSizeBar(QStringLiteral("HScroll5")), layout);
    // A hidden picture is resized too, and its visibility stays off.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(layout.picture(PictureId::Extra).height, 300);
    EXPECT_FALSE(layout.picture(PictureId::Extra).visible);
}

TEST(SizeBars, BarDoesNotFollowTheElement)
{
    CardLayout layout;
    QScrollBar bar(Qt::Horizontal);
    attachSizeBar(&bar, *findSizeBar(QStringLiteral("HScroll3")), layout);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd); // 451
    // The element's height is changed without the bar; the bar keeps 451.
    layout.picture(PictureId::Logo).height = 700;            // a new logo was loaded
    EXPECT_EQ(bar.value(), 451);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The next step adds to the bar's value: 451 + 151 = 602, not 700 + 151.
    EXPECT_EQ(layout.picture(PictureId::Logo).height, 602);
}
