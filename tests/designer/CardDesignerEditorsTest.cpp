// The editing dialogs as the designer window runs them: size bars, font
// buttons, picture buttons, label size dialogs, window scrolling and the
// barcode 1 preview, each carried through "Simpan" into the stores.

#include "designer/CardPictures.h"
#include "designer/Code128Preview.h"
#include "designer/FontDialog.h"
#include "designer/CardDesigner.h"
#include "designer/LabelSizeDialog.h"

#include "layout/CardPictureSize.h"
#include "layout/SharedLayout.h"
#include "platform/PictureFile.h"
#include "tests/designer/DesignerTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedFontChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Builds the answer a ScriptedFontChooser gives in place of a user's pick: Arial, 12, bold, colour
// 255. The expectations on ukuran2's FontName, FontBold, FontSize and Color keys below are read
// straight from these fields, so changing one here changes what those checks must find.
FontChoice arial12BoldRed()
{
    FontChoice c;
    c.font.name = QStringLiteral("Arial");
    c.font.size = 12;
    c.font.bold = true;
    c.color = 255; // pure red as stored (0x00BBGGRR)
    return c;
}

// Fixture whose helpers drive a designer window through its controls by object name. Paths pushed
// onto prompts.files answer the file dialogs in order, while prompts.messages and
// prompts.dialogTitles collect what the window showed. The stores helpers read back tables,
// settings and image files after a save.
class CardDesignerEditors : public CardDesignerFixture {
protected:
    // "Simpan"; expects it to report success.
    void simpan(CardDesigner& w)
    {
        // The message count is taken before the click so that exactly one new message is required;
        // a save that showed two messages would stop the test here.
        const size_t before = prompts.messages.size();
        // Command3 is the "Simpan" button, as the lock and unwritable-picture tests also show by
        // clicking it directly.
        click(w, QStringLiteral("Command3"));
        ASSERT_EQ(prompts.messages.size(), before + 1);
        EXPECT_EQ(prompts.messages.back().text, QStringLiteral("Simpan Sukses"));
    }
    // Writes the bytes under chosen/ in the stores folder and returns the full path. Tests push
    // that path onto prompts.files so the next picture button "chooses" that file.
    QString chosen(const QString& name, const QByteArray& bytes)
    {
        stores.folder().write(QStringLiteral("chosen/") + name, bytes);
        return stores.folder().file(QStringLiteral("chosen/") + name);
    }
    // Runs act on the modal label size dialog once it is open.
    static void whenSizeDialogOpen(std::function<void(LabelSizeDialog&)> act)
    {
        // A zero-delay timer only fires once an event loop runs, and the modal dialog's own loop
        // is that loop. So this must be called before the double-click that opens the dialog. The
        // ASSERT inside the lambda returns only from the lambda, not from the test.
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<LabelSizeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no size dialog open";
            act(*d);
        });
    }
    // Finds the label's rectangle in layout coordinates and hit-tests its centre first. If another
    // element lies over that point, the double-click would open the wrong element's dialog, so the
    // assert stops early with "label covered". Only then is the point mapped to strip widget
    // coordinates.
    static void doubleClickLabel(CardDesigner& w, LabelId id)
    {
        CardStrip* s = w.cardStrip();
        const QRectF r = elementRect(*w.cardLayout(), CardElement::ofLabel(id));
        ASSERT_EQ(elementAt(*w.cardLayout(), r.center()), CardElement::ofLabel(id)) << "label covered";
        QTest::mouseDClick(s, Qt::LeftButton, Qt::NoModifier, s->toWidget(r.center()).toPoint());
    }
};

} // namespace

// ---- Size bars ----------------------------------------------------------------

TEST_F(CardDesignerEditors, PhotoHeightBarFromUntouchedAndSimpanStoresIt)
{
    auto w = open();
    QScrollBar* bar = w->sizeBar(QStringLiteral("HScroll1"));
    ASSERT_NE(bar, nullptr);
    const PictureElement& photo = w->cardLayout()->picture(PictureId::Photo);
    const float width = photo.width, left = photo.left, top = photo.top;
    // The bar starts at 0 whatever the photo's height is, so its first step is measured from zero
    // and not from the photo's current size.
    EXPECT_EQ(bar->value(), 0) << "never set from the element's size";
    EXPECT_EQ(bar->maximum(), 32767);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(photo.height, 300);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(photo.height, 451);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(photo.height, 1052);
    // Only the height follows this bar; width and position must be exactly as before.
    EXPECT_EQ(photo.width, width);
    EXPECT_EQ(photo.left, left);
    EXPECT_EQ(photo.top, top);

    simpan(*w);
    // The photo height lands in the ukuran table under PhotoH.
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran"), QStringLiteral("PhotoH")).toDouble(), 1052);
    // refresh reloads the window from the layout but does not reset the bars, so the bar still
    // holds the value reached above.
    w->refresh();
    EXPECT_EQ(bar->value(), 1052) << "refresh leaves the bars alone";
}

