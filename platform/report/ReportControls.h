#pragma once
// The controls of a report band: labels, images and barcodes, as a plain
// object model. A band's event handlers set and read back their properties;
// nothing resets them between bands or between runs, so a control keeps what
// the last statement wrote into it.
//
// Geometry is in twips relative to the band's top-left corner. A control whose
// width or height is zero or negative draws nothing (and is no error).

#include "platform/report/ReportDocument.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace lumadex::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

enum class ControlKind { Label, Image, Barcode };

class ImagePool;

class Control {
public:
    Control(ControlKind kind, const QString& name) : kind_(kind), name_(name) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    QString name() const { return name_; }

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    bool visible() const { return visible_; }
    void setLeft(double v) { left_ = v; }
    void setTop(double v) { top_ = v; }
    void setWidth(double v) { width_ = v; }
    void setHeight(double v) { height_ = v; }
    void setVisible(bool v) { visible_ = v; }
    void setGeometry(double left, double top, double width, double height)
    {
        left_ = left; top_ = top; width_ = width; height_ = height;
    }

    // The control's box on the page when the band's origin is `origin`.
    // Everything a control draws stays inside this box.
    QRectF pageRect(QPointF origin) const { return QRectF(origin.x() + left_, origin.y() + top_, width_, height_); }

    // Appends what the control shows to `out`, the band's origin on the page
    // being `origin` (twips) and `clip` the band's printable area.
    virtual void render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip,
                        ImagePool& pool) const = 0;

protected:
    bool hasArea() const { return visible_ && width_ > 0 && height_ > 0; }

private:
    ControlKind kind_;
    QString name_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
};

// Back style of labels and images: 0 transparent, 1 opaque (back colour drawn).
enum BackStyle { Transparent = 0, Opaque = 1 };
// Border (frame line) style: 0 none, 1 solid.
enum BorderStyle { NoBorder = 0, SolidBorder = 1 };

class Label : public Control {
public:
    explicit Label(const QString& name) : Control(ControlKind::Label, name), caption_(name) {}

    QString caption() const { return caption_; }
    void setCaption(const QString& v) { caption_ = v; }
    // 0 left, 1 right, 2 centre; stored as given, any other value draws left.
    int alignment() const { return alignment_; }
    void setAlignment(int v) { alignment_ = v; }
    // The font, changed in place: label.font().bold = true.
    FontStyle& font() { return font_; }
    const FontStyle& font() const { return font_; }
    void setFont(const FontStyle& f) { font_ = f; }
    // Colours are stored 32-bit values (0x00BBGGRR or a system colour).
    quint32 foreColor() const { return foreColor_; }
    void setForeColor(quint32 v) { foreColor_ = v; }
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 v) { backColor_ = v; }
    int backStyle() const { return backStyle_; }
    void setBackStyle(int v) { backStyle_ = v; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v) { wordWrap_ = v; }
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int v) { borderStyle_ = v; }
    quint32 borderColor() const { return borderColor_; }
    void setBorderColor(quint32 v) { borderColor_ = v; }

    void render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip,
                ImagePool& pool) const override;

private:
    QString caption_;
    int alignment_ = AlignLeft;
    FontStyle font_;
    quint32 foreColor_ = 0x000000;
    quint32 backColor_ = 0xFFFFFF;
    int backStyle_ = Transparent;
    bool wordWrap_ = true;
    int borderStyle_ = NoBorder;
    quint32 borderColor_ = 0x000000;
};

// How a picture fits its image control: 0 clip (natural size, cut at the
// edges), 1 stretch (fills the box), 2 zoom (largest size that keeps the
// aspect ratio, centred).
enum class SizeMode { Clip = 0, Stretch = 1, Zoom = 2 };

class Image : public Control {
public:
    explicit Image(const QString& name) : Control(ControlKind::Image, name) {}

    // The picture; a null picture means none. Keep handing in the same QImage
    // for a picture that repeats (a shared background, a logo): the document
    // then shares it and a PDF stores it once. A picture that this band alone
    // shows may be handed in as its file (Picture::fromFile): the document
    // then keeps the file, not the pixels. Pictures larger than their printed
    // size at 300 dpi are scaled down when the band is printed.
    const Picture& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    void setPicture(const Picture& p) { picture_ = p; }
    void clearPicture() { picture_ = Picture(); }

