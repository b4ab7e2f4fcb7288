/*
 * Turns page settings into page sizes in twips and runs a report into a Document. Report::run
 * walks the records, calls the report's events around each detail band, and has PageBuilder place
 * every band, starting a new page with the header and footer when needed. With a pageDone
 * callback, each page is handed over as soon as the next one starts or the run finishes; writePdf
 * uses this to stream pages into a PdfStream. Without one, the run makes a PictureStore. Database
 * and standard exceptions become ReportError, and an abandoned wait ends the run without a
 * document.
 */
#include "platform/report/Report.h"

#include "platform/Logging.h"
#include "platform/report/ImagePool.h"
#include "platform/report/Workers.h"

#include <algorithm>

namespace lumadex::report {

// ---------------------------------------------------------------- PageSettings

namespace {
// Standard paper sizes in twips (portrait).
bool standardPaper(int code, double* w, double* h)
{
    switch (code) {
    // Sizes are in twips, 1440 to the inch: Letter is 8.5 x 11 in, so 12240 x 15840, and A4 is 210
    // x 297 mm, so 11906 x 16838.
    case PaperLetter: *w = 12240; *h = 15840; return true;
    case PaperLegal: *w = 12240; *h = 20160; return true;
    case PaperA3: *w = 16838; *h = 23811; return true;
    case PaperA4: *w = 11906; *h = 16838; return true;
    case PaperA5: *w = 8391; *h = 11906; return true;
    default: return false;
    }
}
} // namespace

double PageSettings::paperWidth() const
{
    double w, h;
    // Any other code uses the custom size.
    return standardPaper(paperSize_, &w, &h) ? w : customWidth_;
}

double PageSettings::paperHeight() const
{
    double w, h;
    return standardPaper(paperSize_, &w, &h) ? h : customHeight_;
}

QSizeF PageSettings::pageSize() const
{
    const double w = paperWidth();
    const double h = paperHeight();
    // Landscape puts the longer side across however the custom size was given: A4 becomes 16838 x
    // 11906. Portrait keeps the size as given.
    if (orientation_ == Landscape)
        return QSizeF(std::max(w, h), std::min(w, h));
    return QSizeF(w, h);
}

// ---------------------------------------------------------------- DataSource

void DataSource::open()
{
    // Closing first means a second open runs the query again with the current SQL and parameters,
    // and then stands on the first record.
    close();
    rs_ = connection_->query(sql_, params_);
    rs_.moveFirst();
    open_ = true;
}

// ---------------------------------------------------------------- Report

namespace {

// Places bands on pages: a band that does not fit on the rest of the page
// starts the next one; page header and footer go on every page.
class PageBuilder {
public:
    PageBuilder(Document& doc, const PageSettings& ps, double printWidth, const Section& header,
                const Section& footer, ImagePool& pool, std::function<void(int)> pageDone)
        : doc_(doc), header_(header), footer_(footer), pool_(pool), pageDone_(std::move(pageDone))
    {
        const QSizeF size = ps.pageSize();
        doc_.pageWidth = size.width();
        doc_.pageHeight = size.height();
        left_ = ps.leftMargin();
        top_ = ps.topMargin();
        // With A4 portrait and 1440-twip side margins, the print width is 11906 - 2880 = 9026
        // twips unless printWidth is positive.
        width_ = printWidth > 0 ? printWidth : size.width() - ps.leftMargin() - ps.rightMargin();
        // This is the footer's top edge, which every band must end above. A negative footer height
        // counts as zero.
        bottomLimit_ = size.height() - ps.bottomMargin() - std::max(0.0, footer.height());
    }

    void placeBand(const Section& band)
    {
        const double h = std::max(0.0, band.height());
        const int np = band.newPage();
        // A band that is first on its page is never moved on, so a band taller than the space
        // still goes on the page and no run of blank pages follows. The 0.001 allows for rounding.
        if (doc_.pages.isEmpty())
            newPage();
        else if (bandsOnPage_ > 0
                 && (forceNewPage_ || (np & Section::NewPageBefore) || y_ + h > bottomLimit_ + 0.001))
            newPage();
        // NewPageAfter takes effect only when the next band is placed, so the last band leaves no
        // empty page behind.
        forceNewPage_ = (np & Section::NewPageAfter) != 0;
        renderSection(band, y_, h);
        y_ += h;
        ++bandsOnPage_;
    }

    void finish()
    {
        // A report with no bands still gets one page with its header and footer. The last page is
        // reported before the pages are finished.
        if (doc_.pages.isEmpty())
            newPage();
        if (pageDone_)
            pageDone_(doc_.pages.size() - 1);
        doc_.pages.finish();
    }

private:
    void newPage()
    {
        // The page being left is complete at this point. The new page gets its header before any
        // band.
        if (pageDone_ && !doc_.pages.isEmpty())
            pageDone_(doc_.pages.size() - 1);
        doc_.pages.newPage();
        bandsOnPage_ = 0;
        const double hh = std::max(0.0, header_.height());
        renderSection(header_, top_, hh);
        y_ = top_ + hh;
        const double fh = std::max(0.0, footer_.height());
        if (footer_.controlCount() > 0)
            renderSection(footer_, bottomLimit_, fh);
    }

    // A section's operations go into the document relative to where it
    // stands on the page.
    void renderSection(const Section& s, double y, double h)
    {
        if (s.controlCount() == 0)
            return;
        // The page rectangle is placed in the band's coordinates, so the clip also cuts at the
        // page edge. A band at y 16000 with height 1000 on an A4 page of 16838 is clipped to 838.
        const QRectF page(-left_, -y, doc_.pageWidth, doc_.pageHeight);
        const QRectF clip = QRectF(0, 0, std::max(0.0, width_), h).intersected(page);
        if (clip.isEmpty())
            return;
        // One operation buffer is reused for every section.
        ops_.clear();
        s.render(ops_, QPointF(0, 0), clip, pool_);
        doc_.pages.addBand(QPointF(left_, y), ops_);
    }

