#include "designer/CardDesigner.h"

#include "designer/Code128Preview.h"
#include "designer/FontDialog.h"
#include "designer/LabelSizeDialog.h"
#include "designer/SizeBars.h"
#include "layout/LabelNumbering.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace lumadex {

namespace {

QString indexed(const char* array, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i);
}

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, c);
        pal.setColor(g, QPalette::Text, c);
    }
    w->setPalette(pal);
}

QFont windowFont()
{
    QFont f;
    // The look of "MS Sans Serif" 8.25, the design font of the controls.
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    return f;
}

QFont trebuchet(double points, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Trebuchet MS"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

// ---- Construction -------------------------------------------------------------

CardDesigner::CardDesigner(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Setting Card"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    font_ = windowFont();
    setFont(font_);
    // Frame titles: bold, blue; the "Proses" frame in dark blue Trebuchet.
    // Only the window's own frames: the dialogs it opens keep their look.
    setStyleSheet(QStringLiteral(
        "#Form12 > QGroupBox { font-weight: bold; }"
        "#Form12 > QGroupBox::title { color: rgb(0, 0, 255); }"
        "#Form12 > QGroupBox#Frame16 { font-family: \"Trebuchet MS\", \"Liberation Sans\"; font-size: 9pt; }"
        "#Form12 > QGroupBox#Frame16::title { color: rgb(0, 0, 192); }"));

    layout_ = &sharedLayout();
    build();
    // The design client area is 15240 x 9900 twips; it is made wide enough
    // that the right-hand frames (up to 15285) stay clear of the vertical bar.
    resize(px(15285 + 375), px(9900));
    wireEditors();
    refresh();
}

void CardDesigner::wireEditors()
{
    // Barcode 1's box previews the key field's caption as Code 128.
    strip_->setPreviewRenderer([](const QString& text) { return drawCode128(text, 2); });

    // The sixteen size bars; they are never set from their element's size.
    for (const SizeBarSpec& item : sizeBars()) {
        if (QScrollBar* bar = sizeBar(item.name())) {
            new SizeBarDriver(bar, item.min, item.max, [this, item](int value) {
                if (!layout_)
                    return;
                applySizeBar(*layout_, item, value);
                strip_->update();
            });
        }
    }

    connect(this, &CardDesigner::fontButtonClicked, this, &CardDesigner::runFontButton);
    connect(this, &CardDesigner::pictureButtonClicked, this, &CardDesigner::runPictureButton);
    connect(this, &CardDesigner::labelDoubleClicked, this, &CardDesigner::runLabelSizeDialog);

    // Window scrolling: ranges and steps from the size at load, in pixels.
    const double twipsPerPixelX = 1440.0 / std::max(1, logicalDpiX());
    const double twipsPerPixelY = 1440.0 / std::max(1, logicalDpiY());
    const int step = std::max(1, px(scrollStepTwips(twipsPerPixelY)));
    const int outerW = static_cast<int>(std::lround(frameGeometry().width() * twipsPerPixelX));
    const int outerH = static_cast<int>(std::lround(frameGeometry().height() * twipsPerPixelY));
    hScroll_->setRange(0, px(horizontalScrollMaximum(outerW)));
    vScroll_->setRange(0, px(verticalScrollMaximum(outerH)));
    for (QScrollBar* bar : {hScroll_, vScroll_}) {
        bar->setValue(0);
        bar->setSingleStep(step);
        bar->setPageStep(step);
    }
    scroller_.setFramesByName(this);
    scroller_.attach(hScroll_, vScroll_);
}

void CardDesigner::runFontButton(LabelFamily family, int i)
{
    if (!layout_)
        return;
    bool changed = false;
    switch (family) {
    case LabelFamily::FrontText: changed = frontTextFontButton(this, *layout_, i); break;
    case LabelFamily::FieldCaption: changed = fieldFontButton(this, *layout_, i); break;
    case LabelFamily::BackText: changed = backTextFontButton(this, *layout_, i); break;
    case LabelFamily::FieldValue: break;
    }
    if (changed)
        refresh();
}

void CardDesigner::runPictureButton(const QString& button)
{
    if (!layout_)
        return;
    for (int i = 0; i < kCardPictureCount; ++i) {
        const auto slot = static_cast<CardPicture>(i);
        if (QLatin1String(cardPictureInfo(slot).button) == button) {
            if (loadCardPicture(this, slot, *layout_, pending_))
                refresh();
            return;
        }
    }
}

void CardDesigner::runLabelSizeDialog(LabelId id)
{
    if (!layout_)
        return;
    openLabelSizeDialog(
        this, *layout_, id,
        [this](LabelId l, bool on) { strip_->setMarked(on ? CardElement::ofLabel(l) : CardElement()); },
        [this](LabelId) { strip_->update(); });
}

CardDesigner::~CardDesigner()
{
    releaseLayout();
}

int CardDesigner::px(double twips) const
{
    const int dpi = logicalDpiX();
    return static_cast<int>(std::lround(twips * (dpi > 0 ? dpi : 96) / 1440.0));
}

void CardDesigner::place(QWidget* w, int l, int t, int width, int height)
{
    w->setGeometry(px(l), px(t), px(width), px(height));
}

QGroupBox* CardDesigner::makeFrame(const QString& name, const QString& title, int l, int t, int w, int h)
{
    auto* f = new QGroupBox(title, this);
    f->setObjectName(name);
    // Frames are opaque: scrolled over one another, the upper one hides the lower.
    f->setAutoFillBackground(true);
    place(f, l, t, w, h);
    return f;
}

QLabel* CardDesigner::makeLabel(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* lab = new QLabel(text, parent);
    if (!name.isEmpty())
        lab->setObjectName(name);
    lab->setFont(font_);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(lab, l, t, w, h);
    return lab;
}

QLineEdit* CardDesigner::makeLine(QWidget* parent, const QString& name, int l, int t, int w, int h)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFont(font_);
    e->setTextMargins(0, 0, 0, 0);
    place(e, l, t, w, h);
    return e;
}

