/*
 * Provides the font-and-colour dialog and the rules that put its result on card labels. Each font
 * button runs runFontButton, which presets the dialog from a label, asks fontChooser() for a
 * choice and passes the choice to one apply rule. fontChooser() returns a chooser installed
 * through setFontChooser if there is one, otherwise the real dialog. Inside the dialog,
 * updateSample runs on every control change to repaint the swatch and sample and to enable OK.
 * choice() reads the controls back, and the size comes back exactly as preset when its text is
 * unchanged.
 */
#include "designer/FontDialog.h"

#include "platform/report/ReportDocument.h"
#include "platform/ui/FormTable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumadex {

namespace {

class DialogFontChooser : public FontChooser {
public:
    // Runs FontColorDialog modally; any result other than Accepted gives no choice.
    std::optional<FontChoice> chooseFont(QWidget* owner, const FontChoice& preset) override
    {
        FontColorDialog dialog(preset, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.choice();
    }
};

FontChooser*& installed()
{
    // A single slot shared by fontChooser and setFontChooser; it starts null, which means the real
    // dialog.
    static FontChooser* chooser = nullptr;
    return chooser;
}

// Sizes outside 1..1638 make sizeValue give nothing, which disables OK.
constexpr float kMinFontSize = 1.0f;
constexpr float kMaxFontSize = 1638.0f;

void autoSizeOn(CardLayout& layout, LabelId id, SizeMode wrapMode)
{
    TextLabel& l = layout.label(id);
    // Only a Fixed label switches to wrapMode, and a label already sizing itself keeps its mode.
    // refit runs in both cases.
    if (l.sizeMode == SizeMode::Fixed)
        l.sizeMode = wrapMode;
    layout.refit(id);
}

// A label that sizes itself refits when its font changes; the same font
// again leaves its size alone.
void putLook(CardLayout& layout, LabelId id, const FontChoice& c)
{
    if (!(layout.label(id).font == c.font))
        layout.setLabelFont(id, c.font);
    // The colour is set every time, whether or not it changed.
    layout.setLabelColor(id, c.color);
}

void growBy85(CardLayout& layout, LabelId id)
{
    // Adds to the height as it stands now, so it must run after any refit or the refit would undo
    // it.
    layout.setLabelHeight(id, layout.label(id).height + 85);
}

} // namespace

FontChoice fontChoiceOf(const TextLabel& label)
{
    return {label.font, label.color};
}

qint32 storedColor(const QColor& c)
{
    return static_cast<qint32>(report::toVbColor(c));
}

FontChooser& fontChooser()
{
    static DialogFontChooser real;
    // The real dialog chooser is built on the first call and reused after that.
    return installed() ? *installed() : real;
}

void setFontChooser(FontChooser* chooser)
{
    installed() = chooser;
}

// ---- The dialog -------------------------------------------------------------

FontColorDialog::FontColorDialog(const FontChoice& preset, QWidget* parent)
    : QDialog(parent), preset_(preset), color_(preset.color)
{
    setWindowTitle(QStringLiteral("Font"));

    family_ = new QComboBox(this);
    form::dropDownBelow(family_);
    family_->setEditable(true); // a name may be typed, as in the system's font dialog
    family_->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    // A preset family that this system lacks is added and sorted in, so it still shows in the
    // list.
    if (!preset.font.name.isEmpty() && !families.contains(preset.font.name)) {
        families << preset.font.name;
        families.sort(Qt::CaseInsensitive);
    }
    family_->addItems(families);
    family_->setCurrentIndex(family_->findText(preset.font.name));
    // setCurrentText follows setCurrentIndex so that the exact preset text shows even when
    // findText finds nothing and returns -1.
    family_->setCurrentText(preset.font.name);
    family_->setMinimumContentsLength(24);

    size_ = new QComboBox(this);
    form::dropDownBelow(size_);
    size_->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        size_->addItem(QString::number(s));
    // Remembering the preset's text lets sizeValue return the preset float exactly. Example: a
    // preset of 8.123456789 shows as "8.12346", which would parse to a different value.
    presetSizeText_ = QString::number(static_cast<double>(preset.font.size));
    size_->setCurrentText(presetSizeText_);

    bold_ = new QCheckBox(QStringLiteral("Bold"), this);
    italic_ = new QCheckBox(QStringLiteral("Italic"), this);
    underline_ = new QCheckBox(QStringLiteral("Underline"), this);
    bold_->setChecked(preset.font.bold);
    italic_->setChecked(preset.font.italic);
    underline_->setChecked(preset.font.underline);

    swatch_ = new QLabel(this);
    swatch_->setFixedSize(48, 20);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    auto* colorButton = new QPushButton(QStringLiteral("Color..."), this);
    connect(colorButton, &QPushButton::clicked, this, &FontColorDialog::pickColor);

    sample_ = new QLabel(QStringLiteral("AaBbYyZz"), this);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(240, 60);
    sample_->setFrameShape(QFrame::StyledPanel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Font:"), family_);
    form->addRow(QStringLiteral("Size:"), size_);
    auto* style = new QHBoxLayout;
    style->addWidget(bold_);
    style->addWidget(italic_);
    style->addWidget(underline_);
    style->addStretch();
    form->addRow(QStringLiteral("Style:"), style);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(swatch_);
    colorRow->addWidget(colorButton);
    colorRow->addStretch();
    form->addRow(QStringLiteral("Color:"), colorRow);
    auto* sampleBox = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(sampleBox);
    main->addWidget(buttons);

    connect(family_, &QComboBox::currentTextChanged, this, &FontColorDialog::updateSample);
    connect(size_, &QComboBox::currentTextChanged, this, &FontColorDialog::updateSample);
    for (QCheckBox* b : {bold_, italic_, underline_})
        connect(b, &QCheckBox::toggled, this, &FontColorDialog::updateSample);
    // The first call shows the preset in the swatch and sample before any change.
    updateSample();
}

std::optional<float> FontColorDialog::sizeValue() const
{
    const QString text = size_->currentText().trimmed();
    if (text == presetSizeText_)
        return preset_.font.size;
    QString t = text;
    // A decimal comma is accepted: "10,5" reads as 10.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float v = t.toFloat(&ok);
    if (!ok || v < kMinFontSize || v > kMaxFontSize)
        return std::nullopt;
    return v;
}

FontChoice FontColorDialog::choice() const
{
    FontChoice c;
    c.font.name = family_->currentText();
    // An unreadable or out-of-range size falls back to the preset size.
    c.font.size = sizeValue().value_or(preset_.font.size);
    c.font.bold = bold_->isChecked();
    c.font.italic = italic_->isChecked();
    c.font.underline = underline_->isChecked();
    c.color = color_;
    return c;
}

void FontColorDialog::setChosenColor(const QColor& color)
{
    // An invalid colour, as QColorDialog returns on Cancel, leaves color_ unchanged.
    if (!color.isValid())
        return;
    color_ = storedColor(color);
    updateSample();
}

void FontColorDialog::pickColor()
{
    const QColor c = QColorDialog::getColor(displayColor(color_, palette()), this, QStringLiteral("Color"));
    setChosenColor(c); // invalid on Cancel: the colour stays
}

void FontColorDialog::updateSample()
{
    const QColor shown = displayColor(color_, palette());
    QPalette sw = swatch_->palette();
    sw.setColor(QPalette::Window, shown);
    swatch_->setPalette(sw);

    const FontChoice c = choice();
    sample_->setFont(cardFont(c.font));
    QPalette sp = sample_->palette();
    sp.setColor(QPalette::WindowText, shown);
    sample_->setPalette(sp);
    // OK is enabled only with a readable size in 1..1638 and a non-empty family name.
    ok_->setEnabled(sizeValue().has_value() && !family_->currentText().isEmpty());
}

// ---- The rules ----------------------------------------------------------------

QString trimSpaces(const QString& s)
{
    int b = 0;
    int e = s.size();
    // Only ' ' is removed, unlike QString::trimmed. Example: "  a b  " becomes "a b", and a
    // caption of spaces alone becomes empty.
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

void applyBackTextFont(CardLayout& layout, int i, const FontChoice& c)
{
    const LabelId t = backText(i);
    layout.setLabelCaption(t, trimSpaces(layout.label(t).caption));
    putLook(layout, t, c);
    // The refit here (wrapping, height fitted) comes before the 85-twip growth, so the extra
    // height survives.
    autoSizeOn(layout, t, SizeMode::FitHeight);
    growBy85(layout, t);
}

void applyFieldFont(CardLayout& layout, int i, const FontChoice& c)
{
    const LabelId v = fieldValue(i);
    const LabelId cap = fieldCaption(i);
    // Only the value label's caption is trimmed; neither label refits, and each simply grows by
    // 85.
    layout.setLabelCaption(v, trimSpaces(layout.label(v).caption));
    putLook(layout, v, c);
    putLook(layout, cap, c);
    growBy85(layout, v);
    growBy85(layout, cap);
}

void applyFrontTextFont(CardLayout& layout, int i, const FontChoice& c)
{
    const LabelId f = frontText(i);
    layout.setLabelCaption(f, trimSpaces(layout.label(f).caption));
    layout.setLabelAlignment(f, AlignCenter);
    putLook(layout, f, c);
    // Centring and the new look come before the one-line refit, so the size fits the new font.
    autoSizeOn(layout, f, SizeMode::OneLine);
}

namespace {

template <typename Apply>
bool runFontButton(QWidget* owner, CardLayout& layout, LabelId presetFrom, int i, Apply apply)
{
    // A label that does not exist returns false without showing the dialog; Cancel also returns
    // false and leaves the layout unchanged.
    if (!labelExists(presetFrom))
        return false;
    const std::optional<FontChoice> c = fontChooser().chooseFont(owner, fontChoiceOf(layout.label(presetFrom)));
    if (!c)
        return false;
    apply(layout, i, *c);
    return true;
}

} // namespace

bool backTextFontButton(QWidget* owner, CardLayout& layout, int i)
{
    return runFontButton(owner, layout, backText(i), i, applyBackTextFont);
}

bool fieldFontButton(QWidget* owner, CardLayout& layout, int i)
{
    return runFontButton(owner, layout, fieldCaption(i), i, applyFieldFont);
}

bool frontTextFontButton(QWidget* owner, CardLayout& layout, int i)
{
    return runFontButton(owner, layout, frontText(i), i, applyFrontTextFont);
}

} // namespace lumadex
