#pragma once
// The print queue's card report: the cards of the students queued in the
// print queue, one card each in queue order, drawn from the live card layout
// as the card report draws them and shown in the report preview or written
// to a PDF. The queue hands it its records under the keys "1", "2", ...; a
// new report is made for every print, so its count starts at "1" each time.

#include "cardreport/CardBandReport.h"
#include "shell/StudentRecordCollection.h"

#include <QString>

class QWidget;

namespace lumadex {

class QueueCardReport : public CardBandReport {
public:
    explicit QueueCardReport(StudentRecordCollection records);

    // Records taken so far in this report's run (the next is under the key
    // one higher).
    int recordCounter() const { return counter_; }

    void reportStart() override;
    void fetchData(bool& eof) override;
    void detailFormat() override;

protected:
    int expectedRecords() const override { return records_.count(); }

private:
    // The card values of a queued student.
    static StudentValues valuesOf(const StudentRecord& record);
    // The record `ahead` records after the current one (0: the current one);
    // null when there is none.
    const StudentRecord* recordAhead(int ahead) const;

    StudentRecordCollection records_;
    int counter_ = 0;
};

// Prints the queue's cards: formats them (with a progress window) and opens
// the preview modally under `owner`. Every card is formatted; a card whose
// barcode cannot be made shows no symbol there, and the operator is warned,
// naming the student, before the preview opens. A collection without records
// previews a report without cards.
void printQueueCards(QWidget* owner, const StudentRecordCollection& records);

// Writes the queue's cards to a PDF file without any window. Returns false
// with the reason in *error when a card cannot be made or the file cannot be
// written (nothing is left at `path` then); *cards receives the number of
// cards written. A barcode that cannot be made is left off its card, as in
// the preview.
bool writeQueueCardsPdf(const QString& path, const StudentRecordCollection& records, QString* error = nullptr,
                        int* cards = nullptr);

} // namespace lumadex
