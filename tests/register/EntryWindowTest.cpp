// The entry window "Entry Data", driven as the operator drives it: its
// design, picking students, the Enter chain, "Add Foto", "&Tambah",
// "&Simpan", "&Update", "&Hapus", "&Cetak Per Anggota" and their messages,
// rows and photo files.

#include "layout/CardLayout.h"
#include "platform/PictureFile.h"
#include "platform/ui/FormTable.h"
#include "printing/PrintDialogs.h"
#include "register/EntryWindow.h"
#include "register/StudentListWindow.h"
#include "register/PhotoLoader.h"
#include "shell/StudentRecords.h"
#include "register/camera/CameraList.h"
#include "register/camera/CameraWindow.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/KeyFeed.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/register/EntryWindowSupport.h"
#include "tests/register/PhotoFixtures.h"
#include "tests/shell/MainWindowSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/RealMessageBoxes.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace lumadex;
using namespace lumadex::test;

namespace {

namespace ew = entrywindow;

// Fixture for the entry window: the PrintTest base gives the folder, prompts and previews, and
// SetUp adds a gray images/temp.jpg, the picture the tests expect whenever no student photo is
// shown.
class EntryWindowTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        folder.write(QStringLiteral("images/temp.jpg"), pictureBytes(Qt::gray, "JPG"));
        // As the program wires it.
        setEntryPrintAction([](QWidget* owner, const QString& number) { openPrintByNumberDialog(owner, number); });
    }
    void TearDown() override
    {
        // Cleared so no later test calls into this fixture's print dialog.
        setEntryPrintAction({});
        PrintTest::TearDown();
    }

    std::unique_ptr<EntryWindow> open()
    {
        // Shown at once, so focus, visibility and clicks behave as for the operator.
        auto w = std::make_unique<EntryWindow>();
        w->show();
        return w;
    }

    // Controls are found by their design names; a name not on the window gives null.
    static QLineEdit* box(const EntryWindow& w, const char* name) { return form::find<QLineEdit>(&w, name); }
    static QPushButton* button(const EntryWindow& w, const char* name) { return form::find<QPushButton>(&w, name); }
    static QComboBox* groups(const EntryWindow& w) { return form::find<QComboBox>(&w, ew::Combo1); }
    static void click(const EntryWindow& w, const char* name)
    {
        QPushButton* b = button(w, name);
        // A click on a disabled button does nothing, so the assertion stops a test from checking
        // effects that could never come.
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void clickRow(const EntryWindow& w, int row)
    {
        // Clicks the row's centre in the viewport, as the operator picks a student.
        ListView* list = w.studentList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    }
    // Types a student into the boxes: number, nisn, name, then the rest.
    static void type(const EntryWindow& w, const QStringList& values)
    {
        // All ten boxes are always set: values.value(i) is empty past the list's end, so type with
        // three values also clears boxes 3 to 9.
        for (int i = 0; i < 10; ++i)
            box(w, ew::FieldBoxes[i])->setText(values.value(i));
    }
    static QStringList listed(const EntryWindow& w)
    {
        QStringList numbers;
        // Numbers in the list's display order, read from the NIS column.
        for (int r = 0; r < w.studentList()->count(); ++r)
            numbers << w.studentList()->text(r, ColNis);
        return numbers;
    }
    // File names only, sorted by name, so comparisons with a QStringList do not depend on
    // directory order.
    QStringList photoFolder() const { return QDir(photosFolder()).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString& relative) const
    {
        QFile f(folder.file(relative));
        // Empty when the file cannot be opened, so a removed photo compares unequal to its old
        // bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList row(const QString& nis)
    {
        QStringList values;
        // All columns of the student's row as text, in table order: the tests read the name at
        // index 2 and the group at 10; empty when no row has that number.
        Recordset rs = db().query(QStringLiteral("SELECT * FROM tblanggota WHERE NIS = ?"), {nis});
        if (!rs.eof()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.text(i);
        }
        return values;
    }
    // Answers "Add Foto" with a picture file written under in/.
    // Writes the file and answers the next open dialog with it; its path.
    QString chooseFile(const QString& name, const QByteArray& bytes)
    {
        folder.write(QStringLiteral("in/") + name, bytes);
        prompts.files.push_back(folder.file(QStringLiteral("in/") + name));
        return prompts.files.back();
    }
};

QRect px(int l, int t, int w, int h)
{
    // Expected geometry is written in the design's twips and converted exactly as the window
    // converts it.
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST_F(EntryWindowTest, DesignPlacesCaptionsListAndPlaceholder)
{
    // Label6 is stored with spaces around it: the label shows it trimmed, the list header as
    // stored.
    db().execute(QStringLiteral("UPDATE templete SET Label6 = ?"), {QStringLiteral("  NISN Siswa ")});
    // IPS is added before IPA, yet the groups list IPA first: they are ordered by name.
    addGroup(QStringLiteral("IPS"));
    addGroup(QStringLiteral("IPA"));
    // As text "10" sorts before "9", which is the order the list must show.
    addStudent({QStringLiteral("9"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("10"), QStringLiteral(""), QStringLiteral("Ani")});
    auto w = open();

    EXPECT_EQ(w->objectName(), QStringLiteral("frmAggota"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Entry Data"));
    EXPECT_EQ(w->size(), QSize(twipsToPixels(9390), twipsToPixels(7935)));
    EXPECT_EQ(box(*w, ew::TextNis)->geometry(), px(2280, 720, 3135, 375));
    EXPECT_EQ(box(*w, ew::Textkelamin)->geometry(), px(2280, 2760, 3135, 405));
    EXPECT_DOUBLE_EQ(box(*w, ew::TextNama)->font().pointSizeF(), 8.25);
    EXPECT_DOUBLE_EQ(groups(*w)->font().pointSizeF(), 9);
    EXPECT_FALSE(groups(*w)->isEditable());
    EXPECT_FALSE(box(*w, ew::Text1)->isVisible());
    EXPECT_EQ(form::find<QWidget>(w.get(), ew::image1)->geometry(), px(6840, 840, 2085, 2565));
    EXPECT_EQ(button(*w, ew::Cmdcetak)->geometry(), px(5520, 7320, 2655, 495));
    EXPECT_EQ(button(*w, ew::Cmdtutup)->text(), QStringLiteral("Tutu&p"));
    EXPECT_TRUE(button(*w, ew::Command1)->isEnabled());

    // Labels trimmed, headers as stored; "Filter" fixed.
    auto* nisnLabel = form::find<QLabel>(w.get(), "Label4");
    EXPECT_EQ(nisnLabel->text(), QStringLiteral("NISN Siswa"));
    EXPECT_TRUE(nisnLabel->alignment() & Qt::AlignRight);
    EXPECT_DOUBLE_EQ(nisnLabel->font().pointSizeF(), 9);
    EXPECT_EQ(form::find<QLabel>(w.get(), "Label16")->text(), QStringLiteral("No. Telepon"));
    EXPECT_EQ(form::find<QLabel>(w.get(), ew::Label13)->text(), QStringLiteral("Filter"));
    EXPECT_EQ(w->numberCaption(), QStringLiteral("NIS"));
    ListView* list = w->studentList();
    EXPECT_EQ(list->rows()->captions().value(1), QStringLiteral("  NISN Siswa "));
    EXPECT_EQ(list->rows()->captions().value(10), QStringLiteral("Filter"));
    EXPECT_EQ(list->columnWidth(2), twipsToPixels(2500));

    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("10"), QStringLiteral("9")})); // ordered as text
    EXPECT_EQ(groups(*w)->count(), 2);
    EXPECT_EQ(groups(*w)->itemText(0), QStringLiteral("IPA"));
    // No group is chosen when the window opens.
    EXPECT_EQ(groups(*w)->currentIndex(), -1);
    EXPECT_TRUE(box(*w, ew::TextNis)->text().isEmpty());
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    // With no student shown, the hidden path box holds the photos folder path with an empty
    // number.
    EXPECT_EQ(box(*w, ew::Text1)->text(), folder.file(QStringLiteral("photos/.jpg")));
    grabIfAsked(*w, "entry-window");

    // A click on a header sorts nothing.
    QHeaderView* header = list->horizontalHeader();
    // Clicks the middle of header section 2; the list order must stay as loaded.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("10"), QStringLiteral("9")}));
}

TEST_F(EntryWindowTest, AClickLocksTheNumberTheArrowKeysDoNot)
{
    addGroup(QStringLiteral("IPA"));
    // A full row whose group IPA is in the master list, so the combo can select it.
    addStudent({QStringLiteral("1/A"), QStringLiteral("n1"), QStringLiteral("Ani"), QStringLiteral("Bandung"),
                QStringLiteral("Islam"), QStringLiteral("P"), QStringLiteral("Jl. Mawar"), QStringLiteral("7A"),
                QStringLiteral("O"), QStringLiteral("0812"), QStringLiteral("IPA")});
    addStudent({QStringLiteral("2"), QStringLiteral("n2"), QStringLiteral("Budi"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    // A "/" in the number becomes "-" in the photo file name; both a .png and a .jpg exist for
    // "1/A".
    folder.write(QStringLiteral("photos/1-A.png"), pictureBytes(Qt::red, "PNG"));
    folder.write(QStringLiteral("photos/1-A.jpg"), pictureBytes(Qt::blue, "JPG"));
    auto w = open();

    clickRow(*w, 0);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("1/A"));
    EXPECT_EQ(box(*w, ew::TextAlamat)->text(), QStringLiteral("Jl. Mawar"));
    EXPECT_EQ(box(*w, ew::Combo2)->text(), QStringLiteral("7A"));
    EXPECT_EQ(box(*w, ew::TextData9)->text(), QStringLiteral("0812"));
    EXPECT_EQ(groups(*w)->currentText(), QStringLiteral("IPA"));
    // The PNG is decoded for the box while the path box names the .jpg.
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::red)); // the .png wins
    EXPECT_EQ(box(*w, ew::Text1)->text(), folder.file(QStringLiteral("photos/1-A.jpg")));
    // A student picked by a click locks the number box and disables "Simpan".
    EXPECT_FALSE(box(*w, ew::TextNis)->isEnabled());
    EXPECT_FALSE(button(*w, ew::Cmdsimpan)->isEnabled());

    // "&Tambah" empties the boxes and the photo but keeps the chosen group.
    click(*w, ew::Cmdtambah);
    EXPECT_TRUE(box(*w, ew::TextNis)->isEnabled());
    EXPECT_TRUE(button(*w, ew::Cmdsimpan)->isEnabled());
    EXPECT_TRUE(box(*w, ew::TextAlamat)->text().isEmpty());
    EXPECT_EQ(groups(*w)->currentText(), QStringLiteral("IPA")); // the group stays
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));

    // Down moves to row 1 and shows its student without locking the number box.
    QTest::keyClick(w->studentList(), Qt::Key_Down);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("2"));
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Budi"));
    EXPECT_EQ(groups(*w)->currentIndex(), -1); // Budi has no group
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    EXPECT_TRUE(box(*w, ew::TextNis)->isEnabled());
    EXPECT_TRUE(button(*w, ew::Cmdsimpan)->isEnabled());
    // Any key shows the line that is current.
    w->studentList()->setCurrentRow(0);
    // Key_A moves nothing, yet the current row's student is shown again, still unlocked.
    QTest::keyClick(w->studentList(), Qt::Key_A);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("1/A"));
    EXPECT_TRUE(box(*w, ew::TextNis)->isEnabled());
}

