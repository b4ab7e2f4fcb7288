/*
 * Runs the student entry dialog: ten field boxes and a filter-group combo, a photo box, and a list
 * of every student read from tblanggota. Clicking a row, or moving along it with a line key,
 * copies the row into the boxes and asks the PhotoLoader for that student's photo; a click also
 * disables the number box and Save. Add clears the form for a new student and Save inserts it once
 * the number is found free. Update and Delete act on the number in the first box and refuse when
 * it differs from the student shown. A photo chosen from a file or the camera waits in newPhoto_
 * and is written only after the student's row is stored.
 */
#include "register/EntryWindow.h"

#include "platform/Database.h"
#include "platform/ScaledPicture.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "register/RegisterLog.h"
#include "register/StudentEntry.h"
#include "shell/StudentRecords.h"
#include "register/camera/CameraWindow.h"
#include "shell/MasterFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace lumadex {

namespace {
// A function-local static, made on first use; setEntryPrintAction replaces it for every entry
// window opened afterwards.
PrintStudentAction& entryPrintAction()
{
    static PrintStudentAction action;
    return action;
}
} // namespace

void setEntryPrintAction(PrintStudentAction action)
{
    entryPrintAction() = std::move(action);
}

// ---- The photo box ---------------------------------------------------------

PhotoBox::PhotoBox(QWidget* parent)
    : QWidget(parent)
{
    // The photo box never takes focus, so Tab and the Enter chain skip it.
    setFocusPolicy(Qt::NoFocus);
}

void PhotoBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Dropping the cached copy makes the next paint rescale from the new picture.
    scaled_ = QImage();
    update();
}

void PhotoBox::resizeEvent(QResizeEvent* event)
{
    // A new size makes the cached copy wrong too; paintEvent rebuilds it on the next paint.
    scaled_ = QImage();
    QWidget::resizeEvent(event);
}

void PhotoBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    // Scaling to device pixels keeps the photo sharp on high-DPI screens: a 100x120 box at ratio 2
    // scales to fit 200x240 pixels, and setDevicePixelRatio makes that paint at 100x120.
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (scaled_.isNull()) {
        scaled_ = smoothlyScaled(picture_, target, Qt::KeepAspectRatio);
        scaled_.setDevicePixelRatio(dpr);
    }
    // KeepAspectRatio can leave the image narrower or shorter than the box, so it is centred: an
    // image 60 wide in a box 100 wide is drawn from x 20.
    const QSizeF shown = QSizeF(scaled_.size()) / dpr;
    QPainter p(this);
    p.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled_);
}

// ---- The window --------------------------------------------------------------

