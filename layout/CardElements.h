#pragma once
// The elements of the card: text labels, picture elements, barcode boxes.
// Plain values, no widgets. Positions and sizes are twips on the card strip
// (10800 x 3145; the back side starts at x = 5699), kept in single precision
// as the layout tables store them.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace lumadex {

// The card strip and its two sides.
inline constexpr int kCardStripWidth = 10800;
inline constexpr int kCardStripHeight = 3145;
inline constexpr int kBackSideLeft = 5699;
inline constexpr int kCardSideWidth = 5055;
inline constexpr int kCardSideHeight = 3135;

// 567 twips make a centimetre, 1440 an inch.
inline constexpr double kTwipsPerCm = 567.0;
inline constexpr double kTwipsPerInch = 1440.0;

// The design font of every text label and the system's window-text colour
// (&H80000008) that every label starts with.
inline constexpr const char* kDesignFontName = "MS Sans Serif";
inline constexpr float kDesignFontSize = 8.25f;
inline constexpr qint32 kWindowTextColor = static_cast<qint32>(0x80000008u);

// The label families of the card. The extra fields 8 and 9 are members 8 and
// 9 of FieldCaption and FieldValue.
enum class LabelFamily {
    FrontText,    // Label3, indices 0..3 and 11..14
    FieldCaption, // Label10, indices 0..9
    FieldValue,   // Label9, indices 0..9
    BackText,     // Label6, indices 0..11
};

// One text label: its family and its index in that family's array.
struct LabelId {
    LabelFamily family = LabelFamily::FrontText;
    int index = 0;
    friend bool operator==(LabelId a, LabelId b) { return a.family == b.family && a.index == b.index; }
    friend bool operator!=(LabelId a, LabelId b) { return !(a == b); }
};
inline LabelId frontText(int i) { return {LabelFamily::FrontText, i}; }
inline LabelId fieldCaption(int i) { return {LabelFamily::FieldCaption, i}; }
inline LabelId fieldValue(int i) { return {LabelFamily::FieldValue, i}; }
inline LabelId backText(int i) { return {LabelFamily::BackText, i}; }

// Whether a label id names a member that exists (front texts have no 4..10).
bool labelExists(LabelId id);

// How a label takes its size.
enum class SizeMode {
    OneLine,   // automatic size without word wrap: width and height fit the caption on one line per line break
    FitHeight, // automatic size with word wrap: keeps its width, height fits the caption wrapped at it
    Fixed,     // keeps the size it is given; the caption wraps at the width, what does not fit is cut
};

// Label alignment as stored: 0 left, 1 right, 2 centre.
enum LabelAlignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

struct FontStyle {
    QString name = QString::fromLatin1(kDesignFontName);
    float size = kDesignFontSize; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontStyle& a, const FontStyle& b)
    {
        return a.name == b.name && a.size == b.size && a.bold == b.bold && a.italic == b.italic
            && a.underline == b.underline;
    }
};

struct TextLabel {
    bool visible = true; // its show box is ticked exactly then
    FontStyle font;
    qint32 color = kWindowTextColor; // stored value: 0x00BBGGRR or a system colour 0x800000nn
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    QString caption;
    int alignment = AlignLeft;
    SizeMode sizeMode = SizeMode::Fixed;

    QRectF rect() const { return QRectF(left, top, width, height); }
};

// The picture elements with a frame the operator edits.
enum class PictureId {
    Photo,     // photo
    Logo,      // logo
    Logo2,     // logo2
    Signature, // Image5
    Stamp,     // Stempel
    Extra,     // image1
};
inline constexpr int kPictureCount = 6;

struct PictureElement {
    bool visible = true;
    bool border = false; // only the photo frame and the extra picture have one
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    // null: no picture (the photo frame's placeholder is the designer's).
    // Held for the screen, at most cardPictureScreenSize() (CardPictureSize.h).
    QImage picture;

    QRectF rect() const { return QRectF(left, top, width, height); }
};

// What a barcode box shows in the designer.
enum class BarcodePicture {
    None,
    Code128Sample,  // the linear barcode sample
    QrSample,       // the QR symbol sample
    Code128Preview, // a Code 128 drawing of BarcodeBox::previewText
};

// The three barcode types, as the lists hold them.
inline constexpr const char* kBarcodeDisabled = "Desable";
inline constexpr const char* kBarcodeCode128 = "Code 128";
inline constexpr const char* kBarcodeQr = "QR Code";

struct BarcodeBox {
    QString type;             // "", "Desable", "Code 128" or "QR Code"
    bool visible = true;
    bool valueListEnabled = true;
    QStringList valueItems;   // the ten field captions after a fill
    int valueIndex = -1;      // chosen item, -1 none
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    BarcodePicture picture = BarcodePicture::None;
    QString previewText;      // for Code128Preview

    QString valueText() const { return valueIndex >= 0 && valueIndex < valueItems.size() ? valueItems.at(valueIndex) : QString(); }
    QRectF rect() const { return QRectF(left, top, width, height); }
};

// A background of one side: fixed frame, always shown.
struct Background {
    float left = 0;
    float top = 0;
    float width = kCardSideWidth;
    float height = kCardSideHeight;
    QImage picture; // held as the picture elements' are
    QRectF rect() const { return QRectF(left, top, width, height); }
};

} // namespace lumadex
