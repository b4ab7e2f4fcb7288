#include "platform/printer/Printing.h"

#include "platform/FileCopy.h"
#include "platform/Logging.h"
#include "platform/StagingFile.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <cups/cups.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace lumadex::report {

namespace {

// The PDF for the print system where the folder for temporary files has no
// files without names: "lumadex-XXXXXX.pdf", locked while its print lives.
const OwnFilePattern kSpoolPattern{QLatin1String("lumadex-"), QLatin1String(".pdf")};

// CUPS, asked through libcups on its default connection (the server and
// encryption of the user's CUPS settings).
class CupsPrintSystem : public PrintSystem {
public:
    Printers printers() const override
    {
        Printers out;
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        if (count == 0 && notReached(cupsLastError())) {
            out.unreachable = true;
            out.reason = QString::fromLocal8Bit(cupsLastErrorString());
            return out;
        }
        // Named as the print dialog names them: "queue" or "queue/instance".
        for (int i = 0; i < count; ++i) {
            QString name = QString::fromLocal8Bit(dests[i].name);
            if (dests[i].instance)
                name += QLatin1Char('/') + QString::fromLocal8Bit(dests[i].instance);
            out.names << name;
        }
        cupsFreeDests(count, dests);
        return out;
    }

    PrinterPapers papers(const QPrinter& printer) const override
    {
        PrinterPapers papers;
        if (printer.outputFormat() != QPrinter::NativeFormat) {
            papers.customSizes = true;
            return papers;
        }
        const QPrinterInfo info(printer);
        papers.sizes = info.supportedPageSizes();
        papers.customSizes = info.supportsCustomPageSizes();
        papers.defaultSize = info.defaultPageSize();
        return papers;
    }

    QueueRefusal refusal(const QString& queue) const override
    {
        const QByteArray name = queue.toLocal8Bit();
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        if (!dest) {
            const QString why = QString::fromLocal8Bit(cupsLastErrorString());
            // A scheduler that is not running reads as an unknown printer:
            // tell the two apart.
            if (QString notReached; !schedulerAnswers(&notReached))
                return {QueueRefusal::Kind::Unreachable, notReached};
            return {QueueRefusal::Kind::NoSuchQueue, why};
        }
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
        cupsFreeDests(1, dest);
        if (!refuses)
            return {};
        // Why it rejects jobs, as set with the rejection (cupsreject -r).
        return {QueueRefusal::Kind::NotAccepting, queueState(queue).message};
    }

    int createJob(const QString& queue, const QString& title, const JobOptions& options) override
    {
        QList<cups_option_t> list;
        list.reserve(options.size());
        for (const auto& [name, value] : options)
            list.append(cups_option_t{const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
        return cupsCreateJob(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), title.toUtf8().constData(),
                             int(list.size()), list.isEmpty() ? nullptr : list.data());
    }

    bool startDocument(const QString& queue, int job, const QString& name) override
    {
        return cupsStartDocument(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), job, name.toUtf8().constData(),
                                 CUPS_FORMAT_PDF, 1)
            == HTTP_STATUS_CONTINUE;
    }

    bool writeData(const QByteArray& data) override
    {
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    }

    bool finishDocument(const QString& queue) override
    {
        return succeeded(cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData()));
    }

