// What the document looks like once written: text positions in the PDF,
// barcodes that scan, and pictures stored once.
#include "platform/report/Barcodes.h"
#include "platform/report/Report.h"
#include "tests/platform/report/PdfTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lumadex::report;
using namespace lumadex::test;

namespace {

// One band, no margins: what the test puts on it.
class OneBand : public Report {
public:
    // Records fed before the end of data. Zero gives a run with no bands.
    int bands = 1;
    // An optional hook run as each band is formatted, so a test can change controls for each
    // record.
    std::function<void(Report&)> onFormat;
    OneBand()
    {
        PageSettings& ps = pageSettings();
        ps.setLeftMargin(0);
        ps.setRightMargin(0);
        ps.setTopMargin(0);
        ps.setBottomMargin(0);
        // The band is as tall as A4 paper with no margins, so with the defaults each band fills a
        // page of its own.
        detail().setHeight(16838);
    }
    void fetchData(bool& eof) override { eof = currentRecord() >= bands; }
    void detailFormat() override
    {
        if (onFormat)
            onFormat(*this);
    }
};

class ReportPdfTest : public ::testing::Test {
protected:
    // The directory is removed with its files when the test ends. Every file goes inside it, so
    // the directory listings below see only this test's files.
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ReportPdfTest, LabelTextStandsWhereItsControlIs)
{
    // Word boxes come from pdftotext through wordsOf. Without the tool the test is skipped, not
    // failed.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    OneBand r;
    // These margins override the zero margins set by the constructor.
    r.pageSettings().setLeftMargin(720); // half an inch
    r.pageSettings().setTopMargin(1440);
    r.detail().setHeight(5000);
    auto& left = r.detail().addLabel(QStringLiteral("A"), 1440, 1440, 4000, 400, QStringLiteral("Kiri"));
    left.font().size = 12;
    auto& right = r.detail().addLabel(QStringLiteral("B"), 1440, 2880, 4000, 400, QStringLiteral("Kanan"));
    right.setAlignment(AlignRight);
    auto& centre = r.detail().addLabel(QStringLiteral("C"), 1440, 4320, 4000, 400, QStringLiteral("Tengah"));
    centre.setAlignment(AlignCenter);
    const QString pdf = file(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(r.writePdf(pdf));

    // wordsOf gives each word's box in points, keyed by the word. A point is 20 twips.
    const auto words = wordsOf(pdf);
    ASSERT_TRUE(words.contains(QStringLiteral("Kiri"))) << words.keys().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(words.contains(QStringLiteral("Kanan")));
    ASSERT_TRUE(words.contains(QStringLiteral("Tengah")));
    // Margin 36 pt + left 72 pt; top margin 72 pt + top 72 pt.
    const Word k = words.value(QStringLiteral("Kiri"));
    EXPECT_NEAR(k.xMin, 108, 2);
    EXPECT_NEAR(k.yMin, 144, 3);
    EXPECT_NEAR(k.yMax - k.yMin, 12 * 1.15, 3); // a 12 pt line
    // Right-aligned: ends at the box's right edge (36 + 72 + 200 = 308 pt).
    const Word b = words.value(QStringLiteral("Kanan"));
    EXPECT_NEAR(b.xMax, 308, 2);
    // Kanan stands at 2880 twips, which is 144 pt, plus the 72 pt top margin: 216.
    EXPECT_NEAR(b.yMin, 216, 3);
    // Centred: the middle of the box (36 + 72 + 100 = 208 pt).
    const Word c = words.value(QStringLiteral("Tengah"));
    EXPECT_NEAR((c.xMin + c.xMax) / 2, 208, 2);
}

TEST_F(ReportPdfTest, PageSizeOfACardAndOfA4)
{
    if (!haveTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "pdfinfo missing";
    OneBand card;
    card.pageSettings().setPaperSize(PaperCustom);
    card.pageSettings().setPaperWidth(4870);
    card.pageSettings().setPaperHeight(3060);
    // Landscape keeps the custom 4870 by 3060 size, so the PDF page is that card.
    card.pageSettings().setOrientation(Landscape);
    card.detail().setHeight(3060);
    // NewPageBefore with two bands gives the two pages checked below.
    card.detail().setNewPage(Section::NewPageBefore);
    card.bands = 2;
    ASSERT_TRUE(card.writePdf(file(QStringLiteral("card.pdf"))));
    const QString info = runTool(QStringLiteral("pdfinfo"), {file(QStringLiteral("card.pdf"))});
    // 4870 x 3060 twips = 243.5 x 153 pt; a point of rounding allowed.
    static const QRegularExpression size(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"));
    auto m = size.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 243.5, 1);
    EXPECT_NEAR(m.captured(2).toDouble(), 153, 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"re(Pages:\s+2)re"))));
    // The string must appear somewhere in the pdfinfo report.
    EXPECT_TRUE(info.contains(QStringLiteral("Lumadex")));

