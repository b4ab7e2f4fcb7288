// Pictures of the card: the student's photo, the card pictures, the logo
// frame rule and the barcodes, checked in the document, the PDF's images and
// a raster of its pages.

#include "tests/cardreport/CardFixture.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/PreviewChecks.h"

#include "cardreport/CardBand.h"
#include "layout/LabelNumbering.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/report/Pictures.h"
#include "platform/ui/ReportPreview.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <mutex>

namespace lumadex::test {

using report::DrawOp;

namespace {

// Colour in the middle of the picture a control drew on a page (nth card).
QColor pictureColor(const report::Document& doc, int page, const QString& control, int nth = 0)
{
    const auto v = CardReportTest::ops(doc, page, control, DrawOp::Kind::Image);
    if (nth >= int(v.size()))
        return QColor();
    const QImage& img = v.at(size_t(nth)).image;
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

// pdfimages -list: (object number, width, height) of every image drawn.
struct PdfImage {
    int object, width, height;
};
std::vector<PdfImage> pdfImages(const QString& pdf)
{
    std::vector<PdfImage> out;
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(60000))
        return out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).simplified().split(QLatin1Char(' '));
        if (f.size() < 12)
            continue;
        // page num type width height color comp bpc enc interp object ID ...
        if (f.at(2) != QLatin1String("image"))
            continue;
        out.push_back({f.at(10).toInt(), f.at(3).toInt(), f.at(4).toInt()});
    }
    return out;
}

} // namespace

class CardPictureTest : public CardReportTest {
protected:
    void SetUp() override
    {
        CardReportTest::SetUp();
        CardLayout& l = layout();
        l.setPaperType(QStringLiteral("A4 HVS"));
        for (LabelId id : allLabels())
            l.label(id).visible = false;
        dbConnection().execute(QStringLiteral("UPDATE ukuran3 SET Label10_8 = 0, Label10_9 = 0, Label9_8 = 0, "
                                              "Label9_9 = 0"));
        // Pictures where they do not overlap, all shown.
        const struct { PictureId id; float l, t, w, h; } frames[] = {
            {PictureId::Photo, 300, 1200, 900, 1080}, {PictureId::Logo, 100, 100, 600, 600},
            {PictureId::Logo2, 1000, 100, 600, 600},  {PictureId::Signature, 2000, 100, 600, 400},
            {PictureId::Stamp, 3000, 100, 600, 600},  {PictureId::Extra, 6000, 300, 800, 800},
        };
        for (const auto& f : frames) {
            PictureElement& p = l.picture(f.id);
            p.visible = true;
            p.left = f.l;
            p.top = f.t;
            p.width = f.w;
            p.height = f.h;
            p.border = false;
        }
        l.barcode(1).type = QStringLiteral("Desable");
        l.barcode(2).type = QStringLiteral("Desable");
    }

    // Every student's card in the preview, over a window: handed to `look`,
    // then saved as `saved` with Save PDF and printed into `printed`.
    // Returns whether the preview showed.
    bool showSaveAndPrint(const QString& saved, const QString& printed,
                          const std::function<void(report::ReportPreview&)>& look)
    {
        QWidget owner;
        owner.show();
        prompts.files.push_back(saved);
        return printToPreview(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY nis"),
                              [&](report::ReportPreview& preview) {
            look(preview);
            preview.savePdf();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            EXPECT_TRUE(preview.printOn(printer));
        });
    }
};

TEST_F(CardPictureTest, PhotoPrefersPngOverJpgOverThePlaceholder)
{
    addStudent(QStringLiteral("12/A/2024"), QStringLiteral("A")); // png and jpg
    addStudent(QStringLiteral("13/B/2024"), QStringLiteral("B")); // jpg only
    addStudent(QStringLiteral("14/C/2024"), QStringLiteral("C")); // none
    addStudent(QStringLiteral("15/D/2024"), QStringLiteral("D")); // png that is no picture, and a jpg
    writePicture(QStringLiteral("photos/12-A-2024.png"), Qt::red, QSize(600, 800), "PNG");
    writePicture(QStringLiteral("photos/12-A-2024.jpg"), Qt::blue, QSize(600, 800), "JPG");
    writePicture(QStringLiteral("photos/13-B-2024.jpg"), QColor(255, 160, 0), QSize(600, 800), "JPG");
    folder.write(QStringLiteral("photos/15-D-2024.png"), "not a picture");
    writePicture(QStringLiteral("photos/15-D-2024.jpg"), QColor(255, 0, 255), QSize(600, 800), "JPG");

    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 0), Qt::red));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 1), QColor(255, 160, 0)));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 2), colors::Placeholder));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 3), QColor(255, 0, 255)));

    // The photo goes into the document at its printed size at 300 dpi.
    const auto photos = ops(*doc, 0, ctl::Photo, DrawOp::Kind::Image);
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos.at(0).image.size(), QSize(188, 225)); // 900 x 1080 twips
    EXPECT_EQ(photos.at(1).image.size(), QSize(188, 225));

    // The same on the printed page, one colour per card.
    const QString file = pdf(QStringLiteral("photos.pdf"));
    const QImage page = raster(file, 0, 100);
    const auto px = [](double twips) { return int(std::lround(twips * 100 / 1440.0)); };
    const QColor expected[] = {Qt::red, QColor(255, 160, 0), colors::Placeholder, QColor(255, 0, 255)};
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(near(page.pixelColor(px(680.4 + 300 + 450), px(200 + n * 3285 + 1200 + 540)), expected[n], 40))
            << n;
    // Each photo is stored at 188 x 225 pixels; the smaller placeholder as it is.
    int photoImages = 0;
    for (const PdfImage& i : pdfImages(file))
        if (i.width == 188 && i.height == 225)
            ++photoImages;
    EXPECT_EQ(photoImages, 3);
}

