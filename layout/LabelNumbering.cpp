/*
 * Holds the fixed numbering of the card's labels: one row per label ties its number text, family
 * and index, layout table, text box, caption table and caption position. The lookups by number, by
 * label id and by caption table all read that one table, built on first use. The file also names
 * the database tables, builds a layout column from an attribute and a label number, and lists the
 * caption table columns, the picture store rows and the barcode setting keys. For each text box it
 * answers whether the box exists, its length limit, whether it takes several lines and whether it
 * can be edited.
 */
#include "layout/LabelNumbering.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace lumadex {

// Maps a layout table to its database table name; a value outside the enum gives an empty text.
QString layoutTableName(LayoutTable t)
{
    switch (t) {
    case LayoutTable::Ukuran: return QStringLiteral("ukuran");
    case LayoutTable::Ukuran2: return QStringLiteral("ukuran2");
    case LayoutTable::Ukuran3: return QStringLiteral("ukuran3");
    }
    return QString();
}

// None, like any value outside the enum, gives an empty name.
QString captionTableName(CaptionTable t)
{
    switch (t) {
    case CaptionTable::Templete: return QStringLiteral("templete");
    case CaptionTable::Templete2: return QStringLiteral("templete2");
    case CaptionTable::None: break;
    }
    return QString();
}

// Front texts 4..10 have no label, so the front family accepts 0..3 and 11..14. The numbering
// table has exactly one row for each id accepted here.
bool labelExists(LabelId id)
{
    const int i = id.index;
    switch (id.family) {
    case LabelFamily::FrontText: return (i >= 0 && i <= 3) || (i >= 11 && i <= 14);
    case LabelFamily::FieldCaption:
    case LabelFamily::FieldValue: return i >= 0 && i <= 9;
    case LabelFamily::BackText: return i >= 0 && i <= 11;
    }
    return false;
}

// Text boxes exist over the same index ranges as the labels they feed, with Text1 skipping 4..10.
bool textBoxExists(TextBoxId box)
{
    const int i = box.index;
    switch (box.kind) {
    case TextBoxKind::Text1: return (i >= 0 && i <= 3) || (i >= 11 && i <= 14);
    case TextBoxKind::Text2: return i >= 0 && i <= 11;
    case TextBoxKind::Text3:
    case TextBoxKind::Text4: return i >= 0 && i <= 9;
    }
    return false;
}

// Text1 gives 200 for any index, even one that does not exist. Text2 gives 200, 100 or 1000 for
// index 0, 1 and 2..7, and every other case gives 0.
int textBoxLimit(TextBoxId box)
{
    switch (box.kind) {
    case TextBoxKind::Text1: return 200;
    case TextBoxKind::Text2:
        if (box.index == 0) return 200;
        if (box.index == 1) return 100;
        if (box.index >= 2 && box.index <= 7) return 1000;
        return 0;
    case TextBoxKind::Text3:
    case TextBoxKind::Text4: return 0;
    }
    return 0;
}

// Only back text boxes 0..7 take several lines.
bool textBoxMultiLine(TextBoxId box)
{
    return box.kind == TextBoxKind::Text2 && box.index >= 0 && box.index <= 7;
}

// Value boxes 0..7 are the only ones closed to editing; Text4 8 and 9 and all other boxes are
// editable.
bool textBoxEditable(TextBoxId box)
{
    return !(box.kind == TextBoxKind::Text4 && box.index >= 0 && box.index <= 7);
}

bool isFlagAttr(LayoutAttr a)
{
    return a == LayoutAttr::Shown || a == LayoutAttr::Bold || a == LayoutAttr::Italic
        || a == LayoutAttr::Underline;
}

// The prefix is picked by the attribute's enum value, so this list must keep the enum's order and
// hold kLayoutAttrCount entries. The number is appended as given, so the prefix "Top" with "10_8"
// gives "Top10_8".
QString layoutColumn(LayoutAttr a, const QString& number)
{
    static const char* const prefix[kLayoutAttrCount] = {
        "Label", "FontBold", "FontItalic", "FontUnderline", "FontName", "Color", "FontSize", "Top", "Left"};
    return QLatin1String(prefix[static_cast<int>(a)]) + number;
}

