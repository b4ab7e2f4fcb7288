#include "tools/StarterLayout.h"

#include "layout/LayoutWriters.h"

namespace lumadex {

namespace {

// The card's faces: Arial (Liberation Sans, its metric twin, on Linux) for
// the school's texts, the card's title and the school's name in navy; Arial
// Narrow (Liberation Sans Narrow) for the student's rows, so that a value
// typed in capitals fits its one line. The rest is black.
const QString kFace = QStringLiteral("Arial");
const QString kRowFace = QStringLiteral("Arial Narrow");
constexpr qint32 kBlack = 0;
constexpr qint32 kNavy = 0x623416; // stored as 0x00BBGGRR

// The front, top to bottom (twips on the card strip; every element ends at
// least 100 twips inside the CR80 card's 4870 x 3050 front, and between the
// bands of the default front picture on every paper):
//
//   y  100 -  690  logo 1 | three lines of school texts | logo 2
//   y  740 - 1870  photo  | eight rows: caption ": " value (printed 745 - 1900)
//   y 1905 - 2905  QR code (barcode 2) under the photo, below the last row
//   y 2260 - 2810                 Code 128 (barcode 1) under the rows
//
// Columns: photo and QR code 100 - 1100, captions from 1130, the colon 60
// twips left of the values, values 1950 - 4770, logo 2 4200 - 4760.
//
// A school may switch either barcode to another type in the designer, which
// gives its box the size of that type at the same top left corner: 1200 x
// 300 twips for Code 128, 500 x 500 for a QR code. Barcode 2 then reaches 200
// twips right of the captions' left edge, so it stands below every row, and
// barcode 1 stays clear of barcode 2's Code 128 box (y 1905 - 2205); no text
// lies under either box whatever its type.
constexpr float kLogoSize = 560;
constexpr float kLogoTop = 110;
constexpr float kLogo1Left = 100;
constexpr float kLogo2Left = 4200;
constexpr float kSchoolTextLeft = 760;
constexpr float kSchoolAddressSize = 6.5f;

// Rows print 35 twips below their place; a caption takes 136 twips, the
// class's caption 255 (its box keeps its size rather than fitting its
// text), so the class has the row before the last: its box ends at 1870,
// the last row's at 1896.
constexpr float kRowsTop = 710;
constexpr float kRowPitch = 145;
// The rows from the top: the fields' indexes (the class before the address).
constexpr int kRowFields[8] = {0, 1, 2, 3, 4, 5, 7, 6};
// The longest caption, "Tempat/Tgl Lahir", takes 733 twips in Arial Narrow 6
// points and ends 27 twips before the colons.
constexpr float kCaptionLeft = 1130;
constexpr float kValueLeft = 1950;
// Thirty of the widest capital ("W") take 2786 twips in Arial Narrow 6
// points, a name of thirty capitals ("MUHAMMAD WAHYU WIRAWAN MAHMUDI") about
// 1990; a line of them 136.
constexpr float kValueWidth = 2820;
constexpr float kValueHeight = 140;
constexpr float kRowFontSize = 6;

// The photo in 3:4, centred over the QR code, its top level with the first
// row's printed text.
constexpr float kPhotoLeft = 176;
constexpr float kPhotoTop = 740;
constexpr float kPhotoWidth = 848;
constexpr float kPhotoHeight = 1130;

// Barcode 2, a QR code: the box less 20 twips on each side, less a quiet
// zone of four modules on each side, leaves a symbol of 21 modules (version
// 1, up to 10 characters at the highest error correction) about 695 twips
// (12.3 mm) high, of 25 modules 727 twips.
constexpr float kQrLeft = 100;
constexpr float kQrTop = 1905;
constexpr float kQrSize = 1000;

// Barcode 1, a Code 128 under the rows: the symbol takes the box less 80
// twips on either side, with a quiet zone of ten modules on each side. A
// student number of ten characters in code set B is 145 modules, 165 with the
// quiet zones: 3440 / 165 = 20.8 twips (0.37 mm) a module; eight digits come
// to 0.6 mm.
constexpr float kCode128Left = kCaptionLeft;
constexpr float kCode128Top = 2260;
constexpr float kCode128Width = 3600;
constexpr float kCode128Height = 550;

// The names of the ten student fields as a school office uses them.
const char* const kFieldCaptions[10] = {"NIS",    "NISN",          "Nama",   "Tempat/Tgl Lahir", "Agama",
                                        "Jenis Kelamin", "Alamat", "Kelas", "Gol. Darah",       "No. Telepon"};

// The school texts: the card's title, and the school's name and address for
// the school to type over.
struct SchoolText {
    int index; // Label3 member
    const char* text;
    float top;
    float size;
    bool bold;
    qint32 color;
};
const SchoolText kSchoolTexts[] = {
    {0, "KARTU PELAJAR", 100, 8, true, kNavy},
    {1, "NAMA SEKOLAH", 300, 8, true, kNavy},
    {2, "Alamat sekolah", 510, kSchoolAddressSize, false, kBlack},
};

void styleText(CardLayout& layout, LabelId id, const QString& face, float size, bool bold, qint32 color = kBlack)
{
    FontStyle f;
    f.name = face;
    f.size = size;
    f.bold = bold;
    layout.setLabelFont(id, f);
    layout.setLabelColor(id, color);
}

void placePicture(CardLayout& layout, PictureId id, float left, float top, float width, float height)
{
    PictureElement& p = layout.picture(id);
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    layout.setPictureShown(id, true);
}

void placeBarcode(CardLayout& layout, int which, const char* type, float left, float top, float width,
                  float height)
{
    layout.setBarcodeType(which, QString::fromLatin1(type));
    BarcodeBox& b = layout.barcode(which);
    b.left = left;
    b.top = top;
    b.width = width;
    b.height = height;
    layout.applyBarcodeSample(which);
    layout.chooseBarcodeValue(which, layout.keyFieldCaption());
}

} // namespace

void applyStarterLayout(CardLayout& layout)
{
    // Field names; the extra fields' sample texts are their names too. The
    // back's last four texts start empty, as the other back texts do.
    for (int i = 0; i < 10; ++i)
        layout.setFieldCaption(i, QString::fromUtf8(kFieldCaptions[i]));
    layout.setFieldSample(8, layout.text3(8));
    layout.setFieldSample(9, layout.text3(9));
    for (int i = 8; i <= 11; ++i)
        layout.setText2(i, QString());

    // Header: the school texts between the two logos; the other free texts
    // start hidden.
    for (int i : {0, 1, 2, 3, 11, 12, 13, 14})
        layout.setLabelShown(frontText(i), false);
    for (const SchoolText& t : kSchoolTexts) {
        const LabelId id = frontText(t.index);
        layout.setText1(t.index, QString::fromUtf8(t.text));
        styleText(layout, id, kFace, t.size, t.bold, t.color);
        layout.moveLabel(id, kSchoolTextLeft, t.top);
        layout.setLabelShown(id, true);
    }
    placePicture(layout, PictureId::Logo, kLogo1Left, kLogoTop, kLogoSize, kLogoSize);
    placePicture(layout, PictureId::Logo2, kLogo2Left, kLogoTop, kLogoSize, kLogoSize);

    // The eight fields of the student table, one row each; the two extra
    // fields start hidden.
    for (int row = 0; row < 8; ++row) {
        const int i = kRowFields[row];
        const float top = kRowsTop + kRowPitch * float(row);
        styleText(layout, fieldCaption(i), kRowFace, kRowFontSize, false);
        layout.moveLabel(fieldCaption(i), kCaptionLeft, top);
        layout.setLabelShown(fieldCaption(i), true);
        styleText(layout, fieldValue(i), kRowFace, kRowFontSize, false);
        layout.moveLabel(fieldValue(i), kValueLeft, top);
        layout.setLabelWidth(fieldValue(i), kValueWidth);
        layout.setLabelHeight(fieldValue(i), kValueHeight);
        layout.setLabelAlignment(fieldValue(i), AlignLeft);
        layout.setLabelShown(fieldValue(i), true);
    }
    for (int i : {8, 9}) {
        layout.setLabelShown(fieldCaption(i), false);
        layout.setLabelShown(fieldValue(i), false);
    }

    placePicture(layout, PictureId::Photo, kPhotoLeft, kPhotoTop, kPhotoWidth, kPhotoHeight);
    layout.setPictureBorder(PictureId::Photo, true);
    // No room is kept for a signature, a stamp or the extra picture; the
    // designer shows them where the school wants them.
    for (PictureId id : {PictureId::Signature, PictureId::Stamp, PictureId::Extra})
        layout.setPictureShown(id, false);

    placeBarcode(layout, 1, kBarcodeCode128, kCode128Left, kCode128Top, kCode128Width, kCode128Height);
    placeBarcode(layout, 2, kBarcodeQr, kQrLeft, kQrTop, kQrSize, kQrSize);

    // A4 card stock with its usual margins.
    layout.setPaperType(QStringLiteral("A4 HVS"));

    // Every label as a load leaves it, so that the designer saves back what
    // is stored (a back text that fits its height measures its own text).
    layout.showTextBoxTexts();
}

void writeStarterTables(const CardLayout& starter, Connection& c)
{
    const bool written = saveUkuran(starter, c) && saveUkuran2(starter, c) && saveUkuran3(starter, c);
    const CaptionTablesSaved captions = saveCaptionTables(starter, c);
    if (!written || !captions.templete || !captions.templete2)
        throw DbError(QStringLiteral("the starter card's layout tables could not be written"));
}

} // namespace lumadex