    Document& doc_;
    const Section& header_;
    const Section& footer_;
    ImagePool& pool_;
    std::function<void(int)> pageDone_;
    QVector<DrawOp> ops_;
    double left_ = 0, top_ = 0, width_ = 0, bottomLimit_ = 0;
    double y_ = 0;
    int bandsOnPage_ = 0;
    bool forceNewPage_ = false;
};

} // namespace

Report::Report() = default;
Report::~Report() = default;

int Report::expectedRecords() const
{
    // -1 means the count is unknown and is passed to progress as is.
    return data_.recordset() ? data_.recordCount() : -1;
}

QVariant Report::field(const QString& name) const
{
    const Recordset* rs = data_.recordset();
    if (!rs || rs->eof())
        throw ReportError(QStringLiteral("No current record."));
    if (!rs->hasField(name))
        throw ReportError(QStringLiteral("The record has no field %1.").arg(name));
    return rs->field(name);
}

int Report::recordsAhead() const
{
    const Recordset* rs = data_.recordset();
    if (!rs || rs->eof())
        return 0;
    // Counts the records after the current one; fieldAhead reads no farther than this.
    return rs->recordCount() - rs->position() - 1;
}

QVariant Report::fieldAhead(int ahead, const QString& name) const
{
    // An offset of 0 is the current record, checked as field() checks it.
    if (ahead == 0)
        return field(name);
    const Recordset* rs = data_.recordset();
    if (!rs || ahead < 0 || ahead > recordsAhead())
        throw ReportError(QStringLiteral("No record %1 ahead.").arg(ahead));
    const int column = rs->fieldIndex(name);
    if (column < 0)
        throw ReportError(QStringLiteral("The record has no field %1.").arg(name));
    return rs->row(rs->position() + ahead).value(column);
}

DocumentPtr Report::run(const ProgressFn& progress)
{
    return run(progress, {});
}

DocumentPtr Report::run(const ProgressFn& progress, const std::function<void(const Document&, int)>& pageDone)
{
    if (running_)
        throw ReportError(QStringLiteral("The report is already running."));
    running_ = true;
    record_ = 0;
    document_.reset();
    // Runs on every way out, including an exception or a stopped run. The report's own reference
    // to the store is dropped here, while pictures kept in it still hold the store through their
    // shared pointers.
    struct RunGuard {
        Report& r;
        ~RunGuard()
        {
            r.running_ = false;
            r.record_ = 0;
            r.store_.reset();
            r.data_.close();
        }
    } guard{*this};

    auto doc = std::make_shared<Document>();
    doc->title = title_;
    // A store is made only when no pageDone is given, so a streamed run such as writePdf keeps no
    // pictures in one.
    if (!pageDone)
        store_ = std::make_shared<PictureStore>();
    ImagePool pool;
    try {
        reportStart();
        if (data_.isBound())
            data_.open();
        std::function<void(int)> done;
        if (pageDone)
            done = [&pageDone, doc](int page) { pageDone(*doc, page); };
        PageBuilder pages(*doc, page_, printWidth_, pageHeader_, pageFooter_, pool, std::move(done));
        const int expected = expectedRecords();
        bool first = true;
        for (;;) {
            bool eof = true;
            if (data_.recordset()) {
                // The first pass stays on the record that open() moved to. fetchData is called on
                // every pass before the end check, including the pass that finds the end.
                if (!first)
                    data_.moveNext();
                eof = data_.eof();
            }
            first = false;
            fetchData(eof);
            if (eof)
                break;
            ++record_;
            detailFormat();
            detailBeforePrint();
            pages.placeBand(detail_);
            detailAfterPrint();
            // A progress callback that returns false stops the run: the half-built document is
            // dropped, and document_ stays empty.
            if (progress && !progress(record_, expected))
                return nullptr;
        }
        reportEnd();
        pages.finish();
    } catch (const WaitAbandoned&) {
        // When the operator gives up a wait, the run ends with no document and no error.
        qCInfo(lcReport) << "report" << title_ << "stopped at record" << record_ << "by the operator";
        return nullptr;
    } catch (const ReportError& e) {
        qCWarning(lcReport) << "report" << title_ << "stopped at record" << record_ << ":" << e.text();
        throw;
    } catch (const DbError& e) {
        qCWarning(lcReport) << "report" << title_ << "stopped at record" << record_ << ":" << e.text();
        throw ReportError(databaseErrorText(e));
    } catch (const std::exception& e) {
        qCWarning(lcReport) << "report" << title_ << "stopped at record" << record_ << ":" << e.what();
        throw ReportError(QString::fromUtf8(e.what()));
    }
    // document_ is set only when a run completes.
    document_ = doc;
    return doc;
}

bool Report::writePdf(const QString& path, QString* error)
{
    // Each page goes to the PDF as soon as it is formatted: the PDF is drawn
    // on a thread of its own while the next pages are formatted.
    PdfStream pdf(path);
    if (!pdf.isOpen()) {
        if (error)
            *error = pdf.errorString();
        return false;
    }
    const DocumentPtr doc = run({}, [&pdf](const Document& d, int page) { pdf.addPage(d, page); });
    // pdf.finish() is called only when the run returned a document.
    return doc && pdf.finish(error);
}

} // namespace lumadex::report
