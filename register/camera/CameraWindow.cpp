/*
 * Runs the camera window: it keeps the camera list, the menu entries and the list file in step,
 * runs one camera at a time into the live preview, and passes captured stills and crops through
 * crop_. Menu actions lead to chooseCamera, addNewCamera and removeCameraList, which call
 * stopCamera and startCamera. The buttons and the still's pointer signals drive crop_. The
 * selected camera starts only after the first show, through a zero timer, and done() stops it on
 * any close. The selection size is saved to the ini file at every edit.
 */
#include "register/camera/CameraWindow.h"

#include "platform/ui/FormTable.h"
#include "platform/IniFile.h"
#include "platform/ui/Prompts.h"
#include "platform/camera/Camera.h"
#include "register/camera/CameraListDialog.h"
#include "register/camera/PictureBox.h"

#include <QAction>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace lumadex {

QString camerawindow::cameraEntryName(int index)
{
    // For example index 2 gives "mnuCamerasChoice(2)".
    return QStringLiteral("mnuCamerasChoice(%1)").arg(index);
}

namespace {

using namespace camerawindow;

// The preview area; the still is as wide as its inner area.
constexpr int kPreviewAreaWidth = 6855;
constexpr int kPreviewAreaHeight = 5400;

const form::Font kInstructionFont = {"Tahoma", 8.25};

const form::Window kDesign = {Window, "Camera", 14100, 9000, {"Tahoma", 9}};
// The placeholder and the video window share one rectangle: the video starts hidden and takes the
// placeholder's place while a camera runs. picSource and picDest share a top-left corner, and
// controls naming Frame2 or Frame1 are placed inside that frame.
const form::Control kControls[] = {
    {Label1, form::Kind::Label, "Preview", 1320, 0, 4830, 255, {}, form::AlignCenter},
    {ImgPlaceHolder, form::Kind::Picture, "", 120, 480, kPreviewAreaWidth, kPreviewAreaHeight, {}, form::NoFocus},
    {VideoWindow, form::Kind::Custom, "", 120, 480, kPreviewAreaWidth, kPreviewAreaHeight, {}, form::Hidden},
    {Label2, form::Kind::Label, "Captured", 8160, 120, 4830, 255, {}, form::AlignCenter},
    {PicSource, form::Kind::Custom, "", 7200, 480, 4260, 4875},
    {PicDest, form::Kind::Custom, "", 7200, 480, 1995, 555},
    {LblOrigWidth, form::Kind::Label, "-", 6120, 0, 855, 195, {}, form::Hidden},
    {LblOrigHeight, form::Kind::Label, "-", 6120, 240, 855, 195, {}, form::Hidden},
    {Line1, form::Kind::Line, "", 240, 6360, 13440, 30},
    {Line2, form::Kind::Line, "", 240, 7200, 13440, 30},
    {Frame2, form::Kind::Frame, "Crob Selection", 240, 6240, 2895, 975},
    {Label12, form::Kind::Label, "Selection Width", 120, 240, 1335, 195, {}, form::NoFlags, Frame2},
    {TxtSelWidth, form::Kind::TextBox, "200", 1920, 240, 675, 285, {}, form::AlignRight, Frame2},
    {Label13, form::Kind::Label, "Selection Height", 120, 600, 1815, 195, {}, form::NoFlags, Frame2},
    {TxtSelHeight, form::Kind::TextBox, "250", 1920, 600, 675, 285, {}, form::AlignRight, Frame2},
    {CmdSnap, form::Kind::Button, "&Capture", 4560, 6480, 1695, 570, {}, form::Disabled},
    {Command1, form::Kind::Button, "&Gunakan Foto", 6840, 6480, 1815, 570, {}, form::Disabled},
    {Command3, form::Kind::Button, "&Tutup", 9360, 6480, 1695, 570},
    {Frame1, form::Kind::Frame, "Petunjuk", 240, 7320, 13575, 1575, kInstructionFont},
    {Label3_0, form::Kind::Label, "1. Setting Kamera Terlebih Dahulu ( yang ada di Pojok kiri atas )", 240, 360,
     7575, 375, kInstructionFont, form::NoFlags, Frame1},
    {Label3_1, form::Kind::Label, "2. Capture Image dari Kamera", 240, 600, 7575, 375, kInstructionFont,
     form::NoFlags, Frame1},
    {Label3_2, form::Kind::Label,
     "3. Arahkan Kursor ke Image hasil Capture, maka otomatis akan terbentuk area selection crob. Kemudian Klik "
     "Area Selextion tersebut untuk meng-Crob atau memotong gambar.",
     240, 840, 12855, 375, kInstructionFont, form::NoFlags, Frame1},
    {Label3_3, form::Kind::Label, "4. Gunakan Foto Hasil Crob dengan menekan Tombol Gunakan Foto.", 240, 1080,
     7575, 375, kInstructionFont, form::NoFlags, Frame1},
};

const QString kIniSection = QStringLiteral("Form12");
const QString kWidthKey = QStringLiteral("textwidth");
const QString kHeightKey = QStringLiteral("textheight");

// The text is the lead, a blank line, the name, a blank line, then the code; code 100 ends it with
// "BuildGraph error 100".
QString cameraMessage(const QString& lead, const QString& name, int code)
{
    return lead + QStringLiteral("\n\n") + name + QStringLiteral("\n\nBuildGraph error ") + QString::number(code);
}

void writeSelectionKey(const QString& key, const QString& text)
{
    // A write failure is only logged, so typing in a box is never interrupted.
    if (!writeIni(kIniSection, key, text))
        qCWarning(lcCamera) << "selection size" << key << "not written to" << iniPath();
}

} // namespace

