#pragma once
// The entry window "Entry Data": the operator types a new student, gives the
// student a photo from a file, and changes, deletes or prints the card of
// one student. Every student is listed at its bottom; picking a line shows
// that student in the boxes with the student's photo.
//
// "&Update" and "&Hapus" act on the student shown, by the number it had when
// it was shown; with no student shown (after "&Tambah") on the typed number.
// A photo file is written only when a new picture was chosen for the student.

#include "platform/ui/ListView.h"
#include "register/PhotoLoader.h"
#include "register/StudentPhoto.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex {

struct StudentEntry;

// Control names of the entry window.
namespace entrywindow {
inline constexpr char Window[] = "frmAggota";
inline constexpr char TextNis[] = "TextNis";
inline constexpr char TextNISN[] = "TextNISN";
inline constexpr char TextNama[] = "TextNama";
inline constexpr char TextTTL[] = "TextTTL";
inline constexpr char Textagama[] = "Textagama";
inline constexpr char Textkelamin[] = "Textkelamin";
inline constexpr char TextAlamat[] = "TextAlamat";
inline constexpr char Combo2[] = "Combo2"; // kelas: a free text box despite its name
inline constexpr char TextData8[] = "TextData8";
inline constexpr char TextData9[] = "TextData9";
inline constexpr char Combo1[] = "Combo1"; // the filter group, pick only
inline constexpr char Label3[] = "Label3"; // the caption of the number
inline constexpr char Label13[] = "Label13"; // "Filter"
inline constexpr char image1[] = "image1"; // the photo box
inline constexpr char Text1[] = "Text1";   // hidden: the path of the photo shown
inline constexpr char cmdfoto[] = "cmdfoto";   // "Add &Foto"
inline constexpr char Command1[] = "Command1"; // "Dari &Camera"
inline constexpr char Command2[] = "Command2"; // "+": the master list of filter groups
inline constexpr char lv1[] = "lv1";
inline constexpr char Cmdtambah[] = "Cmdtambah";
inline constexpr char Cmdsimpan[] = "Cmdsimpan";
inline constexpr char Cmdhapus[] = "Cmdhapus";
inline constexpr char CmdUpdate[] = "CmdUpdate";
inline constexpr char Cmdcetak[] = "Cmdcetak";
inline constexpr char Cmdtutup[] = "Cmdtutup";
// The ten field boxes in the order of a student row's columns.
inline constexpr const char* FieldBoxes[10] = {TextNis,     TextNISN,   TextNama, TextTTL,   Textagama,
                                               Textkelamin, TextAlamat, Combo2,   TextData8, TextData9};
// The labels of the ten field boxes, in the same order.
inline constexpr const char* FieldLabels[10] = {"Label3", "Label4", "Label5", "Label6", "Label12",
                                                "Label7", "Label8", "Label9", "Label15", "Label16"};
} // namespace entrywindow

// The photo box: a picture scaled to fit, keeping its proportions.
class PhotoBox : public QWidget {
    Q_OBJECT
public:
    explicit PhotoBox(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    QImage scaled_;
};

class EntryWindow : public QDialog {
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* owner = nullptr);

    // Shows a student row (ListRow of shell/StudentRecords.h) in the boxes
    // with the student's photo, as picking its line does: the student's line
    // becomes the list's current line (none when the list does not hold
    // the student), so a key in the list shows the student the boxes show.
    // With `lock` the number box and "&Simpan" are disabled, as after a click
    // on the line.
    void showStudent(const ListRow& row, bool lock);

    // The text of the number box; empty when no student is chosen.
    QString currentNumber() const;
    // Puts a picture taken by the camera into the photo box; "&Simpan" or
    // "&Update" writes it as the student's ".jpg" photo.
    void setPhotoFromCamera(const QImage& picture);
    // What the photo box shows (null when it is empty, as while the photo of
    // the student shown is decoded).
    QImage photo() const;
    // Whether the photo of the student shown is still being decoded; it is
    // shown once decoded, unless another picture was put in the box first.
    bool photoPending() const;
    // The caption of the number field, as its label shows it.
    QString numberCaption() const;
    ListView* studentList() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCaptions();
    void loadGroups();
    void loadStudents();
    void showSelectedStudent(bool clicked);
    // Makes the line of the student numbered `nis` current.
    void showLineOf(const QString& nis);
    // Shows the photo of `nis`, or the placeholder (decoded off the window's
    // thread; the box stays empty until then).
    void showPhotoOf(const QString& nis);
    void showPhoto(const PhotoSource& source);
    // Puts a picture in the box that no decode still running replaces.
    void setPhoto(const QImage& picture);
    void setGroup(const QString& group);
    // Cleans the boxes' texts as they are stored and shows them cleaned;
    // with keepNumber the number box is left as it is.
    StudentEntry cleanBoxes(bool keepNumber);
    void clearBoxes();
    void forgetShownStudent();
    // Writes a newly chosen picture as the photo of `nis` (nothing to do
    // without one); false with the reason in *error when it cannot.
    bool writeChosenPhoto(const QString& nis, QString* error);
    // After the student's row was stored: writes the chosen photo, then
    // shows `saved`, or, when the photo could not be written, `saved` with
    // the photo's failure and its reason.
    void tellSaved(const QString& nis, const QString& saved, const QString& title);
    // Refuses (with a message) when the number box no longer holds the
    // number of the student shown.
    bool numberStillShown(const QString& number);

    void onAdd();
    void onSave();
    void onUpdate();
    void onDelete();
    void onPrint();
    void onPhoto();
    void onMasterFilter();
    void onCamera();

    QLineEdit* box(int field) const { return boxes_[field]; }

    QLineEdit* boxes_[10] = {};
    QComboBox* group_ = nullptr;
    PhotoBox* photo_ = nullptr;
    PhotoLoader* photoLoader_ = nullptr;
    QLineEdit* photoPath_ = nullptr;
    ListView* list_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* numberLabel_ = nullptr;

    // The number of the student shown (picked from the list or sent by the
    // student list), as it was when shown.
    std::optional<QString> shownNumber_;
    // A picture chosen (or taken) since the student was shown, not yet written.
    QImage newPhoto_;
    PhotoFormat newPhotoFormat_ = PhotoFormat::Jpeg;
};

// "Cetak": prints the card of the student number shown, modally over owner
// (the print-by-number dialog). The program wires it at start-up; without it
// the button does nothing beyond its checks.
using PrintStudentAction = std::function<void(QWidget* owner, const QString& number)>;
void setEntryPrintAction(PrintStudentAction action);

// "Input Data": the entry window, modally over owner.
void openEntryWindow(QWidget* owner);
// The student list's edit: the entry window showing that student row, with
// the number box and "&Simpan" disabled, modally over owner.
void editStudentInEntryWindow(QWidget* owner, const ListRow& row);

} // namespace lumadex