QCheckBox* CardDesigner::makeCheck(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setFont(font_);
    place(c, l, t, w, h);
    return c;
}

QPushButton* CardDesigner::makeButton(QWidget* parent, const QString& name, const QString& text, int l, int t, int w,
                                int h)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFont(font_);
    // Enter and Esc press no button of this window.
    b->setAutoDefault(false);
    b->setDefault(false);
    place(b, l, t, w, h);
    return b;
}

QComboBox* CardDesigner::makeCombo(QWidget* parent, const QString& name, int l, int t, int w, int h)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setFont(font_);
    c->setEditable(false);
    place(c, l, t, w, h);
    return c;
}

QScrollBar* CardDesigner::makeSizeBar(QWidget* parent, const QString& name, int l, int t, int w, int h)
{
    auto* b = new QScrollBar(Qt::Horizontal, parent);
    b->setObjectName(name);
    b->setRange(0, 32767);
    b->setValue(0);
    b->setSingleStep(1);
    b->setPageStep(1);
    place(b, l, t, w, h);
    return b;
}

void CardDesigner::addTextBox(QWidget* parent, TextBoxId id, int l, int t, int w, int h)
{
    const char* array = id.kind == TextBoxKind::Text1   ? "Text1"
                        : id.kind == TextBoxKind::Text2 ? "Text2"
                        : id.kind == TextBoxKind::Text3 ? "Text3"
                                                        : "Text4";
    const QString name = indexed(array, id.index);
    TextBoxControl c;
    c.id = id;
    const int limit = textBoxLimit(id);
    if (textBoxMultiLine(id)) {
        auto* e = new QPlainTextEdit(parent);
        e->setObjectName(name);
        e->setFont(font_);
        e->setTabChangesFocus(true);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->document()->setDocumentMargin(1);
        place(e, l, t, w, h);
        c.multi = e;
    } else {
        QLineEdit* e = makeLine(parent, name, l, t, w, h);
        if (limit > 0)
            e->setMaxLength(limit);
        c.line = e;
    }
    if (!textBoxEditable(id)) {
        (c.line ? static_cast<QWidget*>(c.line) : c.multi)->setEnabled(false);
    }
    boxes_.push_back(c);
    const size_t slot = boxes_.size() - 1;
    if (c.line)
        connect(c.line, &QLineEdit::textChanged, this, [this, slot] { textBoxEdited(boxes_[slot]); });
    else
        connect(c.multi, &QPlainTextEdit::textChanged, this, [this, slot] { textBoxEdited(boxes_[slot]); });
}

void CardDesigner::addLabelShowBox(QWidget* parent, const QString& name, const QString& text, LabelId id, int l, int t,
                             int w)
{
    ShowBoxControl c;
    c.box = makeCheck(parent, name, text, l, t, w, 255);
    c.kind = ShowBoxControl::LabelShown;
    c.label = id;
    showBoxes_.push_back(c);
    const size_t slot = showBoxes_.size() - 1;
    connect(c.box, &QCheckBox::toggled, this, [this, slot](bool on) { showBoxClicked(showBoxes_[slot], on); });
}

