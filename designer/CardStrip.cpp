/*
 * Draws the card strip and feeds mouse input to the drag. The strip gets a one-pixel frame in
 * widget pixels. Under a twips scale it then draws both backgrounds and each shown element, from
 * the last entry of cardStacking() to the first, so upper elements paint last. A press maps widget
 * pixels to twips and gives the element under the pointer, or the one already being dragged, to
 * ElementDrag. Moves write the new position into the layout and emit elementMoved, and a release
 * emits dragFinished. The barcode preview picture is cached in mutable members; setCardLayout and
 * setPreviewRenderer clear that cache.
 */
#include "designer/CardStrip.h"

#include "designer/SamplePictures.h"
#include "layout/TextMeasure.h"
#include "platform/ui/FormTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace lumadex {

namespace {

constexpr int kBorder = 1; // the strip's single fixed border, in pixels

// "\r\n" must be replaced before lone "\r", else "A\r\nB" would become "A\n\nB" (two breaks)
// instead of "A\nB".
QString displayText(const QString& caption)
{
    QString t = caption;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Text is always top-aligned; any alignment code other than AlignRight or AlignCenter draws
// left-aligned.
Qt::Alignment alignmentOf(int a)
{
    switch (a) {
    case AlignRight: return Qt::AlignRight | Qt::AlignTop;
    case AlignCenter: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

} // namespace

CardStrip::CardStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CardF"));
    // paintEvent fills the whole rectangle before drawing anything, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(stripSize());
}

void CardStrip::setCardLayout(CardLayout* layout)
{
    // Drag, mark and cached preview all refer to the previous layout's elements and texts, so they
    // are dropped with it.
    layout_ = layout;
    drag_ = ElementDrag();
    marked_ = CardElement();
    previewText_.clear();
    previewImage_ = QImage();
    update();
}

double CardStrip::pixelsPerTwip() const
{
    return lumadex::pixelsPerTwip();
}

QPointF CardStrip::toTwips(const QPointF& widgetPos) const
{
    // Twips per pixel is a whole number at the usual resolutions (15 at 96
    // dpi, 12 at 120), so whole pixels give exact twips.
    const double s = twipsPerPixel();
    // Example at 96 dpi: widget x 11 gives (11 - 1) x 15 = 150 twips; the pixel under the frame
    // maps to 0.
    return QPointF((widgetPos.x() - kBorder) * s, (widgetPos.y() - kBorder) * s);
}

QPointF CardStrip::toWidget(const QPointF& twips) const
{
    const double s = pixelsPerTwip();
    return QPointF(twips.x() * s + kBorder, twips.y() * s + kBorder);
}

QSize CardStrip::stripSize() const
{
    const double s = pixelsPerTwip();
    // The inner area is the strip's twips size rounded to whole pixels; the frame adds one pixel
    // on each side.
    return QSize(qRound(kCardStripWidth * s) + 2 * kBorder, qRound(kCardStripHeight * s) + 2 * kBorder);
}

void CardStrip::setMarked(const CardElement& e)
{
    marked_ = e;
    update();
}

CardElement CardStrip::markedElement() const
{
    // While a drag runs, the dragged element carries the mark even when setMarked chose another
    // one.
    return drag_.active() ? drag_.element() : marked_;
}

void CardStrip::setPreviewRenderer(PreviewRenderer r)
{
    renderer_ = std::move(r);
    previewText_.clear();
    previewImage_ = QImage();
    update();
}

QImage CardStrip::barcodePicture(int which) const
{
    if (!layout_)
        return QImage();
    const BarcodeBox& b = layout_->barcode(which);
    switch (b.picture) {
    case BarcodePicture::None: return QImage();
    case BarcodePicture::Code128Sample: return linearBarcodeSample();
    case BarcodePicture::QrSample: return qrSymbolSample();
    case BarcodePicture::Code128Preview: break;
    }
    // The renderer runs only when nothing is cached or the box's text differs from the cached one,
    // so repaints reuse the last drawing.
    if (renderer_ && (previewImage_.isNull() || previewText_ != b.previewText)) {
        const QImage drawn = renderer_(b.previewText);
        // A text the drawer cannot encode leaves the picture as it was.
        if (!drawn.isNull()) {
            previewImage_ = drawn;
            previewText_ = b.previewText;
        }
    }
    // With no renderer, or before its first non-null drawing, the box shows the linear sample.
    return previewImage_.isNull() ? linearBarcodeSample() : previewImage_;
}

void CardStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Shadow));
    // The frame is drawn in widget pixels, before the clip and the twips transform are set.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!layout_)
        return;

    // From here on every coordinate is in twips, clipped to the inner area so nothing paints over
    // the frame.
    p.setClipRect(inner);
    p.translate(kBorder, kBorder);
    const double s = pixelsPerTwip();
    p.scale(s, s);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Backgrounds are drawn first, so every element sits over them.
    for (const Background* bg : {&layout_->frontBackground(), &layout_->backBackground()})
        if (!bg->picture.isNull())
            p.drawImage(bg->rect(), bg->picture);

    const auto& order = cardStacking();
    // cardStacking() lists front to back, so walking it from the end paints the topmost element
    // last, matching the element elementAt() picks.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (elementShown(*layout_, *it))
            paintElement(p, *it);
}

