/*
 * Drives the camera window against a fake camera system, scripted message prompts and a fake entry
 * window. It checks the designed control places, the camera menu and the Settings.txt list behind
 * it, and capturing a still. It also checks the selection that follows the pointer, the crop a
 * click makes, handing the picture to the entry window, and the selection sizes kept under
 * "Form12" in the settings. The fixture connects two cameras in SetUp, and each test opens a
 * window through open(), which waits until the window is exposed before any input is sent.
 * Controls are found by object name through form::find.
 */
#include "platform/ui/FormTable.h"
#include "platform/IniFile.h"
#include "tests/support/FakeCamera.h"
#include "register/camera/CameraListDialog.h"
#include "register/camera/CameraWindow.h"
#include "register/camera/PictureBox.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumadex;
using namespace lumadex::test;
namespace cw = lumadex::camerawindow;

namespace {

// The entry window as the camera window sees it.
struct FakeEntryWindow : PhotoTarget {
    // Returned as the student number; left empty it stands for no student chosen, which makes the
    // hand-over only warn.
    QString number;
    QImage photo;
    // Counts setPhoto calls, so a test can tell one hand-over from none.
    int photos = 0;
    QString studentNumber() const override { return number; }
    void setPhoto(const QImage& p) override
    {
        photo = p;
        ++photos;
    }
};

const QString kUsb = QStringLiteral("USB Camera");
const QString kOffice = QStringLiteral("Kamera Kantor");

class CameraWindowTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    FakeCameraSystem cameras;
    FakeEntryWindow entry;

    // The still's size: the preview area's inner width, the frame's aspect.
    const int stillWidth = twipsToPixels(6855) - 2;
    // stillWidth comes from the same 6855-twip width as ImgPlaceHolder in the places table; the
    // height uses integer division, dropping any remainder.
    const QSize still{stillWidth, stillWidth * 3 / 4};
    // The USB camera's only frame, made at exactly the still's size so capturing needs no scaling
    // and crops can be compared with pattern.copy().
    const QImage pattern = cameraTestPattern(still);

    void SetUp() override
    {
        cameras.connectCamera(kUsb, {pattern});
        // The office camera gives 640 x 480 frames, a size the window must scale to the still
        // width.
        cameras.connectCamera(kOffice, {cameraTestPattern(QSize(640, 480))});
    }

    std::unique_ptr<CameraWindow> open()
    {
        auto w = std::make_unique<CameraWindow>(entry);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents(); // the selected camera starts
        return w;
    }