namespace {

using K = TextBoxKind;
constexpr LayoutTable U1 = LayoutTable::Ukuran;
constexpr LayoutTable U2 = LayoutTable::Ukuran2;
constexpr LayoutTable U3 = LayoutTable::Ukuran3;
constexpr CaptionTable T1 = CaptionTable::Templete;
constexpr CaptionTable T2 = CaptionTable::Templete2;
constexpr CaptionTable NoCap = CaptionTable::None;

// Each row gives a label's number text, family and index, layout table, text box, caption table
// and position, then a caption column and three further key names, with nullptr where a label has
// none. Value labels 0..7 have no caption table and position -1, and no Templete row uses
// positions 11..17. A Templete position p pairs with column "Label" p + 1 (position 18 with
// "Label19"), and Templete2 positions 0..8 follow the order of templete2Columns.
std::vector<LabelNumber> buildNumbering()
{
    const LabelFamily F = LabelFamily::FrontText, C = LabelFamily::FieldCaption,
                      V = LabelFamily::FieldValue, B = LabelFamily::BackText;
    return {
        {"1", {F, 0}, U1, {K::Text1, 0}, T1, 0, "Label1", nullptr, nullptr, nullptr},
        {"2", {F, 1}, U1, {K::Text1, 1}, T1, 1, "Label2", nullptr, nullptr, nullptr},
        {"3", {F, 2}, U1, {K::Text1, 2}, T1, 2, "Label3", nullptr, nullptr, nullptr},
        {"4", {F, 3}, U1, {K::Text1, 3}, T1, 3, "Label4", nullptr, nullptr, nullptr},
        {"5", {C, 0}, U1, {K::Text3, 0}, T1, 4, "Label5", nullptr, nullptr, nullptr},
        {"6", {C, 1}, U1, {K::Text3, 1}, T1, 5, "Label6", nullptr, nullptr, nullptr},
        {"7", {C, 2}, U1, {K::Text3, 2}, T1, 6, "Label7", nullptr, nullptr, nullptr},
        {"8", {C, 3}, U1, {K::Text3, 3}, T1, 7, "Label8", nullptr, nullptr, nullptr},
        {"9", {C, 4}, U1, {K::Text3, 4}, T1, 8, "Label9", nullptr, nullptr, nullptr},
        {"10", {C, 5}, U1, {K::Text3, 5}, T1, 9, "Label10", nullptr, nullptr, nullptr},
        {"11", {C, 6}, U1, {K::Text3, 6}, T1, 10, "Label11", nullptr, nullptr, nullptr},
        {"12", {V, 0}, U1, {K::Text4, 0}, NoCap, -1, nullptr, "label0w", "label0h", "label0aligment"},
        {"13", {V, 1}, U1, {K::Text4, 1}, NoCap, -1, nullptr, "label1w", "label1h", "label1aligment"},
        {"14", {V, 2}, U1, {K::Text4, 2}, NoCap, -1, nullptr, "label2w", "label2h", "label2aligment"},
        {"15", {V, 3}, U1, {K::Text4, 3}, NoCap, -1, nullptr, "label3w", "label3h", "label3aligment"},
        {"16", {V, 4}, U1, {K::Text4, 4}, NoCap, -1, nullptr, "label4w", "label4h", "label4aligment"},
        {"17", {V, 5}, U1, {K::Text4, 5}, NoCap, -1, nullptr, "label5w", "label5h", "label5aligment"},
        {"18", {V, 6}, U1, {K::Text4, 6}, NoCap, -1, nullptr, "label9w", "label9h", "label9aligment"},
        {"19", {F, 11}, U1, {K::Text1, 11}, T1, 18, "Label19", nullptr, nullptr, nullptr},
        {"20", {F, 12}, U1, {K::Text1, 12}, T1, 19, "Label20", nullptr, nullptr, nullptr},
        {"21", {F, 13}, U1, {K::Text1, 13}, T1, 20, "Label21", nullptr, nullptr, nullptr},
        {"22", {F, 14}, U1, {K::Text1, 14}, T1, 21, "Label22", nullptr, nullptr, nullptr},
        {"23", {B, 0}, U1, {K::Text2, 0}, T1, 22, "Label23", "label60w", "label60h", "label60aligment"},
        {"24", {B, 1}, U1, {K::Text2, 1}, T1, 23, "Label24", "label61w", "label61h", "label61aligment"},
        {"25", {B, 2}, U2, {K::Text2, 2}, T1, 24, "Label25", "label62w", "label62h", "label62aligment"},
        {"26", {B, 3}, U2, {K::Text2, 3}, T1, 25, "Label26", "label63w", "label63h", "label63aligment"},
        {"27", {B, 4}, U2, {K::Text2, 4}, T1, 26, "Label27", "label64w", "label64h", "label64aligment"},
        {"28", {B, 5}, U2, {K::Text2, 5}, T1, 27, "Label28", "label65w", "label65h", "label65aligment"},
        {"29", {B, 6}, U2, {K::Text2, 6}, T1, 28, "Label29", "label66w", "label66h", "label66aligment"},
        {"30", {B, 7}, U2, {K::Text2, 7}, T1, 29, "Label30", "label67w", "label67h", "label67aligment"},
        {"31", {C, 7}, U2, {K::Text3, 7}, T2, 0, "Text3", nullptr, nullptr, nullptr},
        {"32", {V, 7}, U2, {K::Text4, 7}, NoCap, -1, nullptr, "label97w", "label97h", "label97aligment"},
        {"33", {B, 8}, U2, {K::Text2, 8}, T2, 1, "Text2_8", "label68w", "label68h", "label68aligment"},
        {"34", {B, 9}, U2, {K::Text2, 9}, T2, 2, "Text2_9", "label69w", "label69h", "label69aligment"},
        {"35", {B, 10}, U2, {K::Text2, 10}, T2, 3, "Text2_10", "label610w", "label610h", "label610aligment"},
        {"36", {B, 11}, U2, {K::Text2, 11}, T2, 4, "Text2_11", "label611w", "label611h", "label6110aligment"},
        {"10_8", {C, 8}, U3, {K::Text3, 8}, T2, 5, "Text3_8", nullptr, nullptr, nullptr},
        {"10_9", {C, 9}, U3, {K::Text3, 9}, T2, 6, "Text3_9", nullptr, nullptr, nullptr},
        {"9_8", {V, 8}, U3, {K::Text4, 8}, T2, 7, "Text4_8", "label9_8w", "label9_8h", "label9_8aligment"},
        {"9_9", {V, 9}, U3, {K::Text4, 9}, T2, 8, "Text4_9", "label9_9w", "label9_9h", "label9_9aligment"},
    };
}

// The slot table holds 4 x 16 entries, so this needs family values 0..3 and indexes below 16; the
// largest index any row uses is 14.
int familySlot(LabelId id)
{
    // A dense slot per label for the reverse lookup.
    return static_cast<int>(id.family) * 16 + id.index;
}

} // namespace