void CardDesigner::addPictureBox(QWidget* parent, const QString& name, const QString& text, ShowBoxControl::Kind kind,
                           PictureId id, int l, int t, int w)
{
    ShowBoxControl c;
    c.box = makeCheck(parent, name, text, l, t, w, 255);
    c.kind = kind;
    c.picture = id;
    showBoxes_.push_back(c);
    const size_t slot = showBoxes_.size() - 1;
    connect(c.box, &QCheckBox::toggled, this, [this, slot](bool on) { showBoxClicked(showBoxes_[slot], on); });
}

void CardDesigner::build()
{
    // Card frame with the strip.
    QGroupBox* frame1 = makeFrame(QStringLiteral("Frame1"), QStringLiteral("Card:"), 0, 120, 11025, 3615);
    strip_ = new CardStrip(frame1);
    strip_->move(px(120), px(360));
    strip_->setFixedSize(strip_->stripSize());
    strip_->setCardLayout(layout_);
    connect(strip_, &CardStrip::labelDoubleClicked, this, &CardDesigner::labelDoubleClicked);

    // The note on the key field.
    QGroupBox* frame14 = makeFrame(QStringLiteral("Frame14"), QString(), 0, 3720, 6255, 670);
    QLabel* note = makeLabel(frame14, QStringLiteral("Label7"),
                             QStringLiteral("Gunakan Label 5 sebagai Primary Key ( Nomor unik) contoh : NO. "
                                            "Induk/ No. anggota"),
                             120, 120, 6015, 495);
    note->setFont(trebuchet(8.25, false));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(note, QColor(0, 0, 255));

    // Background buttons.
    QGroupBox* frame7 = makeFrame(QStringLiteral("Frame7"), QStringLiteral("Background"), 6360, 3720, 4605, 700);
    makeButton(frame7, QStringLiteral("Command6"), QStringLiteral("Depan"), 240, 255, 1335, 375);
    makeButton(frame7, QStringLiteral("Command7"), QStringLiteral("Belakang"), 1800, 255, 1335, 375);

    buildFrontFrame();
    buildBackFrame();
    buildSettingsFrames();

    // The two scroll bars of the window, docked to its bottom and right edges.
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName(QStringLiteral("VScroll1"));
    hScroll_->setRange(0, 0);
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setObjectName(QStringLiteral("VScroll2"));
    vScroll_->setRange(0, 0);
    hScroll_->resize(px(2655), px(375));
    vScroll_->resize(px(375), px(2775));

    // Stacking, back to front.
    for (const char* name : {"Frame16", "Frame2", "Frame8", "Frame4", "Frame11", "frame6", "Frame7", "Frame14",
                             "VScroll1", "Frame15", "Frame1", "Frame13(0)", "Frame10", "Frame12", "Frame17",
                             "VScroll2"}) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            w->raise();
    }

    // Buttons handled here; the others are hooks (signals).
    for (const QString& name : pictureButtonNames()) {
        if (auto* b = control<QPushButton>(name))
            connect(b, &QPushButton::clicked, this, [this, name] { emit pictureButtonClicked(name); });
    }
    connect(control<QPushButton>(QStringLiteral("Command9")), &QPushButton::clicked, this,
            [this] { reloadBarcodeValues(1); });
    connect(control<QPushButton>(QStringLiteral("Command10")), &QPushButton::clicked, this,
            [this] { reloadBarcodeValues(2); });
    connect(control<QPushButton>(QStringLiteral("Command3")), &QPushButton::clicked, this, &CardDesigner::save);
    connect(control<QPushButton>(QStringLiteral("Command2")), &QPushButton::clicked, this, &QDialog::reject);
}

