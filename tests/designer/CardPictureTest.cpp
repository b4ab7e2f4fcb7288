/*
 * Tests the card designer's picture slots: the per-slot table of fixed file names, forced sizes
 * and dialog filters, loadCardPicture, which asks for a file, decodes it and updates the layout,
 * and PendingPictures, which holds chosen bytes until commit writes them into the program folder's
 * images files. The fixture joins a temporary program folder with scripted prompts: queued paths
 * answer the open dialogs in order, an empty queue acts as Cancel, and shown messages are
 * recorded. A load only stages a choice, so the tests check that nothing reaches images/ before
 * commit. They also check that every refused or failed load leaves the element's picture and size,
 * and the pending set, as they were.
 */
#include "designer/CardPictures.h"

#include "platform/AppPaths.h"
#include "platform/PictureFile.h"
#include "tests/designer/DesignerTestSupport.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// The fields are shared by all calls within one test, so a later load sees the layout and pending
// choices left by earlier ones.
struct CardPictureLoad : ::testing::Test {
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    CardLayout layout;
    PendingPictures pending;

    // Writes the bytes under chosen/ in the temporary folder and returns the full path, ready to
    // be pushed onto prompts.files as the next dialog answer; sources stay apart from images/,
    // which is where commit writes.
    QString put(const QString& name, const QByteArray& bytes)
    {
        folder.write(QStringLiteral("chosen/") + name, bytes);
        return folder.file(QStringLiteral("chosen/") + name);
    }
};

} // namespace

// Checks each slot's fixed info: an empty forced size means the element keeps its own size. Only
// backgrounds have the "Open" title and a filter for jpg in both letter cases but not png; every
// other slot accepts gif, jpg and png in both cases.
TEST(CardPictures, Table)
{
    struct Row {
        CardPicture slot;
        const char* file;
        QSize forced;
        bool background;
    };
    const Row rows[] = {
        {CardPicture::Logo, "logo.gif", QSize(700, 700), false},
        {CardPicture::Logo2, "logo2.gif", QSize(700, 700), false},
        {CardPicture::Extra, "lain.gif", QSize(1000, 1000), false},
        {CardPicture::Signature, "ttd.gif", QSize(), false},
        {CardPicture::Stamp, "stempel.gif", QSize(), false},
        {CardPicture::FrontBackground, "front.jpg", QSize(), true},
        {CardPicture::BackBackground, "back.jpg", QSize(), true},
    };
    for (const Row& r : rows) {
        const CardPictureInfo& info = cardPictureInfo(r.slot);
        EXPECT_EQ(info.slot, r.slot);
        EXPECT_STREQ(info.fileName, r.file);
        EXPECT_EQ(info.forcedSize, r.forced) << r.file;
        EXPECT_EQ(info.background, r.background) << r.file;
        EXPECT_EQ(info.dialogTitle, r.background ? QStringLiteral("Open") : QString()) << r.file;
        if (r.background) {
            EXPECT_TRUE(info.filter.contains(QStringLiteral("*.jpg")));
            EXPECT_TRUE(info.filter.contains(QStringLiteral("*.JPG")));
            EXPECT_FALSE(info.filter.contains(QStringLiteral("*.png")));
        } else {
            for (const char* ext : {"*.gif", "*.GIF", "*.jpg", "*.JPG", "*.png", "*.PNG"})
                EXPECT_TRUE(info.filter.contains(QLatin1String(ext))) << ext;
        }
    }
}

// A 64x48 PNG is loaded into the logo, but the element's width and height become the table's
// forced 700x700, not the picture's pixel size; position and visibility are left alone.
TEST_F(CardPictureLoad, LogoLoadForcesItsSize)
{
    PictureElement& logo = layout.picture(PictureId::Logo);
    logo.left = 1800;
    logo.top = 120;
    logo.width = 660;
    logo.height = 630;
    logo.visible = false;
    prompts.files.push_back(put(QStringLiteral("school.png"), encoded(QSize(64, 48), Qt::red, "PNG")));

    EXPECT_TRUE(loadCardPicture(nullptr, CardPicture::Logo, layout, pending));
    EXPECT_EQ(logo.width, 700);
    EXPECT_EQ(logo.height, 700);
    EXPECT_EQ(logo.left, 1800);
    EXPECT_EQ(logo.top, 120);
    EXPECT_FALSE(logo.visible); // a hidden element stays hidden
    EXPECT_EQ(logo.picture.size(), QSize(64, 48));
    EXPECT_TRUE(prompts.messages.empty());
    // The load only stages the choice: the image is in the element and pending, but the fixed file
    // under images/ is not written until commit.
    EXPECT_TRUE(pending.isPending(CardPicture::Logo));
    EXPECT_FALSE(QFileInfo::exists(cardPicturePath(CardPicture::Logo))); // nothing written yet
}

