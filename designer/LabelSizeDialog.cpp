#include "designer/LabelSizeDialog.h"

#include "designer/SizeBars.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace lumadex {

namespace {

constexpr int kTwipsPerPixel = 15;
// Bottom edge of the button in the arrangement below.
constexpr int kDesignButtonBottom = 2520 + 495;

int px(int twips)
{
    return twips / kTwipsPerPixel;
}

} // namespace

const std::vector<LabelSizeDialogSpec>& labelSizeDialogs()
{
    static const std::vector<LabelSizeDialogSpec> dialogs = {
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

const LabelSizeDialogSpec* labelSizeDialogFor(LabelId label)
{
    for (const LabelSizeDialogSpec& d : labelSizeDialogs()) {
        if (d.target == label)
            return &d;
    }
    return nullptr;
}

LabelSizeDialog::LabelSizeDialog(CardLayout& layout, LabelId target, QWidget* parent)
    : QDialog(parent), layout_(layout)
{
    const LabelSizeDialogSpec* s = labelSizeDialogFor(target);
    dialog_ = s ? *s : labelSizeDialogs().front();
    setObjectName(QString::fromLatin1(dialog_.name));
    setWindowTitle(QString::fromLatin1(dialog_.windowCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(dialog_.client.width()), px(dialog_.client.height()));

    // In the lower dialogs everything moves up so that the button fits.
    const int shift = std::clamp(kDesignButtonBottom + 60 - dialog_.client.height(), 0, 240);
    auto y = [shift](int top) { return px(top - shift); };

    auto* frame = new QGroupBox(QStringLiteral("Aligment"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(px(480), y(240), px(3855), px(735));
    left_ = new QRadioButton(QStringLiteral("Left"), frame);
    center_ = new QRadioButton(QStringLiteral("Center"), frame);
    right_ = new QRadioButton(QStringLiteral("Right"), frame);
    left_->setObjectName(QStringLiteral("Option1"));
    center_->setObjectName(QStringLiteral("Option2"));
    right_->setObjectName(QStringLiteral("Option3"));
    left_->setGeometry(px(240), px(360), px(1215), px(300));
    center_->setGeometry(px(1560), px(360), px(1155), px(300));
    right_->setGeometry(px(2760), px(360), px(1080), px(300));
    auto* group = new QButtonGroup(this);
    group->addButton(left_);
    group->addButton(center_);
    group->addButton(right_);

    auto* heightCaption = new QLabel(QString::fromLatin1(dialog_.heightCaption), this);
    heightCaption->setObjectName(QStringLiteral("Label1"));
    heightCaption->setGeometry(px(960), y(1080), px(1815), px(240));
    heightBar_ = new QScrollBar(Qt::Horizontal, this);
    heightBar_->setObjectName(QStringLiteral("HScroll1"));
    heightBar_->setGeometry(px(960), y(1320), px(2775), px(255));

    auto* widthCaption = new QLabel(QString::fromLatin1(dialog_.widthCaption), this);
    widthCaption->setObjectName(QStringLiteral("Label2"));
    widthCaption->setGeometry(px(960), y(1800), px(1815), px(240));
    widthBar_ = new QScrollBar(Qt::Horizontal, this);
    widthBar_->setObjectName(QStringLiteral("HScroll2"));
    widthBar_->setGeometry(px(960), y(2040), px(2775), px(255));

    button_ = new QPushButton(QString::fromLatin1(dialog_.button), this);
    button_->setObjectName(QStringLiteral("Command1"));
    button_->setGeometry(px(1800), y(2520), px(1215), px(495));
    button_->setAutoDefault(false);

    // The options show the label's alignment of this moment.
    switch (layout_.label(dialog_.target).alignment) {
    case AlignLeft: left_->setChecked(true); break;
    case AlignCenter: center_->setChecked(true); break;
    case AlignRight: right_->setChecked(true); break;
    default: break;
    }
    connect(left_, &QRadioButton::clicked, this, [this] { setAlignment(AlignLeft); });
    connect(center_, &QRadioButton::clicked, this, [this] { setAlignment(AlignCenter); });
    connect(right_, &QRadioButton::clicked, this, [this] { setAlignment(AlignRight); });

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