// End shows the last student of the list and Home the first, as a click on
// their rows does.
TEST_F(EntryWindowTest, EndAndHomeShowTheLastAndTheFirstStudent)
{
    // Numbers 100 to 129 have three digits, so text order and number order agree and the last row
    // is "129".
    for (int i = 0; i < 30; ++i)
        addStudent({QString::number(100 + i), QString(), QStringLiteral("Siswa %1").arg(100 + i)});
    auto w = open();
    ListView* list = w->studentList();
    // Starting from row 2, so End and Home each move the current row.
    clickRow(*w, 2);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), 29);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("129"));
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Siswa 129"));
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("100"));
}

// Photos copied from a phone into the photos folder, stored on their side
// with the tag that turns them, show upright beside one stored upright.
TEST_F(EntryWindowTest, APhonePortraitInThePhotosFolderShowsUpright)
{
    const QColor top(220, 30, 30), bottom(30, 30, 220);
    // Exif orientation 6 and 8 mark a picture stored a quarter turn either way, 1 one stored as it
    // is shown.
    for (int orientation : {6, 8, 1}) {
        const QString nis = QString::number(orientation);
        addStudent({nis, QString(), QStringLiteral("Siswa ") + nis});
        folder.write(QStringLiteral("photos/%1.jpg").arg(nis),
                     phonePortraitJpeg(QSize(300, 400), top, bottom, orientation));
    }
    auto w = open();
    // The rows in text order are "1", "6", "8", one per orientation.
    for (int row = 0; row < 3; ++row) {
        clickRow(*w, row);
        SCOPED_TRACE(box(*w, ew::TextNis)->text().toStdString());
        const QImage photo = shownPhoto(*w);
        ASSERT_FALSE(photo.isNull());
        EXPECT_LT(photo.width(), photo.height());
        // A pixel a quarter from the top and one a quarter from the bottom tell upright from
        // upside down; width below height tells upright from sideways.
        EXPECT_TRUE(nearColour(photo.pixelColor(photo.width() / 2, photo.height() / 4), top));
        EXPECT_TRUE(nearColour(photo.pixelColor(photo.width() / 2, photo.height() * 3 / 4), bottom));
    }
}

// Holding an arrow key in the list: the boxes show each row at once, the
// photos are decoded off the window's thread, and only the photo of the row
// reached is decoded after the one under way, whatever the number of steps.
// A key's release on the row shown decodes nothing; a photo file changed
// since is decoded anew.
TEST_F(EntryWindowTest, HoldingAnArrowKeyDecodesOnlyThePhotoOfTheRowReached)
{
    const int students = 12;
    // A colour per student, for example i = 0 gives (0, 40, 255) and i = 11 gives (220, 40, 35).
    const auto shade = [](int i) { return QColor(i * 20, 40, 255 - i * 20); };
    for (int i = 0; i < students; ++i) {
        // Numbers 10 to 21 all have two digits, so the list order matches the loop order.
        const QString nis = QString::number(10 + i);
        addStudent({nis, QString(), QStringLiteral("Siswa ") + nis});
        folder.write(QStringLiteral("photos/%1.png").arg(nis), pictureBytes(shade(i), "PNG"));
    }
    auto w = open();
    // The loader is a child of the window; decodesStarted counts decodes begun.
    auto* loader = w->findChild<PhotoLoader*>();
    ASSERT_NE(loader, nullptr);
    clickRow(*w, 0);
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), shade(0)));
    // Counted only after the first photo is shown, so the opening decodes do not count.
    const int decodes = loader->decodesStarted();

    // Held down: a press and a release at every row (as a key repeats),
    // with no time for the window between them.
    ListView* list = w->studentList();
    // Eleven steps from row 0 reach row 11, number "21".
    for (int i = 1; i < students; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("21"));
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Siswa 21"));
    // While the reached row's photo is decoded the box is empty, not showing a photo of a row left
    // behind.
    EXPECT_TRUE(w->photo().isNull()); // no other student's photo beside these boxes
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), shade(students - 1)));
    // Two decodes: the one begun at the first step, then only the row reached; the nine rows
    // between decode nothing.
    EXPECT_EQ(loader->decodesStarted() - decodes, 2); // the first row left, then the row reached

    // The key again on the last row, and a step up and back before the
    // step's photo is decoded: the photo shown stays, nothing more is
    // decoded than the step's.
    QTest::keyClick(list, Qt::Key_Down);
    // Down on the last row stays on the row shown, so nothing is pending.
    EXPECT_FALSE(w->photoPending());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("20"));
    QTest::keyClick(list, Qt::Key_Down);
    // Back on the row whose photo is shown, nothing is pending and that photo stays.
    EXPECT_FALSE(w->photoPending());
    EXPECT_TRUE(nearColour(centreColour(w->photo()), shade(students - 1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loader->decoding(); }));
    // Three: the step up to "20" began one decode, the return to "21" none.
    EXPECT_EQ(loader->decodesStarted() - decodes, 3);
    EXPECT_TRUE(nearColour(centreColour(w->photo()), shade(students - 1)));

    // The photo file replaced: its key shows the new photo.
    folder.write(QStringLiteral("photos/21.png"), pictureBytes(Qt::green, "PNG", QSize(31, 40)));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::green));
    EXPECT_EQ(loader->decodesStarted() - decodes, 4);
}