TEST_F(CardPictureTest, AStudentWithoutAReadableNumberGetsThePlaceholder)
{
    addStudent(QStringLiteral("A1"), QStringLiteral("A"));
    writePicture(QStringLiteral("photos/A1.png"), Qt::red, QSize(60, 80));
    writePicture(QStringLiteral("photos/.png"), Qt::blue, QSize(60, 80)); // never a student's photo
    dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES (NULL, 'B')"));
    dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES ('', 'C')"));

    // NULL and empty numbers after a student with a photo: the placeholder.
    report::DocumentPtr doc = run(QStringLiteral("SELECT * FROM tblanggota ORDER BY Nama"));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 0), Qt::red));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 1), colors::Placeholder));
    EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, 2), colors::Placeholder));

    // A selection without the number column: the placeholder on every card.
    doc = run(QStringLiteral("SELECT Nama FROM tblanggota ORDER BY Nama"));
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(near(pictureColor(*doc, 0, ctl::Photo, n), colors::Placeholder)) << n;

    // Without temp.jpg too: no photo at all, and the cards still print.
    QFile::remove(folder.file(QStringLiteral("images/temp.jpg")));
    doc = run(QStringLiteral("SELECT * FROM tblanggota ORDER BY Nama"));
    EXPECT_EQ(ops(*doc, 0, ctl::Photo, DrawOp::Kind::Image).size(), 1u);
    EXPECT_EQ(ops(*doc, 0, ctl::Front, DrawOp::Kind::Image).size(), 3u);
}

TEST_F(CardPictureTest, CardPicturesAreDecodedOnceAndStoredOnce)
{
    for (int i = 1; i <= 6; ++i) {
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i));
        writePicture(QStringLiteral("photos/S%1.jpg").arg(i), QColor::fromHsv(i * 50, 255, 220), QSize(600, 800),
                     "JPG");
    }
    const report::DocumentPtr doc = run();
    ASSERT_EQ(doc->pageCount(), 2);
    // Seven card pictures and six photos, each decoded once.
    EXPECT_EQ(cardReport().pictureDecodes(), 7 + 6);
    EXPECT_EQ(doc->distinctImages(), 7 + 6);
    // Every card shows the same front picture.
    QSet<qint64> fronts;
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const DrawOp& op : ops(*doc, p, ctl::Front, DrawOp::Kind::Image))
            fronts.insert(op.image.cacheKey());
    EXPECT_EQ(fronts.size(), 1);

    // Each card picture lands in its place, in its colour.
    struct Case { QString control; QColor color; };
    const Case cases[] = {{ctl::Logo, colors::Logo},   {ctl::Logo2, colors::Logo2}, {ctl::Signature, colors::Signature},
                          {ctl::Stamp, colors::Stamp}, {ctl::Extra, colors::Extra}, {ctl::Front, colors::Front},
                          {ctl::Back, colors::Back}};
    for (const Case& c : cases)
        for (int n = 0; n < 5; ++n)
            EXPECT_TRUE(near(pictureColor(*doc, 0, c.control, n), c.color)) << c.control.toStdString() << n;

    const QString file = pdf(QStringLiteral("once.pdf"));
    QSet<int> objects;
    int drawn = 0;
    for (const PdfImage& i : pdfImages(file)) {
        objects.insert(i.object);
        ++drawn;
    }
    EXPECT_EQ(objects.size(), 7 + 6);
    EXPECT_EQ(drawn, 6 * 8); // every card draws eight pictures

    // Raster: the places of the pictures on card 2 of page 1.
    const QImage page = raster(file, 0, 100);
    const auto at = [&](double l, double t) {
        return page.pixelColor(int(std::lround((680.4 + l) * 100 / 1440.0)),
                               int(std::lround((200 + 3285 + t) * 100 / 1440.0)));
    };
    EXPECT_TRUE(near(at(400, 400), colors::Logo));
    EXPECT_TRUE(near(at(1300, 400), colors::Logo2));
    EXPECT_TRUE(near(at(2300, 300), colors::Signature));
    EXPECT_TRUE(near(at(3300, 400), colors::Stamp));
    EXPECT_TRUE(near(at(6400, 700), colors::Extra));
    EXPECT_TRUE(near(at(4500, 2500), colors::Front));
    EXPECT_TRUE(near(at(9000, 2500), colors::Back));
    EXPECT_TRUE(near(at(750, 1700), QColor::fromHsv(100, 255, 220), 40));
}

