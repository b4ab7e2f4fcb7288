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
    TwoTabRibbon()
    {
        bar.resize(900, 116);
        bar.setImageList(ribbonPictures());
        bar.addTab("a", "First");
        bar.addTab("b", "Second");
        bar.addCat("c1", "a", "Group one", false);
        bar.addCat("c2", "a", "Group two", true);
        bar.addCat("c3", "b", "Group three", false);
        bar.addButton("10", "c1", "Alpha", 1);
        bar.addButton("11", "c1", "Beta", 2, true, "tip of beta");
        bar.addButton("12", "c2", "Gamma", 3);
        bar.addButton("13", "c3", "Delta", 4);
        bar.refresh();
    }
};

QPoint centre(const QRect& r) { return r.center(); }

} // namespace

TEST(RibbonTest, ThemeOutsideZeroToTwoIsZero)
{
    Ribbon bar;
    const struct { int set, expected; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {99, 0}};
    for (const auto& c : cases) {
        bar.setTheme(c.set);
        EXPECT_EQ(bar.theme(), c.expected) << c.set;
    }
    QSet<QRgb> colours;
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
    EXPECT_TRUE(bar.addTab("1", "Menu\r\nUtama"));
    EXPECT_TRUE(bar.addTab("2", "Two\nLines"));
    EXPECT_TRUE(bar.addCat("5", "1", "Main\rMenu", true));
    EXPECT_TRUE(bar.addButton("7", "5", "Import\r\nExcel", 27, false, "untuk Input database"));
    EXPECT_TRUE(bar.addButton("3", "5", "Back\nUp", 7));
    EXPECT_TRUE(bar.addButton("4", "5", "Restore", 8, true, ""));

    ASSERT_EQ(bar.tabCount(), 2);
    EXPECT_EQ(bar.tabId(0), "1");
    EXPECT_EQ(bar.tabCaption(0), "Menu Utama");
    EXPECT_EQ(bar.tabCaption(1), "Two Lines");
    ASSERT_EQ(bar.catCount(), 1);
    EXPECT_EQ(bar.catCaption(0), "Main Menu");
    EXPECT_EQ(bar.catTab(0), "1");
    EXPECT_TRUE(bar.catDlgButton(0));

    ASSERT_EQ(bar.buttonCount(), 3);
    const struct { const char* id; const char* caption; const char* tip; int pic; bool more; } expected[] = {
        {"7", "Import Excel", "untuk Input database", 27, false},
        {"3", "Back Up", "Back Up", 7, false},
        {"4", "Restore", "Restore", 8, true},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.buttonId(i), expected[i].id);
        EXPECT_EQ(bar.buttonCat(i), "5");
        EXPECT_EQ(bar.buttonCaption(i), expected[i].caption);
        EXPECT_EQ(bar.buttonToolTip(i), expected[i].tip);
        EXPECT_EQ(bar.buttonPicture(i), expected[i].pic);
        EXPECT_EQ(bar.buttonMore(i), expected[i].more);
    }
    EXPECT_EQ(bar.buttonIndex("3"), 1);
    EXPECT_EQ(bar.buttonIndex("nope"), -1);
    EXPECT_EQ(bar.currentTab(), 0) << "the first tab added is shown";
}

TEST(RibbonTest, RefusesItemsBeyondItsLimits)
{
    Ribbon bar;
    for (int i = 0; i < Ribbon::kMaxTabs; ++i)
        EXPECT_TRUE(bar.addTab(QString::number(i), "t"));
    EXPECT_FALSE(bar.addTab("x", "one too many"));
    EXPECT_EQ(bar.tabCount(), 31);

    for (int i = 0; i < Ribbon::kMaxCats; ++i)
        EXPECT_TRUE(bar.addCat(QString::number(i), "0", "c", false));
    EXPECT_FALSE(bar.addCat("x", "0", "one too many", false));
    EXPECT_EQ(bar.catCount(), 31);

    for (int i = 0; i < Ribbon::kMaxButtons; ++i)
        EXPECT_TRUE(bar.addButton(QString::number(i), "0", "b", 1));
    EXPECT_FALSE(bar.addButton("x", "0", "one too many", 1));
    EXPECT_EQ(bar.buttonCount(), 91);
    EXPECT_EQ(bar.buttonId(90), "90");
}

