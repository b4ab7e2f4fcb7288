#pragma once
// "Data Siswa": the student register as a table. The operator narrows it to
// a filter group, searches it (live on every change of the keyword, with
// "&Cari" within a group, or by number on Enter), sorts it by a click on a
// column header, exports what it shows to Excel, opens a student in the
// entry window with "&Ubah" or a double-click, and deletes a student.
//
// The list is the window's only data: the edit, the deletion and the export
// work on what it shows, never on a fresh read.

#include "platform/ui/ListView.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex {

class FileOpener;
struct StudentQuery;

// Control names of the window.
namespace studentlistwindow {
inline constexpr char Image1[] = "Image1";     // banner
inline constexpr char Label3[] = "Label3";     // "DATA SISWA"
inline constexpr char Frame1[] = "Frame1";
inline constexpr char CmbKelas[] = "CmbKelas"; // filter group
inline constexpr char Text1[] = "Text1";       // keyword
inline constexpr char Command1[] = "Command1"; // "&Cari"
inline constexpr char Cmdbersih[] = "cmdbersih"; // "&Refrash"
inline constexpr char Label4[] = "Label4";     // "Total Record"
inline constexpr char Label1[] = "Label1";     // count of rows
inline constexpr char Label2[] = "Label2";     // keyword hint
inline constexpr char Lv1[] = "lv1";           // the student list
inline constexpr char Export[] = "Export";     // "&Export To Excel"
inline constexpr char Command2[] = "Command2"; // "&Ubah"
inline constexpr char Command3[] = "Command3"; // "Hapus"
inline constexpr char Cmdtutup[] = "Cmdtutup"; // "&Tutup"
} // namespace studentlistwindow

// What the list asks of other windows; an unset hook does what the program
// does: the entry window's edit and its photo rule, the desktop's program.
struct StudentListHooks {
    // "&Ubah": opens the entry window modally over owner with the row's
    // eleven texts (all empty when the list is empty) for a change, and
    // returns when it has closed.
    std::function<void(QWidget* owner, const ListRow& row)> editStudent;
    // After a student was deleted: deletes the student's photo files.
    std::function<void(const QString& nis)> deletePhotos;
    // Opens an exported workbook (not owned). Unset: the desktop's opener.
    FileOpener* opener = nullptr;
};

class StudentListWindow : public QDialog {
    Q_OBJECT
public:
    // Builds and loads the window: columns and captions, every student, the
    // filter groups with "Semua Filter" chosen.
    explicit StudentListWindow(StudentListHooks hooks, QWidget* owner = nullptr);

    ListView* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    bool setupColumns();
    void loadStudentList(bool tell = true);
    void loadFilterGroups();
    // Replaces the rows by the query's; whether it could be read (on a
    // failure the list is left empty and the reason logged).
    bool fill(const StudentQuery& query, QString* failure = nullptr);
    void showCount();

    void onFilter();
    void onRefresh();
    void onLiveSearch();
    void onButtonSearch();
    void onNumberSearch();
    void onEdit();
    void onDelete();
    void onHeaderClicked(int column);
    void onExport();
    // Shows the searches' empty or failed result.
    void reportSearch(bool read, const QString& failure);

    StudentListHooks hooks_;
    ListView* list_ = nullptr;
    QComboBox* groups_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* hint_ = nullptr;
    // The entry window opened from here has closed while another window
    // was active: reload when this one is active again.
    bool reloadOnActivation_ = false;
};

// The ribbon's "Data Anggota": opens the window modally over owner and
// returns when it has closed.
void openStudentList(QWidget* owner, const StudentListHooks& hooks);

} // namespace lumadex