    bool cancelJob(const QString& queue, int job) override
    {
        return succeeded(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), job, 0));
    }

    PrintSystemError lastError() const override
    {
        const ipp_status_t status = cupsLastError();
        const QString reason = QString::fromLocal8Bit(cupsLastErrorString());
        return {reason, notReached(status)};
    }

    JobStatus jobStatus(const QString& queue, int job) override
    {
        JobStatus status;
        static const char* const jobAttrs[] = {"job-state", "job-printer-state-message"};
        if (ipp_t* answer = ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/" + QByteArray::number(job), jobAttrs)) {
            if (succeeded(ippGetStatusCode(answer))) {
                if (ipp_attribute_t* a = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM))
                    status.state = stateOf(ippGetInteger(a, 0));
                // The scheduler's own message only: its keywords for the job
                // ("job-printing") are not words for the operator.
                status.reason = textOf(answer, "job-printer-state-message", IPP_TAG_TEXT);
            }
            ippDelete(answer);
        }
        if (status.state == JobStatus::State::Unknown) {
            // A scheduler gone has nothing to say of the queue either.
            if (const PrintSystemError error = lastError(); error.unreachable)
                return {JobStatus::State::Unreachable, error.reason, false, {}};
        }

        const QueueState queueNow = queueState(queue);
        status.queueStopped = queueNow.stopped;
        status.queueReason = queueNow.message;
        return status;
    }

    void wait(int ms) override
    {
        // Painting goes on; a click does not start another print meanwhile.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    qint64 clockMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

private:
    // A queue as the scheduler reports it.
    struct QueueState {
        bool stopped = false; // paused: its jobs wait
        QString message;      // the scheduler's message for it; may be empty
    };

    static bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

    // Whether the scheduler can be connected to now; when not, why not.
    static bool schedulerAnswers(QString* why = nullptr)
    {
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
        if (!http) {
            if (why)
                *why = QStringLiteral("no connection to %1").arg(QString::fromLocal8Bit(cupsServer()));
            return false;
        }
        httpClose(http);
        return true;
    }

    // Whether a call failed because the scheduler was not reached. libcups
    // tells a connection it could not make as "service unavailable", and a
    // connection lost on the way as an internal error carrying the operating
    // system's error text; the scheduler's own internal errors come while it
    // still answers.
    static bool notReached(ipp_status_t status)
    {
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return true;
        return status == IPP_STATUS_ERROR_INTERNAL && !schedulerAnswers();
    }

    // Asks the scheduler for the two attributes `attrs` of the job or printer
    // at `path` (the name of its address `uriName`); its answer, to be
    // deleted, or nullptr when none came.
    static ipp_t* ask(ipp_op_t op, const char* uriName, const QByteArray& path, const char* const (&attrs)[2])
    {
        ipp_t* request = ippNewRequest(op);
        char uri[HTTP_MAX_URI];
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, path.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, attrs);
        return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    }

    // The state of `queue` and the scheduler's message for it; nothing when
    // it gives no answer.
    static QueueState queueState(const QString& queue)
    {
        QueueState state;
        static const char* const queueAttrs[] = {"printer-state", "printer-state-message"};
        if (ipp_t* answer =
                ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue.toLocal8Bit(), queueAttrs)) {
            if (succeeded(ippGetStatusCode(answer))) {
                if (ipp_attribute_t* a = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM))
                    state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
                state.message = textOf(answer, "printer-state-message", IPP_TAG_TEXT);
            }
            ippDelete(answer);
        }
        return state;
    }

    static JobStatus::State stateOf(int state)
    {
        switch (state) {
        case IPP_JSTATE_PENDING: return JobStatus::State::Pending;
        case IPP_JSTATE_HELD: return JobStatus::State::Held;
        case IPP_JSTATE_PROCESSING: return JobStatus::State::Processing;
        case IPP_JSTATE_STOPPED: return JobStatus::State::Stopped;
        case IPP_JSTATE_CANCELED: return JobStatus::State::Cancelled;
        case IPP_JSTATE_ABORTED: return JobStatus::State::Aborted;
        case IPP_JSTATE_COMPLETED: return JobStatus::State::Completed;
        default: return JobStatus::State::Unknown;
        }
    }

    static QString textOf(ipp_t* answer, const char* name, ipp_tag_t tag)
    {
        ipp_attribute_t* a = ippFindAttribute(answer, name, tag);
        return a ? QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed() : QString();
    }
};

PrintSystem*& installed()
{
    static PrintSystem* system = nullptr;
    return system;
}

