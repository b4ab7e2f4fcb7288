#include "platform/report/PaperChoice.h"

#include "platform/report/ReportDocument.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumadex::report {

namespace {

constexpr double kMmPerTwip = 25.4 / kTwipsPerInch;

QSizeF inMm(const QPageSize& size)
{
    return size.size(QPageSize::Millimeter);
}

// Short side first.
QSizeF upright(QSizeF s)
{
    return QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height()));
}

// How far two sizes are apart, either way round, in millimetres.
double distanceMm(QSizeF a, QSizeF b)
{
    a = upright(a);
    b = upright(b);
    return std::max(std::abs(a.width() - b.width()), std::abs(a.height() - b.height()));
}

// Whether two sizes in millimetres are the same within 1 mm either way round.
bool samePaperMm(QSizeF a, QSizeF b)
{
    return distanceMm(a, b) <= kPaperMatchMm + 1e-9;
}

// The printer's own size that is the page's within 1 mm, the closest first.
std::optional<QPageSize> matchingSize(QSizeF pageMm, const QList<QPageSize>& sizes)
{
    std::optional<QPageSize> best;
    double bestDistance = 0;
    for (const QPageSize& size : sizes) {
        if (!size.isValid() || !samePaperMm(pageMm, inMm(size)))
            continue;
        const double d = distanceMm(pageMm, inMm(size));
        if (!best || d < bestDistance) {
            best = size;
            bestDistance = d;
        }
    }
    return best;
}

// What the page is called in the question: the card, a standard paper, or
// its measure.
QString pageName(QSizeF pageMm)
{
    if (samePaperMm(pageMm, QSizeF(kIdCardShortMm, kIdCardLongMm)))
        return QStringLiteral("kartu");
    const QPageSize::PageSizeId id = QPageSize::id(upright(pageMm), QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom && samePaperMm(pageMm, QPageSize::size(id, QPageSize::Millimeter)))
        return QPageSize::key(id);
    return QStringLiteral("%1 x %2 mm").arg(std::lround(pageMm.width())).arg(std::lround(pageMm.height()));
}

// The paper offered when the page's own is not to be had: A4, the office
// paper, when the printer has it; else the printer's default; else its first.
QPageSize fallbackPaper(const PrinterPapers& printer)
{
    if (auto a4 = matchingSize(QPageSize::size(QPageSize::A4, QPageSize::Millimeter), printer.sizes))
        return *a4;
    if (printer.defaultSize.isValid()) {
        if (auto same = matchingSize(inMm(printer.defaultSize), printer.sizes))
            return *same;
    }
    for (const QPageSize& size : printer.sizes) {
        if (size.isValid())
            return size;
    }
    return QPageSize();
}

QPageLayout::Orientation orientationOf(QSizeF page)
{
    return page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

QString paperName(const QPageSize& size)
{
    if (!size.isValid())
        return QString();
    if (size.id() != QPageSize::Custom)
        return QPageSize::key(size.id());
    if (!size.name().isEmpty())
        return size.name();
    const QSizeF mm = inMm(size);
    return QStringLiteral("%1 x %2 mm").arg(std::lround(mm.width())).arg(std::lround(mm.height()));
}

PaperChoice choosePaper(QSizeF pageTwips, const PrinterPapers& printer)
{
    PaperChoice choice;
    choice.orientation = orientationOf(pageTwips);
    const QSizeF pageMm = pageTwips * kMmPerTwip;

    // The printer's own size: the page stands on it as the document draws it.
    if (auto own = matchingSize(pageMm, printer.sizes)) {
        choice.paper = *own;
        return choice;
    }
    // Any size: the page's own. A printer that names no sizes at all is
    // given the page's size too; it is the printer's to take or refuse.
    const bool sizesKnown = std::any_of(printer.sizes.begin(), printer.sizes.end(),
                                        [](const QPageSize& s) { return s.isValid(); });
    if (printer.customSizes || !sizesKnown) {
        choice.paper = QPageSize(upright(pageTwips) / kTwipsPerInch, QPageSize::Inch, QString(),
                                 QPageSize::ExactMatch);
        return choice;
    }
    // Another paper at actual size, centred where it is larger, only if the
    // operator says so.
    choice.paper = fallbackPaper(printer);
    const QSizeF paper = upright(inMm(choice.paper) / kMmPerTwip);
    const QSizeF oriented = choice.orientation == QPageLayout::Landscape ? paper.transposed() : paper;
    choice.offset = QPointF(std::max(0.0, (oriented.width() - pageTwips.width()) / 2),
                            std::max(0.0, (oriented.height() - pageTwips.height()) / 2));
    choice.question = QStringLiteral("Printer ini tidak memiliki ukuran kertas %1. Cetak di kertas %2 dengan ukuran asli?")
                          .arg(pageName(pageMm), paperName(choice.paper));
    return choice;
}

} // namespace lumadex::report
