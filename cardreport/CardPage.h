#pragma once
// Page set-up of the card reports by the layout's paper type.

#include "cardreport/CardBand.h"
#include "layout/CardLayout.h"
#include "platform/report/Report.h"

namespace lumadex {

enum class PaperKind { Unknown, A4, CR80 };
// "A4 HVS" and "A4 PVC" are A4, "ID Card CR80i" the card printer; the names
// compare exactly (case and blanks count).
PaperKind paperKind(const QString& paperType);

// The card on the card printer, in twips.
inline constexpr double kCr80PageWidth = 4870;
inline constexpr double kCr80PageHeight = 3060;

// The report's stored page settings, print width and printer setting, which
// every print starts from.
void restorePageDesign(report::Report& report);

// Sets page, print width, band and backgrounds for the layout's paper type
// and margins: on A4 the card bands run down the page (top margin 200, the
// margins in centimetres x 567, backgrounds 4990 x 3199); on the card
// printer every card is a page of 4870 x 3060 with the front 4870 x 3050.
// An unknown paper type sets nothing and gives false.
bool setUpCardPage(report::Report& report, CardBand& band, const CardLayout& layout);

} // namespace lumadex