// Whether two page sizes are the same within a point, as laid on the paper.
bool sameSizePoints(QSizeF a, QSizeF b)
{
    return std::abs(a.width() - b.width()) <= 1.0 && std::abs(a.height() - b.height()) <= 1.0;
}

} // namespace

PrintSystem& printSystem()
{
    static CupsPrintSystem real;
    return installed() ? *installed() : real;
}

void setPrintSystem(PrintSystem* system)
{
    installed() = system;
}

void applyPageLayout(const Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(doc));
}

bool print(const Document& doc, QPrinter& printer, int fromPage, int toPage)
{
    applyPageLayout(doc, printer);
    return printPages(doc, printer, fromPage, toPage).isEmpty();
}

namespace {
// Whether the printer writes a file (Qt turns a printer it cannot find into
// one writing a file without a name: that is still a printer).
bool writesFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// What the printer is to the operator: a file, or a printer by its name.
QString printerLabel(const QPrinter& printer)
{
    if (writesFile(printer))
        return QStringLiteral("berkas \"%1\"").arg(printer.outputFileName());
    if (printer.printerName().isEmpty())
        return QStringLiteral("printer");
    return QStringLiteral("printer \"%1\"").arg(printer.printerName());
}
} // namespace

namespace {
// printPages, the printer named `label` in what is told.
QString drawPages(const Document& doc, QPrinter& printer, int fromPage, int toPage, QPointF offset,
                  JobControl* control, const QString& label)
{
    printer.setDocName(doc.title);
    int first = 0;
    int last = doc.pageCount() - 1;
    if (fromPage > 0 || toPage > 0) {
        if (fromPage > 0)
            first = fromPage - 1;
        if (toPage > 0)
            last = std::min<int>(last, toPage - 1);
    }
    if (first > last)
        return QString(); // no page in the range: nothing to print
    QPainter painter;
    if (!painter.begin(&printer) || printer.printerState() == QPrinter::Error) {
        if (painter.isActive())
            painter.end();
        return writesFile(printer) ? QStringLiteral("%1 tidak dapat ditulis").arg(label)
                                   : QStringLiteral("%1 tidak dapat dimulai").arg(label);
    }
    const double pxPerTwip = printer.resolution() / kTwipsPerInch;
    const QRectF page(offset * pxPerTwip, QSizeF(doc.pageWidth, doc.pageHeight) * pxPerTwip);
    PageCache ahead(doc, 0, pagesAhead());
    if (control)
        control->setTotal(last - first + 1);
    for (int i = first; i <= last; ++i) {
        if (control && control->stopped()) {
            printer.abort();
            painter.end();
            qCInfo(lcPrinting) << "printing" << doc.title << "stopped by the operator at page" << i + 1;
            return QString();
        }
        if ((i > first && !printer.newPage()) || printer.printerState() == QPrinter::Error) {
            painter.end();
            return QStringLiteral("halaman %1 tidak dapat dicetak pada %2").arg(i + 1).arg(label);
        }
        const PageParts parts = ahead.page(i);
        painter.save();
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        doc.renderPage(painter, i, pxPerTwip, &parts);
        painter.restore();
        if (control)
            control->pageDone();
    }
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return QStringLiteral("%1 tidak dapat menyelesaikan pekerjaan cetak").arg(label);
    return QString();
}
} // namespace

QString printPages(const Document& doc, QPrinter& printer, int fromPage, int toPage, QPointF offset,
                   JobControl* control)
{
    return drawPages(doc, printer, fromPage, toPage, offset, control, printerLabel(printer));
}

