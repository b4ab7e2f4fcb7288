#pragma once
// The card layout in memory: every element of the card with its values, the
// designer's text boxes, the paper and barcode settings. Plain values, no
// widgets: the designer window shows and edits it, the card reports read it.
//
// The rules that tie the elements together (a caption box passes its text to
// its label, a show box shows or hides its element, a paper type sets the
// margins, a barcode type sizes and shows its box, the barcode value lists
// follow the field captions) are the operations of this class: the load and
// the designer both call them, so each rule lives here once.

#include "layout/CardElements.h"
#include "layout/LabelNumbering.h"
#include "layout/TextMeasure.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace lumadex {

// The paper types, as the paper list holds them.
const QStringList& paperTypes();        // "A4 HVS", "A4 PVC", "ID Card CR80i"
const QStringList& barcodeTypes();      // "Desable", "Code 128", "QR Code"

// A margin text read as centimetres: the number at the start of the text,
// blanks ignored, a point or a comma as the decimal separator; an empty text
// or one without a number counts as 0 ("1.2.5" reads 1.2, "1 5" reads 15).
double marginCm(const QString& text);
// A margin in twips (centimetres x 567).
inline double marginTwips(const QString& text) { return marginCm(text) * kTwipsPerCm; }

// Colour for display of a stored colour value: 0x00BBGGRR as that colour, a
// system colour 0x800000nn through the palette's matching role.
QColor displayColor(qint32 stored, const QPalette& palette = QPalette());

// Reads a key of section "Form12"; the default is the current value as text.
// The layout uses readIni unless a test or benchmark installs another reader.
using CardSettingReader = std::function<QString(const QString& key, const QString& def)>;

class CardLayout {
public:
    // A layout in its design state. With a measure, labels that size
    // themselves do so at every change; without one their sizes stay.
    explicit CardLayout(const TextMeasure* measure = nullptr);

    const TextMeasure* measure() const { return measure_; }
    void setMeasure(const TextMeasure* m) { measure_ = m; }
    // Where the value lists read their stored choices (default: readIni "Form12").
    void setSettingReader(CardSettingReader r) { reader_ = std::move(r); }
    QString readSetting(const QString& key, const QString& def) const;

    // ---- Text labels -------------------------------------------------
    TextLabel& label(LabelId id);             // throws std::out_of_range for a member that does not exist
    const TextLabel& label(LabelId id) const;
    TextLabel* labelByNumber(const QString& number); // "1".."36", "10_8"...; nullptr when unknown
    const TextLabel* labelByNumber(const QString& number) const;

    // Show box of a label: shows or hides it. For a field caption the value
    // label of the same field takes its sample text again, with ": " in front
    // while the caption is shown. Nothing happens when the value is the same.
    void setLabelShown(LabelId id, bool shown);
    // Font and caption changes; a label that sizes itself refits.
    void setLabelFont(LabelId id, const FontStyle& font);
    void setLabelBold(LabelId id, bool on);
    void setLabelItalic(LabelId id, bool on);
    void setLabelUnderline(LabelId id, bool on);
    void setLabelFontName(LabelId id, const QString& name);
    void setLabelFontSize(LabelId id, float points);
    void setLabelColor(LabelId id, qint32 stored);
    void setLabelCaption(LabelId id, const QString& caption);
    void moveLabel(LabelId id, float left, float top);
    // Width: a fixed label keeps it; a label that fits its height refits at
    // the new width; a one-line label takes it until its next refit.
    void setLabelWidth(LabelId id, float width);
    void setLabelHeight(LabelId id, float height);
    void setLabelAlignment(LabelId id, int alignment); // 0..2, other values ignored
    void refit(LabelId id);

    // ---- The designer's text boxes ----------------------------------
    // Text of a box; every setter cuts the text to the box's limit and
    // carries it on to the card (as typing into the box does):
    //  Text1(i): front free text i; for i = 0 also the barcode 1 preview
    //    of the key field's caption, when Code 128 can encode it;
    //  Text2(i): back text i;
    //  Text3(i): field caption i, its sample box Text4(i), both value lists;
    //  Text4(i): value label i, ": " in front while caption i is shown.
    QString text(TextBoxId box) const;
    void setText(TextBoxId box, const QString& text);
    QString text1(int i) const { return text({TextBoxKind::Text1, i}); }
    QString text2(int i) const { return text({TextBoxKind::Text2, i}); }
    QString text3(int i) const { return text({TextBoxKind::Text3, i}); }
    QString text4(int i) const { return text({TextBoxKind::Text4, i}); }
    void setText1(int i, const QString& t) { setText({TextBoxKind::Text1, i}, t); }
    void setText2(int i, const QString& t) { setText({TextBoxKind::Text2, i}, t); }
    void setFieldCaption(int i, const QString& t) { setText({TextBoxKind::Text3, i}, t); }
    void setFieldSample(int i, const QString& t) { setText({TextBoxKind::Text4, i}, t); }

