/*
 * Builds the card band's report controls from a fixed design table, puts them back to that design
 * at the start of each print, and then fills them from the card layout, the settings and one
 * student's values. The constructor adds every control and calls restoreDesign(). A print then
 * calls setContext(), layoutExtraFields() and formatLayout() once. For each card it calls
 * fillStudent(), showPhoto(), loadCardPictures() and releaseCardPictures(), and releasePrint()
 * runs at the end. The ctl functions turn field and member indices into control names. photoKey_,
 * cardsFilled_, unmade_ and ctx_ carry state from one of these calls to the next.
 */
#include "cardreport/CardBand.h"
#include "cardreport/CardReportLog.h"

#include "layout/LabelNumbering.h"
#include "platform/report/Barcodes.h"

#include <cmath>
#include <limits>

namespace lumadex {

using report::Barcode;
using report::BarcodeStyle;
using report::Image;
using report::Label;

// ---------------------------------------------------------------- names

QString cardFieldColumn(int i)
{
    // Indexed by student field: field 2 gives "nama" and field 9 gives "textdata9".
    static const char* const columns[kStudentFieldCount] = {
        "nis", "nisn", "nama", "ttl", "agama", "kelamin", "alamat", "kelas", "textdata8", "textdata9"};
    // An index outside 0..9, such as -1 or 10, gives a null QString rather than reading past the
    // table.
    return i >= 0 && i < kStudentFieldCount ? QString::fromLatin1(columns[i]) : QString();
}

namespace ctl {
QString frontTextLabel(int member)
{
    // Members 0..3 give Label1..Label4. Members 4..7 skip ahead by 15, so member 4 gives Label19
    // and member 7 gives Label22.
    return QStringLiteral("Label%1").arg(member < 4 ? member + 1 : member + 15);
}

QString captionLabel(int field)
{
    // Field 7 has its own name. Fields 0..6 add 5, so field 0 gives Label5 and field 6 gives
    // Label11.
    return field == 7 ? QStringLiteral("Label23") : QStringLiteral("Label%1").arg(field + 5);
}

QString valueLabel(int field)
{
    if (field == 6)
        return QStringLiteral("Label18");
    if (field == 7)
        return QStringLiteral("Label24");
    if (field == 8)
        return ExtraValue8;
    if (field == 9)
        return ExtraValue9;
    // The remaining fields 0..5 add 12, so field 0 gives Label12 and field 5 gives Label17.
    return QStringLiteral("Label%1").arg(field + 12);
}

QString colonLabel(int field)
{
    if (field == 8)
        return ExtraColon8;
    if (field == 9)
        return ExtraColon9;
    // Fields 0..7 add 26, so field 0 gives Label26 and field 7 gives Label33. Fields 8 and 9 use
    // the extra colons above.
    return QStringLiteral("Label%1").arg(field + 26);
}

QString backTextLabel(int member)
{
    // Member 0 gives Label1x and member 11 gives Label12x.
    return QStringLiteral("Label%1x").arg(member + 1);
}
} // namespace ctl

namespace {

// The layout's front free texts in member order.
constexpr int kFrontTextIndex[8] = {0, 1, 2, 3, 11, 12, 13, 14};

// Chooses which control the constructor adds. Qr and Code128 both become barcode controls and
// differ only in the style restoreDesign() sets.
enum class Kind { Label, Image, Qr, Code128 };

struct Design {
    Kind kind;
    const char* name;
    double left, top, width, height;
    const char* caption; // labels; nullptr = the control's own name
};

// The band's controls in their stored order (also the drawing order) with
// their stored places and sizes, as the card report is designed.
const Design kDesign[] = {
    {Kind::Image, "front", 0, 0, kDesignBackgroundWidth, kDesignBackgroundHeight, nullptr},
    {Kind::Image, "image1", 5940, 0, kDesignBackgroundWidth, kDesignBackgroundHeight, nullptr},
    {Kind::Image, "logo", 90, 360, 720, 720, nullptr},
    {Kind::Image, "ttd", 3330, 2250, 540, 540, nullptr},
    {Kind::Image, "photo", 360, 1530, 900, 1080, nullptr},
    {Kind::Label, "Label1", 270, 180, 1170, 270, nullptr},
    {Kind::Label, "Label2", 270, 450, 1170, 270, nullptr},
    {Kind::Label, "Label3", 270, 720, 1170, 270, nullptr},
    {Kind::Label, "Label4", 270, 990, 1080, 180, nullptr},
    {Kind::Label, "Label19", 4230, 1980, 900, 180, nullptr},
    {Kind::Label, "Label20", 4230, 2160, 900, 180, nullptr},
    {Kind::Label, "Label21", 4230, 2340, 900, 180, nullptr},
    {Kind::Label, "Label22", 4230, 2520, 900, 180, nullptr},
    {Kind::Label, "Label5", 1530, 180, 990, 270, nullptr},
    {Kind::Label, "Label6", 1530, 450, 990, 180, nullptr},
    {Kind::Label, "Label7", 1530, 630, 990, 180, nullptr},
    {Kind::Label, "Label8", 1530, 810, 990, 180, nullptr},
    {Kind::Label, "Label9", 1530, 990, 990, 270, nullptr},
    {Kind::Label, "Label10", 1530, 1260, 900, 180, nullptr},
    {Kind::Label, "Label11", 1530, 1440, 1080, 180, nullptr},
    {Kind::Label, "Label12", 3690, 270, 900, 270, nullptr},
    {Kind::Label, "Label13", 3690, 540, 900, 180, nullptr},
    {Kind::Label, "Label14", 3690, 720, 900, 180, nullptr},
    {Kind::Label, "Label15", 3690, 900, 900, 180, nullptr},
    {Kind::Label, "Label16", 3690, 1080, 900, 180, nullptr},
    {Kind::Label, "Label17", 3690, 1260, 900, 180, nullptr},
    {Kind::Label, "Label23", 1530, 1710, 1170, 270, nullptr},
    {Kind::Label, "Label18", 3690, 1530, 900, 180, nullptr},
    {Kind::Label, "Label24", 3780, 1800, 900, 270, nullptr},
    {Kind::Label, "Label26", 2880, 270, 810, 270, nullptr},
    {Kind::Label, "Label27", 2880, 540, 810, 180, nullptr},
    {Kind::Label, "Label28", 2880, 720, 810, 180, nullptr},
    {Kind::Label, "Label29", 2880, 900, 810, 180, nullptr},
    {Kind::Label, "Label30", 2880, 1080, 810, 180, nullptr},
    {Kind::Label, "Label31", 2880, 1260, 810, 180, nullptr},
    {Kind::Label, "Label32", 2880, 1530, 810, 180, nullptr},
    {Kind::Label, "Label33", 2880, 1800, 810, 180, nullptr},
    {Kind::Image, "Image2", 8460, 1890, 540, 540, nullptr},
    {Kind::Image, "ImageBack", 94, 1228, 473, 567, nullptr},
    {Kind::Qr, "ImageBarcode", 283, 1323, 756, 756, nullptr},
    {Kind::Code128, "Barcode1", 180, 2250, 2000, 320, nullptr},
    {Kind::Image, "logo2", 2646, 1984, 756, 567, nullptr},
    {Kind::Image, "Imageback2", 5764, 1323, 472, 567, nullptr},
    {Kind::Qr, "Imagebarcode2", 5953, 1417, 756, 756, nullptr},
    {Kind::Code128, "Barcode2", 6047, 2362, 1984, 284, nullptr},
    {Kind::Image, "Stempel", 5490, 810, 450, 630, nullptr},
    {Kind::Label, "Label10_8", 1039, 2268, 1040, 189, "Label35"},
    {Kind::Label, "Label10_9", 1039, 2457, 1040, 189, "Label36"},
    {Kind::Label, "Label37", 2362, 2268, 756, 189, nullptr},
    {Kind::Label, "Label38", 2362, 2457, 756, 283, nullptr},
    {Kind::Label, "Label9_8", 3307, 2173, 850, 284, "Label39"},
    {Kind::Label, "Label9_9", 3307, 2457, 756, 283, "Label40"},
    {Kind::Label, "Label1x", 6750, 90, 1170, 270, "Label1"},
    {Kind::Label, "Label2x", 6750, 360, 1170, 270, "Label2"},
    {Kind::Label, "Label3x", 6750, 630, 1170, 270, "Label3"},
    {Kind::Label, "Label4x", 6750, 900, 1080, 180, "Label4"},
    {Kind::Label, "Label5x", 8370, 180, 990, 270, "Label5"},
    {Kind::Label, "Label6x", 8370, 450, 990, 180, "Label6"},
    {Kind::Label, "Label7x", 8370, 630, 990, 180, "Label7"},
    {Kind::Label, "Label8x", 8370, 810, 990, 180, "Label8"},
    {Kind::Label, "Label9x", 6660, 1260, 1080, 180, "Label9"},
    {Kind::Label, "Label10x", 6750, 1440, 1170, 270, "Label10"},
    {Kind::Label, "Label11x", 6750, 1710, 1260, 270, "Label11"},
    {Kind::Label, "Label12x", 6750, 1980, 1170, 180, "Label12"},
};

// Where the queue report's stored design differs.
struct DesignPlace {
    // Matched against a Design entry by name. Only geometry is overridden; kind and caption come
    // from kDesign.
    const char* name;
    double left, top, width, height;
};
// Applied only for Variant::QueueReport, on top of kDesign.
const DesignPlace kQueueDesign[] = {
    {"logo2", 2646, 2362, 756, 567},
    {"Imageback2", 5764, 1228, 472, 567},
    {"Imagebarcode2", 5953, 1323, 756, 756},
    {"Barcode2", 5953, 2268, 1984, 283},
    {"Stempel", 5130, 810, 630, 720},
};

// The stored frame colour of the photo.
constexpr quint32 kPhotoFrameColor = 0x000000;
// The logos' frame colour when they reach below the front.
constexpr quint32 kLogoFrameColor = 255;

// Copies the five style fields of the layout's font into the report's font type. Any other field
// of the report font keeps its default.
report::FontStyle reportFont(const FontStyle& f)
{
    report::FontStyle r;
    r.name = f.name;
    r.size = f.size;
    r.bold = f.bold;
    r.italic = f.italic;
    r.underline = f.underline;
    return r;
}

// A stored Yes/No value: true only for a true value; NULL and empty are false.
bool flagOf(const QVariant& v)
{
    if (v.isNull())
        return false;
    // Text is checked by words and then by number. "Yes" and " TRUE " are true; "1" and "2.5"
    // parse as non-zero and are true; "0", "no" and any other text are false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0;
    }
    // Non-text values use QVariant's own bool conversion.
    return v.toBool();
}

// A stored number; false for NULL or a value that is no number.
bool numberOf(const QVariant& v, double& out)
{
    if (v.isNull())
        return false;
    bool ok = false;
    // Blank or whitespace-only text leaves ok false, so it counts as no number rather than as 0.
    const double d = v.toString().trimmed().isEmpty() ? 0.0 : v.toDouble(&ok);
    // Values that parse but are infinite or NaN are rejected as well, so callers never store a
    // non-finite size or place.
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// A stored colour as a 32-bit value (signed or unsigned form).
bool colorOf(const QVariant& v, quint32& out)
{
    double d;
    if (!numberOf(v, d))
        return false;
    // Rounds to the nearest whole value first, so 255.4 is taken as 255.
    d = std::nearbyint(d);
    // Accepts both the signed and the unsigned 32-bit range. Anything below INT32_MIN or above
    // UINT32_MAX is refused.
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<quint32>::max()))
        return false;
    // A negative value keeps its 32-bit pattern: -1 becomes 0xFFFFFFFF and -16777216 becomes
    // 0xFF000000.
    out = d < 0 ? quint32(qint32(d)) : quint32(d);
    return true;
}

} // namespace

