// Page settings, band flow and what each control puts on the page.
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace lumadex::report;

namespace {

// A report fed with `count` records of its own; each band's label shows the
// record number.
class CountingReport : public Report {
public:
    // Number of records fed before fetchData reports the end. With a count of n, the run lays out
    // n detail bands.
    int count = 0;
    // Counts the detailFormat calls, one for each band formatted.
    int formats = 0;
    explicit CountingReport(int n) : count(n)
    {
        // The label starts with no caption. detailFormat fills it for each band, and findOp and
        // bandsPerPage find it by the name No.
        detail().addLabel(QStringLiteral("No"), 0, 0, 1000, 300, QString());
    }
    // Data ends once currentRecord reaches count, so the bands carry record numbers 1 to count, as
    // the label text checks expect.
    void fetchData(bool& eof) override { eof = currentRecord() >= count; }
    void detailFormat() override
    {
        ++formats;
        // Runs before each band is placed, so each band's No label shows that band's record
        // number.
        detail().label(QStringLiteral("No")).setCaption(QString::number(currentRecord()));
    }
};

// Returns the first op on the page that matches both the control name and the kind, or nullptr
// when none does. Later ops of the same pair are never reached.
const DrawOp* findOp(const Page& p, const QString& control, DrawOp::Kind kind)
{
    for (const DrawOp& op : p.ops)
        if (op.control == control && op.kind == kind)
            return &op;
    return nullptr;
}

// Counts, page by page, the ops drawn by the control named No. In the tests that use it, that
// label is the only thing drawing, so the count equals the bands on each page.
QList<int> bandsPerPage(const Document& doc)
{
    QList<int> out;
    for (const Page& p : doc.pages) {
        int n = 0;
        for (const DrawOp& op : p.ops)
            n += op.control == QStringLiteral("No") ? 1 : 0;
        out << n;
    }
    return out;
}

TEST(PageSettingsTest, PaperSizesAndOrientation)
{
    PageSettings ps;
    ps.setPaperSize(PaperA4);
    // A4 in twips, at 1440 to the inch.
    EXPECT_EQ(ps.paperWidth(), 11906);
    EXPECT_EQ(ps.paperHeight(), 16838);
    EXPECT_EQ(ps.pageSize(), QSizeF(11906, 16838));
    // Landscape swaps width and height for a standard paper size.
    ps.setOrientation(Landscape);
    EXPECT_EQ(ps.pageSize(), QSizeF(16838, 11906));

    // A custom card wider than high stays so in either orientation.
    ps.setPaperSize(PaperCustom);
    ps.setPaperWidth(4870);
    ps.setPaperHeight(3060);
    EXPECT_EQ(ps.paperWidth(), 4870);
    EXPECT_EQ(ps.pageSize(), QSizeF(4870, 3060));
    ps.setOrientation(Portrait);
    // Portrait keeps the custom size as given too, so neither orientation swaps this custom card.
    EXPECT_EQ(ps.pageSize(), QSizeF(4870, 3060));

    // The custom size set earlier is ignored for a standard paper.
    ps.setPaperSize(PaperA4);
    EXPECT_EQ(ps.paperWidth(), 11906);
}

TEST(ReportLayoutTest, CardBandsFiveToAnA4Page)
{
    // Each case gives a record count and the bands expected on each page, in page order.
    struct Case {
        int records;
        QList<int> pages;
    } cases[] = {
        {1, {1}}, {5, {5}}, {6, {5, 1}}, {11, {5, 5, 1}}, {15, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        CountingReport r(c.records);
        r.pageSettings().setPaperSize(PaperA4);
        // The A4 height of 16838, less a top margin of 200 and no bottom margin, leaves 16638
        // twips. Five bands of 3285 take 16425 and fit, and a sixth would need 19710, so record
        // six starts page two.
        r.pageSettings().setTopMargin(200);
        r.pageSettings().setBottomMargin(0);
        r.pageSettings().setLeftMargin(567);
        r.pageSettings().setRightMargin(567);
        r.detail().setHeight(3285);
        DocumentPtr doc = r.run();
        EXPECT_EQ(bandsPerPage(*doc), c.pages);
        // Bands flow down from the top margin, 3285 twips apart.
        const Page& first = doc->pages.first();
        // Only the first page is checked. Each band draws just its label, so op i belongs to band
        // i.
        for (int i = 0; i < c.pages.first(); ++i) {
            const DrawOp& op = first.ops.at(i);
            EXPECT_DOUBLE_EQ(op.rect.top(), 200 + 3285.0 * i);
            EXPECT_DOUBLE_EQ(op.rect.left(), 567);
            // Text i + 1 shows that records are numbered from 1.
            EXPECT_EQ(op.text, QString::number(i + 1));
        }
    }
}

TEST(ReportLayoutTest, BandThatDoesNotFitStartsTheNextPage)
{
    CountingReport r(3);
    r.pageSettings().setPaperSize(PaperCustom);
    r.pageSettings().setPaperWidth(5000);
    // A 5000 by 5000 page with no top or bottom margin leaves exactly 5000 twips for bands.
    r.pageSettings().setPaperHeight(5000);
    r.pageSettings().setTopMargin(0);
    r.pageSettings().setBottomMargin(0);
    r.detail().setHeight(2500);           // exactly two bands fit
    // Two bands of 2500 end exactly at 5000, so a band that reaches the bottom edge still counts
    // as fitting.
    EXPECT_EQ(bandsPerPage(*r.run()), (QList<int>{2, 1}));
    r.detail().setHeight(2501);           // one twip more: one band a page
    EXPECT_EQ(bandsPerPage(*r.run()), (QList<int>{1, 1, 1}));
    r.detail().setHeight(9000);           // higher than the page: still one a page
    EXPECT_EQ(bandsPerPage(*r.run()), (QList<int>{1, 1, 1}));
}

TEST(ReportLayoutTest, CardPrinterPageOneCardEach)
{
    // Each of the three new-page flags on its own must give one card a page. Three bands giving
    // exactly three pages shows that NewPageBefore adds no blank page before the first band and
    // NewPageAfter none after the last.
    for (int np : {Section::NewPageBefore, Section::NewPageAfter, Section::NewPageBeforeAfter}) {
        SCOPED_TRACE(np);
        CountingReport r(3);
        PageSettings& ps = r.pageSettings();
        ps.setPaperSize(PaperCustom);
        ps.setPaperWidth(4870);
        ps.setPaperHeight(3060);
        ps.setLeftMargin(0);
        ps.setRightMargin(0);
        ps.setTopMargin(0);
        ps.setBottomMargin(0);
        // The card stays 4870 by 3060 in landscape, as the document size checks below confirm.
        ps.setOrientation(Landscape);
        // The print width equals the card width, which with zero side margins is the whole paper
        // width.
        r.setPrintWidth(4870);
        r.detail().setHeight(1000);       // three would fit; the flag forces one a page
        r.detail().setNewPage(np);
        DocumentPtr doc = r.run();
        EXPECT_EQ(bandsPerPage(*doc), (QList<int>{1, 1, 1}));
        EXPECT_EQ(doc->pageWidth, 4870);
        EXPECT_EQ(doc->pageHeight, 3060);
    }
}

TEST(ReportLayoutTest, BandIsClippedToThePrintWidth)
{
    CountingReport r(1);
    r.pageSettings().setLeftMargin(500);
    r.pageSettings().setRightMargin(700);
    r.detail().setHeight(1000);
    DocumentPtr doc = r.run();
    const DrawOp* op = findOp(doc->pages.first(), QStringLiteral("No"), DrawOp::Kind::Text);
    ASSERT_TRUE(op);
    // The top margin defaults to 1440 twips. The clip width is the A4 width less both margins:
    // 11906 - 500 - 700 = 10706.
    EXPECT_EQ(op->clip, QRectF(500, 1440, 11906 - 1200, 1000));
    // A print width of its own overrides the margin-derived width. The clip narrows to 4870 while
    // its left and top stay.
    r.setPrintWidth(4870);
    doc = r.run();
    op = findOp(doc->pages.first(), QStringLiteral("No"), DrawOp::Kind::Text);
    EXPECT_EQ(op->clip, QRectF(500, 1440, 4870, 1000));
}

TEST(ReportLayoutTest, ControlsWhollyOutsideThePrintableAreaAreLeftOut)
{
    class Card : public Report {
    public:
        QImage front{QSize(40, 30), QImage::Format_RGB32};
        QImage back{QSize(40, 30), QImage::Format_RGB32};
        Card()
        {
            front.fill(Qt::blue);
            back.fill(Qt::yellow);
            pageSettings().setPaperSize(PaperCustom);
            pageSettings().setPaperWidth(4870);
            pageSettings().setPaperHeight(3060);
            // A list of pointers to members sets all four margins to zero in one loop.
            for (auto set : {&PageSettings::setLeftMargin, &PageSettings::setRightMargin, &PageSettings::setTopMargin,
                             &PageSettings::setBottomMargin})
                (pageSettings().*set)(0);
            setPrintWidth(4870);
            // The band height equals the card height, so Below, starting at 3100, lies wholly
            // under the band.
            detail().setHeight(3060);
            detail().addImage(QStringLiteral("Front"), 0, 0, 4870, 3050).setPicture(front);
            // Across spans 4000 to 6000 and crosses the 4870 print edge. Back starts at 5940,
            // BackCode at 6047 and BackText at 6750, all right of that edge.
            detail().addImage(QStringLiteral("Across"), 4000, 100, 2000, 500).setPicture(front);
            detail().addImage(QStringLiteral("Back"), 5940, 0, 5220, 3150).setPicture(back);
            detail().addImage(QStringLiteral("Below"), 100, 3100, 500, 500).setPicture(back);
            detail().addLabel(QStringLiteral("BackText"), 6750, 90, 1170, 270, QStringLiteral("Alamat"));
            // EdgeText starts exactly on the 4870 edge, so a control that only touches the edge
            // counts as wholly outside.
            detail().addLabel(QStringLiteral("EdgeText"), 4870, 90, 1170, 270, QStringLiteral("Tepi"));
            detail().addBarcode(QStringLiteral("BackCode"), 6047, 2362, 1984, 284).setText(QStringLiteral("12"));
        }
        void fetchData(bool& eof) override { eof = currentRecord() >= 1; }
    } r;
    DocumentPtr doc = r.run();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page& p = doc->pages.first();
    EXPECT_TRUE(findOp(p, QStringLiteral("Front"), DrawOp::Kind::Image));
    EXPECT_TRUE(findOp(p, QStringLiteral("Across"), DrawOp::Kind::Image)); // partly inside: drawn, clipped
    // Every op is checked, whatever its kind, so no text, image or bars of the left-out controls
    // reach the page.
    for (const char* name : {"Back", "Below", "BackText", "EdgeText", "BackCode"})
        for (const DrawOp& op : p.ops)
            EXPECT_NE(op.control, QLatin1String(name));
    // The back picture is not in the document at all.
    EXPECT_EQ(doc->distinctImages(), 1);

    // Without a print width of its own the band reaches the paper's width
    // less the margins, and the back comes in.
    r.pageSettings().setPaperWidth(16000);
    // A zero print width falls back to the paper width less the zero margins, 16000. That is wide
    // enough for Back (5940 to 11160) and BackCode.
    r.setPrintWidth(0);
    doc = r.run();
    EXPECT_TRUE(findOp(doc->pages.first(), QStringLiteral("Back"), DrawOp::Kind::Image));
    EXPECT_TRUE(findOp(doc->pages.first(), QStringLiteral("BackCode"), DrawOp::Kind::Bars));
    // Back's yellow picture now joins the blue one. Across shares Front's picture, so the count is
    // two.
    EXPECT_EQ(doc->distinctImages(), 2);
}

TEST(ReportLayoutTest, ControlsDrawWhatTheyHold)
{
    class OneBand : public Report {
    public:
        OneBand()
        {
            pageSettings().setLeftMargin(0);
            pageSettings().setTopMargin(0);
            // Zero left and top margins make each op rectangle equal its control's position in the
            // band.
            detail().setHeight(3000);
            Label& l = detail().addLabel(QStringLiteral("L"), 100, 200, 1500, 300, QStringLiteral("Nama"));
            l.font().name = QStringLiteral("Times New Roman");
            l.font().size = 12;
            l.font().bold = true;
            l.setForeColor(0x0000FF); // red in BBGGRR
            // The stored alignment 2 comes out as AlignCenter on the text op.
            l.setAlignment(2);
            l.setBackStyle(Opaque);
            // A value with the high bit set is read as a system colour. vbColor maps this one to
            // white, which is the fill checked below.
            l.setBackColor(0x80000005);
            l.setBorderStyle(SolidBorder);
            Image& img = detail().addImage(QStringLiteral("Logo"), 10, 20, 720, 720);
            QImage pic(50, 50, QImage::Format_RGB32);
            pic.fill(Qt::green);
            img.setPicture(pic);
            img.setBorderStyle(SolidBorder);
            // 255 is 0x0000FF, which is red in BBGGRR order.
            img.setBorderColor(255);
            detail().addLabel(QStringLiteral("Hidden"), 0, 0, 100, 100, QStringLiteral("x")).setVisible(false);
            // Zero width, negative height, no picture, empty barcode text and negative barcode
            // width each must draw nothing, like the hidden label.
            detail().addLabel(QStringLiteral("Zero"), 0, 0, 0, 100, QStringLiteral("x"));
            detail().addLabel(QStringLiteral("Negative"), 0, 0, 100, -5, QStringLiteral("x"));
            detail().addImage(QStringLiteral("NoPicture"), 0, 0, 100, 100);
            detail().addBarcode(QStringLiteral("Empty"), 0, 0, 2000, 300).setBackStyle(Transparent);
            detail().addBarcode(QStringLiteral("NegBar"), 0, 0, -10, 300).setText(QStringLiteral("1"));
        }
        void fetchData(bool& eof) override { eof = currentRecord() >= 1; }
    } r;
    DocumentPtr doc = r.run();
    const Page& p = doc->pages.first();

    const DrawOp* text = findOp(p, QStringLiteral("L"), DrawOp::Kind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rect, QRectF(100, 200, 1500, 300));
    EXPECT_EQ(text->text, QStringLiteral("Nama"));
    EXPECT_EQ(text->font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(text->font.size, 12);
    EXPECT_TRUE(text->font.bold);
    EXPECT_EQ(text->color, QColor(255, 0, 0));
    EXPECT_EQ(text->alignment, AlignCenter);
    // An opaque back style and a solid border give the label two rectangles: one filled white from
    // the system colour, and one outlined in black.
    int labelRects = 0;
    for (const DrawOp& op : p.ops)
        if (op.control == QStringLiteral("L") && op.kind == DrawOp::Kind::Rect) {
            ++labelRects;
            if (op.fill.isValid())
                EXPECT_EQ(op.fill, QColor(Qt::white));
            else
                EXPECT_EQ(op.line, QColor(Qt::black));
        }
    EXPECT_EQ(labelRects, 2);

    const DrawOp* image = findOp(p, QStringLiteral("Logo"), DrawOp::Kind::Image);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->target, QRectF(10, 20, 720, 720));
    const DrawOp* frame = findOp(p, QStringLiteral("Logo"), DrawOp::Kind::Rect);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->line, QColor(Qt::red));

    // This loop looks only for Text ops of these names. The loop below allows no Bars op at all,
    // which covers Empty and NegBar, since L and Logo draw no bars.
    for (const char* name : {"Hidden", "Zero", "Negative", "NoPicture", "Empty", "NegBar"})
        EXPECT_EQ(findOp(p, QLatin1String(name), DrawOp::Kind::Text), nullptr) << name;
    for (const DrawOp& op : p.ops)
        EXPECT_NE(op.kind, DrawOp::Kind::Bars) << op.control.toStdString();

    // Rendering every op at a small size must not fail either.
    EXPECT_FALSE(doc->pageImage(0, 30).isNull());
}

TEST(ReportLayoutTest, PicturesAreScaledToPrintSizeAndShared)
{
    class Photos : public Report {
    public:
        // The same QImage goes to Back on every band, so its cacheKey never changes.
        QImage shared{QSize(2000, 1200), QImage::Format_RGB32};
        Photos()
        {
            shared.fill(Qt::blue);
            detail().setHeight(1500);
            detail().addImage(QStringLiteral("Back"), 0, 0, 1440, 720);          // 300 x 150 px at 300 dpi
            detail().addImage(QStringLiteral("Photo"), 0, 0, 720, 1440);
            // Zoom keeps the picture's aspect inside the box, while the plain images stretch to
            // fill theirs.
            detail().addImage(QStringLiteral("Zoomed"), 0, 0, 1440, 1440).setSizeMode(SizeMode::Zoom);
            detail().addImage(QStringLiteral("Small"), 0, 0, 1440, 1440);
            // Clip draws the picture at its own size, cut at the 100-twip box.
            detail().addImage(QStringLiteral("Clipped"), 0, 0, 100, 100).setSizeMode(SizeMode::Clip);
        }
        // Four bands, each setting fresh pictures in detailFormat.
        void fetchData(bool& eof) override { eof = currentRecord() >= 4; }
        void detailFormat() override
        {
            detail().image(QStringLiteral("Back")).setPicture(shared);
            // A new photo every band, loaded anew (its own cacheKey).
            QImage photo(600, 800, QImage::Format_RGB32);
            // The red channel is 40, 80, 120 and 160 across the four records, so each photo
            // differs in content.
            photo.fill(QColor(currentRecord() * 40, 0, 0));
            detail().image(QStringLiteral("Photo")).setPicture(photo);
            detail().image(QStringLiteral("Zoomed")).setPicture(photo);
            // The same small picture loaded anew every band: equal content.
            QImage small(20, 20, QImage::Format_RGB32);
            small.fill(Qt::yellow);
            detail().image(QStringLiteral("Small")).setPicture(small);
            detail().image(QStringLiteral("Clipped")).setPicture(small);
        }
    } r;
    DocumentPtr doc = r.run();
    QSet<qint64> back, small;
    for (const Page& p : doc->pages)
        for (const DrawOp& op : p.ops) {
            if (op.kind != DrawOp::Kind::Image)
                continue;
            if (op.control == QStringLiteral("Back")) {
                // 1440 by 720 twips is 1 by 0.5 inch, which at 300 dpi is 300 by 150 pixels, down
                // from 2000 by 1200.
                EXPECT_EQ(op.image.size(), QSize(300, 150));
                back.insert(op.image.cacheKey());
            } else if (op.control == QStringLiteral("Photo")) {
                // 720 by 1440 twips at 300 dpi is 150 by 300 pixels, so the 600 by 800 photo is
                // stretched, not kept at 3:4.
                EXPECT_EQ(op.image.size(), QSize(150, 300));
            } else if (op.control == QStringLiteral("Zoomed")) {
                // 3:4 picture fitted into a square, centred, scaled to 225 x 300 px.
                EXPECT_EQ(op.target, QRectF(op.rect.left() + 180, op.rect.top(), 1080, 1440));
                // Height is the limit: a 1440-twip height gives a width of 1440 * 600 / 800 =
                // 1080, leaving (1440 - 1080) / 2 = 180 each side. 1080 and 1440 twips at 300 dpi
                // are 225 and 300 pixels.
                EXPECT_EQ(op.image.size(), QSize(225, 300));
            } else if (op.control == QStringLiteral("Small") || op.control == QStringLiteral("Clipped")) {
                EXPECT_EQ(op.image.size(), QSize(20, 20)); // never enlarged
                // Small and Clipped both insert here. A single key for both means a picture of
                // equal content, loaded anew, is stored once across bands and controls.
                small.insert(op.image.cacheKey());
                if (op.control == QStringLiteral("Clipped")) { // 20 px at 96 dpi, cut at the box
                    // 20 pixels at 96 dpi is 20 / 96 inch, and times 1440 that is 300 twips, wider
                    // than the 100-twip box that bounds the op.
                    EXPECT_NEAR(op.target.width(), 300, 0.5);
                    EXPECT_EQ(op.rect.size(), QSizeF(100, 100));
                }
            }
        }
    EXPECT_EQ(back.size(), 1);
    EXPECT_EQ(small.size(), 1);
    // One background, one small picture, 4 photos x (stretched + zoomed).
    EXPECT_EQ(doc->distinctImages(), 1 + 1 + 4 * 2);
}

TEST(ReportLayoutTest, BandsKeepOneCopyOfWhatTheyDrawAlike)
{
    // Three hundred bands: a number, a caption, a logo and a barcode each.
    class Cards : public Report {
    public:
        Cards()
        {
            detail().setHeight(3000);
            detail().addLabel(QStringLiteral("No"), 0, 0, 1000, 300, QString());
            detail().addLabel(QStringLiteral("Caption"), 0, 300, 1000, 300, QStringLiteral("Nama"));
            QImage logo(40, 40, QImage::Format_RGB32);
            logo.fill(Qt::blue);
            detail().addImage(QStringLiteral("Logo"), 1000, 0, 600, 600).setPicture(logo);
            detail().addBarcode(QStringLiteral("Code"), 2000, 0, 3000, 600);
        }
        void fetchData(bool& eof) override { eof = currentRecord() >= 300; }
        void detailFormat() override
        {
            // currentRecord runs from 1 to 300, matching the counter in the read-back loop below.
            const QString n = QString::number(currentRecord());
            detail().label(QStringLiteral("No")).setCaption(n);
            detail().barcode(QStringLiteral("Code")).setText(QStringLiteral("S") + n);
        }
    } r;
    const DocumentPtr doc = r.run();
    // Five bands of 3000 would need 15000 twips below the 1440 top margin. Four fit, and 300 / 4 =
    // 75 pages.
    ASSERT_EQ(doc->pageCount(), 75); // four bands to a page between the margins
    // One form per thing a band draws (the barcode's white box and its
    // bars), one copy of the logo.
    EXPECT_EQ(doc->pages.distinctOps(), 5);
    // The logo is set once in the constructor and is held as one picture for all 300 bands.
    EXPECT_EQ(doc->pages.pictureCount(), 1);
    // Every band reads back with its own values, where it stands.
    int record = 0;
    for (const Page& p : doc->pages) {
        for (const DrawOp& op : p.ops) {
            if (op.control == QStringLiteral("No")) {
                ++record;
                EXPECT_EQ(op.text, QString::number(record));
                // The band's slot on its page is (record - 1) % 4, with slots 3000 twips apart
                // from the 1440 top margin. Record 6 is second on page two, at 4440.
                EXPECT_EQ(op.rect.top(), 1440 + ((record - 1) % 4) * 3000.0);
            } else if (op.kind == DrawOp::Kind::Bars) {
                // Each band's No label comes before its barcode's bars, so record already holds
                // this band's number when its Bars op is met.
                EXPECT_EQ(op.text, QStringLiteral("S%1").arg(record));
                EXPECT_FALSE(op.bars.isEmpty());
                // The first bar lies inside the control's rectangle.
                EXPECT_TRUE(op.rect.contains(op.bars.first()));
            }
        }
    }
    EXPECT_EQ(record, 300);
}

TEST(ReportColorTest, StoredColours)
{
    struct Case {
        quint32 value;
        QColor color;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
        {0x00123456, QColor(0x56, 0x34, 0x12)},
        {0x80000008, QColor(0, 0, 0)},        // window text
        {0x80000005, QColor(255, 255, 255)},  // window background
        {0x8000000F, QColor(240, 240, 240)},  // button face
        {0x800000FF, QColor(0, 0, 0)},        // unknown system colour
    };
    for (const Case& c : cases) {
        // vbColor reads 0x00BBGGRR, so 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
        EXPECT_EQ(vbColor(c.value), c.color) << std::hex << c.value;
        // Only plain RGB values below 0x01000000 round-trip. System colour values map one way to a
        // fixed colour.
        if (c.value < 0x01000000) {
            EXPECT_EQ(toVbColor(c.color), c.value);
        }
    }
}

TEST(ReportControlsTest, ControlsByNameWithoutCase)
{
    Section s(QStringLiteral("Detail"));
    s.addLabel(QStringLiteral("Label12"), 1, 2, 3, 4, QStringLiteral("c"));
    s.addImage(QStringLiteral("ImageBarcode"), 0, 0, 1, 1);
    s.addBarcode(QStringLiteral("Barcode1"), 0, 0, 1, 1);
    // Lookups ignore case, so LABEL12 finds Label12.
    EXPECT_EQ(s.label(QStringLiteral("LABEL12")).caption(), QStringLiteral("c"));
    EXPECT_EQ(s.find(QStringLiteral("imagebarcode"))->kind(), ControlKind::Image);
    EXPECT_EQ(s.find(QStringLiteral("nothing")), nullptr);
    // Typed accessors throw when the control is of another kind or is missing, where find returns
    // nullptr instead.
    EXPECT_THROW(s.image(QStringLiteral("Label12")), ReportError);
    EXPECT_THROW(s.barcode(QStringLiteral("nothing")), ReportError);
    // A name that differs only in case counts as a duplicate and is refused, which leaves the
    // count at three.
    EXPECT_THROW(s.addLabel(QStringLiteral("label12"), 0, 0, 1, 1, QString()), ReportError);
    EXPECT_EQ(s.controlCount(), 3);
    // controlAt follows the order in which controls were added.
    EXPECT_EQ(s.controlAt(2).name(), QStringLiteral("Barcode1"));

    // The font is changed in place; alignment keeps any stored value.
    Label& l = s.label(QStringLiteral("Label12"));
    // label() returns a reference, so a change through font() alters the stored control, as the
    // second lookup shows.
    l.font().italic = true;
    l.setAlignment(7);
    EXPECT_TRUE(s.label(QStringLiteral("Label12")).font().italic);
    EXPECT_EQ(l.alignment(), 7);
}

} // namespace