void CardDesigner::buildFrontFrame()
{
    QGroupBox* f = makeFrame(QStringLiteral("Frame4"), QStringLiteral("Data Kartu Bagian Depan"), 0, 4440, 6285, 6405);
    const int h = 285;
    struct FreeRow { int index; int top; const char* title; };
    static const FreeRow freeRows[] = {{0, 300, "Label 1:"},    {1, 600, "Label 2:"},   {2, 920, "Label 3:"},
                                       {3, 1230, "Label 4:"},   {11, 4920, "Label15"},  {12, 5230, "Label16"},
                                       {13, 5550, "Label17"},   {14, 5850, "Label18"}};
    for (const FreeRow& r : freeRows) {
        makeLabel(f, QString(), QString::fromLatin1(r.title), 60, r.top, 660, h);
        addTextBox(f, {TextBoxKind::Text1, r.index}, 720, r.top, 3615, h);
        addLabelShowBox(f, indexed("Check1", r.index), QStringLiteral("show"), frontText(r.index), 4560, r.top + 15,
                        900);
        QPushButton* b = makeButton(f, indexed("CmdFont", r.index), QStringLiteral("Font"), 5520, r.top, 645, h);
        const int i = r.index;
        connect(b, &QPushButton::clicked, this, [this, i] { emit fontButtonClicked(LabelFamily::FrontText, i); });
    }
    static const int fieldTops[10] = {1680, 2000, 2300, 2600, 2900, 3200, 3500, 3800, 4100, 4410};
    static const char* const fieldTitles[10] = {"Label 5:", "Label 6:", "Label 7:", "Label 8:", "Label9:",
                                                "Label10:", "Label11",  "Label12",  "Label13",  "Label14"};
    for (int i = 0; i < 10; ++i) {
        const int top = fieldTops[i];
        QLabel* title = makeLabel(f, QString(), QString::fromLatin1(fieldTitles[i]), 60, top, 660, h);
        addTextBox(f, {TextBoxKind::Text3, i}, 720, top, 1695, h);
        addLabelShowBox(f, indexed("Check11", i), QStringLiteral("Show"), fieldCaption(i), 2400, top + 15, 810);
        addTextBox(f, {TextBoxKind::Text4, i}, 3240, top, 1575, h);
        addLabelShowBox(f, indexed("Check12", i), QStringLiteral("Show"), fieldValue(i), 4800, top + 15, 705);
        QPushButton* b = makeButton(f, indexed("Command1", i), QStringLiteral("Font"), 5520, top, 645, h);
        connect(b, &QPushButton::clicked, this, [this, i] { emit fontButtonClicked(LabelFamily::FieldCaption, i); });
        if (i == 0) {
            // The key field: title bold and blue, its boxes in blue.
            QFont bold = font_;
            bold.setBold(true);
            title->setFont(bold);
            setTextColor(title, QColor(0, 0, 255));
            setTextColor(lineBox(TextBoxKind::Text3, 0), QColor(0, 0, 255));
            setTextColor(lineBox(TextBoxKind::Text4, 0), QColor(0, 0, 255));
        }
    }
}

void CardDesigner::buildBackFrame()
{
    QGroupBox* f =
        makeFrame(QStringLiteral("Frame11"), QStringLiteral("Data Kartu Bagian Belakang"), 6360, 4440, 4660, 5205);
    static const int tops[12] = {270, 660, 1050, 1440, 1830, 2220, 2610, 3000, 3360, 3720, 4080, 4440};
    static const char* const titles[12] = {"Label 1:", "Label 2:", "Label 3:", "Label 4:", "Label 5:", "Label 6:",
                                           "Label 7:", "Label 8:", "Label 11", "Label 12", "Label 13", "Label 14"};
    for (int i = 0; i < 12; ++i) {
        const int top = tops[i];
        const int h = i == 11 ? 645 : 285;
        QLabel* title = makeLabel(f, QString(), QString::fromLatin1(titles[i]), 60, top, 660, 285);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        addTextBox(f, {TextBoxKind::Text2, i}, 720, top, 2325, h);
        addLabelShowBox(f, indexed("Check4", i), QStringLiteral("show"), backText(i), 3120, top + 15, 705);
        QPushButton* b = makeButton(f, indexed("cmd1", i), i < 8 ? QStringLiteral("Font") : QStringLiteral("font"),
                                    3840, top, 675, 285);
        connect(b, &QPushButton::clicked, this, [this, i] { emit fontButtonClicked(LabelFamily::BackText, i); });
    }
}

void CardDesigner::buildBarcodeFrame(QGroupBox* frame, int which, const QString& typeName, const QString& valueName,
                               const QString& reloadName, const QString& heightBar, const QString& heightLabel,
                               const QString& widthBar, const QString& widthLabel)
{
    makeLabel(frame, QString(), QStringLiteral("Jenis Barcode"), 120, 150, 1575, 225);
    QComboBox* type = makeCombo(frame, typeName, 120, 375, 1575, 315);
    makeLabel(frame, QString(), QStringLiteral("Nilai Barcode"), 1800, 150, 1575, 225);
    QComboBox* value = makeCombo(frame, valueName, 1800, 375, 1575, 315);
    makeButton(frame, reloadName, QStringLiteral("Reload"), 3450, 360, 690, 345);
    makeLabel(frame, heightLabel, QStringLiteral("Height"), 120, 735, 735, 255);
    makeSizeBar(frame, heightBar, 840, 735, 1815, 255);
    makeLabel(frame, widthLabel, QStringLiteral("Width"), 120, 1020, 735, 255);
    makeSizeBar(frame, widthBar, 840, 1020, 1815, 255);
    type->addItems(barcodeTypes());
    barcodeType_[which] = type;
    barcodeValue_[which] = value;
    connect(type, &QComboBox::activated, this, [this, which, type](int i) { chooseBarcodeType(which, type->itemText(i)); });
    connect(value, &QComboBox::activated, this, [this, which](int i) { chooseBarcodeValue(which, i); });
}

