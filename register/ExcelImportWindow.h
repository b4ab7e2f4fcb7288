#pragma once
// "Import File Excel": the bulk entry of students from Excel. "Buat Form
// Import" writes the empty template (row 1: "No", the field captions,
// "Filter") into the user's documents and opens it; "Browser" previews the
// rows of a filled workbook, read on a worker thread with progress and
// Cancel; "Import " takes the previewed rows into the student table.

#include "platform/ui/FormTable.h"
#include "platform/ui/ListView.h"
#include "register/ExcelImport.h"
#include "register/ImportLists.h"

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <memory>
#include <optional>

class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTimer;

namespace lumadex {

// Control names of the window.
namespace excelimportwindow {
inline constexpr char Window[] = "Frmimport";
inline constexpr char Label9[] = "Label9";       // heading
inline constexpr char Label1[] = "Label1";       // advice
inline constexpr char Labelpath[] = "Labelpath"; // "File Name"
inline constexpr char Textpath[] = "Textpath";   // path of the workbook chosen
inline constexpr char CmdCariFileExcel[] = "cmdCariFileExcel";   // "Browser"
inline constexpr char CmdImportToAccess[] = "cmdImportToAccess"; // "Import "
inline constexpr char Command2[] = "Command2";   // "Buat Form Import"
inline constexpr char Command1[] = "Command1";   // "Tutup"
inline constexpr char LvwList[] = "lvwList";     // the preview
} // namespace excelimportwindow

// The result of reading a workbook on the worker thread.
struct PreviewReading {
    ImportPreview preview;
    bool read = false;
    bool cancelled = false;
    QString reason; // why it was not read
};

class ExcelImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExcelImportWindow(ImportHooks hooks = {}, QWidget* owner = nullptr);
    ~ExcelImportWindow() override;

    ListView* list() const { return list_; }
    // Whether a workbook is being read for the preview.
    bool isReading() const { return busyControls_->isBusy(); }
    // Stops a reading under way; the list stays empty.
    void cancelReading();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupColumns();
    void onTemplate();
    void onBrowse();
    void onImport();
    void startReading(const QString& path);
    void onReadingEnded();
    // Cancels a reading under way and waits for its worker.
    void stopReading();
    void setBusy(bool busy);

    ImportHooks hooks_;
    ListView* list_ = nullptr;
    QLineEdit* path_ = nullptr;
    QStringList captions_; // the ten field captions
    // The file chosen last: the dialog opens on it, and cancelling the
    // dialog gives it back.
    QString chosen_;
    // Column B of the rows shown, as the workbook holds it.
    QStringList numbers_;

    // The buttons greyed while it reads: busy while a workbook is read.
    std::optional<form::BusyControls> busyControls_;
    QString readingPath_;
    std::shared_ptr<std::atomic_bool> cancel_;
    std::shared_ptr<std::atomic_int> progress_; // per mille
    QFutureWatcher<PreviewReading> watcher_;
    QProgressDialog* progressDialog_ = nullptr;
    QTimer* progressTimer_ = nullptr;
};

// The ribbon's "Import Excel": opens the window modally over owner and
// returns when it has closed.
void openExcelImport(QWidget* owner, const ImportHooks& hooks = {});

} // namespace lumadex