namespace {

using form::Kind;
namespace ew = entrywindow;

constexpr form::Font kLabelFont = {"Tahoma", 9};
constexpr form::Font kBoxFont = {"Trebuchet MS", 8.25};
constexpr form::Font kButtonFont = {"Trebuchet MS", 9};
constexpr unsigned kFieldLabel = form::AlignRight | form::NoFocus;
constexpr int kBoxLeft = 2280;
constexpr int kBoxWidth = 3135;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 2040;

const QString kTavimora = QStringLiteral("Tavimora");

// Label of a field box: right-aligned to its left, level with its text.
constexpr form::Control fieldLabel(const char* name, const char* caption, int boxTop)
{
    // The label starts 90 units below its box's top so its text lines up with the box text, and
    // ends to the left of kBoxLeft.
    return {name, Kind::Label, caption, kLabelLeft, boxTop + 90, kLabelWidth, 255, kLabelFont, kFieldLabel};
}

constexpr form::Control fieldBox(const char* name, int top, int height = 375)
{
    return {name, Kind::TextBox, "", kBoxLeft, top, kBoxWidth, height, kBoxFont};
}

const form::Window kWindow = {ew::Window, "Entry Data", 9390, 7935};
// Each field label is built with the same top as its box, so a label and its box always move
// together when a top is changed.
const form::Control kControls[] = {
    {"Picture1", Kind::Label, "", 0, 0, 9390, 615, {}, form::Opaque | form::NoFocus},
    {"Label1", Kind::Label, "ENTRI DATA", 240, 150, 4000, 375, {"Tahoma", 14.25, true}, form::NoFocus},
    fieldLabel(ew::FieldLabels[0], "N I S", 720),
    fieldLabel(ew::FieldLabels[1], "NISN", 1130),
    fieldLabel(ew::FieldLabels[2], "Nama", 1550),
    fieldLabel(ew::FieldLabels[3], "Tempat, Tgl. Lahir", 1950),
    fieldLabel(ew::FieldLabels[4], "Agama", 2350),
    fieldLabel(ew::FieldLabels[5], "Jenis Kelamin", 2760),
    fieldLabel(ew::FieldLabels[6], "Alamat", 3200),
    fieldLabel(ew::FieldLabels[7], "Kelas", 3600),
    fieldLabel(ew::FieldLabels[8], "Label15", 4000),
    fieldLabel(ew::FieldLabels[9], "Label16", 4440),
    fieldLabel(ew::Label13, "Filter", 4920),
    fieldBox(ew::TextNis, 720),
    fieldBox(ew::TextNISN, 1130),
    fieldBox(ew::TextNama, 1550),
    fieldBox(ew::TextTTL, 1950),
    fieldBox(ew::Textagama, 2350),
    fieldBox(ew::Textkelamin, 2760, 405),
    fieldBox(ew::TextAlamat, 3200),
    fieldBox(ew::Combo2, 3600),
    fieldBox(ew::TextData8, 4000),
    fieldBox(ew::TextData9, 4440),
    {ew::Combo1, Kind::DropDownList, "", kBoxLeft, 4920, kBoxWidth, 390, {"Trebuchet MS", 9}},
    {ew::Command2, Kind::Button, "+", 5400, 4920, 375, 375, kBoxFont},
    {ew::image1, Kind::Custom, "", 6840, 840, 2085, 2565, {}, form::NoFocus},
    {ew::Text1, Kind::TextBox, "", 5400, 720, 975, 375, {}, form::Hidden},
    {ew::cmdfoto, Kind::Button, "Add &Foto", 7080, 3600, 1695, 375, kButtonFont},
    {ew::Command1, Kind::Button, "Dari &Camera", 7080, 4080, 1695, 375, kButtonFont},
    {ew::lv1, Kind::Custom, "", 0, 5520, 9375, 1575},
    {"Line1", Kind::Line, "", 120, 7185, 9240, 30},
    {ew::Cmdtambah, Kind::Button, "&Tambah", 120, 7320, 1095, 495, kButtonFont},
    {ew::Cmdsimpan, Kind::Button, "&Simpan", 1320, 7320, 1095, 495, kButtonFont},
    {ew::Cmdhapus, Kind::Button, "&Hapus", 2520, 7320, 1095, 495, kButtonFont},
    {ew::CmdUpdate, Kind::Button, "&Update", 3720, 7320, 1095, 495, kButtonFont},
    {ew::Cmdcetak, Kind::Button, "&Cetak Per Anggota", 5520, 7320, 2655, 495, kButtonFont},
    {ew::Cmdtutup, Kind::Button, "Tutu&p", 8280, 7320, 975, 495, kButtonFont},
};

// What the ten field labels show when the caption tables cannot be read:
// the design's words, and nothing for the two extra fields, whose design
// captions are only the labels' names.
const char* const kDesignCaptions[10] = {"N I S", "NISN", "Nama", "Tempat, Tgl. Lahir", "Agama",
                                         "Jenis Kelamin", "Alamat", "Kelas", "", ""};
// The widths of the eleven list columns, handed to studentColumns together with the captions.
constexpr int kColumnWidths[11] = {750, 1250, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};

} // namespace

