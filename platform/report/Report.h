#pragma once
// The program's report engine. A report is a subclass of Report: it builds
// its sections and controls once (usually in its constructor) and overrides
// the event hooks. A run calls, in this order:
//
//   reportStart()
//   for every record:  fetchData(eof) -> [eof ends the run]
//                      detailFormat(), detailBeforePrint(),
//                      (the band is printed into the document),
//                      detailAfterPrint()
//   (fetchData is called once more after the last record, returning eof)
//   reportEnd()
//
// One detail band is printed per record. Bands flow down the page from the
// top margin; a band that does not fit on the rest of the page starts the
// next one. Every run formats once into a Document; the preview, printing and
// the PDF only replay that document, they never call the hooks again (a PDF
// written without a window takes each page as soon as it is formatted).
//
// Records come from the report's data source (a statement on the program's
// connection) or, without one, from the report itself: fetchData then starts
// with eof = true and the report sets it to false for every record it has.

#include "platform/report/ReportControls.h"
#include "platform/report/ReportDocument.h"

#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace lumadex::report {

// Paper size codes.
enum PaperSizeCode { PaperLetter = 1, PaperLegal = 5, PaperA3 = 8, PaperA4 = 9, PaperA5 = 11, PaperCustom = 255 };
// Orientation codes: 1 portrait, 2 landscape.
enum OrientationCode { Portrait = 1, Landscape = 2 };

// The page settings, in twips.
class PageSettings {
public:
    int paperSize() const { return paperSize_; }
    void setPaperSize(int code) { paperSize_ = code; }
    // Width and height of the paper: for a known code its standard size
    // (A4 11906 x 16838), for the custom code (or an unknown one) the size set.
    double paperWidth() const;
    double paperHeight() const;
    void setPaperWidth(double v) { customWidth_ = v; }
    void setPaperHeight(double v) { customHeight_ = v; }

    double leftMargin() const { return left_; }
    double rightMargin() const { return right_; }
    double topMargin() const { return top_; }
    double bottomMargin() const { return bottom_; }
    void setLeftMargin(double v) { left_ = v; }
    void setRightMargin(double v) { right_ = v; }
    void setTopMargin(double v) { top_ = v; }
    void setBottomMargin(double v) { bottom_ = v; }

    // 1 portrait: the page as the paper's width and height give it;
    // 2 landscape: the long side across. Other values count as portrait.
    int orientation() const { return orientation_; }
    void setOrientation(int v) { orientation_ = v; }

    // The printed page (width x height in twips) after orientation.
    QSizeF pageSize() const;

private:
    int paperSize_ = PaperA4;
    double customWidth_ = 11906;
    double customHeight_ = 16838;
    double left_ = 1440, right_ = 1440, top_ = 1440, bottom_ = 1440;
    int orientation_ = Portrait;
};

// Settings of the printer the report prints to. The orientation is kept for
// the report to set and read; a printout follows the page's own shape.
class PrinterSettings {
public:
    int orientation() const { return orientation_; }
    void setOrientation(int v) { orientation_ = v; }
private:
    int orientation_ = Portrait;
};

// The report's data source: a statement with bound values on a connection
// (the program's one connection). It is opened when a run starts and read
// record by record; the band reads the current record's fields by name.
class DataSource {
public:
    Connection* connection() const { return connection_; }
    void setConnection(Connection* c) { connection_ = c; }
    QString source() const { return sql_; }
    void setSource(const QString& sql, const QVariantList& params = {})
    {
        sql_ = sql;
        params_ = params;
    }
    QVariantList parameters() const { return params_; }
    // A connection and a statement are set.
    bool isBound() const { return connection_ != nullptr && !sql_.trimmed().isEmpty(); }

    // While a run is going on: the open record set (nullptr when unbound or
    // outside a run) and whether it is past its last record.
    const Recordset* recordset() const { return open_ ? &rs_ : nullptr; }
    bool eof() const { return !open_ || rs_.eof(); }
    int recordCount() const { return open_ ? rs_.recordCount() : 0; }

private:
    friend class Report;
    void open();        // throws DbError
    void moveNext() { rs_.moveNext(); }
    void close() { open_ = false; rs_ = Recordset(); }

    Connection* connection_ = nullptr;
    QString sql_;
    QVariantList params_;
    Recordset rs_;
    bool open_ = false;
};

