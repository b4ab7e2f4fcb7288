// The photo import: which files become which photos, the window "Import
// Foto", failed pictures and the question after them, cancelling.

#include "register/PhotoImport.h"
#include "register/PhotoImportWindow.h"

#include "cardreport/PrintPictures.h"
#include "platform/PictureFile.h"
#include "platform/ui/FormTable.h"
#include "register/EntryWindow.h"
#include "shell/KeyFieldCaption.h"
#include "tests/register/EntryWindowSupport.h"
#include "tests/register/PhotoFixtures.h"
#include "tests/register/RegisterTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/RealMessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lumadex;
using namespace lumadex::test;
namespace n = photoimportwindow;

namespace {

class PhotoImportTest : public RegisterDatabaseTest {
protected:
    QTemporaryDir source;
    struct ShownList {
        QString title;
        QStringList lines;
    };
    std::vector<ShownList> lists;

    void put(const QString& name, const QByteArray& bytes) const
    {
        const QString path = source.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList photoFolder() const
    {
        return QDir(photosFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QImage photo(const QString& name) const { return QImage(QDir(photosFolder()).filePath(name)); }

    ImportHooks hooks()
    {
        ImportHooks h;
        h.showList = [this](QWidget*, const QString& title, const QString&, const QStringList& lines) {
            lists.push_back({title, lines});
        };
        return h;
    }
    static void click(PhotoImportWindow& w, const char* name)
    {
        QTest::mouseClick(form::find<QPushButton>(&w, name), Qt::LeftButton);
    }
    void runImport(PhotoImportWindow& w, const QString& folder)
    {
        form::find<QLineEdit>(&w, n::Text1)->setText(folder);
        click(w, n::Cmdimport);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isImporting(), 30000);
    }
    // The folder of the import's own example.
    void putExampleFolder() const
    {
        put(QStringLiteral("A.JPG"), pictureBytes(Qt::red, "JPG"));
        put(QStringLiteral("b.Jpeg"), pictureBytes(Qt::green, "JPG"));
        put(QStringLiteral("c.PNG"), pictureBytes(Qt::blue, "PNG"));
        put(QStringLiteral("d.gif"), pictureBytes(Qt::yellow, "PNG"));
        put(QStringLiteral("e"), pictureBytes(Qt::yellow, "JPG"));
        put(QStringLiteral("f.jpg.bak"), pictureBytes(Qt::yellow, "JPG"));
    }
};

} // namespace

TEST(PhotoImportNames, ExtensionDecidesTheTargetWhateverItsCase)
{
    const struct {
        const char* file;
        const char* name; // null: passed over
        PhotoFormat format;
    } cases[] = {
        {"A.JPG", "A", PhotoFormat::Jpeg},     {"b.Jpeg", "b", PhotoFormat::Jpeg},
        {"c.PNG", "c", PhotoFormat::Png},      {"12-A-2020.jpg", "12-A-2020", PhotoFormat::Jpeg},
        {"x.y.png", "x.y", PhotoFormat::Png},  {"d.gif", nullptr, PhotoFormat::Jpeg},
        {"e", nullptr, PhotoFormat::Jpeg},     {"f.jpg.bak", nullptr, PhotoFormat::Jpeg},
        {"g.jp", nullptr, PhotoFormat::Jpeg},  {"h.jpeg ", nullptr, PhotoFormat::Jpeg},
    };
    for (const auto& c : cases) {
        const std::optional<PhotoImportFile> t = photoImportTarget(QString::fromUtf8(c.file));
        ASSERT_EQ(t.has_value(), c.name != nullptr) << c.file;
        if (t) {
            EXPECT_EQ(t->name, QString::fromUtf8(c.name));
            EXPECT_EQ(t->format, c.format) << c.file;
        }
    }
}

TEST_F(PhotoImportTest, PlanListsPicturesInNameOrderAndPassesOverTheRest)
{
    putExampleFolder();
    put(QStringLiteral("._A.jpg"), "resource fork");
    put(QStringLiteral("sub/g.jpg"), pictureBytes(Qt::red, "JPG"));
    put(QStringLiteral("bad\\name.jpg"), pictureBytes(Qt::red, "JPG"));
    PhotoImportPlan plan;
    QString error;
    ASSERT_TRUE(planPhotoImport(source.path() + QLatin1Char('/'), &plan, &error));
    QStringList names;
    for (const PhotoImportFile& f : plan.files)
        names << QFileInfo(f.source).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.Jpeg"), QStringLiteral("c.PNG")}));
    ASSERT_EQ(plan.unsafe.size(), 1);
    EXPECT_TRUE(plan.unsafe[0].startsWith(QStringLiteral("bad\\name.jpg: nama file berisi garis miring terbalik")));

    EXPECT_FALSE(planPhotoImport(source.filePath(QStringLiteral("none")), &plan, &error));
    EXPECT_EQ(error, QStringLiteral("Folder \"%1\" tidak ditemukan.")
                         .arg(QDir::toNativeSeparators(source.filePath(QStringLiteral("none")))));
    EXPECT_FALSE(planPhotoImport(source.filePath(QStringLiteral("A.JPG")), &plan, &error));
}

// The example folder gives A.jpg, b.jpg and c.png and nothing else; they are
// then the photos of students A, b and c in the entry window and on cards.
TEST_F(PhotoImportTest, ExampleFolderBecomesThePhotosOfItsStudents)
{
    putExampleFolder();
    QDir(photosFolder()).removeRecursively(); // made again when missing
    for (const char* nis : {"A", "b", "c"})
        addStudent({QString::fromLatin1(nis), QString(), QStringLiteral("Siswa ") + QString::fromLatin1(nis)});
    {
        PhotoImportWindow w(hooks());
        runImport(w, source.path());
    }
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("A.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.png")}));
    EXPECT_EQ(QImageReader(QDir(photosFolder()).filePath(QStringLiteral("A.jpg"))).format(), QByteArray("jpeg"));
    EXPECT_EQ(QImageReader(QDir(photosFolder()).filePath(QStringLiteral("c.png"))).format(), QByteArray("png"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_TRUE(prompts.last()->title.isEmpty());
    EXPECT_TRUE(lists.empty());

    const std::pair<const char*, QColor> expected[] = {{"A", Qt::red}, {"b", Qt::green}, {"c", Qt::blue}};
    EntryWindow entry;
    PrintPictures cards;
    for (const auto& [nis, colour] : expected) {
        const QString number = QString::fromLatin1(nis);
        entry.showStudent({number, QString(), QStringLiteral("Siswa ") + number}, true);
        EXPECT_TRUE(nearColour(centreColour(shownPhoto(entry)), colour)) << nis;
        EXPECT_TRUE(nearColour(centreColour(cards.photo(number, QSizeF(1200, 1600))), colour)) << nis;
    }
}

TEST_F(PhotoImportTest, LaterFileOfTheSameNameWinsAndPhotosOfOtherCaseGo)
{
    put(QStringLiteral("X.jpeg"), pictureBytes(Qt::red, "JPG"));
    put(QStringLiteral("X.jpg"), pictureBytes(Qt::green, "JPG"));
    put(QStringLiteral("Y.jpg"), pictureBytes(Qt::red, "JPG"));
    put(QStringLiteral("Y.png"), pictureBytes(Qt::blue, "PNG"));
    folder.write(QStringLiteral("photos/z.JPG"), pictureBytes(Qt::gray, "JPG"));
    put(QStringLiteral("z.jpg"), pictureBytes(Qt::red, "JPG"));
    PhotoImportWindow w(hooks());
    runImport(w, source.path());
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("X.jpg"), QStringLiteral("Y.png"), QStringLiteral("z.jpg")}));
    EXPECT_TRUE(nearColour(centreColour(photo(QStringLiteral("X.jpg"))), Qt::green));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("Y"))), Qt::blue));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("Z"))), Qt::red));
}