// Each row names a size bar, the layout dimension it drives and the minimum its first single step
// from 0 must give: 900 for a barcode width, 300 for every other row.
TEST_F(CardDesignerEditors, FirstStepOfEachBarGivesItsMinimumToItsElement)
{
    auto w = open();
    struct Row {
        const char* bar;
        std::function<float(const CardLayout&)> size;
        float expected;
    };
    const Row rows[] = {
        {"HScroll14", [](const CardLayout& l) { return l.barcode(2).width; }, 900},
        {"HScroll13", [](const CardLayout& l) { return l.barcode(2).height; }, 300},
        {"HScroll8", [](const CardLayout& l) { return l.barcode(1).width; }, 900},
        {"HScroll2", [](const CardLayout& l) { return l.picture(PictureId::Logo).width; }, 300},
        {"HScroll11", [](const CardLayout& l) { return l.picture(PictureId::Logo2).height; }, 300},
        {"HScroll6", [](const CardLayout& l) { return l.picture(PictureId::Extra).width; }, 300},
        {"HScroll9", [](const CardLayout& l) { return l.picture(PictureId::Signature).height; }, 300},
        {"HScroll15", [](const CardLayout& l) { return l.picture(PictureId::Stamp).width; }, 300},
    };
    // All rows run on one window, so earlier rows' changes are still in place when the later rows
    // and the final save run.
    for (const Row& r : rows) {
        QScrollBar* bar = w->sizeBar(QString::fromLatin1(r.bar));
        ASSERT_NE(bar, nullptr) << r.bar;
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(r.size(*w->cardLayout()), r.expected) << r.bar;
    }
    simpan(*w);
    // Barcode 2's size is also written to the settings, as barcode2width and barcode2height.
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2width")), QStringLiteral("900"));
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2height")), QStringLiteral("300"));
}

// ---- Font buttons ---------------------------------------------------------------

TEST_F(CardDesignerEditors, BackText3ArialBoldRedReachesUkuran2)
{
    // The chooser is created before the window opens and records in presets the font it was opened
    // with on each call. The pushed answer is handed back to the designer as the user's pick.
    ScriptedFontChooser chooser;
    chooser.answers.push_back(arial12BoldRed());
    auto w = open();
    // A copy is taken, because the preset must match the label as it was before the change.
    const TextLabel before = w->cardLayout()->label(backText(2));
    // The cmd1 buttons act on back texts by their index. The ukuran2 keys checked below show that
    // index 2 is stored under the 25 suffix.
    click(*w, QStringLiteral("cmd1(2)"));
    ASSERT_EQ(chooser.presets.size(), 1u);
    EXPECT_EQ(chooser.presets[0], fontChoiceOf(before)) << "preset from the back text";
    const TextLabel& t = w->cardLayout()->label(backText(2));
    EXPECT_EQ(t.font.name, QStringLiteral("Arial"));
    // The label is at least 85 high after taking the 12-point bold font.
    EXPECT_GE(t.height, 85.0f);

    simpan(*w);
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontName25")).toString(),
              QStringLiteral("Arial"));
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontBold25")).toInt(), 1);
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontItalic25")).toInt(), 0);
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontSize25")).toDouble(), 12);
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Color25")).toLongLong(), 255);
}

// Each row gives a button, the label whose font must be the chooser's preset, and the labels that
// must take the new font. A field caption's button changes both the caption and its value.
TEST_F(CardDesignerEditors, EachFontButtonActsOnItsOwnFamilyAndIndex)
{
    struct Row {
        const char* button;
        LabelId presetFrom;
        std::vector<LabelId> changed;
    };
    const Row rows[] = {
        {"CmdFont(12)", frontText(12), {frontText(12)}},
        {"Command1(3)", fieldCaption(3), {fieldValue(3), fieldCaption(3)}},
        {"cmd1(11)", backText(11), {backText(11)}},
    };
    auto w = open();
    for (const Row& r : rows) {
        // A fresh chooser per row keeps presets counting only this row's click.
        ScriptedFontChooser chooser;
        FontChoice c = arial12BoldRed();
        // A family unlikely to be any label's default, so a changed label is told apart from an
        // untouched one.
        c.font.name = QStringLiteral("Liberation Serif");
        chooser.answers.push_back(c);
        const FontChoice preset = fontChoiceOf(w->cardLayout()->label(r.presetFrom));
        click(*w, QString::fromLatin1(r.button));
        ASSERT_EQ(chooser.presets.size(), 1u) << r.button;
        EXPECT_EQ(chooser.presets[0], preset) << r.button;
        for (LabelId id : r.changed)
            EXPECT_EQ(w->cardLayout()->label(id).font.name, QStringLiteral("Liberation Serif")) << r.button;
    }
    // The front text ends centred after its font change, so a font change does not cost it its
    // alignment.
    EXPECT_EQ(w->cardLayout()->label(frontText(12)).alignment, AlignCenter);
    // The neighbouring indexes, 11 and 10, must keep their fonts. This catches a button that acts
    // one label off from its own index.
    EXPECT_NE(w->cardLayout()->label(frontText(11)).font.name, QStringLiteral("Liberation Serif"));
    EXPECT_NE(w->cardLayout()->label(backText(10)).font.name, QStringLiteral("Liberation Serif"));
}

