/*
 * Exercises the Ribbon widget: theme numbers and colours, how tabs, categories and buttons are
 * stored and captioned, the caps on each kind of item, the layout that refresh computes, the
 * signals raised by mouse clicks, painting, and the numbered picture set. Most tests build the bar
 * through TwoTabRibbon, which adds every item before calling refresh so that the rect queries have
 * a computed layout to read. Items are addressed by add-order index for reads and by id for
 * lookups and edits. Clicks are simulated at the centre of the rects the bar reports, so the
 * layout checks and the click checks depend on each other.
 */
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonPictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace lumadex;

namespace {

// A bar with two tabs: tab "a" holds categories "c1" (two buttons) and "c2"
// (one button, dialog launcher); tab "b" holds "c3" (one button).
struct TwoTabRibbon {
    Ribbon bar;
    // The bar is sized before refresh so layout has a fixed 900 by 116 area, and refresh runs last
    // so every rect reflects all items. Button indexes follow add order: 0 Alpha, 1 Beta, 2 Gamma,
    // 3 Delta; the tests below use these numbers directly.
    TwoTabRibbon()
    {
        bar.resize(900, 116);
        // Buttons name their pictures by number (1 to 4 here), drawn from this list.
        bar.setImageList(ribbonPictures());
        bar.addTab(QStringLiteral("a"), QStringLiteral("First"));
        bar.addTab(QStringLiteral("b"), QStringLiteral("Second"));
        bar.addCat(QStringLiteral("c1"), QStringLiteral("a"), QStringLiteral("Group one"), false);
        bar.addCat(QStringLiteral("c2"), QStringLiteral("a"), QStringLiteral("Group two"), true);
        bar.addCat(QStringLiteral("c3"), QStringLiteral("b"), QStringLiteral("Group three"), false);
        bar.addButton(QStringLiteral("10"), QStringLiteral("c1"), QStringLiteral("Alpha"), 1);
        // Beta is the only button given the more flag and a tool tip of its own, which
        // ButtonCaptionChangedLater relies on.
        bar.addButton(QStringLiteral("11"), QStringLiteral("c1"), QStringLiteral("Beta"), 2, true,
                      QStringLiteral("tip of beta"));
        bar.addButton(QStringLiteral("12"), QStringLiteral("c2"), QStringLiteral("Gamma"), 3);
        bar.addButton(QStringLiteral("13"), QStringLiteral("c3"), QStringLiteral("Delta"), 4);
        bar.refresh();
    }
};

// Target point for simulated mouse events; the centre keeps the point inside the rect whatever its
// size.
QPoint centre(const QRect& r) { return r.center(); }

} // namespace

TEST(RibbonTest, ThemeOutsideZeroToTwoIsZero)
{
    Ribbon bar;
    // Each pair is the value set and the value read back: 0, 1 and 2 are kept, while 3, -1 and 99
    // all read as 0.
    const struct { int set, expected; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {99, 0}};
    for (const auto& c : cases) {
        bar.setTheme(c.set);
        EXPECT_EQ(bar.theme(), c.expected) << c.set;
    }
    QSet<QRgb> colours;
    // Each of the three themes must give a non-null background picture and a colour of its own; a
    // set size of 3 proves no two themes share a background colour.
    for (int t = 0; t < 3; ++t) {
        bar.setTheme(t);
        colours.insert(bar.backColor().rgb());
        EXPECT_FALSE(bar.backgroundPicture().isNull());
    }
    EXPECT_EQ(colours.size(), 3) << "each theme has its own colours";
}