void CardDesigner::buildSettingsFrames()
{
    // Extra picture.
    QGroupBox* f13 = makeFrame(QStringLiteral("Frame13(0)"), QStringLiteral("Image Tambahan:"), 11040, 120, 4245, 1275);
    makeButton(f13, QStringLiteral("CmdOpenImage"), QStringLiteral("Open"), 240, 300, 975, 345);
    addPictureBox(f13, QStringLiteral("Check7"), QStringLiteral("Show"), ShowBoxControl::PictureShown,
                  PictureId::Extra, 240, 780, 855);
    addPictureBox(f13, QStringLiteral("Check8"), QStringLiteral("Border"), ShowBoxControl::PictureBorder,
                  PictureId::Extra, 1140, 780, 975);
    makeLabel(f13, QStringLiteral("Label2(4)"), QStringLiteral("Height"), 2280, 240, 735, 255);
    makeSizeBar(f13, QStringLiteral("HScroll5"), 2280, 480, 1815, 225);
    makeLabel(f13, QStringLiteral("Label2(5)"), QStringLiteral("Width"), 2280, 720, 735, 255);
    makeSizeBar(f13, QStringLiteral("HScroll6"), 2280, 960, 1815, 225);

    // Paper and margins.
    QGroupBox* f10 = makeFrame(QStringLiteral("Frame10"), QStringLiteral("Paper Setting"), 11040, 1440, 4215, 1065);
    paper_ = makeCombo(f10, QStringLiteral("CMBKertas"), 120, 330, 1935, 315);
    paper_->addItems(paperTypes());
    connect(paper_, &QComboBox::activated, this, [this](int i) { choosePaper(paper_->itemText(i)); });
    QLabel* margin = makeLabel(f10, QString(), QStringLiteral("Margin"), 2280, 165, 1200, 225);
    QFont bold = font_;
    bold.setBold(true);
    margin->setFont(bold);
    setTextColor(margin, QColor(0, 0, 255));
    makeLabel(f10, QString(), QStringLiteral("Left"), 2280, 420, 555, 270);
    marginLeft_ = makeLine(f10, QStringLiteral("TextLeft"), 2880, 405, 735, 285);
    makeLabel(f10, QString(), QStringLiteral("cm"), 3690, 420, 375, 270);
    makeLabel(f10, QString(), QStringLiteral("Right"), 2280, 735, 555, 270);
    marginRight_ = makeLine(f10, QStringLiteral("TextRight"), 2880, 720, 735, 285);
    makeLabel(f10, QString(), QStringLiteral("cm"), 3690, 735, 375, 270);
    for (QLineEdit* e : {marginLeft_, marginRight_}) {
        e->installEventFilter(this);
        // Text reaches the margin boxes through the keys only.
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setAcceptDrops(false);
    }
    connect(marginLeft_, &QLineEdit::textChanged, this, [this](const QString& t) { marginEdited(true, t); });
    connect(marginRight_, &QLineEdit::textChanged, this, [this](const QString& t) { marginEdited(false, t); });

    // Barcode 2.
    QGroupBox* f15 = makeFrame(QStringLiteral("Frame15"), QString(), 11040, 2400, 4245, 1335);
    buildBarcodeFrame(f15, 2, QStringLiteral("CmbBarcode2"), QStringLiteral("CmbNilaibarcode2"),
                      QStringLiteral("Command10"), QStringLiteral("HScroll13"), QStringLiteral("Label26"),
                      QStringLiteral("HScroll14"), QStringLiteral("Label27"));
    // Barcode 1: its settings are never shown; its box stays on the card.
    QGroupBox* f12 = makeFrame(QStringLiteral("Frame12"), QString(), 6840, 120, 4245, 1575);
    buildBarcodeFrame(f12, 1, QStringLiteral("CmbBarcode"), QStringLiteral("CmbNilaiBarcode"),
                      QStringLiteral("Command9"), QStringLiteral("HScroll7"), QStringLiteral("Label16"),
                      QStringLiteral("HScroll8"), QStringLiteral("Label17"));
    f12->hide();

    // Stamp.
    QGroupBox* f17 = makeFrame(QStringLiteral("Frame17"), QStringLiteral("Stempel"), 11040, 3720, 4245, 1635);
    makeButton(f17, QStringLiteral("Command11"), QStringLiteral("Load"), 240, 240, 975, 315);
    addPictureBox(f17, QStringLiteral("Check9"), QStringLiteral("Show"), ShowBoxControl::PictureShown,
                  PictureId::Stamp, 1440, 270, 855);
    makeLabel(f17, QStringLiteral("Label31"), QStringLiteral("Height"), 240, 630, 585, 255);
    makeSizeBar(f17, QStringLiteral("HScroll16"), 840, 630, 1815, 255);
    makeLabel(f17, QStringLiteral("Label30"), QStringLiteral("Width"), 240, 990, 585, 255);
    makeSizeBar(f17, QStringLiteral("HScroll15"), 840, 990, 1815, 255);

    // Photo frame.
    QGroupBox* f2 = makeFrame(QStringLiteral("Frame2"), QStringLiteral("Photo:"), 11040, 5400, 2085, 1515);
    addPictureBox(f2, QStringLiteral("Check2"), QStringLiteral("Visible"), ShowBoxControl::PictureShown,
                  PictureId::Photo, 120, 255, 900);
    addPictureBox(f2, QStringLiteral("Check3"), QStringLiteral("Border"), ShowBoxControl::PictureBorder,
                  PictureId::Photo, 1080, 255, 900);
    makeLabel(f2, QStringLiteral("Label2(0)"), QStringLiteral("Height"), 120, 480, 735, 255);
    makeSizeBar(f2, QStringLiteral("HScroll1"), 120, 720, 1815, 225);
    makeLabel(f2, QStringLiteral("Label2(1)"), QStringLiteral("Width"), 120, 960, 735, 255);
    makeSizeBar(f2, QStringLiteral("HScroll4"), 120, 1200, 1815, 225);

    // Logo and second logo.
    QGroupBox* f8 = makeFrame(QStringLiteral("Frame8"), QStringLiteral("Logo 1 dan Logo 2"), 13200, 5400, 2085, 3315);
    makeButton(f8, QStringLiteral("CmdLoadLogo"), QStringLiteral("Load"), 120, 240, 855, 315);
    addPictureBox(f8, QStringLiteral("Check5"), QStringLiteral("Show"), ShowBoxControl::PictureShown,
                  PictureId::Logo, 1080, 270, 855);
    makeLabel(f8, QStringLiteral("Label2(2)"), QStringLiteral("Height"), 120, 600, 735, 255);
    makeSizeBar(f8, QStringLiteral("HScroll3"), 120, 840, 1695, 225);
    makeLabel(f8, QStringLiteral("Label2(3)"), QStringLiteral("Width"), 120, 1080, 735, 255);
    makeSizeBar(f8, QStringLiteral("HScroll2"), 120, 1320, 1695, 225);
    auto* line = new QFrame(f8);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, 120, 1650, 1815, 30);
    makeButton(f8, QStringLiteral("Command8"), QStringLiteral("Load"), 120, 1800, 855, 315);
    addPictureBox(f8, QStringLiteral("Check6"), QStringLiteral("Show"), ShowBoxControl::PictureShown,
                  PictureId::Logo2, 1080, 1830, 855);
    makeLabel(f8, QStringLiteral("Label23"), QStringLiteral("Height"), 120, 2160, 855, 255);
    makeSizeBar(f8, QStringLiteral("HScroll11"), 120, 2400, 1695, 255);
    makeLabel(f8, QStringLiteral("Label24"), QStringLiteral("Width"), 120, 2640, 495, 255);
    makeSizeBar(f8, QStringLiteral("HScroll12"), 120, 2880, 1695, 255);

    // Signature.
    QGroupBox* f6 = makeFrame(QStringLiteral("frame6"), QStringLiteral("TTD"), 11040, 6960, 2085, 1755);
    makeButton(f6, QStringLiteral("Command5"), QStringLiteral("Load"), 240, 240, 855, 315);
    addPictureBox(f6, QStringLiteral("Check13"), QStringLiteral("Show"), ShowBoxControl::PictureShown,
                  PictureId::Signature, 1200, 270, 855);
    makeLabel(f6, QStringLiteral("Label11"), QStringLiteral("Height"), 240, 600, 855, 255);
    makeSizeBar(f6, QStringLiteral("HScroll9"), 240, 840, 1695, 255);
    makeLabel(f6, QStringLiteral("Label12"), QStringLiteral("Width"), 240, 1080, 855, 255);
    makeSizeBar(f6, QStringLiteral("HScroll10"), 240, 1320, 1695, 255);

    // Save and close.
    QGroupBox* f16 = makeFrame(QStringLiteral("Frame16"), QStringLiteral("Proses"), 11040, 8640, 4245, 975);
    QPushButton* save = makeButton(f16, QStringLiteral("Command3"), QStringLiteral("Simpan"), 480, 255, 1335, 615);
    QPushButton* close = makeButton(f16, QStringLiteral("Command2"), QStringLiteral("Tutup"), 2280, 255, 1335, 615);
    for (QPushButton* b : {save, close})
        b->setFont(trebuchet(9.75, true));
}