// Every element starts at 615x615, except Stamp at 495x480. Slots with a forced size end at it,
// and slots without one keep their start size. For example, Extra goes from 615x615 to 1000x1000,
// while Stamp stays at 495x480.
TEST_F(CardPictureLoad, ForcedSizesAndKeptSizes)
{
    struct Row {
        CardPicture slot;
        PictureId element;
        QSizeF expected;
    };
    const Row rows[] = {
        {CardPicture::Logo2, PictureId::Logo2, QSizeF(700, 700)},
        {CardPicture::Extra, PictureId::Extra, QSizeF(1000, 1000)},
        {CardPicture::Signature, PictureId::Signature, QSizeF(615, 615)},
        {CardPicture::Stamp, PictureId::Stamp, QSizeF(495, 480)},
    };
    // One source file serves every row, but each load takes one path off the queue, so the path is
    // pushed again for each row.
    const QString png = put(QStringLiteral("p.png"), encoded(QSize(10, 10), Qt::green, "PNG"));
    for (const Row& r : rows) {
        PictureElement& e = layout.picture(r.element);
        e.width = r.element == PictureId::Stamp ? 495 : 615;
        e.height = r.element == PictureId::Stamp ? 480 : 615;
        prompts.files.push_back(png);
        EXPECT_TRUE(loadCardPicture(nullptr, r.slot, layout, pending));
        EXPECT_EQ(QSizeF(e.width, e.height), r.expected);
        EXPECT_FALSE(e.picture.isNull());
    }
}

// No file is queued, so each dialog returns nothing, which the load treats as Cancel: it returns
// false, shows no message, changes no size and stages nothing. Both a sized slot and a background
// are covered.
TEST_F(CardPictureLoad, CancelChangesNothing)
{
    PictureElement& logo = layout.picture(PictureId::Logo);
    logo.width = 660;
    logo.height = 630;
    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::Logo, layout, pending)); // no file: Cancel
    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::FrontBackground, layout, pending));
    EXPECT_EQ(logo.width, 660);
    EXPECT_EQ(logo.height, 630);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_TRUE(prompts.messages.empty());
}

// Decoding follows the file's content, not its name, for both a sized slot and a background.
TEST_F(CardPictureLoad, ReadByContentNotExtension)
{
    // A PNG named .jpg and a JPEG named .gif both load.
    prompts.files.push_back(put(QStringLiteral("really-png.jpg"), encoded(QSize(8, 9), Qt::red, "PNG")));
    EXPECT_TRUE(loadCardPicture(nullptr, CardPicture::Signature, layout, pending));
    EXPECT_EQ(layout.picture(PictureId::Signature).picture.size(), QSize(8, 9));
    prompts.files.push_back(put(QStringLiteral("really-jpeg.gif"), encoded(QSize(5, 6), Qt::red, "JPG")));
    EXPECT_TRUE(loadCardPicture(nullptr, CardPicture::BackBackground, layout, pending));
    EXPECT_EQ(layout.backBackground().picture.size(), QSize(5, 6));
}