TEST(RibbonTest, KeepsItemsInOrderWithCaptionsOnOneLine)
{
    Ribbon bar;
    // Captions may hold CR LF, LF or a lone CR; each break is stored as a single space, as the
    // reads below show ('Menu Utama', 'Two Lines', 'Main Menu').
    EXPECT_TRUE(bar.addTab(QStringLiteral("1"), QStringLiteral("Menu\r\nUtama")));
    EXPECT_TRUE(bar.addTab(QStringLiteral("2"), QStringLiteral("Two\nLines")));
    EXPECT_TRUE(bar.addCat(QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("Main\rMenu"), true));
    EXPECT_TRUE(bar.addButton(QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("Import\r\nExcel"), 27, false,
                              QStringLiteral("untuk Input database")));
    // No tool tip here and an empty one on the next button: in both cases the tool tip read back
    // is the caption, unlike button "7", which keeps its own.
    EXPECT_TRUE(bar.addButton(QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("Back\nUp"), 7));
    EXPECT_TRUE(bar.addButton(QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("Restore"), 8, true,
                              QStringLiteral("")));

    ASSERT_EQ(bar.tabCount(), 2);
    EXPECT_EQ(bar.tabId(0), QStringLiteral("1"));
    EXPECT_EQ(bar.tabCaption(0), QStringLiteral("Menu Utama"));
    EXPECT_EQ(bar.tabCaption(1), QStringLiteral("Two Lines"));
    ASSERT_EQ(bar.catCount(), 1);
    EXPECT_EQ(bar.catCaption(0), QStringLiteral("Main Menu"));
    EXPECT_EQ(bar.catTab(0), QStringLiteral("1"));
    EXPECT_TRUE(bar.catDlgButton(0));

    ASSERT_EQ(bar.buttonCount(), 3);
    const struct { const char* id; const char* caption; const char* tip; int pic; bool more; } expected[] = {
        {"7", "Import Excel", "untuk Input database", 27, false},
        {"3", "Back Up", "Back Up", 7, false},
        {"4", "Restore", "Restore", 8, true},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.buttonId(i), QString::fromUtf8(expected[i].id));
        EXPECT_EQ(bar.buttonCat(i), QStringLiteral("5"));
        EXPECT_EQ(bar.buttonCaption(i), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(bar.buttonToolTip(i), QString::fromUtf8(expected[i].tip));
        EXPECT_EQ(bar.buttonPicture(i), expected[i].pic);
        EXPECT_EQ(bar.buttonMore(i), expected[i].more);
    }
    // buttonIndex maps an id to its add-order position: "3" was added second, so it gives 1, and
    // an unknown id gives -1.
    EXPECT_EQ(bar.buttonIndex(QStringLiteral("3")), 1);
    EXPECT_EQ(bar.buttonIndex(QStringLiteral("nope")), -1);
    EXPECT_EQ(bar.currentTab(), 0) << "the first tab added is shown";
}

TEST(RibbonTest, RefusesItemsBeyondItsLimits)
{
    Ribbon bar;
    // Fills up to the cap; every add within it returns true, and the first add beyond it returns
    // false without storing anything.
    for (int i = 0; i < Ribbon::kMaxTabs; ++i)
        EXPECT_TRUE(bar.addTab(QString::number(i), QStringLiteral("t")));
    EXPECT_FALSE(bar.addTab(QStringLiteral("x"), QStringLiteral("one too many")));
    // The count stays at kMaxTabs, which this check pins at 31; categories and buttons below stop
    // at 31 and 91 in the same way.
    EXPECT_EQ(bar.tabCount(), 31);

    for (int i = 0; i < Ribbon::kMaxCats; ++i)
        EXPECT_TRUE(bar.addCat(QString::number(i), QStringLiteral("0"), QStringLiteral("c"), false));
    EXPECT_FALSE(bar.addCat(QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("one too many"), false));
    EXPECT_EQ(bar.catCount(), 31);

    for (int i = 0; i < Ribbon::kMaxButtons; ++i)
        EXPECT_TRUE(bar.addButton(QString::number(i), QStringLiteral("0"), QStringLiteral("b"), 1));
    EXPECT_FALSE(bar.addButton(QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("one too many"), 1));
    EXPECT_EQ(bar.buttonCount(), 91);
    // The last accepted button still has id "90", so a refused add leaves earlier items in place.
    EXPECT_EQ(bar.buttonId(90), QStringLiteral("90"));
}