TEST_F(CardDesignerEditors, CancelledFontDialogChangesNothing)
{
    ScriptedFontChooser chooser; // answers Cancel
    auto w = open();
    // The spaces around the caption make trimming visible: a cancelled dialog must leave even the
    // caption's spacing as it was.
    w->cardLayout()->setText2(4, QStringLiteral("  Kepala  "));
    const TextLabel before = w->cardLayout()->label(backText(4));
    click(*w, QStringLiteral("cmd1(4)"));
    // Cancel still means the dialog was opened once, preset from the label.
    EXPECT_EQ(chooser.presets.size(), 1u);
    const TextLabel& t = w->cardLayout()->label(backText(4));
    EXPECT_EQ(t.caption, before.caption) << "not even trimmed";
    EXPECT_EQ(t.height, before.height);
    EXPECT_EQ(t.font, before.font);
}

// ---- Card pictures ---------------------------------------------------------------

TEST_F(CardDesignerEditors, LogoLoadIsShownAtOnceAndReachesImagesAtSimpan)
{
    // The stored file keeps the name logo.gif whatever kind of picture is chosen; here a PNG is
    // chosen.
    const QString target = QDir(imagesFolder()).filePath(QStringLiteral("logo.gif"));
    // A 5 x 5 green picture is stored first so the original bytes differ from the chosen 16 x 9
    // red one.
    stores.folder().write(QStringLiteral("images/logo.gif"), encoded(QSize(5, 5), Qt::green, "PNG"));
    const QByteArray png = encoded(QSize(16, 9), Qt::red, "PNG");
    prompts.files.push_back(chosen(QStringLiteral("Sekolah.PNG"), png));

    auto w = open();
    const QByteArray original = fileBytes(target);
    click(*w, QStringLiteral("CmdLoadLogo"));
    const PictureElement& logo = w->cardLayout()->picture(PictureId::Logo);
    // After loading, the logo is 700 x 700 whatever the picture's own 16 x 9 proportions are.
    EXPECT_EQ(logo.width, 700);
    EXPECT_EQ(logo.height, 700);
    EXPECT_EQ(logo.picture.size(), QSize(16, 9));
    EXPECT_EQ(fileBytes(target), original) << "nothing is written before Simpan";

    simpan(*w);
    // The chosen file's bytes are copied as they are, not re-encoded to match the .gif name.
    EXPECT_EQ(fileBytes(target), png);
    // readPicture recognises the picture by its content, since the .gif name does not tell its
    // kind.
    EXPECT_EQ(readPicture(fileBytes(target)).size(), QSize(16, 9)) << "readable by its content";
    EXPECT_EQ(stores.value(QStringLiteral("ukuran"), QStringLiteral("LogoW")).toDouble(), 700);
}

// A "Simpan" that the database refuses (another program holds it) lands
// nothing: no table, not a byte of setting.ini, no chosen picture. The
// picture stays chosen, and the next "Simpan" stores it all.
TEST_F(CardDesignerEditors, SimpanRefusedByALockWritesNoTableSettingOrPicture)
{
    const QString target = QDir(imagesFolder()).filePath(QStringLiteral("logo.gif"));
    stores.folder().write(QStringLiteral("images/logo.gif"), encoded(QSize(5, 5), Qt::green, "PNG"));
    const QByteArray png = encoded(QSize(16, 9), Qt::red, "PNG");
    prompts.files.push_back(chosen(QStringLiteral("baru.png"), png));
    // Reopens the database under "test-key", the same key the ExclusiveLock below takes, so that
    // lock can make the save fail.
    reopenWithShortWait(QStringLiteral("test-key"));
    // Discarding the shared layout makes open() build the window from the stores as they are now.
    discardSharedLayout();
    auto w = open();
    simpan(*w); // setting.ini holds every key of the layout shown
    const QStringList tables{QStringLiteral("ukuran"), QStringLiteral("ukuran2"), QStringLiteral("ukuran3"),
                             QStringLiteral("templete"), QStringLiteral("templete2")};
    // Every table the save would touch is dumped, along with the ini bytes and the logo file, so
    // the refused save can be compared byte for byte.
    QList<QList<QVariantList>> before;
    for (const QString& t : tables)
        before << stores.dump(t);
    const QByteArray ini = stores.iniBytes();
    const QByteArray logo = fileBytes(target);

    // Picks baru.png, queued above, as the logo; nothing is written yet.
    click(*w, QStringLiteral("CmdLoadLogo"));
    // The margin is typed key by key so the line edit's own handling brings it into the layout as
    // "2.5".
    QLineEdit* left = w->control<QLineEdit>(QStringLiteral("TextLeft"));
    left->setText(QString());
    QTest::keyClicks(left, QStringLiteral("2.5"));
    ASSERT_EQ(w->cardLayout()->marginLeft(), QStringLiteral("2.5"));
    const size_t shown = prompts.messages.size();
    {
        ExclusiveLock lock(QStringLiteral("test-key"));
        click(*w, QStringLiteral("Command3"));
    }
    ASSERT_EQ(prompts.messages.size(), shown + 1);
    const ShownMessage& told = prompts.messages.back();
    // The message names every store this save would have written, including images/logo.gif
    // because a new logo was chosen, then the database's locked text and the note that the stored
    // design is unchanged.
    EXPECT_EQ(told.text, QStringLiteral("Gagal menyimpan: ukuran, ukuran2, ukuran3, templete, templete2, setting.ini, "
                                        "images/logo.gif\n")
                             + databaseFaultText(DbFault::Locked)
                             + QStringLiteral("\nDesain yang tersimpan tidak berubah."));
    EXPECT_EQ(told.icon, MsgIcon::Exclamation);
    EXPECT_EQ(told.title, QStringLiteral("Simpan"));
    EXPECT_EQ(stores.iniBytes(), ini);
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(stores.dump(tables.at(i)), before.at(i)) << qPrintable(tables.at(i));
    EXPECT_EQ(fileBytes(target), logo);

    // The same window still holds the chosen picture and the typed margin, so this save writes
    // them both.
    simpan(*w);
    EXPECT_EQ(fileBytes(target), png);
    EXPECT_EQ(stores.setting(QStringLiteral("textleft")), QStringLiteral("2.5"));
}