// ---------------------------------------------------------------- construction

CardBand::CardBand(report::Section& detail, Variant variant)
    : detail_(detail)
    , variant_(variant)
{
    // Controls are added in table order, which is also the order they are drawn. Labels start with
    // their own name as caption; restoreDesign() then sets their real caption and look.
    for (const Design& d : kDesign) {
        const QString name = QString::fromLatin1(d.name);
        switch (d.kind) {
        case Kind::Label:
            detail_.addLabel(name, d.left, d.top, d.width, d.height, name);
            break;
        case Kind::Image:
            detail_.addImage(name, d.left, d.top, d.width, d.height);
            break;
        case Kind::Qr:
        case Kind::Code128:
            detail_.addBarcode(name, d.left, d.top, d.width, d.height);
            break;
        }
    }
    // The constructor only sets geometry. Fonts, styles, barcode kinds and the queue report's
    // places come from restoreDesign().
    restoreDesign();
}

void CardBand::restoreDesign()
{
    detail_.setHeight(kDesignBandHeight);
    detail_.setNewPage(report::Section::NewPageNone);
    // Clearing the per-print state here makes cardsFilled_ count from 1 for each print, so log
    // lines and unmadeBarcodes() cover only the current print.
    photoKey_.reset();
    cardsFilled_ = 0;
    unmade_.clear();
    for (const Design& d : kDesign) {
        const QString name = QString::fromLatin1(d.name);
        double left = d.left, top = d.top, width = d.width, height = d.height;
        if (variant_ == Variant::QueueReport) {
            // Scans the whole override list for each control. Controls not named there keep their
            // kDesign place.
            for (const DesignPlace& p : kQueueDesign)
                if (qstrcmp(p.name, d.name) == 0) {
                    left = p.left; top = p.top; width = p.width; height = p.height;
                }
        }
        // c is used without a null check. This relies on every kDesign name having been added to
        // detail_ by the constructor.
        report::Control* c = detail_.find(name);
        c->setGeometry(left, top, width, height);
        c->setVisible(true);
        switch (d.kind) {
        case Kind::Label: {
            // The cast is chosen by the table's kind, which is the same kind the constructor used
            // to add this control.
            Label& l = static_cast<Label&>(*c);
            l.setCaption(d.caption ? QString::fromLatin1(d.caption) : name);
            l.setAlignment(report::AlignLeft);
            l.setFont(report::FontStyle());
            l.setForeColor(0x000000);
            l.setBackStyle(report::Transparent);
            l.setWordWrap(true);
            l.setBorderStyle(report::NoBorder);
            break;
        }
        case Kind::Image: {
            Image& i = static_cast<Image&>(*c);
            i.clearPicture();
            i.setSizeMode(report::SizeMode::Stretch);
            i.setBorderStyle(report::NoBorder);
            i.setBorderColor(name == ctl::Photo ? kPhotoFrameColor : 0x000000);
            i.setBackColor(0xFFFFFF);
            // The barcode boxes are white fields under their symbols.
            const bool box = name == ctl::Box1 || name == ctl::Box2;
            i.setBackStyle(box ? report::Opaque : report::Transparent);
            break;
        }
        case Kind::Qr:
        case Kind::Code128: {
            Barcode& b = static_cast<Barcode&>(*c);
            b.setText(QString());
            b.setStyle(d.kind == Kind::Qr ? BarcodeStyle::QRCode : BarcodeStyle::Code128);
            b.setCaptionPosition(report::CaptionPosition::None);
            // The quiet zones a scanner needs, inside the symbol's own control.
            b.setQuietModules(d.kind == Kind::Qr ? 4 : 10);
            // Barcode 2's pair (Code2, Qr2) is set at 4 points, and in the queue report in Arial
            // Narrow. Barcode 1's pair is set at 8 points in Arial.
            const bool second = name == ctl::Code2 || name == ctl::Qr2;
            const QString face = second && variant_ == Variant::QueueReport ? QStringLiteral("Arial Narrow")
                                                                              : QStringLiteral("Arial");
            b.setFont(report::FontStyle{face, second ? 4.0 : 8.0});
            b.setForeColor(0x000000);
            b.setBackStyle(report::Opaque);
            b.setBackColor(0xFFFFFF);
            break;
        }
        }
    }
}