// Built once on the first call; the other lookups return pointers and references into this table.
const std::vector<LabelNumber>& labelNumbering()
{
    static const std::vector<LabelNumber> table = buildNumbering();
    return table;
}

// The number is trimmed first, so " 12 " finds label "12"; an unknown number gives nullptr.
const LabelNumber* findLabelNumber(const QString& number)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = labelNumbering();
        for (int i = 0; i < static_cast<int>(t.size()); ++i)
            h.insert(t[i].num(), i);
        return h;
    }();
    const auto it = index.constFind(number.trimmed());
    return it == index.constEnd() ? nullptr : &labelNumbering()[*it];
}

const LabelNumber& labelNumberOf(LabelId id)
{
    static const std::vector<int> slotIndex = [] {
        std::vector<int> s(4 * 16, -1);
        const auto& t = labelNumbering();
        for (int i = 0; i < static_cast<int>(t.size()); ++i)
            s[familySlot(t[i].label)] = i;
        return s;
    }();
    // The existence check comes first because slots without a row hold -1. Every id it accepts has
    // a row, so the lookup never reads -1.
    if (!labelExists(id))
        throw std::out_of_range("no such card label");
    return labelNumbering()[slotIndex[familySlot(id)]];
}

// The 40 label ids in table order: numbers "1" to "36", then "10_8", "10_9", "9_8" and "9_9".
std::vector<LabelId> allLabels()
{
    std::vector<LabelId> ids;
    for (const LabelNumber& n : labelNumbering())
        ids.push_back(n.label);
    return ids;
}