    SizeMode sizeMode() const { return sizeMode_; }
    void setSizeMode(SizeMode m) { sizeMode_ = m; }
    int backStyle() const { return backStyle_; }
    void setBackStyle(int v) { backStyle_ = v; }
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 v) { backColor_ = v; }
    // Frame line: 0 none, 1 solid; colour 0x00BBGGRR (255 = red); width in twips.
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int v) { borderStyle_ = v; }
    quint32 borderColor() const { return borderColor_; }
    void setBorderColor(quint32 v) { borderColor_ = v; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double v) { borderWidth_ = v; }

    void render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip,
                ImagePool& pool) const override;

private:
    Picture picture_;
    SizeMode sizeMode_ = SizeMode::Stretch;
    int backStyle_ = Transparent;
    quint32 backColor_ = 0xFFFFFF;
    int borderStyle_ = NoBorder;
    quint32 borderColor_ = 0x000000;
    double borderWidth_ = 15.0;
};

// Where a barcode prints its text: not at all, above or below the bars.
enum class CaptionPosition { None, Above, Below };

class Barcode : public Control {
public:
    explicit Barcode(const QString& name) : Control(ControlKind::Barcode, name) {}

    // The value encoded. An empty text, or one the style cannot encode,
    // draws no symbol (and is no error).
    QString text() const { return text_; }
    void setText(const QString& v) { text_ = v; }
    BarcodeStyle style() const { return style_; }
    void setStyle(BarcodeStyle s) { style_ = s; }
    CaptionPosition captionPosition() const { return captionPosition_; }
    void setCaptionPosition(CaptionPosition p) { captionPosition_ = p; }
    // Light modules kept free around the symbol inside the control (left and
    // right of a Code 128 symbol, all round a QR symbol), so that a scanner
    // finds it on any background; 0 = none.
    int quietModules() const { return quietModules_; }
    void setQuietModules(int v) { quietModules_ = v; }
    FontStyle& font() { return font_; }
    const FontStyle& font() const { return font_; }
    void setFont(const FontStyle& f) { font_ = f; }
    quint32 foreColor() const { return foreColor_; }
    void setForeColor(quint32 v) { foreColor_ = v; }
    // Back style 1 fills the box with the back colour (white) behind the bars.
    int backStyle() const { return backStyle_; }
    void setBackStyle(int v) { backStyle_ = v; }
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 v) { backColor_ = v; }

    void render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip,
                ImagePool& pool) const override;

private:
    QString text_;
    BarcodeStyle style_ = BarcodeStyle::Code128;
    CaptionPosition captionPosition_ = CaptionPosition::None;
    int quietModules_ = 0;
    FontStyle font_{QStringLiteral("Arial"), 8.0};
    quint32 foreColor_ = 0x000000;
    int backStyle_ = Opaque;
    quint32 backColor_ = 0xFFFFFF;
};

// A section of the report (page header, detail band, page footer): a height
// and its controls in their stored order, which is also the drawing order
// (later controls lie on top).
class Section {
public:
    explicit Section(const QString& name) : name_(name) {}
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    QString name() const { return name_; }
    double height() const { return height_; }
    void setHeight(double v) { height_ = v; }

    // New page before / after the band: 0 none, 1 before, 2 after, 3 both.
    // A band never starts a page of its own when the page is still empty.
    enum NewPage { NewPageNone = 0, NewPageBefore = 1, NewPageAfter = 2, NewPageBeforeAfter = 3 };
    int newPage() const { return newPage_; }
    void setNewPage(int v) { newPage_ = v; }

    // Adding controls; the name must be new in the section (compared without
    // case), else ReportError.
    Label& addLabel(const QString& name, double left, double top, double width, double height,
                    const QString& caption);
    Image& addImage(const QString& name, double left, double top, double width, double height);
    Barcode& addBarcode(const QString& name, double left, double top, double width, double height);

    // A control by name (without regard to case); nullptr when absent.
    Control* find(const QString& name) const;
    // The same, typed; ReportError when absent or of another kind.
    Label& label(const QString& name) const;
    Image& image(const QString& name) const;
    Barcode& barcode(const QString& name) const;

    int controlCount() const { return int(controls_.size()); }
    Control& controlAt(int i) const { return *controls_.at(size_t(i)); }

    // Appends what the section shows, at `origin` on the page, to `out`. A
    // control whose box lies wholly outside `clip` (when not empty) is left
    // out: it would show nothing, yet its picture would go into the document.
    void render(QVector<DrawOp>& out, QPointF origin, const QRectF& clip, ImagePool& pool) const;

private:
    void checkNew(const QString& name) const;
    template <typename T>
    T& add(const QString& name, double left, double top, double width, double height);

    QString name_;
    double height_ = 0;
    int newPage_ = NewPageNone;
    std::vector<std::unique_ptr<Control>> controls_;
    QHash<QString, Control*> index_; // lower-case name -> control
};

} // namespace lumadex::report
