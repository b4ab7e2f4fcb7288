// A student's photo file: its name, the lookup, reading a chosen picture,
// writing and deleting.

#include "cardreport/PrintPictures.h"
#include "register/StudentPhoto.h"
#include "tests/register/PhotoFixtures.h"
#include "tests/register/RegisterTestSupport.h"

#include <QFile>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Adds to the register database fixture two ways to see what a write or delete left on disk: the
// photos/ listing and the bytes of one file.
class StudentPhotoTest : public RegisterDatabaseTest {
protected:
    // The files of photos/, sorted.
    QStringList photoFolder() const
    {
        // Hidden is included so that staging files, whose names begin with a dot, show up in the
        // checks that nothing half-written stays; subfolders are left out.
        return QDir(photosFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(folder.file(relative));
        // A file that cannot be opened reads as an empty array, so a missing file compares equal
        // to an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(StudentPhotoNames, NamesPathsAndNumbersThatCannotNameAFile)
{
    TempProgramFolder folder;
    // A slash becomes a dash and every other character is kept, so "../x" turns into "..-x" and
    // stays inside photos/. A backslash, a tab or DEL is refused. The length limit counts encoded
    // bytes, not characters: 196 ASCII letters pass and 197 fail, and 98 two-byte é (196 bytes)
    // pass while 99 (198 bytes) fail.
    const struct {
        QString nis;
        QString name;
        PhotoNameProblem problem;
    } cases[] = {
        {QStringLiteral("7/B/2025"), QStringLiteral("7-B-2025"), PhotoNameProblem::None},
        {QStringLiteral(" 12 a'b"), QStringLiteral(" 12 a'b"), PhotoNameProblem::None},
        {QStringLiteral("../x"), QStringLiteral("..-x"), PhotoNameProblem::None},
        {QStringLiteral("1/2"), QStringLiteral("1-2"), PhotoNameProblem::None},
        {QString(), QString(), PhotoNameProblem::Empty},
        {QStringLiteral("."), QStringLiteral("."), PhotoNameProblem::Dots},
        {QStringLiteral(".."), QStringLiteral(".."), PhotoNameProblem::Dots},
        {QStringLiteral("..\\x"), QStringLiteral("..\\x"), PhotoNameProblem::BadCharacter},
        {QStringLiteral("a\\b"), QStringLiteral("a\\b"), PhotoNameProblem::BadCharacter},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb"), PhotoNameProblem::BadCharacter},
        {QStringLiteral("a\x7f"), QStringLiteral("a\x7f"), PhotoNameProblem::BadCharacter},
        {QString(196, QLatin1Char('a')), QString(196, QLatin1Char('a')), PhotoNameProblem::None},
        {QString(197, QLatin1Char('a')), QString(197, QLatin1Char('a')), PhotoNameProblem::TooLong},
        {QString(98, QChar(0xE9)), QString(98, QChar(0xE9)), PhotoNameProblem::None},  // 196 bytes
        {QString(99, QChar(0xE9)), QString(99, QChar(0xE9)), PhotoNameProblem::TooLong}, // 198 bytes + ".jpg"
    };
    // The name is still built for refused numbers; only photoNameProblem tells them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(studentPhotoName(c.nis), c.name) << c.nis.toStdString();
        EXPECT_EQ(photoNameProblem(c.nis), c.problem) << c.nis.toStdString();
        // The register and the printed card must derive the same name, or the card would miss
        // photos the register saved.
        EXPECT_EQ(studentPhotoName(c.nis), PrintPictures::photoName(c.nis)); // the card's name
    }
    // The extension is passed in and joined after the derived name inside photos/.
    EXPECT_EQ(studentPhotoPath(QStringLiteral("7/B/2025"), QStringLiteral("png")),
              folder.file(QStringLiteral("photos/7-B-2025.png")));
    EXPECT_EQ(placeholderPhotoPath(), folder.file(QStringLiteral("images/temp.jpg")));
    // Only the TooLong text is checked, and only for being non-empty.
    EXPECT_FALSE(photoNameProblemText(PhotoNameProblem::TooLong).isEmpty());
}

// With both 1-A.png and 1-A.jpg present, the PNG wins. Extension case and base-name case are both
// ignored when matching.
TEST_F(StudentPhotoTest, LookupPrefersPngThenJpgInAnyLetterCaseThenThePlaceholder)
{
    folder.write(QStringLiteral("images/temp.jpg"), pictureBytes(Qt::gray, "JPG"));
    folder.write(QStringLiteral("photos/1-A.png"), pictureBytes(Qt::red, "PNG"));
    folder.write(QStringLiteral("photos/1-A.jpg"), pictureBytes(Qt::blue, "JPG"));
    folder.write(QStringLiteral("photos/2-B.JPG"), pictureBytes(Qt::green, "JPG")); // copied from Windows
    // An undecodable PNG beside a good JPG: the lookup goes on to the next candidate instead of
    // stopping at the first existing file.
    folder.write(QStringLiteral("photos/3.png"), "not a picture");
    folder.write(QStringLiteral("photos/3.jpg"), pictureBytes(Qt::yellow, "JPG"));

    EXPECT_EQ(studentPhotoFiles(QStringLiteral("1/A")),
              (QStringList{folder.file(QStringLiteral("photos/1-A.png")), folder.file(QStringLiteral("photos/1-A.jpg"))}));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("1/A"))), Qt::red));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("2/B"))), Qt::green));
    // "2/b" derives "2-b" yet finds 2-B.JPG, so the base name is matched regardless of letter case
    // too.
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("2/b"))), Qt::green));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("3"))), Qt::yellow));
    // A number with no file, and an empty number, both fall back to the placeholder.
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("4"))), Qt::gray));
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QString())), Qt::gray));
    // The card finds the same files.
    PrintPictures card;
    // The card's lookup, asked for a size, still finds the upper-case .JPG file.
    EXPECT_TRUE(nearColour(centreColour(card.photo(QStringLiteral("2/B"), QSizeF(900, 1080))), Qt::green));

    QFile::remove(placeholderPhotoPath());
    // Without the placeholder the lookup returns a null image rather than failing.
    EXPECT_TRUE(loadStudentPhoto(QStringLiteral("4")).isNull());
}

