// The report run: event order, data source, fields, self-fed records,
// failures and progress.
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

using namespace lumadex;
using namespace lumadex::report;

namespace {

// A report that logs its events and prints the current NIS into a label.
class LoggingReport : public Report {
public:
    // Each event hook appends one tag here, so a test can compare the whole run against
    // expectedLog.
    QStringList log;
    // Runs before the tag is logged, so the logged "eof" or "-" is the value the hook left, which
    // is the one the run acts on.
    std::function<void(bool&)> onFetch;
    // When set, this replaces the default caption update entirely, so a test can leave the label's
    // caption as it was.
    std::function<void()> onFormat;

    LoggingReport()
    {
        // One detail band holding a single label named "Value"; texts() later collects what that
        // label drew on each band.
        detail().setHeight(1000);
        detail().addLabel(QStringLiteral("Value"), 100, 100, 2000, 300, QStringLiteral("stored"));
    }

    void reportStart() override { log << QStringLiteral("ReportStart"); }
    // The hook may change eof; the run ends on the fetch logged as FetchData(eof).
    void fetchData(bool& eof) override
    {
        if (onFetch)
            onFetch(eof);
        log << QStringLiteral("FetchData(%1)").arg(eof ? QStringLiteral("eof") : QStringLiteral("-"));
    }
    // By default the current record's "nis" field goes into the label, but only when a data source
    // is bound; unbound, the label keeps whatever caption was set elsewhere, such as in onFetch.
    void detailFormat() override
    {
        log << QStringLiteral("Format");
        if (onFormat)
            onFormat();
        else if (dataSource().isBound())
            detail().label(QStringLiteral("Value")).setCaption(fieldText(QStringLiteral("nis")));
    }
    void detailBeforePrint() override { log << QStringLiteral("BeforePrint"); }
    void detailAfterPrint() override { log << QStringLiteral("AfterPrint"); }
    void reportEnd() override { log << QStringLiteral("ReportEnd"); }
};

// Each test gets its own temporary folder and database file, so rows never carry over between
// tests.
class ReportRunTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;

    void SetUp() override
    {
        db = Connection::create(dir.filePath(QStringLiteral("r.db")), QStringLiteral("k"));
        // Three columns, matching the three values that addStudents inserts per row.
        db->execute(QStringLiteral("CREATE TABLE tblanggota (NIS TEXT COLLATE NOCASE, Nama TEXT, kelas2 TEXT)"));
    }
    // Inserts n rows with NIS "N1" to "Nn", all in one group; rowid order follows the numbers, but
    // ordering by NIS text would put "N10" before "N2", so sorted tests stay under ten rows.
    void addStudents(int n, const QString& group = QStringLiteral("A"))
    {
        for (int i = 1; i <= n; ++i)
            db->execute(QStringLiteral("INSERT INTO tblanggota VALUES (?, ?, ?)"),
                        {QStringLiteral("N%1").arg(i), QStringLiteral("Name %1").arg(i), group});
    }
    // Collects, page by page and in draw order, the text of every Text op drawn by the named
    // control, giving one entry per printed band.
    static QStringList texts(const Document& doc, const QString& control)
    {
        QStringList out;
        for (const Page& p : doc.pages)
            for (const DrawOp& op : p.ops)
                if (op.kind == DrawOp::Kind::Text && op.control == control)
                    out << op.text;
        return out;
    }
};

// For records = 2 this gives ReportStart, then FetchData(-), Format, BeforePrint, AfterPrint
// twice, then FetchData(eof) and ReportEnd: ten entries, with a final fetch that finds the end.
QStringList expectedLog(int records)
{
    QStringList l{QStringLiteral("ReportStart")};
    for (int i = 0; i < records; ++i)
        l << QStringLiteral("FetchData(-)") << QStringLiteral("Format") << QStringLiteral("BeforePrint")
          << QStringLiteral("AfterPrint");
    l << QStringLiteral("FetchData(eof)") << QStringLiteral("ReportEnd");
    return l;
}

TEST_F(ReportRunTest, EventsRunInOrderOneBandPerRecord)
{
    // Includes 0 for an empty selection; each pass clears the table first, so n is the exact row
    // count.
    for (int n : {0, 1, 3, 7}) {
        SCOPED_TRACE(n);
        db->execute(QStringLiteral("DELETE FROM tblanggota"));
        addStudents(n);
        // A new report per pass, so its log starts empty.
        LoggingReport r;
        r.dataSource().setConnection(db.get());
        r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota ORDER BY rowid"));
        DocumentPtr doc = r.run();
        ASSERT_TRUE(doc);
        EXPECT_EQ(r.log, expectedLog(n));
        QStringList want;
        for (int i = 1; i <= n; ++i)
            want << QStringLiteral("N%1").arg(i);
        EXPECT_EQ(texts(*doc, QStringLiteral("Value")), want);
        // An empty run still gives one (blank) page.
        EXPECT_GE(doc->pageCount(), 1);
        // The returned document is also kept by the report, and the run is over once run()
        // returns.
        EXPECT_EQ(r.document(), doc);
        EXPECT_FALSE(r.isRunning());
    }
}