TEST(RibbonTest, RefreshLaysOutTheShownTabOnly)
{
    TwoTabRibbon t;
    Ribbon& bar = t.bar;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bar.buttonRect(i).isEmpty()) << i;
    EXPECT_TRUE(bar.buttonRect(3).isEmpty()) << "button of the hidden tab";
    // Left to right in add order, inside their categories, inside the bar.
    EXPECT_LT(bar.buttonRect(0).right(), bar.buttonRect(1).left());
    EXPECT_LT(bar.buttonRect(1).right(), bar.buttonRect(2).left());
    EXPECT_TRUE(bar.catRect(0).contains(bar.buttonRect(1)));
    EXPECT_TRUE(bar.catRect(1).contains(bar.buttonRect(2)));
    EXPECT_TRUE(bar.rect().contains(bar.catRect(1)));
    EXPECT_FALSE(bar.dlgButtonRect(1).isEmpty());
    EXPECT_TRUE(bar.dlgButtonRect(0).isEmpty());
    EXPECT_LT(bar.tabRect(0).bottom(), bar.buttonRect(0).top());
}

TEST(RibbonTest, ButtonsStartAtTheLeftOrSitCentred)
{
    for (bool centred : {false, true}) {
        Ribbon bar;
        bar.resize(900, 116);
        bar.setButtonCenter(centred);
        bar.addTab("1", "Tab");
        bar.addCat("1", "1", "A rather long category caption here", false);
        bar.addButton("1", "1", "X", 1);
        bar.refresh();
        const QRect cat = bar.catRect(0);
        const QRect button = bar.buttonRect(0);
        ASSERT_FALSE(button.isEmpty());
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
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "11");
    EXPECT_EQ(spy.at(0).at(1).toString(), "Beta");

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

TEST(RibbonTest, TabClickShowsThatTabsButtons)
{
    TwoTabRibbon t;
    QSignalSpy clicks(&t.bar, &Ribbon::buttonClicked);
    QSignalSpy tabs(&t.bar, &Ribbon::tabClicked);
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.tabRect(1)));
    EXPECT_EQ(t.bar.currentTab(), 1);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.at(0).at(0).toString(), "b");
    EXPECT_TRUE(t.bar.buttonRect(0).isEmpty());
    ASSERT_FALSE(t.bar.buttonRect(3).isEmpty());
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(3)));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), "13");
}

TEST(RibbonTest, DialogLauncherRaisesItsOwnSignal)
{
    TwoTabRibbon t;
    QSignalSpy clicks(&t.bar, &Ribbon::buttonClicked);
    QSignalSpy dlg(&t.bar, &Ribbon::dlgButtonClicked);
    QTest::mouseClick(&t.bar, Qt::LeftButton, {}, centre(t.bar.dlgButtonRect(1)));
    ASSERT_EQ(dlg.count(), 1);
    EXPECT_EQ(dlg.at(0).at(0).toString(), "c2");
    EXPECT_EQ(clicks.count(), 0);
}

TEST(RibbonTest, PaintsInEveryThemeWithHoverAndPress)
{
    TwoTabRibbon t;
    QImage last;
    for (int theme = 0; theme < 3; ++theme) {
        t.bar.setTheme(theme);
        QTest::mouseMove(&t.bar, centre(t.bar.buttonRect(0)));
        QTest::mousePress(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
        const QImage img = t.bar.grab().toImage();
        QTest::mouseRelease(&t.bar, Qt::LeftButton, {}, centre(t.bar.buttonRect(1)));
        ASSERT_FALSE(img.isNull());
        EXPECT_NE(img, last) << theme;
        last = img;
    }
}

TEST(RibbonTest, PictureSetHasThirtyFourDistinctPictures)
{
    const QVector<QPixmap> all = ribbonPictures(32, 1.0);
    ASSERT_EQ(all.size(), kRibbonPictureCount);
    ASSERT_EQ(kRibbonPictureCount, 34);
    QSet<QByteArray> seen;
    for (int i = 0; i < all.size(); ++i) {
        const QImage img = all[i].toImage();
        ASSERT_EQ(img.size(), QSize(32, 32)) << i + 1;
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 60) << "picture " << i + 1 << " is nearly empty";
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 34) << "every picture differs from the others";
    EXPECT_TRUE(ribbonPicture(0).isNull());
    EXPECT_TRUE(ribbonPicture(35).isNull());
}
