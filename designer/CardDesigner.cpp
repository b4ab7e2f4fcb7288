#include "designer/CardDesigner.h"

#include "designer/Code128Preview.h"
#include "designer/FontDialog.h"
#include "designer/LabelSizeDialog.h"
#include "designer/SizeBars.h"
#include "layout/LabelNumbering.h"
#include "layout/LayoutWriters.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace lumadex {

namespace {

namespace cd = carddesigner;
using form::Kind;

// The look of "MS Sans Serif" 8.25, the design font of the window and its
// controls. The window's style sheet keeps a frame's font from passing to
// what it holds, so the controls in frames name the font themselves.
constexpr form::Font kFont = {"MS Sans Serif", 8.25};
constexpr form::Font kBold = {"MS Sans Serif", 8.25, true};
constexpr form::Font kNoteFont = {"Trebuchet MS", 8.25};
constexpr form::Font kProcessFont = {"Trebuchet MS", 9.75, true};
constexpr QRgb kBlue = qRgb(0, 0, 255);
// Frames are opaque: scrolled over one another, the upper one hides the lower.
constexpr unsigned kOpaque = form::Opaque;
// Captions stand in the middle of their height.
constexpr unsigned kMiddle = form::AlignMiddle;
constexpr unsigned kNone = form::NoFlags;
constexpr int kRowHeight = 285; // a row of text box and buttons
constexpr int kBoxHeight = 255; // a check box, a size bar's caption

// The design client area is 15240 x 9900 twips; it is made wide enough that
// the right-hand frames (up to 15285) stay clear of the vertical bar. The
// window is sized and scrolled by the operator.
const form::Window kWindow = {cd::Window, "Setting Card", 15285 + designerscroll::VBarDesignWidth, 9900, kFont, true};

// The frames in the order they are made; each one's controls follow it. The
// style sheet makes their titles bold.
const form::Control kFrames[] = {
    {cd::Frame1, Kind::Frame, "Card:", 0, 120, 11025, 3615, kFont, kOpaque},
    {cd::Frame14, Kind::Frame, "", 0, 3720, 6255, 670, kFont, kOpaque},
    {cd::Frame7, Kind::Frame, "Background", 6360, 3720, 4605, 700, kFont, kOpaque},
    {cd::Frame4, Kind::Frame, "Data Kartu Bagian Depan", 0, 4440, 6285, 6405, kFont, kOpaque},
    {cd::Frame11, Kind::Frame, "Data Kartu Bagian Belakang", 6360, 4440, 4660, 5205, kFont, kOpaque},
    {cd::Frame13, Kind::Frame, "Image Tambahan:", 11040, 120, 4245, 1275, kFont, kOpaque},
    {cd::Frame10, Kind::Frame, "Paper Setting", 11040, 1440, 4215, 1065, kFont, kOpaque},
    {cd::Frame15, Kind::Frame, "", 11040, 2400, 4245, 1335, kFont, kOpaque},
    // Barcode 1: its settings are never shown; its box stays on the card.
    {cd::Frame12, Kind::Frame, "", 6840, 120, 4245, 1575, kFont, kOpaque | form::Hidden},
    {cd::Frame17, Kind::Frame, "Stempel", 11040, 3720, 4245, 1635, kFont, kOpaque},
    {cd::Frame2, Kind::Frame, "Photo:", 11040, 5400, 2085, 1515, kFont, kOpaque},
    {cd::Frame8, Kind::Frame, "Logo 1 dan Logo 2", 13200, 5400, 2085, 3315, kFont, kOpaque},
    {cd::frame6, Kind::Frame, "TTD", 11040, 6960, 2085, 1755, kFont, kOpaque},
    {cd::Frame16, Kind::Frame, "Proses", 11040, 8640, 4245, 975, kFont, kOpaque},
};

// The controls that stand once in their frame. The strip takes its own fixed
// size, its border included.
const form::Control kSingles[] = {
    {cd::CardF, Kind::Custom, "", 120, 360, kCardStripWidth, kCardStripHeight, {}, kNone, cd::Frame1},
    {cd::Label7, Kind::Label, "Gunakan Label 5 sebagai Primary Key ( Nomor unik) contoh : NO. Induk/ No. anggota",
     120, 120, 6015, 495, kNoteFont, form::WordWrap, cd::Frame14, kBlue},
    {cd::Command6, Kind::Button, "Depan", 240, 255, 1335, 375, kFont, kNone, cd::Frame7},
    {cd::Command7, Kind::Button, "Belakang", 1800, 255, 1335, 375, kFont, kNone, cd::Frame7},
    {cd::CMBKertas, Kind::DropDownList, "", 120, 330, 1935, 315, kFont, kNone, cd::Frame10},
    {"", Kind::Label, "Margin", 2280, 165, 1200, 225, kBold, kMiddle, cd::Frame10, kBlue},
    {"", Kind::Label, "Left", 2280, 420, 555, 270, kFont, kMiddle, cd::Frame10},
    {cd::TextLeft, Kind::TextBox, "", 2880, 405, 735, 285, kFont, kNone, cd::Frame10},
    {"", Kind::Label, "cm", 3690, 420, 375, 270, kFont, kMiddle, cd::Frame10},
    {"", Kind::Label, "Right", 2280, 735, 555, 270, kFont, kMiddle, cd::Frame10},
    {cd::TextRight, Kind::TextBox, "", 2880, 720, 735, 285, kFont, kNone, cd::Frame10},
    {"", Kind::Label, "cm", 3690, 735, 375, 270, kFont, kMiddle, cd::Frame10},
    {"Line1", Kind::Line, "", 120, 1650, 1815, 30, {}, kNone, cd::Frame8},
    {cd::Command3, Kind::Button, "Simpan", 480, 255, 1335, 615, kProcessFont, kNone, cd::Frame16},
    {cd::Command2, Kind::Button, "Tutup", 2280, 255, 1335, 615, kProcessFont, kNone, cd::Frame16},
};

// The window's two scroll bars, docked to its bottom and right edges once it
// has a size.
const form::Control kScrollBars[] = {
    {cd::VScroll1, Kind::HScrollBar, "", 0, 0, designerscroll::HBarDesignWidth, designerscroll::HBarDesignHeight,
     kFont},
    {cd::VScroll2, Kind::VScrollBar, "", 0, 0, designerscroll::VBarDesignWidth, designerscroll::VBarDesignHeight,
     kFont},
};

// Stacking of the window's frames and bars, back to front.
const char* const kStacking[] = {cd::Frame16, cd::Frame2,  cd::Frame8,  cd::Frame4,  cd::Frame11, cd::frame6,
                                 cd::Frame7,  cd::Frame14, cd::VScroll1, cd::Frame15, cd::Frame1,  cd::Frame13,
                                 cd::Frame10, cd::Frame12, cd::Frame17, cd::VScroll2};

// The rows of card texts: a title, the text's box, its show box and its
// "Font" button. Front texts and field captions with their values stand in
// Frame4, back texts in Frame11.
struct TextRow {
    int index;
    int top;
    const char* title;
};
const TextRow kFrontRows[] = {{0, 300, "Label 1:"},  {1, 600, "Label 2:"},  {2, 920, "Label 3:"},
                              {3, 1230, "Label 4:"}, {11, 4920, "Label15"}, {12, 5230, "Label16"},
                              {13, 5550, "Label17"}, {14, 5850, "Label18"}};
const TextRow kFieldRows[] = {{0, 1680, "Label 5:"}, {1, 2000, "Label 6:"}, {2, 2300, "Label 7:"},
                              {3, 2600, "Label 8:"}, {4, 2900, "Label9:"},  {5, 3200, "Label10:"},
                              {6, 3500, "Label11"},  {7, 3800, "Label12"},  {8, 4100, "Label13"},
                              {9, 4410, "Label14"}};
const TextRow kBackRows[] = {{0, 270, "Label 1:"},  {1, 660, "Label 2:"},  {2, 1050, "Label 3:"},
                             {3, 1440, "Label 4:"}, {4, 1830, "Label 5:"}, {5, 2220, "Label 6:"},
                             {6, 2610, "Label 7:"}, {7, 3000, "Label 8:"}, {8, 3360, "Label 11"},
                             {9, 3720, "Label 12"}, {10, 4080, "Label 13"}, {11, 4440, "Label 14"}};

// A show box: name, caption, left, top and width.
struct ShowBoxPlace {
    const char* name;
    const char* caption;
    int left, top, width;
};

// The settings of a picture in its frame: the button that loads it (none for
// the photo), its show box and its border box (photo and extra picture), then
// its height and width bars.
struct PictureSettings {
    PictureId picture;
    const char* frame;
    const char* button;
    const char* buttonCaption;
    int buttonLeft, buttonTop, buttonWidth, buttonHeight;
    ShowBoxPlace show;
    ShowBoxPlace border;
    const char* heightBar;
    const char* widthBar;
};
const PictureSettings kPictures[] = {
    {PictureId::Extra, cd::Frame13, cd::CmdOpenImage, "Open", 240, 300, 975, 345, {"Check7", "Show", 240, 780, 855},
     {"Check8", "Border", 1140, 780, 975}, "HScroll5", "HScroll6"},
    {PictureId::Stamp, cd::Frame17, cd::Command11, "Load", 240, 240, 975, 315, {"Check9", "Show", 1440, 270, 855}, {},
     "HScroll16", "HScroll15"},
    {PictureId::Photo, cd::Frame2, nullptr, nullptr, 0, 0, 0, 0, {"Check2", "Visible", 120, 255, 900},
     {"Check3", "Border", 1080, 255, 900}, "HScroll1", "HScroll4"},
    {PictureId::Logo, cd::Frame8, cd::CmdLoadLogo, "Load", 120, 240, 855, 315, {"Check5", "Show", 1080, 270, 855}, {},
     "HScroll3", "HScroll2"},
    {PictureId::Logo2, cd::Frame8, cd::Command8, "Load", 120, 1800, 855, 315, {"Check6", "Show", 1080, 1830, 855},
     {}, "HScroll11", "HScroll12"},
    {PictureId::Signature, cd::frame6, cd::Command5, "Load", 240, 240, 855, 315, {"Check13", "Show", 1200, 270, 855},
     {}, "HScroll9", "HScroll10"},
};

// The settings of a barcode box: its type and value lists, the button that
// fills the value list again, then its height and width bars.
struct BarcodeSettings {
    int which;
    const char* frame;
    const char* type;
    const char* value;
    const char* reload;
    const char* heightBar;
    const char* widthBar;
};
const BarcodeSettings kBarcodes[] = {
    {2, cd::Frame15, cd::CmbBarcode2, cd::CmbNilaibarcode2, cd::Command10, "HScroll13", "HScroll14"},
    {1, cd::Frame12, cd::CmbBarcode, cd::CmbNilaiBarcode, cd::Command9, "HScroll7", "HScroll8"},
};

// Where a size bar and its caption stand in their frame (names, caption and
// frame come from sizeBars()): the caption's left, top and width, the bar's
// left, top, width and height.
struct SizeBarPlace {
    const char* bar;
    int captionLeft, captionTop, captionWidth;
    int left, top, width, height;
};
const SizeBarPlace kSizeBarPlaces[] = {
    {"HScroll1", 120, 480, 735, 120, 720, 1815, 225},    {"HScroll4", 120, 960, 735, 120, 1200, 1815, 225},
    {"HScroll3", 120, 600, 735, 120, 840, 1695, 225},    {"HScroll2", 120, 1080, 735, 120, 1320, 1695, 225},
    {"HScroll11", 120, 2160, 855, 120, 2400, 1695, 255}, {"HScroll12", 120, 2640, 495, 120, 2880, 1695, 255},
    {"HScroll5", 2280, 240, 735, 2280, 480, 1815, 225},  {"HScroll6", 2280, 720, 735, 2280, 960, 1815, 225},
    {"HScroll9", 240, 600, 855, 240, 840, 1695, 255},    {"HScroll10", 240, 1080, 855, 240, 1320, 1695, 255},
    {"HScroll16", 240, 630, 585, 840, 630, 1815, 255},   {"HScroll15", 240, 990, 585, 840, 990, 1815, 255},
    {"HScroll7", 120, 735, 735, 840, 735, 1815, 255},    {"HScroll8", 120, 1020, 735, 840, 1020, 1815, 255},
    {"HScroll13", 120, 735, 735, 840, 735, 1815, 255},   {"HScroll14", 120, 1020, 735, 840, 1020, 1815, 255},
};

bool sameName(const char* a, const char* b)
{
    return a && b && qstrcmp(a, b) == 0;
}

const char* textBoxArray(TextBoxKind kind)
{
    switch (kind) {
    case TextBoxKind::Text1: return cd::Text1;
    case TextBoxKind::Text2: return cd::Text2;
    case TextBoxKind::Text3: return cd::Text3;
    case TextBoxKind::Text4: return cd::Text4;
    }
    return cd::Text1;
}

QString textBoxName(TextBoxId id)
{
    return form::indexed(textBoxArray(id.kind), id.index);
}

// A text box of a row with its show box to the right: the box's kind, left
// and width, the show boxes' array, caption, left and width.
struct BoxColumn {
    TextBoxKind kind;
    int left, width;
    const char* show;
    const char* showCaption;
    int showLeft, showWidth;
};
const BoxColumn kFrontBox = {TextBoxKind::Text1, 720, 3615, cd::Check1, "show", 4560, 900};
const BoxColumn kCaptionBox = {TextBoxKind::Text3, 720, 1695, cd::Check11, "Show", 2400, 810};
const BoxColumn kValueBox = {TextBoxKind::Text4, 3240, 1575, cd::Check12, "Show", 4800, 705};
const BoxColumn kBackBox = {TextBoxKind::Text2, 720, 2325, cd::Check4, "show", 3120, 705};

// The "Font" buttons of a kind of row: array, left and width.
struct ButtonColumn {
    const char* array;
    int left, width;
};
const ButtonColumn kFrontButton = {cd::CmdFont, 5520, 645};
const ButtonColumn kFieldButton = {cd::Command1, 5520, 645};
const ButtonColumn kBackButton = {cd::cmd1, 3840, 675};

// One row of card texts in frame: the title, each box with its show box
// (a little lower), and the "Font" button. The key field's title is bold and
// blue, and its boxes write in blue.
void addTextRow(form::Table& t, const char* frame, const TextRow& r, std::initializer_list<BoxColumn> boxes,
                const ButtonColumn& button, const char* buttonCaption, int boxHeight, bool key)
{
    const QRgb colour = key ? kBlue : 0;
    t << form::Control{"", Kind::Label, r.title, 60, r.top, 660, kRowHeight, key ? kBold : kFont, kMiddle, frame,
                       colour};
    for (const BoxColumn& b : boxes) {
        const TextBoxId id = {b.kind, r.index};
        const Kind kind = textBoxMultiLine(id) ? Kind::MultiLineText : Kind::TextBox;
        const unsigned flags = textBoxEditable(id) ? kNone : form::Disabled;
        t << form::Control{t.keep(textBoxName(id)), kind, "", b.left, r.top, b.width, boxHeight, kFont, flags, frame,
                           colour}
          << form::Control{t.keep(form::indexed(b.show, r.index)), Kind::CheckBox, b.showCaption, b.showLeft,
                           r.top + 15, b.showWidth, kBoxHeight, kFont, kNone, frame};
    }
    t << form::Control{t.keep(form::indexed(button.array, r.index)), Kind::Button, buttonCaption, button.left, r.top,
                       button.width, kRowHeight, kFont, kNone, frame};
}

void addSizeBar(form::Table& t, const char* bar)
{
    const SizeBarInfo* item = findSizeBar(QString::fromLatin1(bar));
    const auto place = std::find_if(std::begin(kSizeBarPlaces), std::end(kSizeBarPlaces),
                                    [bar](const SizeBarPlace& p) { return sameName(p.bar, bar); });
    if (!item || place == std::end(kSizeBarPlaces))
        return;
    t << form::Control{item->label, Kind::Label, item->caption, place->captionLeft, place->captionTop,
                       place->captionWidth, kBoxHeight, kFont, kMiddle, item->frame}
      << form::Control{item->bar, Kind::HScrollBar, "", place->left, place->top, place->width, place->height, {},
                       kNone, item->frame};
}

void addShowBox(form::Table& t, const char* frame, const ShowBoxPlace& box)
{
    if (box.name)
        t << form::Control{box.name, Kind::CheckBox, box.caption, box.left, box.top, box.width, kBoxHeight, kFont,
                           kNone, frame};
}

void addPicture(form::Table& t, const PictureSettings& p)
{
    if (p.button)
        t << form::Control{p.button, Kind::Button, p.buttonCaption, p.buttonLeft, p.buttonTop, p.buttonWidth,
                           p.buttonHeight, kFont, kNone, p.frame};
    addShowBox(t, p.frame, p.show);
    addShowBox(t, p.frame, p.border);
    addSizeBar(t, p.heightBar);
    addSizeBar(t, p.widthBar);
}

void addBarcode(form::Table& t, const BarcodeSettings& b)
{
    t << form::Control{"", Kind::Label, "Jenis Barcode", 120, 150, 1575, 225, kFont, kMiddle, b.frame}
      << form::Control{b.type, Kind::DropDownList, "", 120, 375, 1575, 315, kFont, kNone, b.frame}
      << form::Control{"", Kind::Label, "Nilai Barcode", 1800, 150, 1575, 225, kFont, kMiddle, b.frame}
      << form::Control{b.value, Kind::DropDownList, "", 1800, 375, 1575, 315, kFont, kNone, b.frame}
      << form::Control{b.reload, Kind::Button, "Reload", 3450, 360, 690, 345, kFont, kNone, b.frame};
    addSizeBar(t, b.heightBar);
    addSizeBar(t, b.widthBar);
}

// The whole window: each frame followed by what stands in it, then the
// scroll bars. The order is the tab order.
form::Table designTable()
{
    form::Table t;
    for (const form::Control& frame : kFrames) {
        t << frame;
        for (const form::Control& c : kSingles)
            if (sameName(c.parent, frame.name))
                t << c;
        if (sameName(frame.name, cd::Frame4)) {
            for (const TextRow& r : kFrontRows)
                addTextRow(t, cd::Frame4, r, {kFrontBox}, kFrontButton, "Font", kRowHeight, false);
            for (const TextRow& r : kFieldRows)
                addTextRow(t, cd::Frame4, r, {kCaptionBox, kValueBox}, kFieldButton, "Font", kRowHeight,
                           r.index == 0);
        }
        if (sameName(frame.name, cd::Frame11)) {
            // The last back text has a tall box; the last four buttons say "font".
            for (const TextRow& r : kBackRows)
                addTextRow(t, cd::Frame11, r, {kBackBox}, kBackButton, r.index < 8 ? "Font" : "font",
                           r.index == 11 ? 645 : kRowHeight, false);
        }
        for (const PictureSettings& p : kPictures)
            if (sameName(p.frame, frame.name))
                addPicture(t, p);
        for (const BarcodeSettings& b : kBarcodes)
            if (sameName(b.frame, frame.name))
                addBarcode(t, b);
    }
    return t << kScrollBars;
}

} // namespace