QString setUpPaper(QPrinter& printer, const PaperChoice& choice)
{
    printer.setFullPage(true);
    printer.setPageOrientation(choice.orientation);
    printer.setPageSize(choice.paper);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // The printer may keep a size of its own instead: then say so rather
    // than print on a paper the pages were not placed for.
    const QPageLayout taken = printer.pageLayout();
    QPageLayout wanted(choice.paper, choice.orientation, QMarginsF());
    if (taken.orientation() != choice.orientation
        || !sameSizePoints(taken.fullRect(QPageLayout::Point).size(), wanted.fullRect(QPageLayout::Point).size()))
        return QStringLiteral("printer \"%1\" tidak menerima ukuran kertas %2")
            .arg(printer.printerName(), paperName(choice.paper));
    return QString();
}

QString unreachableText(const QString& reason)
{
    qCWarning(lcPrinting) << "print system not reached:" << reason;
    return QStringLiteral("sistem cetak tidak dapat dihubungi");
}

QString refusalText(const QueueRefusal& refusal, const QString& queue)
{
    const QString printer = QStringLiteral("printer \"%1\" ").arg(queue);
    auto because = [&refusal](const QString& text) {
        return refusal.reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, refusal.reason);
    };
    switch (refusal.kind) {
    case QueueRefusal::Kind::None: return QString();
    case QueueRefusal::Kind::NoSuchQueue:
        return because(printer + QStringLiteral("tidak ditemukan pada sistem cetak"));
    case QueueRefusal::Kind::NotAccepting:
        return because(printer + QStringLiteral("sedang tidak menerima pekerjaan cetak"));
    case QueueRefusal::Kind::Unreachable: return unreachableText(refusal.reason);
    }
    return QString();
}

JobOptions jobOptions(const QPrinter& printer)
{
    JobOptions options;
    auto add = [&options](const QByteArray& name, const QByteArray& value) { options.append({name, value}); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer.copyCount();
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        add("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    }
    if (landscape)
        add("landscape", "");
    // The printer's own options chosen in the print dialog (its page set,
    // the driver's settings), which Qt's CUPS support keeps in the printer's
    // engine as name, value, name, value...
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    const QStringList more = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < more.size(); i += 2)
        add(more.at(i).toLocal8Bit(), more.at(i + 1).toLocal8Bit());
    return options;
}

namespace {

// The parts of a job's hand-off: how long the job is watched once taken,
// how often it is read meanwhile, and the size of the pieces the PDF goes in.
constexpr qint64 kWatchMs = 2000;
constexpr int kStatusPauseMs = 200;
constexpr qint64 kPieceBytes = 64 * 1024;
// The pipe a printed PDF comes through, and the pieces it is read in.
constexpr int kPipeBytes = 1 << 20;

PrintOutcome failed(const QString& why)
{
    return {PrintOutcome::Kind::Failed, why};
}

PrintOutcome cancelled()
{
    return {PrintOutcome::Kind::Cancelled, QStringLiteral("Pencetakan dibatalkan; kartu tidak dicetak.")};
}

// A job stopped by the operator after it was created: withdrawn from the
// print system, or told as a warning when it will not be withdrawn.
PrintOutcome withdrawn(PrintSystem& system, const QString& queue, int job)
{
    if (system.cancelJob(queue, job)) {
        qCInfo(lcPrinting) << "job" << job << "on" << queue << "withdrawn by the operator";
        return cancelled();
    }
    const PrintSystemError error = system.lastError();
    qCWarning(lcPrinting) << "job" << job << "on" << queue << "not withdrawn:" << error.reason;
    if (error.unreachable)
        return {PrintOutcome::Kind::Warning,
                QStringLiteral("Pencetakan tidak dapat dibatalkan: %1; kartu mungkin tetap dicetak.")
                    .arg(unreachableText(error.reason))};
    const QString why = error.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.reason);
    return {PrintOutcome::Kind::Warning,
            QStringLiteral("Pekerjaan cetak pada printer \"%1\" tidak dapat dibatalkan lagi%2; kartu tetap dicetak.")
                .arg(queue, why)};
}

// Why the print system did not take its part of the job.
QString refusedText(PrintSystem& system, const QString& queue, const QString& what)
{
    const PrintSystemError error = system.lastError();
    if (error.unreachable)
        return unreachableText(error.reason);
    const QString text = QStringLiteral("printer \"%1\" %2").arg(queue, what);
    return error.reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, error.reason);
}

