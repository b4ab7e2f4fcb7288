#pragma once
// The report's preview window: shows a formatted document page by page, zooms,
// prints and saves it as PDF. It only replays the document; it never formats.
// previewReport() formats a report for it, with a progress window.

#include "platform/report/ReportDocument.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace lumadex::report {

class Report;

// The page view inside the preview: paints one page of the document at a
// zoom. The pictures of the page shown and of the pages around it are kept
// decoded (made ready on the engine's workers, the page shown first);
// those of other pages are let go. Painting never waits for them: until
// the page's pictures are ready its paper shows blank, and the page is
// painted again as soon as they are.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setDocument(DocumentPtr doc);
    void setPage(int index);
    int page() const { return page_; }
    // Screen pixels per twip.
    void setScale(double pxPerTwip);
    double scale() const { return scale_; }
    // Number of times a page was painted (for checks).
    int paintCount() const { return paints_; }
    QSize sizeHint() const override;
    // Pages whose pictures are held (for checks).
    int pagesHeld() const { return cache_ ? cache_->pagesHeld() : 0; }
    // Whether the last paint showed the page asked for whole.
    bool pageShown() const { return shown_ == page_ && doc_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Looks again, a moment later, whether the page's pictures are ready.
    void lookAgain();

    DocumentPtr doc_;
    std::unique_ptr<PageCache> cache_;
    int page_ = 0;
    int shown_ = -1;
    double scale_ = 96.0 / 1440.0;
    int paints_ = 0;
    bool looking_ = false;
};

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // A modal preview owned by `owner`, titled "Lumadex".
    ReportPreview(DocumentPtr doc, QWidget* owner);

    DocumentPtr document() const { return doc_; }
    int currentPage() const;      // 0-based
    int pageCount() const;
    double zoom() const;          // 1.0 = actual size on a 96 dpi screen
    PageView* pageView() const { return view_; }

    // Prints the range the print dialog set on `printer` (all, pages, or the
    // current page) on the paper choosePaper() picks for it, asking first
    // when the page's own size is not to be had. The pages are drawn and
    // handed on on a thread of their own while the preview answers; a print
    // that lasts over a second shows its progress, and its "Batal" stops
    // it (the job withdrawn from the print system). A print that fails is
    // reported with its reason, a job the print system took but does not
    // print now (held, a paused queue) with a warning, a print stopped as
    // such, and a "Batal" that came once the cards had gone as too late;
    // the preview stays open. Returns whether it printed.
    bool printOn(QPrinter& printer);
    // Whether a print or a PDF is being made (the preview then stays open).
    bool isBusy() const { return busy_; }

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage(int index);     // 0-based, clamped
    void zoomIn();
    void zoomOut();
    void setZoom(double zoom);    // clamped to 10% .. 800%
    void fitWidth();
    void fitPage();
    // "Print…": the print dialog, then printOn(); with no printer installed,
    // or a print system that cannot be reached, a message pointing to Save
    // PDF instead.
    void printDocument();
    // "Save PDF…": asks for a file and writes it, on a thread of its own
    // while the preview answers; a PDF that takes over a second shows its
    // progress, and its "Batal" stops it, leaving no file (an existing one
    // as it was). A PDF not written or stopped is told as such, and one
    // written whole before its "Batal" came as saved.
    void savePdf();
    void reject() override;       // not while a print or a PDF is being made

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateControls();
    enum class Fit { None, Width, Page };
    void applyFit();

    DocumentPtr doc_;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QPushButton* firstBtn_ = nullptr;
    QPushButton* prevBtn_ = nullptr;
    QPushButton* nextBtn_ = nullptr;
    QPushButton* lastBtn_ = nullptr;
    // The preview opens with the whole first page in view.
    Fit fit_ = Fit::Page;
    bool busy_ = false;
};

// The modal preview of `report` under `owner`: formats the report (with a
// progress window that keeps the program responsive and can cancel), then
// shows the document in the preview and returns when the operator closes it.
// A failing run is reported in a message box and opens no preview.
// `formatted`, when given, runs once the report is formatted and just before
// the preview opens (not after a failed or cancelled run): the place to tell
// the operator what the run found.
void previewReport(Report& report, QWidget* owner, const std::function<void()>& formatted = {});

// For tests: while set, a print or a PDF of the preview calls `hook` on its
// own thread first, before it draws anything.
void setJobStartHook(std::function<void()> hook);
// For tests: while set, a print or a PDF of the preview calls `hook` on its
// own thread once it has ended, before the preview learns how it ended.
void setJobEndHook(std::function<void()> hook);

// For tests: while set, previewReport() hands the formatted document to
// `handler` instead of opening the modal preview window.
using PreviewHandler = std::function<void(Report& report, DocumentPtr doc, QWidget* owner)>;
void setPreviewHandler(PreviewHandler handler);

} // namespace lumadex::report