// A picture put in the box while a photo is decoded (chosen with "Add Foto",
// taken by the camera, or none after "&Hapus") stays: the decode ends
// without showing its photo, and the photos asked for after it are dropped.
TEST_F(EntryWindowTest, APictureChosenWhileAPhotoIsDecodedIsNotReplacedByIt)
{
    // Four students, each with a blue photo, so a blue result would mean a decode replaced the put
    // picture.
    for (const char* nis : {"1", "2", "3", "4"}) {
        addStudent({QString::fromLatin1(nis), QString(), QStringLiteral("Siswa")});
        folder.write(QStringLiteral("photos/%1.jpg").arg(QLatin1String(nis)), pictureBytes(Qt::blue, "JPG"));
    }
    const struct {
        const char* name;
        std::function<void(EntryWindow&)> put;
        QColor shown; // invalid: an empty box
    } cases[] = {
        {"Add Foto",
         [this](EntryWindow& w) {
             chooseFile(QStringLiteral("a.png"), pictureBytes(Qt::red, "PNG"));
             click(w, ew::cmdfoto);
         },
         Qt::red},
        {"camera",
         [](EntryWindow& w) {
             // The shot is given directly, as a camera capture would hand it over.
             QImage shot(64, 48, QImage::Format_RGB32);
             shot.fill(Qt::green);
             w.setPhotoFromCamera(shot);
         },
         Qt::green},
        {"Hapus", [](EntryWindow& w) { click(w, ew::Cmdhapus); }, QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        auto* loader = w->findChild<PhotoLoader*>();
        ASSERT_NE(loader, nullptr);
        // The opening decode is waited for, so it is not counted below.
        shownPhoto(*w);
        const int decodes = loader->decodesStarted();
        clickRow(*w, 0);
        // Two steps down after the click start a decode and ask for another, so the picture below
        // is put while one is under way.
        QTest::keyClick(w->studentList(), Qt::Key_Down);
        QTest::keyClick(w->studentList(), Qt::Key_Down);
        c.put(*w);
        EXPECT_FALSE(w->photoPending());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loader->decoding(); }));
        // Only the decode begun by the click or first step counts; the rows asked for after it are
        // dropped.
        EXPECT_EQ(loader->decodesStarted() - decodes, 1);
        if (c.shown.isValid())
            EXPECT_TRUE(nearColour(centreColour(w->photo()), c.shown));
        else
            EXPECT_TRUE(w->photo().isNull());
    }
}

// A picture of a colour table, above all a 1-bit one as ImageMagick writes
// a picture of one colour, shows in its colours: scaled in its own format
// (when it is decoded at a reduced size, or for the box) it would be
// dithered to black and white.
TEST_F(EntryWindowTest, APhotoOfAColourTableShowsInItsColours)
{
    const struct {
        const char* name;
        QSize size;
        QImage::Format format;
        int bitDepth;
    } cases[] = {
        {"1 bit", QSize(300, 400), QImage::Format_Mono, 1},
        {"1 bit, decoded reduced", QSize(1200, 1600), QImage::Format_Mono, 1},
        {"8 bits", QSize(1200, 1600), QImage::Format_Indexed8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied each case, so student "1" is the only row.
        db().execute(QStringLiteral("DELETE FROM tblanggota"));
        addStudent({QStringLiteral("1"), QString(), QStringLiteral("Ani")});
        const QByteArray png = palettePngBytes(Qt::red, c.size, c.format);
        // Confirms the fixture wrote the bit depth the case names.
        ASSERT_EQ(pngBitDepth(png), c.bitDepth);
        folder.write(QStringLiteral("photos/1.png"), png);
        auto w = open();
        clickRow(*w, 0);
        ASSERT_FALSE(shownPhoto(*w).isNull());
        // The painted box is grabbed rather than photo(), since dithering would show only in what
        // is drawn.
        const QImage shown = form::find<PhotoBox>(w.get(), ew::image1)->grab().toImage();
        EXPECT_TRUE(nearColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::red))
            << shown.pixelColor(shown.width() / 2, shown.height() / 2).name().toStdString();
    }
}

TEST_F(EntryWindowTest, EnterMovesThroughTheBoxesToTheGroupAndAddFoto)
{
    auto w = open();
    // The order Enter moves through: ten boxes, the group combo, then "Add Foto".
    const char* const chain[] = {ew::TextNis,    ew::TextNISN,   ew::TextNama,  ew::TextTTL,
                                 ew::Textagama,  ew::Textkelamin, ew::TextAlamat, ew::Combo2,
                                 ew::TextData8,  ew::TextData9,  ew::Combo1,    ew::cmdfoto};
    form::find<QWidget>(w.get(), chain[0])->setFocus();
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        QWidget* from = w->focusWidget();
        // An ASSERT, so a chain broken at one step does not go on to report every later step.
        ASSERT_EQ(from, form::find<QWidget>(w.get(), chain[i - 1])) << chain[i - 1];
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), form::find<QWidget>(w.get(), chain[i])) << chain[i];
    }
    // Enter on "Add Foto" presses it.
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    // Enter on "Add Foto" opens the file dialog; with no file queued it is cancelled.
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Open")});
    // Other keys are the box's own.
    box(*w, ew::TextNama)->setFocus();
    // Letters typed into a box stay in it and do not move the focus.
    QTest::keyClicks(box(*w, ew::TextNama), QStringLiteral("Ani"));
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Ani"));
    EXPECT_EQ(w->focusWidget(), box(*w, ew::TextNama));
}

TEST_F(EntryWindowTest, EscapeLeavesTheWindowAndATypedStudentAsTheyWere)
{
    auto w = open();
    const QStringList student = {QStringLiteral("2024/001"), QStringLiteral("0012345678"),
                                 QStringLiteral("Siswa Baru"), QStringLiteral("Kota, 01-01-2010")};
    type(*w, student);
    // Escape in a box and in the group combo leaves the window open.
    for (const char* focused : {ew::TextNama, ew::Combo1}) {
        QWidget* control = form::find<QWidget>(w.get(), focused);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << focused;
    }
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // The window's result is still 0 after Escape.
    EXPECT_EQ(w->result(), 0);
    // Only the four typed boxes are checked; type cleared the other six.
    for (int i = 0; i < student.size(); ++i)
        EXPECT_EQ(box(*w, ew::FieldBoxes[i])->text(), student[i]);
}

TEST_F(EntryWindowTest, SimpanAddsTheStudentWithItsPhotoAndClearsForTheNext)
{
    addGroup(QStringLiteral("IPA"));
    auto w = open();
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("7/B/2025"), QStringLiteral("0012"), QStringLiteral("D'Ani"), QStringLiteral("Bandung"),
              QStringLiteral("Islam"), QStringLiteral("P"), QStringLiteral("Jl. O'Neil"), QStringLiteral("7B"),
              QStringLiteral("A"), QStringLiteral("0812")});
    // Index 0 is IPA, the only group added.
    groups(*w)->setCurrentIndex(0);
    chooseFile(QStringLiteral("ani.png"), pictureBytes(Qt::red, "PNG", QSize(60, 80)));
    click(*w, ew::cmdfoto);
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Open")});
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::red));
    // The chosen picture is only held in the window until "Simpan".
    EXPECT_TRUE(photoFolder().isEmpty()); // nothing is written before "Simpan"

    click(*w, ew::Cmdsimpan);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Data Sudah Tersimpan"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Simpan"));
    // Apostrophes are stored as back-quotes ("D'Ani" becomes "D`Ani"); group IPA is at index 10
    // and status "0" at 11.
    EXPECT_EQ(row(QStringLiteral("7/B/2025")),
              (QStringList{QStringLiteral("7/B/2025"), QStringLiteral("0012"), QStringLiteral("D`Ani"),
                           QStringLiteral("Bandung"), QStringLiteral("Islam"), QStringLiteral("P"),
                           QStringLiteral("Jl. O`Neil"), QStringLiteral("7B"), QStringLiteral("A"),
                           QStringLiteral("0812"), QStringLiteral("IPA"), QStringLiteral("0")}));
    // "7/B/2025" names the file "7-B-2025", keeping the chosen file's type.
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("7-B-2025.png")});
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("7/B/2025"))), Qt::red));

    // Cleared for the next student; "Simpan" only after "Tambah".
    for (const char* name : ew::FieldBoxes)
        EXPECT_TRUE(box(*w, name)->text().isEmpty()) << name;
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    EXPECT_TRUE(box(*w, ew::TextNis)->isEnabled());
    EXPECT_EQ(w->focusWidget(), box(*w, ew::TextNis));
    EXPECT_FALSE(button(*w, ew::Cmdsimpan)->isEnabled());
    EXPECT_EQ(groups(*w)->currentText(), QStringLiteral("IPA"));
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("7/B/2025")});

    // The next student without a new picture gets no photo file.
    click(*w, ew::Cmdtambah);
    // The group kept from the last save gives student "8" the group IPA.
    type(*w, {QStringLiteral("8"), QStringLiteral(""), QStringLiteral("Budi")});
    click(*w, ew::Cmdsimpan);
    EXPECT_EQ(row(QStringLiteral("8")).value(10), QStringLiteral("IPA"));
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("7-B-2025.png")});
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("7/B/2025"), QStringLiteral("8")}));
}