// An undecodable file makes the load return false with exactly one message that has no icon and no
// title. The element keeps its 795x705 size and its previous 3x3 image, and nothing is pending.
TEST_F(CardPictureLoad, UnreadablePictureShowsTheReadersErrorAndKeepsTheElement)
{
    PictureElement& extra = layout.picture(PictureId::Extra);
    extra.width = 795;
    extra.height = 705;
    extra.picture = QImage(3, 3, QImage::Format_RGB32);
    const QImage before = extra.picture;
    prompts.files.push_back(put(QStringLiteral("broken.png"), QByteArray("not a picture at all")));

    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::Extra, layout, pending));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(prompts.messages[0].text.isEmpty());
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(prompts.messages[0].title, QString());
    EXPECT_EQ(QSizeF(extra.width, extra.height), QSizeF(795, 705));
    EXPECT_EQ(extra.picture, before);
    EXPECT_TRUE(pending.isEmpty());

    // A file that vanished: the file's own error text after the sentence.
    const QString gone = folder.file(QStringLiteral("gone.jpg"));
    // For a path that was never written, the message starts with the program's sentence naming the
    // path in native separators and ending in a newline; the text after that first newline must
    // not be empty.
    prompts.files.push_back(gone);
    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::FrontBackground, layout, pending));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.startsWith(QStringLiteral("File \"") + QDir::toNativeSeparators(gone)
                                                    + QStringLiteral("\" bukan gambar yang dapat dibuka.\n")))
        << prompts.messages[1].text.toStdString();
    EXPECT_FALSE(prompts.messages[1].text.section(QLatin1Char('\n'), 1).isEmpty());
}

// Every load button tells a file that is no readable picture, or a JPEG or
// picture cut short (JPEG, PNG, GIF, BMP), in the program's own words first,
// naming the file, then the reader's own text, that the picture is cut
// short, or that it is larger than the program reads; the element keeps its
// picture and size, and nothing is pending.
TEST_F(CardPictureLoad, EveryPictureLoadNamesTheUnreadableFileBeforeTheReadersText)
{
    // The fixtures give whole encoded pictures to cut, and the three reason texts the loader is
    // expected to append. Each slot gets text that is no picture (unknown-kind reason), and bytes
    // cut at several points of JPEG, progressive JPEG, PNG, GIF, animated GIF and BMP (cut-short
    // reason). There is also a PNG claiming 100x100 whose data cannot be read, and a JPEG header
    // claiming 20000x10001, which must give the too-large reason for that size.
    const QByteArray jpeg = noisyPictureBytes("jpeg");
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(300, 400), true);
    const QByteArray png = noisyPictureBytes("png");
    const QByteArray gif = gifBytes();
    const QByteArray animated = gifBytes(QSize(300, 400), 3);
    const QByteArray bmp = noisyPictureBytes("bmp");
    const QString unsupported = unknownPictureKindReason();
    const QString cutShort = cutShortPictureReason();
    const struct {
        CardPicture slot;
        const char* file;
        QByteArray bytes;
        QString readerText;
    } cases[] = {
        {CardPicture::Logo, "logo.png", "not a picture at all", unsupported},
        {CardPicture::Logo2, "logo2.gif", "GIF89a", cutShort},
        {CardPicture::Extra, "lain.jpg", "plain text", unsupported},
        {CardPicture::Signature, "ttd.png", "\x89PNG\r\n\x1a\n", cutShort},
        {CardPicture::Stamp, "stempel.gif", "stempel", unsupported},
        {CardPicture::FrontBackground, "depan.jpg", "\xff\xd8\xff", cutShort},
        {CardPicture::BackBackground, "belakang.jpg", "belakang", unsupported},
        {CardPicture::Logo, "logo-terpotong.jpg", jpeg.left(3000), cutShort},
        {CardPicture::Logo2, "logo2-terpotong.jpg", jpeg.left(jpeg.size() - 1), cutShort},
        {CardPicture::Extra, "lain-terpotong.png", png.left(3000), cutShort},
        {CardPicture::Signature, "ttd-terpotong.jpg", progressive.left(progressive.size() / 2), cutShort},
        {CardPicture::Stamp, "stempel-terpotong.png", png.left(png.size() / 2), cutShort},
        {CardPicture::FrontBackground, "depan-terpotong.jpg", jpeg.left(jpegScanDataStart(jpeg) + 10), cutShort},
        {CardPicture::BackBackground, "belakang-terpotong.jpg", progressive.left(3000), cutShort},
        {CardPicture::Logo, "logo-terpotong.gif", gif.left(gif.size() / 2), cutShort},
        {CardPicture::Logo2, "logo2-terpotong.gif", animated.left(3000), cutShort},
        {CardPicture::Extra, "lain-terpotong.gif", gif.left(gif.size() - 2), cutShort},
        {CardPicture::Signature, "ttd-terpotong.bmp", bmp.left(bmp.size() / 2), cutShort},
        {CardPicture::Stamp, "stempel-terpotong.gif", gif.left(800), cutShort},
        {CardPicture::Extra, "lain-rusak.png", pngClaiming(QSize(100, 100)),
         QStringLiteral("Unable to read image data")},
        {CardPicture::FrontBackground, "depan-besar.jpg",
         jpegClaiming(noisyPictureBytes("jpeg", QSize(64, 64)), QSize(20000, 10001)),
         tooLargePictureReason(QSize(20000, 10001))},
    };
    // This 3x3 image stands for the picture currently shown; each case puts it back into the slot,
    // and sets non-backgrounds to 795x705, so the checks afterwards compare against known values.
    const QImage shown(3, 3, QImage::Format_RGB32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CardPictureInfo& info = cardPictureInfo(c.slot);
        // Backgrounds are separate layout members, not reachable through picture(element), so the
        // reference is chosen by the background flag and then by slot.
        QImage& picture = info.background ? (c.slot == CardPicture::FrontBackground ? layout.frontBackground().picture
                                                                                     : layout.backBackground().picture)
                                          : layout.picture(info.element).picture;
        picture = shown;
        if (!info.background) {
            layout.picture(info.element).width = 795;
            layout.picture(info.element).height = 705;
        }
        // Messages are cleared on each pass so that index 0 is always this case's message and the
        // size check means exactly one message.
        prompts.messages.clear();
        const QString file = put(QString::fromLatin1(c.file), c.bytes);
        prompts.files.push_back(file);

        // Each refusal must leave the pending set empty; if any case staged a choice, every later
        // case would fail its isEmpty check.
        EXPECT_FALSE(loadCardPicture(nullptr, c.slot, layout, pending));
        ASSERT_EQ(prompts.messages.size(), 1u);
        // The exact message is the program's sentence with the quoted native path, a newline, then
        // the reader's reason with nothing added.
        EXPECT_EQ(prompts.messages[0].text, QStringLiteral("File \"") + QDir::toNativeSeparators(file)
                                                + QStringLiteral("\" bukan gambar yang dapat dibuka.\n")
                                                + c.readerText);
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
        EXPECT_EQ(prompts.messages[0].title, QString());
        EXPECT_EQ(picture, shown);
        if (!info.background) {
            EXPECT_EQ(QSizeF(layout.picture(info.element).width, layout.picture(info.element).height),
                      QSizeF(795, 705));
        }
        EXPECT_TRUE(pending.isEmpty());
    }
}