// Sends the spooled PDF as the document of `job`; "" when the print system
// took it (or `control` was asked to stop: the rest is not sent), else why
// not.
QString sendDocument(PrintSystem& system, const QString& queue, int job, const QString& name, QFile& pdf,
                     const JobControl* control)
{
    const QString unsent = QStringLiteral("tidak menerima kartu yang dikirim");
    if (!system.startDocument(queue, job, name))
        return refusedText(system, queue, unsent);
    if (!pdf.seek(0))
        return QStringLiteral("berkas cetak sementara tidak dapat dibaca (%1)").arg(pdf.errorString());
    while (!pdf.atEnd()) {
        if (control && control->stopped())
            return QString();
        const QByteArray piece = pdf.read(kPieceBytes);
        if (piece.isEmpty() && pdf.error() != QFileDevice::NoError)
            return QStringLiteral("berkas cetak sementara tidak dapat dibaca (%1)").arg(pdf.errorString());
        if (!system.writeData(piece))
            return refusedText(system, queue, unsent);
    }
    if (!system.finishDocument(queue))
        return refusedText(system, queue, QStringLiteral("menolak pekerjaan cetak"));
    return QString();
}

// What the operator is told of a job that was taken but does not print now;
// "" while it may still print as it should.
QString jobWarning(const JobStatus& status, const QString& queue)
{
    // What happened, the print system's message with it, then what it means
    // for the cards.
    auto told = [](const QString& what, const QString& reason, const QString& cards) {
        return (reason.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, reason)) + QStringLiteral("; ")
            + cards;
    };
    // A job the printer stopped or failed: when the scheduler says nothing
    // of the job itself, what it says of the printer is why.
    const QString printerFault = status.reason.isEmpty() ? status.queueReason : status.reason;
    const QString job = QStringLiteral("Pekerjaan cetak pada printer \"%1\" ").arg(queue);
    const QString notYet = QStringLiteral("kartu belum dicetak.");
    const QString notPrinted = QStringLiteral("kartu tidak dicetak.");
    switch (status.state) {
    case JobStatus::State::Unreachable:
        // The job was handed on; whatever became of it since is not known.
        return QStringLiteral("Sistem cetak tidak dapat dihubungi lagi setelah pekerjaan cetak dikirim ke "
                              "printer \"%1\"; tidak diketahui apakah kartu sudah dicetak.")
            .arg(queue);
    case JobStatus::State::Held:
        return told(job + QStringLiteral("ditahan oleh sistem cetak"), status.reason, notYet);
    case JobStatus::State::Stopped:
        return told(job + QStringLiteral("dihentikan oleh sistem cetak"), printerFault, notYet);
    case JobStatus::State::Aborted:
        return told(job + QStringLiteral("digagalkan oleh sistem cetak"), printerFault, notPrinted);
    case JobStatus::State::Cancelled:
        return told(job + QStringLiteral("dibatalkan"), status.reason, notPrinted);
    default: break;
    }
    // A queue the scheduler stopped on this job's fault may carry the
    // fault in the job's message only.
    if (status.queueStopped)
        return told(QStringLiteral("Printer \"%1\" sedang dihentikan").arg(queue),
                    status.queueReason.isEmpty() ? status.reason : status.queueReason,
                    QStringLiteral("kartu akan dicetak setelah printer dijalankan kembali."));
    return QString();
}

// Whether a job in `state` may still print, so that there is a job to
// withdraw.
bool mayStillPrint(JobStatus::State state)
{
    switch (state) {
    case JobStatus::State::Cancelled:
    case JobStatus::State::Aborted:
    case JobStatus::State::Completed:
    case JobStatus::State::Unknown: return false;
    default: return true;
    }
}

