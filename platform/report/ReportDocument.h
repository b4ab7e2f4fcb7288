#pragma once
// A formatted report: pages of draw operations in twips (1440 per inch).
// A report is formatted once into a Document; the preview, the printer and
// the PDF writer only replay it, so nothing here runs a report's events.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;
class QPrinter;

namespace lumadex::report {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerCm = 567.0;

// A stored 32-bit colour as the program keeps it: 0x00BBGGRR, or a system
// colour 0x800000nn (mapped to a fixed palette: window text black, window
// background white, button face light grey, ...). Anything else reads its low
// 24 bits as BBGGRR.
QColor vbColor(quint32 value);
// The reverse for an ordinary colour (0x00BBGGRR).
quint32 toVbColor(const QColor& c);

// Font as a label or barcode holds it; size in points.
struct FontSpec {
    QString name = QStringLiteral("Arial");
    double size = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec& o) const
    {
        return name == o.name && size == o.size && bold == o.bold && italic == o.italic
            && underline == o.underline;
    }
    bool operator!=(const FontSpec& o) const { return !(*this == o); }
};

// Text alignment codes as stored: 0 left, 1 right, 2 centre; any other value
// draws as left.
enum TextAlign { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

// One thing drawn on a page. All geometry is in twips from the page's top-left
// corner. `control` names the report control it came from, so a test (or a
// reader of the document) can find what a control printed.
struct DrawOp {
    enum class Kind { Text, Image, Bars, Rect };
    Kind kind = Kind::Rect;
    QString control;
    QRectF rect;   // the control's box on the page
    QRectF clip;   // drawing is clipped to this (the band's printable area); empty = none

    // Text: drawn in `rect`, top-aligned, wrapped at word breaks when wordWrap.
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    int alignment = AlignLeft;
    bool wordWrap = true;

    // Image: `image` drawn into `target` (which may exceed `rect` for a clipped
    // picture), clipped to `rect`. The same QImage (same cacheKey) is shared by
    // every op that shows the same picture, and a PDF stores it once.
    QImage image;
    QRectF target;

    // Bars: filled rectangles (barcode bars or QR modules), twips on the page.
    QVector<QRectF> bars;

    // Rect: `fill` (invalid = none) and a frame line of `line` colour
    // (invalid = none) and `lineWidth` twips drawn inside `rect`.
    QColor fill;
    QColor line;
    double lineWidth = 15.0;
};

struct Page {
    QVector<DrawOp> ops;
};

class Document {
public:
    // Page size in twips as printed (width x height, already oriented).
    double pageWidth = 11906;
    double pageHeight = 16838;
    QString title = QStringLiteral("Lumadex");
    QVector<Page> pages;

    int pageCount() const { return pages.size(); }
    bool isEmpty() const { return pages.isEmpty(); }

    // Paints page `index` on `painter`, whose current coordinate system is in
    // device units; `pxPerTwip` scales twips to them. Paints nothing for an
    // index out of range.
    void renderPage(QPainter& painter, int index, double pxPerTwip) const;

    // The page as a picture at `dpi` (white paper), for checks and thumbnails.
    QImage pageImage(int index, double dpi) const;

    // Writes every page into a PDF file at `path`. Returns false (with the
    // reason in *error) when the file cannot be written.
    bool writePdf(const QString& path, QString* error = nullptr) const;

    // Prints pages fromPage..toPage (1-based, inclusive; 0,0 = all) on a
    // printer whose page layout the caller may have set; sets the printer's
    // page size and orientation to the document's page first. Returns false
    // when the printer cannot be started or finished (an unreachable
    // printer, an output file that cannot be written).
    bool print(QPrinter& printer, int fromPage = 0, int toPage = 0) const;

    // The document's page size and orientation applied to a printer.
    void applyPageLayout(QPrinter& printer) const;

    // Number of distinct pictures (by cacheKey) the document draws.
    int distinctImages() const;
};

using DocumentPtr = std::shared_ptr<const Document>;

} // namespace lumadex::report