EntryWindow::EntryWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    form::centreWhenFirstShown(this);
    // The table holds two Custom controls: lv1 becomes the list and the other, image1, becomes the
    // photo box.
    form::build(this, kWindow, kControls, [](const form::Control& c, QWidget* parent) -> QWidget* {
        if (qstrcmp(c.name, ew::lv1) == 0)
            return new ListView(parent);
        return new PhotoBox(parent);
    });
    for (int i = 0; i < 10; ++i) {
        boxes_[i] = form::find<QLineEdit>(this, ew::FieldBoxes[i]);
        // The filter lets Enter move focus from box to box; see eventFilter.
        boxes_[i]->installEventFilter(this);
    }
    group_ = form::find<QComboBox>(this, ew::Combo1);
    group_->installEventFilter(this);
    photo_ = form::find<PhotoBox>(this, ew::image1);
    photoLoader_ = new PhotoLoader(this);
    // Every picture the loader reports goes straight into the photo box.
    connect(photoLoader_, &PhotoLoader::pictureChanged, photo_, &PhotoBox::setPicture);
    photoPath_ = form::find<QLineEdit>(this, ew::Text1);
    list_ = form::find<ListView>(this, ew::lv1);
    saveButton_ = form::find<QPushButton>(this, ew::Cmdsimpan);
    numberLabel_ = form::find<QLabel>(this, ew::Label3);

    auto* banner = form::find<QLabel>(this, "Picture1");
    QPalette white = banner->palette();
    // The banner is an opaque label, so a white Window colour paints the whole strip white.
    white.setColor(QPalette::Window, Qt::white);
    banner->setPalette(white);

    const auto button = [this](const char* name) { return form::find<QPushButton>(this, name); };
    connect(button(ew::Cmdtambah), &QPushButton::clicked, this, &EntryWindow::onAdd);
    connect(saveButton_, &QPushButton::clicked, this, &EntryWindow::onSave);
    connect(button(ew::CmdUpdate), &QPushButton::clicked, this, &EntryWindow::onUpdate);
    connect(button(ew::Cmdhapus), &QPushButton::clicked, this, &EntryWindow::onDelete);
    connect(button(ew::Cmdcetak), &QPushButton::clicked, this, &EntryWindow::onPrint);
    connect(button(ew::cmdfoto), &QPushButton::clicked, this, &EntryWindow::onPhoto);
    connect(button(ew::Command2), &QPushButton::clicked, this, &EntryWindow::onMasterFilter);
    connect(button(ew::Command1), &QPushButton::clicked, this, &EntryWindow::onCamera);
    // Tutup closes without accept, so exec returns as rejected.
    connect(button(ew::Cmdtutup), &QPushButton::clicked, this, &QDialog::close);
    // A click shows the student and locks the number; a line key only shows the student.
    connect(list_, &ListView::rowClicked, this, [this] { showSelectedStudent(true); });
    connect(list_, &ListView::lineKey, this, [this] { showSelectedStudent(false); });

    // loadCaptions sets the list's columns, which loadStudents then fills with rows.
    loadCaptions();
    loadGroups();
    loadStudents();
    photoPath_->setText(studentPhotoPath(QString(), QStringLiteral("jpg")));
    showPhotoOf(QString());
}

void EntryWindow::loadCaptions()
{
    QStringList captions;
    try {
        // On failure the words of kDesignCaptions are used, so the list still gets ten captions
        // and the two extra labels are left blank rather than showing their control names.
        captions = studentFieldCaptions(dbConnection());
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "field captions cannot be read:" << e.text();
        msgBox(this, fieldCaptionsUnreadText(databaseErrorText(e)), MsgIcon::Critical,
               QStringLiteral("Error"));
        for (const char* caption : kDesignCaptions)
            captions << QString::fromUtf8(caption);
    }
    list_->setColumns(studentColumns(captions, kColumnWidths));
    for (int i = 0; i < 10; ++i)
        form::find<QLabel>(this, ew::FieldLabels[i])->setText(captions.value(i).trimmed());
}

void EntryWindow::loadGroups()
{
    // Cleared first, so reading the groups again never doubles the names.
    group_->clear();
    try {
        group_->addItems(filterGroupNames(dbConnection()));
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "filter groups cannot be read:" << e.text();
        msgBox(this, QStringLiteral("Daftar filter tidak dapat dibaca.\n") + databaseErrorText(e), MsgIcon::Critical,
               QStringLiteral("Error"));
    }
    // No group is preselected; after a failed read the combo stays empty.
    group_->setCurrentIndex(-1);
}