// ---------------------------------------------------------------- text labels

void CardBand::copyText(Label& to, const TextLabel& from, WidthRule width, bool withCaption) const
{
    to.setVisible(from.visible);
    if (withCaption)
        to.setCaption(from.caption);
    // The caller picks the rule. ToFrontEdge measures from the label's left edge to the front
    // image's right side: with the stored front width of 5220 and a layout left of 270, the width
    // is 4950. Doubled turns a layout width of 1170 into 2340.
    switch (width) {
    case WidthRule::Same:
        to.setWidth(from.width);
        break;
    case WidthRule::Doubled:
        to.setWidth(double(from.width) * 2);
        break;
    case WidthRule::ToFrontEdge:
        // From its left edge to the front background's right edge.
        to.setWidth(image(ctl::Front).width() - double(from.left));
        break;
    }
    to.setHeight(from.height);
    // Every copied text label sits kTextTopOffset lower than the layout says: a layout top of 180
    // prints at 215.
    to.setTop(double(from.top) + kTextTopOffset);
    to.setLeft(from.left);
    to.setForeColor(quint32(from.color));
    to.setFont(reportFont(from.font));
}

void CardBand::copyValue(int field) const
{
    // The value label is copied without its caption. fillStudent() later puts the student's text
    // there.
    const TextLabel& from = ctx_.layout->label(fieldValue(field));
    Label& value = label(ctl::valueLabel(field));
    Label& colon = label(ctl::colonLabel(field));
    copyText(value, from, WidthRule::Same, false);
    colon.setVisible(from.visible);
    // The colon stands just left of its value, a little higher, in its look;
    // its width, alignment and underline stay as designed.
    colon.setTop(value.top() - 8);
    // With a value at top 500 and left 3690, the colon lands at top 492 and left 3630.
    colon.setLeft(value.left() - 60);
    // Font fields are copied one by one, so the colon's own underline flag is never overwritten.
    colon.font().name = value.font().name;
    colon.font().size = value.font().size;
    colon.setForeColor(value.foreColor());
    colon.font().bold = value.font().bold;
    colon.font().italic = value.font().italic;
    colon.setHeight(value.height());
}