// ---- Construction -------------------------------------------------------------

CardDesigner::CardDesigner(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // Frame titles: bold, blue; the "Proses" frame in dark blue Trebuchet.
    // Only the window's own frames: the dialogs it opens keep their look.
    // Check boxes keep the classic narrow gap between box and caption, so
    // "Show" fits the narrow columns.
    setStyleSheet(QStringLiteral(
        "#Form12 > QGroupBox QCheckBox { spacing: 3px; }"
        "#Form12 > QGroupBox { font-weight: bold; }"
        "#Form12 > QGroupBox::title { color: rgb(0, 0, 255); }"
        "#Form12 > QGroupBox#Frame16 { font-family: \"Trebuchet MS\", \"Liberation Sans\"; font-size: 9pt; }"
        "#Form12 > QGroupBox#Frame16::title { color: rgb(0, 0, 192); }"));

    layout_ = &sharedLayout();
    build();
    wireEditors();
    refresh();
}

void CardDesigner::build()
{
    form::build(this, kWindow, designTable(), [](const form::Control&, QWidget* parent) -> QWidget* {
        return new CardStrip(parent); // the one custom control
    });
    strip_ = form::find<CardStrip>(this, cd::CardF);
    strip_->setCardLayout(layout_);
    connect(strip_, &CardStrip::labelDoubleClicked, this, &CardDesigner::labelDoubleClicked);
    hScroll_ = form::find<QScrollBar>(this, cd::VScroll1);
    vScroll_ = form::find<QScrollBar>(this, cd::VScroll2);
    for (const char* name : kStacking) {
        if (QWidget* w = findChild<QWidget*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly))
            w->raise();
    }

    for (const TextRow& r : kFrontRows)
        bindTextBox({TextBoxKind::Text1, r.index});
    for (const TextRow& r : kFieldRows) {
        bindTextBox({TextBoxKind::Text3, r.index});
        bindTextBox({TextBoxKind::Text4, r.index});
    }
    for (const TextRow& r : kBackRows)
        bindTextBox({TextBoxKind::Text2, r.index});

    ShowBoxControl label;
    const auto bindLabelBoxes = [&](const auto& rows, const char* array, LabelId (*id)(int)) {
        for (const TextRow& r : rows) {
            label.label = id(r.index);
            bindShowBox(form::indexed(array, r.index), label);
        }
    };
    bindLabelBoxes(kFrontRows, cd::Check1, frontText);
    bindLabelBoxes(kFieldRows, cd::Check11, fieldCaption);
    bindLabelBoxes(kFieldRows, cd::Check12, fieldValue);
    bindLabelBoxes(kBackRows, cd::Check4, backText);
    for (const PictureSettings& p : kPictures) {
        bindShowBox(QString::fromUtf8(p.show.name), {nullptr, ShowBoxControl::PictureShown, {}, p.picture});
        if (p.border.name)
            bindShowBox(QString::fromUtf8(p.border.name), {nullptr, ShowBoxControl::PictureBorder, {}, p.picture});
    }
    bindButtons();
    bindLists();
}

