/*
 * Tests the designer's card commands, which work on a CardLayout and a CardElement. It checks the
 * stacking order used to pick the element under a point and the drag helper that moves elements.
 * It also covers which elements get a border or a size dialog, the key filter for margin fields,
 * line-break storage and the length limit on typed or pasted text. Press must come before move in
 * a drag, since a move after release does nothing. elementAt searches the stacking order, so the
 * first shown element that holds the point wins.
 */
#include "designer/DesignerCommands.h"

#include <gtest/gtest.h>

#include <set>

using namespace lumadex;

namespace {

// Counts the elements of one kind in the stacking order; the bool adds 0 or 1.
int countKind(CardElement::Kind k)
{
    int n = 0;
    for (const CardElement& e : cardStacking())
        n += e.kind == k;
    return n;
}

} // namespace

TEST(CardStacking, HoldsEveryElementOnce)
{
    EXPECT_EQ(countKind(CardElement::Label), static_cast<int>(allLabels().size()));
    EXPECT_EQ(countKind(CardElement::Picture), kPictureCount);
    EXPECT_EQ(countKind(CardElement::Barcode), 2);
    const auto& order = cardStacking();
    // Checking every pair shows that no element is listed twice, so together with the counts
    // above, each element is present once.
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j)
            EXPECT_NE(order[i], order[j]) << i << " " << j;
    // Topmost and lowest as the card stacks them.
    EXPECT_EQ(order.front(), CardElement::ofLabel(fieldValue(9)));
    EXPECT_EQ(order.back(), CardElement::ofPicture(PictureId::Logo));
}

TEST(ElementAt, FindsTheTopmostShownElement)
{
    CardLayout layout;
    // The photo frame lies over the logo where both are put at one place.
    layout.picture(PictureId::Logo).left = 3360;
    layout.picture(PictureId::Logo).top = 1320;
    const QPointF inPhoto(3400, 1400);
    // The photo comes before the logo in the stacking order, so it wins where they overlap. Hiding
    // it lets the logo take the press.
    EXPECT_EQ(elementAt(layout, inPhoto), CardElement::ofPicture(PictureId::Photo));
    layout.setPictureShown(PictureId::Photo, false);
    EXPECT_EQ(elementAt(layout, inPhoto), CardElement::ofPicture(PictureId::Logo));
    layout.setPictureShown(PictureId::Logo, false);
    EXPECT_TRUE(elementAt(layout, inPhoto).isNone()) << "the background takes no press";
}

TEST(ElementAt, EdgesAndHiddenLabels)
{
    CardLayout layout;
    const TextLabel& l = layout.label(backText(2)); // 7800, 1140, 480 x 195
    EXPECT_EQ(elementAt(layout, QPointF(l.left, l.top)), CardElement::ofLabel(backText(2)));
    // The left and top edges count as inside and the right edge does not: 7800 + 480 = 8280 is
    // already outside.
    EXPECT_TRUE(elementAt(layout, QPointF(l.left + l.width, l.top)).isNone());
    EXPECT_TRUE(elementAt(layout, QPointF(l.left - 1, l.top)).isNone());
    layout.setLabelShown(backText(2), false);
    EXPECT_TRUE(elementAt(layout, QPointF(l.left + 10, l.top + 10)).isNone());
    // Front free text 1 is hidden at design.
    const TextLabel& f = layout.label(frontText(0));
    // The hidden front text must not be found there, though another element may be.
    EXPECT_NE(elementAt(layout, QPointF(f.left + 5, f.top + 5)), CardElement::ofLabel(frontText(0)));
}

TEST(ElementDrag, GrabbedPointStaysUnderThePointer)
{
    CardLayout layout;
    ElementDrag drag;
    const CardElement e = CardElement::ofLabel(backText(2));
    const TextLabel& l = layout.label(backText(2));
    const float left = l.left, top = l.top;
    drag.press(layout, e, QPointF(left + 40, top + 20));
    EXPECT_TRUE(drag.active());
    // The offset is the press point minus the element's top-left, so here it is 40 and 20.
    EXPECT_FLOAT_EQ(drag.offsetX(), 40);
    EXPECT_FLOAT_EQ(drag.offsetY(), 20);
    EXPECT_TRUE(drag.move(layout, QPointF(left + 340, top + 170)));
    // The new left is the pointer minus the offset: left + 340 − 40 = left + 300.
    EXPECT_FLOAT_EQ(l.left, left + 300);
    EXPECT_FLOAT_EQ(l.top, top + 150);
    // No bound: far outside the strip, negative too.
    drag.move(layout, QPointF(-5000, -700.5));
    // −5000 − 40 = −5040 and −700.5 − 20 = −720.5; no clamping to the card.
    EXPECT_FLOAT_EQ(l.left, -5040);
    EXPECT_FLOAT_EQ(l.top, -720.5);
    drag.release();
    EXPECT_FALSE(drag.active());
    // Once released, move returns false and leaves the label where it was.
    EXPECT_FALSE(drag.move(layout, QPointF(0, 0))) << "hovering moves nothing";
    EXPECT_FLOAT_EQ(l.left, -5040);
}

TEST(ElementDrag, PressWithoutMoveLeavesTheElement)
{
    CardLayout layout;
    ElementDrag drag;
    const CardElement e = CardElement::ofBarcode(2);
    const BarcodeBox before = layout.barcode(2);
    drag.press(layout, e, QPointF(before.left + 10, before.top + 10));
    drag.release();
    // The element is compared with its own position, so a press and release with no move must not
    // snap it to the pointer.
    EXPECT_EQ(layout.barcode(2).left, before.left);
    EXPECT_EQ(layout.barcode(2).top, before.top);
}