TEST_F(CardPictureTest, TheCardPrinterPdfHoldsNoPictureOfTheBack)
{
    for (int i = 1; i <= 2; ++i) {
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i));
        writePicture(QStringLiteral("photos/S%1.jpg").arg(i), QColor::fromHsv(i * 50, 255, 220), QSize(600, 800),
                     "JPG");
    }
    const auto objects = [](const QString& file) {
        QSet<int> out;
        for (const PdfImage& i : pdfImages(file))
            out.insert(i.object);
        return out.size();
    };
    // On A4 the whole band prints: seven card pictures and two photos.
    EXPECT_EQ(objects(pdf(QStringLiteral("a4.pdf"))), 7 + 2);

    // The card printer's page is the front: the back background and the
    // extra picture beside it stay out of the document and the PDF.
    layout().setPaperType(QStringLiteral("ID Card CR80i"));
    const report::DocumentPtr doc = run();
    ASSERT_EQ(doc->pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(ops(*doc, p, ctl::Back).empty()) << p;
        EXPECT_TRUE(ops(*doc, p, ctl::Extra).empty()) << p;
        EXPECT_EQ(ops(*doc, p, ctl::Front, DrawOp::Kind::Image).size(), 1u) << p;
    }
    EXPECT_EQ(doc->distinctImages(), 5 + 2);
    EXPECT_EQ(objects(pdf(QStringLiteral("cr80.pdf"))), 5 + 2);
}

TEST_F(CardPictureTest, AMissingCardPictureLeavesItEmptyAndEveryCardPrints)
{
    for (int i = 1; i <= 3; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i));
    QFile::remove(folder.file(QStringLiteral("images/front.jpg")));
    QFile::remove(folder.file(QStringLiteral("images/lain.gif")));
    folder.write(QStringLiteral("images/back.jpg"), "broken");
    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(ops(*doc, 0, ctl::Front, DrawOp::Kind::Image).empty());
    EXPECT_TRUE(ops(*doc, 0, ctl::Back, DrawOp::Kind::Image).empty());
    EXPECT_TRUE(ops(*doc, 0, ctl::Extra, DrawOp::Kind::Image).empty());
    EXPECT_EQ(ops(*doc, 0, ctl::Logo, DrawOp::Kind::Image).size(), 3u);
    EXPECT_EQ(ops(*doc, 0, ctl::Photo, DrawOp::Kind::Image).size(), 3u);
}

TEST_F(CardPictureTest, ALogoBelowTheFrontGetsARedFrame)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    struct Case { const char* paper; float top, height; bool framed; };
    const Case cases[] = {
        {"A4 HVS", 2599, 600, false}, // ends at 3199, the front's height
        {"A4 HVS", 2600, 600, true},  // one twip lower
        {"A4 HVS", 2500, 600, false},
        {"ID Card CR80i", 2450, 600, false}, // 3050 on the card printer
        {"ID Card CR80i", 2500, 600, true},
    };
    for (const Case& c : cases) {
        layout().setPaperType(QString::fromLatin1(c.paper));
        for (PictureId id : {PictureId::Logo, PictureId::Logo2}) {
            layout().picture(id).top = c.top;
            layout().picture(id).height = c.height;
        }
        const report::DocumentPtr doc = run();
        for (const QString& name : {ctl::Logo, ctl::Logo2}) {
            const auto frames = ops(*doc, 0, name, DrawOp::Kind::Rect);
            ASSERT_EQ(frames.size(), c.framed ? 1u : 0u) << c.paper << c.top << name.toStdString();
            if (c.framed) {
                EXPECT_EQ(frames.at(0).line, QColor(255, 0, 0));
            }
        }
    }
    // On the page: red at the logo's edge.
    const QString file = pdf(QStringLiteral("frame.pdf"));
    const QImage page = raster(file, 0, 300);
    const int x = int(std::lround((100 + 300) * 300 / 1440.0));
    const int y = int(std::lround((2500 + 5) * 300 / 1440.0));
    EXPECT_TRUE(near(page.pixelColor(x, y), Qt::red, 40));
}