// Progress while formatting: bands done so far and the expected number
// (-1 when unknown). Return false to stop the run.
using ProgressFn = std::function<bool(int done, int expected)>;

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Structure.
    Section& pageHeader() { return pageHeader_; }
    Section& detail() { return detail_; }
    Section& pageFooter() { return pageFooter_; }
    PageSettings& pageSettings() { return page_; }
    PrinterSettings& printer() { return printer_; }
    DataSource& dataSource() { return data_; }
    const Section& detail() const { return detail_; }
    const PageSettings& pageSettings() const { return page_; }
    const DataSource& dataSource() const { return data_; }

    // Width of the printable band area in twips; 0 = the paper width less the
    // left and right margins. The band is clipped to it.
    double printWidth() const { return printWidth_; }
    void setPrintWidth(double v) { printWidth_ = v; }

    // Title of the preview window and of the PDF.
    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    // Text of the progress window while the report is formatted for the
    // preview (previewReport(), platform/ui/ReportPreview.h).
    QString progressText() const { return progressText_; }
    void setProgressText(const QString& t) { progressText_ = t; }

    // The current record's column by name, without regard to case. A NULL
    // column is a null QVariant. Throws ReportError when no record is current
    // (unbound, or past the end) or the column does not exist.
    QVariant field(const QString& name) const;
    // The same as text; NULL gives "".
    QString fieldText(const QString& name) const { return field(name).toString(); }
    // Records of the data source after the current one (0 without one), and
    // a column of the record `ahead` records after the current one, as
    // field() reads it (ahead 0: the current record), so that a report can
    // start work for the records to come. Throws ReportError when there is no
    // such record or column.
    int recordsAhead() const;
    QVariant fieldAhead(int ahead, const QString& name) const;

    // Formats the report once (running the hooks) and returns the document,
    // also kept as document(). The document of an earlier run is let go
    // first. Returns nullptr when `progress` stopped it, or the operator
    // gave up a wait for the workers (WaitAbandoned).
    // An exception thrown by a hook, or a failing statement, ends the run:
    // it is thrown on as ReportError (a statement's with the operator's text
    // for its fault, SQLite's words logged).
    DocumentPtr run(const ProgressFn& progress = {});
    // The same, handing every page to `pageDone` as soon as it is complete
    // (its last band placed), in order.
    DocumentPtr run(const ProgressFn& progress, const std::function<void(const Document&, int)>& pageDone);
    // While run() formats a document that is kept to be shown (no
    // `pageDone`): where its pictures that it holds as files are kept as
    // they print (see Picture::keptIn), so that its pages need not read
    // their files again. Null otherwise (a document whose pages are handed
    // on as they are made is drawn at once).
    PictureStorePtr pictureStore() const { return store_; }
    DocumentPtr document() const { return document_; }
    // Lets go of the kept document (a report that lives on between prints
    // need not hold a large print's pictures until its next run).
    void releaseDocument() { document_.reset(); }
    bool isRunning() const { return running_; }
    // 1-based number of the record being formatted (0 outside a run).
    int currentRecord() const { return record_; }

    // Formats the report and writes it to a PDF file without any window,
    // each page as soon as it is formatted. Returns false when the file
    // cannot be written (reason in *error), leaving nothing at `path`;
    // ReportError from the run is thrown on, and the file is not written.
    bool writePdf(const QString& path, QString* error = nullptr);

    // Event hooks, public so that a test can call one directly. The defaults
    // do nothing; fetchData leaves eof as the engine set it (the data source's
    // end, or true when unbound).
    virtual void reportStart() {}
    virtual void fetchData(bool& eof) { (void)eof; }
    virtual void detailFormat() {}
    virtual void detailBeforePrint() {}
    virtual void detailAfterPrint() {}
    virtual void reportEnd() {}

protected:
    // Expected number of records for the progress window; -1 unknown. The
    // default is the data source's record count.
    virtual int expectedRecords() const;

private:
    Section pageHeader_{QStringLiteral("PageHeader")};
    Section detail_{QStringLiteral("Detail")};
    Section pageFooter_{QStringLiteral("PageFooter")};
    PageSettings page_;
    PrinterSettings printer_;
    DataSource data_;
    double printWidth_ = 0;
    QString title_ = QStringLiteral("Lumadex");
    QString progressText_ = QStringLiteral("Preparing the report…");
    DocumentPtr document_;
    PictureStorePtr store_;
    bool running_ = false;
    int record_ = 0;
};

} // namespace lumadex::report