// Command2 closes the window. A picture chosen but not saved must not be written and must not come
// back when the designer is reopened.
TEST_F(CardDesignerEditors, TutupDiscardsAChosenPicture)
{
    const QString target = QDir(imagesFolder()).filePath(QStringLiteral("logo.gif"));
    stores.folder().write(QStringLiteral("images/logo.gif"), encoded(QSize(5, 5), Qt::green, "PNG"));
    const QByteArray original = fileBytes(target);
    prompts.files.push_back(chosen(QStringLiteral("baru.png"), encoded(QSize(16, 9), Qt::red, "PNG")));

    auto w = open();
    click(*w, QStringLiteral("CmdLoadLogo"));
    click(*w, QStringLiteral("Command2"));
    EXPECT_EQ(fileBytes(target), original);

    auto again = open();
    // The reopened window shows the stored 5 x 5 picture, not the discarded 16 x 9 one.
    EXPECT_EQ(again->cardLayout()->picture(PictureId::Logo).picture.size(), QSize(5, 5));
    simpan(*again);
    EXPECT_EQ(fileBytes(target), original) << "the discarded choice stays discarded";
}

// No file is queued, so every picture dialog cancels. Seven dialog titles show that each of the
// seven picture buttons opened exactly one dialog.
TEST_F(CardDesignerEditors, PictureDialogCancelChangesNothing)
{
    auto w = open();
    const PictureElement before = w->cardLayout()->picture(PictureId::Logo);
    const QImage frontBefore = w->cardLayout()->frontBackground().picture;
    for (const QString& name : CardDesigner::pictureButtonNames())
        click(*w, name); // every dialog answers Cancel
    EXPECT_EQ(prompts.dialogTitles.size(), 7);
    const PictureElement& logo = w->cardLayout()->picture(PictureId::Logo);
    EXPECT_EQ(logo.width, before.width);
    EXPECT_EQ(logo.height, before.height);
    EXPECT_EQ(logo.picture, before.picture);
    EXPECT_EQ(w->cardLayout()->frontBackground().picture, frontBefore);
    // A cancelled picture dialog shows no message at all.
    EXPECT_TRUE(prompts.messages.empty());
}

