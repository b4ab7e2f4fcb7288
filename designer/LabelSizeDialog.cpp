#include "designer/LabelSizeDialog.h"

#include "designer/SizeBars.h"
#include "platform/ui/FormTable.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace lumadex {

namespace {

namespace n = labelsizedialog;
using form::Kind;

// The arrangement of the dialogs at its highest; in the lower dialogs the
// controls of the window move up (see the shift below) so that the button
// fits. The three captions come from the dialog's own row.
const form::Control kControls[] = {
    {n::Frame1, Kind::Frame, "Aligment", 480, 240, 3855, 735},
    {n::Option1, Kind::OptionButton, "Left", 240, 360, 1215, 300, {}, form::NoFlags, n::Frame1},
    {n::Option2, Kind::OptionButton, "Center", 1560, 360, 1155, 300, {}, form::NoFlags, n::Frame1},
    {n::Option3, Kind::OptionButton, "Right", 2760, 360, 1080, 300, {}, form::NoFlags, n::Frame1},
    {n::Label1, Kind::Label, "", 960, 1080, 1815, 240, {}, form::AlignMiddle},
    {n::HScroll1, Kind::HScrollBar, "", 960, 1320, 2775, 255},
    {n::Label2, Kind::Label, "", 960, 1800, 1815, 240, {}, form::AlignMiddle},
    {n::HScroll2, Kind::HScrollBar, "", 960, 2040, 2775, 255},
    {n::Command1, Kind::Button, "", 1800, 2520, 1215, 495},
};
// Bottom edge of the button in the arrangement above.
constexpr int kDesignButtonBottom = 2520 + 495;

// The dialog's table: the arrangement moved up by shift, with its captions.
form::Table dialogTable(const LabelSizeDialogInfo& d, int shift)
{
    form::Table t;
    for (form::Control c : kControls) {
        if (!c.parent)
            c.top -= shift;
        if (qstrcmp(c.name, n::Label1) == 0)
            c.caption = d.heightCaption;
        else if (qstrcmp(c.name, n::Label2) == 0)
            c.caption = d.widthCaption;
        else if (qstrcmp(c.name, n::Command1) == 0)
            c.caption = d.button;
        t << c;
    }
    return t;
}

} // namespace

const std::vector<LabelSizeDialogInfo>& labelSizeDialogs()
{
    static const std::vector<LabelSizeDialogInfo> dialogs = {
        {"f90", fieldValue(0), 300, "Size", "Heigth", "Width", "OK", QSize(4695, 3165)},
        {"f91", fieldValue(1), 300, "size", "Hiegth", "Width", "OK", QSize(4905, 3210)},
        {"f92", fieldValue(2), 300, "size", "Height", "Width", "OK", QSize(4695, 3255)},
        {"f93", fieldValue(3), 300, "size", "Heigth", "Width", "OK", QSize(4695, 3330)},
        {"f94", fieldValue(4), 200, "size", "Height", "Width", "OK", QSize(4695, 3150)},
        {"f95", fieldValue(5), 200, "size", "Heigth", "Width", "OK", QSize(4695, 3210)},
        {"f96", fieldValue(6), 200, "size", "Heigth", "Width", "OK", QSize(4695, 3270)},
        {"f97", fieldValue(7), 200, "size", "Heigth", "Width", "Simpan", QSize(4980, 3105)},
        {"f98", fieldValue(8), 200, "size", "Heigth", "Width", "Simpan", QSize(4980, 3105)},
        {"f99", fieldValue(9), 200, "size", "Heigth", "Width", "Simpan", QSize(4980, 3105)},
        {"f60", backText(0), 300, "size", "Height", "Width", "Simpan", QSize(5115, 2910)},
        {"f61", backText(1), 300, "size", "Height", "Width", "Simpan", QSize(4695, 2895)},
        {"f62", backText(2), 300, "size", "Height", "Width", "Simpan", QSize(4695, 3165)},
        {"f63", backText(3), 300, "size", "Height", "Width", "Simpan", QSize(4695, 3030)},
        {"f64", backText(4), 300, "size", "Height", "Width", "Simpan", QSize(4695, 3075)},
        {"f65", backText(5), 300, "size", "Height", "Width", "Simpan", QSize(4890, 3000)},
        {"f66", backText(6), 300, "size", "Heigth", "Width", "Simpan", QSize(4695, 3015)},
        {"f67", backText(7), 300, "size", "Heigth", "Width", "Simpan", QSize(4695, 3150)},
        {"f68", backText(8), 300, "size", "Height", "Width", "Simpan", QSize(4695, 3075)},
        {"f69", backText(9), 300, "size", "Tinggi Label", "Lebar Label", "Simpan", QSize(4695, 3180)},
        {"f610", backText(10), 300, "size", "Height", "Width", "Simpan", QSize(4695, 2985)},
        {"f611", backText(11), 300, "size", "Height", "Width", "Simpan", QSize(4695, 2895)},
    };
    return dialogs;
}