TEST_F(PhotoImportTest, EmptyOrMissingFolderIsRefusedAndWritesNothing)
{
    PhotoImportWindow w(hooks());
    runImport(w, QString());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("pilih folder terlebih dahulu"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);

    runImport(w, source.filePath(QStringLiteral("tidak-ada")));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("tidak ditemukan")));
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Error"));
    EXPECT_TRUE(photoFolder().isEmpty());

    // A folder without pictures: the success message at once.
    put(QStringLiteral("readme.txt"), "x");
    runImport(w, source.path());
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
}

// A damaged picture among good ones: the question after it; No stops there
// without the success message, Yes goes on and lists it afterwards.
TEST_F(PhotoImportTest, DamagedPictureAsksWhetherToContinue)
{
    put(QStringLiteral("1.jpg"), pictureBytes(Qt::red, "JPG"));
    put(QStringLiteral("2.jpg"), "not a picture");
    put(QStringLiteral("3.jpg"), pictureBytes(Qt::green, "JPG"));
    put(QStringLiteral("4.png"), pictureBytes(Qt::blue, "PNG"));
    {
        PhotoImportWindow w(hooks());
        prompts.answers = {MsgResult::No};
        runImport(w, source.path());
    }
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1.jpg")});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Error"));
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::YesNo);
    EXPECT_TRUE(prompts.last()->text.contains(QDir::toNativeSeparators(source.filePath(QStringLiteral("2.jpg")))));
    EXPECT_TRUE(prompts.last()->text.endsWith(QStringLiteral("\nContinue?")));

    prompts.messages.clear();
    prompts.answers = {MsgResult::Yes};
    // No progress window stands over the question.
    prompts.onMessage = [](const ShownMessage&) {
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) && top->isVisible());
    };
    PhotoImportWindow w(hooks());
    runImport(w, source.path());
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("3.jpg"), QStringLiteral("4.png")}));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].lines.size(), 1);
    EXPECT_TRUE(lists[0].lines[0].startsWith(
        QStringLiteral("File \"%1\" bukan gambar").arg(QDir::toNativeSeparators(source.filePath(QStringLiteral("2.jpg"))))))
        << lists[0].lines[0].toStdString();
}

