/*
 * Shows the cameras the system offers now, lets the operator pick one, and tells the caller
 * whether a camera was chosen. The dialog is built from a control table whose custom control
 * becomes a QListWidget. It refills on every show, so each opening lists what is connected at that
 * moment. choose() clears oked_ and runs it modally; ok() records the name and accepts, and
 * reject() clears the flag.
 */
#include "register/camera/CameraListDialog.h"

#include "platform/ui/FormTable.h"
#include "platform/camera/Camera.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace lumadex {

namespace {

using namespace cameralistdialog;

const form::Window kDesign = {Window, "Daftar Cameras", 4275, 5130, {"Tahoma", 9}};
// Ok is the default button and starts disabled; the selection handler enables it.
const form::Control kControls[] = {
    {LstFilters, form::Kind::Custom, "", 0, 0, 4275, 4470},
    {CmdOk, form::Kind::Button, "Ok", 2220, 4680, 855, 375, {}, form::Default | form::Disabled},
    {CmdCancel, form::Kind::Button, "Cancel", 3300, 4680, 855, 375, {}, form::Cancel},
};

} // namespace

CameraListDialog::CameraListDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    form::build(this, kDesign, kControls,
                [](const form::Control&, QWidget* parent) -> QWidget* { return new QListWidget(parent); });
    // The controls can be looked up only after build has made them.
    list_ = form::find<QListWidget>(this, LstFilters);
    ok_ = form::find<QPushButton>(this, CmdOk);
    cancel_ = form::find<QPushButton>(this, CmdCancel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    // Ok stays enabled just while an entry is selected.
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { ok_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(ok_, &QPushButton::clicked, this, &CameraListDialog::ok);
    connect(cancel_, &QPushButton::clicked, this, &CameraListDialog::reject);
}

bool CameraListDialog::choose()
{
    // Cleared first so an Ok from an earlier opening does not count.
    oked_ = false;
    exec();
    return oked_;
}

void CameraListDialog::showEvent(QShowEvent* event)
{
    // Filled before the base show so the list is current when the dialog appears.
    fill();
    QDialog::showEvent(event);
}

// The cameras connected now, sorted as a list box sorts: without regard to
// letter case.
void CameraListDialog::fill()
{
    QStringList names = cameraSystem().videoInputs();
    // stable_sort keeps names that differ only in letter case in the order the system gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list_->clear();
    list_->addItems(names);
    // Ok is disabled again until a new entry is selected.
    ok_->setEnabled(false);
    list_->setFocus();
}

void CameraListDialog::ok()
{
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    // With nothing selected the dialog stays open.
    if (chosen.isEmpty())
        return;
    oked_ = true;
    // Single selection leaves at most one chosen entry.
    cameraName_ = chosen.first()->text();
    list_->setFocus();
    accept();
}

void CameraListDialog::reject()
{
    // Cleared so choose() returns false however the dialog is left without Ok.
    oked_ = false;
    list_->setFocus();
    QDialog::reject();
}

} // namespace lumadex
