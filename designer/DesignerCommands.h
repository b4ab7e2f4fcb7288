#pragma once
// The designer's editing operations that need no window: which card element
// lies under the pointer, how a drag moves it, and the key filter of the
// margin boxes. They work on the card layout model; the designer window only
// forwards its events here and paints the result.

#include "layout/CardLayout.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace lumadex {

// One element of the card strip that takes the pointer: a text label, a
// picture element or a barcode box (1 or 2). The backgrounds are not
// elements in this sense: they take no pointer input.
struct CardElement {
    enum Kind { None, Label, Picture, Barcode };
    Kind kind = None;
    LabelId label;
    PictureId picture = PictureId::Photo;
    int barcode = 0;

    static CardElement ofLabel(LabelId id) { CardElement e; e.kind = Label; e.label = id; return e; }
    static CardElement ofPicture(PictureId id) { CardElement e; e.kind = Picture; e.picture = id; return e; }
    static CardElement ofBarcode(int which) { CardElement e; e.kind = Barcode; e.barcode = which; return e; }

    bool isNone() const { return kind == None; }
    friend bool operator==(const CardElement& a, const CardElement& b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case None: return true;
        case Label: return a.label == b.label;
        case Picture: return a.picture == b.picture;
        case Barcode: return a.barcode == b.barcode;
        }
        return false;
    }
    friend bool operator!=(const CardElement& a, const CardElement& b) { return !(a == b); }
};

// Every element of the strip, front to back: the upper one is drawn over the
// lower one and receives the press where they overlap.
const std::vector<CardElement>& cardStacking();

// Place and size of an element in twips on the strip.
QRectF elementRect(const CardLayout& layout, const CardElement& e);
// Whether the element is shown (a hidden one is not drawn and takes no press).
bool elementShown(const CardLayout& layout, const CardElement& e);
// Moves an element's top-left corner, unchanged: no bound, no rounding.
void setElementPosition(CardLayout& layout, const CardElement& e, float left, float top);

// The topmost shown element whose rectangle holds the point (twips on the
// strip); None when the point is on the backgrounds or outside everything.
CardElement elementAt(const CardLayout& layout, const QPointF& twips);

// Value labels and back texts open their size dialog on a double-click.
bool hasSizeDialog(const CardElement& e);

// The one drag of the designer window. Any button drags; the grabbed point
// stays under the pointer; the element is marked (a thin border) while the
// button is held.
class ElementDrag {
public:
    // Press on an element at the pointer position (twips): takes fresh
    // offsets, also during a drag, and marks the element. A press on None
    // does nothing.
    void press(const CardLayout& layout, const CardElement& e, const QPointF& pointer);
    // Move of the pointer: while dragging, the element's corner becomes the
    // pointer minus the offsets. Returns whether anything moved.
    bool move(CardLayout& layout, const QPointF& pointer);
    // Release of any button: back to idle; the mark goes.
    void release();

    bool active() const { return active_; }
    CardElement element() const { return element_; }
    float offsetX() const { return offsetX_; }
    float offsetY() const { return offsetY_; }

private:
    CardElement element_;
    float offsetX_ = 0;
    float offsetY_ = 0;
    bool active_ = false;
};

// Whether an element is drawn with a border: the photo frame and the extra
// picture by their border flag, any element while it is marked (dragged, or
// its size dialog open).
bool elementBordered(const CardLayout& layout, const CardElement& e, const CardElement& marked);

// A multi-line text box's limit counts a line break as two characters, as
// the stored text holds it ("\r\n"). stored and shown convert between the
// stored text and the box's text ("\n" breaks).
QString shownMultiLineText(const QString& stored);
QString storedMultiLineText(const QString& shown);
int storedLength(const QString& shown);
// The box's text after an edit that turned `before` into `after`, when the
// box keeps at most `limit` stored characters (0: no limit): what the edit
// inserted is cut to what still fits, as a box with a length limit takes a
// key or a paste. cursor receives the position after the kept insertion.
QString fitToLimit(const QString& before, const QString& after, int limit, int* cursor = nullptr);

// The margin boxes' key filter, on the character code a key produces: digits,
// Backspace (8), the point and the blank pass; every other character code,
// control codes such as Enter (13) included, is refused.
bool marginKeyPasses(int charCode);
// The message shown for a refused key, and its title.
QString marginKeyMessage();   // "Isikan Angka Saja, jika koma, ganti dengan titik"
QString marginKeyTitle();     // "Perhatian"

} // namespace lumadex