TEST_F(EntryWindowTest, SimpanRefusesAnIncompleteStudentAndATakenNumber)
{
    addStudent({QStringLiteral("AB12"), QStringLiteral(""), QStringLiteral("Ani Lama")});
    auto w = open();
    const struct {
        QStringList typed;
    } incomplete[] = {{{QStringLiteral(""), QStringLiteral(""), QStringLiteral("Budi")}},
                      {{QStringLiteral("5"), QStringLiteral(""), QStringLiteral("")}},
                      {{QStringLiteral("``"), QStringLiteral(""), QStringLiteral("Budi")}}};
    for (const auto& c : incomplete) {
        prompts.messages.clear();
        type(*w, c.typed);
        click(*w, ew::Cmdsimpan);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->text, QStringLiteral("Data belum lengkap"));
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.last()->title, QStringLiteral("Simpan"));
    }

    prompts.messages.clear();
    // "ab12" is refused against "AB12": the number comparison ignores case.
    type(*w, {QStringLiteral("ab12"), QStringLiteral(""), QStringLiteral("Budi Baru")});
    chooseFile(QStringLiteral("b.jpg"), pictureBytes(Qt::blue, "JPG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::Cmdsimpan);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("NIS tersebut Sudah ada dalam database, silakan menggunakanNIS yang lain"));
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Input"));
    EXPECT_EQ(row(QStringLiteral("AB12")).value(2), QStringLiteral("Ani Lama"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tblanggota")).toInt(), 1);
    // The typed number is selected and focused so the operator can type over it.
    EXPECT_EQ(box(*w, ew::TextNis)->selectedText(), QStringLiteral("ab12"));
    EXPECT_EQ(w->focusWidget(), box(*w, ew::TextNis));
    // A refused save writes no photo either.
    EXPECT_TRUE(photoFolder().isEmpty());

    // A number with an apostrophe is a number like any other; a back-quote goes.
    prompts.messages.clear();
    // The apostrophe stays in the number and the back-quote is removed: "12'`A" is stored as
    // "12'A" and its photo as "12'A.jpg".
    type(*w, {QStringLiteral("12'`A"), QStringLiteral(""), QStringLiteral("Cici")});
    click(*w, ew::Cmdsimpan);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Sudah Tersimpan")});
    EXPECT_EQ(row(QStringLiteral("12'A")).value(2), QStringLiteral("Cici"));
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("12'A.jpg")});
}

TEST_F(EntryWindowTest, UpdateRewritesTheShownStudentAndItsPhoto)
{
    addGroup(QStringLiteral("IPA"));
    // A student with group IPA and status "Tercetak", which "&Update" must keep.
    addStudent({QStringLiteral("1"), QStringLiteral("n1"), QStringLiteral("Ani"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("IPA")},
               QStringLiteral("Tercetak"));
    addStudent({QStringLiteral("2"), QStringLiteral("n2"), QStringLiteral("Budi")});
    folder.write(QStringLiteral("photos/1.png"), pictureBytes(Qt::red, "PNG"));
    const QByteArray oldPhoto = read(QStringLiteral("photos/1.png"));
    auto w = open();

    clickRow(*w, 0);
    box(*w, ew::TextNama)->setText(QStringLiteral("Ani O'Hara"));
    click(*w, ew::CmdUpdate);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Terupdate")});
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    // Only the name changes, with its apostrophe stored as a back-quote; group and status stay.
    EXPECT_EQ(row(QStringLiteral("1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("n1"), QStringLiteral("Ani O`Hara"), QStringLiteral(""),
                           QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                           QStringLiteral(""), QStringLiteral(""), QStringLiteral("IPA"), QStringLiteral("Tercetak")}));
    // The box then shows the stored form of the name.
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Ani O`Hara"));
    // No new picture: the photo file is left alone (never the placeholder).
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1.png")});
    // The existing photo file keeps its bytes when no new picture was chosen.
    EXPECT_EQ(read(QStringLiteral("photos/1.png")), oldPhoto);
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("1")); // still shown
    EXPECT_FALSE(box(*w, ew::TextNis)->isEnabled());

    // A new JPEG replaces the old PNG, so the new one is shown and printed.
    prompts.messages.clear();
    // A ".jpeg" chosen is stored as "1.jpg", and the old PNG is removed.
    chooseFile(QStringLiteral("new.jpeg"), pictureBytes(Qt::blue, "JPG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::CmdUpdate);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Terupdate")});
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1.jpg")});
    // Moving away and back reads the photo from disk, showing the stored JPEG rather than the one
    // held in the window.
    clickRow(*w, 1);
    clickRow(*w, 0);
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::blue));
}

TEST_F(EntryWindowTest, UpdateNeverRewritesAnotherStudentOrAMissingOne)
{
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    auto w = open();

    // With no student picked, Update refuses with a warning.
    click(*w, ew::CmdUpdate);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Pilih Record terlebih dahulu")});
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);

    // Reached with the arrow keys the number box stays open; a changed
    // number is refused rather than overwriting student 2.
    prompts.messages.clear();
    // Up from no current row lands on row 0 without locking the number box.
    QTest::keyClick(w->studentList(), Qt::Key_Up);
    ASSERT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("1"));
    // The number is changed to one another student has.
    box(*w, ew::TextNis)->setText(QStringLiteral("2"));
    box(*w, ew::TextNama)->setText(QStringLiteral("Ani Baru"));
    click(*w, ew::CmdUpdate);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.last()->text.startsWith(QStringLiteral("NIS data yang ditampilkan telah diubah")));
    // Neither student's name changes.
    EXPECT_EQ(row(QStringLiteral("2")).value(2), QStringLiteral("Budi"));
    EXPECT_EQ(row(QStringLiteral("1")).value(2), QStringLiteral("Ani"));
    // "Hapus" is refused the same way.
    prompts.messages.clear();
    click(*w, ew::Cmdhapus);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // A single message with only OK: no delete question is asked.
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::Ok);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tblanggota")).toInt(), 2);

    // With no student shown, the typed number; one in no row is reported.
    prompts.messages.clear();
    // After "&Tambah" no student is shown, so Update uses the typed number.
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("3"), QStringLiteral(""), QStringLiteral("Cici")});
    chooseFile(QStringLiteral("c.jpg"), pictureBytes(Qt::green, "JPG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::CmdUpdate);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("NIS \"3\" tidak ada dalam database, data tidak diupdate."));
    // No photo is written for a number in no row.
    EXPECT_TRUE(photoFolder().isEmpty());

    prompts.messages.clear();
    // Typing "2" makes Update rewrite student 2, with the green picture chosen before the refused
    // update.
    type(*w, {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi Baru")});
    click(*w, ew::CmdUpdate);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Terupdate")});
    EXPECT_EQ(row(QStringLiteral("2")).value(2), QStringLiteral("Budi Baru"));
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("2.jpg")});
}

TEST_F(EntryWindowTest, HapusDeletesTheRowTheLineAndBothPhotoFiles)
{
    // "1-2" and "1/2" both map to the photo name "1-2"; "7/B/2025" has a .png and an upper-case
    // .JPG.
    addStudent({QStringLiteral("1-2"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("1/2"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("7/B/2025"), QStringLiteral(""), QStringLiteral("Cici")});
    folder.write(QStringLiteral("photos/1-2.jpg"), pictureBytes(Qt::red, "JPG"));
    folder.write(QStringLiteral("photos/7-B-2025.png"), pictureBytes(Qt::red, "PNG"));
    folder.write(QStringLiteral("photos/7-B-2025.JPG"), pictureBytes(Qt::red, "JPG"));
    auto w = open();
    ASSERT_EQ(listed(*w), (QStringList{QStringLiteral("1-2"), QStringLiteral("1/2"), QStringLiteral("7/B/2025")}));

    click(*w, ew::Cmdhapus);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Pilih Record yang akan di hapus")});

    prompts.messages.clear();
    clickRow(*w, 2);
    // The first question is answered No.
    prompts.answers.push_back(MsgResult::No);
    click(*w, ew::Cmdhapus);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Apakah Anda Yakin Menghapus?"));
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    // After No, the list and all three photo files stay.
    EXPECT_EQ(listed(*w).size(), 3);
    EXPECT_EQ(photoFolder().size(), 3);

    prompts.messages.clear();
    click(*w, ew::Cmdhapus); // answered Yes
    EXPECT_EQ(messageTexts(),
              (QStringList{QStringLiteral("Apakah Anda Yakin Menghapus?"), QStringLiteral("Telah dihapus")}));
    EXPECT_TRUE(row(QStringLiteral("7/B/2025")).isEmpty());
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("1-2"), QStringLiteral("1/2")}));
    // Both of "7-B-2025"'s files go, whatever the case of their extension.
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1-2.jpg")});
    EXPECT_TRUE(box(*w, ew::TextNis)->text().isEmpty());
    EXPECT_TRUE(box(*w, ew::TextNama)->text().isEmpty());
    EXPECT_TRUE(shownPhoto(*w).isNull());
    // After a deletion "Simpan" is disabled until "&Tambah".
    EXPECT_FALSE(button(*w, ew::Cmdsimpan)->isEnabled()); // until "Tambah"

    // "1/2" and "1-2" share one photo: it stays while either is left.
    clickRow(*w, 1);
    // Deleting "1/2" keeps "1-2.jpg", since "1-2" still uses it.
    click(*w, ew::Cmdhapus);
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1-2.jpg")});
    clickRow(*w, 0);
    click(*w, ew::Cmdhapus);
    // Deleting "1-2", the last number that names that file, removes it.
    EXPECT_TRUE(photoFolder().isEmpty());
    EXPECT_TRUE(listed(*w).isEmpty());
}