// Watches a job just taken until it completes or two seconds end: a warning
// when it does not print as it should or the print system can no longer be
// reached, else Printed (also when it still waits behind other jobs or
// prints when the time is up). A stop asked for at any moment of the watch,
// a read of the job's state included, withdraws the job, whatever that read
// said of it.
PrintOutcome watchJob(PrintSystem& system, const QString& queue, int job, const JobControl* control)
{
    const qint64 start = system.clockMs();
    JobStatus::State last = JobStatus::State::Pending;
    for (;;) {
        if (control && control->stopped())
            return withdrawn(system, queue, job);
        const qint64 readStart = system.clockMs();
        const JobStatus status = system.jobStatus(queue, job);
        const qint64 now = system.clockMs();
        last = status.state;
        if (status.state == JobStatus::State::Unreachable)
            qCWarning(lcPrinting) << "state of job" << job << "on" << queue
                                  << "not read, print system not reached:" << status.reason;
        if (control && control->stopped()) {
            if (status.state == JobStatus::State::Cancelled || status.state == JobStatus::State::Aborted) {
                qCInfo(lcPrinting) << "job" << job << "on" << queue << "stopped by the operator, already ended:"
                                   << (status.state == JobStatus::State::Cancelled ? "cancelled" : "aborted");
                return cancelled();
            }
            return withdrawn(system, queue, job);
        }
        const QString warning = jobWarning(status, queue);
        if (!warning.isEmpty()) {
            qCWarning(lcPrinting) << "job" << job << "on" << queue << "does not print now:" << warning;
            PrintOutcome outcome{PrintOutcome::Kind::Warning, warning};
            if (mayStillPrint(status.state)) {
                outcome.queue = queue;
                outcome.job = job;
            }
            return outcome;
        }
        if (status.state == JobStatus::State::Unknown) {
            qCInfo(lcPrinting) << "state of job" << job << "on" << queue << "not read:" << system.lastError().reason;
            break;
        }
        if (status.state == JobStatus::State::Completed)
            break;
        // Waiting or printing: read again when another pause and another
        // read as long as this one still end within the time.
        if (now - start + kStatusPauseMs + (now - readStart) >= kWatchMs) {
            qCInfo(lcPrinting) << "job" << job << "on" << queue << "still"
                               << (status.state == JobStatus::State::Processing ? "printing" : "waiting")
                               << "after the watch";
            break;
        }
        system.wait(kStatusPauseMs);
    }
    if (control && control->stopped())
        return withdrawn(system, queue, job);
    PrintOutcome printed;
    if (mayStillPrint(last)) {
        printed.queue = queue;
        printed.job = job;
    }
    return printed;
}

// The PDF a printer writes, taken through a pipe into `file` as it is
// written: Qt's PDF writer ignores a refused write, and a file it writes
// itself would end short on a full disk with nothing said. The printer is
// pointed at the pipe (fileName()); what comes out of it goes into `file`,
// whose first refusal is kept while the rest is drained.
class PdfPipe {
public:
    explicit PdfPipe(WholeFileWriter& file) : file_(file)
    {
        // A pipe whose reader is gone must fail the write, not end the program.
        static std::once_flag ignored;
        std::call_once(ignored, [] { std::signal(SIGPIPE, SIG_IGN); });
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            code_ = errno;
            return;
        }
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
        // A larger pipe lets the printer write on with fewer turns between
        // it and the copy; where the system gives less, the pipe is only
        // slower.
        ::fcntl(writeEnd_, F_SETPIPE_SZ, kPipeBytes);
        copier_ = std::thread([this] { copy(); });
    }
    ~PdfPipe() { finish(); }
    PdfPipe(const PdfPipe&) = delete;
    PdfPipe& operator=(const PdfPipe&) = delete;

    bool isOpen() const { return writeEnd_ >= 0; }
    // Why there is no pipe (errno).
    int code() const { return code_; }
    // Where the printer writes.
    QString fileName() const { return QStringLiteral("/proc/self/fd/%1").arg(writeEnd_); }
    // Once the printer has closed its own end: waits for the rest to come out.
    void finish()
    {
        if (writeEnd_ >= 0) {
            ::close(writeEnd_);
            writeEnd_ = -1;
        }
        if (copier_.joinable())
            copier_.join();
        if (readEnd_ >= 0) {
            ::close(readEnd_);
            readEnd_ = -1;
        }
    }

