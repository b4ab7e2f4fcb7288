#pragma once
// The camera window "Camera": the operator registers webcams in its menu
// "Cameras", watches the chosen one's live preview, takes a still with
// "&Capture", moves a selection of the typed size over the still, clicks to
// cut the crop and hands it to the entry window with "&Gunakan Foto".
//
// The cameras stay registered in "Settings.txt" beside setting.ini; the
// selection size in the keys textwidth and textheight of section Form12.

#include "register/camera/CameraList.h"
#include "register/camera/StillCrop.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace lumadex {

class Camera;
class CameraListDialog;
class PictureBox;

// Control names of the camera window.
namespace camerawindow {
inline constexpr char Window[] = "Form1";
inline constexpr char Label1[] = "Label1";
inline constexpr char ImgPlaceHolder[] = "imgPlaceHolder";
inline constexpr char VideoWindow[] = "videoWindow"; // the live preview over the preview area
inline constexpr char Label2[] = "Label2";
inline constexpr char PicSource[] = "picSource";
inline constexpr char PicDest[] = "picDest";
inline constexpr char LblOrigWidth[] = "lblOrigWidth";
inline constexpr char LblOrigHeight[] = "lblOrigHeight";
inline constexpr char Line1[] = "Line1";
inline constexpr char Frame2[] = "Frame2";
inline constexpr char Label12[] = "Label12";
inline constexpr char TxtSelWidth[] = "txtSelWidth";
inline constexpr char Label13[] = "Label13";
inline constexpr char TxtSelHeight[] = "txtSelHeight";
inline constexpr char CmdSnap[] = "cmdSnap";
inline constexpr char Command1[] = "Command1";
inline constexpr char Command3[] = "Command3";
inline constexpr char Line2[] = "Line2";
inline constexpr char Frame1[] = "Frame1";
// The four numbered instructions in Frame1.
inline constexpr char Label3_0[] = "Label3(0)";
inline constexpr char Label3_1[] = "Label3(1)";
inline constexpr char Label3_2[] = "Label3(2)";
inline constexpr char Label3_3[] = "Label3(3)";
// The menu "Cameras" and its fixed entries; the camera entries are
// "mnuCamerasChoice(0)", "mnuCamerasChoice(1)", ...
inline constexpr char MenuCameras[] = "mnuCameras";
inline constexpr char MenuAddNew[] = "mnuCamerasAddNew";
inline constexpr char MenuRemove[] = "mnuCamerasRemove";
QString cameraEntryName(int index);
} // namespace camerawindow

// What the camera window hands its picture to: the entry window.
class PhotoTarget {
public:
    virtual ~PhotoTarget() = default;
    // The text of the entry window's student-number box; empty when no
    // student is chosen.
    virtual QString studentNumber() const = 0;
    // Shows the picture in the entry window's photo box, from where
    // "&Simpan" or "&Update" writes it as the student's photo.
    virtual void setPhoto(const QImage& photo) = 0;
};

// Start results of a camera, as the operator's messages give them.
inline constexpr int kCameraRunning = -1;
inline constexpr int kCameraNotConnected = 0;
inline constexpr int kCameraGaveNoFrame = 100;

class CameraWindow : public QDialog {
    Q_OBJECT
public:
    CameraWindow(PhotoTarget& target, QWidget* owner = nullptr);
    ~CameraWindow() override;

    // The camera entries of the menu, entry 0 first.
    QList<QAction*> cameraEntries() const { return entries_; }
    QAction* addNewCameraEntry() const { return addNew_; }
    QAction* removeCameraListEntry() const { return remove_; }
    // Whether a preview runs.
    bool previewing() const { return camera_ != nullptr; }
    // The still and crop as they stand.
    const StillCrop& still() const { return crop_; }
    // The selection size the boxes give over the current still.
    QSize selectionNow() const;

    // Registers and starts a camera, as "Add new camera..." does after its
    // list dialog was left with "Ok".
    void addCamera(const QString& name);
    // The list dialog "Daftar Cameras", made at its first use.
    CameraListDialog* listDialog();

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void refreshMenu();
    void loadCameraList();
    void saveCameraList();
    void startSelectedCamera();
    int startCamera(const QString& name);
    void stopCamera();
    void cameraFailed(int code);
    void chooseCamera(int index);
    void addNewCamera();
    void removeCameraList();
    void showFrame(const QImage& frame);
    void capture();
    void pointerOverStill(QPoint pointer);
    void clickOnStill(QPoint pointer);
    void useCrop();

    PhotoTarget& target_;
    QWidget* client_ = nullptr;
    QMenu* menu_ = nullptr;
    QList<QAction*> entries_;
    QAction* firstSeparator_ = nullptr;
    QAction* addNew_ = nullptr;
    QAction* remove_ = nullptr;
    QLabel* placeHolder_ = nullptr;
    PictureBox* video_ = nullptr;
    PictureBox* source_ = nullptr;
    PictureBox* dest_ = nullptr;
    QLabel* origWidth_ = nullptr;
    QLabel* origHeight_ = nullptr;
    QLineEdit* selWidth_ = nullptr;
    QLineEdit* selHeight_ = nullptr;
    QPushButton* snap_ = nullptr;
    QPushButton* use_ = nullptr;
    CameraListDialog* listDialog_ = nullptr;

    CameraList list_;
    bool removeEnabled_ = false;
    std::unique_ptr<Camera> camera_;
    QImage lastFrame_;
    double aspect_ = 0.75;
    int previewWidth_ = 0; // pixels: the width of the still and of the preview's picture
    StillCrop crop_;
    bool shown_ = false;
};

// Opens the camera window modally over owner (the entry window) and returns
// when it has closed; "&Gunakan Foto" hands the crop to target.
void openCameraWindow(QWidget* owner, PhotoTarget& target);

} // namespace lumadex