void CardStrip::paintElement(QPainter& p, const CardElement& e) const
{
    const QRectF r = elementRect(*layout_, e);
    switch (e.kind) {
    case CardElement::Label: {
        const TextLabel& l = layout_->label(e.label);
        QFont f = cardFont(l.font);
        // One point is 20 twips: the font is laid out in twips as the
        // label's size was measured.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(l.font.size * 20.0))));
        p.setFont(f);
        p.setPen(displayColor(l.color, palette()));
        QTextOption opt(alignmentOf(l.alignment));
        // OneLine labels never wrap; the other modes wrap at word boundaries, or inside a word too
        // wide for the line.
        opt.setWrapMode(l.sizeMode == SizeMode::OneLine ? QTextOption::NoWrap
                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
        if (l.sizeMode == SizeMode::Fixed) {
            p.save();
            // Only Fixed labels are cut at their rectangle; IntersectClip keeps the strip clip as
            // well, and restore() brings back the clip without r.
            p.setClipRect(r, Qt::IntersectClip);
            p.drawText(r, displayText(l.caption), opt);
            p.restore();
        } else {
            p.drawText(r, displayText(l.caption), opt);
        }
        break;
    }
    case CardElement::Picture: {
        const PictureElement& pic = layout_->picture(e.picture);
        QImage img = pic.picture;
        // The photo element always shows the placeholder portrait, whatever picture it holds; an
        // empty logo shows the sample logo, and other empty pictures draw nothing.
        if (e.picture == PictureId::Photo)
            img = placeholderPortrait();
        else if (img.isNull() && e.picture == PictureId::Logo)
            img = sampleLogo();
        if (!img.isNull() && r.width() > 0 && r.height() > 0)
            p.drawImage(r, img);
        break;
    }
    case CardElement::Barcode: {
        const QImage img = barcodePicture(e.barcode);
        if (!img.isNull() && r.width() > 0 && r.height() > 0)
            p.drawImage(r, img);
        break;
    }
    case CardElement::None:
        // None returns early, so it never gets a border either.
        return;
    }
    if (elementBordered(*layout_, e, markedElement())) {
        // A thin single line just inside the element's rectangle.
        const double px = 1.0 / pixelsPerTwip();
        p.save();
        // Width 0 is a cosmetic pen: one device pixel wide whatever the twips scale.
        p.setPen(QPen(palette().color(QPalette::WindowText), 0));
        p.setBrush(Qt::NoBrush);
        // Taking one pixel's worth of twips off the size keeps the right and bottom lines inside
        // r; max(0) stops a zero-size element from giving a negative rectangle.
        p.drawRect(QRectF(r.left(), r.top(), std::max(0.0, r.width() - px), std::max(0.0, r.height() - px)));
        p.restore();
    }
}

void CardStrip::press(const QPointF& pos)
{
    if (!layout_)
        return;
    const QPointF t = toTwips(pos);
    // The element being dragged keeps the pointer: a second button takes
    // fresh offsets on it.
    const CardElement e = drag_.active() ? drag_.element() : elementAt(*layout_, t);
    // A press on the backgrounds or outside every element starts no drag.
    if (e.isNone())
        return;
    drag_.press(*layout_, e, t);
    update();
}

void CardStrip::mousePressEvent(QMouseEvent* event)
{
    press(event->position());
    // Accepted so the press is not passed on to the parent widget.
    event->accept();
}

void CardStrip::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no drag running, including plain hovering, are ignored.
    if (!layout_ || !drag_.active())
        return;
    if (drag_.move(*layout_, toTwips(event->position()))) {
        update();
        emit elementMoved(drag_.element());
    }
}

void CardStrip::mouseReleaseEvent(QMouseEvent*)
{
    if (!drag_.active())
        return;
    // The element is read before release() clears it, so the signal can still name it.
    const CardElement e = drag_.element();
    drag_.release();
    update();
    emit dragFinished(e);
}

void CardStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!layout_)
        return;
    const CardElement e = elementAt(*layout_, toTwips(event->position()));
    // Value labels and back texts open their dialog instead of starting a drag.
    if (hasSizeDialog(e)) {
        emit labelDoubleClicked(e.label);
        return;
    }
    // Elements without a size dialog take the second click as a press.
    press(event->position());
}

} // namespace lumadex