private:
    void copy()
    {
        QByteArray piece(kPipeBytes, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(readEnd_, piece.data(), size_t(piece.size()));
            const int code = n < 0 ? errno : 0;
            if (code == EINTR)
                continue;
            if (n < 0) {
                // Never met on a pipe of one's own; the printer's writes
                // then fail too, and the file is not written.
                qCWarning(lcPrinting) << "the PDF printed cannot be read from its pipe:" << std::strerror(code);
                file_.discard();
                ::close(readEnd_);
                readEnd_ = -1;
                return;
            }
            if (n == 0)
                return;
            file_.write(piece.constData(), n); // a refusal is kept by the file
        }
    }

    WholeFileWriter& file_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    int code_ = 0;
    std::thread copier_;
};

// Draws the pages on `printer`, its PDF going into `file` (begun) through a
// pipe: "" when every page went and `file` holds them all, else why not;
// `file` is committed by the caller.
QString printPdfInto(const Document& doc, QPrinter& printer, WholeFileWriter& file, int fromPage, int toPage,
                     QPointF offset, JobControl* control)
{
    PdfPipe pipe(file);
    if (!pipe.isOpen())
        return QStringLiteral("berkas PDF tidak dapat dibuat (%1)").arg(QString::fromLocal8Bit(std::strerror(pipe.code())));
    const QString named = printer.outputFileName();
    printer.setOutputFileName(pipe.fileName());
    QString why =
        drawPages(doc, printer, fromPage, toPage, offset, control, QStringLiteral("berkas \"%1\"").arg(named));
    pipe.finish();
    printer.setOutputFileName(named);
    // A page that could not be drawn for a refused write: the refusal is why.
    if (file.errorCode() != 0) {
        qCWarning(lcPrinting) << "the PDF printed into" << named << "is not written:" << file.systemReason();
        why = file.failureText();
    }
    return why;
}

