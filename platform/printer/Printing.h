#pragma once
// Printing a formatted document on a printer: its pages go on the paper that
// choosePaper() picks, the print system is asked whether the printer's queue
// takes the job, and whatever fails comes back with its reason.

#include "platform/report/PaperChoice.h"
#include "platform/report/ReportDocument.h"

#include <QLoggingCategory>
#include <QStringList>

class QPrinter;

namespace lumadex::report {

Q_DECLARE_LOGGING_CATEGORY(lcReport)

// What printing needs of the print system. The one in use asks the real one
// (the printers Qt knows, their sizes, and CUPS for the queue's state); a
// test installs its own.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Names of the printers installed.
    virtual QStringList printerNames() const = 0;
    // The paper sizes `printer` offers (a printer writing a PDF file takes
    // any size).
    virtual PrinterPapers papers(const QPrinter& printer) const = 0;
    // Why the queue of `printer` would not take a job now, in the operator's
    // language; "" when it would, or when `printer` writes a file.
    virtual QString refusal(const QPrinter& printer) const = 0;
};

// The print system in use: the real one unless a test installed another.
PrintSystem& printSystem();
// Installs `system` (not owned); nullptr restores the real one.
void setPrintSystem(PrintSystem* system);

// The paper of `printer` set up as `choice` says, full page, no margins.
// Returns "" when the printer has it so afterwards; else why not.
QString setUpPaper(QPrinter& printer, const PaperChoice& choice);

// Prints pages fromPage..toPage (1-based, inclusive; 0,0 = all) of `doc` on
// `printer` as `choice` places them: the paper set up, the queue asked before
// the job starts and again before it is handed on. Returns "" when printed,
// else the reason, in the operator's language.
QString printDocument(const Document& doc, QPrinter& printer, const PaperChoice& choice, int fromPage = 0,
                      int toPage = 0);

} // namespace lumadex::report