CameraWindow::CameraWindow(PhotoTarget& target, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      target_(target)
{
    // The controls are built on client_, which the layout then sizes and places under the menu
    // bar.
    client_ = new QWidget(this);
    form::build(client_, kDesign, kControls, [](const form::Control& c, QWidget* parent) -> QWidget* {
        // The live preview stretches its picture to the control; the other custom picture controls
        // show theirs at natural size.
        return new PictureBox(qstrcmp(c.name, VideoWindow) == 0 ? PictureBox::Fit::Stretch : PictureBox::Fit::Natural,
                              parent);
    });
    // Copied after build, which gave the window's name, title and font to client_.
    setObjectName(client_->objectName());
    setWindowTitle(client_->windowTitle());
    setFont(client_->font());
    // Renamed so that only the dialog carries the window's name.
    client_->setObjectName(QStringLiteral("Form1Client"));

    placeHolder_ = form::find<QLabel>(client_, ImgPlaceHolder);
    video_ = form::find<PictureBox>(client_, VideoWindow);
    source_ = form::find<PictureBox>(client_, PicSource);
    dest_ = form::find<PictureBox>(client_, PicDest);
    origWidth_ = form::find<QLabel>(client_, LblOrigWidth);
    origHeight_ = form::find<QLabel>(client_, LblOrigHeight);
    selWidth_ = form::find<QLineEdit>(client_, TxtSelWidth);
    selHeight_ = form::find<QLineEdit>(client_, TxtSelHeight);
    snap_ = form::find<QPushButton>(client_, CmdSnap);
    use_ = form::find<QPushButton>(client_, Command1);

    placeHolder_->setFrameStyle(QFrame::Box | QFrame::Plain);
    source_->raise(); // the still covers the crop until the crop is cut
    // The frame of the selection boxes is opaque over the separator line, its
    // caption dark blue.
    auto* selectionFrame = form::find<QGroupBox>(client_, Frame2);
    // Filling the background is what makes the frame opaque over the separator line.
    selectionFrame->setAutoFillBackground(true);
    const QColor text = palette().color(QPalette::WindowText);
    QPalette caption = selectionFrame->palette();
    caption.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    selectionFrame->setPalette(caption);
    // The children would otherwise inherit the frame's dark-blue text colour, so each one gets the
    // dialog's text colour back.
    for (QWidget* child : selectionFrame->findChildren<QWidget*>()) {
        QPalette own = child->palette();
        own.setColor(QPalette::WindowText, text);
        child->setPalette(own);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dialog takes exactly the client's size plus the menu bar and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(client_);
    // buildMenu needs the layout, because it puts the bar into it.
    buildMenu();

    connect(snap_, &QPushButton::clicked, this, &CameraWindow::capture);
    connect(use_, &QPushButton::clicked, this, &CameraWindow::useCrop);
    connect(form::find<QPushButton>(client_, Command3), &QPushButton::clicked, this, &QDialog::close);
    connect(source_, &PictureBox::pointerMoved, this, &CameraWindow::pointerOverStill);
    connect(source_, &PictureBox::clicked, this, &CameraWindow::clickOnStill);

    // Loading: the preview's width, the camera list (the selected camera
    // starts once the window shows), then the still's state and the
    // selection boxes.
    previewWidth_ = twipsToPixels(kPreviewAreaWidth) - 2;
    // Must follow buildMenu, since refreshMenu fills menu_ and enables remove_.
    loadCameraList();
    origWidth_->setText(QStringLiteral("0"));
    origHeight_->setText(QStringLiteral("0"));
    // Until a camera gives the preview size, the still area is as large as the placeholder.
    source_->resize(placeHolder_->size());
    // A missing key keeps the design text, "200" or "250".
    selWidth_->setText(readIni(kIniSection, kWidthKey, selWidth_->text()));
    selHeight_->setText(readIni(kIniSection, kHeightKey, selHeight_->text()));
    // Written back at once, so both keys exist even when they were missing.
    writeSelectionKey(kWidthKey, selWidth_->text());
    writeSelectionKey(kHeightKey, selHeight_->text());
    // Connected after the loading setText calls, so loading does not write a second time.
    connect(selWidth_, &QLineEdit::textChanged, this, [](const QString& t) { writeSelectionKey(kWidthKey, t); });
    connect(selHeight_, &QLineEdit::textChanged, this, [](const QString& t) { writeSelectionKey(kHeightKey, t); });
    // The filter fills in a box left empty (see eventFilter).
    selWidth_->installEventFilter(this);
    selHeight_->installEventFilter(this);
}

CameraWindow::~CameraWindow()
{
    // Also stops a camera when the window is destroyed without done().
    stopCamera();
}

void CameraWindow::buildMenu()
{
    auto* bar = new QMenuBar(this);
    // Kept non-native so the bar stays inside the window and goes into the layout.
    bar->setNativeMenuBar(false);
    menu_ = bar->addMenu(QStringLiteral("Cameras"));
    menu_->setObjectName(MenuCameras);
    // Camera entries are inserted before this separator, above "Add new camera...".
    firstSeparator_ = menu_->addSeparator();
    addNew_ = menu_->addAction(QStringLiteral("Add new camera..."));
    addNew_->setObjectName(MenuAddNew);
    menu_->addSeparator();
    remove_ = menu_->addAction(QStringLiteral("Remove camera list"));
    remove_->setObjectName(MenuRemove);
    layout()->setMenuBar(bar);
    connect(addNew_, &QAction::triggered, this, &CameraWindow::addNewCamera);
    connect(remove_, &QAction::triggered, this, &CameraWindow::removeCameraList);
    refreshMenu();
}

// The camera entries show the list: one a camera, or "none" (disabled)
// while there is none; the selected one checked.
void CameraWindow::refreshMenu()
{
    // At least one entry, so "none" shows while the list is empty.
    const int count = std::max<int>(1, list_.names.size());
    while (entries_.size() > count) {
        QAction* last = entries_.takeLast();
        menu_->removeAction(last);
        last->deleteLater();
    }
    while (entries_.size() < count) {
        const int index = entries_.size();
        auto* entry = new QAction(menu_);
        entry->setObjectName(cameraEntryName(index));
        entry->setCheckable(true);
        menu_->insertAction(firstSeparator_, entry);
        // The captured index stays right, since entries are only ever removed or added at the end.
        connect(entry, &QAction::triggered, this, [this, index] { chooseCamera(index); });
        entries_ << entry;
    }
    for (int i = 0; i < entries_.size(); ++i) {
        entries_[i]->setText(list_.isEmpty() ? QStringLiteral("none") : list_.names.at(i));
        entries_[i]->setEnabled(!list_.isEmpty());
        // A selection of -1 leaves every entry unchecked.
        entries_[i]->setChecked(i == list_.selected);
    }
    // Remove follows whether the file exists, not whether the list holds cameras.
    remove_->setEnabled(removeEnabled_);
}

void CameraWindow::loadCameraList()
{
    bool exists = false;
    list_ = readCameraList(cameraListPath(), &exists);
    // A file that exists but gives no cameras still enables Remove, so it can be deleted.
    removeEnabled_ = exists;
    refreshMenu();
}

void CameraWindow::saveCameraList()
{
    if (!writeCameraList(cameraListPath(), list_))
        msgBox(this, QStringLiteral("Daftar kamera tidak dapat disimpan:\n\n") + cameraListPath(), MsgIcon::Exclamation);
}

void CameraWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centering and starting the camera happen only at the first show.
    if (shown_)
        return;
    shown_ = true;
    // Centered on the screen's available area using the frame size, title bar included.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    // The selected camera starts over the shown window.
    QTimer::singleShot(0, this, &CameraWindow::startSelectedCamera);
}

void CameraWindow::startSelectedCamera()
{
    // Nothing starts when no camera is selected or a preview already runs.
    if (list_.selected == -1 || previewing())
        return;
    const int code = startCamera(list_.selectedName());
    // A failed start clears the selection through cameraFailed.
    if (code != kCameraRunning)
        cameraFailed(code);
}

int CameraWindow::startCamera(const QString& name)
{
    std::unique_ptr<Camera> camera = cameraSystem().open(name);
    // Null when no connected camera has this name.
    if (!camera) {
        qCWarning(lcCamera) << "no camera" << name << "is connected";
        return kCameraNotConnected;
    }
    // Connected before the start, so frames from the first one on reach showFrame.
    connect(camera.get(), &Camera::frameReady, this, &CameraWindow::showFrame);
    QString reason;
    const QImage first = startAndWaitForFirstFrame(*camera, &reason);
    // With no first frame the camera is stopped and returns kCameraGaveNoFrame; the unique_ptr
    // deletes it on return.
    if (first.isNull()) {
        qCWarning(lcCamera) << "camera" << name << "did not start:" << reason;
        camera->stop();
        return kCameraGaveNoFrame;
    }
    connect(camera.get(), &Camera::failed, this, [name](const QString& why) {
        qCWarning(lcCamera) << "camera" << name << "stopped working:" << why;
    });
    // camera_ is set only after a first frame arrived, so previewing() is true only for a camera
    // that started.
    camera_ = std::move(camera);
    lastFrame_ = first;
    // For example a 640 by 480 first frame gives 0.75.
    aspect_ = double(first.height()) / first.width();

    // The preview stands over the preview area at the still's size plus its border.
    const QSize still = stillSize(previewWidth_, aspect_);
    // The two extra pixels hold the one-pixel border on each side around the still-sized picture.
    video_->setGeometry(QRect(placeHolder_->pos(), still + QSize(2, 2)));
    video_->setPicture(first);
    placeHolder_->hide();
    video_->show();
    snap_->setEnabled(true);
    // The still area takes the preview's size, so a captured still lines up with the preview.
    source_->resize(video_->size());
    return kCameraRunning;
}

void CameraWindow::stopCamera()
{
    // Also runs with no camera: the placeholder returns and Capture is disabled.
    if (camera_) {
        camera_->stop();
        camera_.reset();
    }
    // Cleared so capture() reports failure while no camera runs.
    lastFrame_ = QImage();
    video_->hide();
    video_->setPicture(QImage());
    placeHolder_->show();
    snap_->setEnabled(false);
}

void CameraWindow::showFrame(const QImage& frame)
{
    // Frames from any camera other than camera_ are dropped; while camera_ is null, as during
    // startCamera, every frame passes.
    if (sender() != camera_.get() && camera_)
        return;
    lastFrame_ = frame;
    video_->setPicture(frame);
}

void CameraWindow::cameraFailed(int code)
{
    const QString name = list_.selectedName();
    // The failed camera's selection is cleared and saved, so it does not start at the next
    // opening.
    list_.selected = -1;
    refreshMenu();
    saveCameraList();
    msgBox(this, cameraMessage(QStringLiteral("Selected camera failed, may not be connected:"), name, code),
           MsgIcon::Information);
}

void CameraWindow::chooseCamera(int index)
{
    if (index == list_.selected) {
        // Clicking the checked entry would otherwise leave it unchecked.
        refreshMenu(); // undoes the entry's own toggle
        return;
    }
    if (list_.selected != -1)
        stopCamera();
    // Selected before the start so that the name can be read; a failure clears it again in
    // cameraFailed.
    list_.selected = index;
    refreshMenu();
    const int code = startCamera(list_.selectedName());
    if (code == kCameraRunning)
        saveCameraList();
    else
        cameraFailed(code);
}

CameraListDialog* CameraWindow::listDialog()
{
    if (!listDialog_)
        listDialog_ = new CameraListDialog(this);
    return listDialog_;
}

void CameraWindow::addNewCamera()
{
    if (listDialog()->choose())
        addCamera(listDialog_->cameraName());
}

void CameraWindow::addCamera(const QString& name)
{
    // Names are compared with letter case.
    if (list_.contains(name)) {
        msgBox(this, QStringLiteral("Camera:\n\n") + name + QStringLiteral("\n\nIs already in the menu."));
        return;
    }
    // The running preview is stopped so the new camera can be tried; on failure the selected one
    // is started again below.
    stopCamera();
    const int code = startCamera(name);
    if (code == kCameraRunning) {
        // Added only after it started; add() also selects it.
        list_.add(name);
        removeEnabled_ = true;
        refreshMenu();
        saveCameraList();
        return;
    }
    msgBox(this, cameraMessage(QStringLiteral("This doesn't seems to be a valid webcam:"), name, code),
           MsgIcon::Information);
    if (list_.selected != -1) {
        const int again = startCamera(list_.selectedName());
        if (again != kCameraRunning)
            cameraFailed(again);
    }
}

void CameraWindow::removeCameraList()
{
    stopCamera();
    // The list, the menu and the file all become empty; a file that cannot be deleted is only
    // logged.
    list_ = CameraList();
    removeEnabled_ = false;
    refreshMenu();
    QFile file(cameraListPath());
    if (file.exists() && !file.remove())
        qCWarning(lcCamera) << "camera list" << file.fileName() << "not deleted:" << file.errorString();
    // The still area goes back to the placeholder's size, as with no camera.
    source_->resize(placeHolder_->size());
}

QSize CameraWindow::selectionNow() const
{
    // Both boxes' texts together with the current still's size.
    return selectionSize(selWidth_->text(), selHeight_->text(), crop_.still().size());
}

void CameraWindow::capture()
{
    // No frame has arrived while no camera runs.
    if (lastFrame_.isNull()) {
        msgBox(this, QStringLiteral("Failed to pause webcam preview for snapshot!"), MsgIcon::Exclamation);
        return;
    }
    // The still is made from the newest frame at the preview's still size, and any earlier crop is
    // replaced.
    crop_.capture(stillOfFrame(lastFrame_, stillSize(previewWidth_, aspect_)));
    source_->setOutline(QRect(), QColor());
    source_->setPicture(crop_.still());
    source_->show();
    origWidth_->setText(QString::number(crop_.still().width()));
    origHeight_->setText(QString::number(crop_.still().height()));
    // The crop area is cleared to the current selection size.
    dest_->clearTo(selectionNow());
}

void CameraWindow::pointerOverStill(QPoint pointer)
{
    // When moveTo refuses the pointer, the outline and preview stay as they are.
    if (!crop_.moveTo(pointer, selectionNow()))
        return;
    source_->setOutline(selectionOutline(crop_.selection()), crop_.outlineColour());
    // The crop area previews the part of the still under the selection.
    dest_->setPicture(crop_.still().copy(crop_.selection()));
}

void CameraWindow::clickOnStill(QPoint pointer)
{
    // A click that cutAt refuses changes nothing.
    if (!crop_.cutAt(pointer, selectionNow()))
        return;
    source_->setOutline(QRect(), QColor());
    dest_->setPicture(crop_.crop());
    // Hiding the still, which lies over the crop area, uncovers the cut crop.
    source_->hide();
    // "&Gunakan Foto" is enabled only after a cut.
    use_->setEnabled(true);
}

void CameraWindow::useCrop()
{
    // Without a student number only the message shows; the window closes in both cases.
    if (target_.studentNumber().isEmpty()) {
        msgBox(this, QStringLiteral("Pilih ID NIS/Siswa pada Form Entri Data Anggota Terlebih dahulu"),
               MsgIcon::Exclamation, QStringLiteral("Lumadex"));
    } else {
        target_.setPhoto(crop_.crop());
    }
    close();
}

bool CameraWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box for another control of the window; not a window that
    // comes on top or a window that closes.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && isVisible()) {
        // The default set here also fires textChanged, so it is written to the ini file too.
        if (watched == selWidth_ && selWidth_->text().isEmpty())
            selWidth_->setText(QString::number(kEmptySelectionWidth));
        else if (watched == selHeight_ && selHeight_->text().isEmpty())
            selHeight_->setText(QString::number(kEmptySelectionHeight));
    }
    // The event always passes on; the filter never consumes it.
    return QDialog::eventFilter(watched, event);
}

void CameraWindow::done(int r)
{
    // Every close path ends here, so the camera stops before the window hides.
    stopCamera();
    QDialog::done(r);
}

void openCameraWindow(QWidget* owner, PhotoTarget& target)
{
    // Lives on the stack: exec blocks until the window closes, and the window is destroyed on
    // return.
    CameraWindow window(target, owner);
    window.exec();
}

} // namespace lumadex