// Pictures cut short (a copy broken off) are not imported and are named
// among the files not imported; whole ones, progressive or with bytes after
// their end as cameras write them, are.
TEST_F(PhotoImportTest, PicturesCutShortAreNamedAmongTheFilesNotImported)
{
    const QByteArray jpeg = noisyPictureBytes("jpeg");
    put(QStringLiteral("1.jpg"), jpeg);
    put(QStringLiteral("2.jpg"), jpeg.left(3000));
    put(QStringLiteral("3.png"), noisyPictureBytes("png").left(3000));
    put(QStringLiteral("4.jpg"), noisyPictureBytes("jpeg", QSize(300, 400), true) + QByteArray(4000, '\0'));
    put(QStringLiteral("5.jpeg"), jpeg.left(jpeg.size() - 1));
    prompts.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
    PhotoImportWindow w(hooks());
    runImport(w, source.path());

    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("4.jpg")}));
    EXPECT_EQ(photo(QStringLiteral("4.jpg")).size(), QSize(300, 400));
    ASSERT_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("Foto yang tidak diimport"));
    QStringList expected;
    for (const char* name : {"2.jpg", "3.png", "5.jpeg"})
        expected << unreadablePictureText(source.filePath(QString::fromLatin1(name)), cutShortPictureReason())
                        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_EQ(lists[0].lines, expected);
    EXPECT_TRUE(expected[0].startsWith(
        QStringLiteral("File \"%1\" bukan gambar").arg(QDir::toNativeSeparators(source.filePath(QStringLiteral("2.jpg"))))));
}

// A photographer's folder: a 45-megapixel photo and a small one are stored
// whole; a GIF cut short under a photo's name, a BMP cut short and short
// PNGs whose text chunk claims 1.7 GB are named among the files not
// imported. A whole GIF under a photo's name is a photo.
TEST_F(PhotoImportTest, LargePhotosAreStoredWholeAndDamagedPicturesOfAnyKindAreNamed)
{
    const QByteArray gif = gifBytes();
    const QByteArray bmp = noisyPictureBytes("bmp");
    put(QStringLiteral("B45.jpg"), largePhotoBytes());
    put(QStringLiteral("kecil.jpg"), noisyPictureBytes("jpeg"));
    put(QStringLiteral("gif.jpg"), gif);
    put(QStringLiteral("gif-terpotong.jpg"), gif.left(gif.size() / 2));
    put(QStringLiteral("bmp-terpotong.png"), bmp.left(bmp.size() / 2));
    for (const char* name : {"teks1.png", "teks2.png", "teks3.png"})
        put(QLatin1String(name), pngClaimingLongText());
    prompts.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
    PhotoImportWindow w(hooks());
    runImport(w, source.path());

    EXPECT_EQ(photoFolder(),
              (QStringList{QStringLiteral("B45.jpg"), QStringLiteral("gif.jpg"), QStringLiteral("kecil.jpg")}));
    EXPECT_EQ(QImageReader(QDir(photosFolder()).filePath(QStringLiteral("B45.jpg"))).size(), QSize(8256, 5504));
    EXPECT_EQ(photo(QStringLiteral("kecil.jpg")).size(), QSize(300, 400));
    EXPECT_EQ(photo(QStringLiteral("gif.jpg")).size(), QSize(300, 400));
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
    ASSERT_EQ(lists.size(), 1u);
    QStringList expected;
    for (const char* name : {"bmp-terpotong.png", "gif-terpotong.jpg", "teks1.png", "teks2.png", "teks3.png"})
        expected << unreadablePictureText(source.filePath(QString::fromLatin1(name)), cutShortPictureReason())
                        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_EQ(lists[0].lines, expected);
}

