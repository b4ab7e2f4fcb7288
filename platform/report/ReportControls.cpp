/*
 * Turns a section's controls into draw operations for one band. Each control's render appends
 * background, content and frame operations at its box on the page, with the band's printable area
 * as the clip. Pictures go through the ImagePool, which returns either a size-prepared copy or a
 * shared one for the document to hold. Section owns its controls in insertion order and keeps a
 * lower-case name index, which add, find and the typed lookups share. Section::render walks the
 * controls in that order, so later controls are drawn over earlier ones.
 */
#include "platform/report/ReportControls.h"

#include "platform/Logging.h"
#include "platform/report/Barcodes.h"
#include "platform/report/ImagePool.h"

#include <algorithm>
#include <cmath>

namespace lumadex::report {

namespace {

// Callers pass a default QColor for whichever of fill or line they do not set, so one helper
// builds both background fills and frames.
DrawOp rectOp(const QString& control, const QRectF& r, const QRectF& clip, const QColor& fill,
              const QColor& line, double lineWidth)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Rect;
    op.control = control;
    op.rect = r;
    op.clip = clip;
    op.fill = fill;
    op.line = line;
    op.lineWidth = lineWidth;
    return op;
}

DrawOp textOp(const QString& control, const QRectF& r, const QRectF& clip, const QString& text,
              const FontStyle& font, const QColor& color, int alignment, bool wordWrap)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.control = control;
    op.rect = r;
    op.clip = clip;
    op.text = text;
    op.font = font;
    op.color = color;
    op.alignment = alignment;
    op.wordWrap = wordWrap;
    return op;
}

} // namespace

// ---------------------------------------------------------------- Label

void Label::render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip, ImagePool&) const
{
    // A hidden control, or one with zero or negative width or height, adds nothing and raises no
    // error.
    if (!hasArea())
        return;
    const QRectF r = pageRect(origin);
    // The order is fill, then caption, then frame, so the frame lies over the text; labels always
    // use a 15-twip frame.
    if (backStyle_ == Opaque)
        out.append(rectOp(name(), r, clip, vbColor(backColor_), QColor(), 0));
    if (!caption_.isEmpty())
        out.append(textOp(name(), r, clip, caption_, font_, vbColor(foreColor_), alignment_, wordWrap_));
    if (borderStyle_ != NoBorder)
        out.append(rectOp(name(), r, clip, QColor(), vbColor(borderColor_), 15.0));
}

// ---------------------------------------------------------------- Image

void Image::render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip, ImagePool& pool) const
{
    if (!hasArea())
        return;
    const QRectF r = pageRect(origin);
    if (backStyle_ == Opaque)
        out.append(rectOp(name(), r, clip, vbColor(backColor_), QColor(), 0));
    if (!picture_.isNull()) {
        DrawOp op;
        op.kind = DrawOp::Kind::Image;
        op.control = name();
        op.rect = r;
        op.clip = clip;
        // Every mode sets both the target rectangle and the image the pool hands out for it.
        switch (sizeMode_) {
        case SizeMode::Stretch:
            op.target = r;
            op.image = pool.prepare(picture_, r.size());
            break;
        case SizeMode::Zoom: {
            // Zoom example: a 200 x 100 picture in a 1000 x 1000 box scales to 1000 x 500 and is
            // centred with a y offset of (1000 - 500) / 2 = 250.
            QSizeF s(picture_.width(), picture_.height());
            s.scale(r.size(), Qt::KeepAspectRatio);
            op.target = QRectF(r.x() + (r.width() - s.width()) / 2,
                               r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
            op.image = pool.prepare(picture_, op.target.size());
            break;
        }
        case SizeMode::Clip: {
            // Natural size from the picture's own resolution (96 dpi when unknown).
            const double dpmX = picture_.dotsPerMeterX() > 0 ? picture_.dotsPerMeterX() : 3780;
            const double dpmY = picture_.dotsPerMeterY() > 0 ? picture_.dotsPerMeterY() : 3780;
            const double w = picture_.width() / dpmX / 0.0254 * kTwipsPerInch;
            const double h = picture_.height() / dpmY / 0.0254 * kTwipsPerInch;
            // The target keeps the picture's natural size even when it is larger than the box;
            // op.rect stays the control's box.
            op.target = QRectF(r.x(), r.y(), w, h);
            // The picture is drawn unscaled here, so it is shared rather than prepared at a size.
            op.image = pool.share(picture_);
            break;
        }
        }
        // A picture with a zero dimension gives an empty target, and the operation is dropped.
        if (op.target.width() > 0 && op.target.height() > 0)
            out.append(op);
    }
    if (borderStyle_ != NoBorder)
        out.append(rectOp(name(), r, clip, QColor(), vbColor(borderColor_), borderWidth_));
}

// ---------------------------------------------------------------- Barcode

void Barcode::render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip, ImagePool&) const
{
    if (!hasArea())
        return;
    const QRectF r = pageRect(origin);
    if (backStyle_ == Opaque)
        out.append(rectOp(name(), r, clip, vbColor(backColor_), QColor(), 0));
    if (text_.isEmpty())
        return;
    // The symbol is laid out here to know whether it can be drawn and its
    // modules; the document keeps its text and lays it out again when drawn.
    QString why;
    // The bars come back in unit coordinates, as fractions of the symbol's size. An empty result
    // means the style cannot encode the text, and the reason is in why.
    const QVector<QRectF> unit = barcodeBars(style_, text_, nullptr, &why);
    if (unit.isEmpty()) // the text is not logged: it may be any field of a student
        qCWarning(lcReport) << "barcode" << name() << "of" << text_.size() << "characters not drawn:" << why;

    QRectF area = r;
    QRectF captionRect;
    if (captionPosition_ != CaptionPosition::None) {
        // The caption height is capped at half the box. Example: an 8 pt font gives 8 x 20 x 1.25
        // = 200 twips, so a 600-twip box keeps 400 for the bars.
        const double ch = std::min(r.height() / 2, font_.size * kTwipsPerPoint * 1.25);
        if (captionPosition_ == CaptionPosition::Below) {
            captionRect = QRectF(r.x(), r.bottom() - ch, r.width(), ch);
            area.setBottom(r.bottom() - ch);
        } else {
            captionRect = QRectF(r.x(), r.y(), r.width(), ch);
            area.setTop(r.y() + ch);
        }
    }
    if (!unit.isEmpty() && area.width() > 0 && area.height() > 0) {
        QRectF box = area;
        // The narrowest bar or module run is one module wide.
        double narrowest = 1.0;
        for (const QRectF& u : unit)
            narrowest = std::min(narrowest, u.width());
        // Example: a narrowest bar of 0.01 gives 100 modules; with 10 quiet modules the symbol
        // keeps 100 / 120 of the width.
        const double modules = std::round(1.0 / narrowest);
        const double quiet = quietModules_ > 0 ? modules / (modules + 2.0 * quietModules_) : 1.0;
        // QR symbols stay square: the side is the smaller of width and height, shrunk for quiet
        // modules and centred both ways.
        if (style_ == BarcodeStyle::QRCode) {
            const double side = std::min(area.width(), area.height()) * quiet;
            box = QRectF(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2,
                         side, side);
        } else if (quietModules_ > 0) {
            const double w = box.width() * quiet;
            box = QRectF(box.x() + (box.width() - w) / 2, box.y(), w, box.height());
        }
        DrawOp op;
        op.kind = DrawOp::Kind::Bars;
        op.control = name();
        op.rect = box;
        op.clip = clip;
        op.color = vbColor(foreColor_);
        op.text = text_;
        op.symbol = style_;
        out.append(op);
    }
    // The caption prints even when the text could not be encoded, so the value stays readable.
    if (!captionRect.isEmpty())
        out.append(textOp(name(), captionRect, clip, text_, font_, vbColor(foreColor_), AlignCenter, false));
}

