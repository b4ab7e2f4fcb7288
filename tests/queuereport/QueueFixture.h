#pragma once
// The queue report's tests work in the card report's program folder
// (database, solid-colour card pictures, settings, the shared layout) and
// hand the queue report collections of student records as the print queue
// makes them.

#include "queuereport/QueueCardReport.h"
#include "tests/cardreport/CardFixture.h"

#include <memory>
#include <vector>

namespace lumadex::test {

class QueueReportTest : public CardReportTest {
protected:
    // A queued student with the values CardReportTest::addStudent stores.
    static StudentRecord student(const QString& nis, const QString& nama, const QString& kelas = QStringLiteral("X"),
                             const QString& alamat = QStringLiteral("Jl. Mawar"));
    // The students under the keys "1", "2", ... in the order given.
    static StudentRecordCollection queueOf(const std::vector<StudentRecord>& students);

    // A card that shows nothing until a test shows it: every label and
    // picture hidden, both barcodes "Desable", the extra fields' labels off.
    void plainCard();

    // Formats the cards with a new queue report, kept as report() until the next run.
    report::DocumentPtr runQueue(const StudentRecordCollection& records);
    QueueCardReport& report() { return *report_; }
    // Writes the cards to a PDF in the program folder and returns its path.
    QString queuePdf(const QString& name, const StudentRecordCollection& records);

private:
    std::unique_ptr<QueueCardReport> report_;
};

} // namespace lumadex::test