TEST_F(StudentPhotoTest, AChosenFileIsReadByItsContentWithinTheSizeLimit)
{
    // The format comes from the content, not the extension: a PNG named .jpg reads as Png, and a
    // BMP is accepted with format Jpeg. The size limit is inclusive: exactly kMaxPhotoFileBytes is
    // Ok and one byte more is TooLarge.
    const struct {
        const char* file;
        QByteArray bytes;
        ChosenPhoto::Status status;
        PhotoFormat format;
    } cases[] = {
        {"in/red.jpg", pictureBytes(Qt::red, "JPG"), ChosenPhoto::Status::Ok, PhotoFormat::Jpeg},
        {"in/green.png", pictureBytes(Qt::green, "PNG"), ChosenPhoto::Status::Ok, PhotoFormat::Png},
        {"in/x.jpeg", pictureBytes(Qt::blue, "JPG"), ChosenPhoto::Status::Ok, PhotoFormat::Jpeg},
        {"in/png-named.jpg", pictureBytes(Qt::blue, "PNG"), ChosenPhoto::Status::Ok, PhotoFormat::Png},
        {"in/old.bmp", pictureBytes(Qt::blue, "BMP"), ChosenPhoto::Status::Ok, PhotoFormat::Jpeg},
        {"in/limit.jpg", jpegOfLength(Qt::red, kMaxPhotoFileBytes), ChosenPhoto::Status::Ok, PhotoFormat::Jpeg},
        {"in/over.jpg", jpegOfLength(Qt::red, kMaxPhotoFileBytes + 1), ChosenPhoto::Status::TooLarge,
         PhotoFormat::Jpeg},
        {"in/notes.jpg", QByteArray("Daftar siswa kelas 7"), ChosenPhoto::Status::Unreadable, PhotoFormat::Jpeg},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromLatin1(c.file);
        folder.write(file, c.bytes);
        const ChosenPhoto chosen = readChosenPhoto(folder.file(file));
        EXPECT_EQ(chosen.status, c.status) << c.file;
        // Only an Ok result carries a picture; every refusal leaves it null.
        if (c.status == ChosenPhoto::Status::Ok) {
            EXPECT_EQ(chosen.format, c.format) << c.file;
            EXPECT_FALSE(chosen.picture.isNull()) << c.file;
        } else {
            EXPECT_TRUE(chosen.picture.isNull()) << c.file;
        }
        // The error names the file so the operator can tell which choice failed.
        if (c.status == ChosenPhoto::Status::Unreadable) {
            EXPECT_TRUE(chosen.error.contains(QStringLiteral("notes.jpg"))) << chosen.error.toStdString();
        }
    }
    // A file that does not exist is reported as Unreadable, like one that does not decode.
    const ChosenPhoto missing = readChosenPhoto(folder.file(QStringLiteral("in/none.jpg")));
    EXPECT_EQ(missing.status, ChosenPhoto::Status::Unreadable);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("none.jpg")));
}

