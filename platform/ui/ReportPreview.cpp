#include "platform/ui/ReportPreview.h"

#include "platform/printer/Printing.h"
#include "platform/report/Report.h"
#include "platform/report/Workers.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace lumadex::report {

namespace {
constexpr int kPageMargin = 12;      // grey space around the page, pixels
constexpr int kJobProgressAfterMs = 1000; // a print or PDF shows its progress after this
constexpr double kScreenDpi = 96.0;  // zoom 1.0 = actual size on a 96 dpi screen
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
constexpr double kZoomStep = 1.25;
constexpr char kPrintTitle[] = "Cetak"; // title of the print's messages
} // namespace

// ---------------------------------------------------------------- PageView

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {
// Pages on either side of the one shown whose pictures are kept ready.
constexpr int kPagesAround = 2;
} // namespace

void PageView::setDocument(DocumentPtr doc)
{
    cache_.reset();
    doc_ = std::move(doc);
    if (doc_)
        cache_ = std::make_unique<PageCache>(*doc_, kPagesAround, kPagesAround);
    page_ = 0;
    shown_ = -1;
    resize(sizeHint());
    update();
}

void PageView::setPage(int index)
{
    page_ = index;
    update();
}

void PageView::lookAgain()
{
    if (looking_)
        return;
    looking_ = true;
    // Often enough that a page shows within a frame of being ready.
    QTimer::singleShot(10, this, [this] {
        looking_ = false;
        if (!cache_ || shown_ == page_)
            return;
        if (cache_->isReady(page_))
            update();
        else
            lookAgain();
    });
}

void PageView::setScale(double pxPerTwip)
{
    scale_ = pxPerTwip;
    resize(sizeHint());
    update();
}

