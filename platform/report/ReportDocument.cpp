/*
 * Stores a formatted report compactly and turns it back into pages that can be read, painted,
 * rasterised or streamed into a PDF. Pages is built band by band: each operation's form
 * (everything but its text, picture and bars) is shared through a hash index, while texts and
 * pictures are kept once in their own tables and referenced by number from an entry. Reading
 * rebuilds DrawOps by moving a form by its band's origin and filling in its content. PageParts
 * holds decoded file pictures and unit symbol bars made ahead, by preparePage or by PageCache on
 * the workers. PdfStream passes prepared pages to a writer thread through a bounded queue that one
 * mutex and condition variable guard.
 */
#include "platform/report/ReportDocument.h"

#include "platform/Fonts.h"
#include "platform/Logging.h"
#include "platform/WholeFile.h"
#include "platform/report/Barcodes.h"
#include "platform/report/Workers.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <cmath>

namespace lumadex::report {

QColor vbColor(quint32 value)
{
    // Only the top byte is tested and the low byte picks the palette entry; the middle bytes are
    // ignored. For example 0x80000008 gives black, and any index above 0x18 also falls to black.
    if ((value & 0xFF000000u) == 0x80000000u) {
        // System colours of a default desktop scheme.
        switch (value & 0xFFu) {
        case 0x00: return QColor(200, 200, 200);   // scroll bar
        case 0x01: return QColor(0, 78, 152);      // desktop
        case 0x02: return QColor(153, 180, 209);   // active caption
        case 0x03: return QColor(191, 205, 219);   // inactive caption
        case 0x04: return QColor(240, 240, 240);   // menu bar
        case 0x05: return QColor(255, 255, 255);   // window background
        case 0x06: return QColor(100, 100, 100);   // window frame
        case 0x07: return QColor(0, 0, 0);         // menu text
        case 0x08: return QColor(0, 0, 0);         // window text
        case 0x09: return QColor(0, 0, 0);         // caption text
        case 0x0A: return QColor(180, 180, 180);   // active border
        case 0x0B: return QColor(244, 247, 252);   // inactive border
        case 0x0C: return QColor(171, 171, 171);   // application workspace
        case 0x0D: return QColor(0, 120, 215);     // highlight
        case 0x0E: return QColor(255, 255, 255);   // highlight text
        case 0x0F: return QColor(240, 240, 240);   // button face
        case 0x10: return QColor(160, 160, 160);   // button shadow
        case 0x11: return QColor(109, 109, 109);   // grey text
        case 0x12: return QColor(0, 0, 0);         // button text
        case 0x13: return QColor(67, 78, 84);      // inactive caption text
        case 0x14: return QColor(255, 255, 255);   // button highlight
        case 0x15: return QColor(105, 105, 105);   // 3D dark shadow
        case 0x16: return QColor(227, 227, 227);   // 3D light
        case 0x17: return QColor(0, 0, 0);         // tooltip text
        case 0x18: return QColor(255, 255, 225);   // tooltip background
        default: return QColor(0, 0, 0);
        }
    }
    // The low byte is red, the next is green and the third is blue, and the top byte is dropped.
    // For example 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toVbColor(const QColor& c)
{
    // Alpha is dropped and the top byte stays zero, so vbColor reads the result back as the same
    // RGB and never as a system colour.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

namespace {

int textFlags(const DrawOp& op)
{
    // Text is always top-aligned vertically; any alignment code other than right or centre draws
    // as left.
    int flags = Qt::AlignTop;
    switch (op.alignment) {
    case AlignRight: flags |= Qt::AlignRight; break;
    case AlignCenter: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    if (op.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Fonts are built so that one point is 20 units of the painter's twips
// coordinates, whatever the device's resolution.
class FontCache {
public:
    // A device reporting no resolution is treated as 96 dpi.
    explicit FontCache(double deviceDpi) : dpi_(deviceDpi > 0 ? deviceDpi : 96.0) {}
    const QFont& font(const FontStyle& f)
    {
        // Only the last style is remembered, so runs of text in one style reuse a single QFont
        // while alternating styles rebuild it each time.
        if (has_ && f == last_)
            return lastFont_;
        QFont q = compatibleFont(f.name);
        // A zero or negative size is drawn as one point.
        const double size = f.size > 0 ? f.size : 1.0;
        // The painter is scaled by pxPerTwip, so the size is chosen to span size*20 twips after
        // scaling. For example, 10 pt at 96 dpi gives 150, which is 150*96/72 = 200 device units
        // before scaling, and 200 twips.
        q.setPointSizeF(size * kTwipsPerInch / dpi_);
        q.setBold(f.bold);
        q.setItalic(f.italic);
        q.setUnderline(f.underline);
        // Without hinting, glyph metrics follow the size given here rather than snapping to device
        // pixels at the unscaled size.
        q.setHintingPreference(QFont::PreferNoHinting);
        last_ = f;
        lastFont_ = q;
        has_ = true;
        return lastFont_;
    }
private:
    double dpi_;
    bool has_ = false;
    FontStyle last_;
    QFont lastFont_;
};

} // namespace

QPageLayout pageLayoutFor(const Document& doc)
{
    // A zero or negative dimension falls back to the Document defaults.
    const double w = doc.pageWidth > 0 ? doc.pageWidth : 11906;
    const double h = doc.pageHeight > 0 ? doc.pageHeight : 16838;
    const bool landscape = w > h;
    // The paper size is always given upright, and the orientation comes from the shape. For
    // example, 16838 x 11906 twips becomes an 11906/1440 x 16838/1440 inch page in landscape.
    const QSizeF portrait(std::min(w, h) / kTwipsPerInch, std::max(w, h) / kTwipsPerInch);
    QPageLayout layout(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    // Full-page mode puts the drawing origin at the paper's corner rather than inside a printable
    // area.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

namespace {

// Draws operations on a painter in twips, `pxPerTwip` scaling them to its
// device units. A picture held as a file is read when it is drawn; the bars
// of a symbol are drawn as they are laid out in the operation.
class OpPainter {
public:
    // The constructor saves the painter state and the destructor restores it, so the scale, hints
    // and clips set while drawing are gone once this object is.
    OpPainter(QPainter& painter, double pxPerTwip)
        : p_(painter), fonts_(painter.device() ? painter.device()->logicalDpiY() : 96.0)
    {
        p_.save();
        p_.scale(pxPerTwip, pxPerTwip);
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~OpPainter() { p_.restore(); }
    OpPainter(const OpPainter&) = delete;
    OpPainter& operator=(const OpPainter&) = delete;

    void draw(const DrawOp& op)
    {
        // The clip is changed only when it differs from the previous operation's clip. The second
        // test covers clipping that is on or off against the clip's emptiness.
        if (op.clip != currentClip_ || clipping_ != !op.clip.isEmpty()) {
            if (op.clip.isEmpty()) {
                p_.setClipping(false);
                clipping_ = false;
            } else {
                p_.setClipRect(op.clip);
                clipping_ = true;
            }
            currentClip_ = op.clip;
        }
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            // Empty text and a box with no width or height draw nothing.
            if (op.text.isEmpty() || op.rect.width() <= 0 || op.rect.height() <= 0)
                break;
            p_.setFont(fonts_.font(op.font));
            p_.setPen(op.color);
            p_.drawText(op.rect, textFlags(op), op.text);
            break;
        }
        case DrawOp::Kind::Image: {
            // A picture still held as a file is read here, once for every operation that draws it.
            const QImage image = op.image.image();
            if (image.isNull() || op.target.width() <= 0 || op.target.height() <= 0)
                break;
            // One-bit images are scaled without smoothing so their edges stay hard.
            const bool bilevel = image.depth() == 1;
            p_.setRenderHint(QPainter::SmoothPixmapTransform, !bilevel);
            // A target larger than the box is clipped to the box, intersected with the band clip
            // when one is active. The save and restore bring back the band clip, so currentClip_
            // still matches the painter.
            const bool needsClip = !op.rect.contains(op.target);
            if (needsClip) {
                p_.save();
                p_.setClipRect(op.rect, clipping_ ? Qt::IntersectClip : Qt::ReplaceClip);
            }
            p_.drawImage(op.target, image);
            if (needsClip)
                p_.restore();
            break;
        }
        case DrawOp::Kind::Bars: {
            if (op.bars.isEmpty())
                break;
            // With no pen, each bar fills exactly its rectangle and is not widened by an outline.
            p_.setPen(Qt::NoPen);
            p_.setBrush(op.color);
            p_.drawRects(op.bars.constData(), int(op.bars.size()));
            p_.setBrush(Qt::NoBrush);
            break;
        }
        case DrawOp::Kind::Rect: {
            if (op.rect.width() <= 0 || op.rect.height() <= 0)
                break;
            if (op.fill.isValid())
                p_.fillRect(op.rect, op.fill);
            if (op.line.isValid() && op.lineWidth > 0) {
                // The line width is capped at half the box. For example, a 15-twip line on a 20 x
                // 10 box becomes 5. The stroke is centred on a rectangle inset by w/2, so the
                // whole stroke stays inside the box.
                const double w = std::min({op.lineWidth, op.rect.width() / 2, op.rect.height() / 2});
                QPen pen(op.line, w);
                pen.setJoinStyle(Qt::MiterJoin);
                p_.setPen(pen);
                p_.setBrush(Qt::NoBrush);
                p_.drawRect(op.rect.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
            break;
        }
        }
    }

private:
    QPainter& p_;
    FontCache fonts_;
    QRectF currentClip_;
    bool clipping_ = false;
};

} // namespace


// ---------------------------------------------------------------- Pages

namespace {

// An operation's form: everything but its text, picture and bars.
size_t formHash(const DrawOp& op)
{
    // This hashes the same fields that sameForm compares, so forms that compare equal always fall
    // into the same bucket; the two must change together.
    const auto rect = [](size_t seed, const QRectF& r) {
        return qHashMulti(seed, r.x(), r.y(), r.width(), r.height());
    };
    size_t h = qHashMulti(0, int(op.kind), op.control, op.font.name, op.font.size, op.font.bold, op.font.italic,
                          op.font.underline, op.color.rgba(), op.alignment, op.wordWrap);
    h = rect(rect(rect(h, op.rect), op.clip), op.target);
    return qHashMulti(h, int(op.symbol), op.fill.isValid(), op.fill.rgba(), op.line.isValid(), op.line.rgba(),
                      op.lineWidth);
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    // Coordinates are compared exactly, matching the exact values the hash is built from.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool sameForm(const DrawOp& a, const DrawOp& b)
{
    return a.kind == b.kind && a.control == b.control && sameRect(a.rect, b.rect) && sameRect(a.clip, b.clip)
        && a.font == b.font && a.color == b.color && a.alignment == b.alignment && a.wordWrap == b.wordWrap
        && sameRect(a.target, b.target) && a.symbol == b.symbol && a.fill == b.fill && a.line == b.line
        && a.lineWidth == b.lineWidth;
}

// A symbol's unit bars placed into its box on the page.
QVector<QRectF> placeBars(const QVector<QRectF>& unit, const QRectF& box)
{
    // Unit bars are fractions of the box. For example, a unit bar (0.1, 0, 0.05, 1) in a 2000 x
    // 500 box at (1000, 2000) becomes (1200, 2000, 100, 500).
    QVector<QRectF> bars;
    bars.reserve(unit.size());
    for (const QRectF& u : unit)
        bars.append(QRectF(box.x() + u.x() * box.width(), box.y() + u.y() * box.height(), u.width() * box.width(),
                           u.height() * box.height()));
    return bars;
}

quint64 symbolKey(BarcodeStyle style, quint32 text)
{
    // The style goes in the high 32 bits and the text number in the low bits, so one text shown in
    // two styles gets two keys.
    return (quint64(style) << 32) | text;
}

} // namespace

struct Pages::Index {
    // A bucket may hold several forms whose hashes collide; addBand tells them apart with
    // sameForm.
    QHash<size_t, std::vector<quint32>> ops; // by formHash
    QHash<QString, quint32> texts;
    QHash<qint64, quint32> pictures;         // by cacheKey
};

struct Pages::Read {
    std::mutex mutex;
    // Each page is held by a unique_ptr, so references returned by at() stay valid for the life of
    // the Pages.
    std::map<int, std::unique_ptr<Page>> pages;
};

Pages::Pages() : read_(std::make_unique<Read>()) {}
Pages::~Pages() = default;

const Page& Pages::at(int i) const
{
    std::lock_guard<std::mutex> lock(read_->mutex);
    // Readers are serialised by the mutex. The first read of a page builds it with its symbols
    // laid out, and later reads return the same object.
    std::unique_ptr<Page>& p = read_->pages[i];
    if (!p)
        p = std::make_unique<Page>(page(i, true));
    return *p;
}

quint32 Pages::bandEnd(int page) const
{
    // The last page's bands run to the end of bands_.
    return size_t(page) + 1 < pageStart_.size() ? pageStart_.at(size_t(page) + 1) : quint32(bands_.size());
}

void Pages::newPage()
{
    // The previous page is ended first, so its file pictures drop their pixels before the new
    // page's pictures are counted.
    endPage();
    pageStart_.push_back(quint32(bands_.size()));
}

void Pages::endPage()
{
    // Pictures held as files keep their pixels only while their page is made.
    for (int i = pagePictures_; i < pictures_.size(); ++i)
        pictures_[i] = pictures_.at(i).withoutPixels();
    // This marks where the next page's pictures begin in pictures_.
    pagePictures_ = pictures_.size();
}

void Pages::addBand(QPointF origin, const QVector<DrawOp>& ops)
{
    // The index is created on the first band.
    if (!index_)
        index_ = std::make_unique<Index>();
    // A band added before any newPage opens the first page.
    if (pageStart_.empty())
        newPage();
    Index& ix = *index_;
    // Texts are shared across the whole document, not per page: an equal string always gets the
    // number it got first.
    const auto text = [&](const QString& t) {
        auto it = ix.texts.constFind(t);
        if (it != ix.texts.constEnd())
            return it.value();
        const quint32 n = quint32(texts_.size());
        texts_.append(t);
        ix.texts.insert(t, n);
        return n;
    };
    // Pictures are shared by cacheKey, so a picture shown by many bands is stored once.
    const auto picture = [&](const Picture& p) {
        auto it = ix.pictures.constFind(p.cacheKey());
        if (it != ix.pictures.constEnd())
            return it.value();
        const quint32 n = quint32(pictures_.size());
        pictures_.append(p);
        ix.pictures.insert(p.cacheKey(), n);
        return n;
    };

    const quint32 first = quint32(entries_.size());
    // The operation is taken by value so its content can be stripped before hashing. Operations
    // that differ only in text or picture then share one form.
    for (DrawOp op : ops) {
        quint32 content = kNone;
        switch (op.kind) {
        case DrawOp::Kind::Text:
            content = text(op.text);
            op.text.clear();
            break;
        case DrawOp::Kind::Image:
            content = picture(op.image);
            op.image = Picture();
            break;
        case DrawOp::Kind::Bars:
            // A symbol is kept as its text number; its bars are laid out again whenever it is read
            // or drawn.
            content = text(op.text);
            op.text.clear();
            op.bars.clear();
            break;
        case DrawOp::Kind::Rect:
            break;
        }
        // Each candidate in the bucket is compared in full, because a matching hash alone does not
        // prove equal forms.
        std::vector<quint32>& same = ix.ops[formHash(op)];
        quint32 form = kNone;
        for (quint32 candidate : same)
            if (sameForm(ops_.at(candidate), op)) {
                form = candidate;
                break;
            }
        if (form == kNone) {
            form = quint32(ops_.size());
            ops_.push_back(op);
            same.push_back(form);
        }
        entries_.push_back({form, content});
    }
    // The band records its range in entries_, which starts where entries_ ended before this call.
    bands_.push_back({origin, first, quint32(entries_.size()) - first});
}

void Pages::finish()
{
    // The last page is ended too, so no picture keeps its pixels once building is over.
    endPage();
    index_.reset();
    entries_.shrink_to_fit();
    bands_.shrink_to_fit();
    pageStart_.shrink_to_fit();
    texts_.squeeze();
    pictures_.squeeze();
}

DrawOp Pages::op(const Band& band, const Entry& entry, const PageParts* parts, bool layOutSymbols) const
{
    // The stored form is relative to its band, so its rectangles are moved by the band's origin.
    DrawOp op = ops_.at(entry.op);
    const QPointF o = band.origin;
    op.rect.translate(o);
    if (!op.clip.isNull())
        op.clip.translate(o);
    if (!op.target.isNull())
        op.target.translate(o);
    switch (op.kind) {
    case DrawOp::Kind::Text:
        op.text = texts_.at(entry.content);
        break;
    case DrawOp::Kind::Image: {
        const Picture& p = pictures_.at(entry.content);
        op.image = p;
        // A file picture is swapped for its decoded image from parts when it is there; otherwise
        // it stays a file and is read when drawn.
        if (parts && p.isFile()) {
            auto it = parts->pictures.constFind(entry.content);
            if (it != parts->pictures.constEnd())
                op.image = it.value();
        }
        break;
    }
    case DrawOp::Kind::Bars: {
        op.text = texts_.at(entry.content);
        if (!layOutSymbols)
            break;
        // The default iterator is never dereferenced, because the test on parts comes first in
        // both places.
        auto it = parts ? parts->symbols.constFind(symbolKey(op.symbol, entry.content))
                        : QHash<quint64, QVector<QRectF>>::const_iterator();
        // Unit bars prepared in parts are used when present; otherwise they are computed here from
        // the text.
        op.bars = placeBars(parts && it != parts->symbols.constEnd() ? it.value() : barcodeBars(op.symbol, op.text),
                            op.rect);
        break;
    }
    case DrawOp::Kind::Rect:
        break;
    }
    return op;
}

Page Pages::page(int i, bool layOutSymbols) const
{
    Page page;
    // An index out of range gives an empty page.
    if (i >= 0 && i < size())
        forEachOp(i, [&](const Band& band, const Entry& entry) {
            page.ops.append(op(band, entry, nullptr, layOutSymbols));
        });
    return page;
}

// ---------------------------------------------------------------- Document

PageParts Document::preparePage(int index) const
{
    PageParts parts;
    if (index < 0 || index >= pageCount())
        return parts;
    // This reads the stored tables directly, so no DrawOp is rebuilt and no page is kept.
    pages.forEachOp(index, [&](const Pages::Band&, const Pages::Entry& entry) {
        const DrawOp& form = pages.ops_.at(entry.op);
        if (form.kind == DrawOp::Kind::Image) {
            const Picture& p = pages.pictures_.at(entry.content);
            // Each picture number is decoded once per page, however many operations show it.
            // Pictures that are not files are drawn as stored and are not copied here.
            if (p.isFile() && !parts.pictures.contains(entry.content))
                parts.pictures.insert(entry.content, p.image());
        } else if (form.kind == DrawOp::Kind::Bars) {
            const quint64 key = symbolKey(form.symbol, entry.content);
            if (!parts.symbols.contains(key))
                parts.symbols.insert(key, barcodeBars(form.symbol, pages.texts_.at(entry.content)));
        }
    });
    return parts;
}

void Document::renderPage(QPainter& painter, int index, double pxPerTwip, const PageParts* parts) const
{
    if (index < 0 || index >= pageCount() || pxPerTwip <= 0)
        return;
    // Parts made here live in this frame until the drawing below ends.
    PageParts own;
    if (!parts) {
        own = preparePage(index);
        parts = &own;
    }
    // OpPainter restores the caller's painter state when this function returns.
    OpPainter draw(painter, pxPerTwip);
    pages.forEachOp(index, [&](const Pages::Band& band, const Pages::Entry& entry) {
        draw.draw(pages.op(band, entry, parts, true));
    });
}

QImage Document::pageImage(int index, double dpi) const
{
    if (index < 0 || index >= pageCount() || dpi <= 0)
        return QImage();
    // For example, the default width 11906 at 96 dpi is 793.7 pixels, rounded up to 794.
    const int w = std::max(1, int(std::ceil(pageWidth * dpi / kTwipsPerInch)));
    const int h = std::max(1, int(std::ceil(pageHeight * dpi / kTwipsPerInch)));
    QImage img(w, h, QImage::Format_RGB32);
    // This converts dots per inch to dots per metre; 96 dpi gives 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, index, dpi / kTwipsPerInch);
    p.end();
    return img;
}

int pagesAhead()
{
    // Twice the worker count, so each worker has a page queued behind the one it is making.
    return 2 * reportWorkers().maxThreadCount();
}

bool Document::writePdf(const QString& path, QString* error, JobControl* control) const
{
    PdfStream pdf(path);
    if (!pdf.isOpen()) {
        if (error)
            *error = pdf.errorString();
        return false;
    }
    // The layout and title are fixed before any page is handed on.
    pdf.setPage(*this);
    if (control) {
        control->setTotal(pageCount());
        pdf.setControl(control);
    }
    for (int i = 0; i < pageCount(); ++i) {
        // Returning without finish leaves the stream's destructor to abandon the writer, and the
        // file is not committed.
        if (control && control->stopped())
            return false; // the stream goes unfinished: the file stays as it was
        pdf.addPage(*this, i);
    }
    return pdf.finish(error);
}

// ---------------------------------------------------------------- PdfStream

namespace {
// A page as it is kept, made ready to draw: pictures held as files decoded,
// symbols laid out.
void makeDrawable(Page& page)
{
    for (DrawOp& op : page.ops) {
        if (op.kind == DrawOp::Kind::Image && op.image.isFile())
            op.image = op.image.image();
        else if (op.kind == DrawOp::Kind::Bars)
            op.bars = placeBars(barcodeBars(op.symbol, op.text), op.rect);
    }
}
} // namespace

struct PdfStream::Writer {
    QString path;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // These tasks are already started, so pages are prepared on the workers while they wait here.
    std::deque<std::unique_ptr<Task<Page>>> pages; // handed on, not drawn yet
    // The defaults come from a default Document until setPage replaces them.
    QPageLayout layout = pageLayoutFor(Document());
    QString title = Document().title;
    bool pageSet = false;
    bool opened = false, openKnown = false;
    bool finishing = false, abandoned = false, stopped = false;
    bool written = false;
    QString error;
    JobControl* control = nullptr;

    void run();
};

void PdfStream::Writer::run()
{
    // The file is begun on this thread, and the constructor waits for openKnown to learn the
    // outcome.
    WholeFileWriter file;
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = file.begin(path);
        if (!opened) {
            qCWarning(lcReport) << "PDF" << path << "cannot be begun:" << file.systemReason();
            error = file.failureText();
        }
        openKnown = true;
        changed.notify_all();
    }
    if (!opened)
        return;
    // At 1200 dpi, one twip is 1200/1440 device units.
    const int res = 1200;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    bool failed = false;
    // The writer is made when the first page arrives, and under the mutex because setPage may
    // change the layout and title from another thread.
    const auto begin = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        writer = std::make_unique<QPdfWriter>(&file);
        writer->setResolution(res);
        writer->setTitle(title);
        writer->setCreator(QStringLiteral("Lumadex"));
        writer->setPageLayout(layout);
        failed = !painter.begin(writer.get());
    };
    for (;;) {
        std::unique_ptr<Task<Page>> next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // This wakes for a page, for finish or for abandonment. Once finishing, the loop still
            // drains the queue before it leaves; abandonment leaves even with pages queued.
            changed.wait(lock, [&] { return !pages.empty() || finishing || abandoned; });
            if (abandoned || pages.empty())
                break;
            next = std::move(pages.front());
            pages.pop_front();
            // This wakes addPage if it is waiting for room in the queue.
            changed.notify_all();
        }
        // Beginning the painter opens the first page, so only later pages call newPage.
        if (!writer)
            begin();
        else if (!failed)
            writer->newPage();
        // This waits for the page's preparation, or does it here if no worker has started it.
        const Page& page = next->get();
        // Once the disk has refused a write, the rest is not drawn: the file
        // will not be written.
        if (file.errorCode() != 0)
            failed = true;
        if (!failed) {
            OpPainter draw(painter, res / kTwipsPerInch);
            for (const DrawOp& op : page.ops)
                draw.draw(op);
        }
        // A page counts as done even when a failure kept it from being drawn.
        if (control)
            control->pageDone();
    }
    bool aborted;
    {
        std::lock_guard<std::mutex> lock(mutex);
        aborted = abandoned;
    }
    // Asked to stop while the last pages were drawn: the file is not
    // completed, so what stood under its name stays.
    const bool stoppedNow = !aborted && control && control->stopped();
    if (stoppedNow)
        qCInfo(lcReport) << "PDF" << path << "stopped before it was completed; not written";
    // The file is completed only when the writer was neither abandoned nor stopped.
    if (!aborted && !stoppedNow) {
        // With no page handed on, beginning and ending the painter gives a one-page blank PDF.
        if (!writer)
            begin();
        failed = !painter.end() || failed;
        // A refused write is the reason also where it kept the pages from
        // being drawn.
        const bool drawn = !failed || file.errorCode() != 0;
        // Commit is attempted only when nothing failed; until then the file under the path stays
        // untouched.
        written = !failed && file.commit();
        if (!written) {
            qCWarning(lcReport) << "PDF" << path << "not written:"
                                << (drawn ? file.systemReason() : QStringLiteral("the pages could not be drawn"));
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (!written)
            error = drawn ? file.failureText()
                          : QStringLiteral("%1 tidak dapat ditulis: halaman PDF tidak dapat digambar")
                                .arg(QDir::toNativeSeparators(path));
    } else if (painter.isActive()) {
        painter.end();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Setting stopped releases any addPage waiting for room after the loop has ended.
    stopped = true;
    changed.notify_all();
}

PdfStream::PdfStream(const QString& path) : w_(std::make_unique<Writer>())
{
    w_->path = path;
    Writer* w = w_.get();
    // The thread uses the raw Writer pointer; w_ keeps the Writer alive until the destructor or
    // finish joins the thread.
    w->thread = std::thread([w] { w->run(); });
    std::unique_lock<std::mutex> lock(w->mutex);
    // This waits until the file is known to be open or not, so isOpen and errorString give a
    // settled answer.
    w->changed.wait(lock, [w] { return w->openKnown; });
}

PdfStream::~PdfStream()
{
    // After finish the thread has been joined and is no longer joinable. Otherwise the writer is
    // told to abandon, and the destructor waits for it.
    if (w_->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(w_->mutex);
            w_->abandoned = true;
            w_->changed.notify_all();
        }
        w_->thread.join();
    }
}

bool PdfStream::isOpen() const
{
    // This is read without the lock; it was set under the mutex before the constructor's wait
    // ended, and it is not changed again.
    return w_->opened;
}

QString PdfStream::errorString() const
{
    return w_->error;
}

void PdfStream::setPage(const Document& doc)
{
    std::lock_guard<std::mutex> lock(w_->mutex);
    w_->layout = pageLayoutFor(doc);
    w_->title = doc.title;
    w_->pageSet = true;
}

void PdfStream::addPage(const Document& doc, int index)
{
    // A stream whose file could not be begun ignores pages.
    if (!w_->opened)
        return;
    if (!w_->pageSet)
        setPage(doc);
    // The stored page keeps its file pictures undecoded and its bars unset; the task decodes the
    // pictures and lays out the bars on a worker.
    auto task = std::make_unique<Task<Page>>([page = doc.pages.stored(index)]() mutable {
        makeDrawable(page);
        return page;
    });
    // The task starts before the wait for room, so its preparation overlaps the writer's drawing.
    task->start();
    std::unique_lock<std::mutex> lock(w_->mutex);
    // For example, with 4 workers at most 8 pages are queued before this blocks.
    w_->changed.wait(lock, [this] { return int(w_->pages.size()) < pagesAhead() || w_->stopped; });
    w_->pages.push_back(std::move(task));
    w_->changed.notify_all();
}

void PdfStream::setControl(JobControl* control)
{
    std::lock_guard<std::mutex> lock(w_->mutex);
    w_->control = control;
}

bool PdfStream::finish(QString* error)
{
    // The reason given is the one recorded when the file could not be begun.
    if (!w_->opened) {
        if (error)
            *error = w_->error;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(w_->mutex);
        w_->finishing = true;
        w_->changed.notify_all();
    }
    // Joining makes the writer's written and error values settled and visible here.
    w_->thread.join();
    if (!w_->written && error)
        *error = w_->error;
    return w_->written;
}

// ---------------------------------------------------------------- PageCache

PageCache::PageCache(const Document& doc, int before, int after)
    : doc_(doc), before_(std::max(0, before)), after_(std::max(0, after))
{
}

PageCache::~PageCache() = default;

Task<PageParts>& PageCache::moveTo(int index)
{
    // Tasks for pages outside the new window are destroyed here.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first < index - before_ || it->first > index + after_)
            it = pages_.erase(it);
        else
            ++it;
    }
    const Document* doc = &doc_;
    // Each page's task is created on first use and kept in pages_ until the window leaves that
    // page.
    const auto task = [&](int p) -> Task<PageParts>& {
        std::unique_ptr<Task<PageParts>>& t = pages_[p];
        if (!t)
            t = std::make_unique<Task<PageParts>>([doc, p] { return doc->preparePage(p); });
        return *t;
    };
    Task<PageParts>& wanted = task(index);
    // The page asked for is started, or raised, with the wanted priority even when its task
    // already exists.
    wanted.start(kWorkWanted);
    // The pages around it, nearest first, on the workers after it.
    for (int d = 1; d <= std::max(before_, after_); ++d) {
        for (int p : {index + d, index - d}) {
            if (p < 0 || p >= doc_.pageCount() || p < index - before_ || p > index + after_ || pages_.count(p))
                continue;
            task(p).start(kWorkAhead);
        }
    }
    return wanted;
}

PageParts PageCache::page(int index)
{
    if (index < 0 || index >= doc_.pageCount())
        return PageParts();
    // This blocks until the parts are made.
    return moveTo(index).get();
}

const PageParts* PageCache::ready(int index)
{
    if (index < 0 || index >= doc_.pageCount())
        return nullptr;
    Task<PageParts>& wanted = moveTo(index);
    // The pointer refers into the task kept in pages_, so it stays valid only until a later move
    // evicts that page.
    return wanted.ready() ? &wanted.get() : nullptr;
}

bool PageCache::isReady(int index) const
{
    const auto it = pages_.find(index);
    // Nothing is created or evicted here, so a page that is not held reports not ready.
    return it != pages_.end() && it->second->ready();
}

} // namespace lumadex::report