// Sorted by caption position, which is distinct within Templete and within Templete2. For None,
// all eight members share -1, so std::sort leaves their order unspecified.
std::vector<const LabelNumber*> captionMembers(CaptionTable table)
{
    std::vector<const LabelNumber*> members;
    for (const LabelNumber& n : labelNumbering())
        if (n.captionTable == table)
            members.push_back(&n);
    std::sort(members.begin(), members.end(),
              [](const LabelNumber* a, const LabelNumber* b) { return a->captionPosition < b->captionPosition; });
    return members;
}

// Label1 through Label30, one for each Templete caption position from 0 to 29.
const QStringList& templeteColumns()
{
    static const QStringList cols = [] {
        QStringList c;
        for (int i = 1; i <= 30; ++i)
            c << QStringLiteral("Label%1").arg(i);
        return c;
    }();
    return cols;
}

// Nine columns in the Templete2 caption position order of the numbering rows.
const QStringList& templete2Columns()
{
    static const QStringList cols = {
        QStringLiteral("Text3"), QStringLiteral("Text2_8"), QStringLiteral("Text2_9"),
        QStringLiteral("Text2_10"), QStringLiteral("Text2_11"), QStringLiteral("Text3_8"),
        QStringLiteral("Text3_9"), QStringLiteral("Text4_8"), QStringLiteral("Text4_9")};
    return cols;
}

// The caption column of fields 0..9 in index order, matching the FieldCaption rows.
const QStringList& fieldCaptionColumns()
{
    static const QStringList cols = {
        QStringLiteral("Label5"), QStringLiteral("Label6"), QStringLiteral("Label7"),
        QStringLiteral("Label8"), QStringLiteral("Label9"), QStringLiteral("Label10"),
        QStringLiteral("Label11"), QStringLiteral("Text3"), QStringLiteral("Text3_8"),
        QStringLiteral("Text3_9")};
    return cols;
}

// pictureStore indexes this list by PictureId, so the rows must stay in the enum's order. Only
// Photo and Extra name a last column, and Photo has no file name.
const std::vector<PictureStore>& pictureStores()
{
    static const std::vector<PictureStore> stores = {
        {PictureId::Photo, nullptr, true, U1, "PhotoShow", "PhotoLeft", "PhotoTop", "PhotoW", "PhotoH", "PhotoB"},
        {PictureId::Logo, "logo.gif", true, U1, "LogoShow", "LogoLeft", "LogoTop", "LogoW", "LogoH", nullptr},
        {PictureId::Logo2, "logo2.gif", false, U1, "check6", "logo2left", "logo2top", "logo2width", "logo2height", nullptr},
        {PictureId::Signature, "ttd.gif", true, U2, "ttdShow", "ttdLeft", "ttdTop", "ttdW", "ttdH", nullptr},
        {PictureId::Stamp, "stempel.gif", false, U1, "check9", "stempelleft", "stempeltop", "stempelwidth", "stempelheight", nullptr},
        {PictureId::Extra, "lain.gif", true, U1, "IM1Show", "IM1Left", "IM1Top", "IM1W", "IM1H", "IM1B"},
    };
    return stores;
}

const PictureStore& pictureStore(PictureId id)
{
    // at() throws std::out_of_range for an id beyond the six rows.
    return pictureStores().at(static_cast<size_t>(id));
}

// Eight ukuran column names that no picture store or label row above names.
const QStringList& unusedUkuranColumns()
{
    static const QStringList cols = {
        QStringLiteral("LogoB"), QStringLiteral("IM2Show"), QStringLiteral("IM2Top"), QStringLiteral("IM2Left"),
        QStringLiteral("IM2W"), QStringLiteral("IM2H"), QStringLiteral("IM2B"), QStringLiteral("BarSig")};
    return cols;
}

const char* barcodeTypeKey(int which)
{
    // Any value other than 2 selects barcode 1's key; barcodeValueKey does the same.
    return which == 2 ? key::Barcode2Type : key::Barcode1Type;
}

const char* barcodeValueKey(int which)
{
    return which == 2 ? key::Barcode2Value : key::Barcode1Value;
}

} // namespace lumadex