void CardDesigner::bindTextBox(TextBoxId id)
{
    TextBoxControl c;
    c.id = id;
    const QString name = textBoxName(id);
    c.line = form::find<QLineEdit>(this, name);
    c.multi = form::find<QPlainTextEdit>(this, name);
    if (c.line) {
        const int limit = textBoxLimit(id);
        if (limit > 0)
            c.line->setMaxLength(limit);
    } else if (c.multi) {
        // The multi-line boxes wrap at their width and refuse what goes
        // beyond their limit as it is typed (textBoxEdited).
        c.multi->setTabChangesFocus(true);
        c.multi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        c.multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        c.multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        c.multi->document()->setDocumentMargin(1);
    } else {
        return;
    }
    boxes_.push_back(c);
    const size_t slot = boxes_.size() - 1;
    if (c.line)
        connect(c.line, &QLineEdit::textChanged, this, [this, slot] { textBoxEdited(boxes_[slot]); });
    else
        connect(c.multi, &QPlainTextEdit::textChanged, this, [this, slot] { textBoxEdited(boxes_[slot]); });
}

void CardDesigner::bindShowBox(const QString& name, const ShowBoxControl& control)
{
    ShowBoxControl c = control;
    c.box = form::find<QCheckBox>(this, name);
    if (!c.box)
        return;
    showBoxes_.push_back(c);
    const size_t slot = showBoxes_.size() - 1;
    connect(c.box, &QCheckBox::toggled, this, [this, slot](bool on) { showBoxClicked(showBoxes_[slot], on); });
}