TEST_F(StudentPhotoTest, WritingReplacesTheStudentsOtherFilesAndLoadsAgainOnTheCard)
{
    QImage red(40, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    // 7-b-2025.JPG differs from the derived name 7-B-2025 only in letter case. The write must
    // remove it, while other.jpg belongs to no one involved and stays.
    folder.write(QStringLiteral("photos/7-b-2025.JPG"), pictureBytes(Qt::green, "JPG"));
    folder.write(QStringLiteral("photos/other.jpg"), pictureBytes(Qt::green, "JPG"));

    QString error;
    ASSERT_TRUE(writeStudentPhoto(QStringLiteral("7/B/2025"), red, PhotoFormat::Png, &error)) << error.toStdString();
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("7-B-2025.png"), QStringLiteral("other.jpg")}));
    EXPECT_EQ(QImage(folder.file(QStringLiteral("photos/7-B-2025.png"))).size(), QSize(40, 50));

    // Switching format replaces the .png with a .jpg, so a student never keeps two photos.
    ASSERT_TRUE(writeStudentPhoto(QStringLiteral("7/B/2025"), blue, PhotoFormat::Jpeg, &error));
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("7-B-2025.jpg"), QStringLiteral("other.jpg")}));
    // A JPEG file begins with the bytes FF D8.
    EXPECT_TRUE(read(QStringLiteral("photos/7-B-2025.jpg")).startsWith("\xFF\xD8")); // JPEG inside
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("7/B/2025"))), Qt::blue));
    PrintPictures card;
    EXPECT_TRUE(nearColour(centreColour(card.photo(QStringLiteral("7/B/2025"), QSizeF(900, 1080))), Qt::blue));

    // A picture that cannot be encoded leaves the old photo whole and no
    // temporary file behind.
    const QByteArray before = read(QStringLiteral("photos/7-B-2025.jpg"));
    // This is wider than the 65535 pixels a JPEG can hold, so encoding fails before anything
    // replaces the old file.
    QImage tooWide(70000, 1, QImage::Format_RGB32);
    tooWide.fill(Qt::white);
    EXPECT_FALSE(writeStudentPhoto(QStringLiteral("7/B/2025"), tooWide, PhotoFormat::Jpeg, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(QStringLiteral("photos/7-B-2025.jpg")), before);
    // The listing includes hidden files, so this also shows that no staging file remains.
    EXPECT_EQ(photoFolder(), (QStringList{QStringLiteral("7-B-2025.jpg"), QStringLiteral("other.jpg")}));
}

