#pragma once
// The card band: one card per band, its front on the left and its back on the
// right, as the card report and the print-queue report both print it. The
// band owns the steps that put one card together from the live card layout,
// the settings and the student's values; the two reports differ only in where
// the values come from and in a few rules that Variant names, so every step
// lives here once.
//
// Geometry is in twips on the card strip, the same coordinates as the card
// layout: text labels land 35 twips lower than in the layout, pictures,
// barcode boxes and the extra fields' labels where they stand.

#include "cardreport/CardSettings.h"
#include "cardreport/PrintPictures.h"
#include "layout/CardLayout.h"
#include "platform/report/ReportControls.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace lumadex {

// The ten student fields of a card, in student-table order: 0 nis (the key),
// 1 nisn, 2 nama, 3 ttl, 4 agama, 5 kelamin, 6 alamat, 7 kelas, 8 textdata8,
// 9 textdata9. A field that could not be read is std::nullopt; a NULL column
// is the empty text.
struct StudentValues {
    std::array<std::optional<QString>, 10> fields;
    QString text(int i) const { return fields.at(size_t(i)).value_or(QString()); }
};
inline constexpr int kStudentFieldCount = 10;
// Column of student field i in tblanggota ("nis" ... "textdata9").
QString cardFieldColumn(int i);

// Report control names, as both reports name them.
namespace ctl {
inline const QString Front = QStringLiteral("front");
inline const QString Back = QStringLiteral("image1");
inline const QString Logo = QStringLiteral("logo");
inline const QString Logo2 = QStringLiteral("logo2");
inline const QString Signature = QStringLiteral("ttd");
inline const QString Stamp = QStringLiteral("Stempel");
inline const QString Extra = QStringLiteral("Image2");
inline const QString Photo = QStringLiteral("photo");
inline const QString Box1 = QStringLiteral("ImageBack");
inline const QString Qr1 = QStringLiteral("ImageBarcode");
inline const QString Code1 = QStringLiteral("Barcode1");
inline const QString Box2 = QStringLiteral("Imageback2");
inline const QString Qr2 = QStringLiteral("Imagebarcode2");
inline const QString Code2 = QStringLiteral("Barcode2");
inline const QString ExtraCaption8 = QStringLiteral("Label10_8");
inline const QString ExtraCaption9 = QStringLiteral("Label10_9");
inline const QString ExtraValue8 = QStringLiteral("Label9_8");
inline const QString ExtraValue9 = QStringLiteral("Label9_9");
inline const QString ExtraColon8 = QStringLiteral("Label37");
inline const QString ExtraColon9 = QStringLiteral("Label38");
// Front free text member 0..7 ("Label1".."Label4", "Label19".."Label22").
QString frontTextLabel(int member);
// Caption, value and colon label of student field 0..7.
QString captionLabel(int field);
QString valueLabel(int field);
QString colonLabel(int field);
// Back text 0..11 ("Label1x".."Label12x").
QString backTextLabel(int member);
} // namespace ctl

// Stored design of the band.
inline constexpr double kDesignBandHeight = 3285;
inline constexpr double kDesignBackgroundWidth = 5220;
inline constexpr double kDesignBackgroundHeight = 3150;
// Offset of a text label copied from the layout.
inline constexpr double kTextTopOffset = 35;

class CardBand {
public:
    // Where the two reports differ.
    enum class Variant {
        CardReport,  // the selection's report: front texts 1-4 reach the front's right edge,
                     // barcode 2 may encode all ten fields
        QueueReport, // the queue's report: its own stored places of logo 2, the stamp and
                     // barcode 2; front texts 1-4 twice the layout's width; barcodes encode
                     // fields 0-7; the back background is released after print
    };

    // Builds the band's controls with their stored design into `detail`.
    CardBand(report::Section& detail, Variant variant);
    CardBand(const CardBand&) = delete;
    CardBand& operator=(const CardBand&) = delete;