    OneBand a4;
    // With default settings the page is A4: 11906 and 16838 twips divided by 20 give 595.3 and
    // 841.9 pt.
    ASSERT_TRUE(a4.writePdf(file(QStringLiteral("a4.pdf"))));
    m = size.match(runTool(QStringLiteral("pdfinfo"), {file(QStringLiteral("a4.pdf"))}));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 595.3, 1);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.9, 1);
}

// Barcodes drawn into the document decode to their text.
TEST_F(ReportPdfTest, BarcodesScanToTheirText)
{
    if (!haveTool(QStringLiteral("zbarimg")))
        GTEST_SKIP() << "zbarimg missing";
    const QString code128a = QStringLiteral("12/A/2024");
    const QString code128c = QStringLiteral("0012345678901234");  // digits: code set C
    const QString mixed = QStringLiteral("ab12345678CD");         // sets change inside
    const QString qr = QStringLiteral("Siti Aminah 12/A/2024");
    const QString qrPicture = QStringLiteral("NISN 0098765432");
    OneBand r;
    // One tall band holds every symbol, so all of them are on page 0.
    r.detail().setHeight(16000);
    r.detail().addBarcode(QStringLiteral("B1"), 720, 720, 4000, 700).setText(code128a);
    r.detail().addBarcode(QStringLiteral("B2"), 720, 2160, 5000, 700).setText(code128c);
    auto& b3 = r.detail().addBarcode(QStringLiteral("B3"), 720, 3600, 5000, 900);
    b3.setText(mixed);
    b3.setCaptionPosition(CaptionPosition::Below);
    auto& q = r.detail().addBarcode(QStringLiteral("Q"), 720, 5400, 2000, 2000);
    q.setStyle(BarcodeStyle::QRCode);
    q.setText(qr);
    // A QR picture in an image control, as a card's QR box shows it.
    auto& img = r.detail().addImage(QStringLiteral("QrPicture"), 720, 8640, 1600, 1600);
    img.setSizeMode(SizeMode::Zoom);
    // barcodeImage renders the QR as a picture, which the image control then zooms into its square
    // box.
    img.setPicture(barcodeImage(BarcodeStyle::QRCode, qrPicture));
    DocumentPtr doc = r.run();
    ASSERT_TRUE(doc);

    const QString png = file(QStringLiteral("page.png"));
    // Rendering at 300 dpi keeps bars and modules several pixels wide for the scanner.
    ASSERT_TRUE(doc->pageImage(0, 300).save(png));
    // zbarimg -q prints one line for each symbol found: its type, a colon, then the decoded text.
    const QString out = runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("CODE-128:") + code128a)) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("CODE-128:") + code128c)) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("CODE-128:") + mixed)) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("QR-Code:") + qr)) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("QR-Code:") + qrPicture)) << out.toStdString();

    // The same through the PDF, as a viewer or printer driver renders it.
    if (haveTool(QStringLiteral("pdftoppm"))) {
        const QString pdf = file(QStringLiteral("codes.pdf"));
        ASSERT_TRUE(doc->writePdf(pdf));
        // -singlefile writes codes.png, not one numbered file for each page.
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, file(QStringLiteral("codes"))});
        const QStringList fromPdf = runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file(QStringLiteral("codes.png"))})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& want : {QStringLiteral("CODE-128:") + code128a, QStringLiteral("CODE-128:") + code128c,
                                    QStringLiteral("CODE-128:") + mixed, QStringLiteral("QR-Code:") + qr,
                                    QStringLiteral("QR-Code:") + qrPicture})
            EXPECT_TRUE(fromPdf.contains(want))
                << want.toStdString() << " not in " << fromPdf.join(QLatin1Char(' ')).toStdString();
    }

    // The caption prints the text under the bars.
    bool caption = false;
    for (const DrawOp& op : doc->pages.first().ops)
        caption |= op.control == QStringLiteral("B3") && op.kind == DrawOp::Kind::Text && op.text == mixed;
    EXPECT_TRUE(caption);
}