// A photo's content: for a JPEG a picture with transparency is put on white
// (whatever its pixel format), the caller's picture left as it was; no
// photo carries the picture's texts (a JPEG's comments as Qt reads them).
TEST(StudentPhotoEncoding, PhotosArePutOnWhiteForAJpegAndCarryNoTexts)
{
    const QRgb clear = qRgba(0, 0, 0, 0);
    const QRgb halfRed = qRgba(255, 0, 0, 128);
    // The left half is fully clear and the right half is half-transparent red, converted into each
    // format under test.
    const auto picture = [&](QImage::Format format) {
        QImage img(16, 8, QImage::Format_ARGB32);
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                img.setPixel(x, y, x < 8 ? clear : halfRed);
        return img.convertToFormat(format);
    };
    // The same two colours, given through a colour table, for the palette formats.
    const auto indexed = [&](QImage::Format format) {
        QImage img(16, 8, format);
        img.setColorTable({clear, halfRed});
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                img.setPixel(x, y, x < 8 ? 0 : 1);
        return img;
    };
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"ARGB32", picture(QImage::Format_ARGB32)},
        {"ARGB32, premultiplied", picture(QImage::Format_ARGB32_Premultiplied)},
        {"RGBA64", picture(QImage::Format_RGBA64)},
        {"RGBA8888", picture(QImage::Format_RGBA8888)},
        {"Indexed8", indexed(QImage::Format_Indexed8)},
        {"Mono", indexed(QImage::Format_Mono)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = c.image;
        // A 5000-character text: the size check below fails if it is carried into the encoded
        // file.
        image.setText(QStringLiteral("Comment"), QString(5000, u'x'));
        // A deep copy is kept to prove the encoder alters neither the caller's pixels nor its
        // format.
        const QImage before = image.copy();
        for (const PhotoFormat format : {PhotoFormat::Jpeg, PhotoFormat::Png}) {
            QString error;
            const QByteArray bytes = encodeStudentPhoto(image, format, &error);
            ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
            const QImage back = QImage::fromData(bytes);
            EXPECT_TRUE(back.textKeys().isEmpty()) << back.textKeys().join(u',').toStdString();
            EXPECT_LT(bytes.size(), 2000);
            if (format == PhotoFormat::Jpeg) {
                // A clear pixel put on white comes out white.
                EXPECT_TRUE(nearColour(back.pixelColor(2, 4), Qt::white, 8));
                // Half-alpha red over white gives red 255·0.5+255·0.5 = 255, and green and blue
                // 0·0.5+255·0.5 ≈ 127. The tolerance of 8 absorbs JPEG loss.
                EXPECT_TRUE(nearColour(back.pixelColor(13, 4), QColor(255, 127, 127), 8))
                    << back.pixelColor(13, 4).name().toStdString();
            }
        }
        EXPECT_EQ(image, before);
        EXPECT_EQ(image.format(), c.image.format());
    }
}

TEST_F(StudentPhotoTest, NumbersThatCannotNameAFileWriteNothingAnywhere)
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The program folder's top-level entries are taken as a snapshot, so any file or folder
    // created anywhere would show.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // These include a backslash, an empty number, "..", and a newline, none of which can name a
    // photo.
    for (const QString& nis : {QStringLiteral("..\\x"), QStringLiteral("a\\b"), QString(), QStringLiteral(".."),
                               QStringLiteral("x\ny")}) {
        QString error;
        EXPECT_FALSE(writeStudentPhoto(nis, red, PhotoFormat::Jpeg, &error)) << nis.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(photoFolder().isEmpty());
    // A refused number creates nothing anywhere, not even a folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_F(StudentPhotoTest, DeletingKeepsAFileAnotherStudentStillShows)
{
    // "1/2" and "1-2" both derive the photo name 1-2, so one file shows for two students.
    addStudent({QStringLiteral("1/2"), QString(), QStringLiteral("Ani")});
    addStudent({QStringLiteral("1-2"), QString(), QStringLiteral("Budi")});
    folder.write(QStringLiteral("photos/1-2.jpg"), pictureBytes(Qt::red, "JPG"));
    folder.write(QStringLiteral("photos/1-2.PNG"), pictureBytes(Qt::red, "PNG"));
    folder.write(QStringLiteral("photos/9.jpg"), pictureBytes(Qt::red, "JPG"));

    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = '1/2'"));
    // Ani's row is gone but Budi's "1-2" still shows 1-2, so the call succeeds and keeps every
    // file.
    EXPECT_TRUE(deleteStudentPhotos(db(), QStringLiteral("1/2")));
    EXPECT_EQ(photoFolder().size(), 3);

    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = '1-2'"));
    QString error;
    // Once no student shows 1-2, both of its files go, whatever the extension's letter case; 9.jpg
    // belongs to another name and stays.
    EXPECT_TRUE(deleteStudentPhotos(db(), QStringLiteral("1-2"), &error)) << error.toStdString();
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("9.jpg")});

    // A number that cannot name a photo deletes nothing.
    EXPECT_TRUE(deleteStudentPhotos(db(), QStringLiteral("..")));
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("9.jpg")});

    // Letter case does not tell two students' photo names apart.
    addStudent({QStringLiteral("AB/1")});
    // AB/1 derives AB-1, which counts as using ab-1.
    EXPECT_TRUE(photoNameInUse(db(), QStringLiteral("ab-1")));
    EXPECT_FALSE(photoNameInUse(db(), QStringLiteral("ab-2")));
}

