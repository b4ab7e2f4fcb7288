#pragma once
// The card report: one card per student of a selection, drawn from the live
// card layout and the student rows, shown in the report preview or written
// to a PDF. The print dialogs hand it a statement over tblanggota with bound
// values; it runs on the program's one connection.

#include "cardreport/CardBand.h"
#include "cardreport/CardSettings.h"
#include "cardreport/PrintPictures.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace lumadex {

class CardReport : public report::Report {
public:
    CardReport();

    CardBand& band() { return band_; }
    const CardBand& band() const { return band_; }

    // The selection of the next print: all columns of tblanggota, values
    // bound to the "?" of the statement, on the program's connection.
    void setSelection(const QString& sql, const QVariantList& params = {});
    // Whether the selection holds a student (the statement run once more).
    // A failing statement counts as holding one: the run reports it.
    bool selectionHasRows() const;

    // Where the settings come from (a test or benchmark may install its own;
    // default setting.ini).
    void setKeyReader(CardKeyReader reader) { settings_ = CardSettings(std::move(reader)); }

    // Cards formatted by the last run.
    int cardsFormatted() const { return cards_; }
    // Picture files decoded by the last run (for checks).
    int pictureDecodes() const { return decodes_; }

    // Lets go of what the last print holds (its document, pictures, settings
    // and the layout it read), however it ended; the next print reads all of
    // them afresh.
    void releasePrint();

    // The student values of the current record: a column that cannot be read
    // is std::nullopt, a NULL column the empty text.
    StudentValues currentValues() const;

    void reportStart() override;
    void detailFormat() override;
    void detailBeforePrint() override;
    void detailAfterPrint() override;
    void reportEnd() override;

private:
    // The key field of the card `ahead` cards after this one (0 this one), as
    // currentValues() reads it.
    std::optional<QString> keyAhead(int ahead) const;
    void readPhotosAhead();

    CardBand band_;
    CardSettings settings_;
    PrintPictures pictures_;
    ExtraFieldsRow extraFields_;
    int cards_ = 0;
    int decodes_ = 0;
};

// The one card report of the process, made at its first use.
CardReport& aclap();

// Prints the cards of a selection: formats them (with a progress window) and
// opens the preview modally under `owner`. An empty selection shows "Null!"
// and opens nothing.
void printCards(QWidget* owner, const QString& sql, const QVariantList& params = {});

// Writes the cards of a selection to a PDF file without any window. Returns
// false with the reason in *error when the selection is empty ("Null!"), the
// statement fails or the file cannot be written; *cards receives the number
// of cards written.
bool writeCardsPdf(const QString& path, const QString& sql, const QVariantList& params = {},
                   QString* error = nullptr, int* cards = nullptr);

} // namespace lumadex
