/*
 * Runs the print-queue window: candidates, whose cards are not printed, sit in the left list and
 * the queue in the right. Buttons and double-clicks move rows between the lists, limited by the
 * maximum typed in Text2. Every move goes through move, which picks rows with currentRowWalk and
 * sets each list's current row; showCounters then rewrites both counters. The queue is printed
 * through the QueuePrinter given at construction and marked printed with markPrinted. The
 * candidate list is read once at construction and replaced only by searches that find rows.
 */
#include "printing/PrintQueueWindow.h"

#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "platform/report/ReportDocument.h"
#include "printing/PrintQueue.h"
#include "printing/PrintedListWindow.h"
#include "printing/PrintingLog.h"
#include "shell/StudentRecords.h"
#include "shell/WindowPictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace lumadex {

namespace {

using form::Kind;
namespace n = printqueuewindow;

// Title of most of this window's message boxes.
const QString kTitle = QStringLiteral("Tavimora");
const QString kEmptyList = QStringLiteral("Daftar Siswa Masih Kosong");

// The counters' texts, which tell which move set them last.
constexpr char kStudentsCount[] = "Jumlah Siswa : ";
constexpr char kDataCount[] = "Jumlah data : ";
// Same as kDataCount but without the blank before the colon; only onMoveAllBack uses it, for the
// candidate counter.
constexpr char kDataCountTight[] = "Jumlah data: ";

// Colours as stored with the window (0x00BBGGRR, or a system colour).
constexpr quint32 kThreeDLight = 0x80000016;
constexpr quint32 kNavy = 0x00800000;

constexpr form::Font kFrameFont = {"Trebuchet MS", 9};
// Both counters are bordered, centred labels that take no focus.
constexpr unsigned kCounter = form::Bordered | form::AlignCenter | form::NoFocus;

const form::Window kWindow = {n::Window, "Custome Print", 12345, 8775, {"Tahoma", 9}};

// Lv1 and Lv2 are Custom entries that the constructor's factory makes into ListViews. A trailing
// frame name places a control inside that frame, and Text2 starts at "10", the default maximum.
const form::Control kControls[] = {
    {n::Image1, Kind::Picture, "", 0, 0, 12375, 975, {}, form::NoFocus},
    {n::Label2, Kind::Label, "Custome Print", 120, 120, 3615, 615, {"Berlin Sans FB", 20.25}, form::NoFocus},
    {n::Label7_0, Kind::Label, "Memungkinkan anda untuk mencetak id card anggota secara acak", 120, 600, 7215, 255,
     {"Trebuchet MS", 9.75}, form::NoFocus},
    {n::Frame2, Kind::Frame, "", 0, 960, 5295, 855, kFrameFont},
    {n::Label3, Kind::Label, "Cari Nama Siswa", 120, 360, 2535, 375, {}, form::NoFocus, n::Frame2},
    {n::Text1, Kind::TextBox, "", 1920, 360, 3135, 375, {}, form::NoFlags, n::Frame2},
    {n::Frame3, Kind::Frame, "", 7080, 960, 5175, 855, kFrameFont},
    {n::Label1, Kind::Label, "Jumlah maksimal Cetak", 240, 360, 2295, 375, {}, form::NoFocus, n::Frame3},
    {n::Text2, Kind::TextBox, "10", 2280, 360, 855, 375, {}, form::AlignRight, n::Frame3},
    {n::Lv1, Kind::Custom, "", 0, 1800, 5295, 5055, {"Trebuchet MS", 9}},
    {n::Lv2, Kind::Custom, "", 7080, 1800, 5175, 5055, {"Trebuchet MS", 9}},
    {n::Command1, Kind::Button, ">", 5400, 2520, 1575, 495},
    {n::Command2, Kind::Button, ">> (1 s/d 10)", 5400, 3240, 1575, 495},
    {n::Command3, Kind::Button, "<", 5400, 4200, 1575, 495},
    {n::Command4, Kind::Button, "<<", 5400, 4800, 1575, 495},
    {n::Label6, Kind::Label, "0", 1200, 6960, 2535, 375, {}, kCounter},
    {n::Label8, Kind::Label, "0", 8040, 6960, 2655, 375, {}, kCounter},
    {n::Frame1, Kind::Frame, "-**********", 120, 7440, 6135, 1215},
    {n::Label4, Kind::Label,
     "Fasilitas ini memungkinkan anda untuk mencetak kartu anggota secara acak, dan jika sudah dicetak anda bisa "
     "memasukkan ke dalam daftar sudah tercetak sehingga data yang sudah tercetak tidak akan tercetak lagi. "
     "Fasilitas ini bisa anda gunakan jika Spesifikasi PC anda Minim.",
     120, 240, 5895, 855, {}, form::WordWrap | form::NoFocus, n::Frame1},
    {n::Command6, Kind::Button, "Cetak Kartu", 6600, 7560, 5055, 495},
    {n::Command8, Kind::Button, "Tambahkan Ke Daftar sudah Cetak", 6600, 8160, 1815, 495, {}, form::WordWrap},
    {n::Command9, Kind::Button, "Lihat Data sudah Cetak", 8520, 8160, 1575, 495, {}, form::WordWrap},
    {n::Command5, Kind::Button, "Tutup", 10200, 8160, 1575, 495},
};

// Lets only the digits, Backspace and Delete reach the maximum box: every other
// typed character is dropped. Keys that type nothing still work, and so do
// Tab, Shift+Tab, Enter and Escape, which move on or reach the window as
// they do from any other box.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // isDigit also accepts digits of other scripts; the check for a code below 128 keeps
            // only 0 to 9.
            const bool digit = typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128;
            // Returning true swallows the key. Keys with empty text, such as arrows or Home, fall
            // through to the box.
            if (!typed.isEmpty() && !digit && !passesThrough(key->key()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool passesThrough(int key)
    {
        switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete: // main and keypad
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            return false;
        }
    }
};

// The search prompt: "Masukkan " and the heading of the list's first column.
QString searchPrompt(const ListView* list)
{
    // With no captions, value(0) gives an empty string and the prompt is just "Masukkan ".
    return QStringLiteral("Masukkan ") + list->rows()->captions().value(0);
}

QStringList queuedNumbers(const ListView* queue)
{
    QStringList numbers;
    numbers.reserve(queue->count());
    // The numbers are read in the queue's row order.
    for (int r = 0; r < queue->count(); ++r)
        numbers << queue->text(r, ColNis);
    return numbers;
}

} // namespace