void EntryWindow::loadStudents()
{
    try {
        // Order by 1 sorts on the table's first column.
        list_->setRows(studentRows(dbConnection(), QStringLiteral("select * from tblanggota order by 1")));
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student list cannot be read:" << e.text();
        // A failed reread empties the list, so no out-of-date rows remain.
        list_->clear();
        msgBox(this, QStringLiteral("Data siswa tidak dapat dibaca.\n") + databaseErrorText(e), MsgIcon::Critical,
               QStringLiteral("Error"));
    }
}

QString EntryWindow::numberCaption() const
{
    return numberLabel_->text();
}

QString EntryWindow::currentNumber() const
{
    return box(0)->text();
}

QImage EntryWindow::photo() const
{
    return photo_->picture();
}

bool EntryWindow::photoPending() const
{
    return photoLoader_->pending();
}

// A camera frame is always kept as JPEG and waits in newPhoto_ until the next save or update
// writes it.
void EntryWindow::setPhotoFromCamera(const QImage& picture)
{
    newPhoto_ = picture;
    newPhotoFormat_ = PhotoFormat::Jpeg;
    setPhoto(picture);
}

void EntryWindow::setPhoto(const QImage& picture)
{
    photoLoader_->forget();
    photo_->setPicture(picture);
}

void EntryWindow::showPhoto(const PhotoSource& source)
{
    // The box does not show one student's photo beside another's boxes:
    // it stays empty until the photo asked for is decoded.
    photoLoader_->request(source);
}

void EntryWindow::showPhotoOf(const QString& nis)
{
    // Decoded at a size that stays sharp in the box, not at the file's own.
    showPhoto(studentPhotoSource(nis, photo_->size() * 2));
}