TEST_F(ReportPdfTest, BarcodeTextsThatCannotBeEncodedDrawNothing)
{
    QString error;
    // Empty text gives no bars and an error message through the last argument.
    EXPECT_TRUE(barcodeBars(BarcodeStyle::Code128, QString(), nullptr, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(barcodeBars(BarcodeStyle::QRCode, QString()).isEmpty());
    EXPECT_TRUE(barcodeImage(BarcodeStyle::QRCode, QString()).isNull());
    // Code 128 holds Latin-1 only.
    EXPECT_TRUE(barcodeBars(BarcodeStyle::Code128, QStringLiteral("名前")).isEmpty());
    // QR takes any text.
    double aspect = 0;
    EXPECT_FALSE(barcodeBars(BarcodeStyle::QRCode, QStringLiteral("名前"), &aspect).isEmpty());
    // A QR symbol is square, so the aspect reported is 1.
    EXPECT_DOUBLE_EQ(aspect, 1.0);
    // With the arguments 4 and 2, the image is expected to be (21 + 4) * 4 = 100 pixels on each
    // side.
    const QImage qr = barcodeImage(BarcodeStyle::QRCode, QStringLiteral("x"), 4, 2);
    EXPECT_EQ(qr.width(), qr.height());
    EXPECT_EQ(qr.width(), (21 + 4) * 4); // version 1 symbol, 21 modules

    OneBand r;
    // A barcode that cannot encode its text draws no Bars op, and the run still gives a document.
    r.detail().addBarcode(QStringLiteral("B"), 0, 0, 3000, 500).setText(QStringLiteral("名前"));
    DocumentPtr doc = r.run();
    ASSERT_TRUE(doc);
    for (const DrawOp& op : doc->pages.first().ops)
        EXPECT_NE(op.kind, DrawOp::Kind::Bars);
}

// Opaque pixels with random colour bits: alpha is forced to 0xFF and the low 24 bits are random.
// The picture resists compression, so its size shows clearly in the file.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | (rng->generate() & 0xFFFFFFu);
    }
    return img;
}

// Writes a PDF with the given number of bands, each showing the picture, and returns the file size
// in bytes, or -1 when writing fails.
qint64 pdfSize(int bands, const QImage& picture, bool reload, const QString& path)
{
    OneBand r;
    r.bands = bands;
    r.detail().setHeight(1500);
    r.detail().addImage(QStringLiteral("Pic"), 0, 0, 1440, 1080);
    r.onFormat = [&](Report& rep) {
        // reload: a new QImage with the same content on every band.
        rep.detail().image(QStringLiteral("Pic")).setPicture(reload ? picture.copy() : picture);
    };
    if (!r.writePdf(path))
        return -1;
    return QFileInfo(path).size();
}

TEST_F(ReportPdfTest, PictureOnManyBandsIsStoredOnce)
{
    const QImage picture = noise(800, 600);
    // Zero bands gives the size of a file without the picture, the baseline.
    const qint64 none = pdfSize(0, picture, false, file(QStringLiteral("0.pdf")));
    const qint64 one = pdfSize(1, picture, false, file(QStringLiteral("1.pdf")));
    const qint64 hundred = pdfSize(100, picture, false, file(QStringLiteral("100.pdf")));
    const qint64 reloaded = pdfSize(100, picture, true, file(QStringLiteral("r.pdf")));
    ASSERT_GT(none, 0);
    // The bytes that one stored copy of the picture costs. The 800 by 600 picture holds 1.44
    // million bytes of colour.
    const qint64 image = one - none;
    EXPECT_GT(image, 20000) << "a noisy picture does not compress";
    // 99 more bands cost far less than one more copy of the picture.
    EXPECT_LT(hundred - one, image / 2) << none << " " << one << " " << hundred;
    // The same bound applies when each band loads an equal copy anew.
    EXPECT_LT(reloaded - one, image / 2) << reloaded;
}

