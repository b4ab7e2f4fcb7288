/*
 * Tests the scrolling of the designer window: the lists of frame names that scroll horizontally
 * and vertically, the bar ranges and steps, where the bars dock, and FrameScroller, which moves
 * the named frames as its attached bars change. FrameScroller collects the frames from a root
 * widget by name with setFramesByName, then moves them by the bars' values, while the children
 * inside a frame keep their own positions.
 */
#include "designer/DesignerScroll.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include <map>
#include <memory>

using namespace lumadex;

namespace {

// A window with every scrolling frame at a known place; the card frame holds
// the card strip, which holds one element.
struct Window {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    // Each frame's starting position, recorded so that scrolled positions can be compared with it.
    std::map<QString, QPoint> design;
    QWidget* strip = nullptr;
    QWidget* element = nullptr;

    Window()
    {
        root->resize(1000, 700);
        int i = 0;
        for (const QString& name : verticalScrollFrameNames()) {
            auto* f = new QWidget(root.get());
            f->setObjectName(name);
            // Frame i is placed at (10 + 60i, 20 + 30i), so the third frame sits at (130, 80).
            const QPoint p(10 + 60 * i, 20 + 30 * i);
            f->move(p);
            design[name] = p;
            ++i;
        }
        // The strip goes inside Frame1, which scrolls only vertically.
        strip = new QWidget(root->findChild<QWidget*>(QStringLiteral("Frame1")));
        strip->move(8, 24);
        element = new QWidget(strip);
        element->move(120, 90);
    }
    QPoint at(const QString& name) const { return root->findChild<QWidget*>(name)->pos(); }
};

} // namespace

TEST(DesignerScroll, FrameLists)
{
    const QStringList h = horizontalScrollFrameNames();
    // 13 frames scroll horizontally, and Frame1 is not one of them.
    ASSERT_EQ(h.size(), 13);
    EXPECT_EQ(h.front(), QStringLiteral("Frame11"));
    EXPECT_EQ(h.back(), QStringLiteral("Frame17"));
    EXPECT_FALSE(h.contains(QStringLiteral("Frame1")));
    const QStringList v = verticalScrollFrameNames();
    // 14 frames scroll vertically, starting with Frame1.
    ASSERT_EQ(v.size(), 14);
    EXPECT_EQ(v.front(), QStringLiteral("Frame1"));
}

TEST(DesignerScroll, RangesAndSteps)
{
    // The horizontal maximum is the extent minus 2655 and the vertical one the extent minus 375;
    // an extent of 1000 gives 0 rather than a negative value, and 60000 is capped at 32767.
    EXPECT_EQ(horizontalScrollMaximum(15360), 15360 - 2655);
    EXPECT_EQ(verticalScrollMaximum(10395), 10395 - 375);
    EXPECT_EQ(horizontalScrollMaximum(1000), 0);
    EXPECT_EQ(verticalScrollMaximum(60000), 32767);
    // The step grows tenfold: 15 gives 150.
    EXPECT_EQ(scrollStepTwips(15), 150);
    EXPECT_EQ(scrollStepTwips(12), 120);
}

TEST(DesignerScroll, BarsDockToTheEdges)
{
    const QRect h(0, 0, 2655, 375), v(0, 0, 375, 2775);
    const ScrollBarPlaces p = placeScrollBars(QSize(15240, 9900), h, v);
    // The horizontal bar docks at the bottom, shortened by the vertical bar's width of 375; the
    // vertical bar docks at the right over the full height.
    EXPECT_EQ(p.horizontal, QRect(0, 9900 - 375, 15240 - 375, 375));
    EXPECT_EQ(p.vertical, QRect(15240 - 375, 0, 375, 9900));

    // Narrower than the vertical bar (minimised): the horizontal bar stays.
    const ScrollBarPlaces tiny = placeScrollBars(QSize(200, 0), p.horizontal, p.vertical);
    // With a width of 200, below the vertical bar's 375, the horizontal bar keeps the place it
    // had.
    EXPECT_EQ(tiny.horizontal, p.horizontal);
    EXPECT_EQ(tiny.vertical, QRect(200 - 375, 0, 375, 0)); // negative left is fine
}

TEST(DesignerScroll, ScrollingMovesFramesNotElements)
{
    Window w;
    FrameScroller s;
    s.setFramesByName(w.root.get());
    QScrollBar hBar(Qt::Horizontal), vBar(Qt::Vertical);
    hBar.setRange(0, 500);
    vBar.setRange(0, 500);
    hBar.setSingleStep(10);
    s.attach(&hBar, &vBar);

    // A single step of 10 moves every horizontal frame 10 to the left, while Frame1 stays where it
    // is.
    hBar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(s.horizontalValue(), 10);
    for (const QString& n : horizontalScrollFrameNames())
        EXPECT_EQ(w.at(n), w.design[n] - QPoint(10, 0)) << n.toStdString();
    EXPECT_EQ(w.at(QStringLiteral("Frame1")), w.design[QStringLiteral("Frame1")]);

    hBar.setValue(300); // dragging the thumb moves the frames as it goes
    vBar.setValue(120);
    for (const QString& n : horizontalScrollFrameNames())
        EXPECT_EQ(w.at(n), w.design[n] - QPoint(300, 120)) << n.toStdString();
    // Frame1 follows only the vertical bar, moving up by 120.
    EXPECT_EQ(w.at(QStringLiteral("Frame1")), w.design[QStringLiteral("Frame1")] - QPoint(0, 120));

    // The strip stays in its frame and the element on the strip.
    EXPECT_EQ(w.strip->pos(), QPoint(8, 24));
    EXPECT_EQ(w.element->pos(), QPoint(120, 90));

    // Setting both bars back to 0 returns every frame to its designed place.
    hBar.setValue(0);
    vBar.setValue(0);
    for (const QString& n : verticalScrollFrameNames())
        EXPECT_EQ(w.at(n), w.design[n]) << n.toStdString();
}

TEST(DesignerScroll, AFreshWindowStartsAtZero)
{
    Window first;
    FrameScroller s1;
    s1.setFramesByName(first.root.get());
    s1.scrollVertically(450);
    s1.scrollHorizontally(300);

    Window again; // the window loaded anew after a close
    FrameScroller s2;
    s2.setFramesByName(again.root.get());
    // A new scroller on a new window starts at 0, whatever the earlier one scrolled to.
    EXPECT_EQ(s2.horizontalValue(), 0);
    s2.scrollVertically(150);
    EXPECT_EQ(again.at(QStringLiteral("Frame1")), again.design[QStringLiteral("Frame1")] - QPoint(0, 150));
}

TEST(DesignerScroll, VanishedFramesAreSkipped)
{
    Window w;
    FrameScroller s;
    s.setFramesByName(w.root.get());
    // Frame12 is deleted after the frames were collected; the scroll must skip it and still move
    // Frame17.
    delete w.root->findChild<QWidget*>(QStringLiteral("Frame12"));
    s.scrollHorizontally(40);
    EXPECT_EQ(w.at(QStringLiteral("Frame17")), w.design[QStringLiteral("Frame17")] - QPoint(40, 0));
}
