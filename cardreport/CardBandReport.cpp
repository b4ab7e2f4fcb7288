/*
 * Runs the steps that card-printing reports share. The constructor and startPrint() put the band
 * and page back to their stored design. startPrint() then reads the shared layout and the extra
 * fields' row, refuses to print when either is incomplete, gives the band a context of layout,
 * settings, pictures and extra fields, and sets up the page by paper type. While cards are
 * formatted, readPhotosAhead() queues photo reads a bounded distance ahead, and the
 * before/after-print hooks hold each band's pictures. reportEnd() and releasePrint() drop what the
 * print held.
 */
#include "cardreport/CardBandReport.h"

#include "cardreport/CardPage.h"
#include "layout/SharedLayout.h"
#include "platform/Database.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ReportPreview.h"
#include "platform/report/Workers.h"

namespace lumadex {

// The page header and footer get no height, so the card band alone fills each page.
CardBandReport::CardBandReport(CardBand::Variant variant)
    : band_(detail(), variant)
{
    setTitle(QStringLiteral("Lumadex"));
    setProgressText(QStringLiteral("Memproses kartu..."));
    pageHeader().setHeight(0);
    pageFooter().setHeight(0);
    restorePageDesign(*this);
}

bool CardBandReport::startPrint()
{
    // Every print starts from the stored design and reads the layout, the
    // settings, the extra fields' row and the pictures afresh.
    cards_ = 0;
    decodes_ = 0;
    band_.restoreDesign();
    restorePageDesign(*this);
    settings_.clear();
    pictures_.clear();
    pictures_.keepIn(pictureStore());
    // A layout not read whole would print defaults in place of the stored
    // captions and places: no card is printed.
    const auto refuseUnread = [](const LayoutLoadReport& load) {
        if (!load.complete())
            throw report::ReportError(layoutUnreadText(load)
                                      + QStringLiteral("\nKartu tidak dicetak. Coba lagi setelah database dapat dibaca."));
    };
    CardLayout& layout = sharedLayout();
    refuseUnread(sharedLayoutLoad());
    extraFields_.read(hasDbConnection() ? &dbConnection() : nullptr);
    if (extraFields_.unread())
        refuseUnread({{*extraFields_.unread()}});
    // The context points at this report's own members; reportEnd() empties it again.
    band_.setContext({&layout, &settings_, &pictures_, &extraFields_});
    return setUpCardPage(*this, band_, layout);
}

void CardBandReport::readPhotosAhead(int recordsAhead,
                                     const std::function<std::optional<QString>(int ahead)>& keyAhead)
{
    const std::optional<QSizeF> box = band_.photoBox();
    // A band with no photo box has no photo to decode, so nothing is queued.
    if (!box)
        return;
    // Example: 4 worker threads give depth 8. With 3 photos already ahead and 5 records left, the
    // loop asks for ahead 3, 4 and 5.
    const int depth = 2 * report::reportWorkers().maxThreadCount();
    for (int ahead = pictures_.photosAhead(); ahead < depth && ahead <= recordsAhead; ++ahead)
        pictures_.readAhead(keyAhead(ahead), *box);
}

void CardBandReport::formatCard()
{
    band_.showPhoto();
    ++cards_;
}

void CardBandReport::detailBeforePrint()
{
    // Pairs with detailAfterPrint(): a band's pictures are held only while it prints.
    band_.loadCardPictures();
}

void CardBandReport::detailAfterPrint()
{
    band_.releaseCardPictures();
}

void CardBandReport::reportEnd()
{
    // The document keeps what it shows; the print's own copies go.
    decodes_ = pictures_.decodeCount();
    pictures_.clear();
    band_.setContext({});
}

void CardBandReport::preview(QWidget* owner)
{
    report::previewReport(*this, owner, [this, owner] {
        const QString warning = unmadeBarcodesWarning(band_.unmadeBarcodes());
        if (!warning.isEmpty())
            msgBox(owner, warning, MsgIcon::Exclamation, QStringLiteral("Cetak"));
    });
}

QString unmadeBarcodesWarning(const QVector<CardBand::UnmadeBarcode>& unmade)
{
    if (unmade.isEmpty())
        return QString();
    constexpr int kNamed = 10;
    QStringList lines;
    lines << QStringLiteral("Barcode siswa berikut tidak dapat dibuat; kartunya tampil tanpa barcode itu:");
    // Example: 12 students give the heading, ten named lines, and a last line saying 2 more.
    for (int i = 0; i < unmade.size() && i < kNamed; ++i) {
        const CardBand::UnmadeBarcode& u = unmade.at(i);
        QStringList which;
        for (int b : u.barcodes)
            which << QString::number(b);
        // A student with several failed barcodes gets one line, with the numbers joined by " dan
        // ".
        lines << QStringLiteral("%1 - %2 (Barcode %3)").arg(u.number, u.name, which.join(QStringLiteral(" dan ")));
    }
    if (unmade.size() > kNamed)
        lines << QStringLiteral("\u2026 dan %1 siswa lainnya").arg(unmade.size() - kNamed);
    return lines.join(QLatin1Char('\n'));
}

void CardBandReport::releasePrint()
{
    // The document goes first, then the band's print state, then what startPrint() read.
    releaseDocument();
    band_.releasePrint();
    pictures_.clear();
    settings_.clear();
    extraFields_.clear();
}

} // namespace lumadex
