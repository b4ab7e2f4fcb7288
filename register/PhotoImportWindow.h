#pragma once
// "Import Foto": the photos of many students brought into photos/ at once.
// The operator names a folder ("Buka Folder" or typed); "Import" writes
// every .jpg, .jpeg and .png file of it as a photo under its own name, with
// progress and Cancel, and says "Foto Berhasil di import"; the files that
// could not be imported are listed after it.

#include "platform/ui/FormTable.h"
#include "register/ImportLists.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLineEdit;
class QProgressDialog;
class QTimer;

namespace lumadex {

class PhotoImportRun;

// Control names of the window.
namespace photoimportwindow {
inline constexpr char Window[] = "Form4";
inline constexpr char Label9[] = "Label9";     // heading
inline constexpr char Label2[] = "Label2";     // what to do
inline constexpr char Label1[] = "Label1";     // "Nama Folder"
inline constexpr char Text1[] = "Text1";       // the folder
inline constexpr char Cmdopen[] = "cmdopen";   // "Buka Folder"
inline constexpr char Cmdimport[] = "cmdimport"; // "Import"
inline constexpr char Cmdtutup[] = "Cmdtutup"; // "Tutup"
inline constexpr char Label3[] = "Label3";     // the note on file names
} // namespace photoimportwindow

class PhotoImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhotoImportWindow(ImportHooks hooks = {}, QWidget* owner = nullptr);
    ~PhotoImportWindow() override;

    // Whether an import runs.
    bool isImporting() const { return run_ != nullptr; }
    // Stops a running import as its Cancel does.
    void cancelImport();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onOpenFolder();
    void onImport();
    void onImportEnded();
    void setBusy(bool busy);
    void endProgress();

    ImportHooks hooks_;
    QLineEdit* folder_ = nullptr;
    PhotoImportRun* run_ = nullptr;
    QPointer<QProgressDialog> progress_;
    QTimer* progressDelay_ = nullptr; // shows the progress after a moment
    bool asking_ = false; // a question about a failed photo waits
    // The buttons and the folder box, greyed while it imports.
    std::optional<form::BusyControls> busyControls_;
};

// The ribbon's "Import Photo": opens the window modally over owner and
// returns when it has closed.
void openPhotoImport(QWidget* owner, const ImportHooks& hooks = {});

} // namespace lumadex