TEST(RibbonTest, RefreshLaysOutTheShownTabOnly)
{
    TwoTabRibbon t;
    Ribbon& bar = t.bar;
    // Only tab "a" is shown after refresh, so buttons 0 to 2 get rects while Delta (index 3, on
    // tab "b") gets an empty one.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bar.buttonRect(i).isEmpty()) << i;
    EXPECT_TRUE(bar.buttonRect(3).isEmpty()) << "button of the hidden tab";
    // Left to right in add order, inside their categories, inside the bar.
    EXPECT_LT(bar.buttonRect(0).right(), bar.buttonRect(1).left());
    EXPECT_LT(bar.buttonRect(1).right(), bar.buttonRect(2).left());
    EXPECT_TRUE(bar.catRect(0).contains(bar.buttonRect(1)));
    EXPECT_TRUE(bar.catRect(1).contains(bar.buttonRect(2)));
    EXPECT_TRUE(bar.rect().contains(bar.catRect(1)));
    // Only c2 was added with a dialog launcher, so category 1 has a launcher rect and category 0
    // has none.
    EXPECT_FALSE(bar.dlgButtonRect(1).isEmpty());
    EXPECT_TRUE(bar.dlgButtonRect(0).isEmpty());
    // The tab strip lies wholly above the button row.
    EXPECT_LT(bar.tabRect(0).bottom(), bar.buttonRect(0).top());
}

TEST(RibbonTest, ButtonsStartAtTheLeftOrSitCentred)
{
    for (bool centred : {false, true}) {
        Ribbon bar;
        bar.resize(900, 116);
        bar.setButtonCenter(centred);
        bar.addTab(QStringLiteral("1"), QStringLiteral("Tab"));
        // The long caption makes the category much wider than its single one-letter button, so
        // left-aligned and centred placement land visibly apart.
        bar.addCat(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A rather long category caption here"),
                   false);
        bar.addButton(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("X"), 1);
        bar.refresh();
        const QRect cat = bar.catRect(0);
        const QRect button = bar.buttonRect(0);
        ASSERT_FALSE(button.isEmpty());
        // Centred means the button centre is within 2 pixels of the category centre; otherwise the
        // button starts fewer than 8 pixels from the category's left edge.
        if (centred)
            EXPECT_NEAR(button.center().x(), cat.center().x(), 2);
        else
            EXPECT_LT(button.left() - cat.left(), 8);
    }
}

TEST(RibbonTest, ClickRaisesButtonClickOnceWithIdAndCaption)
{
    TwoTabRibbon t;
    QSignalSpy spy(&t.bar, &Ribbon::buttonClicked);
    // A left click on Beta gives one buttonClicked carrying its id "11" and its caption.
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("11"));
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("Beta"));

    // Pressed on one button, released on another: no click.
    QTest::mousePress(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(0)));
    QTest::mouseRelease(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(2)));
    EXPECT_EQ(spy.count(), 1);
    // A click on the panel between buttons: nothing.
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, QPoint(890, 60));
    EXPECT_EQ(spy.count(), 1);
    // The right button does nothing.
    QTest::mouseClick(&t.bar, Qt::RightButton, {}, centre(t.bar.buttonRect(0)));
    EXPECT_EQ(spy.count(), 1);
}

// A caption changed later is the one shown, clicked and given as tool tip,
// unless the button was given a tool tip of its own.
TEST(RibbonTest, ButtonCaptionChangedLater)
{
    TwoTabRibbon t;
    // Alpha has no tool tip of its own, so its tool tip follows the new caption; Beta keeps "tip
    // of beta". A newline in a new caption is shown as a space.
    const struct { const char* id; int index; const char* caption; const char* tip; } cases[] = {
        {"10", 0, "Alpha One", "Alpha One"},
        {"11", 1, "Beta\nTwo", "tip of beta"},
    };
    QSignalSpy spy(&t.bar, &Ribbon::buttonClicked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(t.bar.setButtonCaption(QString::fromUtf8(c.id), QString::fromUtf8(c.caption)));
        // Refresh after the change so the rects match the new caption widths before clicking.
        t.bar.refresh();
        const QString shown = QString::fromUtf8(c.caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(t.bar.buttonCaption(c.index), shown);
        EXPECT_EQ(t.bar.buttonToolTip(c.index), QString::fromUtf8(c.tip).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(c.index)));
        ASSERT_FALSE(spy.isEmpty());
        // takeLast removes the checked emission, so each pass reads only its own click.
        EXPECT_EQ(spy.takeLast().at(1).toString(), shown);
    }
    // An unknown id returns false and adds nothing: the count stays at the fixture's 4.
    EXPECT_FALSE(t.bar.setButtonCaption(QStringLiteral("nope"), QStringLiteral("x")));
    EXPECT_EQ(t.bar.buttonCount(), 4);
}