void EntryWindow::setGroup(const QString& group)
{
    if (group.isEmpty()) {
        group_->setCurrentIndex(-1);
        return;
    }
    // Exact, case-sensitive match first; then MatchFixedString, which is case-insensitive in Qt,
    // so "IPA" still finds "ipa".
    int i = group_->findText(group, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        i = group_->findText(group, Qt::MatchFixedString);
    if (i < 0) {
        // A group the master list no longer holds stays the student's own.
        group_->addItem(group);
        // The added item is last, so its index is count - 1.
        i = group_->count() - 1;
    }
    group_->setCurrentIndex(i);
}

void EntryWindow::showStudent(const ListRow& row, bool lock)
{
    for (int i = 0; i < 10; ++i)
        box(i)->setText(row.value(i));
    // The group comes from the ColKelas2 column, not from the ten boxes.
    setGroup(row.value(ColKelas2));
    if (lock) {
        // Locked, a shown student can be updated or deleted but not saved again as a new one.
        box(0)->setEnabled(false);
        saveButton_->setEnabled(false);
    }
    const QString nis = row.value(ColNis);
    showLineOf(nis);
    // shownNumber_ records whose data the boxes hold; Update and Delete compare the number box
    // against it.
    shownNumber_ = nis;
    // A photo chosen for the previous student is discarded, never carried over to this one.
    newPhoto_ = QImage();
    photoPath_->setText(studentPhotoPath(nis, QStringLiteral("jpg")));
    showPhotoOf(nis);
}

void EntryWindow::showLineOf(const QString& nis)
{
    const int current = list_->currentRow();
    // Already on that student's line: nothing moves and the list does not scroll.
    if (current >= 0 && list_->text(current, ColNis) == nis)
        return;
    for (int r = 0; r < list_->count(); ++r) {
        if (list_->text(r, ColNis) == nis) {
            list_->setCurrentRow(r);
            list_->scrollTo(list_->rows()->index(r, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
    // A student the list does not hold: no line stands for another one.
    list_->clearCurrentRow();
}

void EntryWindow::showSelectedStudent(bool clicked)
{
    const int row = list_->currentRow();
    // No current row (-1) means there is nothing to show.
    if (row < 0)
        return;
    showStudent(list_->rowAt(row), clicked);
}

void EntryWindow::clearBoxes()
{
    for (QLineEdit* b : boxes_)
        b->clear();
}

void EntryWindow::forgetShownStudent()
{
    shownNumber_.reset();
    newPhoto_ = QImage();
}

StudentEntry EntryWindow::cleanBoxes(bool keepNumber)
{
    StudentEntry typed;
    for (int i = 0; i < 10; ++i)
        typed.fields[std::size_t(i)] = box(i)->text();
    // An index of -1 means no group, whatever text the combo holds.
    typed.group = group_->currentIndex() < 0 ? QString() : group_->currentText();
    StudentEntry clean = cleanStudentEntry(typed);
    // keepNumber keeps the number exactly as typed instead of its cleaned form.
    if (keepNumber)
        clean.fields[0] = typed.fields[0];
    for (int i = 0; i < 10; ++i) {
        // Only boxes whose text differs from the cleaned value are rewritten.
        if (box(i)->text() != clean.fields[std::size_t(i)])
            box(i)->setText(clean.fields[std::size_t(i)]);
    }
    return clean;
}

bool EntryWindow::numberStillShown(const QString& number)
{
    // No student shown (a new entry) or the same number: the action may go on.
    if (!shownNumber_ || *shownNumber_ == number)
        return true;
    msgBox(this,
           QStringLiteral("%1 data yang ditampilkan telah diubah.\n"
                          "Pilih kembali data dari daftar, atau klik Tambah untuk data baru.")
               .arg(numberCaption()),
           MsgIcon::Exclamation, kTavimora);
    return false;
}

bool EntryWindow::writeChosenPhoto(const QString& nis, QString* error)
{
    // No photo chosen since the student was shown: there is nothing to write, and that counts as
    // success.
    if (newPhoto_.isNull())
        return true;
    if (writeStudentPhoto(nis, newPhoto_, newPhotoFormat_, error)) {
        // Cleared only after a successful write, so a failed write keeps the photo for the next
        // save or update.
        newPhoto_ = QImage();
        return true;
    }
    qCWarning(lcRegister) << "photo of" << nis << "not written:" << *error;
    return false;
}

void EntryWindow::tellSaved(const QString& nis, const QString& saved, const QString& title)
{
    // The student's row is stored; the chosen photo is written before the
    // operator is told, so nothing promised is still to be done.
    QString error;
    if (writeChosenPhoto(nis, &error)) {
        msgBox(this, saved, MsgIcon::Information, title);
        return;
    }
    // A number that cannot name a photo file is the operator's to mend; any
    // other failure is the system's.
    const bool badName = photoNameProblem(nis) != PhotoNameProblem::None;
    // Every reason of a photo write tells what became of the photo.
    msgBox(this, saved + QStringLiteral(".\n") + error,
           badName ? MsgIcon::Exclamation : MsgIcon::Critical, title);
}

void EntryWindow::onAdd()
{
    clearBoxes();
    forgetShownStudent();
    box(0)->setEnabled(true);
    box(0)->setFocus();
    saveButton_->setEnabled(true);
    // A new entry shows the placeholder picture, asked for at twice the box size.
    showPhoto(placeholderPhotoSource(photo_->size() * 2));
}

void EntryWindow::onSave()
{
    const StudentEntry entry = cleanBoxes(false);
    const QString nis = entry.number();
    // Number and name are required; both are checked on the cleaned values.
    if (nis.isEmpty() || entry.fields[ColNama].isEmpty()) {
        msgBox(this, QStringLiteral("Data belum lengkap"), MsgIcon::Exclamation, QStringLiteral("Simpan"));
        return;
    }
    try {
        Connection& db = dbConnection();
        // The number is checked before the insert, so a duplicate gets a message and focus with
        // the number selected, not a database error.
        if (studentNumberTaken(db, nis)) {
            const QString caption = numberCaption();
            msgBox(this,
                   caption + QStringLiteral(" tersebut Sudah ada dalam database, silakan menggunakan") + caption
                       + QStringLiteral(" yang lain"),
                   MsgIcon::Exclamation, QStringLiteral("Input"));
            box(0)->setFocus();
            box(0)->selectAll();
            return;
        }
        insertStudent(db, entry);
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student" << nis << "not saved:" << e.text();
        msgBox(this, QStringLiteral("Data gagal disimpan.\n") + databaseErrorText(e), MsgIcon::Critical,
               QStringLiteral("Simpan"));
        return;
    }
    tellSaved(nis, QStringLiteral("Data Sudah Tersimpan"), QStringLiteral("Simpan"));
    // onAdd clears the form and enables Save; Save is then disabled again, so entering the next
    // student starts with Tambah.
    onAdd();
    saveButton_->setEnabled(false);
    box(0)->setFocus();
    // The list is read again so the new student appears in it.
    loadStudents();
}

void EntryWindow::onUpdate()
{
    if (box(0)->text().isEmpty()) {
        msgBox(this, QStringLiteral("Pilih Record terlebih dahulu"), MsgIcon::Exclamation, kTavimora);
        return;
    }
    if (!numberStillShown(box(0)->text()))
        return;
    // The number of a student shown is the key of its row, never rewritten.
    const StudentEntry entry = cleanBoxes(shownNumber_.has_value());
    // Checked again after cleaning: with no student shown the number is cleaned, and cleaning may
    // leave it empty.
    if (entry.number().isEmpty()) {
        msgBox(this, QStringLiteral("Pilih Record terlebih dahulu"), MsgIcon::Exclamation, kTavimora);
        return;
    }
    std::optional<QString> stored;
    try {
        // updateStudent returns the stored number, or nothing when no row held that number.
        stored = updateStudent(dbConnection(), entry);
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student" << entry.number() << "not updated:" << e.text();
        msgBox(this, QStringLiteral("Data gagal diupdate.\n") + databaseErrorText(e), MsgIcon::Critical, kTavimora);
        return;
    }
    if (!stored) {
        msgBox(this,
               QStringLiteral("%1 \"%2\" tidak ada dalam database, data tidak diupdate.")
                   .arg(numberCaption(), entry.number()),
               MsgIcon::Critical, kTavimora);
        return;
    }
    // The photo is written under the number the update returned.
    tellSaved(*stored, QStringLiteral("Data Terupdate"), kTavimora);
    loadStudents();
    showLineOf(*stored); // the list read again still stands on the student shown
}

void EntryWindow::onDelete()
{
    const QString nis = box(0)->text();
    if (nis.isEmpty()) {
        msgBox(this, QStringLiteral("Pilih Record yang akan di hapus"), MsgIcon::Exclamation, kTavimora);
        return;
    }
    if (!numberStillShown(nis))
        return;
    if (msgBox(this, QStringLiteral("Apakah Anda Yakin Menghapus?"), MsgIcon::None, kTavimora, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    QStringList deleted;
    try {
        deleted = deleteStudent(dbConnection(), nis);
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student" << nis << "not deleted:" << e.text();
        msgBox(this, QStringLiteral("Data gagal dihapus.\n") + databaseErrorText(e), MsgIcon::Critical, kTavimora);
        return;
    }
    if (deleted.isEmpty()) {
        msgBox(this,
               QStringLiteral("%1 \"%2\" tidak ada dalam database, tidak ada data yang dihapus.")
                   .arg(numberCaption(), nis),
               MsgIcon::Critical, kTavimora);
        return;
    }
    // Walks backwards so removing a row does not shift rows still to be checked; every row whose
    // number deleteStudent reported is removed.
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (deleted.contains(list_->text(row, ColNis)))
            list_->removeRowAt(row);
    }
    QStringList photoErrors;
    for (const QString& number : deleted) {
        QString error;
        // A photo that cannot be deleted does not stop the loop: the rows are already gone, and
        // every reason is shown together after the confirmation.
        if (!deleteStudentPhotos(dbConnection(), number, &error))
            photoErrors << error;
    }
    clearBoxes();
    forgetShownStudent();
    setPhoto(QImage());
    msgBox(this, QStringLiteral("Telah dihapus"), MsgIcon::Information, kTavimora);
    if (!photoErrors.isEmpty())
        msgBox(this, QStringLiteral("Foto siswa tidak dapat dihapus.\n") + photoErrors.join(QLatin1Char('\n')),
               MsgIcon::Exclamation, kTavimora);
}

void EntryWindow::onPrint()
{
    // Whatever the number box holds is printed, whether it was shown from the list or typed.
    const QString nis = box(0)->text();
    if (nis.isEmpty()) {
        msgBox(this, QStringLiteral("Pilih ") + numberCaption() + QStringLiteral(" Terlebih dahulu"),
               MsgIcon::Exclamation, QStringLiteral("Preview"));
        return;
    }
    // With no print action set, the button does nothing beyond the number check.
    if (entryPrintAction())
        entryPrintAction()(this, nis);
}

void EntryWindow::onPhoto()
{
    const QString path = prompts().openFile(this, QStringLiteral("Open"),
                                            QStringLiteral("Pictures (*.jpg *.png *.JPG *.PNG)"), QString());
    if (path.isEmpty())
        return;
    // Decoded on a thread of its own (a picture of many megapixels takes a
    // while), the window painted meanwhile; a click or key waits for it, and
    // so does the student's photo waiting to be decoded.
    QFutureWatcher<ChosenPhoto> decoding;
    QEventLoop waiting;
    connect(&decoding, &QFutureWatcher<ChosenPhoto>::finished, &waiting, &QEventLoop::quit);
    photoLoader_->hold(true);
    decoding.setFuture(QtConcurrent::run([path] { return readChosenPhoto(path); }));
    // A decode already finished skips the loop; otherwise the loop runs without user input, so
    // clicks and keys wait until it quits, and the wait cursor shows meanwhile.
    if (!decoding.isFinished()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
    }
    // The result is ready here: either the watcher reported finished or the future was already
    // done.
    const ChosenPhoto chosen = decoding.result();
    if (chosen.status == ChosenPhoto::Status::Ok)
        setPhoto(chosen.picture); // before the student's photo may go on
    // Released only after the chosen picture is set, never before.
    photoLoader_->hold(false);
    switch (chosen.status) {
    case ChosenPhoto::Status::TooLarge:
        msgBox(this, QStringLiteral("Size File Photo Tidak boleh lebih dari 300kb"), MsgIcon::Exclamation,
               kTavimora);
        return;
    case ChosenPhoto::Status::Unreadable:
        qCInfo(lcRegister) << "chosen photo refused:" << chosen.error;
        msgBox(this, chosen.error);
        return;
    case ChosenPhoto::Status::Ok:
        break;
    }
    // Only an Ok photo gets here: the path box and newPhoto_ change, and the file is written on
    // the next save or update.
    photoPath_->setText(path);
    newPhoto_ = chosen.picture;
    newPhotoFormat_ = chosen.format;
}

namespace {

// The entry window as the camera window sees it: the number box and the
// photo box.
class EntryPhotoTarget : public PhotoTarget {
public:
    explicit EntryPhotoTarget(EntryWindow& window) : window_(window) {}
    QString studentNumber() const override { return window_.currentNumber(); }
    void setPhoto(const QImage& photo) override { window_.setPhotoFromCamera(photo); }

private:
    EntryWindow& window_;
};

} // namespace

void EntryWindow::onCamera()
{
    // The target is a local that refers to this window, so it stays valid only during the call.
    EntryPhotoTarget target(*this);
    openCameraWindow(this, target);
}

void EntryWindow::onMasterFilter()
{
    // A group added there is offered the next time this window opens.
    openMasterFilter(this, {});
}

bool EntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on: through the field boxes to the filter group and
            // "Add Foto" (on a button it presses it, as in every window).
            QWidget* next = nullptr;
            // Enter on the filter group moves focus to "Add Foto".
            if (watched == group_) {
                next = form::find<QPushButton>(this, ew::cmdfoto);
            } else {
                for (int i = 0; i < 10; ++i) {
                    if (watched == boxes_[i])
                        next = i < 9 ? static_cast<QWidget*>(boxes_[i + 1]) : group_;
                }
            }
            if (next) {
                next->setFocus(Qt::TabFocusReason);
                // The key is consumed, so the dialog itself never sees this Enter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openEntryWindow(QWidget* owner)
{
    EntryWindow window(owner);
    // The window lives on the stack for the modal run; exec returns once it closes.
    window.exec();
}

void editStudentInEntryWindow(QWidget* owner, const ListRow& row)
{
    EntryWindow window(owner);
    // The row is shown locked before exec, just as a click on the list would show it.
    window.showStudent(row, true);
    window.exec();
}

} // namespace lumadex