namespace {

TEST(ReportControlsTest, BarcodeQuietZoneInsideTheControl)
{
    class Codes : public Report {
    public:
        Codes()
        {
            pageSettings().setLeftMargin(0);
            pageSettings().setTopMargin(0);
            detail().setHeight(3000);
            auto& c = detail().addBarcode(QStringLiteral("C"), 0, 0, 3000, 500);
            c.setText(QStringLiteral("12/A/2024"));
            // Ten quiet modules on each side are taken from inside the 3000-twip box, not added
            // outside it.
            c.setQuietModules(10);
            auto& plain = detail().addBarcode(QStringLiteral("P"), 0, 600, 3000, 500);
            plain.setText(QStringLiteral("12/A/2024"));
            auto& q = detail().addBarcode(QStringLiteral("Q"), 0, 1200, 1000, 1000);
            q.setStyle(BarcodeStyle::QRCode);
            q.setText(QStringLiteral("x")); // 21 modules
            q.setQuietModules(4);
        }
        void fetchData(bool& eof) override { eof = currentRecord() >= 1; }
    } r;
    const Page& p = r.run()->pages.first();
    const DrawOp* c = findOp(p, QStringLiteral("C"), DrawOp::Kind::Bars);
    const DrawOp* plain = findOp(p, QStringLiteral("P"), DrawOp::Kind::Bars);
    const DrawOp* q = findOp(p, QStringLiteral("Q"), DrawOp::Kind::Bars);
    ASSERT_TRUE(c && plain && q);
    // Without quiet modules the bars fill the control exactly.
    EXPECT_EQ(plain->rect, QRectF(0, 600, 3000, 500));
    // Centred, narrower by 20 modules of the symbol's width.
    EXPECT_NEAR(c->rect.center().x(), 1500, 0.01);
    EXPECT_LT(c->rect.width(), 3000);
    // If the symbol has M modules, the bars take 3000 * M / (M + 20), so 3000 - width = 3000 * 20
    // / (M + 20). Solving for M gives this expression.
    const double modules = 3000 / (3000 - c->rect.width()) * 20 - 20;
    EXPECT_GT(modules, 60);
    // QR: 21 modules plus 4 on each side inside 1000 twips.
    EXPECT_NEAR(q->rect.width(), 1000.0 * 21 / 29, 0.5);
    // The square symbol is also centred vertically in its 1000-twip box: 1200 + 500 = 1700.
    EXPECT_NEAR(q->rect.center().y(), 1700, 0.01);
}

} // namespace