// ---- Access -------------------------------------------------------------------

QStringList CardDesigner::pictureButtonNames()
{
    return {QStringLiteral("CmdLoadLogo"), QStringLiteral("Command8"), QStringLiteral("CmdOpenImage"),
            QStringLiteral("Command5"),    QStringLiteral("Command11"), QStringLiteral("Command6"),
            QStringLiteral("Command7")};
}

QLineEdit* CardDesigner::lineBox(TextBoxKind kind, int i) const
{
    for (const TextBoxControl& c : boxes_)
        if (c.id.kind == kind && c.id.index == i)
            return c.line;
    return nullptr;
}

QPlainTextEdit* CardDesigner::multiLineBox(int i) const
{
    for (const TextBoxControl& c : boxes_)
        if (c.id.kind == TextBoxKind::Text2 && c.id.index == i)
            return c.multi;
    return nullptr;
}

QScrollBar* CardDesigner::sizeBar(const QString& name) const
{
    return findChild<QScrollBar*>(name);
}

// ---- Showing the layout ---------------------------------------------------------

void CardDesigner::refresh()
{
    if (!layout_)
        return;
    syncing_ = true;
    for (const TextBoxControl& c : boxes_) {
        const QString text = layout_->text(c.id);
        if (c.line) {
            if (c.line->text() != text) {
                const QSignalBlocker block(c.line);
                c.line->setText(text);
                c.line->setCursorPosition(0);
            }
        } else if (c.multi) {
            const QString shown = shownMultiLineText(text);
            if (c.multi->toPlainText() != shown) {
                const QSignalBlocker block(c.multi);
                c.multi->setPlainText(shown);
            }
        }
    }
    for (const ShowBoxControl& c : showBoxes_) {
        bool on = false;
        switch (c.kind) {
        case ShowBoxControl::LabelShown: on = layout_->label(c.label).visible; break;
        case ShowBoxControl::PictureShown: on = layout_->picture(c.picture).visible; break;
        case ShowBoxControl::PictureBorder: on = layout_->picture(c.picture).border; break;
        }
        if (c.box->isChecked() != on) {
            const QSignalBlocker block(c.box);
            c.box->setChecked(on);
        }
    }
    {
        const QSignalBlocker block(paper_);
        paper_->setCurrentIndex(paperTypes().indexOf(layout_->paperType()));
    }
    for (auto [box, text] : {std::pair<QLineEdit*, QString>(marginLeft_, layout_->marginLeft()),
                             std::pair<QLineEdit*, QString>(marginRight_, layout_->marginRight())}) {
        if (box->text() != text) {
            const QSignalBlocker block(box);
            box->setText(text);
        }
    }
    for (int which = 1; which <= 2; ++which) {
        const BarcodeBox& b = layout_->barcode(which);
        QComboBox* type = barcodeType_[which];
        QComboBox* value = barcodeValue_[which];
        const QSignalBlocker blockType(type);
        const QSignalBlocker blockValue(value);
        type->setCurrentIndex(barcodeTypes().indexOf(b.type));
        QStringList items;
        for (int i = 0; i < value->count(); ++i)
            items << value->itemText(i);
        if (items != b.valueItems) {
            value->clear();
            value->addItems(b.valueItems);
        }
        value->setCurrentIndex(b.valueIndex);
        value->setEnabled(b.valueListEnabled);
    }
    syncing_ = false;
    strip_->update();
}

