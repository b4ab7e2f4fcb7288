/*
 * Shows one QImage in a one-pixel framed box, either at its own size (the box resizes to the
 * picture plus the frame) or stretched over the inner area with smooth scaling. Only a natural-fit
 * box tracks the mouse, so only it reports pointer moves without a button held. Moves and clicks
 * are mapped to picture pixels by subtracting the inner area's top-left. The outline is drawn only
 * in natural fit, after the painter is moved to the inner area, so it shares the picture's
 * coordinates.
 */
#include "register/camera/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumadex {

PictureBox::PictureBox(Fit fit, QWidget* parent) : QFrame(parent), fit_(fit)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true); // a box covers what lies under it
    setMouseTracking(fit == Fit::Natural);
}

void PictureBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    // A null picture leaves the size as it is; with a frame width of 1, a 320x240 picture makes
    // the box 322x242.
    if (fit_ == Fit::Natural && !picture.isNull())
        resize(picture.size() + QSize(2 * frameWidth(), 2 * frameWidth()));
    update();
}

void PictureBox::clearTo(QSize inner)
{
    picture_ = QImage();
    outline_ = QRect();
    resize(inner + QSize(2 * frameWidth(), 2 * frameWidth()));
    update();
}

void PictureBox::setOutline(const QRect& outline, const QColor& colour)
{
    outline_ = outline;
    outlineColour_ = colour;
    update();
}

QPoint PictureBox::toPicture(QPoint boxPoint) const
{
    // Only the frame offset is taken away; with frame width 1, box point (5,5) gives picture point
    // (4,4).
    return boxPoint - contentsRect().topLeft();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter p(this);
    const QRect inner = contentsRect();
    p.setClipRect(inner);
    if (fit_ == Fit::Stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(inner, picture_);
        return;
    }
    // Moving the origin to the inner area lets the picture and the outline be drawn in picture
    // pixels.
    p.translate(inner.topLeft());
    p.drawImage(0, 0, picture_);
    if (outline_.isValid()) {
        // One pixel wide along the outline's outer rows and columns.
        const QRect& o = outline_;
        // QRect's bottom and right are inclusive, so an outline at (10,20) of 5x4 paints rows 20
        // and 23 and columns 10 and 14.
        p.fillRect(QRect(o.left(), o.top(), o.width(), 1), outlineColour_);
        p.fillRect(QRect(o.left(), o.bottom(), o.width(), 1), outlineColour_);
        p.fillRect(QRect(o.left(), o.top(), 1, o.height()), outlineColour_);
        p.fillRect(QRect(o.right(), o.top(), 1, o.height()), outlineColour_);
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emit pointerMoved(toPicture(event->position().toPoint()));
    QFrame::mouseMoveEvent(event);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the flag, so a right press followed by a left release never counts
    // as a click.
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

// A click: the left button pressed and released over the box.
void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the box's own rectangle, frame included, or the press is
    // dropped without a signal.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(toPicture(event->position().toPoint()));
    QFrame::mouseReleaseEvent(event);
}

} // namespace lumadex
