/*
 * Shows the student list in a window built from a control table and fills its ListView from
 * queries built elsewhere. The operator can filter, search, edit, delete and export. Every reload
 * goes through fill, which clears the list, reads the rows and updates the count; a failed read is
 * logged, and the caller decides whether to show a message. hooks_ supplies editing, photo
 * deletion and the file opener, with defaults set in the constructor. openStudentList shows the
 * window modally.
 */
#include "register/StudentListWindow.h"
#include "register/EntryWindow.h"
#include "register/RegisterLog.h"
#include "register/StudentEntry.h"
#include "register/StudentPhoto.h"

#include "platform/Database.h"
#include "platform/FileOpener.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "register/StudentExport.h"
#include "shell/StudentRecords.h"
#include "shell/StudentSearch.h"
#include "shell/MasterFilter.h"
#include "shell/WindowPictures.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

namespace lumadex {

namespace {

using form::Kind;
namespace n = studentlistwindow;

// The title of the filter, search and delete messages.
const QString kTitle = QStringLiteral("Tavimora");

const form::Window kWindow = {"Frmcari", "Data Siswa", 11775, 8265};

// Each entry gives the name, kind, caption, position, size, font and flags; a trailing n::Frame1
// places the control inside that frame.
const form::Control kControls[] = {
    {n::Image1, Kind::Picture, "", 0, 0, 11700, 615, {}, form::NoFocus},
    {n::Label3, Kind::Label, "DATA SISWA", 120, 120, 3375, 495, {"Tahoma", 9.75, true}, form::NoFocus},
    {n::Frame1, Kind::Frame, "Filter PEncarian Seluruh data", 0, 600, 11775, 1095, {"Tahoma", 9}},
    {n::CmbKelas, Kind::DropDownList, "", 120, 360, 1695, 360, {"Tahoma", 9.75}, form::NoFlags, n::Frame1},
    {n::Text1, Kind::TextBox, "", 2040, 360, 3375, 375, {"Trebuchet MS", 9}, form::NoFlags, n::Frame1},
    {n::Command1, Kind::Button, "&Cari", 5520, 360, 975, 375, {"Tahoma", 9}, form::NoFlags, n::Frame1},
    {n::Cmdbersih, Kind::Button, "&Refrash", 6600, 360, 1335, 375, {"Trebuchet MS", 9}, form::NoFlags, n::Frame1},
    {n::Label4, Kind::Label, "Total Record", 9120, 120, 1815, 255, {"Tahoma", 9}, form::NoFocus, n::Frame1},
    {n::Label1, Kind::Label, "", 9120, 360, 2535, 375, {"Tahoma", 9.75},
     form::Bordered | form::AlignRight | form::NoFocus, n::Frame1},
    {n::Label2, Kind::Label, "", 120, 720, 9615, 255, {"Trebuchet MS", 8.25}, form::NoFocus, n::Frame1},
    {n::Lv1, Kind::Custom, "", 0, 1680, 11775, 5775, {"Trebuchet MS", 9}},
    {n::Export, Kind::Button, "&Export To Excel", 120, 7680, 1695, 495, {"Tahoma", 9}},
    {n::Command2, Kind::Button, "&Ubah", 1920, 7680, 1695, 495, {"Tahoma", 9}},
    {n::Command3, Kind::Button, "Hapus", 3720, 7680, 1455, 495, {"Tahoma", 9}},
    {n::Cmdtutup, Kind::Button, "&Tutup", 10080, 7680, 1335, 375, {"Trebuchet MS", 9}},
};

// Column widths of the list in twips, column by column.
const int kColumnWidths[StudentColumnCount] = {950, 1450, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};

// Names the first four captions; a missing caption reads as empty, so an empty list gives " Kata
// Kunci :  atau  atau  atau ".
QString keywordHint(const QStringList& captions)
{
    return QStringLiteral(" Kata Kunci : ") + captions.value(0) + QStringLiteral(" atau ") + captions.value(1)
        + QStringLiteral(" atau ") + captions.value(2) + QStringLiteral(" atau ") + captions.value(3);
}

} // namespace

StudentListWindow::StudentListWindow(StudentListHooks hooks, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
    , hooks_(std::move(hooks))
{
    // Unless a caller says otherwise, a student is changed in the entry
    // window, a deleted student's photos go by the entry window's rule and
    // an export opens in the desktop's program.
    if (!hooks_.editStudent)
        hooks_.editStudent = editStudentInEntryWindow;
    // The default deletion of photos logs a failure and shows no message.
    if (!hooks_.deletePhotos)
        hooks_.deletePhotos = [](const QString& nis) {
            QString error;
            if (!deleteStudentPhotos(dbConnection(), nis, &error))
                qCWarning(lcRegister) << "photos of" << nis << "not deleted:" << error;
        };
    if (!hooks_.opener)
        hooks_.opener = &desktopFileOpener();
    form::centreWhenFirstShown(this);
    // Lv1 is the one Custom control, and this callback creates it as a ListView.
    form::build(this, kWindow, kControls, [](const form::Control&, QWidget* parent) -> QWidget* {
        return new ListView(parent);
    });
    list_ = form::find<ListView>(this, n::Lv1);
    groups_ = form::find<QComboBox>(this, n::CmbKelas);
    // The box is narrow and class names are long and much alike: the open
    // list shows each whole.
    form::wholeItemsWhenOpen(groups_);
    keyword_ = form::find<QLineEdit>(this, n::Text1);
    count_ = form::find<QLabel>(this, n::Label1);
    hint_ = form::find<QLabel>(this, n::Label2);
    auto* banner = form::find<QLabel>(this, n::Image1);
    banner->setPixmap(bannerPicture(banner->size()));
    list_->rows()->setStriped(true);

    // activated fires only on the operator's choice, so setting the index in loadFilterGroups runs
    // no filter.
    connect(groups_, &QComboBox::activated, this, &StudentListWindow::onFilter);
    // Every keystroke refills the list by keyword; Enter runs the number search instead.
    connect(keyword_, &QLineEdit::textChanged, this, &StudentListWindow::onLiveSearch);
    connect(keyword_, &QLineEdit::returnPressed, this, &StudentListWindow::onNumberSearch);
    connect(form::find<QPushButton>(this, n::Command1), &QPushButton::clicked, this,
            &StudentListWindow::onButtonSearch);
    connect(form::find<QPushButton>(this, n::Cmdbersih), &QPushButton::clicked, this,
            &StudentListWindow::onRefresh);
    connect(form::find<QPushButton>(this, n::Command2), &QPushButton::clicked, this, &StudentListWindow::onEdit);
    // Activating a row edits it, just as the Ubah button does.
    connect(list_, &ListView::rowActivated, this, &StudentListWindow::onEdit);
    connect(form::find<QPushButton>(this, n::Command3), &QPushButton::clicked, this, &StudentListWindow::onDelete);
    connect(form::find<QPushButton>(this, n::Cmdtutup), &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &ListView::headerClicked, this, &StudentListWindow::onHeaderClicked);
    connect(form::find<QPushButton>(this, n::Export), &QPushButton::clicked, this, &StudentListWindow::onExport);

    // One fault told once: a list that cannot be read after captions that
    // could not be read either is not told again.
    loadStudentList(setupColumns());
    // The filter groups are read after the list; a failure there is only logged.
    loadFilterGroups();
}

// When the captions cannot be read, the columns are still set from an empty caption list and false
// is returned, so the constructor suppresses the list's own error message.
bool StudentListWindow::setupColumns()
{
    QStringList captions;
    bool read = true;
    try {
        captions = studentFieldCaptions(dbConnection());
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "field captions not read:" << e.text();
        msgBox(this, fieldCaptionsUnreadText(databaseErrorText(e)), MsgIcon::Critical, QStringLiteral("Error"));
        read = false;
    }
    list_->setColumns(studentColumns(captions, kColumnWidths));
    hint_->setText(keywordHint(captions));
    return read;
}

bool StudentListWindow::fill(const StudentQuery& query, QString* failure)
{
    // The old rows go first: the new ones take their memory.
    list_->clear();
    std::vector<ListRow> rows;
    bool read = true;
    try {
        // On failure rows stay empty, so the list ends empty, the count shows 0 and failure
        // carries the database text.
        rows = readStudents(dbConnection(), query);
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student list not read:" << e.text() << "statement:" << query.sql;
        if (failure)
            *failure = databaseErrorText(e);
        read = false;
    }
    list_->setRows(std::move(rows));
    showCount();
    return read;
}

void StudentListWindow::showCount()
{
    // The count is grouped by the locale, for example 1234 becomes "1,234" in an English locale.
    count_->setText(QLocale().toString(list_->count()));
}

void StudentListWindow::loadStudentList(bool tell)
{
    // An empty list is never shown for students that could not be read.
    QString failure;
    // tell is false only when the constructor has already reported the captions.
    if (!fill(allStudentsQuery(), &failure) && tell)
        msgBox(this, QStringLiteral("Data siswa tidak dapat dibaca.\n") + failure, MsgIcon::Critical,
               QStringLiteral("Error"));
}

void StudentListWindow::loadFilterGroups()
{
    groups_->clear();
    // The all-groups entry comes first and is selected again after each reload, even when no group
    // names could be read.
    groups_->addItem(QString::fromLatin1(kAllFilterGroups));
    try {
        groups_->addItems(filterGroupNames(dbConnection()));
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "filter groups not read:" << e.text();
    }
    groups_->setCurrentIndex(0);
}

void StudentListWindow::onFilter()
{
    QString failure;
    const bool read = fill(filterGroupQuery(groups_->currentText()), &failure);
    // A failed read and an empty result get different messages.
    if (!read)
        msgBox(this, QStringLiteral("Filter gagal dijalankan: ") + failure, MsgIcon::Exclamation, kTitle);
    else if (list_->count() == 0)
        msgBox(this, QStringLiteral("Tidak ditemukan data untuk Filter tersebut"), MsgIcon::Exclamation, kTitle);
}

void StudentListWindow::onRefresh()
{
    // Emptying the keyword would run the live search, which lists every
    // student too: one fill does both.
    {
        // The blocker ends with its scope, so later typing runs the live search again.
        const QSignalBlocker quiet(keyword_);
        keyword_->clear();
    }
    loadStudentList();
}

void StudentListWindow::onLiveSearch()
{
    // No failure text is asked for here: a failed live search is only logged and leaves the list
    // empty.
    fill(keywordQuery(keyword_->text()));
}

// Shared by the button search and the number search.
void StudentListWindow::reportSearch(bool read, const QString& failure)
{
    if (!read)
        msgBox(this, QStringLiteral("Pencarian gagal dijalankan: ") + failure, MsgIcon::Exclamation, kTitle);
    else if (list_->count() == 0)
        msgBox(this, QStringLiteral("Data yang anda cai tidak ditemukan"), MsgIcon::Exclamation, kTitle);
}

void StudentListWindow::onButtonSearch()
{
    QString failure;
    // The button search narrows by both the keyword and the selected group.
    const bool read = fill(buttonSearchQuery(keyword_->text(), groups_->currentText()), &failure);
    reportSearch(read, failure);
}

void StudentListWindow::onNumberSearch()
{
    QString failure;
    const bool read = fill(numberQuery(keyword_->text()), &failure);
    reportSearch(read, failure);
}

void StudentListWindow::onEdit()
{
    const int r = list_->currentRow();
    // With no current row an empty row is passed; short rows are padded to StudentColumnCount so
    // the editor can read every column, and a row of 8 values gets 3 empty texts.
    ListRow row = r >= 0 ? list_->rowAt(r) : ListRow();
    while (row.size() < StudentColumnCount)
        row << QString();
    hooks_.editStudent(this, row);
    // The list shows what the entry window changed once this window is
    // active again; switching back from another program does not reload.
    if (isActiveWindow())
        loadStudentList();
    else
        reloadOnActivation_ = true;
}

void StudentListWindow::onDelete()
{
    const int r = list_->currentRow();
    // Nothing is selected: nothing is asked or deleted.
    if (r < 0)
        return;
    // Deletion goes by the NIS column, while the question names the row's nisn text.
    const QString nis = list_->text(r, ColNis);
    if (msgBox(this, QStringLiteral("Apakah Anda Yakin Menghapus siswa ") + list_->text(r, ColNisn)
                         + QStringLiteral(" ?"),
               MsgIcon::None, kTitle, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    bool deleted = false;
    try {
        // True when the delete returned at least one stored number.
        deleted = !deleteStudent(dbConnection(), nis).isEmpty();
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "student" << nis << "not deleted:" << e.text();
        msgBox(this, QStringLiteral("Data gagal dihapus: ") + databaseErrorText(e), MsgIcon::Critical, kTitle);
        return;
    }
    if (!deleted) {
        qCInfo(lcRegister) << "student" << nis << "no longer in the table";
        msgBox(this, QStringLiteral("Data siswa tidak ditemukan, tidak ada yang dihapus"), MsgIcon::Exclamation,
               kTitle);
        return;
    }
    // The row is removed from the view without rereading the table, and photos are deleted only
    // after the row is gone from the database.
    list_->removeRowAt(r);
    hooks_.deletePhotos(nis);
    msgBox(this, QStringLiteral("Telah dihapus"), MsgIcon::Information, kTitle);
}

void StudentListWindow::onHeaderClicked(int column)
{
    // Sorting happens in the shown rows only; the database is not asked again.
    list_->rows()->sortByHeaderClick(column);
}

void StudentListWindow::onExport()
{
    // Exports the rows in their shown order, with the window caption for the file name and message
    // titles.
    exportStudentList(this, *list_->rows(), windowTitle(), *hooks_.opener);
}

void StudentListWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The flag is cleared before reloading, so the reload after an edit happens once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && reloadOnActivation_) {
        reloadOnActivation_ = false;
        loadStudentList();
    }
}

void openStudentList(QWidget* owner, const StudentListHooks& hooks)
{
    // A stack window: exec returns only when it closes, and the hooks are copied into it.
    StudentListWindow window(hooks, owner);
    window.exec();
}

} // namespace lumadex