// extra is a reference into the layout, so any change the failed load made would show in it. The
// size and picture are copied beforehand for comparison.
TEST_F(CardDesignerEditors, UnreadablePictureShowsTheReadersErrorAndKeepsTheElement)
{
    auto w = open();
    PictureElement& extra = w->cardLayout()->picture(PictureId::Extra);
    const QSizeF size(extra.width, extra.height);
    const QImage picture = extra.picture;
    prompts.files.push_back(chosen(QStringLiteral("rusak.png"), QByteArray("bukan gambar")));
    click(*w, QStringLiteral("CmdOpenImage"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Only a non-empty message is required; its wording comes from the picture reader.
    EXPECT_FALSE(prompts.messages[0].text.isEmpty());
    EXPECT_EQ(QSizeF(extra.width, extra.height), size);
    EXPECT_EQ(extra.picture, picture);
}

// A logo whose picture is cut short (a copy broken off) is refused with the
// program's picture message, whatever its kind: a JPEG, the first half of a
// GIF (what a school's logo most often is), an animated GIF cut in its first
// frame, a BMP. The logo shown stays, its stored file too.
TEST_F(CardDesignerEditors, LogoLoadsRefuseAPictureCutShortAndSimpanStoresNothingOfIt)
{
    const QByteArray gif = gifBytes();
    const QByteArray bmp = noisyPictureBytes("bmp");
    // Each case names the button, the element it loads, the file it is stored as, the chosen
    // file's name, and bytes cut short partway.
    const struct {
        const char* button;
        PictureId element;
        const char* stored;
        const char* chosenName;
        QByteArray bytes;
    } cases[] = {
        {"CmdLoadLogo", PictureId::Logo, "logo.gif", "logo.jpg", noisyPictureBytes("jpeg").left(3000)},
        {"Command8", PictureId::Logo2, "logo2.gif", "logo2.gif", gif.left(gif.size() / 2)},
        {"Command8", PictureId::Logo2, "logo2.gif", "gerak.gif", gifBytes(QSize(300, 400), 3).left(20000)},
        {"Command11", PictureId::Stamp, "stempel.gif", "stempel.bmp", bmp.left(bmp.size() / 2)},
    };
    // Each case resets the stored file to a 5 x 5 picture, opens a fresh window and clears
    // messages, so the count of one applies to this case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosenName);
        const QString stored = QStringLiteral("images/") + QLatin1String(c.stored);
        const QString target = QDir(imagesFolder()).filePath(QLatin1String(c.stored));
        stores.folder().write(stored, encoded(QSize(5, 5), Qt::green, "PNG"));
        const QString cut = chosen(QLatin1String(c.chosenName), c.bytes);
        prompts.files.push_back(cut);
        prompts.messages.clear();

        auto w = open();
        const QByteArray original = fileBytes(target);
        const PictureElement before = w->cardLayout()->picture(c.element);
        click(*w, QLatin1String(c.button));
        ASSERT_EQ(prompts.messages.size(), 1u);
        // The message quotes the chosen path with native separators, followed by the reader's
        // reason for a picture cut short.
        EXPECT_EQ(prompts.messages[0].text,
                  QStringLiteral("File \"%1\" bukan gambar yang dapat dibuka.\n").arg(QDir::toNativeSeparators(cut))
                      + cutShortPictureReason());
        const PictureElement& logo = w->cardLayout()->picture(c.element);
        EXPECT_EQ(logo.picture, before.picture);
        EXPECT_EQ(QSizeF(logo.width, logo.height), QSizeF(before.width, before.height));

        // Saving after the refusal leaves the stored file byte for byte as it was.
        simpan(*w);
        EXPECT_EQ(fileBytes(target), original);
    }
}

// A whole animated GIF is a logo: its first frame is shown, and "Simpan"
// stores the file as it was chosen.
TEST_F(CardDesignerEditors, Logo2LoadTakesAWholeAnimatedGifAndSimpanStoresIt)
{
    const QString target = QDir(imagesFolder()).filePath(QStringLiteral("logo2.gif"));
    stores.folder().write(QStringLiteral("images/logo2.gif"), encoded(QSize(5, 5), Qt::green, "PNG"));
    // A whole 300 x 400 GIF of three frames; the cut case above takes only its first 20000 bytes.
    const QByteArray animated = gifBytes(QSize(300, 400), 3);
    prompts.files.push_back(chosen(QStringLiteral("gerak.gif"), animated));

    auto w = open();
    click(*w, QStringLiteral("Command8"));
    EXPECT_TRUE(prompts.messages.empty());
    // The shown picture has the GIF's size, and no message appears for an animated file.
    EXPECT_EQ(w->cardLayout()->picture(PictureId::Logo2).picture.size(), QSize(300, 400));
    simpan(*w);
    EXPECT_EQ(fileBytes(target), animated);
}

// Seven large card pictures: the designer holds each at most at the size it
// shows it (the layout's own, loaded at start-up, and the ones chosen), and
// "Simpan" stores the chosen files' own bytes, leaving the others as they were.
TEST_F(CardDesignerEditors, LargeCardPicturesAreHeldAsShownAndStoredAsTheirFiles)
{
    // The largest size the designer keeps a card picture at in memory.
    const QSize atMost = cardPictureScreenSize();
    // The same 3000 x 2000 JPEG is stored under all seven names, so every picture loaded at
    // start-up is large.
    const QByteArray stored = noisyPictureBytes("jpeg", QSize(3000, 2000));
    for (const char* name : {"logo.gif", "logo2.gif", "lain.gif", "ttd.gif", "stempel.gif", "front.jpg", "back.jpg"})
        stores.folder().write(QStringLiteral("images/") + QLatin1String(name), stored);
    const QByteArray photo = largePhotoBytes(); // 45 megapixels, within the backgrounds' 1 MB
    ASSERT_LE(photo.size(), kMaxBackgroundBytes);
    const QByteArray logo = noisyPictureBytes("jpeg", QSize(4000, 3000), true);
    const QByteArray small = encoded(QSize(16, 9), Qt::red, "PNG");

    auto w = open();
    const CardLayout& l = *w->cardLayout();
    // The order is Logo, Logo2, Extra, Signature, Stamp, front background, back background. Index
    // 0 is the logo, 4 the stamp and 5 the front, as checked below.
    const auto held = [&l] {
        return QList<QSize>{l.picture(PictureId::Logo).picture.size(),  l.picture(PictureId::Logo2).picture.size(),
                            l.picture(PictureId::Extra).picture.size(), l.picture(PictureId::Signature).picture.size(),
                            l.picture(PictureId::Stamp).picture.size(), l.frontBackground().picture.size(),
                            l.backBackground().picture.size()};
    };
    // QSize::boundedTo takes the smaller width and the smaller height separately. The expectation
    // is therefore each side capped on its own, not a scaling that keeps the proportions.
    for (const QSize s : held())
        EXPECT_EQ(s, QSize(3000, 2000).boundedTo(atMost));

    prompts.files.push_back(chosen(QStringLiteral("sekolah.jpg"), logo));
    click(*w, QStringLiteral("CmdLoadLogo"));
    prompts.files.push_back(chosen(QStringLiteral("depan.jpg"), photo));
    // Command6 loads the front background, as index 5 below and its size message show.
    click(*w, QStringLiteral("Command6"));
    prompts.files.push_back(chosen(QStringLiteral("kecil.png"), small));
    click(*w, QStringLiteral("Command11"));
    EXPECT_TRUE(prompts.messages.empty());
    const QList<QSize> after = held();
    EXPECT_EQ(after.at(0), QSize(4000, 3000).boundedTo(atMost));
    // 8256 x 5504 is the photo's own size, about 45.4 million pixels, capped to the shown size.
    EXPECT_EQ(after.at(5), QSize(8256, 5504).boundedTo(atMost));
    // The 16 x 9 stamp is already within the bound, so boundedTo leaves it as it is.
    EXPECT_EQ(after.at(4), QSize(16, 9)) << "a small picture is not enlarged";

    simpan(*w);
    const QDir images(imagesFolder());
    EXPECT_EQ(fileBytes(images.filePath(QStringLiteral("logo.gif"))), logo);
    EXPECT_EQ(fileBytes(images.filePath(QStringLiteral("front.jpg"))), photo);
    EXPECT_EQ(fileBytes(images.filePath(QStringLiteral("stempel.gif"))), small);
    // Pictures not chosen in this window keep their stored bytes even though the designer holds
    // smaller copies of them.
    for (const char* name : {"logo2.gif", "lain.gif", "ttd.gif", "back.jpg"})
        EXPECT_EQ(fileBytes(images.filePath(QLatin1String(name))), stored) << name;
}

TEST_F(CardDesignerEditors, BackgroundSizeLimits)
{
    // 1002400 bytes is the largest background accepted; one byte more is refused.
    const QString over = chosen(QStringLiteral("besar.jpg"), jpegOfSize(1002401));
    const QString exact = chosen(QStringLiteral("pas.jpg"), jpegOfSize(1002400));
    auto w = open();
    const QImage front = w->cardLayout()->frontBackground().picture;
    const QImage back = w->cardLayout()->backBackground().picture;

    prompts.files.push_back(over);
    // Command6 is the front background and Command7 the back. Their refusal texts differ, down to
    // the spaces inside the brackets.
    click(*w, QStringLiteral("Command6"));
    prompts.files.push_back(over);
    click(*w, QStringLiteral("Command7"));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Size File Background Tidak boleh lebih dari 1 MB ( 1000 KB )"));
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Size File Photo Tidak boleh lebih dari 1 MB (1000 KB)"));
    for (const ShownMessage& m : prompts.messages) {
        EXPECT_EQ(m.title, QStringLiteral("Tavimora"));
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    }
    EXPECT_EQ(w->cardLayout()->frontBackground().picture, front);
    EXPECT_EQ(w->cardLayout()->backBackground().picture, back);
    // Both refusals come after the file dialog, titled "Open", so the size is checked on the
    // chosen file.
    EXPECT_EQ(prompts.dialogTitles, QStringList({QStringLiteral("Open"), QStringLiteral("Open")}));

    prompts.files.push_back(exact);
    click(*w, QStringLiteral("Command7"));
    // The exact-size file is accepted and shown as the back background.
    EXPECT_EQ(w->cardLayout()->backBackground().picture.size(), QSize(40, 30));
    simpan(*w);
    EXPECT_EQ(QFileInfo(QDir(imagesFolder()).filePath(QStringLiteral("back.jpg"))).size(), 1002400);
    // No front.jpg appears, because the oversized front was refused and nothing else was chosen
    // for it.
    EXPECT_FALSE(QFileInfo::exists(QDir(imagesFolder()).filePath(QStringLiteral("front.jpg"))));
}

TEST_F(CardDesignerEditors, PictureThatCannotBeWrittenIsAFailedStore)
{
    // images/ttd.gif is a folder: the signature cannot be stored there.
    QDir().mkpath(QDir(imagesFolder()).filePath(QStringLiteral("ttd.gif")));
    prompts.files.push_back(chosen(QStringLiteral("ttd.png"), encoded(QSize(8, 8), Qt::black, "PNG")));
    auto w = open();
    // Command5 loads the signature, which is stored as ttd.gif.
    click(*w, QStringLiteral("Command5"));
    click(*w, QStringLiteral("Command3"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text, QStringLiteral("Simpan Sukses"));
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("images/ttd.gif")))
        << qPrintable(prompts.messages[0].text);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    // Unlike a refusal by the lock, a failed picture write does not hold back the layout's tables:
    // ukuran2 still gets its row.
    EXPECT_EQ(stores.rows(QStringLiteral("ukuran2")), 1) << "the layout's own stores are written all the same";
}

