#pragma once
// "Custome Print": cards printed in small batches. The left list holds the
// candidates (students whose card is not printed yet), the right list the
// print queue, which takes at most the number typed in the maximum box.
// Buttons and double-clicks move the current row between the lists; a
// moved row goes to the end of the other list, and neither list sorts.
// "Cetak Kartu" hands the queue to the queue report; "Tambahkan Ke Daftar
// sudah Cetak" marks the queued students printed and empties the queue.
//
// The queue lives in its list alone: closing the window discards it.

#include "platform/ui/ListView.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex {

class StudentRecordCollection;

// Control names of the window.
namespace printqueuewindow {
inline constexpr char Window[] = "FrmKenaikanKelas";
inline constexpr char Image1[] = "Image1";     // banner
inline constexpr char Label2[] = "Label2";     // "Custome Print"
inline constexpr char Label7_0[] = "Label7(0)"; // the line under the heading
inline constexpr char Frame2[] = "Frame2";
inline constexpr char Label3[] = "Label3";     // the search prompt
inline constexpr char Text1[] = "Text1";       // the search box
inline constexpr char Frame3[] = "Frame3";
inline constexpr char Label1[] = "Label1";     // "Jumlah maksimal Cetak"
inline constexpr char Text2[] = "Text2";       // the maximum
inline constexpr char Lv1[] = "lv1";           // the candidates
inline constexpr char Lv2[] = "Lv2";           // the print queue
inline constexpr char Command1[] = "Command1"; // ">"
inline constexpr char Command2[] = "Command2"; // ">> (1 s/d M )"
inline constexpr char Command3[] = "Command3"; // "<"
inline constexpr char Command4[] = "Command4"; // "<<"
inline constexpr char Label6[] = "Label6";     // the candidate counter
inline constexpr char Label8[] = "Label8";     // the queue counter
inline constexpr char Frame1[] = "Frame1";
inline constexpr char Label4[] = "Label4";     // the note
inline constexpr char Command6[] = "Command6"; // "Cetak Kartu"
inline constexpr char Command8[] = "Command8"; // "Tambahkan Ke Daftar sudah Cetak"
inline constexpr char Command9[] = "Command9"; // "Lihat Data sudah Cetak"
inline constexpr char Command5[] = "Command5"; // "Tutup"
} // namespace printqueuewindow

// Prints the queue's records through the queue report: shows its preview
// modally over owner and returns when the preview is closed.
using QueuePrinter = std::function<void(QWidget* owner, const StudentRecordCollection& records)>;

class PrintQueueWindow : public QDialog {
    Q_OBJECT
public:
    // Builds and loads the window: columns, every candidate, the counters,
    // the captions. printQueue is what "Cetak Kartu" calls.
    explicit PrintQueueWindow(QueuePrinter printQueue, QWidget* owner = nullptr);

    ListView* candidates() const { return candidates_; }
    ListView* queue() const { return queue_; }

private:
    enum class Trigger { Button, DoubleClick };

    void setupColumns();
    void loadQueueCandidates();
    // Moves up to `take` rows, one current row at a time, from one list to
    // the end of the other.
    void move(ListView* from, ListView* to, qint64 take);
    void showCounters(const char* candidateText, const char* queueText);

    void onMoveToQueue(Trigger trigger);
    void onFillQueue();
    void onMoveBack();
    void onMoveAllBack();
    void onSearch();
    void onMaximumChanged();
    void onPrint();
    void onMarkPrinted();
    void onShowPrinted();

    QueuePrinter printQueue_;
    ListView* candidates_ = nullptr;
    ListView* queue_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* maximum_ = nullptr;
    QLabel* candidateCount_ = nullptr;
    QLabel* queueCount_ = nullptr;
    QPushButton* fill_ = nullptr;
};

// The ribbon's "Print Custome": opens the window modally over owner and
// returns when it has closed.
void openPrintQueueWindow(QWidget* owner, const QueuePrinter& printQueue);

} // namespace lumadex