TEST_F(CardPictureTest, PhotoFrameFollowsTheDesigner)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    layout().picture(PictureId::Photo).border = true;
    EXPECT_EQ(ops(*run(), 0, ctl::Photo, DrawOp::Kind::Rect).size(), 1u);
    layout().picture(PictureId::Photo).border = false;
    EXPECT_TRUE(ops(*run(), 0, ctl::Photo, DrawOp::Kind::Rect).empty());
    // A hidden photo draws nothing and is not decoded.
    layout().picture(PictureId::Photo).visible = false;
    EXPECT_TRUE(ops(*run(), 0, ctl::Photo).empty());
    EXPECT_EQ(cardReport().pictureDecodes(), 7);
}

TEST_F(CardPictureTest, ZeroOrNegativeSizesDrawNothingAndTheRunGoesOn)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    addStudent(QStringLiteral("S2"), QStringLiteral("N2"));
    layout().picture(PictureId::Logo).width = 0;
    layout().picture(PictureId::Photo).height = -100;
    TextLabel& t = layout().label(frontText(0));
    t.visible = true;
    t.caption = QStringLiteral("Beyond");
    t.left = 6000; // past the front's right edge: a negative stretched width
    setKey(QStringLiteral("image3w"), QStringLiteral("100")); // narrower than the barcode's insets
    layout().barcode(1).type = QString::fromLatin1(kBarcodeCode128);
    layout().chooseBarcodeValue(1, layout().text3(0));
    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    EXPECT_EQ(cardReport().cardsFormatted(), 2);
    EXPECT_TRUE(ops(*doc, 0, ctl::Logo).empty());
    EXPECT_TRUE(ops(*doc, 0, ctl::Photo).empty());
    EXPECT_TRUE(ops(*doc, 0, QStringLiteral("Label1")).empty());
    EXPECT_TRUE(ops(*doc, 0, ctl::Code1).empty());
    EXPECT_EQ(ops(*doc, 0, ctl::Box1).size(), 2u); // the box itself still shows
}

TEST_F(CardPictureTest, EveryCardShowsItsOwnPhotoWhateverOrderItsPagesAreDrawnIn)
{
    // Fifty students, each with a photo in a colour of its own (a grid of
    // colours 85 apart on every channel), half of them PNG, half JPEG.
    std::vector<QColor> colours;
    for (int i = 0; i < 50; ++i) {
        colours.push_back(QColor((i % 4) * 85, (i / 4 % 4) * 85, (i / 16) * 85));
        const QString nis = QStringLiteral("%1/A").arg(i + 1, 2, 10, QLatin1Char('0'));
        addStudent(nis, QStringLiteral("N%1").arg(i + 1));
        const bool png = i % 2 == 0;
        writePicture(QStringLiteral("photos/") + PrintPictures::photoName(nis)
                         + (png ? QStringLiteral(".png") : QStringLiteral(".jpg")),
                     colours.back(), QSize(600, 800), png ? "PNG" : "JPG");
    }
    // The middle of card n's photo on its page, in twips.
    const auto photoCentre = [](int n) { return QPointF(680.4 + 300 + 450, 200 + (n % 5) * 3285 + 1200 + 540); };

    QWidget owner;
    owner.show();
    const QString file = folder.file(QStringLiteral("fifty.pdf"));
    prompts.files.push_back(file);
    ASSERT_TRUE(printToPreview(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY nis"),
                               [&](report::ReportPreview& preview) {
        EXPECT_EQ(preview.pageCount(), 10);
        // The last page first, then the first: each shows its own cards.
        const auto shownCards = [&](int page) {
            report::PageView* view = preview.pageView();
            ASSERT_TRUE(showWhole(view)) << "page " << page;
            const QImage shown = view->grab().toImage();
            for (int n = page * 5; n < page * 5 + 5; ++n) {
                const QPointF c = photoCentre(n) * view->scale() + QPointF(12, 12);
                EXPECT_TRUE(near(shown.pixelColor(c.toPoint()), colours.at(size_t(n)), 30))
                    << "page " << page << " card " << n;
            }
        };
        preview.lastPage();
        shownCards(9);
        preview.firstPage();
        shownCards(0);
        // Only the pages around the one shown keep their pictures.
        EXPECT_LE(preview.pageView()->pagesHeld(), 5);
        preview.savePdf();
    }));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(cardReport().cardsFormatted(), 50);

    // The PDF the preview wrote: every card in its own colour.
    for (int page = 0; page < 10; ++page) {
        const QImage raster = CardReportTest::raster(file, page, 50);
        ASSERT_FALSE(raster.isNull()) << page;
        for (int n = page * 5; n < page * 5 + 5; ++n) {
            const QPoint px = (photoCentre(n) * 50 / 1440.0).toPoint();
            EXPECT_TRUE(near(raster.pixelColor(px), colours.at(size_t(n)), 30)) << "card " << n;
        }
    }
}

