#pragma once
// A formatted report: pages of draw operations in twips (1440 per inch).
// A report is formatted once into a Document; the preview, the printer and
// the PDF writer only replay it, so nothing here runs a report's events.
//
// A document of many bands stays small: every band's operations are kept
// relative to the band, and an operation that several bands draw alike is
// kept once; texts are kept once however many bands show them; a picture
// that one band alone shows is kept as its file and decoded only while a
// page that shows it is drawn (see Picture); a barcode is kept as its text.

#include "platform/report/Pictures.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace lumadex::report {

template <typename T>
class Task;
class JobControl;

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
struct FontStyle {
    QString name = QStringLiteral("Arial");
    double size = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontStyle& o) const
    {
        return name == o.name && size == o.size && bold == o.bold && italic == o.italic
            && underline == o.underline;
    }
    bool operator!=(const FontStyle& o) const { return !(*this == o); }
};

enum class BarcodeStyle { Code128, QRCode };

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
    FontStyle font;
    QColor color = Qt::black;
    int alignment = AlignLeft;
    bool wordWrap = true;

    // Image: `image` drawn into `target` (which may exceed `rect` for a clipped
    // picture), clipped to `rect`. The same picture (same cacheKey) is shared
    // by every op that shows it, and a PDF stores it once.
    Picture image;
    QRectF target;

    // Bars: the symbol of `text` in the `symbol` style, filling `rect`; `bars`
    // are its dark modules (filled rectangles), twips on the page, laid out
    // when the page is read or drawn.
    BarcodeStyle symbol = BarcodeStyle::Code128;
    QVector<QRectF> bars;

    // Rect: `fill` (invalid = none) and a frame line of `line` colour
    // (invalid = none) and `lineWidth` twips drawn inside `rect`.
    QColor fill;
    QColor line;
    double lineWidth = 15.0;
};

// A page as a reader sees it: its draw operations in drawing order.
struct Page {
    QVector<DrawOp> ops;
};

// What drawing a page needs beyond the document itself: its pictures that
// are held as files, decoded, and the layout of its symbols. Made on any
// thread (Document::preparePage).
struct PageParts {
    QHash<quint32, QImage> pictures;          // by the document's picture number
    QHash<quint64, QVector<QRectF>> symbols;  // unit bars by symbol style and text number
};