    // Every front free text, field caption and back text takes its text
    // box's text once more, each refitting by its sizing rule: the last step
    // of a load, after which the labels stand as the designer shows them.
    void showTextBoxTexts();

    // The key field's display name (caption box 0), e.g. for "By " + it.
    QString keyFieldCaption() const { return text3(0); }
    // The ten field captions in student-table order.
    QStringList fieldCaptions() const;

    // ---- Pictures ------------------------------------------------------
    PictureElement& picture(PictureId id) { return pictures_[static_cast<int>(id)]; }
    const PictureElement& picture(PictureId id) const { return pictures_[static_cast<int>(id)]; }
    void setPictureShown(PictureId id, bool shown);
    void setPictureBorder(PictureId id, bool border); // photo frame and extra picture
    Background& frontBackground() { return front_; }
    const Background& frontBackground() const { return front_; }
    Background& backBackground() { return back_; }
    const Background& backBackground() const { return back_; }

    // ---- Barcodes (which = 1 or 2) -------------------------------------
    BarcodeBox& barcode(int which);
    const BarcodeBox& barcode(int which) const;
    // Chooses a type from the list. "Code 128": value list on, box shown with
    // the linear sample at 1200 x 300; "QR Code": value list on, box shown
    // with the QR sample at 500 x 500; "Desable": box hidden, value list off,
    // picture and size kept. Then a box whose top is below 3000 moves to
    // (100, 100). Another text changes nothing and gives false.
    bool setBarcodeType(int which, const QString& type);
    // Puts the sample picture of the box's type into it (nothing for "Desable").
    void applyBarcodeSample(int which);
    // Fills a value list with the ten field captions, chooses the first
    // caption, then the stored choice (key cmbnilaibarcode / cmbnilaibarcode2)
    // when it equals one of them.
    void refillBarcodeValueList(int which);
    void refillBarcodeValueLists() { refillBarcodeValueList(1); refillBarcodeValueList(2); }
    // Chooses the first item equal to the text; false (choice kept) when none is.
    bool chooseBarcodeValue(int which, const QString& caption);

    // ---- Paper and margins -------------------------------------------
    QString paperType() const { return paperType_; }
    // Chooses a paper type and puts its margins: "A4 HVS" 1.2 and 0, "A4 PVC"
    // 1.7 and 0, "ID Card CR80i" 0 and 0 (always with a decimal point). Any
    // other text changes nothing and gives false.
    bool setPaperType(const QString& type);
    QString marginLeft() const { return marginLeft_; }
    QString marginRight() const { return marginRight_; }
    void setMarginLeft(const QString& cm) { marginLeft_ = cm; }
    void setMarginRight(const QString& cm) { marginRight_ = cm; }

private:
    TextLabel* find(LabelId id);
    void refitLabel(TextLabel& l);
    // Sets one part of a label's font, then refits the label.
    template <typename T>
    void setFontPart(LabelId id, T FontStyle::*part, const T& value);
    void updateValueLabelText(int i);
    QString& box(TextBoxId id);

    const TextMeasure* measure_ = nullptr;
    CardSettingReader reader_;

    std::array<TextLabel, 15> frontTexts_; // 4..10 unused
    std::array<TextLabel, 10> fieldCaptions_;
    std::array<TextLabel, 10> fieldValues_;
    std::array<TextLabel, 12> backTexts_;

    std::array<QString, 15> text1_;
    std::array<QString, 12> text2_;
    std::array<QString, 10> text3_;
    std::array<QString, 10> text4_;

    std::array<PictureElement, kPictureCount> pictures_;
    Background front_;
    Background back_;
    BarcodeBox barcode1_;
    BarcodeBox barcode2_;

    QString paperType_;
    QString marginLeft_;
    QString marginRight_;
};

} // namespace lumadex
