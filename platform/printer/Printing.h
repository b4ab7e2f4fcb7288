#pragma once
// Printing a formatted document on a printer (Qt Print Support): its pages
// go on the paper that choosePaper() picks, the print system is asked
// whether the printer's queue takes the job, and whatever fails comes back
// with its reason.

#include "platform/report/PaperChoice.h"
#include "platform/report/ReportDocument.h"

#include <QStringList>

#include <functional>

class QPrinter;

namespace lumadex::report {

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
// paper's and nothing drawn outside the page. `refusal`, when given, is asked
// before the job starts and again before it is handed on; a reason it gives
// stops the job. Returns "" when the printer took every page, else the
// reason, in the operator's language.
QString printPages(const Document& doc, QPrinter& printer, int fromPage, int toPage, QPointF offset = QPointF(),
                   const std::function<QString()>& refusal = {});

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