// A folder of pictures that would take memory their pixels do not need: an
// icon holding a PNG whose text chunk claims 1.7 GB named as a PNG, a PNG
// of compressed texts, palette PNGs with a transparent colour named as
// JPEGs, a progressive JPEG cut into its first scan and padded with
// comments, and a small JPEG. The icon and the cut JPEG are named among the
// files not imported; the rest are stored, the PNG without its texts, the
// palette pictures on white.
TEST_F(PhotoImportTest, PicturesThatClaimMoreThanTheirPixelsAreStoredByTheirPixelsOrNamed)
{
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(64, 64), true);
    put(QStringLiteral("ikon.png"), icoHoldingPngClaimingLongText());
    put(QStringLiteral("teks.png"), pngWithCompressedTexts("zTXt", 5, 2'000'000));
    put(QStringLiteral("1001.jpg"), palettePngWithTransparency(QSize(2000, 1000)));
    put(QStringLiteral("1002.jpg"), palettePngWithTransparency(QSize(2000, 1000), 8));
    put(QStringLiteral("terpotong.jpg"), jpegCutAndPadded(progressive, QSize(4000, 4000), 40, 40'000, 40'000));
    put(QStringLiteral("kecil.jpg"), noisyPictureBytes("jpeg"));
    prompts.answers = {MsgResult::Yes, MsgResult::Yes};
    PhotoImportWindow w(hooks());
    runImport(w, source.path());

    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("1001.jpg"), QStringLiteral("1002.jpg"),
                                          QStringLiteral("kecil.jpg"), QStringLiteral("teks.png")}));
    const QString stored = QDir(photosFolder()).filePath(QStringLiteral("teks.png"));
    EXPECT_LT(QFileInfo(stored).size(), 20'000);
    EXPECT_TRUE(QImageReader(stored).textKeys().isEmpty());
    EXPECT_EQ(photo(QStringLiteral("teks.png")).pixel(0, 0), qRgb(255, 0, 0));
    for (const char* name : {"1001.jpg", "1002.jpg"}) {
        SCOPED_TRACE(name);
        const QImage palette = photo(QLatin1String(name));
        ASSERT_EQ(palette.size(), QSize(2000, 1000));
        EXPECT_TRUE(nearColour(palette.pixelColor(500, 500), Qt::white));
        EXPECT_TRUE(nearColour(palette.pixelColor(1500, 500), Qt::red));
    }
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].lines,
              (QStringList{unreadablePictureText(source.filePath(QStringLiteral("ikon.png")), pictureKindNotReadReason("ico"))
                               .replace(QLatin1Char('\n'), QLatin1Char(' ')),
                           unreadablePictureText(source.filePath(QStringLiteral("terpotong.jpg")), cutShortPictureReason())
                               .replace(QLatin1Char('\n'), QLatin1Char(' '))}));
}

