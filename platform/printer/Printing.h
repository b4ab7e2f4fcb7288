#pragma once
// Printing a formatted document on a printer (Qt Print Support): its pages
// go on the paper that choosePaper() picks and are handed to the print system
// (CUPS) as one job whose every answer is checked; whatever fails comes back
// with its reason.

#include "platform/report/PaperChoice.h"
#include "platform/report/ReportDocument.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <utility>

class QPrinter;

namespace lumadex::report {

// The printers of the print system.
struct Printers {
    QStringList names;
    // The print system could not be reached: nothing is known of its
    // printers.
    bool unreachable = false;
    QString reason; // why not, in the system's words (for the log only)
};

// What the print system said about the last of its calls that failed.
struct PrintSystemError {
    // In its own words; may be empty. When it was not reached this is the
    // system's error text (for the log only), never shown.
    QString reason;
    bool unreachable = false; // it could not be reached at all
};

// Why a queue would not take a job now.
struct QueueRefusal {
    enum class Kind {
        None,         // it would take one
        NoSuchQueue,  // the print system has no such printer
        NotAccepting, // the queue rejects jobs
        Unreachable,  // the print system could not be reached
    };
    Kind kind = Kind::None;
    // The print system's own words: its message for the queue (why it
    // rejects jobs), or its error; Unreachable: for the log only.
    QString reason;
};

// A job's options as the print system takes them: name and value.
using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// A job as the print system reports it a moment after taking it, and the
// state of its queue.
struct JobStatus {
    enum class State { Unknown, Unreachable, Pending, Held, Processing, Stopped, Cancelled, Aborted, Completed };
    // Unknown: the print system gave no answer; Unreachable: it could no
    // longer be reached, so whatever became of the job is not known.
    State state = State::Unknown;
    // Its message for the job; may be empty. Unreachable: the system's error
    // text (for the log only).
    QString reason;
    bool queueStopped = false;    // the queue is paused: its jobs wait
    QString queueReason;          // its message for the queue; may be empty
};

// What printing needs of the print system, each call one request of it. The
// one in use asks CUPS; a test installs its own.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // The printers installed, or why the print system cannot be asked.
    virtual Printers printers() const = 0;
    // The paper sizes `printer` offers (a printer writing a PDF file takes
    // any size).
    virtual PrinterPapers papers(const QPrinter& printer) const = 0;
    // Whether `queue` would take a job now, and why not.
    virtual QueueRefusal refusal(const QString& queue) const = 0;

    // Handing a job on. Each returns false (createJob 0) when the print
    // system refused or could not be reached; lastError() says why.
    // A new job on `queue`; returns its number.
    virtual int createJob(const QString& queue, const QString& title, const JobOptions& options) = 0;
    // The job's one document, a PDF, begins...
    virtual bool startDocument(const QString& queue, int job, const QString& name) = 0;
    // ... goes on in pieces ...
    virtual bool writeData(const QByteArray& data) = 0;
    // ... and ends: the print system says whether it takes the job.
    virtual bool finishDocument(const QString& queue) = 0;
    // Withdraws a job that could not be handed on whole.
    virtual bool cancelJob(const QString& queue, int job) = 0;
    virtual PrintSystemError lastError() const = 0;

    // The state of `job` on `queue` now.
    virtual JobStatus jobStatus(const QString& queue, int job) = 0;
    // Waits `ms` milliseconds, the program's windows kept painted.
    virtual void wait(int ms) = 0;
    // A clock in milliseconds that only goes forward, for how long a job
    // has been watched.
    virtual qint64 clockMs() const = 0;
};

// How a print ended.
struct PrintOutcome {
    enum class Kind {
        Printed, // every page went to the printer or file
        Warning, // the print system took the job, but it does not print now
        Failed,  // nothing was printed
        Cancelled, // stopped by the operator: nothing printed, the job withdrawn
    };
    PrintOutcome(Kind kind = Kind::Printed, QString text = QString()) : kind(kind), text(std::move(text)) {}