TEST_F(ReportRunTest, StatementBindsItsValues)
{
    // The group value contains quotes, so only the two rows whose kelas2 equals it exactly match
    // when it is bound as a value; treated as statement text it would select other rows or fail.
    addStudents(2, QStringLiteral("X' OR '1'='1"));
    addStudents(3, QStringLiteral("B"));
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota WHERE kelas2 = ? ORDER BY rowid"),
                             {QStringLiteral("X' OR '1'='1")});
    DocumentPtr doc = r.run();
    EXPECT_EQ(texts(*doc, QStringLiteral("Value")), (QStringList{QStringLiteral("N1"), QStringLiteral("N2")}));
}

TEST_F(ReportRunTest, FieldsByNameWithoutCaseNullAndMissing)
{
    // One row whose NIS contains a slash and whose Nama is NULL.
    db->execute(QStringLiteral("INSERT INTO tblanggota VALUES ('1/A', NULL, 'A')"));
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota"));
    QVariant nis, nama;
    bool missingThrows = false;
    // Field names are given in another case than the columns; an unknown name must throw
    // ReportError, and inside the band the source is not at its end and the record number is
    // 1-based.
    r.onFormat = [&] {
        nis = r.field(QStringLiteral("nIs"));
        nama = r.field(QStringLiteral("NAMA"));
        try {
            r.field(QStringLiteral("textdata8"));
        } catch (const ReportError&) {
            missingThrows = true;
        }
        EXPECT_FALSE(r.dataSource().eof());
        EXPECT_EQ(r.currentRecord(), 1);
    };
    r.run();
    EXPECT_EQ(nis.toString(), QStringLiteral("1/A"));
    // A NULL column comes back as a null QVariant, not as an empty string.
    EXPECT_TRUE(nama.isNull());
    EXPECT_TRUE(missingThrows);
}

TEST_F(ReportRunTest, FieldsOfTheRecordsToCome)
{
    addStudents(4);
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota ORDER BY nis"));
    QStringList seen;
    // recordsAhead counts the records after this one; with four rows it is 3 on the first band, so
    // k runs 0 to 3 and collects "N1 N2 N3 N4", and on the last band it is 0 and gives "N4".
    r.onFormat = [&] {
        // Every record to come, by its distance from this one (0 this one).
        QStringList ahead;
        for (int k = 0; k <= r.recordsAhead(); ++k)
            ahead << r.fieldAhead(k, QStringLiteral("NIS")).toString();
        seen << ahead.join(QLatin1Char(' '));
        // One step past the last record throws, and so does an unknown name at a valid distance.
        EXPECT_THROW(r.fieldAhead(r.recordsAhead() + 1, QStringLiteral("nis")), ReportError);
        EXPECT_THROW(r.fieldAhead(1, QStringLiteral("textdata8")), ReportError);
    };
    r.run();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("N1 N2 N3 N4"), QStringLiteral("N2 N3 N4"), QStringLiteral("N3 N4"),
                                 QStringLiteral("N4")}));
    // Outside a run there is nothing ahead.
    EXPECT_EQ(r.recordsAhead(), 0); // outside a run
}

TEST_F(ReportRunTest, FieldOutsideARunThrows)
{
    LoggingReport r;
    // With no run there is no current record, so reading a field throws instead of returning an
    // empty value.
    EXPECT_THROW(r.field(QStringLiteral("nis")), ReportError);
}