void CardDesigner::bindButtons()
{
    const auto button = [this](const QString& name) { return form::find<QPushButton>(this, name); };
    // The "Font" buttons are hooks: the family and index of their text.
    const auto fontButtons = [&](const auto& rows, const char* array, LabelFamily family) {
        for (const TextRow& r : rows) {
            const int i = r.index;
            if (QPushButton* b = button(form::indexed(array, i)))
                connect(b, &QPushButton::clicked, this, [this, family, i] { emit fontButtonClicked(family, i); });
        }
    };
    fontButtons(kFrontRows, cd::CmdFont, LabelFamily::FrontText);
    fontButtons(kFieldRows, cd::Command1, LabelFamily::FieldCaption);
    fontButtons(kBackRows, cd::cmd1, LabelFamily::BackText);
    for (const QString& name : pictureButtonNames()) {
        if (QPushButton* b = button(name))
            connect(b, &QPushButton::clicked, this, [this, name] { emit pictureButtonClicked(name); });
    }
    connect(form::find<QPushButton>(this, cd::Command3), &QPushButton::clicked, this, &CardDesigner::save);
    connect(form::find<QPushButton>(this, cd::Command2), &QPushButton::clicked, this, &QDialog::reject);
}

void CardDesigner::bindLists()
{
    paper_ = form::find<QComboBox>(this, cd::CMBKertas);
    paper_->addItems(paperTypes());
    connect(paper_, &QComboBox::activated, this, [this](int i) { choosePaper(paper_->itemText(i)); });

    for (const BarcodeSettings& b : kBarcodes) {
        const int which = b.which;
        QComboBox* type = form::find<QComboBox>(this, b.type);
        QComboBox* value = form::find<QComboBox>(this, b.value);
        type->addItems(barcodeTypes());
        barcodeType_[which] = type;
        barcodeValue_[which] = value;
        connect(type, &QComboBox::activated, this,
                [this, which, type](int i) { chooseBarcodeType(which, type->itemText(i)); });
        connect(value, &QComboBox::activated, this, [this, which](int i) { chooseBarcodeValue(which, i); });
        connect(form::find<QPushButton>(this, b.reload), &QPushButton::clicked, this,
                [this, which] { reloadBarcodeValues(which); });
    }

    marginLeft_ = form::find<QLineEdit>(this, cd::TextLeft);
    marginRight_ = form::find<QLineEdit>(this, cd::TextRight);
    for (QLineEdit* e : {marginLeft_, marginRight_}) {
        e->installEventFilter(this);
        // Text reaches the margin boxes through the keys only.
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setAcceptDrops(false);
    }
    connect(marginLeft_, &QLineEdit::textChanged, this, [this](const QString& t) { marginEdited(true, t); });
    connect(marginRight_, &QLineEdit::textChanged, this, [this](const QString& t) { marginEdited(false, t); });
}