    Kind kind;
    // Warning, Cancelled: what the operator is told; Failed: why not. In the
    // operator's language.
    QString text;
    // Printed, Warning: the job handed on, while it may still print (it
    // waits, prints, is held or stopped, or its end is not known); job 0
    // when there is none to withdraw.
    QString queue;
    int job = 0;
    bool printed() const { return kind == Kind::Printed; }
};

// What the operator is told of a print system that could not be reached:
// one fixed sentence ("sistem cetak tidak dapat dihubungi"). The system's own
// reason, an error text of the operating system, goes to the log only.
QString unreachableText(const QString& reason);

// Why `queue` would not take a job, in the operator's language; "" when it
// would.
QString refusalText(const QueueRefusal& refusal, const QString& queue);

// The options for a job on `printer` as the print dialog set them up: the
// paper, copies and their collation, both sides, the orientation and the
// printer's own options chosen in the dialog.
JobOptions jobOptions(const QPrinter& printer);

// The print system in use: the real one unless a test installed another.
PrintSystem& printSystem();
// Installs `system` (not owned); nullptr restores the real one.
void setPrintSystem(PrintSystem* system);

// The document's page size and orientation applied to a printer.
void applyPageLayout(const Document& doc, QPrinter& printer);

// Prints pages fromPage..toPage (1-based, inclusive; 0,0 = all) of `doc` on
// a printer; sets the printer's page size and orientation to the document's
// page first. Returns false when the printer cannot be started or finished
// (an unreachable printer, an output file that cannot be written). Printing
// on a real printer, whose papers and queue have their say, goes through
// printDocument() below.
bool print(const Document& doc, QPrinter& printer, int fromPage = 0, int toPage = 0);

// Draws pages fromPage..toPage of `doc` (as print()) on `printer` as its
// paper is set up, each page's top-left corner `offset` twips from the
// paper's and nothing drawn outside the page. Returns "" when the printer
// took every page, else the reason, in the operator's language. With a
// `control`, counts the pages drawn into it and stops when it is asked to
// (the printer's run aborted; "" returned).
QString printPages(const Document& doc, QPrinter& printer, int fromPage, int toPage, QPointF offset = QPointF(),
                   JobControl* control = nullptr);

// The paper of `printer` set up as `choice` says, full page, no margins.
// Returns "" when the printer has it so afterwards; else why not.
QString setUpPaper(QPrinter& printer, const PaperChoice& choice);

// Prints pages fromPage..toPage (1-based, inclusive; 0,0 = all) of `doc` on
// `printer` as `choice` places them, the paper set up first. A printer that
// writes a file is drawn on directly. For a printer of the print system, the
// queue is asked first; the pages are then drawn into a PDF and handed on as
// one job with the options of the print dialog, each answer of the print
// system checked, and the job watched until it completes or two seconds
// end, so that a job held, stopped, aborted or cancelled, a paused queue, or
// a print system that can no longer be reached while the job is watched, is
// told as a warning; a job still waiting or printing then is taken as
// printed. With a `control`, counts the pages drawn into it and stops when
// it is asked to: before the job is handed on nothing goes to the print
// system (a file being written is removed), after it the job is withdrawn
// (Cancelled; a job the print system will not withdraw any more is told
// as a warning), whatever the job's state when it was read, but for a job
// the print system itself cancelled or aborted, which is told as
// cancelled.
PrintOutcome printDocument(const Document& doc, QPrinter& printer, const PaperChoice& choice, int fromPage = 0,
                           int toPage = 0, JobControl* control = nullptr);

// Withdraws the job of `outcome` (one printDocument gave) from the print
// system, for an operator who asked to stop once printDocument had ended:
// Cancelled when it is withdrawn, a warning when the print system will not
// withdraw it any more; `outcome` itself when it holds no job.
PrintOutcome withdrawJob(const PrintOutcome& outcome);

} // namespace lumadex::report
