// Pictures decoded whole: a JPEG or PNG whose data end before the picture is
// whole is refused, a whole one (with bytes after its end, too) is taken.

#include "platform/PictureFile.h"

#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace lumadex;
using namespace lumadex::test;

namespace {

enum class Outcome { Taken, CutShort, NotAPicture };

struct PictureCase {
    const char* name;
    QByteArray bytes;
    Outcome outcome;
    QByteArray format;
};

std::vector<PictureCase> pictureCases()
{
    const QByteArray jpeg = noisyPictureBytes("jpeg");
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(300, 400), true);
    const QByteArray png = noisyPictureBytes("png");
    const int scan = jpegScanDataStart(jpeg);
    const int progressiveScan = jpegScanDataStart(progressive);
    return {
        {"whole JPEG", jpeg, Outcome::Taken, "jpeg"},
        {"whole progressive JPEG", progressive, Outcome::Taken, "jpeg"},
        {"JPEG with bytes after its end", jpeg + QByteArray(5000, '\0'), Outcome::Taken, "jpeg"},
        {"progressive JPEG with bytes after its end", progressive + QByteArray("camera trailer"), Outcome::Taken,
         "jpeg"},
        {"JPEG of exactly 16,384 bytes", jpegPaddedTo(noisyPictureBytes("jpeg", QSize(60, 50)), 16384),
         Outcome::Taken, "jpeg"},
        {"small JPEG", noisyPictureBytes("jpeg", QSize(4, 4)), Outcome::Taken, "jpeg"},
        {"whole PNG", png, Outcome::Taken, "png"},
        {"PNG with bytes after its end", png + QByteArray(100, 'x'), Outcome::Taken, "png"},
        {"JPEG cut inside its headers", jpeg.left(20), Outcome::CutShort, "jpeg"},
        {"JPEG cut before its scan", jpeg.left(scan - 1), Outcome::CutShort, "jpeg"},
        {"JPEG cut just after its scan starts", jpeg.left(scan + 10), Outcome::CutShort, "jpeg"},
        {"JPEG cut to 3,000 bytes", jpeg.left(3000), Outcome::CutShort, "jpeg"},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), Outcome::CutShort, "jpeg"},
        {"JPEG one byte short of its end", jpeg.left(jpeg.size() - 1), Outcome::CutShort, "jpeg"},
        {"progressive JPEG cut just after its first scan starts", progressive.left(progressiveScan + 10),
         Outcome::CutShort, "jpeg"},
        {"progressive JPEG cut in half", progressive.left(progressive.size() / 2), Outcome::CutShort, "jpeg"},
        {"progressive JPEG one byte short of its end", progressive.left(progressive.size() - 1), Outcome::CutShort,
         "jpeg"},
        {"PNG cut inside its header", png.left(20), Outcome::CutShort, "png"},
        {"PNG cut to 3,000 bytes", png.left(3000), Outcome::CutShort, "png"},
        {"PNG cut in half", png.left(png.size() / 2), Outcome::CutShort, "png"},
        {"PNG without its end chunk", png.left(png.size() - 12), Outcome::CutShort, "png"},
        {"text", QByteArray("NIS;Nama\n1;Ani\n"), Outcome::NotAPicture, ""},
        {"empty", QByteArray(), Outcome::NotAPicture, ""},
    };
}

void expectOutcome(const PictureCase& c, const DecodedPicture& decoded)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded.format, c.format);
    switch (c.outcome) {
    case Outcome::Taken:
        EXPECT_FALSE(decoded.image.isNull());
        EXPECT_TRUE(decoded.reason.isEmpty()) << decoded.reason.toStdString();
        break;
    case Outcome::CutShort:
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.reason, cutShortPictureReason());
        break;
    case Outcome::NotAPicture:
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.reason, QStringLiteral("Unsupported image format"));
        break;
    }
}

} // namespace

TEST(PictureFile, PicturesInMemoryAreTakenOnlyWhole)
{
    for (const PictureCase& c : pictureCases()) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        expectOutcome(c, decodeWholePicture(&buffer, false));
    }
}

TEST(PictureFile, PictureFilesAreTakenOnlyWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const PictureCase& c : pictureCases()) {
        QFile file(dir.filePath(QStringLiteral("picture")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expectOutcome(c, decodeWholePicture(&file, true));
    }
}

TEST(PictureFile, TheMessageNamesTheFileAndTheReason)
{
    EXPECT_EQ(unreadablePictureText(QStringLiteral("/tmp/foto/1.jpg"), cutShortPictureReason()),
              QStringLiteral("File \"/tmp/foto/1.jpg\" bukan gambar yang dapat dibuka.\n")
                  + cutShortPictureReason());
}
