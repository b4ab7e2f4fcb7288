#pragma once
// "Daftar data sudah Cetak": the students whose card is printed, narrowed by
// a keyword while the operator types. A double-click returns the student of
// the current row to the print queue's candidates after a question.

#include "platform/ui/ListView.h"

#include <QDialog>

class QLineEdit;

namespace lumadex {

// Control names of the window.
namespace printedlistwindow {
inline constexpr char Window[] = "FrmDatacetak";
inline constexpr char Frame2[] = "Frame2";     // "Pencarian <"
inline constexpr char Text1[] = "Text1";       // the keyword
inline constexpr char Frame1[] = "frame1";
inline constexpr char Lv1[] = "lv1";           // the printed students
inline constexpr char Frame3[] = "Frame3";
inline constexpr char Label1[] = "Label1";     // how to return a student
inline constexpr char Command1[] = "Command1"; // "Tutup"
} // namespace printedlistwindow

class PrintedListWindow : public QDialog {
    Q_OBJECT
public:
    // Builds and loads the window: columns and every printed student.
    explicit PrintedListWindow(QWidget* owner = nullptr);

    ListView* list() const { return list_; }

private:
    void loadPrintedList();
    void onSearch();
    void onReturn();

    ListView* list_ = nullptr;
    QLineEdit* keyword_ = nullptr;
};

} // namespace lumadex