    template <class T>
    static T* control(const CameraWindow& w, const char* name)
    {
        // A missing name is reported as a test failure, but null is still returned to the caller.
        T* c = form::find<T>(&w, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static PictureBox* source(const CameraWindow& w) { return control<PictureBox>(w, cw::PicSource); }
    static PictureBox* dest(const CameraWindow& w) { return control<PictureBox>(w, cw::PicDest); }
    static QPushButton* button(const CameraWindow& w, const char* name) { return control<QPushButton>(w, name); }

    static QStringList menuTexts(const CameraWindow& w)
    {
        // Each entry's text gets "*" when checked and " (off)" when disabled, so an empty list
        // reads as {"none (off)"}.
        QStringList texts;
        for (QAction* a : w.cameraEntries())
            texts << a->text() + (a->isChecked() ? QStringLiteral("*") : QStringLiteral(""))
                         + (a->isEnabled() ? QStringLiteral("") : QStringLiteral(" (off)"));
        return texts;
    }

    QByteArray settingsTxt() const
    {
        QFile f(cameraListPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Adds a camera through "Add new camera...", choosing it in the list dialog.
    static void addThroughMenu(CameraWindow& w, const QString& name)
    {
        // The choice is queued because trigger() does not return while the list dialog is open.
        // The lambda runs from the dialog's event loop, selects the one matching item and clicks
        // Ok. ASSERT_EQ there only leaves the lambda.
        QTimer::singleShot(0, &w, [&w, name] {
            CameraListDialog* d = w.listDialog();
            const QList<QListWidgetItem*> items = d->list()->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << name.toStdString();
            items.first()->setSelected(true);
            QTest::mouseClick(form::find<QPushButton>(d, cameralistdialog::CmdOk), Qt::LeftButton);
        });
        w.addNewCameraEntry()->trigger();
    }

    // The pointer over the still at a point of the picture, and a click there.
    static void moveOverStill(CameraWindow& w, QPoint p) { QTest::mouseMove(source(w), p + QPoint(1, 1)); }
    static void clickOnStill(CameraWindow& w, QPoint p)
    {
        QTest::mouseClick(source(w), Qt::LeftButton, {}, p + QPoint(1, 1));
    }
};

QRect px(int l, int t, int w, int h)
{
    // Converts a designed rectangle given in twips to the pixel rectangle a control should have.
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST_F(CameraWindowTest, OpensWithItsDesignAndNoCameraListed)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Camera"));
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {cw::Label1, px(1320, 0, 4830, 255)},        {cw::ImgPlaceHolder, px(120, 480, 6855, 5400)},
        {cw::Label2, px(8160, 120, 4830, 255)},      {cw::TxtSelWidth, px(1920, 240, 675, 285)},
        {cw::TxtSelHeight, px(1920, 600, 675, 285)}, {cw::CmdSnap, px(4560, 6480, 1695, 570)},
        {cw::Command1, px(6840, 6480, 1815, 570)},   {cw::Command3, px(9360, 6480, 1695, 570)},
        {cw::Frame1, px(240, 7320, 13575, 1575)},    {cw::Frame2, px(240, 6240, 2895, 975)},
    };
    for (const auto& p : places)
        EXPECT_EQ(control<QWidget>(*w, p.name)->geometry(), p.place) << p.name;
    EXPECT_EQ(control<QLabel>(*w, cw::Label3_2)->text(),
              QStringLiteral("3. Arahkan Kursor ke Image hasil Capture, maka otomatis akan terbentuk area selection "
                             "crob. Kemudian Klik Area Selextion tersebut untuk meng-Crob atau memotong gambar."));
    EXPECT_EQ(control<QGroupBox>(*w, cw::Frame2)->title(), QStringLiteral("Crob Selection"));

    // With no camera listed the menu holds a single disabled placeholder, and removing is off.
    EXPECT_EQ(menuTexts(*w), QStringList{QStringLiteral("none (off)")});
    EXPECT_TRUE(w->addNewCameraEntry()->isEnabled());
    EXPECT_FALSE(w->removeCameraListEntry()->isEnabled());
    EXPECT_FALSE(button(*w, cw::CmdSnap)->isEnabled());
    EXPECT_FALSE(button(*w, cw::Command1)->isEnabled());
    EXPECT_TRUE(control<QWidget>(*w, cw::ImgPlaceHolder)->isVisible());
    EXPECT_FALSE(control<QWidget>(*w, cw::VideoWindow)->isVisible());
    EXPECT_EQ(control<QLabel>(*w, cw::LblOrigWidth)->text(), QStringLiteral("0"));
    // In a fresh program folder the selection sizes start at 200 x 250.
    EXPECT_EQ(control<QLineEdit>(*w, cw::TxtSelWidth)->text(), QStringLiteral("200"));
    EXPECT_EQ(control<QLineEdit>(*w, cw::TxtSelHeight)->text(), QStringLiteral("250"));
    // Loading writes the sizes back, so the keys exist from the first opening.
    EXPECT_EQ(readIni(QStringLiteral("Form12"), QStringLiteral("textwidth"), QStringLiteral("?")), QStringLiteral("200"));
    EXPECT_EQ(readIni(QStringLiteral("Form12"), QStringLiteral("textheight"), QStringLiteral("?")), QStringLiteral("250"));
    // Opening alone creates no camera list file.
    EXPECT_EQ(settingsTxt(), QByteArray("<none>"));
    EXPECT_TRUE(prompts.messages.empty());

    // A click on the empty "Captured" area makes no crop.
    clickOnStill(*w, {20, 20});
    EXPECT_FALSE(button(*w, cw::Command1)->isEnabled());
}

TEST_F(CameraWindowTest, AddedCameraPreviewsThenCaptureSelectCropAndHandOver)
{
    auto w = open();
    addThroughMenu(*w, kUsb);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(menuTexts(*w), QStringList{kUsb + QStringLiteral("*")});
    EXPECT_TRUE(w->removeCameraListEntry()->isEnabled());
    // One camera gives index 0 and its quoted name, each line ended by CRLF.
    EXPECT_EQ(settingsTxt(), QByteArray("0\r\n\"USB Camera\"\r\n"));
    EXPECT_EQ(cameras.running(), QStringList{kUsb});

    // The preview stands over the preview area at the still's size plus its border.
    auto* video = control<PictureBox>(*w, cw::VideoWindow);
    EXPECT_TRUE(video->isVisible());
    EXPECT_FALSE(control<QWidget>(*w, cw::ImgPlaceHolder)->isVisible());
    // Placed at the placeholder's top-left, 2 pixels larger each way for the one-pixel border.
    EXPECT_EQ(video->geometry(), QRect(px(120, 480, 0, 0).topLeft(), still + QSize(2, 2)));
    EXPECT_TRUE(button(*w, cw::CmdSnap)->isEnabled());

    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    EXPECT_EQ(source(*w)->picture(), pattern);
    EXPECT_TRUE(source(*w)->isVisible());
    EXPECT_EQ(control<QLabel>(*w, cw::LblOrigWidth)->text(), QString::number(still.width()));
    EXPECT_EQ(control<QLabel>(*w, cw::LblOrigHeight)->text(), QString::number(still.height()));
    EXPECT_EQ(w->still().crop(), pattern); // until the cut the whole still

    // The selection follows the pointer with a black, then white outline one
    // pixel outside on the left and top and two on the right and bottom.
    moveOverStill(*w, {300, 200});
    QImage shown = source(*w)->grab().toImage();
    // Adds 1 to skip the border, so at() reads picture coordinates.
    const auto at = [&shown](int x, int y) { return QColor(shown.pixel(x + 1, y + 1)); };
    EXPECT_EQ(at(199, 74), QColor(Qt::black));
    EXPECT_EQ(at(401, 326), QColor(Qt::black));
    EXPECT_EQ(at(300, 74), QColor(Qt::black));
    EXPECT_EQ(at(199, 200), QColor(Qt::black));
    EXPECT_EQ(at(200, 75), QColor(pattern.pixel(200, 75)));     // the selection itself is untouched
    EXPECT_EQ(at(400, 325), QColor(pattern.pixel(400, 325)));
    EXPECT_EQ(at(402, 327), QColor(pattern.pixel(402, 327)));   // nothing beyond the outline
    EXPECT_EQ(dest(*w)->picture(), pattern.copy(200, 75, 200, 250)); // the crop shown live
    // One pixel to the right the left edge is 201, so (200, 74) is the outline's top-left corner,
    // and it is white there.
    moveOverStill(*w, {301, 200});
    shown = source(*w)->grab().toImage();
    EXPECT_EQ(at(200, 74), QColor(Qt::white));

    clickOnStill(*w, {300, 200});
    const QImage crop = w->still().crop();
    ASSERT_EQ(crop.size(), QSize(200, 250));
    // Compared pixel by pixel so a failure reports the first differing point.
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x)
            ASSERT_EQ(crop.pixel(x, y), pattern.pixel(200 + x, 75 + y)) << x << "," << y;
    // After the cut the still is hidden and dest shows the crop at its own size.
    EXPECT_FALSE(source(*w)->isVisible());
    EXPECT_EQ(dest(*w)->picture(), crop);
    EXPECT_EQ(dest(*w)->contentsRect().size(), QSize(200, 250));
    ASSERT_TRUE(button(*w, cw::Command1)->isEnabled());

    // A student number lets Command1 hand the photo over.
    entry.number = QStringLiteral("12/A/2020");
    QTest::mouseClick(button(*w, cw::Command1), Qt::LeftButton);
    EXPECT_EQ(entry.photos, 1);
    EXPECT_EQ(entry.photo, crop);
    EXPECT_FALSE(w->isVisible());
    // Handing over closes the window and stops the preview.
    EXPECT_TRUE(cameras.running().isEmpty());
    // The crop goes over in memory: nothing is written into the photo folder.
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("photos"))).entryList(QDir::Files).isEmpty());
}