// ---- Editing ----------------------------------------------------------------------

void CardDesigner::textBoxEdited(const TextBoxControl& c)
{
    if (syncing_ || !layout_)
        return;
    if (c.line) {
        layout_->setText(c.id, c.line->text());
    } else {
        const QString before = shownMultiLineText(layout_->text(c.id));
        const QString typed = c.multi->toPlainText();
        int cursor = 0;
        const QString kept = fitToLimit(before, typed, textBoxLimit(c.id), &cursor);
        if (kept != typed) {
            // The box refuses what goes beyond its limit.
            const QSignalBlocker block(c.multi);
            c.multi->setPlainText(kept);
            QTextCursor tc = c.multi->textCursor();
            tc.setPosition(cursor);
            c.multi->setTextCursor(tc);
        }
        layout_->setText(c.id, storedMultiLineText(kept));
    }
    refresh();
}

void CardDesigner::showBoxClicked(const ShowBoxControl& c, bool checked)
{
    if (syncing_ || !layout_)
        return;
    switch (c.kind) {
    case ShowBoxControl::LabelShown: layout_->setLabelShown(c.label, checked); break;
    case ShowBoxControl::PictureShown: layout_->setPictureShown(c.picture, checked); break;
    case ShowBoxControl::PictureBorder: layout_->setPictureBorder(c.picture, checked); break;
    }
    refresh();
}