TEST_F(ReportRunTest, SelfFedRecordsWithoutDataSource)
{
    LoggingReport r;
    int counter = 0;
    const QStringList queue{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    int fetches = 0;
    // Unbound, every fetch arrives with eof set; the hook clears it to feed a band. Calls 1 to 3
    // set the captions "a", "b", "c"; call 4 has counter 4 > 3 and leaves eof set, so four fetches
    // print three bands.
    r.onFetch = [&](bool& eof) {
        ++fetches;
        EXPECT_TRUE(eof) << "an unbound report starts every fetch at eof";
        ++counter;
        if (counter > queue.size()) {
            eof = true;
            return;
        }
        eof = false;
        // The caption set here is what prints, because the default format step does not touch the
        // label when no source is bound.
        r.detail().label(QStringLiteral("Value")).setCaption(queue.at(counter - 1));
    };
    DocumentPtr doc = r.run();
    EXPECT_EQ(fetches, 4);
    EXPECT_EQ(r.log, expectedLog(3));
    EXPECT_EQ(texts(*doc, QStringLiteral("Value")), queue);

    // Without a feed, an unbound report has no bands.
    LoggingReport empty;
    // With nothing clearing eof, the first fetch ends the run and the first page holds no draw
    // ops.
    EXPECT_EQ(empty.run()->pages.value(0).ops.size(), 0);
    EXPECT_EQ(empty.log, expectedLog(0));
}

TEST_F(ReportRunTest, ReportMayFormatABandAtEndOfData)
{
    // An empty selection whose report asks for one band anyway: the band sees
    // the data source at its end.
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota"));
    int fetch = 0;
    bool sawEof = false;
    // The table is empty, so the first fetch comes at eof; clearing it forces one band, and the
    // second fetch keeps the source's eof and ends the run.
    r.onFetch = [&](bool& eof) {
        if (++fetch == 1) {
            EXPECT_TRUE(eof);
            eof = false;
        }
    };
    // Records whether the band saw the data source at its end.
    r.onFormat = [&] { sawEof = r.dataSource().eof(); };
    r.run();
    EXPECT_TRUE(sawEof);
    EXPECT_EQ(r.log, expectedLog(1));
}

TEST_F(ReportRunTest, ControlsKeepValuesBetweenRuns)
{
    addStudents(2);
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota ORDER BY rowid"));
    r.run();
    // The label is found by "value", a different case from its name "Value"; after the run it
    // keeps the last record's caption.
    EXPECT_EQ(r.detail().label(QStringLiteral("value")).caption(), QStringLiteral("N2"));
    // Second run whose format does nothing: the band shows the last value.
    r.onFormat = [] {};
    // The band draws the caption as the controls hold it, so both records print "N2".
    DocumentPtr doc = r.run();
    EXPECT_EQ(texts(*doc, QStringLiteral("Value")), (QStringList{QStringLiteral("N2"), QStringLiteral("N2")}));
}

TEST_F(ReportRunTest, FailuresEndTheRunAsReportError)
{
    addStudents(3);
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota ORDER BY rowid"));
    // A std::runtime_error thrown on the second band must come out of run() as a ReportError
    // carrying the same text.
    r.onFormat = [&] {
        if (r.currentRecord() == 2)
            throw std::runtime_error("picture missing");
    };
    try {
        r.run();
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("picture missing"));
    }
    // After the failure the report is no longer running and keeps no document.
    EXPECT_FALSE(r.isRunning());
    EXPECT_FALSE(r.document());

    // A bad statement fails the run too, and the report can run again after it.
    r.onFormat = [] {};
    // A statement on a table that does not exist fails when run, also as ReportError.
    r.dataSource().setSource(QStringLiteral("SELECT * FROM nosuchtable"));
    EXPECT_THROW(r.run(), ReportError);
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota"));
    // The earlier failure leaves nothing behind that blocks a later good run.
    EXPECT_TRUE(r.run());
    // A failed run leaves no document behind, not even the last good one.
    r.dataSource().setSource(QStringLiteral("SELECT * FROM nosuchtable"));
    // This failure comes after a good run, and it clears that run's document as well.
    EXPECT_THROW(r.run(), ReportError);
    EXPECT_FALSE(r.document());
}

TEST_F(ReportRunTest, ProgressSeesEveryBandAndCanStop)
{
    addStudents(6);
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota"));
    QList<int> seen;
    int expectedSeen = 0;
    // The callback gets the bands done so far and the total expected; returning true goes on. Six
    // rows give done 1 to 6 and a total of 6.
    DocumentPtr doc = r.run([&](int done, int expected) {
        seen << done;
        expectedSeen = expected;
        return true;
    });
    EXPECT_TRUE(doc);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(expectedSeen, 6);

    r.log.clear();
    // Returns true after band 1 and false after band 2, so the run stops after two formats,
    // returns no document and never reaches ReportEnd.
    doc = r.run([&](int done, int) { return done < 2; });
    EXPECT_FALSE(doc);
    EXPECT_FALSE(r.document()); // not the earlier run's either
    EXPECT_EQ(r.log.count(QStringLiteral("Format")), 2);
    EXPECT_FALSE(r.log.contains(QStringLiteral("ReportEnd")));
}

TEST_F(ReportRunTest, HeadlessPdf)
{
    addStudents(3);
    LoggingReport r;
    r.dataSource().setConnection(db.get());
    r.dataSource().setSource(QStringLiteral("SELECT * FROM tblanggota"));
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    // writePdf runs the report itself, as the three Format tags show, and fills error on failure.
    ASSERT_TRUE(r.writePdf(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF".
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_EQ(r.log.count(QStringLiteral("Format")), 3);

    // A folder path cannot be written as a file, and the error text says why.
    EXPECT_FALSE(r.writePdf(dir.path(), &error)); // a folder is no file
    EXPECT_FALSE(error.isEmpty());
    // A path inside folders that do not exist fails too.
    EXPECT_FALSE(r.writePdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
}

} // namespace