TEST_F(CameraWindowTest, SelectionsAtTheEdgesAndLargerThanTheStillCropInsideIt)
{
    auto w = open();
    w->addCamera(kUsb);
    struct Case {
        const char* width;
        const char* height;
        QPoint pointer;
        QRect cut;
    };
    // The selection is centred on the pointer and kept inside the still. At (2, 3) it starts at
    // (0, 0), and at the bottom-right corner it ends there. A 125 x 150 selection at (100, 100)
    // starts at (100 - 62, 100 - 75) = (38, 25). Sizes beyond the still give the whole still.
    // Unreadable and empty sizes give the same cut as 125 x 150.
    const Case cases[] = {
        {"200", "250", {2, 3}, QRect(0, 0, 200, 250)},
        {"200", "250", {still.width() - 1, still.height() - 1},
         QRect(still.width() - 200, still.height() - 250, 200, 250)},
        {"125", "150", {100, 100}, QRect(38, 25, 125, 150)},
        {"9999", "9999", {100, 100}, QRect(QPoint(0, 0), still)},
        {"abc", "", {100, 100}, QRect(38, 25, 125, 150)},
    };
    for (const Case& c : cases) {
        control<QLineEdit>(*w, cw::TxtSelWidth)->setText(QString::fromLatin1(c.width));
        control<QLineEdit>(*w, cw::TxtSelHeight)->setText(QString::fromLatin1(c.height));
        // Each round captures anew, which starts a new selection over the still.
        QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
        moveOverStill(*w, c.pointer);
        clickOnStill(*w, c.pointer);
        EXPECT_EQ(w->still().selection(), c.cut) << c.width << " x " << c.height;
        EXPECT_EQ(w->still().crop(), pattern.copy(c.cut)) << c.width << " x " << c.height;
    }
}