TEST_F(CardPictureLoad, BackgroundSizeLimit)
{
    // "exact" is kMaxBackgroundBytes long and "over" is one byte longer. The assert pins "over" at
    // 1002401 bytes, so the limit is 1002400, and a file of exactly that size is still accepted.
    const QString exact = put(QStringLiteral("exact.jpg"), jpegOfSize(kMaxBackgroundBytes));
    const QString over = put(QStringLiteral("over.jpg"), jpegOfSize(kMaxBackgroundBytes + 1));
    ASSERT_EQ(QFileInfo(over).size(), 1002401);

    prompts.files.push_back(exact);
    EXPECT_TRUE(loadCardPicture(nullptr, CardPicture::FrontBackground, layout, pending));
    // The accepted file decodes to 40x30, replaces the front background, and shows no message.
    EXPECT_EQ(layout.frontBackground().picture.size(), QSize(40, 30));
    EXPECT_TRUE(prompts.messages.empty());

    const QImage shown = layout.frontBackground().picture;
    prompts.files.push_back(over);
    // The over-limit file is refused before decoding with an exclamation message and a title. The
    // front background keeps the picture loaded just before.
    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::FrontBackground, layout, pending));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Size File Background Tidak boleh lebih dari 1 MB ( 1000 KB )"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Tavimora"));
    EXPECT_EQ(layout.frontBackground().picture, shown);

    prompts.files.push_back(over);
    EXPECT_FALSE(loadCardPicture(nullptr, CardPicture::BackBackground, layout, pending));
    ASSERT_EQ(prompts.messages.size(), 2u);
    // The back background's refusal uses its own wording, different from the front's. The slot had
    // no picture before, so it stays null.
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Size File Photo Tidak boleh lebih dari 1 MB (1000 KB)"));
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Tavimora"));
    EXPECT_TRUE(layout.backBackground().picture.isNull());

    // The dialog title of the backgrounds is "Open".
    EXPECT_EQ(prompts.dialogTitles.front(), QStringLiteral("Open"));
    // The refused file left nothing pending; the accepted one is.
    EXPECT_TRUE(pending.isPending(CardPicture::FrontBackground));
    // Only the accepted front background is staged; a refused file never enters the pending set.
    EXPECT_FALSE(pending.isPending(CardPicture::BackBackground));
}