// ---- Label size dialogs -------------------------------------------------------------

TEST_F(CardDesignerEditors, DoubleClickOpensTheSizeDialogAndSimpanStoresItsValues)
{
    auto w = open();
    const QByteArray iniBefore = stores.iniBytes();
    const LabelId target = fieldValue(4);
    CardStrip* strip = w->cardStrip();
    bool opened = false;
    // Queued before the double-click, because the dialog runs modally and the double-click does
    // not return until its button closes it.
    whenSizeDialogOpen([&](LabelSizeDialog& d) {
        opened = true;
        EXPECT_EQ(QString::fromLatin1(d.info().name), QStringLiteral("f94"));
        EXPECT_EQ(strip->markedElement(), CardElement::ofLabel(target)) << "marked while open";
        auto* frame = d.findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        // ensurePolished applies the style before the font is read, so bold reflects what the user
        // would see.
        frame->ensurePolished();
        EXPECT_FALSE(frame->font().bold()) << "the designer's frame look stays in the designer";
        // Centre alignment, one height step and one page width step are applied in the dialog.
        // They give 200 and 300, as checked after the button closes it.
        d.centerOption()->click();
        d.heightBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        d.widthBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTest::mouseClick(d.button(), Qt::LeftButton);
    });
    // The designer's own frame is bold while the dialog's frame was not, so the designer's style
    // stays inside the designer.
    auto* ownFrame = w->control<QGroupBox>(QStringLiteral("Frame2"));
    ownFrame->ensurePolished();
    EXPECT_TRUE(ownFrame->font().bold());
    doubleClickLabel(*w, target);
    EXPECT_TRUE(opened);
    const TextLabel& l = w->cardLayout()->label(target);
    EXPECT_EQ(l.alignment, AlignCenter);
    // Centre alignment is the number 2, which is the value stored under label4aligment below.
    EXPECT_EQ(l.alignment, 2);
    EXPECT_EQ(l.height, 200);
    EXPECT_EQ(l.width, 300);
    EXPECT_TRUE(strip->markedElement().isNone()) << "the button takes the mark away";
    // Until the save, the ini bytes stay exactly as they were, whatever the dialog changed.
    EXPECT_EQ(stores.iniBytes(), iniBefore) << "the dialog stores nothing";

    simpan(*w);
    EXPECT_EQ(stores.setting(QStringLiteral("label4aligment")), QStringLiteral("2"));
    EXPECT_EQ(stores.setting(QStringLiteral("label4h")), QStringLiteral("200"));
    EXPECT_EQ(stores.setting(QStringLiteral("label4w")), QStringLiteral("300"));
}

