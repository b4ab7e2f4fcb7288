#pragma once
// The designer's card strip: front and back of the card side by side, every
// element of the layout drawn at its twips geometry in stacking order, and
// the mouse dragging elements through ElementDrag. It paints the model; it
// keeps no copy of it.

#include "designer/DesignerCommands.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace lumadex {

class CardStrip : public QWidget {
    Q_OBJECT
public:
    explicit CardStrip(QWidget* parent = nullptr);

    // The layout shown and edited; nullptr shows an empty strip.
    void setCardLayout(CardLayout* layout);
    CardLayout* cardLayout() const { return layout_; }

    // Screen pixels per twip (1/15 at 96 dpi): the windows' one scale.
    double pixelsPerTwip() const;
    // Widget pixels <-> twips on the strip (from its top-left inner corner).
    QPointF toTwips(const QPointF& widgetPos) const;
    QPointF toWidget(const QPointF& twips) const;
    // The strip's size in widget pixels, border included.
    QSize stripSize() const;
    QSize sizeHint() const override { return stripSize(); }

    const ElementDrag& drag() const { return drag_; }
    // Marks an element with a border while its size dialog is open; None
    // takes the mark away.
    void setMarked(const CardElement& e);
    // The element drawn with the mark: the one being dragged, else the one marked.
    CardElement markedElement() const;

    // Draws the barcode 1 preview (a Code 128 drawing of a text). A null
    // image keeps the picture the box showed before. Without a renderer the
    // box shows the linear barcode sample.
    using PreviewRenderer = std::function<QImage(const QString& text)>;
    void setPreviewRenderer(PreviewRenderer r);

    // The picture a barcode box shows now (null when none).
    QImage barcodePicture(int which) const;

signals:
    // A drag moved an element, and a drag ended.
    void elementMoved(const lumadex::CardElement& e);
    void dragFinished(const lumadex::CardElement& e);
    // Double-click on a value label or a back text.
    void labelDoubleClicked(lumadex::LabelId id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintElement(QPainter& p, const CardElement& e) const;
    void press(const QPointF& pos);

    CardLayout* layout_ = nullptr;
    ElementDrag drag_;
    CardElement marked_;
    PreviewRenderer renderer_;
    mutable QString previewText_;
    mutable QImage previewImage_;
};

} // namespace lumadex
