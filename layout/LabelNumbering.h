#pragma once
// The card label numbering and the names of the layout stores.
//
// One numbering, 1 to 36 plus 10_8, 10_9, 9_8 and 9_9, ties every text
// label to its layout columns (LabelN, FontBoldN, ... LeftN), its caption
// column and text box, and its size and alignment keys in section "Form12".
// The layout load and the designer's layout writers both go through this
// table, so a column or key is named in one place only.

#include "layout/CardElements.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumadex {

// Section of setting.ini that holds the card settings.
inline constexpr const char* kCardSection = "Form12";

enum class LayoutTable { Ukuran, Ukuran2, Ukuran3 };
QString layoutTableName(LayoutTable t); // "ukuran", "ukuran2", "ukuran3"

enum class CaptionTable { None, Templete, Templete2 };
QString captionTableName(CaptionTable t); // "templete", "templete2", ""

// The designer's text boxes: Text1 (front free texts, 0..3 and 11..14),
// Text2 (back texts, 0..11), Text3 (field captions, 0..9), Text4 (value
// samples, 0..9; 0..7 are copies of their captions).
enum class TextBoxKind { Text1, Text2, Text3, Text4 };
struct TextBoxId {
    TextBoxKind kind = TextBoxKind::Text1;
    int index = 0;
    friend bool operator==(TextBoxId a, TextBoxId b) { return a.kind == b.kind && a.index == b.index; }
};
// Most characters a box keeps (typed or put in by code); 0 = no limit.
int textBoxLimit(TextBoxId box);
// Whether the box takes several lines (back texts 0..7).
bool textBoxMultiLine(TextBoxId box);
// Whether the operator types into it (Text4 0..7 only follow their caption).
bool textBoxEditable(TextBoxId box);
bool textBoxExists(TextBoxId box);

// The nine stored attributes of a text label, in the order the load and the
// writers use them.
enum class LayoutAttr { Shown, Bold, Italic, Underline, FontName, Color, FontSize, Top, Left };
inline constexpr int kLayoutAttrCount = 9;
inline constexpr LayoutAttr kLayoutAttrs[kLayoutAttrCount] = {
    LayoutAttr::Shown, LayoutAttr::Bold, LayoutAttr::Italic, LayoutAttr::Underline, LayoutAttr::FontName,
    LayoutAttr::Color, LayoutAttr::FontSize, LayoutAttr::Top, LayoutAttr::Left};
bool isFlagAttr(LayoutAttr a); // Shown, Bold, Italic, Underline
// Column name of an attribute for a label number: "Label" + N, "FontBold" + N, ...
QString layoutColumn(LayoutAttr a, const QString& number);

struct LabelNumber {
    const char* number;        // "1".."36", "10_8", "10_9", "9_8", "9_9"
    LabelId label;             // designer label
    LayoutTable table;         // where its nine columns lie
    TextBoxId box;             // its caption text box (value labels: their sample box)
    CaptionTable captionTable; // None for value labels 12..18 and 32
    int captionPosition;       // column position in the caption table, -1 none
    const char* captionColumn; // column name in the caption table, nullptr none
    const char* widthKey;      // settings keys in "Form12", nullptr none
    const char* heightKey;
    const char* alignKey;

    QString num() const { return QString::fromLatin1(number); }
    QString column(LayoutAttr a) const { return layoutColumn(a, num()); }
    bool hasSizeKeys() const { return widthKey != nullptr; }
};

// The 40 entries in this order: 1..36, 10_8, 10_9, 9_8, 9_9.
const std::vector<LabelNumber>& labelNumbering();
// Lookup by number text ("7", "10_8"); nullptr when there is none.
const LabelNumber* findLabelNumber(const QString& number);
// The entry of a designer label; every existing label has one.
const LabelNumber& labelNumberOf(LabelId id);
// Every label id in numbering order.
std::vector<LabelId> allLabels();
// The entries whose caption lies in the caption table, in column order.
std::vector<const LabelNumber*> captionMembers(CaptionTable table);

// The caption tables' columns in their stored order (the load reads most of
// them by position).
const QStringList& templeteColumns();  // Label1 .. Label30
const QStringList& templete2Columns(); // Text3, Text2_8 .. Text2_11, Text3_8, Text3_9, Text4_8, Text4_9
// The display names of the ten student fields, by name, in student-table
// order: Label5..Label11 (templete), Text3, Text3_8, Text3_9 (templete2).
const QStringList& fieldCaptionColumns();

// The stores of a picture element's frame and show flag.
struct PictureStore {
    PictureId id;
    const char* fileName;     // file in images/ ("logo.gif"...), nullptr for the photo frame
    bool inTable;             // frame and flag in a layout table, else in the settings
    LayoutTable table;
    const char* show;         // column or key of the show flag
    const char* left;         // columns or keys of the frame
    const char* top;
    const char* width;
    const char* height;
    const char* border;       // border flag column, nullptr none
};
// In the order Photo, Logo, Logo2, Signature, Stamp, Extra.
const std::vector<PictureStore>& pictureStores();
const PictureStore& pictureStore(PictureId id);

// The columns of ukuran that no element uses. The writers leave them out of
// the row they write, so after a save they are empty (NULL); the load does
// not depend on them.
const QStringList& unusedUkuranColumns();   // LogoB, IM2Show, IM2Top, IM2Left, IM2W, IM2H, IM2B, BarSig
inline constexpr const char* kUkuran2BarcodeShow = "barcodeShow";
inline constexpr const char* kBarcodeTopColumn = "barcodeTop";   // ukuran2, barcode 1 box
inline constexpr const char* kBarcodeLeftColumn = "barcodeLeft"; // ukuran2, barcode 1 box

// Card pictures in images/.
inline constexpr const char* kFrontBackgroundFile = "front.jpg";
inline constexpr const char* kBackBackgroundFile = "back.jpg";

// Settings keys of section "Form12" other than the label sizes.
namespace key {
inline constexpr const char* PaperType = "cmbkertas";
inline constexpr const char* Barcode1Type = "cmbbarcode";
inline constexpr const char* Barcode2Type = "cmbbarcode2";
inline constexpr const char* MarginLeft = "textleft";
inline constexpr const char* MarginRight = "textright";
inline constexpr const char* Logo2Shown = "check6";
inline constexpr const char* StampShown = "check9";
inline constexpr const char* Barcode1Value = "cmbnilaibarcode";
inline constexpr const char* Barcode2Value = "cmbnilaibarcode2";
inline constexpr const char* Barcode1Width = "image3w";
inline constexpr const char* Barcode1Height = "image3h";
inline constexpr const char* Barcode2Left = "barcode2left";
inline constexpr const char* Barcode2Top = "barcode2top";
inline constexpr const char* Barcode2Width = "barcode2width";
inline constexpr const char* Barcode2Height = "barcode2height";
inline constexpr const char* CameraWidth = "textwidth";
inline constexpr const char* CameraHeight = "textheight";
} // namespace key

// Type and value keys of barcode 1 or 2.
const char* barcodeTypeKey(int which);
const char* barcodeValueKey(int which);

} // namespace lumadex