TEST_F(CardDesignerEditors, EscLeavesTheSizeDialogOpenItsButtonClosesIt)
{
    auto w = open();
    const LabelId target = backText(11);
    whenSizeDialogOpen([](LabelSizeDialog& d) {
        EXPECT_EQ(QString::fromLatin1(d.info().name), QStringLiteral("f611"));
        d.rightOption()->click();
        // Escape does not close the dialog, since it has no cancel. The right alignment chosen
        // before Escape stays applied.
        QTest::keyClick(d.rightOption(), Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << "the dialog has no cancel";
        d.button()->click();
    });
    doubleClickLabel(*w, target);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w->cardLayout()->label(target).alignment, AlignRight) << "what was applied stays";
    EXPECT_TRUE(w->cardStrip()->markedElement().isNone());
    simpan(*w);
    // Right alignment is stored as 1 under label6110aligment.
    EXPECT_EQ(stores.setting(QStringLiteral("label6110aligment")), QStringLiteral("1"));
}

// ---- Scrolling ----------------------------------------------------------------------

TEST_F(CardDesignerEditors, ScrollingMovesTheFramesNeverTheElements)
{
    auto w = open();
    QScrollBar* h = w->horizontalScrollBar();
    QScrollBar* v = w->verticalScrollBar();
    // The horizontal bar's object name is VScroll1.
    EXPECT_EQ(h->objectName(), QStringLiteral("VScroll1"));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
    EXPECT_GT(h->maximum(), 0);
    EXPECT_GT(v->maximum(), 0);
    EXPECT_EQ(v->singleStep(), 10) << "10 pixels";
    EXPECT_EQ(h->pageStep(), 10);

    // The first save gives the table contents that scrolling must not change.
    simpan(*w);
    const auto ukuran = stores.dump(QStringLiteral("ukuran"));
    const auto ukuran2 = stores.dump(QStringLiteral("ukuran2"));

    QWidget* card = w->control<QWidget>(QStringLiteral("Frame1"));
    QWidget* front = w->control<QWidget>(QStringLiteral("Frame4"));
    QWidget* stamp = w->control<QWidget>(QStringLiteral("Frame17"));
    const QPoint cardAt = card->pos(), frontAt = front->pos(), stampAt = stamp->pos();
    const QPoint stripAt = w->cardStrip()->pos();

    // One vertical single step moves the card and front frames up by 10 pixels.
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(card->pos(), cardAt - QPoint(0, 10));
    EXPECT_EQ(front->pos(), frontAt - QPoint(0, 10));
    h->setValue(h->maximum());
    // At the horizontal maximum the stamp frame moves left by the whole range while the card frame
    // keeps its x. Only some frames follow the horizontal bar.
    EXPECT_EQ(stamp->pos(), stampAt - QPoint(h->maximum(), 10));
    EXPECT_EQ(card->pos(), cardAt - QPoint(0, 10)) << "the card frame keeps its horizontal place";
    v->setValue(0);
    h->setValue(0);
    EXPECT_EQ(stamp->pos(), stampAt);
    EXPECT_EQ(w->cardStrip()->pos(), stripAt) << "the strip keeps its place in its frame";

    // Even saved while scrolled to the bottom, the stored positions stay those of the first save.
    v->setValue(v->maximum());
    simpan(*w);
    EXPECT_EQ(stores.dump(QStringLiteral("ukuran")), ukuran) << "scrolling changes no stored position";
    EXPECT_EQ(stores.dump(QStringLiteral("ukuran2")), ukuran2);
}