TEST_F(CardPictureLoad, LogoHasNoSizeLimit)
{
    // A valid 20x20 PNG is padded with zero bytes to 100 bytes past the background limit. It still
    // decodes, and the logo slot accepts it because it applies no byte limit.
    QByteArray big = encoded(QSize(20, 20), Qt::red, "PNG");
    big.append(QByteArray(kMaxBackgroundBytes + 100 - big.size(), '\0'));
    prompts.files.push_back(put(QStringLiteral("big.png"), big));
    EXPECT_TRUE(loadCardPicture(nullptr, CardPicture::Logo, layout, pending));
}

// choose returns Loaded for a readable file and stages its bytes.
TEST_F(CardPictureLoad, CommitWritesTheChosenBytesToTheFixedFiles)
{
    const QByteArray logoBytes = encoded(QSize(12, 12), Qt::red, "PNG");
    const QByteArray frontBytes = encoded(QSize(30, 20), Qt::blue, "JPG");
    const QString logoFile = put(QStringLiteral("logo-new.png"), logoBytes);
    EXPECT_EQ(pending.choose(CardPicture::Logo, logoFile).status, PictureChoice::Loaded);
    EXPECT_EQ(pending.choose(CardPicture::FrontBackground, put(QStringLiteral("f.jpg"), frontBytes)).status,
              PictureChoice::Loaded);

    // The chosen file changes after the choice: the bytes seen are stored.
    QFile::remove(logoFile);

    // An empty failure list means every write worked; pending is then cleared and images/ holds
    // exactly the two staged files.
    EXPECT_TRUE(pending.commit().isEmpty());
    // The logo's PNG bytes are stored under logo.gif unchanged: the target name comes from the
    // slot table, not from the content.
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/logo.gif"))), logoBytes);
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/front.jpg"))), frontBytes);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("images"))).entryList(QDir::Files).size() == 2);
}

TEST_F(CardPictureLoad, LastChoiceWinsAndDiscardForgets)
{
    const QByteArray a = encoded(QSize(4, 4), Qt::red, "PNG");
    const QByteArray b = encoded(QSize(5, 5), Qt::green, "PNG");
    pending.choose(CardPicture::Stamp, put(QStringLiteral("a.png"), a));
    // A second choice for the same slot replaces the first; after discard, nothing is pending and
    // commit writes nothing, so stempel.gif never appears.
    pending.choose(CardPicture::Stamp, put(QStringLiteral("b.png"), b));
    pending.choose(CardPicture::Signature, put(QStringLiteral("a.png"), a));
    pending.discard();
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_TRUE(pending.commit().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("images/stempel.gif"))));

    // Without discard the last choice wins: stempel.gif ends up with b's bytes, not a's.
    pending.choose(CardPicture::Stamp, put(QStringLiteral("a.png"), a));
    pending.choose(CardPicture::Stamp, put(QStringLiteral("b.png"), b));
    pending.commit();
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/stempel.gif"))), b);
}

TEST_F(CardPictureLoad, FileFromImagesItselfIsNotCopiedOntoItself)
{
    const QByteArray current = encoded(QSize(7, 7), Qt::red, "PNG");
    // The signature's fixed file already exists with 7x7 content before a different file is staged
    // for that slot.
    folder.write(QStringLiteral("images/ttd.gif"), current);
    pending.choose(CardPicture::Signature, put(QStringLiteral("other.png"), encoded(QSize(3, 3), Qt::blue, "PNG")));
    ASSERT_TRUE(pending.isPending(CardPicture::Signature));

    // Choosing the signature's own file takes back the earlier choice.
    const PictureChoice c = pending.choose(CardPicture::Signature, folder.file(QStringLiteral("images/ttd.gif")));
    EXPECT_EQ(c.status, PictureChoice::Loaded);
    EXPECT_EQ(c.image.size(), QSize(7, 7));
    EXPECT_FALSE(pending.isPending(CardPicture::Signature));
    EXPECT_TRUE(pending.commit().isEmpty());
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/ttd.gif"))), current);

    // Another slot's file from images/ is copied.
    EXPECT_EQ(pending.choose(CardPicture::Stamp, folder.file(QStringLiteral("images/ttd.gif"))).status,
              PictureChoice::Loaded);
    EXPECT_TRUE(pending.isPending(CardPicture::Stamp));
    pending.commit();
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/stempel.gif"))), current);
}