TEST(ElementDrag, SecondPressTakesFreshOffsets)
{
    CardLayout layout;
    ElementDrag drag;
    const CardElement e = CardElement::ofPicture(PictureId::Stamp);
    PictureElement& p = layout.picture(PictureId::Stamp);
    drag.press(layout, e, QPointF(p.left + 10, p.top + 10));
    drag.move(layout, QPointF(p.left + 110, p.top + 10)); // moved by 100
    // p is a reference, so p.left already includes the 100-twip move. The new offset is taken from
    // the moved position, not the first one.
    drag.press(layout, e, QPointF(p.left + 30, p.top + 40));
    EXPECT_FLOAT_EQ(drag.offsetX(), 30);
    EXPECT_FLOAT_EQ(drag.offsetY(), 40);
}

TEST(ElementBorder, PhotoAndExtraFollowTheirBoxOtherwiseOnlyTheMark)
{
    CardLayout layout;
    const CardElement photo = CardElement::ofPicture(PictureId::Photo);
    const CardElement logo = CardElement::ofPicture(PictureId::Logo);
    const CardElement text = CardElement::ofLabel(backText(0));
    // The photo follows its own border setting; the second argument is the marked element, and
    // marking an element borders it whatever the setting.
    EXPECT_TRUE(elementBordered(layout, photo, CardElement()));
    layout.setPictureBorder(PictureId::Photo, false);
    EXPECT_FALSE(elementBordered(layout, photo, CardElement()));
    EXPECT_TRUE(elementBordered(layout, photo, photo));
    // The logo and free texts have no border unless they are the marked element.
    EXPECT_FALSE(elementBordered(layout, logo, CardElement()));
    EXPECT_TRUE(elementBordered(layout, text, text));
    EXPECT_FALSE(elementBordered(layout, text, logo));
}

TEST(SizeDialogs, OnlyValueLabelsAndBackTexts)
{
    EXPECT_TRUE(hasSizeDialog(CardElement::ofLabel(fieldValue(9))));
    EXPECT_TRUE(hasSizeDialog(CardElement::ofLabel(backText(11))));
    EXPECT_FALSE(hasSizeDialog(CardElement::ofLabel(fieldCaption(0))));
    EXPECT_FALSE(hasSizeDialog(CardElement::ofLabel(frontText(0))));
    EXPECT_FALSE(hasSizeDialog(CardElement::ofPicture(PictureId::Photo)));
    EXPECT_FALSE(hasSizeDialog(CardElement()));
}

TEST(MarginKeyFilter, PassesDigitsPointBlankAndBackspaceOnly)
{
    struct Case { int code; bool passes; };
    // Only digits, '.', space and backspace (8) pass; a comma is refused, and the message asks for
    // a point instead.
    const Case cases[] = {{'0', true}, {'9', true}, {'.', true}, {' ', true}, {8, true},
                          {',', false}, {'-', false}, {'a', false}, {'+', false}, {13, false},
                          {27, false}, {22, false}, {3, false}, {'/', false}, {':', false}};
    for (const Case& c : cases)
        EXPECT_EQ(marginKeyPasses(c.code), c.passes) << c.code;
    EXPECT_EQ(marginKeyMessage(), QStringLiteral("Isikan Angka Saja, jika koma, ganti dengan titik"));
    EXPECT_EQ(marginKeyTitle(), QStringLiteral("Perhatian"));
}

TEST(MultiLineText, LineBreaksAreStoredAsTwoCharacters)
{
    EXPECT_EQ(storedMultiLineText(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    // Both CRLF and a lone CR show as one newline.
    EXPECT_EQ(shownMultiLineText(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
    // Each line break counts twice when stored, so five characters take six.
    EXPECT_EQ(storedLength(QStringLiteral("ab\ncd")), 6);
}

TEST(FitToLimit, KeepsWhatFitsOfAnInsertion)
{
    struct Case { const char* before; const char* after; int limit; const char* kept; int cursor; };
    // The limit is on stored length. A change that makes the text longer is cut to what fits, and
    // the cursor goes after the part that was kept. When nothing fits, the cursor stays where the
    // insertion was. A limit of 0 means no limit.
    const Case cases[] = {
        {"abc", "abcd", 4, "abcd", 4},        // fits
        {"abcd", "abcde", 4, "abcd", 4},      // one key too many: refused
        {"abcd", "abXcd", 4, "abcd", 2},      // in the middle too
        {"ab", "abXYZ", 4, "abXY", 4},        // a paste is cut
        {"abc", "ab\nc", 4, "abc", 2},        // a line break needs two
        {"ab", "a\nb", 4, "a\nb", 2},
        {"abcd", "abd", 4, "abd", 2},         // deleting always works
        {"abc", "abcdef", 0, "abcdef", 6},    // no limit
    };
    for (const Case& c : cases) {
        int cursor = -1;
        EXPECT_EQ(fitToLimit(QString::fromLatin1(c.before), QString::fromLatin1(c.after), c.limit, &cursor),
                  QString::fromLatin1(c.kept))
            << c.before << " -> " << c.after;
        EXPECT_EQ(cursor, c.cursor) << c.before << " -> " << c.after;
    }
}