TEST_F(CameraWindowTest, AFrameOfAnotherSizeIsScaledToThePreviewsWidthAtItsAspect)
{
    auto w = open();
    w->addCamera(kOffice); // 640 x 480
    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    // The 640 x 480 frame is scaled to stillWidth wide, with the height rounded from stillWidth *
    // 0.75.
    EXPECT_EQ(w->still().still().size(), QSize(stillWidth, qRound(stillWidth * 0.75)));
}

TEST_F(CameraWindowTest, TwoCamerasInTheFileChoosingOneAndRemovingTheList)
{
    auto w = open();
    addThroughMenu(*w, kUsb);
    addThroughMenu(*w, kOffice);
    // The second camera is appended and checked and the first unchecked; only the checked one
    // runs.
    EXPECT_EQ(menuTexts(*w), (QStringList{kUsb, kOffice + QStringLiteral("*")}));
    EXPECT_EQ(settingsTxt(), QByteArray("1\r\n\"USB Camera\"\r\n\"Kamera Kantor\"\r\n"));
    EXPECT_EQ(cameras.running(), QStringList{kOffice});

    // Choosing the checked entry does nothing; another stops this one and starts it.
    const int opened = cameras.opened();
    w->cameraEntries().at(1)->trigger();
    EXPECT_EQ(cameras.opened(), opened);
    EXPECT_EQ(menuTexts(*w), (QStringList{kUsb, kOffice + QStringLiteral("*")}));
    w->cameraEntries().at(0)->trigger();
    EXPECT_EQ(cameras.running(), QStringList{kUsb});
    EXPECT_EQ(menuTexts(*w), (QStringList{kUsb + QStringLiteral("*"), kOffice}));
    EXPECT_EQ(settingsTxt(), QByteArray("0\r\n\"USB Camera\"\r\n\"Kamera Kantor\"\r\n"));

    // A new window starts the selected camera.
    w.reset();
    EXPECT_TRUE(cameras.running().isEmpty());
    w = open();
    EXPECT_EQ(cameras.running(), QStringList{kUsb});
    EXPECT_TRUE(button(*w, cw::CmdSnap)->isEnabled());

    // Removing the list stops the camera, restores the placeholder menu and deletes Settings.txt.
    w->removeCameraListEntry()->trigger();
    EXPECT_TRUE(cameras.running().isEmpty());
    EXPECT_FALSE(button(*w, cw::CmdSnap)->isEnabled());
    EXPECT_TRUE(control<QWidget>(*w, cw::ImgPlaceHolder)->isVisible());
    EXPECT_EQ(menuTexts(*w), QStringList{QStringLiteral("none (off)")});
    EXPECT_FALSE(w->removeCameraListEntry()->isEnabled());
    EXPECT_FALSE(QFile::exists(cameraListPath()));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CameraWindowTest, ASelectedCameraThatIsNotConnectedIsUncheckedAndTheFileKeepsTheNames)
{
    // Index 0 names a camera the fake system does not have.
    folder.write(QStringLiteral("Settings.txt"), "0\r\n\"Ghost Cam\"\r\n\"USB Camera\"\r\n");
    auto w = open();
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The failure code comes from the fake camera system: 0 here, as for "Unplugged" later.
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("Selected camera failed, may not be connected:\n\nGhost Cam\n\nBuildGraph error 0"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QString());
    EXPECT_EQ(menuTexts(*w), (QStringList{QStringLiteral("Ghost Cam"), kUsb}));
    EXPECT_TRUE(w->removeCameraListEntry()->isEnabled());
    // The selection is written back as -1 while both names stay listed.
    EXPECT_EQ(settingsTxt(), QByteArray("-1\r\n\"Ghost Cam\"\r\n\"USB Camera\"\r\n"));
    EXPECT_FALSE(w->previewing());
    EXPECT_TRUE(control<QWidget>(*w, cw::ImgPlaceHolder)->isVisible());

    // With none selected but cameras listed, an added camera is appended.
    w->addCamera(kOffice);
    EXPECT_EQ(menuTexts(*w), (QStringList{QStringLiteral("Ghost Cam"), kUsb, kOffice + QStringLiteral("*")}));
    EXPECT_EQ(settingsTxt(), QByteArray("2\r\n\"Ghost Cam\"\r\n\"USB Camera\"\r\n\"Kamera Kantor\"\r\n"));
}