// A write cut short leaves a staging file, ".photo-" six letters or digits
// ".part", directly in photos/; the sweep removes exactly those.
TEST_F(StudentPhotoTest, SweepRemovesOnlyStagingFilesDirectlyInPhotos)
{
    // Valid names have exactly six ASCII letters or digits. The rejected ones have five or seven
    // characters, an underscore, a non-ASCII letter, a different letter case in "photo" or "part",
    // or something before or after the pattern.
    const QStringList staging = {QStringLiteral(".photo-AbC123.part"), QStringLiteral(".photo-abcdef.part"),
                                 QStringLiteral(".photo-ZZZZZZ.part"), QStringLiteral(".photo-000000.part")};
    const QStringList others = {
        QStringLiteral(".photo-abcde.part"),   QStringLiteral(".photo-abcdefg.part"),
        QStringLiteral("photo-abcdef.part"),   QStringLiteral(".photo-abcdef.part.jpg"),
        QStringLiteral(".photo-abc_ef.part"),  QStringLiteral(".Photo-abcdef.part"),
        QStringLiteral(".photo-abcdef.PART"),  QStringLiteral(".photo-abcdef.part~"),
        QStringLiteral(".photo-abcd\u00e9f.part"), QStringLiteral("1001.jpg"),
        QStringLiteral(".photo-abcdef"),       QStringLiteral("x.photo-abcdef.part"),
    };
    for (const QString& name : staging + others) {
        EXPECT_EQ(isPhotoStagingName(name), staging.contains(name)) << name.toStdString();
        folder.write(QStringLiteral("photos/") + name, "x");
    }
    // This one sits in a subfolder, and only the top of photos/ is swept.
    folder.write(QStringLiteral("photos/sub/.photo-abcdef.part"), "x");
    // A folder under a valid staging name is not removed; only files are.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("photos/.photo-qwerty.part"))));

    // The return value counts the files removed: four here and none on a second run.
    EXPECT_EQ(sweepPhotoStaging(), staging.size());
    QStringList left = others;
    left << QStringLiteral(".photo-qwerty.part") << QStringLiteral("sub");
    left.sort();
    EXPECT_EQ(QDir(photosFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              left);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("photos/sub/.photo-abcdef.part"))));
    EXPECT_EQ(sweepPhotoStaging(), 0);

    // A missing photos/ is no fault.
    QDir(photosFolder()).removeRecursively();
    // A missing photos/ counts as zero removed rather than an error.
    EXPECT_EQ(sweepPhotoStaging(), 0);
}

// A staging file whose write fails (here the file-size limit cuts it off)
// goes at once; the old photo stays whole.
TEST_F(StudentPhotoTest, FailedWriteLeavesNoStagingFile)
{
    folder.write(QStringLiteral("photos/1001.png"), pictureBytes(Qt::red, "PNG"));
    const QByteArray old = read(QStringLiteral("photos/1001.png"));
    // Pixel values that barely repeat keep the PNG far above 4096 bytes (raw data is 400·400·3 =
    // 480000 bytes), so the write must cross the limit.
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x + 3 * y) % 256));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString stagingError, writeError;
    // Staging 64 KiB under a 4096-byte limit must fail and report the folder.
    const QString staged = stageStudentPhoto(QByteArray(64 * 1024, 'x'), &stagingError);
    const bool written = writeStudentPhoto(QStringLiteral("1001"), noise, PhotoFormat::Png, &writeError);
    // The limit and the handler are restored before any check, so the rest of the run writes
    // freely.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(staged.isEmpty());
    EXPECT_TRUE(stagingError.startsWith(QStringLiteral("Foto tidak dapat disimpan di folder"))) << stagingError.toStdString();
    EXPECT_FALSE(written);
    EXPECT_FALSE(writeError.isEmpty());
    // Only the old photo remains: the staging file of the failed write was removed.
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1001.png")});
    EXPECT_EQ(read(QStringLiteral("photos/1001.png")), old);
}

// A photo gets the mode any new file of the user's gets: 0666 less the umask.
TEST_F(StudentPhotoTest, PhotosFollowTheUmask)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        ::umask(c.umask);
        // The same photo is written in each round, so its mode must come from the umask at that
        // write, not from the file left by the round before.
        ASSERT_TRUE(writeStudentPhoto(QStringLiteral("7/B"), QImage::fromData(pictureBytes(Qt::red, "PNG")),
                                      PhotoFormat::Jpeg));
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file(QStringLiteral("photos/7-B.jpg"))).constData(), &st), 0);
        // Masking with 07777 keeps the permission bits and drops the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.umask;
    }
    ::umask(before);
}