TEST_F(EntryWindowTest, AFailingStatementShowsTheReasonAndChangesNothing)
{
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    folder.write(QStringLiteral("photos/1.jpg"), pictureBytes(Qt::red, "JPG"));
    const QByteArray oldPhoto = read(QStringLiteral("photos/1.jpg"));
    auto w = open();
    db().execute(QStringLiteral("PRAGMA query_only = ON")); // the database turned read-only

    // Typed without "&Tambah": the number box is open when the window opens.
    type(*w, {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    chooseFile(QStringLiteral("b.png"), pictureBytes(Qt::blue, "PNG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::Cmdsimpan);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    // The program's own words for the fault; SQLite's stay in the log.
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Data gagal disimpan.\n") + databaseFaultText(DbFault::ReadOnly));
    // The typed name and chosen picture stay, so the operator can save again once the database
    // takes changes.
    EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Budi"));
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::blue));

    prompts.messages.clear();
    clickRow(*w, 0);
    // Cancelled with no file queued, which shows no message.
    click(*w, ew::cmdfoto); // no file: cancelled
    chooseFile(QStringLiteral("c.png"), pictureBytes(Qt::green, "PNG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::CmdUpdate);
    click(*w, ew::Cmdhapus);
    // Three messages: Update's failure, Hapus's question, then its failure.
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.messages[2].icon, MsgIcon::Critical);
    EXPECT_FALSE(messageTexts().contains(QStringLiteral("Data Terupdate")));
    EXPECT_FALSE(messageTexts().contains(QStringLiteral("Telah dihapus")));
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("1")});
    EXPECT_EQ(box(*w, ew::TextNis)->text(), QStringLiteral("1"));
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("1.jpg")});
    // The old photo keeps its bytes; the green picture is not written.
    EXPECT_EQ(read(QStringLiteral("photos/1.jpg")), oldPhoto);
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    // Read after query_only is off, showing the stored name is still "Ani".
    EXPECT_EQ(row(QStringLiteral("1")).value(2), QStringLiteral("Ani"));
}

TEST_F(EntryWindowTest, AddFotoRefusesLargeFilesAndFilesThatAreNoPicture)
{
    auto w = open();
    // No file queued: the dialog is cancelled and the placeholder stays.
    click(*w, ew::cmdfoto); // cancelled
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    // Kept to show that no refusal changes the path box.
    const QString pathBox = box(*w, ew::Text1)->text();

    // One byte over the limit is refused; a file of exactly kMaxPhotoFileBytes is taken further
    // down.
    chooseFile(QStringLiteral("big.jpg"), jpegOfLength(Qt::red, kMaxPhotoFileBytes + 1));
    click(*w, ew::cmdfoto);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Size File Photo Tidak boleh lebih dari 300kb"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));

    prompts.messages.clear();
    // A text file named .png, so the refusal comes from its content, not its name.
    const QString list = chooseFile(QStringLiteral("daftar.png"), QByteArray("NIS;Nama\n1;Ani\n"));
    click(*w, ew::cmdfoto);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("File \"") + QDir::toNativeSeparators(list)
                                        + QStringLiteral("\" bukan gambar yang dapat dibuka.\n")
                                        + unknownPictureKindReason());
    EXPECT_EQ(prompts.last()->icon, MsgIcon::None);
    // An empty title gives the application's title.
    EXPECT_TRUE(prompts.last()->title.isEmpty()); // the application's title
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    EXPECT_EQ(box(*w, ew::Text1)->text(), pathBox);

    prompts.messages.clear();
    chooseFile(QStringLiteral("limit.jpg"), jpegOfLength(Qt::green, kMaxPhotoFileBytes));
    click(*w, ew::cmdfoto);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::green));
    EXPECT_EQ(box(*w, ew::Text1)->text(), folder.file(QStringLiteral("in/limit.jpg")));
}

// A JPEG cut short (a copy broken off) is refused with the picture message;
// the photo shown stays and "Simpan" stores nothing of the cut file.
TEST_F(EntryWindowTest, AddFotoRefusesAPictureCutShortAndSimpanStoresNothingOfIt)
{
    auto w = open();
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("7"), QStringLiteral(""), QStringLiteral("Ani")});
    const QString pathBox = box(*w, ew::Text1)->text();
    // The first 3000 bytes of a JPEG, as a copy broken off.
    const QString cut = chooseFile(QStringLiteral("ani.jpg"), noisyPictureBytes("jpeg").left(3000));
    click(*w, ew::cmdfoto);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("File \"") + QDir::toNativeSeparators(cut)
                                        + QStringLiteral("\" bukan gambar yang dapat dibuka.\n")
                                        + cutShortPictureReason());
    EXPECT_EQ(prompts.last()->icon, MsgIcon::None);
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::gray));
    EXPECT_EQ(box(*w, ew::Text1)->text(), pathBox);

    prompts.messages.clear();
    click(*w, ew::Cmdsimpan);
    // The student is stored, with no photo file, since the cut picture was never taken.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Sudah Tersimpan")});
    EXPECT_FALSE(row(QStringLiteral("7")).isEmpty());
    EXPECT_TRUE(photoFolder().isEmpty());

    // A photo chosen before the cut one is the one stored.
    prompts.messages.clear();
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("8"), QStringLiteral(""), QStringLiteral("Budi")});
    chooseFile(QStringLiteral("budi.png"), pictureBytes(Qt::red, "PNG"));
    click(*w, ew::cmdfoto);
    const QByteArray png = noisyPictureBytes("png");
    // Half a PNG, chosen after a whole red one.
    chooseFile(QStringLiteral("budi-terpotong.png"), png.left(png.size() / 2));
    click(*w, ew::cmdfoto);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.last()->text.endsWith(QStringLiteral("\n") + cutShortPictureReason()));
    // The red picture chosen first stays in the box and is the one stored.
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::red));
    click(*w, ew::Cmdsimpan);
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("8.png")});
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("8"))), Qt::red));
}

// "Add Foto" takes a photographer's 45-megapixel photo whole (a flat one fits
// within the file size limit) and refuses a GIF or BMP cut short, and a
// picture past the largest the program reads with its size; a refused file
// leaves the photo shown as it was, and "Simpan" stores that photo.
TEST_F(EntryWindowTest, AddFotoTakesALargePhotoAndRefusesPicturesCutShortOrTooLarge)
{
    // 8256 by 5504 is 45,441,024 pixels; one flat colour compresses under the file size limit.
    QImage flat(QSize(8256, 5504), QImage::Format_RGB32);
    const QColor slate(90, 90, 90);
    flat.fill(slate);
    QByteArray large;
    {
        QBuffer buffer(&large);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // Written progressively, so the photo takes the multi-scan path.
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(flat));
    }
    // Released before the window opens.
    flat = QImage();
    ASSERT_LE(large.size(), kMaxPhotoFileBytes);
    const QByteArray gif = gifBytes();
    const QByteArray bmp = noisyPictureBytes("bmp", QSize(200, 100));
    // 20000 by 10001 is 200,020,000 pixels; only the small JPEG's header claims this size.
    const QSize huge(20000, 10001);

    auto w = open();
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("9"), QStringLiteral(""), QStringLiteral("Citra")});
    chooseFile(QStringLiteral("besar.jpg"), large);
    click(*w, ew::cmdfoto);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(shownPhoto(*w).size(), QSize(8256, 5504));
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), slate));

    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } refused[] = {
        {"logo.gif", gif.left(gif.size() / 2), cutShortPictureReason()},
        {"foto.jpg", gifBytes(QSize(300, 400), 3).left(20000), cutShortPictureReason()},
        {"foto.bmp", bmp.left(bmp.size() - 100), cutShortPictureReason()},
        {"raksasa.jpg", jpegClaiming(noisyPictureBytes("jpeg", QSize(64, 64)), huge), tooLargePictureReason(huge)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        const QString file = chooseFile(QLatin1String(c.name), c.bytes);
        click(*w, ew::cmdfoto);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->text, unreadablePictureText(file, c.reason));
        EXPECT_EQ(prompts.last()->icon, MsgIcon::None);
        // After each refusal the large photo is still shown at full size.
        EXPECT_EQ(shownPhoto(*w).size(), QSize(8256, 5504));
    }

    prompts.messages.clear();
    click(*w, ew::Cmdsimpan);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Sudah Tersimpan")});
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("9.jpg")});
    // QImageReader reads the size from the file header: the stored photo keeps its full size.
    EXPECT_EQ(QImageReader(QDir(photosFolder()).filePath(QStringLiteral("9.jpg"))).size(), QSize(8256, 5504));
}

