#pragma once
// The camera window's picture areas: a thin-bordered box that shows a
// picture either at its own size, sizing itself to it (the still and the
// crop, in pixel coordinates), or stretched over its inner area (the live
// preview). Over the still it reports pointer moves and clicks in picture
// pixels and draws the selection outline.

#include <QColor>
#include <QFrame>
#include <QImage>

namespace lumadex {

class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Fit { Natural, Stretch };
    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    // Shows the picture; a box of natural fit sizes itself to it.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // An empty box whose inner area has that size.
    void clearTo(QSize inner);

    // The outline drawn over the picture, in picture pixels with its
    // corners inclusive; an invalid rectangle draws none.
    void setOutline(const QRect& outline, const QColor& colour);
    QRect outline() const { return outline_; }

    // A point of the box in picture pixels.
    QPoint toPicture(QPoint boxPoint) const;

signals:
    void pointerMoved(QPoint picturePoint);
    void clicked(QPoint picturePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fit fit_;
    QImage picture_;
    QRect outline_;
    QColor outlineColour_;
    bool pressed_ = false;
};

} // namespace lumadex
