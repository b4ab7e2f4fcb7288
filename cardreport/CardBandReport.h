#pragma once
// A report that prints one card per band: the card band, what one print
// reads (settings, pictures, the extra fields' row, the layout) and the
// steps that the card report and the print-queue report take alike at the
// start of a print, around every band and at its end. The two reports add
// only where their students come from.

#include "cardreport/CardBand.h"
#include "cardreport/CardSettings.h"
#include "cardreport/PrintPictures.h"
#include "platform/report/Report.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lumadex {

class CardBandReport : public report::Report {
public:
    CardBand& band() { return band_; }
    const CardBand& band() const { return band_; }

    // Where the settings come from (a test or benchmark may install its own;
    // default setting.ini).
    void setKeyReader(CardKeyReader reader) { settings_ = CardSettings(std::move(reader)); }

    // Cards formatted by the last run.
    int cardsFormatted() const { return cards_; }
    // Picture files decoded by the last run (for checks).
    int pictureDecodes() const { return decodes_; }

    // Formats the cards (with a progress window) and opens the preview
    // modally under `owner`. Once the cards are formatted and before the
    // preview opens, the operator is warned of the students whose barcodes
    // could not be made (unmadeBarcodesWarning()); the preview opens all the
    // same, with every card.
    void preview(QWidget* owner);

    // Lets go of what the last print holds (its document, pictures, settings
    // and the layout it read), however it ended; the next print reads all of
    // them afresh.
    void releasePrint();

    void detailBeforePrint() override;
    void detailAfterPrint() override;
    void reportEnd() override;

protected:
    explicit CardBandReport(CardBand::Variant variant);

    // The start of every print: the stored design of band and page, then the
    // layout, settings, extra fields' row and pictures read afresh, then the
    // page set up by the layout's paper type. Returns whether the paper type
    // was one the page is set up for. Throws report::ReportError, and prints
    // nothing, when a table of the layout could not be read.
    bool startPrint();

    // Asks the workers for the photos of this card and of the cards after
    // it, a bounded number ahead, so that they are read while the cards
    // before them are formatted. `recordsAhead` is the number of cards after
    // this one; `keyAhead(n)` the key field of the card n after this one
    // (0: this one), std::nullopt when it cannot be read.
    void readPhotosAhead(int recordsAhead, const std::function<std::optional<QString>(int ahead)>& keyAhead);

    // The card being printed: its own part (its photo; the layout's part is
    // the same for every card and laid out at the start), counted.
    void formatCard();

private:
    CardBand band_;
    CardSettings settings_;
    PrintPictures pictures_;
    ExtraFieldsRow extraFields_;
    int cards_ = 0;
    int decodes_ = 0;
};

// The warning that names the students whose barcodes could not be made:
// the first ten by number and name, then how many more; empty when there
// are none.
QString unmadeBarcodesWarning(const QVector<CardBand::UnmadeBarcode>& unmade);

} // namespace lumadex