const LabelSizeDialogInfo* labelSizeDialogFor(LabelId label)
{
    for (const LabelSizeDialogInfo& d : labelSizeDialogs()) {
        if (d.target == label)
            return &d;
    }
    return nullptr;
}

LabelSizeDialog::LabelSizeDialog(CardLayout& layout, LabelId target, QWidget* parent)
    : QDialog(parent), layout_(layout)
{
    const LabelSizeDialogInfo* s = labelSizeDialogFor(target);
    dialog_ = s ? *s : labelSizeDialogs().front();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // In the lower dialogs everything moves up so that the button fits.
    const int shift = std::clamp(kDesignButtonBottom + 60 - dialog_.client.height(), 0, 240);
    form::build(this, {dialog_.name, dialog_.windowCaption, dialog_.client.width(), dialog_.client.height()},
                dialogTable(dialog_, shift));
    left_ = form::find<QRadioButton>(this, n::Option1);
    center_ = form::find<QRadioButton>(this, n::Option2);
    right_ = form::find<QRadioButton>(this, n::Option3);
    heightBar_ = form::find<QScrollBar>(this, n::HScroll1);
    widthBar_ = form::find<QScrollBar>(this, n::HScroll2);
    button_ = form::find<QPushButton>(this, n::Command1);
    // Each option's id in the group is the alignment it stands for.
    auto* group = new QButtonGroup(this);
    group->addButton(left_, AlignLeft);
    group->addButton(center_, AlignCenter);
    group->addButton(right_, AlignRight);

    // The options show the label's alignment of this moment.
    switch (layout_.label(dialog_.target).alignment) {
    case AlignLeft: left_->setChecked(true); break;
    case AlignCenter: center_->setChecked(true); break;
    case AlignRight: right_->setChecked(true); break;
    default: break;
    }
    // A group of options is one stop of the window's tab order, at its
    // checked option: the window opens with the focus there, so that an
    // arrow key chooses the next option at once (from an option that is
    // not checked, it would only move the focus).
    if (QAbstractButton* checked = group->checkedButton())
        checked->setFocus(Qt::OtherFocusReason);
    // An option chosen applies its alignment however it came to be checked:
    // the mouse, the keyboard or an accessibility tool.
    connect(group, &QButtonGroup::idToggled, this, [this](int alignment, bool checked) {
        if (checked)
            setAlignment(alignment);
    });

    // The bars open at the left end of 0..32767, whatever the label's size.
    const LabelId id = dialog_.target;
    new SizeBarDriver(heightBar_, dialog_.heightMin, kLabelHeightMax, [this, id](int v) {
        layout_.setLabelHeight(id, static_cast<float>(v));
        emit labelChanged(id);
    });
    new SizeBarDriver(widthBar_, kLabelWidthMin, kLabelWidthMax, [this, id](int v) {
        layout_.setLabelWidth(id, static_cast<float>(v));
        emit labelChanged(id);
    });

    connect(button_, &QPushButton::clicked, this, &LabelSizeDialog::finish);
}

void LabelSizeDialog::setAlignment(int alignment)
{
    layout_.setLabelAlignment(dialog_.target, alignment);
    emit labelChanged(dialog_.target);
}

void LabelSizeDialog::finish()
{
    if (!finished_) {
        finished_ = true;
        emit markRemoved(dialog_.target);
    }
    done(QDialog::Accepted);
}

void LabelSizeDialog::reject()
{
    finish();
}

bool openLabelSizeDialog(QWidget* owner, CardLayout& layout, LabelId label,
                         const std::function<void(LabelId, bool)>& setMark,
                         const std::function<void(LabelId)>& changed)
{
    if (!labelSizeDialogFor(label))
        return false;
    if (setMark)
        setMark(label, true);
    LabelSizeDialog dialog(layout, label, owner);
    if (changed)
        QObject::connect(&dialog, &LabelSizeDialog::labelChanged, &dialog, [&changed](LabelId id) { changed(id); });
    bool unmarked = false;
    QObject::connect(&dialog, &LabelSizeDialog::markRemoved, &dialog, [&](LabelId id) {
        unmarked = true;
        if (setMark)
            setMark(id, false);
    });
    dialog.exec();
    if (!unmarked && setMark)
        setMark(label, false);
    return true;
}

} // namespace lumadex