// ---------------------------------------------------------------- Section

void Section::checkNew(const QString& name) const
{
    if (name.trimmed().isEmpty())
        throw ReportError(QStringLiteral("A control needs a name."));
    // find lower-cases the name, so "Photo" and "photo" count as duplicates.
    if (find(name))
        throw ReportError(QStringLiteral("The section %1 already has a control %2.").arg(name_, name));
}

template <typename T>
T& Section::add(const QString& name, double left, double top, double width, double height)
{
    // The check runs before anything is created, so a failing add leaves the section unchanged.
    checkNew(name);
    auto c = std::make_unique<T>(name);
    c->setGeometry(left, top, width, height);
    T& ref = *c;
    // The index holds raw pointers while controls_ owns the objects. Each control lives in its own
    // heap allocation, so the pointers stay valid as the vector grows.
    index_.insert(name.toLower(), c.get());
    controls_.push_back(std::move(c));
    return ref;
}

Label& Section::addLabel(const QString& name, double left, double top, double width, double height,
                         const QString& caption)
{
    // The label's constructor sets the caption to the name; this overrides it with the given
    // caption.
    Label& l = add<Label>(name, left, top, width, height);
    l.setCaption(caption);
    return l;
}

Image& Section::addImage(const QString& name, double left, double top, double width, double height)
{
    return add<Image>(name, left, top, width, height);
}

Barcode& Section::addBarcode(const QString& name, double left, double top, double width, double height)
{
    return add<Barcode>(name, left, top, width, height);
}

Control* Section::find(const QString& name) const
{
    return index_.value(name.toLower(), nullptr);
}

namespace {
template <typename T>
T& typed(const Section& s, const QString& name, ControlKind kind, const char* what)
{
    Control* c = s.find(name);
    if (!c)
        throw ReportError(QStringLiteral("The section %1 has no control %2.").arg(s.name(), name));
    // The kind is checked before the static_cast so the cast only ever converts to the control's
    // real class.
    if (c->kind() != kind)
        throw ReportError(QStringLiteral("The control %1 is no %2.").arg(name, QLatin1String(what)));
    return static_cast<T&>(*c);
}
} // namespace

Label& Section::label(const QString& name) const
{
    return typed<Label>(*this, name, ControlKind::Label, "label");
}

Image& Section::image(const QString& name) const
{
    return typed<Image>(*this, name, ControlKind::Image, "image");
}

Barcode& Section::barcode(const QString& name) const
{
    return typed<Barcode>(*this, name, ControlKind::Barcode, "barcode");
}

void Section::render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip, ImagePool& pool) const
{
    for (const auto& c : controls_) {
        // With an empty clip every control is rendered; otherwise a control is skipped when its
        // box does not intersect the clip.
        if (!clip.isEmpty() && !c->pageRect(origin).intersects(clip))
            continue;
        c->render(out, origin, clip, pool);
    }
}

} // namespace lumadex::report