TEST_F(CardPictureTest, APrintShownPagedSavedAndPrintedReadsEveryPhotoOnceAndNeverOnTheWindowsThread)
{
    // Twelve students, each with a photo in a colour of its own.
    std::vector<QColor> colours;
    for (int i = 0; i < 12; ++i) {
        colours.push_back(QColor((i % 3) * 120, (i / 3 % 2) * 200, (i / 6) * 200 + 20));
        const QString nis = QStringLiteral("%1/B").arg(i + 1, 2, 10, QLatin1Char('0'));
        addStudent(nis, QStringLiteral("N%1").arg(i + 1));
        writePicture(QStringLiteral("photos/") + PrintPictures::photoName(nis)
                         + (i % 2 ? QStringLiteral(".png") : QStringLiteral(".jpg")),
                     colours.back(), QSize(900, 1200), i % 2 ? "PNG" : "JPG");
    }
    const auto photoCentre = [](int n) { return QPointF(680.4 + 300 + 450, 200 + (n % 5) * 3285 + 1200 + 540); };
    const QString photos = QDir(photosFolder()).absolutePath() + QLatin1Char('/');
    std::mutex mutex;
    QStringList read;
    int onWindowsThread = 0;
    report::watchPictureFiles([&](const QString& path) {
        std::lock_guard<std::mutex> lock(mutex);
        if (QFileInfo(path).absoluteFilePath().startsWith(photos))
            read << QFileInfo(path).fileName();
        if (QThread::currentThread() == qApp->thread())
            ++onWindowsThread;
    });

    const QString saved = folder.file(QStringLiteral("saved.pdf"));
    const QString printed = folder.file(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(showSaveAndPrint(saved, printed, [&](report::ReportPreview& preview) {
        ASSERT_EQ(preview.pageCount(), 3);
        for (int page : {2, 0, 1}) {
            preview.goToPage(page);
            ASSERT_TRUE(showWhole(preview.pageView())) << page;
        }
    }));
    report::watchPictureFiles({});
    EXPECT_TRUE(prompts.messages.empty());
    read.sort();
    EXPECT_EQ(read.size(), 12) << read.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QSet<QString>(read.begin(), read.end()).size(), 12);
    EXPECT_EQ(onWindowsThread, 0);

    // Both files: every card with its own photo.
    for (const QString& file : {saved, printed})
        for (int page = 0; page < 3; ++page) {
            const QImage raster = CardReportTest::raster(file, page, 50);
            ASSERT_FALSE(raster.isNull()) << file.toStdString() << " " << page;
            for (int n = page * 5; n < std::min(12, page * 5 + 5); ++n) {
                const QPoint px = (photoCentre(n) * 50 / 1440.0).toPoint();
                EXPECT_TRUE(near(raster.pixelColor(px), colours.at(size_t(n)), 30))
                    << file.toStdString() << " card " << n;
            }
        }
}

