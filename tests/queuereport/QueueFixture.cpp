/*
 * Test helpers for the queue report. student() builds a record from fixed values plus the given
 * ones, and queueOf() keys records "1", "2", ... in their order. plainCard() blanks the shared
 * layout and the extra-field label columns, and runQueue() and queuePdf() run the report on a
 * collection.
 */
#include "tests/queuereport/QueueFixture.h"

#include "layout/LabelNumbering.h"
#include "platform/Database.h"

namespace lumadex::test {

StudentRecord QueueReportTest::student(const QString& nis, const QString& nama, const QString& kelas,
                                   const QString& alamat)
{
    StudentRecord m;
    m.setNis(nis);
    // NISN is derived from NIS, so "123" gives "N123".
    m.setNisn(QStringLiteral("N") + nis);
    m.setNama(nama);
    m.setTtl(QStringLiteral("Bandung"));
    m.setAgama(QStringLiteral("Islam"));
    m.setKelamin(QStringLiteral("L"));
    m.setAlamat(alamat);
    m.setKelas(kelas);
    // The extra fields carry the name, e.g. "D8-Ani", so each student's values differ.
    m.setData8(QStringLiteral("D8-") + nama);
    m.setData9(QStringLiteral("D9-") + nama);
    return m;
}

StudentRecordCollection QueueReportTest::queueOf(const std::vector<StudentRecord>& students)
{
    StudentRecordCollection records;
    for (size_t i = 0; i < students.size(); ++i)
        records.add(QString::number(i + 1), students.at(i));
    return records;
}

void QueueReportTest::plainCard()
{
    CardLayout& l = layout();
    for (LabelId id : allLabels())
        l.label(id).visible = false;
    for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                         PictureId::Stamp, PictureId::Extra})
        l.picture(id).visible = false;
    l.barcode(1).type = QStringLiteral("Desable");
    l.barcode(2).type = QStringLiteral("Desable");
    dbConnection().execute(
        QStringLiteral("UPDATE ukuran3 SET Label10_8 = 0, Label10_9 = 0, Label9_8 = 0, Label9_9 = 0"));
}

report::DocumentPtr QueueReportTest::runQueue(const StudentRecordCollection& records)
{
    // Assigning destroys the previous report, so a reference taken from report() must not outlive
    // the next run.
    report_ = std::make_unique<QueueCardReport>(records);
    return report_->run();
}

QString QueueReportTest::queuePdf(const QString& name, const StudentRecordCollection& records)
{
    const QString path = folder.file(name);
    QString error;
    // Starts at -1 so the count check fails if the writer never sets it.
    int cards = -1;
    EXPECT_TRUE(writeQueueCardsPdf(path, records, &error, &cards)) << error.toStdString();
    EXPECT_EQ(cards, records.count());
    keepPdf(path, name);
    return path;
}

} // namespace lumadex::test