    Variant variant() const { return variant_; }
    report::Section& section() { return detail_; }
    const report::Section& section() const { return detail_; }

    // Puts every control and the band height back to the stored design, with
    // no picture, no barcode value and the design captions. Every print
    // starts here.
    void restoreDesign();

    // What a print works from. The objects must outlive the print.
    struct Context {
        const CardLayout* layout = nullptr;
        const CardSettings* settings = nullptr;
        PrintPictures* pictures = nullptr;
        const ExtraFieldsRow* extraFields = nullptr;
    };
    void setContext(const Context& c) { ctx_ = c; }
    const Context& context() const { return ctx_; }

    // The extra fields 8 and 9 from their own layout row, settings keys and
    // the layout's captions. Ends at its first step that cannot be done
    // (returns false then); what it set before stays.
    bool layoutExtraFields();

    // A card of the print whose shown barcode symbol could not be made (a
    // value Code 128 cannot hold, one too long for a QR symbol): the
    // student's number and name, and which barcodes (1, 2).
    struct UnmadeBarcode {
        QString number;
        QString name;
        QVector<int> barcodes;
    };

    // The student's part of a card: the ten values, both barcode values
    // (each cleared first: a card never shows another student's symbol) and
    // which photo the card shows. A shown barcode whose symbol cannot be made
    // from its value is left empty, so the card shows no symbol there, and
    // the card is noted in unmadeBarcodes(); an empty value makes no symbol
    // and is no failure. Returns whether every shown symbol was made.
    bool fillStudent(const StudentValues& values);
    // The cards of this print, in print order, whose barcodes could not be
    // made. Emptied when a print starts (restoreDesign()).
    const QVector<UnmadeBarcode>& unmadeBarcodes() const { return unmade_; }

    // The layout's part of the cards, the same for every card of a print,
    // in this order: barcode boxes, value alignments, front pictures, front
    // texts 1-4, captions and values of fields 0-6, front texts 5-8, caption
    // and value of field 7, back pictures, back texts, colons. Done once at
    // the start of a print, after the extra fields.
    void formatLayout();
    // The card's own photo (of the student fillStudent took), decoded at its
    // printed size; none when the card shows no photo.
    void showPhoto();

    // The size of the box a card shows its photo in, as the layout gives it;
    // std::nullopt when the card shows no photo (a hidden or empty box), so
    // that none is read.
    std::optional<QSizeF> photoBox() const;

    // Before a band is printed: the shared card pictures into their images.
    void loadCardPictures();
    // After a band is printed: the pictures the band lets go.
    void releaseCardPictures();
    // After a print: every picture (card pictures, photo) and the context, so
    // a band that lives on between prints holds nothing of the last one.
    void releasePrint();

    // Typed access to a control by name.
    report::Label& label(const QString& name) const { return detail_.label(name); }
    report::Image& image(const QString& name) const { return detail_.image(name); }
    report::Barcode& barcode(const QString& name) const { return detail_.barcode(name); }

private:
    enum class WidthRule { Same, Doubled, ToFrontEdge };
    void copyText(report::Label& to, const TextLabel& from, WidthRule width, bool withCaption) const;
    void copyValue(int field) const;
    void placePicture(report::Image& to, const PictureElement& from) const;
    void frameLogo(report::Image& logo) const;
    void placeBarcodeBox(int which) const;
    void showBarcode(int which) const;
    // Fills one barcode's value; the reason when its shown symbol cannot be made.
    std::optional<QString> fillBarcode(int which, const StudentValues& values) const;
    void frontPictures() const;
    void backPictures() const;
    void colonPass() const;

    report::Section& detail_;
    Variant variant_;
    Context ctx_;
    std::optional<QString> photoKey_; // the key field of the card being filled
    int cardsFilled_ = 0;              // cards filled since the print started
    QVector<UnmadeBarcode> unmade_;
};

} // namespace lumadex