// Photos copied from a phone into the photos folder: stored on their side
// with the tag that turns them, beside one stored upright. Every card shows
// each upright, filling its box as it stands, in the PDF written without a
// window, on the preview's page, in the PDF saved from it and in the one
// printed.
TEST_F(CardPictureTest, PhonePortraitsPrintUprightWhereverTheyShow)
{
    const struct {
        const char* nis;
        QSize size;
        int orientation;
        QColor top, bottom;
    } photos[] = {
        {"1", QSize(450, 600), 6, QColor(220, 30, 30), QColor(30, 30, 220)},
        {"2", QSize(3000, 4000), 6, QColor(30, 180, 30), QColor(220, 200, 30)},
        {"3", QSize(300, 400), 8, QColor(30, 30, 220), QColor(220, 30, 30)},
        {"4", QSize(300, 400), 1, QColor(220, 200, 30), QColor(30, 180, 30)},
    };
    for (const auto& p : photos) {
        addStudent(QString::fromLatin1(p.nis), QStringLiteral("N") + QString::fromLatin1(p.nis));
        const QByteArray jpeg = phonePortraitJpeg(p.size, p.top, p.bottom, p.orientation);
        ASSERT_FALSE(jpeg.isEmpty());
        folder.write(QStringLiteral("photos/%1.jpg").arg(QString::fromLatin1(p.nis)), jpeg);
    }
    // A quarter of the photo's box (900 x 1080 twips) above and below its
    // middle on card n, in twips.
    const auto photoAt = [](int n, int half) {
        return QPointF(680.4 + 300 + 450, 200 + (n % 5) * 3285 + 1200 + 540 + half * 270);
    };
    const auto expectUpright = [&](const QImage& page, double pxPerTwip, QPointF origin, const std::string& where) {
        for (int n = 0; n < 4; ++n) {
            const QPoint above = (photoAt(n, -1) * pxPerTwip + origin).toPoint();
            const QPoint below = (photoAt(n, 1) * pxPerTwip + origin).toPoint();
            EXPECT_TRUE(near(page.pixelColor(above), photos[n].top, 40))
                << where << " card " << n << " above: " << page.pixelColor(above).name().toStdString();
            EXPECT_TRUE(near(page.pixelColor(below), photos[n].bottom, 40))
                << where << " card " << n << " below: " << page.pixelColor(below).name().toStdString();
        }
    };

    const QString plain = pdf(QStringLiteral("plain.pdf"));
    expectUpright(CardReportTest::raster(plain, 0, 50), 50 / 1440.0, QPointF(), "written without a window");

    const QString saved = folder.file(QStringLiteral("saved.pdf"));
    const QString printed = folder.file(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(showSaveAndPrint(saved, printed, [&](report::ReportPreview& preview) {
        report::PageView* view = preview.pageView();
        ASSERT_TRUE(showWhole(view));
        expectUpright(view->grab().toImage(), view->scale(), QPointF(12, 12), "the preview");
    }));
    EXPECT_TRUE(prompts.messages.empty());
    expectUpright(CardReportTest::raster(saved, 0, 50), 50 / 1440.0, QPointF(), "saved");
    expectUpright(CardReportTest::raster(printed, 0, 50), 50 / 1440.0, QPointF(), "printed");
}

// ---------------------------------------------------------------- barcodes

class CardBarcodeTest : public CardPictureTest {
protected:
    void SetUp() override
    {
        CardPictureTest::SetUp();
        for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                             PictureId::Stamp, PictureId::Extra})
            layout().picture(id).visible = false;
        // Barcode 1 large at the front's bottom, barcode 2 on the right.
        setKey(QStringLiteral("image3w"), QStringLiteral("3200"));
        setKey(QStringLiteral("image3h"), QStringLiteral("900"));
        setKey(QStringLiteral("barcode2width"), QStringLiteral("1300"));
        setKey(QStringLiteral("barcode2height"), QStringLiteral("1300"));
        layout().barcode(1).left = 200;
        layout().barcode(1).top = 2000;
        layout().barcode(2).left = 3500;
        layout().barcode(2).top = 200;
        for (int i = 0; i < 10; ++i)
            layout().setFieldCaption(i, QStringLiteral("Field%1").arg(i));
        layout().refillBarcodeValueLists();
    }
    void choose(int which, const QString& type, int field)
    {
        layout().barcode(which).type = type;
        ASSERT_TRUE(layout().chooseBarcodeValue(which, layout().text3(field)));
    }
};

TEST_F(CardBarcodeTest, BoxesTakeTheirPlaceAndSizeAndSymbolsTheirInsets)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    choose(1, QString::fromLatin1(kBarcodeCode128), 0);
    choose(2, QString::fromLatin1(kBarcodeQr), 0);
    run();
    const CardBand& band = cardReport().band();
    EXPECT_EQ(band.image(ctl::Box1).visible(), true);
    const auto geometry = [](const report::Control& c) { return QRectF(c.left(), c.top(), c.width(), c.height()); };
    EXPECT_EQ(geometry(band.image(ctl::Box1)), QRectF(200, 2000, 3200, 900));
    EXPECT_EQ(geometry(band.barcode(ctl::Code1)), QRectF(280, 2020, 3040, 860));
    EXPECT_EQ(geometry(band.barcode(ctl::Qr1)), QRectF(220, 2020, 3160, 860));
    EXPECT_EQ(geometry(band.image(ctl::Box2)), QRectF(3500, 200, 1300, 1300));
    EXPECT_EQ(geometry(band.barcode(ctl::Qr2)), QRectF(3520, 220, 1260, 1260));
    EXPECT_TRUE(band.barcode(ctl::Code1).visible());
    EXPECT_FALSE(band.barcode(ctl::Qr1).visible());
    EXPECT_FALSE(band.barcode(ctl::Code2).visible());
    EXPECT_TRUE(band.barcode(ctl::Qr2).visible());
}