// Runs after the captions' visibility is set. A colon shows ":" only when its field's caption
// label is visible, and is blank otherwise.
void CardBand::colonPass() const
{
    for (int field = 0; field < kStudentFieldCount; ++field) {
        // Fields 8 and 9 look at the extra caption labels, whose visibility comes from
        // layoutExtraFields().
        const QString caption = field == 8 ? ctl::ExtraCaption8
            : field == 9                   ? ctl::ExtraCaption9
                                           : ctl::captionLabel(field);
        label(ctl::colonLabel(field)).setCaption(label(caption).visible() ? QStringLiteral(":") : QString());
    }
}

// ---------------------------------------------------------------- extra fields

bool CardBand::layoutExtraFields()
{
    const ExtraFieldsRow* row = ctx_.extraFields;
    // Returns false before changing any control when the row, the layout or the settings is
    // missing, or when the row is not available.
    if (!row || !row->available() || !ctx_.layout || !ctx_.settings)
        return false;

    // The four labels from their stored columns, each attribute in turn; the
    // first that cannot be applied ends the layout.
    static const char* const groups[4] = {"10_8", "10_9", "9_8", "9_9"};
    for (const char* g : groups) {
        const QString suffix = QString::fromLatin1(g);
        Label& l = label(QStringLiteral("Label") + suffix);
        for (LayoutAttr a : kLayoutAttrs) {
            const std::optional<QVariant> v = row->value(layoutColumn(a, suffix));
            // A column the row does not have ends the whole layout. A NULL value is still a value:
            // the flag attributes read it as false.
            if (!v)
                return false;
            double d = 0;
            quint32 color = 0;
            switch (a) {
            case LayoutAttr::Shown: l.setVisible(flagOf(*v)); break;
            case LayoutAttr::Bold: l.font().bold = flagOf(*v); break;
            case LayoutAttr::Italic: l.font().italic = flagOf(*v); break;
            case LayoutAttr::Underline: l.font().underline = flagOf(*v); break;
            case LayoutAttr::FontName:
                // Unlike the flags, a NULL font name ends the layout instead of clearing the name.
                if (v->isNull())
                    return false;
                l.font().name = v->toString();
                break;
            case LayoutAttr::Color:
                // A colour that is NULL, blank, not a number or outside 32 bits ends the layout.
                // The label keeps the colour it had.
                if (!colorOf(*v, color))
                    return false;
                l.setForeColor(color);
                break;
            case LayoutAttr::FontSize:
                if (!numberOf(*v, d))
                    return false;
                // Sizes and places are narrowed to float before being stored on the label.
                l.font().size = float(d);
                break;
            case LayoutAttr::Top:
                if (!numberOf(*v, d))
                    return false;
                l.setTop(float(d));
                break;
            case LayoutAttr::Left:
                if (!numberOf(*v, d))
                    return false;
                l.setLeft(float(d));
                break;
            }
        }
    }

    // Sizes and alignments of the two values from the settings.
    for (int field : {8, 9}) {
        const LabelNumber& n = labelNumberOf(fieldValue(field));
        Label& l = label(ctl::valueLabel(field));
        // The label's current width is handed over together with the key. Only an empty result
        // from the settings ends the layout.
        const std::optional<double> w = ctx_.settings->number(QString::fromLatin1(n.widthKey), l.width());
        if (!w)
            return false;
        l.setWidth(float(*w));
        const std::optional<double> h = ctx_.settings->number(QString::fromLatin1(n.heightKey), l.height());
        if (!h)
            return false;
        l.setHeight(float(*h));
        // The alignment comes back as a whole number and is stored as it is.
        const std::optional<int> al = ctx_.settings->wholeNumber(QString::fromLatin1(n.alignKey), l.alignment());
        if (!al)
            return false;
        l.setAlignment(*al);
    }

    // Captions and widths from the layout; each caption reaches down to the
    // back background's lower edge.
    Label& c8 = label(ctl::ExtraCaption8);
    Label& c9 = label(ctl::ExtraCaption9);
    c8.setCaption(ctx_.layout->label(fieldCaption(8)).caption);
    c9.setCaption(ctx_.layout->label(fieldCaption(9)).caption);
    // Each extra caption is 300 twips wider than the layout's caption: a layout width of 1040
    // becomes 1340.
    c8.setWidth(double(ctx_.layout->label(fieldCaption(8)).width) + 300);
    c9.setWidth(double(ctx_.layout->label(fieldCaption(9)).width) + 300);
    const double backHeight = image(ctl::Back).height();
    // With the back's stored height of 3150 and a caption top of 2268, the caption's height is
    // 882.
    c8.setHeight(backHeight - c8.top());
    c9.setHeight(backHeight - c9.top());

    // Each colon at its value's top, 60 twips to its left, shown with it.
    for (int field : {8, 9}) {
        const Label& value = label(ctl::valueLabel(field));
        Label& colon = label(ctl::colonLabel(field));
        colon.setVisible(value.visible());
        colon.font().bold = value.font().bold;
        colon.font().italic = value.font().italic;
        colon.font().underline = value.font().underline;
        colon.font().name = value.font().name;
        colon.setForeColor(value.foreColor());
        colon.font().size = value.font().size;
        // Unlike copyValue(), the extra colons are not raised 8 twips above their values.
        colon.setTop(value.top());
        colon.setLeft(value.left() - 60);
    }
    return true;
}