TEST_F(CardPictureLoad, FailedWriteIsReportedAndStaysPending)
{
    const QByteArray logo = encoded(QSize(4, 4), Qt::red, "PNG");
    const QByteArray stamp = encoded(QSize(6, 6), Qt::red, "PNG");
    pending.choose(CardPicture::Logo, put(QStringLiteral("l.png"), logo));
    pending.choose(CardPicture::Stamp, put(QStringLiteral("s.png"), stamp));
    // A folder where the logo's file should be: it cannot be written.
    QDir().mkpath(folder.file(QStringLiteral("images/logo.gif")));

    // Commit writes each slot on its own: the list names only the failed target, the logo stays
    // pending for a retry, and the written stamp leaves the set.
    const QStringList failed = pending.commit();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(QFileInfo(failed[0]).fileName(), QStringLiteral("logo.gif"));
    EXPECT_TRUE(pending.isPending(CardPicture::Logo));
    EXPECT_FALSE(pending.isPending(CardPicture::Stamp));
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/stempel.gif"))), stamp);

    QDir(folder.file(QStringLiteral("images/logo.gif"))).removeRecursively();
    // Once the directory is gone, a second commit writes the still-pending logo and reports no
    // failures.
    EXPECT_TRUE(pending.commit().isEmpty());
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("images/logo.gif"))), logo);
}

TEST_F(CardPictureLoad, StartFolders)
{
    // Logo and Extra start in Graphics and Signature in background, both under the current working
    // directory. Logo2 and Stamp have no start folder. FrontBackground starts in background under
    // the program folder. The back background's fixed file is images/back.jpg in the program
    // folder.
    EXPECT_EQ(cardPictureStartFolder(CardPicture::Logo), QDir::current().filePath(QStringLiteral("Graphics")));
    EXPECT_EQ(cardPictureStartFolder(CardPicture::Extra), QDir::current().filePath(QStringLiteral("Graphics")));
    EXPECT_EQ(cardPictureStartFolder(CardPicture::Signature),
              QDir::current().filePath(QStringLiteral("background")));
    EXPECT_TRUE(cardPictureStartFolder(CardPicture::Logo2).isEmpty());
    EXPECT_TRUE(cardPictureStartFolder(CardPicture::Stamp).isEmpty());
    EXPECT_EQ(cardPictureStartFolder(CardPicture::FrontBackground), folder.file(QStringLiteral("background")));
    EXPECT_EQ(cardPicturePath(CardPicture::BackBackground), folder.file(QStringLiteral("images/back.jpg")));
}

namespace {

// Records the folder each file dialog starts in.
class FolderRecordingPrompts : public ScriptedPrompts {
public:
    // The start folder passed to each open dialog, in call order.
    QStringList startFolders;
    QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& start) override
    {
        startFolders << start;
        // Hands on to the base so the queue still answers; it is empty here, so every load
        // cancels.
        return ScriptedPrompts::openFile(owner, title, filter, start);
    }
};

} // namespace

TEST(CardPictures, DialogStartsInTheStartFolderOnlyWhereItExists)
{
    TempProgramFolder folder;
    FolderRecordingPrompts prompts;
    CardLayout layout;
    PendingPictures pending;
    // This first load runs before background/ exists, so its dialog gets an empty start folder.
    loadCardPicture(nullptr, CardPicture::FrontBackground, layout, pending);
    folder.write(QStringLiteral("background/.keep"), QByteArray());
    // Writing background/.keep creates the folder, so the back background's dialog now starts
    // there. Stamp has no start folder at all, so its entry is empty.
    loadCardPicture(nullptr, CardPicture::BackBackground, layout, pending);
    loadCardPicture(nullptr, CardPicture::Stamp, layout, pending);
    EXPECT_EQ(prompts.startFolders,
              QStringList({QString(), folder.file(QStringLiteral("background")), QString()}));
}
