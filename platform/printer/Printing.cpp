#include "platform/printer/Printing.h"

#include "platform/Logging.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>

namespace lumadex::report {

namespace {

// The printers Qt knows and their sizes; the queue's state from CUPS, the
// print system Qt's own printing hands its jobs to.
class CupsPrintSystem : public PrintSystem {
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }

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

    QString refusal(const QPrinter& printer) const override
    {
        if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
            return QString();
        // "queue/instance": the instance is a set of options on the queue.
        const QString full = printer.printerName();
        const QByteArray name = full.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
        const QByteArray instance = full.section(QLatin1Char('/'), 1).toLocal8Bit();
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData());
        if (!dest) {
            const QString why = QString::fromLocal8Bit(cupsLastErrorString());
            // A scheduler that is not running reads as an unknown printer:
            // tell the two apart.
            http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                        5000, nullptr);
            if (!http)
                return QStringLiteral("sistem cetak tidak dapat dihubungi (%1)")
                    .arg(QString::fromLocal8Bit(cupsLastErrorString()));
            httpClose(http);
            return QStringLiteral("printer \"%1\" tidak ditemukan pada sistem cetak (%2)").arg(full, why);
        }
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
        cupsFreeDests(1, dest);
        if (refuses)
            return QStringLiteral("printer \"%1\" sedang tidak menerima pekerjaan cetak").arg(full);
        return QString();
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

QString printPages(const Document& doc, QPrinter& printer, int fromPage, int toPage, QPointF offset,
                   const std::function<QString()>& refusal)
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
    if (refusal) {
        const QString why = refusal();
        if (!why.isEmpty())
            return why;
    }
    QPainter painter;
    if (!painter.begin(&printer) || printer.printerState() == QPrinter::Error) {
        if (painter.isActive())
            painter.end();
        return writesFile(printer) ? QStringLiteral("%1 tidak dapat ditulis").arg(printerLabel(printer))
                                   : QStringLiteral("%1 tidak dapat dimulai").arg(printerLabel(printer));
    }
    const double pxPerTwip = printer.resolution() / kTwipsPerInch;
    const QRectF page(offset * pxPerTwip, QSizeF(doc.pageWidth, doc.pageHeight) * pxPerTwip);
    PageCache ahead(doc, 0, pagesAhead());
    for (int i = first; i <= last; ++i) {
        if ((i > first && !printer.newPage()) || printer.printerState() == QPrinter::Error) {
            painter.end();
            return QStringLiteral("halaman %1 tidak dapat dicetak pada %2").arg(i + 1).arg(printerLabel(printer));
        }
        const PageParts parts = ahead.page(i);
        painter.save();
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        doc.renderPage(painter, i, pxPerTwip, &parts);
        painter.restore();
    }
    // Ending the painter hands the job on to the print system: whether the
    // queue takes it is asked at this moment.
    const QString refused = refusal ? refusal() : QString();
    const bool ended = painter.end();
    if (!refused.isEmpty())
        return refused;
    if (!ended || printer.printerState() == QPrinter::Error)
        return QStringLiteral("%1 tidak dapat menyelesaikan pekerjaan cetak").arg(printerLabel(printer));
    return QString();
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

QString printDocument(const Document& doc, QPrinter& printer, const PaperChoice& choice, int fromPage, int toPage)
{
    QString why = setUpPaper(printer, choice);
    if (why.isEmpty())
        why = printPages(doc, printer, fromPage, toPage, choice.offset,
                         [&printer] { return printSystem().refusal(printer); });
    if (!why.isEmpty())
        qCWarning(lcReport) << "printing" << doc.title << "failed:" << why;
    return why;
}

} // namespace lumadex::report