QSize PageView::sizeHint() const
{
    const double w = doc_ ? doc_->pageWidth : 11906;
    const double h = doc_ ? doc_->pageHeight : 16838;
    return QSize(int(std::ceil(w * scale_)) + 2 * kPageMargin, int(std::ceil(h * scale_)) + 2 * kPageMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    ++paints_;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (!doc_)
        return;
    const QRectF paper(kPageMargin, kPageMargin, doc_->pageWidth * scale_, doc_->pageHeight * scale_);
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(paper, Qt::white);
    const PageParts* parts = cache_->ready(page_);
    if (!parts) {
        // Blank paper until the page's pictures are ready.
        shown_ = -1;
        lookAgain();
        return;
    }
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    doc_->renderPage(p, page_, scale_, parts);
    shown_ = page_;
}

// ---------------------------------------------------------------- jobs

namespace {

std::function<void()>& jobStartHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& jobEndHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setJobStartHook(std::function<void()> hook)
{
    jobStartHook() = std::move(hook);
}

void setJobEndHook(std::function<void()> hook)
{
    jobEndHook() = std::move(hook);
}

namespace {

// Runs `job` on a thread of its own while the thread of the windows goes on
// answering; returns its result once it has ended. A job that lasts over a
// second shows a progress window of `label` over `owner` with the pages it
// has done, whose "Batal" asks it to stop through `control` (a job that
// cannot be stopped shows none).
template <typename R>
R runJob(QWidget* owner, const QString& label, JobControl& control, const std::function<R()>& job,
         bool stoppable = true)
{
    R result{};
    std::unique_ptr<QThread> thread(QThread::create([&result, &job, start = jobStartHook(), end = jobEndHook()] {
        if (start)
            start();
        result = job();
        if (end)
            end();
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    QProgressDialog progress(owner);
    progress.setWindowTitle(owner ? owner->windowTitle() : applicationTitle());
    progress.setLabelText(label);
    if (stoppable)
        progress.setCancelButtonText(QStringLiteral("Batal"));
    else
        progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kJobProgressAfterMs);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, 0);
    // Shown a second from now also when every page is done before the first
    // tick and the job then waits (the print system's answer, say).
    progress.setValue(0);
    // (Batal hides the window; the job stops at its next page.)
    if (stoppable)
        QObject::connect(&progress, &QProgressDialog::canceled, [&control] { control.stop(); });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (control.total() > 0 && progress.maximum() != control.total())
            progress.setRange(0, control.total());
        progress.setValue(std::min(control.done(), progress.maximum()));
    });
    tick.start(50);
    thread->start();
    loop.exec();
    thread->wait();
    tick.stop();
    progress.hide();
    return result;
}

} // namespace

// ---------------------------------------------------------------- ReportPreview

ReportPreview::ReportPreview(DocumentPtr doc, QWidget* owner)
    : QDialog(owner), doc_(std::move(doc))
{
    setWindowTitle(applicationTitle());
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, const char* name, void (ReportPreview::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    firstBtn_ = button(QStringLiteral("First"), "firstPage", &ReportPreview::firstPage);
    prevBtn_ = button(QStringLiteral("Previous"), "previousPage", &ReportPreview::previousPage);
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("pageNumber"));
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageTotal_ = new QLabel(this);
    pageTotal_->setObjectName(QStringLiteral("pageTotal"));
    bar->addWidget(pageTotal_);
    nextBtn_ = button(QStringLiteral("Next"), "nextPage", &ReportPreview::nextPage);
    lastBtn_ = button(QStringLiteral("Last"), "lastPage", &ReportPreview::lastPage);
    bar->addSpacing(16);
    button(QStringLiteral("Zoom Out"), "zoomOut", &ReportPreview::zoomOut);
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("zoomLevel"));
    zoomLabel_->setMinimumWidth(48);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(zoomLabel_);
    button(QStringLiteral("Zoom In"), "zoomIn", &ReportPreview::zoomIn);
    button(QStringLiteral("Fit Width"), "fitWidth", &ReportPreview::fitWidth);
    button(QStringLiteral("Fit Page"), "fitPage", &ReportPreview::fitPage);
    bar->addSpacing(16);
    button(QStringLiteral("Print…"), "print", &ReportPreview::printDocument);
    button(QStringLiteral("Save PDF…"), "savePdf", &ReportPreview::savePdf);
    bar->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    form::answerKeys(this, close);

    view_ = new PageView;
    view_->setDocument(doc_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageArea"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    // Page Down and Page Up turn the pages wherever the focus is in the
    // preview: before the page area scrolls by them, the page box steps by
    // them or a button lets them by.
    for (const auto& [key, turn] : {std::pair{Qt::Key_PageDown, &ReportPreview::nextPage},
                                    std::pair{Qt::Key_PageUp, &ReportPreview::previousPage}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, turn);
    }

    const int pages = pageCount();
    pageBox_->setRange(pages > 0 ? 1 : 0, std::max(pages, 0));
    pageTotal_->setText(QStringLiteral("of %1").arg(pages));
    connect(pageBox_, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { goToPage(v - 1); });

    QSize size(1000, 800);
    if (const QScreen* screen = owner ? owner->screen() : QApplication::primaryScreen())
        size = screen->availableGeometry().size() * 0.85;
    resize(size);
    updateControls();
}

int ReportPreview::currentPage() const
{
    return view_->page();
}

int ReportPreview::pageCount() const
{
    return doc_ ? doc_->pageCount() : 0;
}

double ReportPreview::zoom() const
{
    return view_->scale() * kTwipsPerInch / kScreenDpi;
}

void ReportPreview::firstPage() { goToPage(0); }
void ReportPreview::previousPage() { goToPage(currentPage() - 1); }
void ReportPreview::nextPage() { goToPage(currentPage() + 1); }
void ReportPreview::lastPage() { goToPage(pageCount() - 1); }

void ReportPreview::goToPage(int index)
{
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (index != view_->page()) {
        view_->setPage(index);
        scroll_->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreview::setZoom(double z)
{
    z = std::clamp(z, kMinZoom, kMaxZoom);
    view_->setScale(z * kScreenDpi / kTwipsPerInch);
    updateControls();
}

void ReportPreview::zoomIn()
{
    fit_ = Fit::None;
    setZoom(zoom() * kZoomStep);
}

void ReportPreview::zoomOut()
{
    fit_ = Fit::None;
    setZoom(zoom() / kZoomStep);
}

void ReportPreview::fitWidth()
{
    fit_ = Fit::Width;
    applyFit();
}

void ReportPreview::fitPage()
{
    fit_ = Fit::Page;
    applyFit();
}

void ReportPreview::applyFit()
{
    if (!doc_ || fit_ == Fit::None)
        return;
    // The height keeps one pixel spare, so that a page fitted to it never
    // rounds up into a scroll bar.
    const QSize vp = scroll_->viewport()->size();
    const double availW = std::max(1, vp.width() - 2 * kPageMargin - scroll_->verticalScrollBar()->sizeHint().width());
    const double availH = std::max(1, vp.height() - 2 * kPageMargin - 1);
    double scale = availW / std::max(1.0, doc_->pageWidth);
    if (fit_ == Fit::Page)
        scale = std::min(scale, availH / std::max(1.0, doc_->pageHeight));
    setZoom(scale * kTwipsPerInch / kScreenDpi);
}

void ReportPreview::updateControls()
{
    const int pages = pageCount();
    const int page = currentPage();
    {
        const QSignalBlocker block(pageBox_);
        pageBox_->setValue(pages > 0 ? page + 1 : 0);
    }
    firstBtn_->setEnabled(page > 0);
    prevBtn_->setEnabled(page > 0);
    nextBtn_->setEnabled(page < pages - 1);
    lastBtn_->setEnabled(page < pages - 1);
    zoomLabel_->setText(QStringLiteral("%1%").arg(int(std::lround(zoom() * 100))));
}

void ReportPreview::printDocument()
{
    if (!doc_ || doc_->isEmpty() || busy_)
        return;
    // Without a printer the dialog would only offer to print into a file,
    // which Save PDF does plainly.
    const Printers printers = printSystem().printers();
    if (printers.unreachable) {
        msgBox(this,
               QStringLiteral("Kartu tidak dapat dicetak: %1. Gunakan Save PDF... untuk menyimpan kartu.")
                   .arg(unreachableText(printers.reason)),
               MsgIcon::Critical, QString::fromLatin1(kPrintTitle));
        return;
    }
    if (printers.names.isEmpty()) {
        msgBox(this, QStringLiteral("Tidak ada printer yang terpasang. Gunakan Save PDF... untuk menyimpan kartu."),
               MsgIcon::Exclamation, QString::fromLatin1(kPrintTitle));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc_->title);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dialog.exec() == QDialog::Accepted)
        printOn(printer);
}

bool ReportPreview::printOn(QPrinter& printer)
{
    if (!doc_ || busy_)
        return false;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage() + 1;
    }
    const PaperChoice choice =
        choosePaper(QSizeF(doc_->pageWidth, doc_->pageHeight), printSystem().papers(printer));
    if (!choice.question.isEmpty()
        && msgBox(this, choice.question, MsgIcon::Question, QString::fromLatin1(kPrintTitle), MsgButtons::YesNo)
               != MsgResult::Yes)
        return false;
    busy_ = true;
    JobControl control;
    const DocumentPtr doc = doc_;
    PrintOutcome outcome = runJob<PrintOutcome>(
        this, QStringLiteral("Mencetak kartu..."), control,
        [&] { return report::printDocument(*doc, printer, choice, from, to, &control); });
    // "Batal" came after the job's last look at it: a job that may still
    // print is withdrawn now, before anything is told.
    if (control.stopped() && outcome.job > 0) {
        JobControl withdrawal;
        const PrintOutcome handedOn = outcome;
        outcome = runJob<PrintOutcome>(
            this, QStringLiteral("Membatalkan pencetakan..."), withdrawal,
            [&handedOn] { return report::withdrawJob(handedOn); }, false);
    }
    busy_ = false;
    switch (outcome.kind) {
    case PrintOutcome::Kind::Failed:
        msgBox(this, QStringLiteral("Kartu tidak dapat dicetak: %1").arg(outcome.text), MsgIcon::Critical,
               QString::fromLatin1(kPrintTitle));
        break;
    case PrintOutcome::Kind::Warning:
        msgBox(this, outcome.text, MsgIcon::Exclamation, QString::fromLatin1(kPrintTitle));
        break;
    case PrintOutcome::Kind::Cancelled:
        msgBox(this, outcome.text, MsgIcon::Information, QString::fromLatin1(kPrintTitle));
        break;
    case PrintOutcome::Kind::Printed:
        // "Batal" came only once the cards had gone: they print.
        if (control.stopped())
            msgBox(this, QStringLiteral("Pencetakan tidak dapat dibatalkan lagi; kartu tetap dicetak."),
                   MsgIcon::Information, QString::fromLatin1(kPrintTitle));
        break;
    }
    return outcome.printed();
}

void ReportPreview::savePdf()
{
    if (!doc_ || busy_)
        return;
    const QString start = QDir::home().filePath(
        (doc_->title.isEmpty() ? QStringLiteral("Lumadex") : doc_->title) + QStringLiteral(".pdf"));
    QString path = prompts().saveFile(this, QStringLiteral("Save PDF"), QStringLiteral("PDF (*.pdf)"), start);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    busy_ = true;
    JobControl control;
    const DocumentPtr doc = doc_;
    const bool ok = runJob<bool>(this, QStringLiteral("Menyimpan PDF..."), control,
                                 [&] { return doc->writePdf(path, &error, &control); });
    busy_ = false;
    // Told as it ended: a "Batal" that came once the file was complete
    // leaves it saved.
    const QString shown = QDir::toNativeSeparators(path);
    if (ok && control.stopped())
        msgBox(this, QStringLiteral("Penyimpanan PDF tidak dapat dibatalkan lagi; file %1 sudah disimpan.").arg(shown),
               MsgIcon::Information, applicationTitle());
    else if (!ok && control.stopped())
        msgBox(this, QStringLiteral("Penyimpanan PDF dibatalkan; file %1 tidak disimpan.").arg(shown),
               MsgIcon::Information, applicationTitle());
    else if (!ok)
        msgBox(this, QStringLiteral("File PDF tidak dapat disimpan:\n%1").arg(error), MsgIcon::Critical,
               applicationTitle());
}

void ReportPreview::reject()
{
    if (busy_)
        return;
    QDialog::reject();
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    case Qt::Key_Plus: zoomIn(); return;
    case Qt::Key_Minus: zoomOut(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

void ReportPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Fit to the size the dialog is shown at, so its first paint shows the
    // fitted page, and again once the window system has settled its size.
    applyFit();
    QTimer::singleShot(0, this, [this] { applyFit(); });
}

void ReportPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (fit_ != Fit::None && isVisible())
        applyFit();
}

// ---------------------------------------------------------------- previewReport

namespace {
PreviewHandler& previewHandler()
{
    static PreviewHandler h;
    return h;
}
} // namespace

void setPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

void previewReport(Report& report, QWidget* owner, const std::function<void()>& formatted)
{
    DocumentPtr doc;
    std::optional<QString> failure;
    {
        QProgressDialog progress(owner);
        progress.setWindowTitle(report.title());
        progress.setLabelText(report.progressText());
        progress.setCancelButtonText(QStringLiteral("Batal"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        // Shown half a second from now even when the first card waits for
        // its photo that long.
        progress.setValue(0);
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        bool rangeSet = false;
        // While the formatting waits for the workers (a photo), the progress
        // window goes on answering, and its "Batal" stops the wait.
        AnsweringWait answering([&progress] { return !progress.wasCanceled(); });
        try {
            doc = report.run([&](int done, int expected) {
                if (!rangeSet) {
                    progress.setRange(0, expected > 0 ? expected : 0);
                    rangeSet = true;
                }
                // Keep the window responsive without paying for it on every band.
                if (sinceUpdate.elapsed() >= 50 || done == expected) {
                    progress.setValue(expected > 0 ? std::min(done, expected) : 0);
                    QApplication::processEvents();
                    sinceUpdate.restart();
                }
                return !progress.wasCanceled();
            });
        } catch (const ReportError& e) {
            failure = e.text();
        }
    }
    // The progress window is gone before the message.
    if (failure) {
        msgBox(owner, *failure, MsgIcon::Critical, report.title());
        return;
    }
    if (!doc)
        return;
    if (formatted)
        formatted();
    if (previewHandler()) {
        previewHandler()(report, doc, owner);
        return;
    }
    ReportPreview preview(doc, owner);
    preview.setWindowTitle(report.title());
    preview.exec();
}

} // namespace lumadex::report