TEST_F(CameraWindowTest, ACameraThatIsListedAlreadyOrGivesNoFrameIsNotAdded)
{
    // Two connected cameras that give no frame, with different flags set.
    cameras.connectCamera(QStringLiteral("Refuses"), {QImage(), true, false});
    cameras.connectCamera(QStringLiteral("Silent"), {QImage(), false, true});
    auto w = open();
    w->addCamera(kUsb);

    const int opened = cameras.opened();
    // A duplicate is refused with a message without icon, and the running preview is left alone.
    w->addCamera(kUsb);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Camera:\n\nUSB Camera\n\nIs already in the menu."));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::None);
    EXPECT_EQ(cameras.opened(), opened); // the preview ran on
    EXPECT_TRUE(w->previewing());

    // Each failing name reports its code: 100 for the two connected cameras that give no frame, 0
    // for a name that is not connected.
    const struct {
        QString name;
        int code;
    } failures[] = {{QStringLiteral("Refuses"), 100}, {QStringLiteral("Silent"), 100}, {QStringLiteral("Unplugged"), 0}};
    for (const auto& f : failures) {
        w->addCamera(f.name);
        EXPECT_EQ(prompts.last()->text, QStringLiteral("This doesn't seems to be a valid webcam:\n\n") + f.name
                                            + QStringLiteral("\n\nBuildGraph error ") + QString::number(f.code));
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
        EXPECT_EQ(menuTexts(*w), QStringList{kUsb + QStringLiteral("*")});
        EXPECT_EQ(cameras.running(), QStringList{kUsb}); // the selected camera runs again
        EXPECT_TRUE(button(*w, cw::CmdSnap)->isEnabled());
    }
    // Failed additions leave the list file as it was.
    EXPECT_EQ(settingsTxt(), QByteArray("0\r\n\"USB Camera\"\r\n"));

    // A chosen camera that no longer starts is unchecked with its code.
    w->removeCameraListEntry()->trigger();
    // After emptying the list, Kamera Kantor becomes entry 0 and USB Camera entry 1, checked.
    // Unplugging Kamera Kantor then makes choosing entry 0 fail.
    w->addCamera(kOffice);
    w->addCamera(kUsb);
    cameras.disconnectCamera(kOffice);
    w->cameraEntries().at(0)->trigger();
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Selected camera failed, may not be connected:\n\nKamera Kantor\n\nBuildGraph error 0"));
    EXPECT_EQ(menuTexts(*w), (QStringList{kOffice, kUsb}));
    EXPECT_FALSE(w->previewing());
    EXPECT_EQ(settingsTxt(), QByteArray("-1\r\n\"Kamera Kantor\"\r\n\"USB Camera\"\r\n"));
}

