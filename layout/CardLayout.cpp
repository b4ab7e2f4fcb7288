/*
 * Holds the card's design state: four label families, the text box strings, six picture elements,
 * two barcode boxes and the paper type, with default placement set by the constructor. Setters
 * keep derived state in step. A text box edit becomes its label's caption. A field caption edit is
 * copied into the matching value box and refills the barcode value lists. Caption and font changes
 * refit the label through the optional TextMeasure. Free helpers give the list items, parse margin
 * text and turn stored colours into display colours. Settings come from a reader callback when one
 * is set, and otherwise from the card section of the ini file.
 */
#include "layout/CardLayout.h"
#include "layout/Code128.h"

#include "platform/IniFile.h"

#include <cmath>
#include <stdexcept>

namespace lumadex {

const QStringList& paperTypes()
{
    // Order matters: setPaperType uses each item's index to pick its left margin.
    static const QStringList items = {QStringLiteral("A4 HVS"), QStringLiteral("A4 PVC"),
                                      QStringLiteral("ID Card CR80i")};
    return items;
}

const QStringList& barcodeTypes()
{
    static const QStringList items = {QString::fromLatin1(kBarcodeDisabled), QString::fromLatin1(kBarcodeCode128),
                                      QString::fromLatin1(kBarcodeQr)};
    return items;
}

double marginCm(const QString& text)
{
    // Whitespace is dropped anywhere, so "1 2" reads as 12, and a comma counts as the decimal
    // point: " 1,7 cm" becomes "1.7cm", of which "1.7" is read.
    QString t;
    for (QChar ch : text) {
        if (ch.isSpace())
            continue;
        t += ch == QLatin1Char(',') ? QLatin1Char('.') : ch;
    }
    // The longest leading run of digits with at most one decimal point.
    int end = 0;
    bool point = false;
    if (end < t.size() && (t[end] == QLatin1Char('+') || t[end] == QLatin1Char('-')))
        ++end;
    while (end < t.size()) {
        const QChar ch = t[end];
        // Only ASCII digits join the number; any other Unicode digit ends the run.
        if (ch.isDigit() && ch.unicode() < 128) {
            ++end;
        } else if (ch == QLatin1Char('.') && !point) {
            point = true;
            ++end;
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    // Text with no readable number, such as "cm" or a lone "-", fails to convert and gives 0, as
    // does a non-finite result.
    return ok && std::isfinite(v) ? v : 0.0;
}

QColor displayColor(qint32 stored, const QPalette& palette)
{
    const quint32 v = static_cast<quint32>(stored);
    // With the high bit set, the low byte is a system colour index, mapped to a palette role.
    if (v & 0x80000000u) {
        // System colours by their index (COLOR_* of the original platform).
        switch (v & 0xFFu) {
        case 1: case 4: case 12: return palette.color(QPalette::Window);   // desktop, menu, workspace
        case 2: case 13: return palette.color(QPalette::Highlight);        // active caption, selection
        case 3: case 16: return palette.color(QPalette::Mid);              // inactive caption, button shadow
        case 5: return palette.color(QPalette::Base);                      // window background
        case 6: case 21: return palette.color(QPalette::Shadow);           // frames, dark shadow
        case 9: case 14: return palette.color(QPalette::HighlightedText);  // caption text, selected text
        case 15: return palette.color(QPalette::Button);                   // button face
        case 17: return palette.color(QPalette::Disabled, QPalette::Text); // grey text
        case 18: return palette.color(QPalette::ButtonText);
        case 20: case 22: return palette.color(QPalette::Light);
        case 23: return palette.color(QPalette::ToolTipText);
        case 24: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::WindowText);               // window text (8), menu text (7), others
        }
    }
    // Otherwise the value is 0x00BBGGRR with red in the low byte: 0x0080FF00 gives red 0, green
    // 255, blue 128.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

namespace {

TextLabel makeLabel(const char* caption, float left, float top, float w, float h, SizeMode mode,
                    bool visible = true)
{
    TextLabel l;
    l.caption = QString::fromLatin1(caption);
    l.left = left;
    l.top = top;
    l.width = w;
    l.height = h;
    l.sizeMode = mode;
    l.visible = visible;
    return l;
}

PictureElement makePicture(float left, float top, float w, float h, bool visible, bool border)
{
    PictureElement p;
    p.left = left;
    p.top = top;
    p.width = w;
    p.height = h;
    p.visible = visible;
    p.border = border;
    return p;
}

} // namespace

CardLayout::CardLayout(const TextMeasure* measure)
    : measure_(measure)
{
    // Front free texts (automatic size, one line).
    const SizeMode one = SizeMode::OneLine;
    // Index 0 starts hidden. Indices 4..10 keep default labels, since labelExists rejects them.
    frontTexts_[0] = makeLabel("Label1", 120, 90, 720, 195, one, false);
    frontTexts_[1] = makeLabel("Label2", 90, 360, 480, 195, one);
    frontTexts_[2] = makeLabel("Label3", 90, 720, 480, 195, one);
    frontTexts_[3] = makeLabel("Label4", 120, 1050, 480, 195, one);
    static const char* const front2[] = {"Label12", "Label13", "Label14", "Label15"};
    // Indices 11..14 stack 240 twips apart: tops 1680, 1920, 2160, 2400.
    for (int i = 11; i <= 14; ++i)
        frontTexts_[i] = makeLabel(front2[i - 11], 120, 1680 + 240 * (i - 11), 570, 195, one);

    // Field captions and values, one row each 240 twips apart.
    static const char* const captions[] = {"Label10", "Label11", "Label12", "Label13", "Label14",
                                           "Label15", "Label16", "Label1", "Label32", "Label33"};
    static const char* const values[] = {"Label9", "Label10", "Label10", "Label12", "Label13",
                                         "Label14", "Label11", "Label1", "Label32", "Label33"};
    for (int i = 0; i < 10; ++i) {
        // Row i sits at 360 + 240 * i, so row 9 is at 2520. Captions fit one line; values keep the
        // size they are given.
        const float top = 360 + 240 * i;
        fieldCaptions_[i] = makeLabel(captions[i], 1200, top, 570, 195, one);
        fieldValues_[i] = makeLabel(values[i], 2520, top, 570, 195, SizeMode::Fixed);
    }
    // Row 7 gets a larger fixed-size caption and a wider, taller value; value 0 is narrowed to
    // 480.
    fieldCaptions_[7].width = 735;
    fieldCaptions_[7].height = 255;
    fieldCaptions_[7].sizeMode = SizeMode::Fixed;
    fieldValues_[0].width = 480;
    fieldValues_[7].width = 615;
    fieldValues_[7].height = 255;

    // Back texts (words wrap; 0 and 8..11 also fit their height).
    struct Back { float left, top, w; SizeMode mode; };
    const SizeMode fit = SizeMode::FitHeight, fixed = SizeMode::Fixed;
    static const Back backs[12] = {
        {7830, 360, 600, fit}, {7800, 690, 480, fixed}, {7800, 1140, 480, fixed}, {7800, 1500, 480, fixed},
        {8460, 360, 480, fixed}, {8460, 690, 480, fixed}, {8460, 1140, 480, fixed}, {8460, 1500, 600, fixed},
        {9480, 1800, 1095, fit}, {9480, 1920, 1095, fit}, {9480, 2160, 1095, fit}, {9480, 2400, 1095, fit}};
    for (int i = 0; i < 12; ++i)
        backTexts_[i] = makeLabel("Label6", backs[i].left, backs[i].top, backs[i].w, 195, backs[i].mode);

    // The text boxes' design texts.
    static const char* const t2[] = {"Text5", "Text6", "Text7", "Text8"};
    // Only Text2 entries 8..11 get design texts; entries 0..7 stay empty.
    for (int i = 8; i <= 11; ++i)
        text2_[i] = QString::fromLatin1(t2[i - 8]);
    static const char* const t3[] = {"Text3", "Text4", "Text6", "Text4", "Text7",
                                     "Text8", "Text9", "Text5", "Text5", "Text7"};
    static const char* const t4[] = {"Text4", "Text5", "Text6", "Text7", "Text5",
                                     "Text5", "Text10", "Text5", "Text6", "Text8"};
    for (int i = 0; i < 10; ++i) {
        text3_[i] = QString::fromLatin1(t3[i]);
        text4_[i] = QString::fromLatin1(t4[i]);
    }

    // Picture elements.
    pictures_[static_cast<int>(PictureId::Photo)] = makePicture(3360, 1320, 1245, 1575, true, true);
    pictures_[static_cast<int>(PictureId::Logo)] = makePicture(1800, 120, 660, 630, true, false);
    pictures_[static_cast<int>(PictureId::Logo2)] = makePicture(4080, 240, 615, 615, true, false);
    pictures_[static_cast<int>(PictureId::Signature)] = makePicture(3240, 240, 615, 615, true, false);
    pictures_[static_cast<int>(PictureId::Stamp)] = makePicture(5160, 1920, 495, 495, true, false);
    // The extra picture starts hidden, and only it and the photo start with a border.
    pictures_[static_cast<int>(PictureId::Extra)] = makePicture(7200, 120, 795, 705, false, true);

    front_.left = 0;
    back_.left = kBackSideLeft;

    barcode1_.left = 240;
    barcode1_.top = 2640;
    barcode1_.width = 2000;
    barcode1_.height = 375;
    // Only barcode 1 starts with a picture; barcode 2 keeps an empty type and no picture.
    barcode1_.picture = BarcodePicture::Code128Sample;
    barcode2_.left = 6240;
    barcode2_.top = 2520;
    barcode2_.width = 1815;
    barcode2_.height = 375;
}

QString CardLayout::readSetting(const QString& key, const QString& def) const
{
    // A reader callback, when set, replaces the ini file for every setting read.
    if (reader_)
        return reader_(key, def);
    return readIni(QString::fromLatin1(kCardSection), key, def);
}

// ---- Labels --------------------------------------------------------------

TextLabel* CardLayout::find(LabelId id)
{
    // Returns nullptr for ids that labelExists rejects, such as front text 5, before any array is
    // indexed.
    if (!labelExists(id))
        return nullptr;
    switch (id.family) {
    case LabelFamily::FrontText: return &frontTexts_[id.index];
    case LabelFamily::FieldCaption: return &fieldCaptions_[id.index];
    case LabelFamily::FieldValue: return &fieldValues_[id.index];
    case LabelFamily::BackText: return &backTexts_[id.index];
    }
    return nullptr;
}

TextLabel& CardLayout::label(LabelId id)
{
    TextLabel* l = find(id);
    // Where find gives nullptr, label throws std::out_of_range. The const overloads reuse the
    // non-const ones.
    if (!l)
        throw std::out_of_range("no such card label");
    return *l;
}

const TextLabel& CardLayout::label(LabelId id) const
{
    return const_cast<CardLayout*>(this)->label(id);
}

TextLabel* CardLayout::labelByNumber(const QString& number)
{
    const LabelNumber* n = findLabelNumber(number);
    // nullptr when the number is unknown or names a label that does not exist.
    return n ? find(n->label) : nullptr;
}

const TextLabel* CardLayout::labelByNumber(const QString& number) const
{
    return const_cast<CardLayout*>(this)->labelByNumber(number);
}

void CardLayout::refitLabel(TextLabel& l)
{
    // Without a TextMeasure, the label keeps its size unchanged.
    if (measure_)
        fitLabel(l, *measure_);
}

void CardLayout::refit(LabelId id)
{
    refitLabel(label(id));
}

void CardLayout::updateValueLabelText(int i)
{
    // The value label shows ": " before its text only while the field's caption is shown: text
    // "Text4" with its caption visible gives ": Text4".
    const QString prefix = fieldCaptions_[i].visible ? QStringLiteral(": ") : QString();
    setLabelCaption(fieldValue(i), prefix + text4_[i]);
}

void CardLayout::setLabelShown(LabelId id, bool shown)
{
    TextLabel& l = label(id);
    // An unchanged state returns early. Showing or hiding a field caption re-derives the prefix of
    // its value label.
    if (l.visible == shown)
        return;
    l.visible = shown;
    if (id.family == LabelFamily::FieldCaption)
        updateValueLabelText(id.index);
}

void CardLayout::setLabelFont(LabelId id, const FontStyle& font)
{
    TextLabel& l = label(id);
    l.font = font;
    refitLabel(l);
}

template <typename T>
void CardLayout::setFontPart(LabelId id, T FontStyle::*part, const T& value)
{
    TextLabel& l = label(id);
    // Every font part change refits, since name, size and style all change the measured caption.
    l.font.*part = value;
    refitLabel(l);
}

void CardLayout::setLabelBold(LabelId id, bool on) { setFontPart(id, &FontStyle::bold, on); }
void CardLayout::setLabelItalic(LabelId id, bool on) { setFontPart(id, &FontStyle::italic, on); }
void CardLayout::setLabelUnderline(LabelId id, bool on) { setFontPart(id, &FontStyle::underline, on); }
void CardLayout::setLabelFontName(LabelId id, const QString& name) { setFontPart(id, &FontStyle::name, name); }
void CardLayout::setLabelFontSize(LabelId id, float points) { setFontPart(id, &FontStyle::size, points); }

void CardLayout::setLabelColor(LabelId id, qint32 stored)
{
    // Colour does not change size, so there is no refit; moving and setting the height skip
    // refitting in the same way.
    label(id).color = stored;
}

void CardLayout::setLabelCaption(LabelId id, const QString& caption)
{
    TextLabel& l = label(id);
    l.caption = caption;
    refitLabel(l);
}

void CardLayout::moveLabel(LabelId id, float left, float top)
{
    TextLabel& l = label(id);
    l.left = left;
    l.top = top;
}

void CardLayout::setLabelWidth(LabelId id, float width)
{
    TextLabel& l = label(id);
    l.width = width;
    // Only a FitHeight label derives its height from its width, so only it refits here.
    if (l.sizeMode == SizeMode::FitHeight)
        refitLabel(l);
}

void CardLayout::setLabelHeight(LabelId id, float height)
{
    label(id).height = height;
}

void CardLayout::setLabelAlignment(LabelId id, int alignment)
{
    // Values outside 0..2 are ignored, and the old alignment stays.
    if (alignment < AlignLeft || alignment > AlignCenter)
        return;
    label(id).alignment = alignment;
}

// ---- Text boxes -----------------------------------------------------------

QString& CardLayout::box(TextBoxId id)
{
    if (!textBoxExists(id))
        throw std::out_of_range("no such text box");
    switch (id.kind) {
    case TextBoxKind::Text1: return text1_[id.index];
    case TextBoxKind::Text2: return text2_[id.index];
    case TextBoxKind::Text3: return text3_[id.index];
    // Text4 falls through to the shared return below.
    case TextBoxKind::Text4: break;
    }
    return text4_[id.index];
}

QString CardLayout::text(TextBoxId id) const
{
    return const_cast<CardLayout*>(this)->box(id);
}

void CardLayout::setText(TextBoxId id, const QString& value)
{
    QString& b = box(id);
    const int limit = textBoxLimit(id);
    // A positive limit truncates, so limit 5 turns "Student" into "Stude"; a limit of zero or less
    // keeps the whole value.
    b = limit > 0 ? value.left(limit) : value;
    const int i = id.index;
    switch (id.kind) {
    case TextBoxKind::Text1: {
        setLabelCaption(frontText(i), b);
        // Box 0 checks text4_[0], not the text just set, before switching barcode 1 to a preview.
        if (i == 0) {
            // The barcode 1 box previews the key field's caption as Code 128;
            // a caption Code 128 cannot encode (empty, a character outside
            // space.."~", too long) leaves the picture as it was.
            const QString& sample = text4_[0];
            if (canEncodeCode128(sample)) {
                barcode1_.picture = BarcodePicture::Code128Preview;
                barcode1_.previewText = sample;
            }
        }
        break;
    }
    case TextBoxKind::Text2:
        setLabelCaption(backText(i), b);
        break;
    case TextBoxKind::Text3:
        setLabelCaption(fieldCaption(i), b);
        // The caption, already cut to the Text3 limit, is set into the Text4 box of the same row,
        // which cuts it again and rewrites the value label; the barcode value lists are then
        // rebuilt from the new captions.
        setText({TextBoxKind::Text4, i}, b);
        refillBarcodeValueLists();
        break;
    case TextBoxKind::Text4:
        updateValueLabelText(i);
        break;
    }
}

void CardLayout::showTextBoxTexts()
{
    // Copies the text box strings into label captions, only at front indices that exist; value
    // labels are left as they are.
    for (int i = 0; i < 12; ++i)
        setLabelCaption(backText(i), text2(i));
    for (int i : {0, 1, 2, 3, 11, 12, 13, 14})
        setLabelCaption(frontText(i), text1(i));
    for (int i = 0; i < 10; ++i)
        setLabelCaption(fieldCaption(i), text3(i));
}

QStringList CardLayout::fieldCaptions() const
{
    QStringList out;
    for (const QString& t : text3_)
        out << t;
    return out;
}

// ---- Pictures ----------------------------------------------------------------

void CardLayout::setPictureShown(PictureId id, bool shown)
{
    picture(id).visible = shown;
}

void CardLayout::setPictureBorder(PictureId id, bool border)
{
    // Other pictures ignore the call and keep no border.
    if (id == PictureId::Photo || id == PictureId::Extra)
        picture(id).border = border;
}

// ---- Barcodes ----------------------------------------------------------------

BarcodeBox& CardLayout::barcode(int which)
{
    // Any number other than 2 selects barcode 1.
    return which == 2 ? barcode2_ : barcode1_;
}

const BarcodeBox& CardLayout::barcode(int which) const
{
    return which == 2 ? barcode2_ : barcode1_;
}

bool CardLayout::setBarcodeType(int which, const QString& type)
{
    // An unknown type changes nothing and returns false.
    if (!barcodeTypes().contains(type))
        return false;
    BarcodeBox& b = barcode(which);
    b.type = type;
    if (type == QLatin1String(kBarcodeCode128)) {
        b.valueListEnabled = true;
        b.picture = BarcodePicture::Code128Sample;
        b.visible = true;
        b.width = 1200;
        b.height = 300;
    } else if (type == QLatin1String(kBarcodeQr)) {
        b.valueListEnabled = true;
        b.visible = true;
        b.picture = BarcodePicture::QrSample;
        b.width = 500;
        b.height = 500;
    } else {
        b.visible = false;
        b.valueListEnabled = false;
    }
    // For every accepted type, including the disabled one, which keeps its size and picture, a box
    // whose top is beyond 3000 (for example 3050) moves to (100, 100).
    if (b.top > 3000) {
        b.top = 100;
        b.left = 100;
    }
    return true;
}

void CardLayout::applyBarcodeSample(int which)
{
    BarcodeBox& b = barcode(which);
    // Puts back the sample picture for the current type, replacing a Code 128 preview; other types
    // keep their picture.
    if (b.type == QLatin1String(kBarcodeCode128))
        b.picture = BarcodePicture::Code128Sample;
    else if (b.type == QLatin1String(kBarcodeQr))
        b.picture = BarcodePicture::QrSample;
}

void CardLayout::refillBarcodeValueList(int which)
{
    BarcodeBox& b = barcode(which);
    // The list starts as the ten field captions with nothing chosen. Then the first caption is
    // chosen, then the saved value, whose default is the current choice. A missing setting, or one
    // naming no caption, leaves the first caption chosen; with "ID" saved as caption 1, index 1 is
    // chosen.
    b.valueItems = fieldCaptions();
    b.valueIndex = -1;
    chooseBarcodeValue(which, text3_[0]);
    chooseBarcodeValue(which, readSetting(QString::fromLatin1(barcodeValueKey(which)), b.valueText()));
}

bool CardLayout::chooseBarcodeValue(int which, const QString& caption)
{
    BarcodeBox& b = barcode(which);
    // indexOf takes the first match, so duplicate captions resolve to the earliest row; with no
    // match the choice stays unchanged.
    const int i = b.valueItems.indexOf(caption);
    if (i < 0)
        return false;
    b.valueIndex = i;
    return true;
}

// ---- Paper ---------------------------------------------------------------------

bool CardLayout::setPaperType(const QString& type)
{
    // An unknown paper type changes nothing and returns false.
    const int i = paperTypes().indexOf(type);
    if (i < 0)
        return false;
    paperType_ = type;
    // Indexed in paperTypes order: "A4 HVS" gives 1.2, "A4 PVC" 1.7 and "ID Card CR80i" 0, while
    // the right margin is always 0. Margins stay text, and marginCm reads them.
    static const char* const left[] = {"1.2", "1.7", "0"};
    marginLeft_ = QString::fromLatin1(left[i]);
    marginRight_ = QStringLiteral("0");
    return true;
}

} // namespace lumadex