// "Add Foto" takes a JPEG coded arithmetically, whose picture of one colour
// takes fewer bytes than a bit a block, and refuses one of more scans than
// its size needs, told as such.
TEST_F(EntryWindowTest, AddFotoTakesAnArithmeticallyCodedJpegAndRefusesOneOfTooManyScans)
{
    QFile white(QStringLiteral(LUMADEX_TEST_DATA "/pictures/white-4000x3000-arithmetic.jpg"));
    ASSERT_TRUE(white.open(QIODevice::ReadOnly));
    auto w = open();
    chooseFile(QStringLiteral("putih.jpg"), white.readAll());
    click(*w, ew::cmdfoto);
    EXPECT_TRUE(prompts.messages.empty()) << messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(shownPhoto(*w).size(), QSize(4000, 3000));
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::white));

    const QByteArray scans = jpegOfManyScans(QSize(1280, 1000), kMostJpegScans);
    // Kept within the file size limit, so the refusal comes from the scans.
    ASSERT_LE(scans.size(), kMaxPhotoFileBytes);
    const QString file = chooseFile(QStringLiteral("pindaian.jpg"), scans);
    click(*w, ew::cmdfoto);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, unreadablePictureText(file, tooManyJpegScansReason()));
    EXPECT_EQ(shownPhoto(*w).size(), QSize(4000, 3000));
}

TEST_F(EntryWindowTest, ANumberThatCannotNameAFileIsSavedWithoutAPhotoAndTheOperatorIsTold)
{
    auto w = open();
    // Numbers containing a backslash, one of them also starting with "..".
    for (const QString& nis : {QStringLiteral("a\\b"), QStringLiteral("..\\x")}) {
        prompts.messages.clear();
        click(*w, ew::Cmdtambah);
        type(*w, {nis, QStringLiteral(""), QStringLiteral("Ani")});
        chooseFile(QStringLiteral("a.jpg"), pictureBytes(Qt::red, "JPG"));
        click(*w, ew::cmdfoto);
        click(*w, ew::Cmdsimpan);
        // One message: the student is saved, the photo is not, and why.
        ASSERT_EQ(prompts.messages.size(), 1u) << nis.toStdString();
        // One message tells both that the student is stored and that the photo is not.
        EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("Data Sudah Tersimpan.\nFoto tidak disimpan")))
            << prompts.messages[0].text.toStdString();
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Simpan"));
        EXPECT_FALSE(row(nis).isEmpty());
    }
    EXPECT_TRUE(photoFolder().isEmpty());
    // No file is written in the folder above the photos either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// "Data Sudah Tersimpan" and "Data Terupdate" show only once the chosen
// photo is on disk: a program ended while either stands keeps the photo.
// The real message box runs its own event loop, as for the operator.
TEST_F(EntryWindowTest, ThePhotoIsOnDiskWhileTheSavedMessageStands)
{
    addStudent({QStringLiteral("1"), QString(), QStringLiteral("Ani")});
    auto w = open();
    RealMessageBoxes boxes(prompts, 50);
    QStringList seen; // each box's text with the photo files there while it stood
    // Each time a box shows, records its text with every photo file then present and whether it is
    // red or blue.
    boxes.onShown = [&](const QString& text) {
        QStringList photos;
        for (const QString& file : photoFolder())
            photos << file + QLatin1Char('=')
                    + (nearColour(centreColour(QImage(photosFolder() + QLatin1Char('/') + file)), Qt::red)
                           ? QStringLiteral("red")
                           : QStringLiteral("blue"));
        seen << text + QStringLiteral(": ") + photos.join(QLatin1Char(','));
    };

    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("7/B"), QString(), QStringLiteral("Budi")});
    chooseFile(QStringLiteral("budi.png"), pictureBytes(Qt::red, "PNG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::Cmdsimpan);
    // While the saved message stood, "7-B.png" was already on disk and red.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Data Sudah Tersimpan: 7-B.png=red")});

    clickRow(*w, 0);
    chooseFile(QStringLiteral("ani.jpg"), pictureBytes(Qt::blue, "JPG"));
    click(*w, ew::cmdfoto);
    click(*w, ew::CmdUpdate);
    // During "Data Terupdate", Ani's blue "1.jpg" was already there beside Budi's file.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Data Sudah Tersimpan: 7-B.png=red"),
                                 QStringLiteral("Data Terupdate: 1.jpg=blue,7-B.png=red")}));
    EXPECT_EQ(boxes.answered, (QStringList{QStringLiteral("Data Sudah Tersimpan"), QStringLiteral("Data Terupdate")}));
}

TEST_F(EntryWindowTest, CetakPrintsTheShownStudentsCardWithItsPhoto)
{
    auto w = open();
    click(*w, ew::Cmdcetak);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Pilih NIS Terlebih dahulu"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Preview"));
    prompts.messages.clear();

    // As a new user: a student with a photo, saved, then printed.
    sharedLayout().picture(PictureId::Photo).visible = true;
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("7/B/2025"), QStringLiteral(""), QStringLiteral("Ani")});
    chooseFile(QStringLiteral("ani.png"), pictureBytes(QColor(200, 30, 30), "PNG", QSize(90, 120)));
    click(*w, ew::cmdfoto);
    click(*w, ew::Cmdsimpan);
    clickRow(*w, 0);

    QStringList shownNumbers;
    ModalCloser closer;
    // Only a dialog with a number box is handled; Enter on its focused control accepts it.
    closer.onOpen = [&](QWidget* dialog) {
        auto* number = form::find<QLineEdit>(dialog, printdialog::Text1);
        if (!number)
            return;
        shownNumbers << number->text();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    };
    click(*w, ew::Cmdcetak);
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Print ")});
    EXPECT_EQ(shownNumbers, QStringList{QStringLiteral("7/B/2025")});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].cards, 1);
    // The dialog passes the shown student's number as the print parameter.
    EXPECT_EQ(previews[0].params, QVariantList{QStringLiteral("7/B/2025")});
    EXPECT_TRUE(nearColour(centreColour(picture(*previews[0].doc, 0, ctl::Photo)), QColor(200, 30, 30)));
    // The only message is Simpan's; printing added none.
    EXPECT_TRUE(prompts.messages.size() == 1u && prompts.last()->text == QStringLiteral("Data Sudah Tersimpan"));

    // A number shown but not saved finds nothing.
    prompts.messages.clear();
    click(*w, ew::Cmdtambah);
    type(*w, {QStringLiteral("99"), QStringLiteral(""), QStringLiteral("Belum")});
    click(*w, ew::Cmdcetak);
    // No second preview for a number that is only typed.
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Data NIS yang anda masukkan tidak ada didalam database..!")});
}

TEST_F(EntryWindowTest, FailuresWhileLoadingLeaveAUsableWindow)
{
    // No caption row and no group table: two critical messages and the built-in captions.
    db().execute(QStringLiteral("DELETE FROM templete"));
    db().execute(QStringLiteral("DROP TABLE t_kelas"));
    auto w = open();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Critical);
    EXPECT_EQ(w->numberCaption(), QStringLiteral("N I S"));
    EXPECT_EQ(w->studentList()->rows()->captions().value(2), QStringLiteral("Nama"));
    EXPECT_EQ(groups(*w)->count(), 0);

    prompts.messages.clear();
    type(*w, {QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    click(*w, ew::Cmdsimpan);
    // The window still saves after both loading failures.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Sudah Tersimpan")});
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("1")});

    db().execute(QStringLiteral("DROP TABLE tblanggota"));
    prompts.messages.clear();
    EntryWindow broken;
    // The two earlier failures come again, and the third is the student table's.
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[2].text,
              QStringLiteral("Data siswa tidak dapat dibaca.\n") + databaseFaultText(DbFault::Other));
    EXPECT_EQ(broken.studentList()->count(), 0);
}

TEST_F(EntryWindowTest, AGroupMissingFromTheMasterListIsKeptByUpdate)
{
    addGroup(QStringLiteral("IPA"));
    // "Lama" is in no master list and "ipa" differs from IPA only in case.
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("Lama")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("ipa")});
    auto w = open();
    clickRow(*w, 0);
    EXPECT_EQ(groups(*w)->currentText(), QStringLiteral("Lama"));
    click(*w, ew::CmdUpdate);
    // Update keeps the group shown though it is not in the master list.
    EXPECT_EQ(row(QStringLiteral("1")).value(10), QStringLiteral("Lama"));
    QTest::keyClick(w->studentList(), Qt::Key_Down);
    EXPECT_EQ(groups(*w)->currentText(), QStringLiteral("IPA")); // the same group by name
    // Two items: IPA, and "Lama" added when it was shown.
    EXPECT_EQ(groups(*w)->count(), 2);
}