void CardDesigner::marginEdited(bool left, const QString& text)
{
    if (syncing_ || !layout_)
        return;
    if (left)
        layout_->setMarginLeft(text);
    else
        layout_->setMarginRight(text);
}

void CardDesigner::choosePaper(const QString& type)
{
    if (!layout_)
        return;
    layout_->setPaperType(type);
    refresh();
}

void CardDesigner::chooseBarcodeType(int which, const QString& type)
{
    if (!layout_)
        return;
    layout_->setBarcodeType(which, type);
    refresh();
}

void CardDesigner::chooseBarcodeValue(int which, int index)
{
    if (!layout_)
        return;
    BarcodeBox& b = layout_->barcode(which);
    if (index >= 0 && index < b.valueItems.size())
        b.valueIndex = index;
    refresh();
}

void CardDesigner::reloadBarcodeValues(int which)
{
    if (!layout_)
        return;
    layout_->refillBarcodeValueList(which);
    refresh();
}

void CardDesigner::save()
{
    if (!layout_)
        return;
    SaveReport report = saveCardLayout(*layout_, hasDbConnection() ? &dbConnection() : nullptr);
    // The chosen pictures go to images/ after the layout's own stores.
    const QDir program(programFolder());
    for (const QString& path : pending_.commit()) {
        const QString failed = QDir::fromNativeSeparators(program.relativeFilePath(path));
        if (!report.failed.contains(failed))
            report.failed << failed;
    }
    msgBox(this, saveMessage(report), report.ok() ? MsgIcon::Information : MsgIcon::Exclamation,
           QStringLiteral("Simpan"));
}

// ---- Window events ------------------------------------------------------------------

bool CardDesigner::eventFilter(QObject* watched, QEvent* event)
{
    const bool margin = watched == marginLeft_ || watched == marginRight_;
    if (!margin)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            return false;
        int code = -1;
        if (ke->matches(QKeySequence::Paste)) {
            code = 22; // Ctrl+V
        } else if ((ke->modifiers() & Qt::ControlModifier) && !(ke->modifiers() & Qt::AltModifier)
                   && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z) {
            code = ke->key() - Qt::Key_A + 1; // Ctrl+letter gives its control code
        } else if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            code = 13;
        } else if (ke->key() == Qt::Key_Escape) {
            code = 27;
        } else if (ke->key() == Qt::Key_Backspace) {
            code = 8;
        } else if (!ke->text().isEmpty()) {
            code = ke->text().at(0).unicode();
        }
        if (code < 0)
            return false; // keys without a character (arrows, Delete) are not filtered
        if (marginKeyPasses(code))
            return false;
        msgBox(this, marginKeyMessage(), MsgIcon::Exclamation, marginKeyTitle());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
        // No pasting of the selection with the middle button.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return true;
    }
    return false;
}

void CardDesigner::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the designer (no cancel button), Enter presses nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CardDesigner::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The two bars stay docked: the horizontal one along the bottom edge up
    // to the vertical one, which covers the right edge.
    const ScrollBarPlaces p = placeScrollBars(size(), hScroll_->geometry(), vScroll_->geometry());
    hScroll_->setGeometry(p.horizontal);
    vScroll_->setGeometry(p.vertical);
}

void CardDesigner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            const QRect frame = frameGeometry();
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
}

void CardDesigner::releaseLayout()
{
    if (!layout_)
        return;
    strip_->setCardLayout(nullptr);
    layout_ = nullptr;
    // Closing discards the live layout and every unsaved edit; the next use
    // loads it again from the stores.
    discardSharedLayout();
}

void CardDesigner::done(int result)
{
    QDialog::done(result);
    // Pictures chosen since the last "Simpan" are not stored.
    pending_.discard();
    releaseLayout();
}

void showDesigner(QWidget* owner)
{
    CardDesigner window(owner);
    window.exec();
}

} // namespace lumadex