TEST_F(CardDesignerEditors, ScrollBarsStayDockedWhenTheWindowIsResized)
{
    auto w = open();
    QScrollBar* h = w->horizontalScrollBar();
    QScrollBar* v = w->verticalScrollBar();
    const int hMax = h->maximum(), vMax = v->maximum();
    w->resize(700, 500);
    QApplication::processEvents();
    // After a resize the vertical bar fills the right edge and the horizontal bar the bottom,
    // short of the vertical bar's width.
    EXPECT_EQ(v->geometry(), QRect(700 - v->width(), 0, v->width(), 500));
    EXPECT_EQ(h->geometry(), QRect(0, 500 - h->height(), 700 - v->width(), h->height()));
    // The ranges stay those set when the window loaded; a resize does not recompute them.
    EXPECT_EQ(h->maximum(), hMax) << "ranges are those of the load";
    EXPECT_EQ(v->maximum(), vMax);

    auto* frame = w->control<QWidget>(QStringLiteral("Frame2"));
    const QPoint at = frame->pos();
    w->resize(1200, 900);
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), at) << "resizing moves no frame";
}

TEST_F(CardDesignerEditors, AReopenedWindowStartsUnscrolled)
{
    auto w = open();
    const QPoint at = w->control<QWidget>(QStringLiteral("Frame11"))->pos();
    w->horizontalScrollBar()->setValue(200);
    w->verticalScrollBar()->setValue(100);
    // The window is closed while scrolled to 200 across and 100 down.
    click(*w, QStringLiteral("Command2"));
    auto again = open();
    EXPECT_EQ(again->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(again->control<QWidget>(QStringLiteral("Frame11"))->pos(), at);
    // One single step from the reopened, unscrolled window moves the frame 10 pixels left of its
    // load position.
    again->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(again->control<QWidget>(QStringLiteral("Frame11"))->pos(), at - QPoint(10, 0));
}

// ---- Barcode 1 preview ----------------------------------------------------------------

TEST_F(CardDesignerEditors, EditingFrontTextOneRedrawsBarcodeOnesPreview)
{
    auto w = open();
    QLineEdit* key = w->lineBox(TextBoxKind::Text3, 0);
    QLineEdit* front1 = w->lineBox(TextBoxKind::Text1, 0);
    // Setting the key box's text programmatically alone does not redraw the preview.
    key->setText(QStringLiteral("NIS 2024"));
    const BarcodeBox& b = w->cardLayout()->barcode(1);
    EXPECT_NE(b.picture, BarcodePicture::Code128Preview) << "a caption change alone draws nothing";

    // A keystroke in front text 1 redraws barcode 1's preview from the key box's text, drawn by
    // drawCode128 at factor 2 and 32 pixels high.
    QTest::keyClicks(front1, QStringLiteral("X"));
    EXPECT_EQ(b.picture, BarcodePicture::Code128Preview);
    EXPECT_EQ(b.previewText, QStringLiteral("NIS 2024"));
    const QImage drawn = w->cardStrip()->barcodePicture(1);
    EXPECT_EQ(drawn, drawCode128(QStringLiteral("NIS 2024"), 2));
    EXPECT_EQ(drawn.height(), 32);

    key->setText(QStringLiteral("No Induk"));
    QTest::keyClicks(front1, QStringLiteral("Y"));
    EXPECT_EQ(w->cardStrip()->barcodePicture(1), drawCode128(QStringLiteral("No Induk"), 2));
    // Front text 1's caption follows its line edit, including the typed X and Y.
    EXPECT_EQ(w->cardLayout()->label(frontText(0)).caption, front1->text());
}

TEST_F(CardDesignerEditors, CaptionCode128CannotEncodeKeepsThePicture)
{
    auto w = open();
    // With barcode 1 as QR Code, its picture is the QR sample, so a failed Code 128 drawing would
    // show as a changed picture.
    w->chooseBarcodeType(1, QStringLiteral("QR Code"));
    const BarcodeBox& b = w->cardLayout()->barcode(1);
    ASSERT_EQ(b.picture, BarcodePicture::QrSample);
    const QImage qr = w->cardStrip()->barcodePicture(1);
    QLineEdit* key = w->lineBox(TextBoxKind::Text3, 0);
    QLineEdit* front1 = w->lineBox(TextBoxKind::Text1, 0);

    // A non-ASCII caption, an empty one and one of 3000 characters must each leave the QR sample
    // shown.
    for (const QString& caption : {QStringLiteral("Nomor Induk \u00e9"), QString(), QString(3000, QLatin1Char('A'))}) {
        key->setText(caption);
        QTest::keyClicks(front1, QStringLiteral("a"));
        EXPECT_EQ(b.picture, BarcodePicture::QrSample) << caption.size();
        EXPECT_EQ(w->cardStrip()->barcodePicture(1), qr) << caption.size();
    }

    // An encodable caption replaces the sample with a Code 128 drawing of "NIS".
    key->setText(QStringLiteral("NIS"));
    QTest::keyClicks(front1, QStringLiteral("b"));
    const QImage nis = drawCode128(QStringLiteral("NIS"), 2);
    EXPECT_EQ(w->cardStrip()->barcodePicture(1), nis);
    // A tab caption leaves previewText at "NIS" and the last drawing in place.
    key->setText(QStringLiteral("\t"));
    QTest::keyClicks(front1, QStringLiteral("c"));
    EXPECT_EQ(b.previewText, QStringLiteral("NIS"));
    EXPECT_EQ(w->cardStrip()->barcodePicture(1), nis) << "the last drawing stays";
    // Grabbing paints the whole window in this final state and must yield an image.
    EXPECT_FALSE(w->grab().isNull());
}
