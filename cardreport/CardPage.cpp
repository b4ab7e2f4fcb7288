/*
 * Maps the layout's paper type name to a page kind and sets the report's page from it.
 * restorePageDesign() puts back the A4 portrait design, and setUpCardPage() then changes only what
 * A4 or the CR80 card printer needs. They must run in that order, because setUpCardPage() leaves
 * unset what its paper kind does not touch.
 */
#include "cardreport/CardPage.h"

namespace lumadex {

PaperKind paperKind(const QString& paperType)
{
    if (paperType == QLatin1String("A4 HVS") || paperType == QLatin1String("A4 PVC"))
        return PaperKind::A4;
    if (paperType == QLatin1String("ID Card CR80i"))
        return PaperKind::CR80;
    return PaperKind::Unknown;
}

void restorePageDesign(report::Report& report)
{
    report::PageSettings& page = report.pageSettings();
    // Assigning fresh settings first drops what a previous CR80 set-up left, such as the custom
    // size or landscape orientation.
    page = report::PageSettings();
    page.setPaperSize(report::PaperA4);
    page.setOrientation(report::Portrait);
    page.setTopMargin(200);
    page.setBottomMargin(0);
    page.setLeftMargin(0);
    page.setRightMargin(0);
    report.printer().setOrientation(report::Portrait);
    // Print width 0 stands until setUpCardPage() sets the real width.
    report.setPrintWidth(0);
}

bool setUpCardPage(report::Report& report, CardBand& band, const CardLayout& layout)
{
    report::PageSettings& page = report.pageSettings();
    report::Image& front = band.image(ctl::Front);
    switch (paperKind(layout.paperType())) {
    case PaperKind::A4: {
        page.setPaperSize(report::PaperA4);
        page.setTopMargin(200);
        page.setBottomMargin(0);
        // Margins are centimetres; single precision, as the page keeps them.
        page.setLeftMargin(float(valNumber(layout.marginLeft()) * kTwipsPerCm));
        page.setRightMargin(float(valNumber(layout.marginRight()) * kTwipsPerCm));
        // The print width is the paper width less both margins. For example, 1 cm on each side
        // takes 2 × 567 twips off the A4 width.
        report.setPrintWidth(float(page.paperWidth() - (page.rightMargin() + page.leftMargin())));
        front.setWidth(4990);
        front.setHeight(3199);
        band.image(ctl::Back).setWidth(4990);
        band.image(ctl::Back).setHeight(3199);
        return true;
    }
    case PaperKind::CR80:
        page.setPaperSize(report::PaperCustom);
        // Each card band starts a new page, so every card is a page of its own.
        band.section().setNewPage(report::Section::NewPageBefore);
        page.setPaperWidth(kCr80PageWidth);
        page.setPaperHeight(kCr80PageHeight);
        report.setPrintWidth(kCr80PageWidth);
        // The band is the page's full height, 3060, while the front image is 3050 tall.
        band.section().setHeight(kCr80PageHeight);
        page.setLeftMargin(0);
        page.setRightMargin(0);
        page.setTopMargin(0);
        page.setBottomMargin(0);
        page.setOrientation(report::Landscape);
        report.printer().setOrientation(report::Landscape);
        front.setWidth(4870);
        front.setHeight(3050);
        return true;
    case PaperKind::Unknown:
        break;
    }
    return false;
}

} // namespace lumadex