TEST_F(CameraWindowTest, AListFileThatCannotBeWrittenIsReported)
{
    // A folder at the list file's path makes saving fail.
    QDir().mkpath(cameraListPath());
    auto w = open();
    w->addCamera(kUsb);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Daftar kamera tidak dapat disimpan:\n\n") + cameraListPath());
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_TRUE(w->previewing()); // the camera is in use all the same
    EXPECT_EQ(menuTexts(*w), QStringList{kUsb + QStringLiteral("*")});
}

TEST_F(CameraWindowTest, SelectionBoxesWriteTheirKeysOnEveryChangeAndRefillWhenLeftEmpty)
{
    auto w = open();
    auto* width = control<QLineEdit>(*w, cw::TxtSelWidth);
    auto* height = control<QLineEdit>(*w, cw::TxtSelHeight);
    const auto key
        = [](const char* k) { return readIni(QStringLiteral("Form12"), QString::fromLatin1(k), QStringLiteral("?")); };

    // Each keystroke writes the width key at once, an empty box included.
    width->setFocus();
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(key("textwidth"), QString()); // empty, written as such
    QTest::keyClick(width, Qt::Key_3);
    EXPECT_EQ(key("textwidth"), QStringLiteral("3"));
    QTest::keyClick(width, Qt::Key_Backspace);
    height->setFocus(); // leaving the empty box
    // Leaving the box empty refilled it with 125 and wrote that value.
    EXPECT_EQ(width->text(), QStringLiteral("125"));
    EXPECT_EQ(key("textwidth"), QStringLiteral("125"));

    height->selectAll();
    // Typing 180 after select-all replaces the height.
    QTest::keyClicks(height, QStringLiteral("180"));
    width->setFocus();
    EXPECT_EQ(key("textheight"), QStringLiteral("180"));
    height->setFocus();

    // A new window shows the sizes last typed, also a box left empty when
    // the window was closed with its close box.
    height->clear();
    // Closing with the box empty keeps the empty key, and the next window opens with that box
    // empty rather than refilled.
    w->close();
    EXPECT_EQ(key("textheight"), QString());
    w.reset();
    w = open();
    EXPECT_EQ(control<QLineEdit>(*w, cw::TxtSelWidth)->text(), QStringLiteral("125"));
    EXPECT_EQ(control<QLineEdit>(*w, cw::TxtSelHeight)->text(), QString());
}