PrintQueueWindow::PrintQueueWindow(QueuePrinter printQueue, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , printQueue_(std::move(printQueue))
{
    // The factory is used for the Custom entries, so Lv1 and Lv2 become ListViews parented where
    // the table puts them.
    form::build(this, kWindow, kControls, [](const form::Control&, QWidget* parent) -> QWidget* {
        return new ListView(parent);
    });
    QPalette background = palette();
    // vbColor turns the stored colour value, which here is a system colour, into a QColor.
    background.setColor(QPalette::Window, report::vbColor(kThreeDLight));
    setPalette(background);

    candidates_ = form::find<ListView>(this, n::Lv1);
    queue_ = form::find<ListView>(this, n::Lv2);
    search_ = form::find<QLineEdit>(this, n::Text1);
    maximum_ = form::find<QLineEdit>(this, n::Text2);
    candidateCount_ = form::find<QLabel>(this, n::Label6);
    queueCount_ = form::find<QLabel>(this, n::Label8);
    fill_ = form::find<QPushButton>(this, n::Command2);
    auto* banner = form::find<QLabel>(this, n::Image1);
    banner->setPixmap(bannerPicture(banner->size()));
    auto* heading = form::find<QLabel>(this, n::Label2);
    QPalette navy = heading->palette();
    navy.setColor(QPalette::WindowText, report::vbColor(kNavy));
    heading->setPalette(navy);
    // The filter is parented to the box, so it is destroyed with it.
    maximum_->installEventFilter(new DigitsOnly(maximum_));

    auto button = [this](const char* name) { return form::find<QPushButton>(this, name); };
    // The trigger only changes the text of the "maximum reached" message.
    connect(button(n::Command1), &QPushButton::clicked, this, [this] { onMoveToQueue(Trigger::Button); });
    connect(candidates_, &ListView::rowActivated, this, [this] { onMoveToQueue(Trigger::DoubleClick); });
    connect(fill_, &QPushButton::clicked, this, &PrintQueueWindow::onFillQueue);
    connect(button(n::Command3), &QPushButton::clicked, this, &PrintQueueWindow::onMoveBack);
    connect(queue_, &ListView::rowActivated, this, &PrintQueueWindow::onMoveBack);
    connect(button(n::Command4), &QPushButton::clicked, this, &PrintQueueWindow::onMoveAllBack);
    // Every keystroke in the search box reruns the search.
    connect(search_, &QLineEdit::textChanged, this, &PrintQueueWindow::onSearch);
    connect(maximum_, &QLineEdit::textChanged, this, &PrintQueueWindow::onMaximumChanged);
    connect(button(n::Command6), &QPushButton::clicked, this, &PrintQueueWindow::onPrint);
    connect(button(n::Command8), &QPushButton::clicked, this, &PrintQueueWindow::onMarkPrinted);
    connect(button(n::Command9), &QPushButton::clicked, this, &PrintQueueWindow::onShowPrinted);
    connect(button(n::Command5), &QPushButton::clicked, this, &QDialog::accept);

    // Columns come before rows, and the search prompt reads the first column's caption, so this
    // order matters. onMaximumChanged labels the fill button from the initial "10".
    setupColumns();
    loadQueueCandidates();
    showCounters(kStudentsCount, kStudentsCount);
    onMaximumChanged();
    form::find<QLabel>(this, n::Label3)->setText(searchPrompt(candidates_));
}

void PrintQueueWindow::setupColumns()
{
    QString unread;
    const QVector<ListView::Column> columns = printQueueColumns(&unread);
    candidates_->setColumns(columns);
    queue_->setColumns(columns);
    // The message shows only when printQueueColumns filled in a reason.
    if (!unread.isEmpty())
        msgBox(this, unread, MsgIcon::Critical, QStringLiteral("Error"));
}

void PrintQueueWindow::loadQueueCandidates()
{
    try {
        // A failed read is only logged and leaves the candidate list empty.
        candidates_->setRows(readStudents(dbConnection(), queueCandidatesQuery()));
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "print queue candidates not read:" << e.text();
    }
}

void PrintQueueWindow::move(ListView* from, ListView* to, qint64 take)
{
    const int count = from->count();
    const int current = from->currentRow();
    // The walk holds the row indices to move, in the order they are appended to the other list.
    const std::vector<int> walk = currentRowWalk(count, current, take);
    const int moved = static_cast<int>(walk.size());
    // A single row is moved in place, without refilling either list.
    if (moved == 1) {
        to->addRow(from->rowAt(walk.front()));
        from->removeRowAt(walk.front());
        return;
    }
    if (moved == 0)
        return;

    // Many rows: the same rows in the same order as one at a time, with one
    // refill of each list instead of a change per row.
    std::vector<char> taken(static_cast<std::size_t>(count), 0);
    std::vector<ListRow> into;
    // The destination keeps its rows, and the moved ones follow in walk order.
    into.reserve(static_cast<std::size_t>(to->count() + moved));
    for (int r = 0; r < to->count(); ++r)
        into.push_back(to->rowAt(r));
    for (int r : walk) {
        into.push_back(from->rowAt(r));
        taken[static_cast<std::size_t>(r)] = 1;
    }
    std::vector<ListRow> left;
    left.reserve(static_cast<std::size_t>(count - moved));
    for (int r = 0; r < count; ++r) {
        if (!taken[static_cast<std::size_t>(r)])
            left.push_back(from->rowAt(r));
    }
    // The row that took the last moved row's place stays current, or the
    // last row once the walk reached the end of the list.
    const int fromCurrent = current + moved < count ? current : static_cast<int>(left.size()) - 1;
    // The destination keeps its current row, or row 0 when it had none.
    const int toCurrent = std::max(to->currentRow(), 0);
    to->setRows(std::move(into));
    to->setCurrentRow(toCurrent);
    from->setRows(std::move(left));
    from->setCurrentRow(fromCurrent);
}

void PrintQueueWindow::showCounters(const char* candidateText, const char* queueText)
{
    // Each counter is its prefix followed by the list's row count.
    candidateCount_->setText(QString::fromLatin1(candidateText) + QString::number(candidates_->count()));
    queueCount_->setText(QString::fromLatin1(queueText) + QString::number(queue_->count()));
}

void PrintQueueWindow::onMoveToQueue(Trigger trigger)
{
    const QueueMaximum maximum = readQueueMaximum(maximum_->text());
    // A maximum of 0, from an empty or non-digit box, blocks every move into the queue.
    if (queue_->count() >= maximum.value) {
        // The double-click's message has no blank before the number.
        const QString lead = trigger == Trigger::Button ? QStringLiteral("Maksimal Query Cetak ")
                                                        : QStringLiteral("Maksimal Query Cetak");
        msgBox(this, lead + maximum.text + QStringLiteral(", Silakan cetak terlebih dahulu"), MsgIcon::Exclamation,
               kTitle);
        return;
    }
    // With no candidates the click does nothing and shows no message.
    if (candidates_->count() == 0)
        return;
    move(candidates_, queue_, 1);
    showCounters(kStudentsCount, kStudentsCount);
}

void PrintQueueWindow::onFillQueue()
{
    const QueueMaximum maximum = readQueueMaximum(maximum_->text());
    if (queue_->count() >= maximum.value) {
        msgBox(this,
               QStringLiteral("Maksimal Query ") + maximum.text + QStringLiteral(" , Silakan cetak terlebih dahulu"),
               MsgIcon::Exclamation, kTitle);
        return;
    }
    if (candidates_->count() == 0) {
        msgBox(this, kEmptyList, MsgIcon::Exclamation, QString());
        return;
    }
    // Example: maximum 10 and 3 queued take up to 7 rows, starting at the current candidate.
    move(candidates_, queue_, maximum.value - queue_->count());
    showCounters(kStudentsCount, kStudentsCount);
}

void PrintQueueWindow::onMoveBack()
{
    if (queue_->count() == 0)
        return;
    move(queue_, candidates_, 1);
    // After a move back, both counters take the "Jumlah data : " prefix.
    showCounters(kDataCount, kDataCount);
}

void PrintQueueWindow::onMoveAllBack()
{
    if (queue_->count() == 0) {
        msgBox(this, kEmptyList, MsgIcon::Exclamation, QString());
        return;
    }
    move(queue_, candidates_, queue_->count());
    // The candidate counter gets the tight prefix and the queue counter the spaced one.
    showCounters(kDataCountTight, kDataCount);
}

void PrintQueueWindow::onSearch()
{
    std::vector<ListRow> rows;
    try {
        // A student in the queue is no candidate: listing it again would
        // let it be queued, and printed, twice.
        rows = rowsNotIn(readStudents(dbConnection(), candidateSearchQuery(search_->text())),
                         queuedNumbers(queue_));
    } catch (const DbError& e) {
        // A failed search is only logged, and both lists stay as they were.
        qCWarning(lcPrinting) << "print queue search failed:" << e.text();
        return;
    }
    // A search that finds nothing leaves the candidates as they are.
    if (!rows.empty())
        candidates_->setRows(std::move(rows));
}

void PrintQueueWindow::onMaximumChanged()
{
    // The label repeats the box's raw text, not the value readQueueMaximum reads, so "007" shows
    // as typed.
    fill_->setText(QStringLiteral(">> (1 s/d ") + maximum_->text() + QStringLiteral(" )"));
}

void PrintQueueWindow::onPrint()
{
    if (queue_->count() == 0) {
        msgBox(this, QStringLiteral("Tidak ada data yang bisa ditampilkan"), MsgIcon::Information,
               QStringLiteral("Preview"));
        return;
    }
    // The records are keyed "1" to n in queue order, and the queue itself is left unchanged.
    const StudentRecordCollection records = queueRecords(*queue_->rows());
    // With no printer callback, the click does nothing.
    if (printQueue_)
        printQueue_(this, records);
}

void PrintQueueWindow::onMarkPrinted()
{
    if (queue_->count() == 0) {
        msgBox(this, QStringLiteral("data masih kosong"), MsgIcon::Exclamation, kTitle);
        return;
    }
    QStringList notFound;
    try {
        // On a failure the queue is kept, so the same numbers can be marked again.
        notFound = markPrinted(dbConnection(), queuedNumbers(queue_));
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "queued students not marked printed:" << e.text();
        msgBox(this,
               QStringLiteral("Gagal ditambahkan ke daftar sudah cetak, tidak ada data yang diubah.\n") + databaseErrorText(e),
               MsgIcon::Critical, kTitle);
        return;
    }
    // The queue is cleared only after the commit. Its students already left the candidate list
    // when they were queued.
    queue_->clear();
    showCounters(kStudentsCount, kStudentsCount);
    if (notFound.isEmpty()) {
        msgBox(this, QStringLiteral("Berhasil ditambahkan"), MsgIcon::Information, QStringLiteral("tavimora"));
        return;
    }
    qCInfo(lcPrinting) << "queued numbers no longer in the table:" << notFound;
    msgBox(this,
           QStringLiteral("Berhasil ditambahkan\nData berikut tidak ditemukan di database dan tidak ditandai: ")
               + notFound.join(QStringLiteral(", ")),
           MsgIcon::Exclamation, QStringLiteral("tavimora"));
}

void PrintQueueWindow::onShowPrinted()
{
    // The printed list runs modally over this window and returns when it is closed.
    PrintedListWindow printed(this);
    printed.exec();
}

void openPrintQueueWindow(QWidget* owner, const QueuePrinter& printQueue)
{
    // The window keeps its own copy of the printer callback and runs modally until it is closed.
    PrintQueueWindow window(printQueue, owner);
    window.exec();
}

} // namespace lumadex