// A picture's share of the budget covers the largest form it takes before
// it is written: a PNG of 16 bits a colour with transparency written as a
// JPEG is put on white in a copy of 4 bytes a pixel beside its 8; a palette
// picture is put on white in its colour table (a 1-bit one takes an eighth
// of a byte a pixel), a 32-bit one in its own pixels; a PNG written as a
// PNG is written as it is.
TEST_F(PhotoImportTest, APhotosShareOfTheBudgetCoversItsLargestFormBeforeItIsWritten)
{
    const QSize size(100, 80);
    const qint64 pixels = 100 * 80;
    QByteArray rgba16; // a transparent half and an opaque red half
    for (int x = 0; x < size.width(); ++x)
        rgba16 += x < 50 ? QByteArray(8, '\0') : QByteArray("\xff\xff\0\0\0\0\xff\xff", 8);
    QByteArray rgba8;
    for (int x = 0; x < size.width(); ++x)
        rgba8 += x < 50 ? QByteArray(4, '\0') : QByteArray("\xff\0\0\xff", 4);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 share;
    } cases[] = {
        {"rgba16.jpg", pngOf(size, 16, 6, rgba16), pixels * 8 + pixels * 4},
        {"rgba16.png", pngOf(size, 16, 6, rgba16), pixels * 8},
        {"rgba8.jpg", pngOf(size, 8, 6, rgba8), pixels * 4},
        {"palet1.jpg", palettePngWithTransparency(size), 16 * 80},
        {"palet8.jpg", palettePngWithTransparency(size, 8), pixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(QLatin1String(c.name), c.bytes);
        std::optional<PhotoImportFile> file = photoImportTarget(QLatin1String(c.name));
        ASSERT_TRUE(file);
        file->source = source.filePath(QLatin1String(c.name));
        PixelBudget budget(qint64(64) * 1024 * 1024);
        const PreparedPhoto prepared = preparePhoto(*file, &budget);
        ASSERT_TRUE(prepared.error.isEmpty()) << prepared.error.toStdString();
        EXPECT_EQ(budget.peak(), c.share);
        EXPECT_EQ(budget.taken(), 0);
        const QImage written(prepared.staged);
        EXPECT_TRUE(nearColour(written.pixelColor(75, 40), Qt::red));
        if (file->format == PhotoFormat::Jpeg) {
            EXPECT_TRUE(nearColour(written.pixelColor(25, 40), Qt::white));
        } else {
            EXPECT_EQ(qAlpha(written.pixel(25, 40)), 0);
        }
        QFile::remove(prepared.staged);
    }
}

// The import decodes within its budget of decoded pixels: a picture larger
// than the whole budget is decoded alone, and what it took is free again
// once its photo is staged.
TEST_F(PhotoImportTest, PreparingAPhotoTakesItsShareOfTheBudgetOnlyWhileItsPixelsAreHeld)
{
    put(QStringLiteral("B45.jpg"), largePhotoBytes());
    PixelBudget budget(qint64(64) * 1024 * 1024); // smaller than the photo's 182 MB
    const std::optional<PhotoImportFile> file = photoImportTarget(QStringLiteral("B45.jpg"));
    ASSERT_TRUE(file);
    PhotoImportFile target = *file;
    target.source = source.filePath(QStringLiteral("B45.jpg"));
    const PreparedPhoto prepared = preparePhoto(target, &budget);
    EXPECT_TRUE(prepared.error.isEmpty()) << prepared.error.toStdString();
    EXPECT_FALSE(prepared.staged.isEmpty());
    EXPECT_EQ(budget.peak(), budget.total());
    EXPECT_EQ(budget.taken(), 0);
    QFile::remove(prepared.staged);
}

TEST_F(PhotoImportTest, UnsafeNamesAreListedAfterTheSuccessMessage)
{
    put(QStringLiteral("ok.jpg"), pictureBytes(Qt::red, "JPG"));
    put(QString(197, QLatin1Char('n')) + QStringLiteral(".jpg"), pictureBytes(Qt::red, "JPG"));
    PhotoImportWindow w(hooks());
    runImport(w, source.path());
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("ok.jpg")});
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Foto Berhasil di import"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("Foto yang tidak diimport"));
    ASSERT_EQ(lists[0].lines.size(), 1);
    EXPECT_TRUE(lists[0].lines[0].contains(QStringLiteral("terlalu panjang")));
}

TEST_F(PhotoImportTest, WindowNoteFolderPickerAndBusyButtons)
{
    for (int i = 0; i < 40; ++i)
        put(QStringLiteral("%1.jpg").arg(i), pictureBytes(Qt::red, "JPG", QSize(600, 800)));
    PhotoImportWindow w(hooks());
    EXPECT_EQ(w.objectName(), QString::fromLatin1(n::Window));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Import Foto"));
    EXPECT_EQ(form::find<QLabel>(&w, n::Label3)->text(),
              QStringLiteral("Catatatan : Nama File foto harus sama dengan ") + keyFieldCaption()
                  + QStringLiteral(" masing-masing siswa dan berformat *.jpg."));
    auto* text = form::find<QLineEdit>(&w, n::Text1);
    EXPECT_TRUE(text->text().isEmpty());

    prompts.folders = {source.path()};
    click(w, n::Cmdopen);
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Select Directory")});
    EXPECT_EQ(text->text(), source.path());
    click(w, n::Cmdopen); // cancelled: the folder stays
    EXPECT_EQ(text->text(), source.path());

    click(w, n::Cmdimport);
    EXPECT_TRUE(w.isImporting());
    EXPECT_FALSE(form::find<QPushButton>(&w, n::Cmdimport)->isEnabled());
    EXPECT_FALSE(form::find<QPushButton>(&w, n::Cmdtutup)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isImporting(), 30000);
    EXPECT_TRUE(form::find<QPushButton>(&w, n::Cmdimport)->isEnabled());
    EXPECT_EQ(photoFolder().size(), 40);
}