// The pages of a document. Reading one (at(), first(), iterating) gives its
// operations as DrawOps; the document keeps them compactly (see Document).
// A page read so is laid out once and kept while the document lives, so
// that references to it stay valid; drawing and printing never read pages
// this way, so a print keeps none of them.
class Pages {
public:
    Pages();
    ~Pages();
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    int size() const { return int(pageStart_.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return pageStart_.empty(); }
    // Page i (0-based); at() and [] expect a valid index, value() gives an
    // empty page for any other.
    const Page& at(int i) const;
    const Page& operator[](int i) const { return at(i); }
    Page value(int i) const { return i >= 0 && i < size() ? at(i) : Page(); }
    const Page& first() const { return at(0); }
    const Page& last() const { return at(size() - 1); }

    class const_iterator {
    public:
        const_iterator(const Pages* pages, int i) : pages_(pages), i_(i) {}
        const Page& operator*() const { return pages_->at(i_); }
        const_iterator& operator++() { ++i_; return *this; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
    private:
        const Pages* pages_;
        int i_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Building, by the report engine: a new page, then its bands in order,
    // each with its operations relative to the band's `origin` on the page.
    // A picture held as a file may come with its pixels: they are kept until
    // its page is complete (the next page begins, or the building ends), so
    // that the page can be drawn at once without reading it again.
    void newPage();
    void addBand(QPointF origin, const QVector<DrawOp>& ops);
    // Ends the building (lets go of what it needed to share equal parts).
    void finish();

    // Operations and distinct pictures kept (for checks of the size).
    int distinctOps() const { return int(ops_.size()); }
    int pictureCount() const { return pictures_.size(); }

private:
    friend class Document;
    friend class PdfStream;
    struct Entry {
        quint32 op;      // in ops_
        quint32 content; // text (texts_) or picture (pictures_); kNone
    };
    struct Band {
        QPointF origin;
        quint32 first, count; // in entries_
    };
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    // Lets go of the pixels of the page just made.
    void endPage();
    // The bands of page i: [bandBegin(i), bandEnd(i)).
    quint32 bandBegin(int page) const { return pageStart_.at(size_t(page)); }
    quint32 bandEnd(int page) const;
    // An operation on the page, with its pictures and symbols from `parts`
    // when given (else a picture held as a file stays one, and the symbol is
    // laid out now, unless `layOutSymbols` is false).
    DrawOp op(const Band& band, const Entry& entry, const PageParts* parts, bool layOutSymbols) const;
    // Page i; pictures held as files stay files, and symbols are laid out
    // only when `layOutSymbols`.
    Page page(int i, bool layOutSymbols) const;
    // Page i as it is kept.
    Page stored(int i) const { return page(i, false); }
    // Calls f(band, entry) for every operation of page `page`, in order.
    template <typename F>
    void forEachOp(int page, F f) const
    {
        for (quint32 b = bandBegin(page); b < bandEnd(page); ++b) {
            const Band& band = bands_.at(b);
            for (quint32 e = band.first; e < band.first + band.count; ++e)
                f(band, entries_.at(e));
        }
    }

    std::vector<DrawOp> ops_; // relative to their band, without text, picture or bars
    std::vector<Entry> entries_;
    std::vector<Band> bands_;
    std::vector<quint32> pageStart_; // first band of every page
    QVector<QString> texts_;
    QVector<Picture> pictures_;
    int pagePictures_ = 0; // pictures_ before the page being made
    struct Index;
    std::unique_ptr<Index> index_; // while building
    struct Read;
    std::unique_ptr<Read> read_;   // pages read as DrawOps
};

class Document {
public:
    // Page size in twips as printed (width x height, already oriented).
    double pageWidth = 11906;
    double pageHeight = 16838;
    QString title = QStringLiteral("Lumadex");
    Pages pages;

    int pageCount() const { return pages.size(); }
    bool isEmpty() const { return pages.isEmpty(); }

    // Reads, decodes and scales the pictures page `index` holds as files and
    // lays out its symbols. Reads nothing but the document: safe on any
    // thread while the document lives.
    PageParts preparePage(int index) const;

    // Paints page `index` on `painter`, whose current coordinate system is in
    // device units; `pxPerTwip` scales twips to them. Paints nothing for an
    // index out of range. Without `parts` the page's parts are made first.
    void renderPage(QPainter& painter, int index, double pxPerTwip, const PageParts* parts = nullptr) const;

    // The page as a picture at `dpi` (white paper), for checks and thumbnails.
    QImage pageImage(int index, double dpi) const;

    // Writes every page into a PDF file at `path` (through a PdfStream).
    // Returns false (with the reason in *error) when the file cannot be
    // written, or when `control` was asked to stop (the file is then left
    // as it was); `control` counts the pages written.
    bool writePdf(const QString& path, QString* error = nullptr, JobControl* control = nullptr) const;

    // Number of distinct pictures (by cacheKey) the document draws.
    int distinctImages() const { return pages.pictureCount(); }
};

using DocumentPtr = std::shared_ptr<const Document>;

// The paper of the document's pages: its page size, the orientation its shape
// gives, no margins (a printer and a PDF take it alike).
QPageLayout pageLayoutFor(const Document& doc);

// Pages a print or PDF makes ready ahead of the one it draws: enough to keep
// every worker busy while the drawing goes on.
int pagesAhead();

// A long job on a document (writing a PDF, printing) followed and stopped
// from another thread: the pages it has done of how many, and whether it is
// asked to stop, which it looks at between pages.
class JobControl {
public:
    void setTotal(int pages) { total_.store(pages); }
    void pageDone() { done_.fetch_add(1); }
    int total() const { return total_.load(); }
    int done() const { return done_.load(); }
    void stop() { stop_.store(true); }
    bool stopped() const { return stop_.load(); }

private:
    std::atomic<int> total_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> stop_{false};
};

// Writes pages into a PDF file on a thread of its own as they are handed to
// it, while their pictures are decoded and their symbols laid out on the
// engine's workers a few pages ahead: the thread that hands the pages on
// (formatting them, say) need not wait for the drawing. The file at `path`
// is replaced only when finish() succeeds; a stream that goes unfinished
// leaves it as it was.
class PdfStream {
public:
    explicit PdfStream(const QString& path);
    ~PdfStream();
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    // Whether the file can be written; else errorString() says why.
    bool isOpen() const;
    QString errorString() const;

    // The PDF's page size and title: those of `doc` (the first page handed
    // on sets them too).
    void setPage(const Document& doc);
    // Hands page `index` of `doc` on. Waits while many pages wait for the
    // writer, so that only a few pages' pictures are held at a time.
    void addPage(const Document& doc, int index);
    // Writes the pages left and completes the file (a blank page when none
    // was handed on). Returns false with the reason in *error when the file
    // cannot be written; false without a reason when the control was asked
    // to stop before the file was completed (the file then stays as it was).
    bool finish(QString* error = nullptr);
    // Counts every page written into `control` (set before the first page).
    void setControl(JobControl* control);

private:
    struct Writer;
    std::unique_ptr<Writer> w_;
};

// Pages of a document made ready for drawing on the engine's workers: the
// page asked for and a window of pages before and after it, so that paging
// through a preview or writing a print finds its next pages ready, while the
// pictures of pages outside the window are let go. The page asked for goes
// before every other work of the workers. The document must outlive the
// cache; the cache waits for its work when it goes.
class PageCache {
public:
    PageCache(const Document& doc, int before, int after);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // The parts of page `index`, waited for (see Task::get: made here when
    // no worker has started them); the window moves to the page. Empty parts
    // for an index out of range.
    PageParts page(int index);
    // The parts of page `index` when they are ready, without waiting; else
    // nullptr, and the workers make them first. The window moves to the
    // page. The parts stay valid until the window moves on.
    const PageParts* ready(int index);
    // Whether the parts of page `index` are ready (the window stays).
    bool isReady(int index) const;
    // Pages held or being made (for checks).
    int pagesHeld() const { return int(pages_.size()); }

private:
    // Moves the window to page `index` and queues what it lacks; the
    // page's task.
    Task<PageParts>& moveTo(int index);

    const Document& doc_;
    int before_, after_;
    std::map<int, std::unique_ptr<Task<PageParts>>> pages_;
};

} // namespace lumadex::report