TEST_F(CameraWindowTest, GunakanFotoWithoutAStudentNumberOnlyWarnsAndCloses)
{
    auto w = open();
    w->addCamera(kUsb);
    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    clickOnStill(*w, {100, 100});
    QTest::mouseClick(button(*w, cw::Command1), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Without a student number the hand-over only shows this warning. No photo is set, and the
    // window still closes and stops the camera.
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Pilih ID NIS/Siswa pada Form Entri Data Anggota Terlebih dahulu"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Lumadex"));
    EXPECT_EQ(entry.photos, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(cameras.running().isEmpty());
}

TEST_F(CameraWindowTest, ANewCaptureAfterACropHandsOverTheWholeStill)
{
    entry.number = QStringLiteral("7");
    auto w = open();
    w->addCamera(kUsb);
    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    clickOnStill(*w, {100, 100});
    // A second capture after a crop brings the whole still back and keeps Command1 enabled, so it
    // hands over the still, not the old crop.
    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    EXPECT_TRUE(source(*w)->isVisible()); // the still over the crop again
    EXPECT_TRUE(button(*w, cw::Command1)->isEnabled());
    QTest::mouseClick(button(*w, cw::Command1), Qt::LeftButton);
    EXPECT_EQ(entry.photo, pattern);
}

TEST_F(CameraWindowTest, AWindowClosedWhileSelectingOpensWithoutASelection)
{
    auto w = open();
    w->addCamera(kUsb);
    QTest::mouseClick(button(*w, cw::CmdSnap), Qt::LeftButton);
    // A capture puts the still into selecting; Command3 closes the window and stops the camera.
    EXPECT_TRUE(w->still().selecting());
    QTest::mouseClick(button(*w, cw::Command3), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(cameras.running().isEmpty());

    w.reset();
    w = open();
    // A new window starts without a selection, so moving and clicking make no crop.
    EXPECT_FALSE(w->still().selecting());
    moveOverStill(*w, {50, 50});
    clickOnStill(*w, {50, 50});
    EXPECT_FALSE(button(*w, cw::Command1)->isEnabled());
    EXPECT_TRUE(w->still().crop().isNull());
}

TEST_F(CameraWindowTest, TheListDialogOffersTheConnectedCamerasSortedAndOkOnlyWithAChoice)
{
    cameras.connectCamera(QStringLiteral("acme webcam"));
    auto w = open();
    CameraListDialog* d = w->listDialog();
    auto* ok = form::find<QPushButton>(d, cameralistdialog::CmdOk);
    // Queues act to run inside choose()'s event loop and returns choose()'s result, true only for
    // Ok.
    const auto run = [&](const std::function<void()>& act) {
        QTimer::singleShot(0, d, act);
        return d->choose();
    };

    QStringList listed;
    EXPECT_FALSE(run([&] {
        for (int i = 0; i < d->list()->count(); ++i)
            listed << d->list()->item(i)->text();
        EXPECT_EQ(d->objectName(), QStringLiteral("Form2"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Daftar Cameras"));
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    }));
    // Sorted without regard to case: ordinal order would put "Kamera Kantor" before "acme webcam".
    EXPECT_EQ(listed, (QStringList{QStringLiteral("acme webcam"), QStringLiteral("Kamera Kantor"),
                                   QStringLiteral("USB Camera")}));

    EXPECT_FALSE(run([&] { d->close(); })); // the close box counts as "Cancel"

    cameras.disconnectCamera(kOffice); // the list is read afresh at each opening
    EXPECT_TRUE(run([&] {
        // With Kamera Kantor gone only acme webcam and USB Camera remain, so item 1 is USB Camera.
        EXPECT_EQ(d->list()->count(), 2);
        d->list()->item(1)->setSelected(true);
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClick(d->list(), Qt::Key_Return); // Ok is the default button
    }));
    EXPECT_EQ(d->cameraName(), kUsb);

    // Cancel returns false even with an item selected.
    EXPECT_FALSE(run([&] {
        d->list()->item(0)->setSelected(true);
        QTest::mouseClick(form::find<QPushButton>(d, cameralistdialog::CmdCancel), Qt::LeftButton);
    }));
}