void CardDesigner::wireEditors()
{
    // Barcode 1's box previews the key field's caption as Code 128.
    strip_->setPreviewRenderer([](const QString& text) { return drawCode128(text, 2); });

    // The sixteen size bars; they are never set from their element's size.
    for (const SizeBarInfo& item : sizeBars()) {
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
    const int step = std::max(1, twipsToPixels(scrollStepTwips(twipsPerPixel())));
    const QSize outer = frameGeometry().size();
    hScroll_->setRange(0, twipsToPixels(horizontalScrollMaximum(pixelsToTwips(outer.width()))));
    vScroll_->setRange(0, twipsToPixels(verticalScrollMaximum(pixelsToTwips(outer.height()))));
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

// ---- Access -------------------------------------------------------------------

QStringList CardDesigner::pictureButtonNames()
{
    QStringList names;
    for (const char* name : {cd::CmdLoadLogo, cd::Command8, cd::CmdOpenImage, cd::Command5, cd::Command11,
                             cd::Command6, cd::Command7})
        names << QString::fromUtf8(name);
    return names;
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

namespace {

// Where the layout shown was not read whole, what the operator is told
// (opening, and "Simpan" refused); empty when it was.
QString unreadLayoutMessage(bool saving)
{
    const LayoutLoadReport& load = sharedLayoutLoad();
    if (load.complete())
        return QString();
    return layoutUnreadText(load) + QLatin1Char('\n')
        + (saving ? QStringLiteral("Desain tidak disimpan. ")
                  : QStringLiteral("Desain yang tampil bukan desain yang tersimpan dan tidak dapat disimpan. "))
        + QStringLiteral("Tutup Setting Card lalu buka kembali setelah database dapat dibaca.");
}

} // namespace

void CardDesigner::save()
{
    if (!layout_)
        return;
    // A layout not read whole holds defaults where the stored values are:
    // saving it would write them over the stored layout.
    const QString unread = unreadLayoutMessage(true);
    if (!unread.isEmpty()) {
        qCWarning(lcStores) << "the card layout was not saved: it was not read whole";
        msgBox(this, unread, MsgIcon::Exclamation, QStringLiteral("Simpan"));
        return;
    }
    SaveReport report = saveCardLayout(*layout_, hasDbConnection() ? &dbConnection() : nullptr);
    // The chosen pictures go to images/ after the layout's own stores, and
    // not at all when the database refused the save: they stay chosen.
    const QDir program(programFolder());
    for (const QString& path : report.refused ? pending_.paths() : pending_.commit()) {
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
        if ((ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier)) {
            // A chord with Alt types nothing (an access key, the window's
            // menu): not the box's, it goes on to the window.
            ke->ignore();
            return true;
        }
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
    if (!hScroll_ || !vScroll_)
        return;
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
        // Once the window is on screen, the operator learns that the layout
        // shown is not the stored one.
        if (!unreadLayoutMessage(false).isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const QString unread = unreadLayoutMessage(false);
                    if (!unread.isEmpty())
                        msgBox(this, unread, MsgIcon::Exclamation, windowTitle());
                },
                Qt::QueuedConnection);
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