// By the keyboard: Enter on "Import"; every control is greyed while it
// runs, and afterwards the focus stands on "Import" again.
TEST_F(PhotoImportTest, TheFocusComesBackToImportAfterTheImport)
{
    putExampleFolder();
    PhotoImportWindow w(hooks());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    form::find<QLineEdit>(&w, n::Text1)->setText(source.path());
    QPushButton* import = form::find<QPushButton>(&w, n::Cmdimport);
    import->setFocus();
    QTest::keyClick(import, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isImporting(), 30000);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, QStringLiteral("Foto Berhasil di import"));
    EXPECT_EQ(w.focusWidget(), import);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PhotoImportTest, CancelStopsTheImport)
{
    for (int i = 0; i < 200; ++i)
        put(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')), pictureBytes(Qt::red, "JPG", QSize(600, 800)));
    PhotoImportWindow w(hooks());
    form::find<QLineEdit>(&w, n::Text1)->setText(source.path());
    click(w, n::Cmdimport);
    w.cancelImport();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isImporting(), 30000);
    EXPECT_LT(photoFolder().size(), 200);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.last()->text.startsWith(QStringLiteral("Import foto dibatalkan.")));
    EXPECT_TRUE(lists.empty());
}

// The messages in their own event loops, as the operator meets them: the
// window's timers and deferred work run inside them. However soon an import
// ends, its messages stay until answered, no progress window shows over
// them, and the window lives on and imports again.
TEST_F(PhotoImportTest, FastImportLivesThroughItsRealMessages)
{
    const struct {
        int good;
        bool damaged; // a damaged picture after the good ones: the question, answered Yes
    } cases[] = {{1, false}, {2, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.good);
        QTemporaryDir pictures;
        for (int i = 0; i < c.good; ++i) {
            QFile f(pictures.filePath(QStringLiteral("%1.jpg").arg(1001 + i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pictureBytes(Qt::red, "JPG"));
        }
        if (c.damaged) {
            QFile f(pictures.filePath(QStringLiteral("2001.jpg")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        QDir(photosFolder()).removeRecursively();

        RealMessageBoxes boxes(prompts);
        PhotoImportWindow w(hooks());
        w.show();
        for (int run = 0; run < 2; ++run) {
            boxes.answered.clear();
            runImport(w, pictures.path());
            // The messages must come; the bound only ends a hang. Then a
            // while past the moment the progress would show.
            EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.answered.size() >= (c.damaged ? 2 : 1); }, 60000));
            QTest::qWait(600);
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(boxes.answered.size(), c.damaged ? 2 : 1);
            if (c.damaged) {
                EXPECT_TRUE(boxes.answered.first().endsWith(QStringLiteral("\nContinue?")));
            }
            EXPECT_EQ(boxes.answered.last(), QStringLiteral("Foto Berhasil di import"));
            EXPECT_FALSE(boxes.progressShown);
            EXPECT_EQ(photoFolder().size(), c.good);
        }
    }
}

// Each import first removes what a cut-short import left in photos/, and
// writes its photos with the mode any new file of the user's gets.
TEST_F(PhotoImportTest, ImportSweepsLeftoversAndFollowsTheUmask)
{
    folder.write(QStringLiteral("photos/.photo-aB3dEf.part"), "cut short");
    folder.write(QStringLiteral("photos/.photo-keep.part"), "other");
    folder.write(QStringLiteral("photos/sub/.photo-aB3dEf.part"), "in a sub-folder");
    put(QStringLiteral("1001.jpg"), pictureBytes(Qt::red, "JPG"));
    put(QStringLiteral("1002.png"), pictureBytes(Qt::blue, "PNG"));
    const mode_t before = ::umask(022);
    {
        PhotoImportWindow w(hooks());
        runImport(w, source.path());
    }
    ::umask(before);
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral(".photo-keep.part"), QStringLiteral("1001.jpg"),
                                          QStringLiteral("1002.png")}));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("photos/sub/.photo-aB3dEf.part"))));
    for (const char* name : {"1001.jpg", "1002.png"}) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(photosFolder()).filePath(QLatin1String(name))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0644)) << name;
    }
}