TEST_F(EntryWindowTest, TheStudentListsEditAndTheCameraUseTheWindowsOwnWays)
{
    addStudent({QStringLiteral("5/C"), QStringLiteral("n5"), QStringLiteral("Eka"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    folder.write(QStringLiteral("photos/5-C.jpg"), pictureBytes(Qt::red, "JPG"));
    // The first row as the student list builds it, passed as the list's edit would.
    const ListRow student = studentRows(db(), QStringLiteral("select * from tblanggota")).front();

    QWidget owner;
    ModalCloser closer;
    // Called when the entry window opens modal on owner; it checks the picked student and saves a
    // camera shot.
    closer.onOpen = [&](QWidget* window) {
        auto* w = qobject_cast<EntryWindow*>(window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), &owner);
        EXPECT_EQ(w->currentNumber(), QStringLiteral("5/C"));
        EXPECT_EQ(box(*w, ew::TextNama)->text(), QStringLiteral("Eka"));
        EXPECT_FALSE(box(*w, ew::TextNis)->isEnabled());
        EXPECT_FALSE(button(*w, ew::Cmdsimpan)->isEnabled());
        EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), Qt::red));
        // The camera's picture is written by "Update" as the ".jpg" photo.
        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::blue);
        w->setPhotoFromCamera(shot);
        click(*w, ew::CmdUpdate);
    };
    editStudentInEntryWindow(&owner, student);
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Entry Data")});
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Terupdate")});
    // The camera picture replaces "5-C.jpg" under the same name.
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("5-C.jpg")});
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("5/C"))), Qt::blue));
}

TEST_F(EntryWindowTest, ACameraShotBecomesTheSavedPhotoAndPrintsOnTheCard)
{
    FakeCameraSystem cameras;
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(20, 160, 40));
    cameras.connectCamera(QStringLiteral("USB Camera"), {frame});
    // Settings.txt names the registered camera to the window.
    folder.write(QStringLiteral("Settings.txt"), "0\r\n\"USB Camera\"\r\n");
    sharedLayout().picture(PictureId::Photo).visible = true;

    auto w = open();
    type(*w, {QStringLiteral("8/A"), QStringLiteral(""), QStringLiteral("Budi")});
    // Once the registered camera previews: capture, click on the still, use it.
    bool used = false;
    // The camera's first frame must come; the bound only ends a hang.
    QElapsedTimer waiting;
    waiting.start();
    // Polls every 10 ms until the camera window is modal and previewing or the wait ends; then
    // snaps, clicks the still, and uses it.
    std::function<void()> drive = [&] {
        auto* camera = qobject_cast<CameraWindow*>(QApplication::activeModalWidget());
        if ((!camera || !camera->previewing()) && waiting.elapsed() < kFakeFirstFrameWaitMs) {
            QTimer::singleShot(10, drive);
            return;
        }
        if (!camera)
            return;
        // Never previewed: rejected, so the click below returns.
        if (!camera->previewing()) {
            camera->reject();
            return;
        }
        QTest::mouseClick(form::find<QPushButton>(camera, camerawindow::CmdSnap), Qt::LeftButton);
        QTest::mouseClick(form::find<QWidget>(camera, camerawindow::PicSource), Qt::LeftButton, {}, QPoint(150, 150));
        QTest::mouseClick(form::find<QPushButton>(camera, camerawindow::Command1), Qt::LeftButton);
        // used holds only if Command1 closed the window.
        used = !camera->isVisible();
        if (camera->isVisible())
            camera->reject();
    };
    // Scheduled before the click, since the click blocks while the camera window is modal.
    QTimer::singleShot(10, drive);
    click(*w, ew::Command1);
    EXPECT_TRUE(used);
    EXPECT_TRUE(nearColour(centreColour(shownPhoto(*w)), QColor(20, 160, 40)));
    EXPECT_TRUE(photoFolder().isEmpty()); // nothing is written before "Simpan"

    click(*w, ew::Cmdsimpan);
    // Saved as "8-A.jpg", the camera's picture written as a JPEG.
    EXPECT_EQ(photoFolder(), QStringList{QStringLiteral("8-A.jpg")});
    EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("8/A"))), QColor(20, 160, 40)));

    ModalCloser closer;
    closer.onOpen = [](QWidget* dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_Return); };
    // Printed by number, as the program's print action would.
    openPrintByNumberDialog(nullptr, QStringLiteral("8/A"));
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Print ")});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(nearColour(centreColour(picture(*previews[0].doc, 0, ctl::Photo)), QColor(20, 160, 40)));
}

namespace {

// A key as the keyboard sends it: to the control that has the focus at that
// moment (a Tab's release reaches the control the Tab moved to).
struct EntryKey {
    enum Kind {
        Press,
        Release,
        Click,         // pressed and let go
        TabTo,         // Tab, pressed and let go, until `control` has the focus
        Focus,         // the operator clicks into `control` (a box, the list)
        ReleaseInList, // a key let go in the list whose press came elsewhere
    } kind;
    // The key sent; unused for Focus and TabTo.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Design name of the control for Focus and TabTo; null otherwise.
    const char* control = nullptr;
};

// A key sent as the keyboard sends it, to the control of window that has the
// focus at that moment.
void sendKey(QWidget* to, bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Printable keys carry their character as event text; others carry none.
    const char ascii = QTest::keyToAscii(key);
    // Sent to `to` itself, not as an autorepeat.
    QTest::simulateEvent(to, press, key, modifiers, ascii ? QString(QChar::fromLatin1(ascii)) : QString(), false);
}

// Tab until `control` has the focus; each Tab's release reaches the control
// its press moved to.
void tabTo(QWidget* window, QWidget* control)
{
    // At most 30 Tabs, then the assertion fails if `control` never gets the focus.
    for (int i = 0; i < 30 && window->focusWidget() != control; ++i) {
        sendKey(window->focusWidget(), true, Qt::Key_Tab);
        // The release goes to whatever has the focus after the press moved it.
        sendKey(window->focusWidget(), false, Qt::Key_Tab);
    }
    ASSERT_EQ(window->focusWidget(), control);
}

struct EntryKeyCase {
    const char* name;
    // True: "&Tambah" and student "4" Dodi typed; false: row 1 picked and its name set to "Budi
    // Baru".
    bool newStudent;             // after "&Tambah" (else the second student picked and its name changed)
    bool photo;                  // a picture is chosen on the way
    std::vector<EntryKey> keys;  // then "&Update" is clicked unless the keys pressed it (or "&Simpan")
    // What the name box must show after the keys; empty after a Simpan clears it.
    const char* shownName;       // the name box after the keys
    // Number and name of the row checked after the save.
    const char* storedNumber;
    const char* storedName;
};

} // namespace