// Draws the pages into a PDF as the printer's paper is set up and hands it
// on to the print system as one job on the printer's queue.
PrintOutcome handOn(const Document& doc, QPrinter& printer, QPointF offset, int fromPage, int toPage,
                    JobControl* control)
{
    PrintSystem& system = printSystem();
    // "queue/instance": the instance is a set of options on the queue.
    const QString queue = printer.printerName().section(QLatin1Char('/'), 0, 0);
    if (queue.isEmpty())
        return failed(QStringLiteral("tidak ada printer yang dipilih"));
    if (const QString why = refusalText(system.refusal(queue), queue); !why.isEmpty())
        return failed(why);

    // The PDF for the print system has no name (a file of a name of its
    // own, locked and taken away at once, where the folder's file system
    // has no such files): a print killed at any moment leaves nothing.
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    removeUnlockedFiles(temporary, kSpoolPattern, lcFiles(), "unfinished print files");
    int code = 0;
    const int spoolFd = namelessFile(temporary, kSpoolPattern, &code);
    QFile spool;
    if (spoolFd < 0 || !spool.open(spoolFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        if (spoolFd >= 0)
            ::close(spoolFd);
        const QString why = spoolFd < 0 ? writeFailureReason(code) : spool.errorString();
        qCWarning(lcPrinting) << "the PDF for the print system cannot be made in" << QDir::tempPath() << ":" << why;
        return failed(QStringLiteral("berkas cetak sementara tidak dapat dibuat (%1)").arg(why));
    }
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(spool.fileName());
    pdf.setResolution(printer.resolution());
    pdf.setColorMode(printer.colorMode());
    pdf.setCreator(printer.creator());
    pdf.setFullPage(true);
    pdf.setPageLayout(printer.pageLayout());
    {
        WholeFileWriter into;
        into.beginOn(spool.handle());
        QString why = printPdfInto(doc, pdf, into, fromPage, toPage, offset, control);
        if (why.isEmpty() && !into.commit())
            why = into.failureText();
        if (!why.isEmpty()) {
            if (into.errorCode() != 0)
                why = QStringLiteral("berkas cetak sementara tidak dapat ditulis (%1)")
                          .arg(writeFailureReason(into.errorCode()));
            return failed(why);
        }
    }
    if (control && control->stopped())
        return cancelled(); // nothing went to the print system
    if (spool.size() == 0)
        return {}; // no page in the range: nothing to print

    const QString title = doc.title.isEmpty() ? QStringLiteral("Lumadex") : doc.title;
    const int job = system.createJob(queue, title, jobOptions(printer));
    if (job <= 0)
        return failed(refusedText(system, queue, QStringLiteral("menolak pekerjaan cetak")));
    if (const QString why = sendDocument(system, queue, job, title, spool, control); !why.isEmpty()) {
        if (!system.cancelJob(queue, job))
            qCWarning(lcPrinting) << "job" << job << "on" << queue
                                  << "not withdrawn:" << system.lastError().reason;
        return failed(why);
    }
    if (control && control->stopped())
        return withdrawn(system, queue, job);
    qCInfo(lcPrinting) << "job" << job << "taken by" << queue;
    return watchJob(system, queue, job, control);
}

// Prints into the file the printer names: the file takes its name only
// once every page is in it; a print stopped or failed leaves whatever stood
// under the name as it was.
PrintOutcome printIntoFile(const Document& doc, QPrinter& printer, QPointF offset, int fromPage, int toPage,
                           JobControl* control)
{
    WholeFileWriter file;
    if (!file.begin(printer.outputFileName())) {
        qCWarning(lcPrinting) << "the file" << printer.outputFileName() << "cannot be printed into:"
                              << file.systemReason();
        return failed(file.failureText());
    }
    if (const QString why = printPdfInto(doc, printer, file, fromPage, toPage, offset, control); !why.isEmpty())
        return failed(why);
    if (control && control->stopped()) {
        qCInfo(lcPrinting) << "the file" << printer.outputFileName() << "stopped before it was complete; not written";
        return cancelled();
    }
    if (file.taken() == 0)
        return {}; // no page in the range: no file
    if (!file.commit()) {
        qCWarning(lcPrinting) << "the file" << printer.outputFileName() << "is not written:" << file.systemReason();
        return failed(file.failureText());
    }
    return {};
}

} // namespace

PrintOutcome printDocument(const Document& doc, QPrinter& printer, const PaperChoice& choice, int fromPage,
                           int toPage, JobControl* control)
{
    PrintOutcome outcome;
    if (const QString why = setUpPaper(printer, choice); !why.isEmpty())
        outcome = failed(why);
    else if (!writesFile(printer))
        outcome = handOn(doc, printer, choice.offset, fromPage, toPage, control);
    else
        outcome = printIntoFile(doc, printer, choice.offset, fromPage, toPage, control);
    if (outcome.kind == PrintOutcome::Kind::Failed)
        qCWarning(lcPrinting) << "printing" << doc.title << "failed:" << outcome.text;
    return outcome;
}

PrintOutcome withdrawJob(const PrintOutcome& outcome)
{
    if (outcome.job <= 0 || outcome.queue.isEmpty())
        return outcome;
    return withdrawn(printSystem(), outcome.queue, outcome.job);
}

} // namespace lumadex::report