// ---------------------------------------------------------------- student

bool CardBand::fillStudent(const StudentValues& values)
{
    // A field that could not be read shows as empty text, not as a missing label.
    for (int field = 0; field < kStudentFieldCount; ++field)
        label(ctl::valueLabel(field)).setCaption(values.text(field));
    // The key is kept as it is, and may be std::nullopt. showPhoto() looks up the photo with it,
    // so fillStudent() must run before showPhoto() for each card.
    photoKey_ = values.fields.at(0);
    // Counted before the barcodes are tried, so the first card of a print is logged as card 1.
    ++cardsFilled_;
    UnmadeBarcode unmade;
    // Both barcodes are tried even after the first fails, so one card can list both 1 and 2.
    for (int which : {1, 2}) {
        if (const std::optional<QString> why = fillBarcode(which, values)) {
            // The value itself is not logged: it may be any field of a student.
            qCWarning(lcCardReport) << "barcode" << which << "of card" << cardsFilled_
                                    << "cannot be made, the card shows none:" << *why;
            unmade.barcodes.append(which);
        }
    }
    if (unmade.barcodes.isEmpty())
        return true;
    // Fields 0 and 2, the number and the name, identify the card in the report of failures.
    unmade.number = values.text(0);
    unmade.name = values.text(2);
    unmade_.append(unmade);
    return false;
}

