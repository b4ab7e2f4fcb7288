/*
 * Holds the card designer's window-free editing logic on the layout model. A fixed stacking list
 * drives both hit testing and painting order. Per-kind switches give an element's rectangle,
 * visibility and position. ElementDrag is a small state machine: press takes the pointer's offset
 * from the element's corner, each move sets the corner from the pointer, and release clears the
 * state. Text helpers measure multi-line boxes in stored characters, where "\r\n" counts two, and
 * cut an edit to a box's limit; a key filter serves the margin boxes.
 */
#include "designer/DesignerCommands.h"

#include <algorithm>

namespace lumadex {

const std::vector<CardElement>& cardStacking()
{
    // Built on the first call and reused afterwards; entries run front to back, so the first entry
    // wins hit tests and is painted last.
    static const std::vector<CardElement> order = [] {
        std::vector<CardElement> v;
        auto lab = [&](LabelId id) { v.push_back(CardElement::ofLabel(id)); };
        auto pic = [&](PictureId id) { v.push_back(CardElement::ofPicture(id)); };
        lab(fieldValue(9));
        lab(fieldValue(8));
        lab(fieldCaption(9));
        lab(fieldCaption(8));
        pic(PictureId::Stamp);
        v.push_back(CardElement::ofBarcode(2));
        for (int i = 8; i <= 11; ++i)
            lab(backText(i));
        for (int i = 0; i <= 7; ++i)
            lab(backText(i));
        pic(PictureId::Extra);
        lab(fieldValue(7));
        lab(fieldCaption(7));
        for (int i = 14; i >= 11; --i)
            lab(frontText(i));
        lab(fieldValue(5));
        lab(fieldValue(6));
        for (int i = 6; i >= 0; --i)
            lab(fieldCaption(i));
        for (int i = 4; i >= 0; --i)
            lab(fieldValue(i));
        for (int i = 3; i >= 0; --i)
            lab(frontText(i));
        v.push_back(CardElement::ofBarcode(1));
        pic(PictureId::Photo);
        pic(PictureId::Logo2);
        pic(PictureId::Signature);
        pic(PictureId::Logo);
        return v;
    }();
    return order;
}

QRectF elementRect(const CardLayout& layout, const CardElement& e)
{
    switch (e.kind) {
    case CardElement::Label: return layout.label(e.label).rect();
    case CardElement::Picture: return layout.picture(e.picture).rect();
    case CardElement::Barcode: return layout.barcode(e.barcode).rect();
    case CardElement::None: break;
    }
    // None gives an empty rectangle, which holds no point.
    return QRectF();
}

bool elementShown(const CardLayout& layout, const CardElement& e)
{
    switch (e.kind) {
    case CardElement::Label: return layout.label(e.label).visible;
    case CardElement::Picture: return layout.picture(e.picture).visible;
    case CardElement::Barcode: return layout.barcode(e.barcode).visible;
    case CardElement::None: break;
    }
    return false;
}

void setElementPosition(CardLayout& layout, const CardElement& e, float left, float top)
{
    switch (e.kind) {
    case CardElement::Label:
        // Labels move through the layout's moveLabel; pictures and barcode boxes get their fields
        // written directly.
        layout.moveLabel(e.label, left, top);
        break;
    case CardElement::Picture: {
        PictureElement& p = layout.picture(e.picture);
        p.left = left;
        p.top = top;
        break;
    }
    case CardElement::Barcode: {
        BarcodeBox& b = layout.barcode(e.barcode);
        b.left = left;
        b.top = top;
        break;
    }
    case CardElement::None:
        break;
    }
}

CardElement elementAt(const CardLayout& layout, const QPointF& twips)
{
    // Walks front to back and returns the first hit, so where elements overlap the upper one wins.
    for (const CardElement& e : cardStacking()) {
        if (!elementShown(layout, e))
            continue;
        const QRectF r = elementRect(layout, e);
        // Edges count from the left/top edge up to, not including, the far
        // edge, as a control covers its pixels.
        if (twips.x() >= r.left() && twips.x() < r.left() + r.width() && twips.y() >= r.top()
            && twips.y() < r.top() + r.height())
            return e;
    }
    return CardElement();
}

bool hasSizeDialog(const CardElement& e)
{
    // Field captions, front texts, pictures and barcode boxes open no size dialog.
    return e.kind == CardElement::Label
        && (e.label.family == LabelFamily::FieldValue || e.label.family == LabelFamily::BackText);
}

void ElementDrag::press(const CardLayout& layout, const CardElement& e, const QPointF& pointer)
{
    if (e.isNone())
        return;
    const QRectF r = elementRect(layout, e);
    element_ = e;
    // Example: pointer (230, 140) on an element at (200, 100) gives offsets 30 and 40; a move to
    // (300, 200) puts the corner at (270, 160).
    offsetX_ = static_cast<float>(pointer.x()) - static_cast<float>(r.left());
    offsetY_ = static_cast<float>(pointer.y()) - static_cast<float>(r.top());
    active_ = true;
}

bool ElementDrag::move(CardLayout& layout, const QPointF& pointer)
{
    // A move without a press changes nothing and reports false.
    if (!active_)
        return false;
    const float left = static_cast<float>(pointer.x()) - offsetX_;
    const float top = static_cast<float>(pointer.y()) - offsetY_;
    setElementPosition(layout, element_, left, top);
    return true;
}

void ElementDrag::release()
{
    active_ = false;
    // After release, element() is None, so markedElement() falls back to the element set by
    // setMarked.
    element_ = CardElement();
}

bool elementBordered(const CardLayout& layout, const CardElement& e, const CardElement& marked)
{
    // A None mark never matches; otherwise only the photo and the extra picture are bordered, by
    // their own flag.
    if (!marked.isNone() && e == marked)
        return true;
    return e.kind == CardElement::Picture && (e.picture == PictureId::Photo || e.picture == PictureId::Extra)
        && layout.picture(e.picture).border;
}

QString shownMultiLineText(const QString& stored)
{
    QString t = stored;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString storedMultiLineText(const QString& shown)
{
    QString t = shownMultiLineText(shown);
    // Normalising first keeps an existing "\r\n" from turning into "\r\r\n".
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

int storedLength(const QString& shown)
{
    // Example: "ab\ncd" holds 5 characters but 6 stored ones.
    return static_cast<int>(shown.size() + shown.count(QLatin1Char('\n')));
}

QString fitToLimit(const QString& before, const QString& after, int limit, int* cursor)
{
    // The edit replaced the middle of `before` by the middle of `after`.
    int prefix = 0;
    const int minLen = static_cast<int>(std::min(before.size(), after.size()));
    while (prefix < minLen && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    // The suffix is limited to what the prefix left of the shorter text, so the two never overlap.
    while (suffix < minLen - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    // Example: "abc" to "abXYc" gives prefix "ab", suffix "c", inserted "XY"; with limit 4 there
    // is room for 1, so the result is "abXc" with cursor 3.
    QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    if (limit > 0) {
        int room = limit - storedLength(head) - storedLength(tail);
        // When head and tail alone exceed the limit, room is negative and nothing is inserted.
        int keep = 0;
        while (keep < inserted.size()) {
            // A break needs two stored characters; the first character that does not fit stops the
            // insertion, and nothing after it is kept.
            const int need = inserted[keep] == QLatin1Char('\n') ? 2 : 1;
            if (need > room)
                break;
            room -= need;
            ++keep;
        }
        inserted.truncate(keep);
    }
    if (cursor)
        *cursor = static_cast<int>(head.size() + inserted.size());
    return head + inserted + tail;
}

bool marginKeyPasses(int charCode)
{
    // Only the character code is tested, so a minus sign, a comma or a second point all get
    // through or fail by this rule alone.
    return (charCode >= '0' && charCode <= '9') || charCode == 8 || charCode == '.' || charCode == ' ';
}

QString marginKeyMessage()
{
    return QStringLiteral("Isikan Angka Saja, jika koma, ganti dengan titik");
}

QString marginKeyTitle()
{
    return QStringLiteral("Perhatian");
}

} // namespace lumadex
