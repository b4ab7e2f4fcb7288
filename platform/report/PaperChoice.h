#pragma once
// Which of a printer's paper sizes a document's pages go on. A plain rule, so
// that every kind of printer can be tried without one: a size of the printer's
// own that matches the page within 1 mm either way round is used in the page's
// orientation and the page drawn on it as it stands; a printer that takes any
// size is given the page's own; otherwise the operator is asked before
// anything is printed whether to print at actual size on a paper the printer
// has. The choice follows the page's size alone, whatever the report calls
// its paper.

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace lumadex::report {

// The paper sizes a printer offers.
struct PrinterPapers {
    QList<QPageSize> sizes;   // its own sizes; none known: it is given any size
    bool customSizes = false; // it takes a size of any width and height
    QPageSize defaultSize;    // the size it uses unless told otherwise
};

// Where a document's pages go on the printer.
struct PaperChoice {
    // The paper to print on: one of the printer's sizes, or the page's own.
    QPageSize paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Twips from the paper's top-left corner (as oriented) to the page's.
    QPointF offset;
    // Not empty: the page's own size is not to be had; this question (Yes or
    // No) is asked before printing on `paper` at actual size.
    QString question;
};

// The standard identity card, ID-1 (85.6 x 54 mm).
inline constexpr double kIdCardLongMm = 85.6;
inline constexpr double kIdCardShortMm = 54.0;
// How far a printer's size may be from a page's and still count as its size.
inline constexpr double kPaperMatchMm = 1.0;

// The choice for pages of `pageTwips` (width x height as printed: wider than
// high is landscape) on a printer that offers `printer`.
PaperChoice choosePaper(QSizeF pageTwips, const PrinterPapers& printer);

// The name the operator knows a paper by: "A4", "Letter", a printer's own
// name for its size, or its measure in millimetres.
QString paperName(const QPageSize& size);

} // namespace lumadex::report