std::optional<QString> CardBand::fillBarcode(int which, const StudentValues& values) const
{
    // Both controls of the pair receive the same value. showBarcode() decides which of them is
    // visible.
    Barcode& code = barcode(which == 1 ? ctl::Code1 : ctl::Code2);
    Barcode& qr = barcode(which == 1 ? ctl::Qr1 : ctl::Qr2);
    code.setText(QString());
    qr.setText(QString());
    // Without a layout both controls stay empty, and this counts as success.
    if (!ctx_.layout)
        return std::nullopt;
    // The field whose caption the barcode's value list shows; the first of
    // equal captions wins.
    const int last = which == 2 && variant_ == Variant::CardReport ? 9 : 7;
    const BarcodeBox& box = ctx_.layout->barcode(which);
    const QString chosen = box.valueText();
    for (int i = 0; i <= last; ++i) {
        if (chosen != ctx_.layout->text3(i))
            continue;
        const QString value = values.text(i);
        // The symbol the card shows is made from the value here; one that
        // cannot be made leaves the barcode empty, so that the card shows
        // no symbol rather than a wrong one.
        const bool linear = box.type == QLatin1String(kBarcodeCode128);
        const bool matrix = box.type == QLatin1String(kBarcodeQr);
        // An empty value, or a type that is neither Code 128 nor QR, is stored without a check. An
        // unknown type is hidden by showBarcode().
        if (!value.isEmpty() && (linear || matrix)) {
            QString reason;
            // An empty bar list means the symbol cannot be made. The reason is returned while both
            // controls stay cleared.
            if (report::barcodeBars(linear ? BarcodeStyle::Code128 : BarcodeStyle::QRCode, value, nullptr, &reason)
                    .isEmpty())
                return reason;
        }
        code.setText(value);
        qr.setText(value);
        return std::nullopt;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- barcodes

void CardBand::placeBarcodeBox(int which) const
{
    Image& box = image(which == 1 ? ctl::Box1 : ctl::Box2);
    Barcode& code = barcode(which == 1 ? ctl::Code1 : ctl::Code2);
    Barcode& qr = barcode(which == 1 ? ctl::Qr1 : ctl::Qr2);
    const QString wKey = QString::fromLatin1(which == 1 ? key::Barcode1Width : key::Barcode2Width);
    const QString hKey = QString::fromLatin1(which == 1 ? key::Barcode1Height : key::Barcode2Height);
    // A width or height the settings do not give leaves the box's current size. The place always
    // comes from the designer layout.
    if (const std::optional<double> w = ctx_.settings->number(wKey, box.width()))
        box.setWidth(float(*w));
    if (const std::optional<double> h = ctx_.settings->number(hKey, box.height()))
        box.setHeight(float(*h));
    const BarcodeBox& designer = ctx_.layout->barcode(which);
    box.setTop(designer.top);
    box.setLeft(designer.left);
    // The Code 128 symbol keeps 80 twips free left and right and 20 above and
    // below; the QR symbol 20 on every side.
    code.setGeometry(box.left() + 80, box.top() + 20, box.width() - 160, box.height() - 40);
    qr.setGeometry(box.left() + 20, box.top() + 20, box.width() - 40, box.height() - 40);
}

void CardBand::showBarcode(int which) const
{
    Image& box = image(which == 1 ? ctl::Box1 : ctl::Box2);
    Barcode& code = barcode(which == 1 ? ctl::Code1 : ctl::Code2);
    Barcode& qr = barcode(which == 1 ? ctl::Qr1 : ctl::Qr2);
    const QString type = ctx_.layout->barcode(which).type;
    const bool linear = type == QLatin1String(kBarcodeCode128);
    const bool matrix = type == QLatin1String(kBarcodeQr);
    // Only the control matching the type is shown. Any other type string hides the symbol and its
    // white box alike.
    code.setVisible(linear);
    qr.setVisible(matrix);
    box.setVisible(linear || matrix);
}

// ---------------------------------------------------------------- pictures

void CardBand::placePicture(Image& to, const PictureElement& from) const
{
    // Visibility and geometry only; the picture itself is read later by loadCardPictures() at this
    // size.
    to.setVisible(from.visible);
    to.setGeometry(from.left, from.top, from.width, from.height);
}

void CardBand::frameLogo(Image& logo) const
{
    // A logo that reaches below the front background gets a red frame.
    const float bottom = float(logo.top()) + float(logo.height());
    if (bottom > float(image(ctl::Front).height())) {
        logo.setBorderStyle(report::SolidBorder);
        logo.setBorderColor(kLogoFrameColor);
    } else {
        logo.setBorderStyle(report::NoBorder);
    }
}

void CardBand::frontPictures() const
{
    // Dereferenced without a check; formatLayout() calls this only after testing the layout.
    const CardLayout& l = *ctx_.layout;
    Image& logo2 = image(ctl::Logo2);
    placePicture(logo2, l.picture(PictureId::Logo2));
    frameLogo(logo2);
    Image& logo = image(ctl::Logo);
    placePicture(logo, l.picture(PictureId::Logo));
    frameLogo(logo);
    placePicture(image(ctl::Signature), l.picture(PictureId::Signature));
    placePicture(image(ctl::Stamp), l.picture(PictureId::Stamp));
    Image& front = image(ctl::Front);
    // Only the front background's place follows the layout; its size stays the stored design's.
    front.setTop(l.frontBackground().top);
    front.setLeft(l.frontBackground().left);

    Image& photo = image(ctl::Photo);
    const PictureElement& p = l.picture(PictureId::Photo);
    photo.setVisible(p.visible);
    // The frame's colour stays the one restoreDesign() set. Only whether a frame is shown comes
    // from the layout.
    photo.setBorderStyle(p.border ? report::SolidBorder : report::NoBorder);
    photo.setGeometry(p.left, p.top, p.width, p.height);
}

void CardBand::showPhoto()
{
    if (!ctx_.layout || !ctx_.settings)
        return;
    Image& photo = image(ctl::Photo);
    // The student's photo, read at the size it prints; a photo that is not
    // drawn is not read.
    const std::optional<QSizeF> box = photoBox();
    // A hidden or empty photo box, or no picture source, clears the control, so the card never
    // keeps the previous student's photo.
    if (box && ctx_.pictures)
        photo.setPicture(ctx_.pictures->photo(photoKey_, *box));
    else
        photo.clearPicture();
}

std::optional<QSizeF> CardBand::photoBox() const
{
    if (!ctx_.layout)
        return std::nullopt;
    const PictureElement& p = ctx_.layout->picture(PictureId::Photo);
    // The sizes as the photo control holds them.
    const QSizeF size(double(p.width), double(p.height));
    // A hidden box, or a width or height of 0 or less, means no photo is read.
    if (!p.visible || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return size;
}

void CardBand::backPictures() const
{
    const CardLayout& l = *ctx_.layout;
    Image& back = image(ctl::Back);
    back.setTop(l.backBackground().top);
    back.setLeft(l.backBackground().left);
    placePicture(image(ctl::Extra), l.picture(PictureId::Extra));
}

void CardBand::loadCardPictures()
{
    if (!ctx_.pictures)
        return;
    // Each read at the size its control prints it.
    PrintPictures& p = *ctx_.pictures;
    // Each picture is read at the size its control has now, so this relies on formatLayout()
    // having placed the controls first.
    const auto show = [&](const QString& control, const QString& file) {
        Image& i = image(control);
        i.setPicture(p.cardPicture(file, QSizeF(i.width(), i.height())));
    };
    show(ctl::Logo, QStringLiteral("logo.gif"));
    show(ctl::Logo2, QStringLiteral("logo2.gif"));
    show(ctl::Signature, QStringLiteral("ttd.gif"));
    show(ctl::Extra, QStringLiteral("lain.gif"));
    show(ctl::Stamp, QStringLiteral("stempel.gif"));
    show(ctl::Front, QString::fromLatin1(kFrontBackgroundFile));
    show(ctl::Back, QString::fromLatin1(kBackBackgroundFile));
}

void CardBand::releaseCardPictures()
{
    // Only these pictures are released after each band. Logo 2, the stamp, the extra picture, the
    // photo and, in the card report, the back background stay until releasePrint().
    image(ctl::Logo).clearPicture();
    image(ctl::Signature).clearPicture();
    image(ctl::Front).clearPicture();
    if (variant_ == Variant::QueueReport)
        image(ctl::Back).clearPicture();
}

void CardBand::releasePrint()
{
    // Covers every image control, including the photo and the barcode boxes.
    for (int i = 0; i < detail_.controlCount(); ++i) {
        report::Control& c = detail_.controlAt(i);
        if (c.kind() == report::ControlKind::Image)
            static_cast<Image&>(c).clearPicture();
    }
    photoKey_.reset();
    cardsFilled_ = 0;
    unmade_.clear();
    // With the context cleared, showPhoto(), formatLayout() and loadCardPictures() return early
    // until setContext() is called again.
    ctx_ = Context();
}

// ---------------------------------------------------------------- the card

void CardBand::formatLayout()
{
    if (!ctx_.layout || !ctx_.settings)
        return;
    const CardLayout& l = *ctx_.layout;
    const CardSettings& s = *ctx_.settings;

    placeBarcodeBox(1);
    placeBarcodeBox(2);
    showBarcode(1);
    showBarcode(2);

    // Alignments of the eight values come from the settings alone.
    for (int field = 0; field < 8; ++field) {
        Label& v = label(ctl::valueLabel(field));
        const QString key = QString::fromLatin1(labelNumberOf(fieldValue(field)).alignKey);
        if (const std::optional<int> a = s.wholeNumber(key, v.alignment()))
            v.setAlignment(*a);
    }

    frontPictures();

    // Front texts 1-4 reach the front's right edge in the card report and are twice the layout's
    // width in the queue report.
    const WidthRule frontWidth = variant_ == Variant::CardReport ? WidthRule::ToFrontEdge : WidthRule::Doubled;
    for (int m = 0; m < 4; ++m)
        copyText(label(ctl::frontTextLabel(m)), l.label(frontText(kFrontTextIndex[m])), frontWidth, true);
    for (int field = 0; field < 7; ++field)
        copyText(label(ctl::captionLabel(field)), l.label(fieldCaption(field)), WidthRule::Doubled, true);
    // Each copyValue() also places and styles that field's colon from its value.
    for (int field = 0; field < 7; ++field)
        copyValue(field);
    // Members 4..7 take the layout's free texts 11..14 through kFrontTextIndex and land in
    // Label19..Label22.
    for (int m = 4; m < 8; ++m)
        copyText(label(ctl::frontTextLabel(m)), l.label(frontText(kFrontTextIndex[m])), WidthRule::Doubled, true);
    copyText(label(ctl::captionLabel(7)), l.label(fieldCaption(7)), WidthRule::Doubled, true);
    copyValue(7);

    backPictures();

    // The twelve back texts keep the layout's width. Their alignment is replaced only where the
    // settings give one.
    for (int m = 0; m < 12; ++m) {
        Label& b = label(ctl::backTextLabel(m));
        copyText(b, l.label(backText(m)), WidthRule::Same, true);
        const QString key = QString::fromLatin1(labelNumberOf(backText(m)).alignKey);
        if (const std::optional<int> a = s.wholeNumber(key, b.alignment()))
            b.setAlignment(*a);
    }

    // Must come last: it reads the caption visibility that the copies above have set.
    colonPass();
}

} // namespace lumadex
