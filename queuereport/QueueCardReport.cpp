/*
 * Feeds the queue's records to the card band report, one per detail pass. reportStart resets the
 * counter and lays out the band; fetchData takes the record under the next key and fills the band
 * with its ten field values; detailFormat draws the card. printQueueCards previews the cards over
 * a window; writeQueueCardsPdf writes them to a file and turns any exception into a false return
 * carrying its text.
 */
#include "queuereport/QueueCardReport.h"
#include "queuereport/QueueReportLog.h"

namespace lumadex {

QueueCardReport::QueueCardReport(StudentRecordCollection records)
    : CardBandReport(CardBand::Variant::QueueReport)
    , records_(std::move(records))
{
}

StudentValues QueueCardReport::valuesOf(const StudentRecord& r)
{
    StudentValues v;
    const QString texts[kStudentFieldCount] = {r.nis(),     r.nisn(),   r.nama(),  r.ttl(),   r.agama(),
                                               r.kelamin(), r.alamat(), r.kelas(), r.data8(), r.data9()};
    for (int i = 0; i < kStudentFieldCount; ++i)
        v.fields[size_t(i)] = texts[i];
    return v;
}

void QueueCardReport::reportStart()
{
    // Reset here, so a second run of the same report starts again at key "1".
    counter_ = 0;
    // The extra fields are laid out once for the whole print, after the page
    // set-up; with a paper type the page is not set up for, neither is done.
    if (startPrint())
        band().layoutExtraFields();
    band().formatLayout();
}

const StudentRecord* QueueCardReport::recordAhead(int ahead) const
{
    // Keys run "1" to "N": with counter_ at 2, ahead 0 is key "2" and ahead 1 is key "3".
    return records_.item(QString::number(counter_ + ahead));
}

void QueueCardReport::fetchData(bool& eof)
{
    // Incremented before the check: with 3 records the fourth call makes counter_ 4, which is past
    // the count and ends the run.
    ++counter_;
    if (counter_ > records_.count()) {
        eof = true;
        return;
    }
    eof = false;
    const StudentRecord* record = recordAhead(0);
    if (!record) {
        qCWarning(lcQueueReport) << "the queue holds no record under" << counter_ << "of" << records_.count();
        throw report::ReportError(QStringLiteral("Data antrian nomor %1 tidak ditemukan.").arg(counter_));
    }
    band().fillStudent(valuesOf(*record));
    // For record 1 of 3, two records remain after it; the lookup turns an offset after the current
    // record into that record's number, or nullopt past the end.
    readPhotosAhead(records_.count() - counter_, [this](int ahead) -> std::optional<QString> {
        const StudentRecord* r = recordAhead(ahead);
        return r ? std::optional<QString>(r->nis()) : std::nullopt;
    });
}

void QueueCardReport::detailFormat()
{
    formatCard();
}

void printQueueCards(QWidget* owner, const StudentRecordCollection& records)
{
    QueueCardReport report(records);
    report.preview(owner);
}

bool writeQueueCardsPdf(const QString& path, const StudentRecordCollection& records, QString* error, int* cards)
{
    // Zeroed first, so *cards reads 0 when writePdf throws before any count is taken.
    if (cards)
        *cards = 0;
    QueueCardReport report(records);
    try {
        const bool ok = report.writePdf(path, error);
        if (cards)
            *cards = report.cardsFormatted();
        return ok;
    } catch (const std::exception& e) {
        qCWarning(lcQueueReport) << "queue cards PDF" << path << "not written:" << e.what();
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace lumadex