TEST_F(CardBarcodeTest, BothSymbolsDecodeToEachCardsValue)
{
    const QStringList numbers = {QStringLiteral("12/A/2024"), QStringLiteral("13/B/2024"), QStringLiteral("99999")};
    for (const QString& n : numbers)
        addStudent(n, QStringLiteral("Nama ") + n);
    const auto px = [](double twips) { return int(std::lround(twips * 600 / 1440.0)); };
    // Barcode 1 as Code 128 and barcode 2 as QR, then the other way round.
    for (const bool codeFirst : {true, false}) {
        choose(1, QString::fromLatin1(codeFirst ? kBarcodeCode128 : kBarcodeQr), 0);
        choose(2, QString::fromLatin1(codeFirst ? kBarcodeQr : kBarcodeCode128), 0);
        const QString file = pdf(codeFirst ? QStringLiteral("barcodes.pdf") : QStringLiteral("swapped.pdf"));
        const QString first = codeFirst ? QStringLiteral("CODE-128:") : QStringLiteral("QR-Code:");
        const QString second = codeFirst ? QStringLiteral("QR-Code:") : QStringLiteral("CODE-128:");
        for (int n = 0; n < numbers.size(); ++n) {
            const double top = 200 + n * 3285;
            const QImage one = raster(file, 0, 600, QRect(px(680.4 + 100), px(top + 1900), px(3400), px(1100)));
            ASSERT_FALSE(one.isNull());
            EXPECT_EQ(zbar(one), QStringList{first + numbers.at(n)}) << codeFirst << n;
            const QImage two = raster(file, 0, 600, QRect(px(680.4 + 3400), px(top + 100), px(1500), px(1500)));
            EXPECT_EQ(zbar(two), QStringList{second + numbers.at(n)}) << codeFirst << n;
        }
    }
}

TEST_F(CardBarcodeTest, OnlyTheExactTypesDrawASymbol)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    for (const char* type : {"Desable", "code 128", "", "QR code"}) {
        layout().barcode(1).type = QString::fromLatin1(type);
        layout().barcode(2).type = QString::fromLatin1(type);
        const report::DocumentPtr doc = run();
        for (const QString& c : {ctl::Box1, ctl::Code1, ctl::Qr1, ctl::Box2, ctl::Code2, ctl::Qr2})
            EXPECT_TRUE(ops(*doc, 0, c).empty()) << type << c.toStdString();
    }
}

TEST_F(CardBarcodeTest, ACardNeverShowsAnotherStudentsSymbol)
{
    addStudent(QStringLiteral("A1"), QStringLiteral("Satu"), QStringLiteral("KelasA"));
    dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama, kelas) VALUES ('A2', 'Dua', NULL)"));
    choose(1, QString::fromLatin1(kBarcodeCode128), 7);
    choose(2, QString::fromLatin1(kBarcodeQr), 7);
    const report::DocumentPtr doc = run();
    EXPECT_EQ(ops(*doc, 0, ctl::Code1, DrawOp::Kind::Bars).size(), 1u);
    EXPECT_EQ(ops(*doc, 0, ctl::Qr2, DrawOp::Kind::Bars).size(), 1u); // the first card only
    // The second card's barcode control holds the empty text.
    EXPECT_EQ(cardReport().band().barcode(ctl::Code1).text(), QString());
    EXPECT_EQ(cardReport().band().barcode(ctl::Qr2).text(), QString());
}

