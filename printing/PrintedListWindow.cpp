/*
 * Shows the students whose card is printed in a fixed-size dialog built from a control table, with
 * its one custom control made into a ListView. The constructor sets the columns from
 * printQueueColumns, reports any text it hands back, and then loads every printed student. Each
 * change to the keyword box runs a search query and replaces the rows only when it finds some.
 * Activating a row asks first, then calls returnToCandidates with the row's number and removes the
 * row whether or not the database still held that student. A failed load or search is only logged;
 * a failed return is also shown to the operator.
 */
#include "printing/PrintedListWindow.h"

#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "platform/report/ReportDocument.h"
#include "printing/PrintQueue.h"
#include "printing/PrintingLog.h"
#include "shell/StudentRecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumadex {

namespace {

using form::Kind;
namespace n = printedlistwindow;

const QString kTitle = QStringLiteral("Tavimora");
constexpr quint32 kDarkBlue = 0x00C00000; // 0x00BBGGRR
constexpr form::Font kTahoma = {"Tahoma", 9};

const form::Window kWindow = {n::Window, "Daftar data sudah Cetak", 10635, 7860};

const form::Control kControls[] = {
    {n::Frame2, Kind::Frame, "Pencarian <", 120, 120, 10335, 855, kTahoma},
    {n::Text1, Kind::TextBox, "", 120, 360, 10095, 375, {}, form::NoFlags, n::Frame2},
    {n::Frame1, Kind::Frame, "", 120, 840, 10335, 6255},
    {n::Lv1, Kind::Custom, "", 120, 240, 10095, 5895, {}, form::NoFlags, n::Frame1},
    {n::Frame3, Kind::Frame, "", 120, 7080, 8895, 615},
    {n::Label1, Kind::Label,
     "Double Klik pada data yang dipilih untuk mengeluarkan dari data sudah di cetak agar bisa di cetak ulang", 120,
     240, 8415, 255, kTahoma, form::NoFocus, n::Frame3},
    {n::Command1, Kind::Button, "Tutup", 9120, 7200, 1335, 495, kTahoma},
};

} // namespace

PrintedListWindow::PrintedListWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    form::centreWhenFirstShown(this);
    // The table holds one Custom control, the list, so the factory can make every custom control a
    // ListView without checking its name.
    form::build(this, kWindow, kControls, [](const form::Control&, QWidget* parent) -> QWidget* {
        return new ListView(parent);
    });
    list_ = form::find<ListView>(this, n::Lv1);
    keyword_ = form::find<QLineEdit>(this, n::Text1);
    auto* hint = form::find<QLabel>(this, n::Label1);
    // The hint's text colour is set through its palette; vbColor turns the 0x00BBGGRR value into a
    // QColor.
    QPalette blue = hint->palette();
    blue.setColor(QPalette::WindowText, report::vbColor(kDarkBlue));
    hint->setPalette(blue);

    connect(keyword_, &QLineEdit::textChanged, this, &PrintedListWindow::onSearch);
    connect(list_, &ListView::rowActivated, this, &PrintedListWindow::onReturn);
    connect(form::find<QPushButton>(this, n::Command1), &QPushButton::clicked, this, &QDialog::accept);

    // The columns are set either way; a non-empty unread text is then shown as an error before the
    // rows load.
    QString unread;
    list_->setColumns(printQueueColumns(&unread));
    if (!unread.isEmpty())
        msgBox(this, unread, MsgIcon::Critical, QStringLiteral("Error"));
    loadPrintedList();
}

void PrintedListWindow::loadPrintedList()
{
    try {
        // A failed read leaves the list as it was and is only logged, with no message to the
        // operator.
        list_->setRows(readStudents(dbConnection(), printedStudentsQuery()));
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "printed students not read:" << e.text();
    }
}

void PrintedListWindow::onSearch()
{
    std::vector<ListRow> rows;
    try {
        // Every keystroke reruns the query with the whole keyword; a failed query returns early
        // and keeps the current rows.
        rows = readStudents(dbConnection(), printedSearchQuery(keyword_->text()));
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "printed list search failed:" << e.text();
        return;
    }
    // A search that finds nothing leaves the list as it is.
    if (!rows.empty())
        list_->setRows(std::move(rows));
}

void PrintedListWindow::onReturn()
{
    // An empty list has no current row whose student could be returned.
    if (list_->count() == 0)
        return;
    if (msgBox(this, QStringLiteral("Apakah anda ingin mengeluarkan data dari daftar cetak agar bisa di cetak lagi?"),
               MsgIcon::None, kTitle, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    const int row = list_->currentRow();
    // The ColNis column identifies the student; returnToCandidates reports how many rows it
    // changed.
    const QString nis = list_->text(row, ColNis);
    int changed = 0;
    try {
        changed = returnToCandidates(dbConnection(), nis);
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "student" << nis << "not returned to the print queue:" << e.text();
        msgBox(this, QStringLiteral("Data gagal dikeluarkan dari daftar cetak.\n") + databaseErrorText(e), MsgIcon::Critical,
               kTitle);
        return;
    }
    // A student deleted meanwhile is no printed student either: the row goes.
    list_->removeRowAt(row);
    // Zero changed rows means no student with that number was left, so the operator is warned
    // instead of told it succeeded.
    if (changed == 0) {
        qCInfo(lcPrinting) << "student" << nis << "no longer in the table";
        msgBox(this, QStringLiteral("Data siswa tidak ditemukan di database, tidak ada yang dikeluarkan"),
               MsgIcon::Exclamation, kTitle);
        return;
    }
    msgBox(this, QStringLiteral("data berhasil di keluarkan"), MsgIcon::Information);
}

} // namespace lumadex
