#pragma once
// The card report: one card per student of a selection, drawn from the live
// card layout and the student rows, shown in the report preview or written
// to a PDF. The print dialogs hand it a statement over tblanggota with bound
// values; it runs on the program's one connection.

#include "cardreport/CardBandReport.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace lumadex {

class CardReport : public CardBandReport {
public:
    CardReport();

    // The selection of the next print: all columns of tblanggota, values
    // bound to the "?" of the statement, on the program's connection.
    void setSelection(const QString& sql, const QVariantList& params = {});
    // Whether the selection holds a student (the statement run once more).
    // A failing statement counts as holding one: the run reports it.
    bool selectionHasRows() const;

    // The student values of the current record: a column that cannot be read
    // is std::nullopt, a NULL column the empty text.
    StudentValues currentValues() const;

    void reportStart() override;
    void detailFormat() override;

private:
    // The key field of the card `ahead` cards after this one (0 this one), as
    // currentValues() reads it.
    std::optional<QString> keyAhead(int ahead) const;
};

// The one card report of the process, made at its first use.
CardReport& cardReport();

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
