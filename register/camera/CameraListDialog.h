#pragma once
// The list dialog "Daftar Cameras" of the camera window: it lists the
// cameras the system offers, by description and sorted, each time it opens;
// "Ok" (enabled while an entry is selected) takes the selected one, "Cancel",
// Escape and the close box take none.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace lumadex {

namespace cameralistdialog {
inline constexpr char Window[] = "Form2";
inline constexpr char LstFilters[] = "lstFilters";
inline constexpr char CmdOk[] = "cmdOk";
inline constexpr char CmdCancel[] = "cmdCancel";
} // namespace cameralistdialog

class CameraListDialog : public QDialog {
    Q_OBJECT
public:
    explicit CameraListDialog(QWidget* owner = nullptr);

    // True when the dialog was last left with "Ok".
    bool oked() const { return oked_; }
    // The entry chosen with "Ok".
    QString cameraName() const { return cameraName_; }

    // Shows the dialog modally; true when it was left with "Ok".
    bool choose();

    QListWidget* list() const { return list_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void ok();

    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool oked_ = false;
    QString cameraName_;
};

} // namespace lumadex