// Keys that pass through the list, or reach it from elsewhere, leave what
// was typed and chosen; a key that moves in the list shows its line.
TEST_F(EntryWindowTest, OnlyAKeyThatMovesOrPicksInTheListShowsItsLine)
{
    using K = EntryKey;
    const EntryKeyCase cases[] = {
        {"Tab on through the list to Update, Enter", false, false,
         {{K::Focus, {}, {}, ew::TextNama}, {K::TabTo, {}, {}, ew::CmdUpdate}, {K::Click, Qt::Key_Return}},
         "Budi Baru", "2", "Budi Baru"},
        {"Tab into the list and out of it", false, false,
         {{K::Focus, {}, {}, ew::Command1}, {K::Click, Qt::Key_Tab}, {K::Click, Qt::Key_Tab}},
         "Budi Baru", "2", "Budi Baru"},
        {"Shift+Tab into the list and out of it", false, false,
         {{K::Focus, {}, {}, ew::Cmdtambah}, {K::Press, Qt::Key_Shift, Qt::ShiftModifier},
          {K::Click, Qt::Key_Backtab, Qt::ShiftModifier}, {K::Click, Qt::Key_Backtab, Qt::ShiftModifier},
          {K::Release, Qt::Key_Shift}},
         "Budi Baru", "2", "Budi Baru"},
        {"Alt+U from the list", false, false,
         {{K::Focus, {}, {}, ew::lv1}, {K::Press, Qt::Key_Alt, Qt::AltModifier},
          {K::Press, Qt::Key_U, Qt::AltModifier}, {K::Release, Qt::Key_U, Qt::AltModifier},
          {K::Release, Qt::Key_Alt}},
         "Budi Baru", "2", "Budi Baru"},
        {"Alt+F from the list, Enter let go after the Open dialog, Alt+U", false, true,
         {{K::Focus, {}, {}, ew::lv1}, {K::Press, Qt::Key_Alt, Qt::AltModifier},
          {K::Click, Qt::Key_F, Qt::AltModifier}, {K::Release, Qt::Key_Alt},
          {K::ReleaseInList, Qt::Key_Return}, {K::Focus, {}, {}, ew::lv1}, {K::Press, Qt::Key_Alt, Qt::AltModifier},
          {K::Click, Qt::Key_U, Qt::AltModifier}, {K::Release, Qt::Key_Alt}},
         "Budi Baru", "2", "Budi Baru"},
        {"a new student typed after Tambah, Tab on to Simpan, Enter", true, false,
         {{K::TabTo, {}, {}, ew::Cmdsimpan}, {K::Click, Qt::Key_Return}}, "", "4", "Dodi"},
        {"an arrow key in the list shows the line", false, false,
         {{K::Focus, {}, {}, ew::lv1}, {K::Click, Qt::Key_Down}}, "Citra", "2", "Budi"},
    };
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("3"), QStringLiteral(""), QStringLiteral("Citra")});
    for (const EntryKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rows: student 2 named Budi and no student 4.
        db().execute(QStringLiteral("UPDATE tblanggota SET Nama = 'Budi' WHERE NIS = '2'"));
        db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = '4'"));
        // Photo files from the last case are removed, so a photo check sees this case's only.
        for (const QString& f : QDir(photosFolder()).entryList(QDir::Files))
            QFile::remove(QDir(photosFolder()).filePath(f));
        prompts.messages.clear();
        auto w = open();
        w->activateWindow();
        // A real focus chain needs the window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        if (c.newStudent) {
            click(*w, ew::Cmdtambah);
            type(*w, {QStringLiteral("4"), QStringLiteral(""), QStringLiteral("Dodi")});
        } else {
            // Row 1 is student "2", picked by a click.
            clickRow(*w, 1);
            box(*w, ew::TextNama)->setText(QStringLiteral("Budi Baru"));
        }
        // Queued so "Add Foto", pressed by a key, finds the file.
        if (c.photo)
            chooseFile(QStringLiteral("baru.png"), pictureBytes(Qt::red, "PNG"));
        // Each key has done what it does before the next comes: no button is
        // left pressed down after it.
        const auto settle = [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const auto buttons = w->findChildren<QPushButton*>();
                return std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDown(); });
            }));
        };
        for (const K& k : c.keys) {
            // Null when the step names no control.
            QWidget* control = k.control ? form::find<QWidget>(w.get(), k.control) : nullptr;
            switch (k.kind) {
            case K::Focus:
                control->setFocus(Qt::MouseFocusReason);
                break;
            case K::TabTo:
                tabTo(w.get(), control);
                break;
            case K::ReleaseInList:
                sendKey(w->studentList(), false, k.key, k.modifiers);
                break;
            case K::Press:
            case K::Click:
                // The press goes to whatever has the focus now; Click then settles before falling
                // through to the release.
                sendKey(w->focusWidget(), true, k.key, k.modifiers);
                if (k.kind == K::Press)
                    break;
                settle();
                [[fallthrough]];
            case K::Release:
                sendKey(w->focusWidget(), false, k.key, k.modifiers);
                break;
            }
            settle();
        }
        EXPECT_EQ(box(*w, ew::TextNama)->text(), QString::fromUtf8(c.shownName));
        // The keys may have saved already; Update is clicked only if no message came.
        if (prompts.messages.empty())
            click(*w, ew::CmdUpdate);
        EXPECT_EQ(messageTexts(), QStringList{c.newStudent ? QStringLiteral("Data Sudah Tersimpan")
                                                           : QStringLiteral("Data Terupdate")});
        EXPECT_EQ(row(QString::fromUtf8(c.storedNumber)).value(ColNama), QString::fromUtf8(c.storedName));
        // Students 1 and 3 are never rewritten.
        EXPECT_EQ(row(QStringLiteral("1")).value(ColNama), QStringLiteral("Ani"));
        EXPECT_EQ(row(QStringLiteral("3")).value(ColNama), QStringLiteral("Citra"));
        if (c.photo) {
            EXPECT_EQ(prompts.dialogTitles.count(QStringLiteral("Open")), 1);
            // The picture chosen by Alt+F is stored as student 2's photo.
            EXPECT_TRUE(nearColour(centreColour(loadStudentPhoto(QStringLiteral("2"))), Qt::red));
        }
        prompts.dialogTitles.clear();
    }
}

// The entry window opened on a student by the student list's "&Ubah" has
// that student as its list's current line: a key in the list, Tab passing
// through, and Enter on "&Update" store the edit of that student.
TEST_F(EntryWindowTest, OpenedOnAStudentItsListStandsOnThatStudent)
{
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("3"), QStringLiteral(""), QStringLiteral("Citra")});
    // The student list stepped by keys to row 2, number "3".
    StudentListWindow students(StudentListHooks{});
    students.show();
    students.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&students));
    students.list()->setFocus();
    QTest::keyClick(students.list(), Qt::Key_Down);
    QTest::keyClick(students.list(), Qt::Key_Down);
    ASSERT_EQ(students.list()->text(students.list()->currentRow(), ColNis), QStringLiteral("3"));

    bool edited = false;
    ModalCloser closer;
    closer.onOpen = [&](QWidget* window) {
        auto* w = qobject_cast<EntryWindow*>(window);
        // Only the first entry window opened is driven.
        if (!w || edited)
            return;
        edited = true;
        ListView* list = w->studentList();
        EXPECT_EQ(list->text(list->currentRow(), ColNis), QStringLiteral("3"));
        // Row 2 is both current and the only selected row.
        EXPECT_EQ(list->selectedRows(), QList<int>{2});
        box(*w, ew::TextNama)->setText(QStringLiteral("Citra Baru"));
        box(*w, ew::TextNama)->setFocus();
        // Tab passes from the name box through the list to "&Update" without showing another line.
        tabTo(w, button(*w, ew::CmdUpdate));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        // Space in the list picks the line that stands for the student.
        list->setFocus();
        // Space in the list picks the current line, still student "3".
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(w->currentNumber(), QStringLiteral("3"));
    };
    // Alt+U opens the entry window on the current student.
    QTest::keyClick(students.list(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edited && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Data Terupdate")});
    EXPECT_EQ(row(QStringLiteral("3")).value(ColNama), QStringLiteral("Citra Baru"));
    EXPECT_EQ(row(QStringLiteral("1")).value(ColNama), QStringLiteral("Ani"));

    // A student the list does not hold leaves no line current.
    EntryWindow w;
    // No row has "99", so no line is current; "2" is row 1.
    w.showStudent({QStringLiteral("99"), QStringLiteral(""), QStringLiteral("Nemo")}, true);
    EXPECT_EQ(w.studentList()->currentRow(), -1);
    w.showStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")}, true);
    EXPECT_EQ(w.studentList()->currentRow(), 1);
}

// "&Hapus" and "&Simpan" by their access keys, with Enter pressed 0.05 s
// later: the question or message opens as the access key is pressed, and
// that Enter, pressed sooner than anyone reads it, answers nothing and
// presses nothing behind it. "No" clicked on the question deletes nobody;
// the student typed is stored once, with only its "stored" message.
TEST_F(EntryWindowTest, AnAccessKeyWithEnterRightAfterItAsksOnceAndStoresOnce)
{
    addGroup(QStringLiteral("IPA"));
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    // Key time stamps come from this clock, set per case to kAt.
    FakeKeyClock clock;
    KeyFeed keys;
    // Real message boxes run their own event loops, as for the operator.
    setPrompts(nullptr); // the real message boxes
    auto w = open();
    QWindow* win = w->windowHandle();
    const struct {
        const char* name;
        bool newStudent;
        int key;
        const char* shown;
    } kCases[] = {
        {"Alt+H on a student picked", false, Qt::Key_H, "Apakah Anda Yakin Menghapus?"},
        {"Alt+S on a new student typed", true, Qt::Key_S, "Data Sudah Tersimpan"},
    };
    // Time stamp of the access key; Enter follows 50 later.
    constexpr quint32 kAt = 800000;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == win; }));
        if (c.newStudent) {
            click(*w, ew::Cmdtambah);
            type(*w, {QStringLiteral("3"), QStringLiteral(""), QStringLiteral("Citra")});
        } else {
            clickRow(*w, 1);
        }
        KeyFeed::AccessKeyThenEnter sent;
        QStringList shown;
        // Handles one box: checks it opened while the access key was still down, waits for the
        // Enter, and answers with the mouse.
        BoxScript script({[&](QMessageBox* box) {
            EXPECT_TRUE(sent.pressing) << "the access key opens it as it is pressed";
            EXPECT_TRUE(QTest::qWaitFor([&] { return sent.enterSent; }));
            shown << box->text();
            // No answers the delete question; Ok dismisses the stored message.
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click(); // by the mouse
            else
                box->button(QMessageBox::Ok)->click();
        }});
        clock.time = kAt;
        keys.accessKeyThenEnter(win, c.key, kAt, 50, sent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sent.enterSent && !QApplication::activeModalWidget(); }));
        // The scripted box ran and no other box opened.
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected(), 0);
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.shown)});
    }
    // Nobody deleted, and student "3" stored once.
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(row(QStringLiteral("3")).value(ColNama), QStringLiteral("Citra"));
    // The fixture's prompt recorder is put back for later tests.
    setPrompts(&prompts);
}