TEST_F(ReportPdfTest, PagesGoToThePdfAsFormattedAndAFailedRunWritesNothing)
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils missing";
    // Twenty bands of a page each, a number on each.
    OneBand r;
    // With a band the height of a page, twenty bands give twenty pages.
    r.bands = 20;
    r.detail().addLabel(QStringLiteral("No"), 1440, 1440, 4000, 600, QString());
    r.onFormat = [](Report& rep) {
        rep.detail().label(QStringLiteral("No")).setCaption(QStringLiteral("Band%1").arg(rep.currentRecord()));
    };
    const QString path = file(QStringLiteral("bands.pdf"));
    QString error;
    ASSERT_TRUE(r.writePdf(path, &error)) << error.toStdString();
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+20\\b"))));
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    int at = 0;
    for (int band = 1; band <= 20; ++band) { // every page in its place
        // Each search starts where the previous one matched, so the numbers must come in band
        // order. The newline keeps Band1 from matching the start of Band10.
        at = int(text.indexOf(QStringLiteral("Band%1\n").arg(band), at));
        ASSERT_GE(at, 0) << band;
    }

    // A run that fails on band 15, when the pages before it are written
    // already: the file keeps what it held, and no other is left behind.
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The bytes of the good PDF, to compare after the failed run.
    const QByteArray before = existing.readAll();
    existing.close();
    r.onFormat = [](Report& rep) {
        if (rep.currentRecord() == 15)
            throw ReportError(QStringLiteral("broken"));
    };
    // The exception thrown in onFormat reaches the caller of writePdf.
    EXPECT_THROW(r.writePdf(path, &error), ReportError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), before);
    // No temporary or partial file is left beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bands.pdf")});
    EXPECT_THROW(r.writePdf(file(QStringLiteral("new.pdf")), &error), ReportError);
    // A failed run to a new path creates no file.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("new.pdf"))));
}

} // namespace

TEST_F(ReportPdfTest, AStopBeforeThePdfIsCompletedLeavesTheFileAsItWas)
{
    // Three pages handed on to the writer; the stop comes before the first
    // page, once every page is handed on (the writer still drawing them),
    // or not at all. Only a stream never stopped replaces the earlier file.
    OneBand r;
    // Three bands the height of a page give three pages.
    r.bands = 3;
    const DocumentPtr doc = r.run();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3);
    const QString path = file(QStringLiteral("cards.pdf"));
    enum class Stop { BeforeTheFirstPage, OnceEveryPageIsHandedOn, Never };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {
        {"before the first page", Stop::BeforeTheFirstPage},
        {"once every page is handed on", Stop::OnceEveryPageIsHandedOn},
        {"never", Stop::Never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile existing(path);
        // Each case starts from the same short non-PDF content, so any replacement shows.
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        existing.write("an earlier PDF");
        existing.close();
        JobControl control;
        bool written = false;
        QString error;
        {
            // The inner block ends the stream's life before the file is read back, so whatever its
            // destruction does has already happened.
            PdfStream pdf(path);
            ASSERT_TRUE(pdf.isOpen());
            pdf.setPage(*doc);
            pdf.setControl(&control);
            if (c.stop == Stop::BeforeTheFirstPage)
                control.stop();
            for (int i = 0; i < doc->pageCount(); ++i)
                pdf.addPage(*doc, i);
            if (c.stop == Stop::OnceEveryPageIsHandedOn)
                control.stop();
            written = pdf.finish(&error);
        }
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        const QByteArray now = existing.readAll();
        existing.close();
        if (c.stop == Stop::Never) {
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_TRUE(now.startsWith("%PDF"));
            // An unstopped run of three pages reports 3 as done.
            EXPECT_EQ(control.done(), 3);
        } else {
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString(); // a stop is no fault
            EXPECT_EQ(now, QByteArray("an earlier PDF"));
        }
        // In every case, cards.pdf is the only file left in the directory.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cards.pdf")});
    }
}