TEST(RibbonTest, TabClickShowsThatTabsButtons)
{
    TwoTabRibbon t;
    QSignalSpy clicks(&t.bar, &Ribbon::buttonClicked);
    QSignalSpy tabs(&t.bar, &Ribbon::tabClicked);
    // A tab click makes that tab current, emits tabClicked with the tab's id, and lays out its
    // buttons in place of the previous tab's.
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.tabRect(1)));
    EXPECT_EQ(t.bar.currentTab(), 1);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_TRUE(t.bar.buttonRect(0).isEmpty());
    ASSERT_FALSE(t.bar.buttonRect(3).isEmpty());
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(3)));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("13"));
}

TEST(RibbonTest, DialogLauncherRaisesItsOwnSignal)
{
    TwoTabRibbon t;
    QSignalSpy clicks(&t.bar, &Ribbon::buttonClicked);
    QSignalSpy dlg(&t.bar, &Ribbon::dlgButtonClicked);
    // The launcher emits dlgButtonClicked with the category id "c2" and does not emit
    // buttonClicked.
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.dlgButtonRect(1)));
    ASSERT_EQ(dlg.count(), 1);
    EXPECT_EQ(dlg.at(0).at(0).toString(), QStringLiteral("c2"));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(RibbonTest, PaintsInEveryThemeWithHoverAndPress)
{
    TwoTabRibbon t;
    QImage last;
    for (int theme = 0; theme < 3; ++theme) {
        t.bar.setTheme(theme);
        // Hover on Alpha and hold a press on Beta so the grab shows both states; the release comes
        // after the grab so each theme starts unpressed.
        QTest::mouseMove(&t.bar, centre(t.bar.buttonRect(0)));
        QTest::mousePress(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
        const QImage img = t.bar.grab().toImage();
        QTest::mouseRelease(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
        ASSERT_FALSE(img.isNull());
        // Each theme's image must differ from the one before; the first pass compares against a
        // null image.
        EXPECT_NE(img, last) << theme;
        last = img;
    }
}

TEST(RibbonTest, PictureSetHasThirtyFourDistinctPictures)
{
    // With these arguments every pixmap must come out at 32 by 32, as checked below.
    const QVector<QPixmap> all = ribbonPictures(32, 1.0);
    ASSERT_EQ(all.size(), kRibbonPictureCount);
    ASSERT_EQ(kRibbonPictureCount, 34);
    QSet<QByteArray> seen;
    for (int i = 0; i < all.size(); ++i) {
        const QImage img = all[i].toImage();
        ASSERT_EQ(img.size(), QSize(32, 32)) << i + 1;
        // Counts pixels with alpha above 128; more than 60 of the 1024 must be opaque for a
        // picture to count as drawn.
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 60) << "picture " << i + 1 << " is nearly empty";
        // Each picture is encoded as PNG, so identical pictures give identical bytes; 34 distinct
        // byte arrays means no two pictures are alike.
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 34) << "every picture differs from the others";
    // Pictures are numbered from 1, as the i + 1 in the messages above shows; 0 and 35 fall
    // outside 1 to 34 and give null pixmaps.
    EXPECT_TRUE(ribbonPicture(0).isNull());
    EXPECT_TRUE(ribbonPicture(35).isNull());
}