TEST_F(CardBarcodeTest, BarcodesThatCannotBeMadeAreNamedBeforeThePreviewAndLeftOffTheirCardsOnly)
{
    const std::vector<BarcodeMixStudent> mix = barcodeMix();
    for (const BarcodeMixStudent& s : mix)
        addStudent(s.nis, s.nama, QStringLiteral("X"), s.alamat);
    placeText(layout().label(fieldValue(0)), 200, 1000, 1500, 250);
    choose(1, QString::fromLatin1(kBarcodeCode128), 2);
    choose(2, QString::fromLatin1(kBarcodeQr), 6);

    QWidget owner;
    int previews = 0;
    size_t warnedBefore = 0;
    report::DocumentPtr shown;
    report::setPreviewHandler([&](report::Report&, report::DocumentPtr doc, QWidget*) {
        ++previews;
        warnedBefore = prompts.messages.size();
        shown = doc;
    });
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(warnedBefore, 1u);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, barcodeMixWarning());
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Cetak"));
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::Ok);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pageCount(), 3);
    expectBarcodeMix(*shown);

    // Printed, each of the first page's cards decodes to its own values, and
    // to nothing where its symbol could not be made.
    const QString file = pdf(QStringLiteral("mix.pdf"));
    const auto px = [](double twips) { return int(std::lround(twips * 600 / 1440.0)); };
    for (int n = 0; n < 5; ++n) {
        const BarcodeMixStudent& s = mix.at(size_t(n));
        const double top = 200 + n * 3285;
        const QImage one = raster(file, 0, 600, QRect(px(680.4 + 100), px(top + 1900), px(3400), px(1100)));
        const QImage two = raster(file, 0, 600, QRect(px(680.4 + 3400), px(top + 100), px(1500), px(1500)));
        EXPECT_EQ(zbar(one), s.code128Fails ? QStringList() : QStringList{QStringLiteral("CODE-128:") + s.nama}) << n;
        EXPECT_EQ(zbar(two), s.qrFails ? QStringList() : QStringList{QStringLiteral("QR-Code:") + s.alamat}) << n;
    }

    // The next print starts without the last one's failures.
    prompts.messages.clear();
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota WHERE NIS = 'S01'"));
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CardBarcodeTest, FieldsEachBarcodeMayEncode)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("Nama1"));
    struct Case { int which; int field; QString expected; };
    const Case cases[] = {
        {1, 2, QStringLiteral("Nama1")}, {1, 8, QString()}, {1, 9, QString()},
        {2, 8, QStringLiteral("D8-Nama1")}, {2, 9, QStringLiteral("D9-Nama1")}, {2, 3, QStringLiteral("Bandung")},
    };
    for (const Case& c : cases) {
        choose(c.which, QString::fromLatin1(kBarcodeCode128), c.field);
        run();
        EXPECT_EQ(cardReport().band().barcode(c.which == 1 ? ctl::Code1 : ctl::Code2).text(), c.expected)
            << c.which << " " << c.field;
    }
    // Two fields with one caption: the lower-numbered field.
    layout().setFieldCaption(4, layout().text3(2));
    layout().refillBarcodeValueLists();
    choose(1, QString::fromLatin1(kBarcodeCode128), 2);
    run();
    EXPECT_EQ(cardReport().band().barcode(ctl::Code1).text(), QStringLiteral("Nama1"));
}

} // namespace lumadex::test

namespace lumadex::test {

// Students whose photos are progressive JPEGs of 45 megapixels, as a camera
// writes them, printed on the card printer's paper (a page a card, so the
// pages are drawn side by side on the workers): every picture the print
// decodes (the photos read ahead on the workers, those read again for the
// PDF's pages and for the preview's) takes its share of the print budget
// first, the coefficients its decoder holds beside the pixels counted
// (136 MB), so no two of them are decoded at once (two shares are more than
// the budget) whatever the number of cores.
TEST_F(CardPictureTest, LargePhotosAreDecodedWithinThePrintBudget)
{
    QImage camera(8256, 5504, QImage::Format_RGB32);
    camera.fill(QColor(200, 60, 40));
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.setQuality(80);
        ASSERT_TRUE(writer.write(camera)) << writer.errorString().toStdString();
    }
    camera = QImage();
    static constexpr int kStudents = 2;
    for (int i = 1; i <= kStudents; ++i) {
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i));
        folder.write(QStringLiteral("photos/S%1.jpg").arg(i), bytes);
    }
    layout().setPaperType(QStringLiteral("ID Card CR80i"));
    const qint64 coefficients = 1'065'024LL * 128; // 1032 x 688 luma blocks, 516 x 344 of each colour
    PixelBudget& budget = report::printBudget();
    ASSERT_GT(2 * coefficients, budget.total());

    // The PDF: each card's photo at its printed size, in its colour.
    const QString file = pdf(QStringLiteral("large.pdf"));
    for (const PdfImage& i : pdfImages(file)) {
        if (i.width > 200) { // the photos; the card pictures are 60 x 40
            EXPECT_EQ(QSize(i.width, i.height), QSize(188, 225));
        }
    }
    for (int p = 0; p < kStudents; ++p) {
        const QImage page = raster(file, p, 100);
        EXPECT_TRUE(near(page.pixelColor(int(std::lround(750 * 100 / 1440.0)), int(std::lround(1740 * 100 / 1440.0))),
                         QColor(200, 60, 40), 40))
            << p;
    }
    // The preview, its pages and those on either side drawn on the workers.
    QWidget owner;
    owner.show();
    EXPECT_TRUE(printToPreview(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"),
                               [](report::ReportPreview& preview) {
        EXPECT_EQ(preview.pageCount(), kStudents);
        preview.goToPage(kStudents - 1);
        preview.pageView()->repaint();
    }));

    EXPECT_GE(budget.peak(), coefficients) << "the photos' coefficients were counted";
    EXPECT_LE(budget.peak(), budget.total());
    EXPECT_EQ(budget.taken(), 0) << "every decoding gave its share back";
}

} // namespace lumadex::test
