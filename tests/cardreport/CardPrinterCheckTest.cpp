// A check by hand on a real print system, which ctest does not run: three
// cards (photo, logos, signature, stamp, a Code 128 symbol of the number) go
// through the card report's preview to a printer queue, exactly as "Print…"
// hands them on after the print dialog, and the same cards are written with
// Save PDF to compare what the queue printed against.
//
//   LUMADEX_CHECK_PRINTER=<queue>        the queue to print on (required)
//   LUMADEX_CHECK_PAPER="A4 HVS"         the paper type (default "ID Card CR80i")
//   LUMADEX_CHECK_ANSWER=no              the answer to a question (default yes)
//   LUMADEX_CHECK_OUT=<folder>           where saved.pdf goes (default /tmp)
//   LUMADEX_CHECK_STUDENTS=<n>           how many cards (default 3), e.g.
//                                        4000 to stop a large save or print
//                                        with kill -9 while it is written
//   LUMADEX_CHECK_BEFORE=<command>       run (through sh) after the print dialog
//                                        would close and before the cards go,
//                                        e.g. to stop the print system
//   tests/cardreport_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_PrintsOnARealQueue'
//
// Queues for it, with a PDF printer standing in for the printers (none of
// this is needed to build or test the program):
//   apt-get install cups printer-driver-cups-pdf
//   cupsd   (where no service manager starts it)
//   lpadmin -p CardCR80 -E -v cups-pdf:/ -P tests/cardreport/printers/card-cr80.ppd
//   lpadmin -p OfficeA4 -E -v cups-pdf:/ -P tests/cardreport/printers/office-a4.ppd
// The card printer offers CR80 (153 x 243 pt) only, without custom sizes; the
// office printer A4 only. cups-pdf writes each job to ~/PDF/; cupsreject and
// cupsaccept make a queue refuse and take jobs again, cupsdisable pauses it.
// A queue that refuses the job itself when it is created, its quota used up
// by two jobs:
//   lpadmin -p Quota -E -v cups-pdf:/ -P tests/cardreport/printers/office-a4.ppd -o job-quota-period=3600 -o job-k-limit=1
//   lp -d Quota /etc/services; lp -d Quota /etc/services
// A printer that fails every job half a second after it began: a backend
// /usr/lib/cups/backend/failing (mode 0755) that answers a call without
// arguments with `echo 'direct failing "Unknown" "Failing printer"'` and
// otherwise reads its input, sleeps 0.5 s, may write "ERROR: <why>" to
// standard error and exits 1, on a raw queue that aborts the failed job, or
// one whose printer stops instead (the error policy CUPS sets by default):
//   lpadmin -p Failing -E -v failing:/ -o printer-error-policy=abort-job
//   lpadmin -p FailStop -E -v failing:/ -o printer-error-policy=stop-printer
// A queue that rejects jobs with a reason: cupsreject -r "why" OfficeA4
// (a restarted scheduler forgets the reason).

#include "tests/cardreport/CardFixture.h"

#include "layout/CardElements.h"
#include "platform/ui/ReportPreview.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <iostream>

namespace lumadex::test {

TEST_F(CardReportTest, DISABLED_PrintsOnARealQueue)
{
    const QString queue = qEnvironmentVariable("LUMADEX_CHECK_PRINTER");
    if (queue.isEmpty())
        GTEST_SKIP() << "LUMADEX_CHECK_PRINTER names no queue";
    const QString paper = qEnvironmentVariable("LUMADEX_CHECK_PAPER", QStringLiteral("ID Card CR80i"));
    const QString out = qEnvironmentVariable("LUMADEX_CHECK_OUT", QStringLiteral("/tmp"));
    prompts.answers.push_back(qEnvironmentVariable("LUMADEX_CHECK_ANSWER").compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
                                  ? MsgResult::No
                                  : MsgResult::Yes);

    const int students = qEnvironmentVariableIsSet("LUMADEX_CHECK_STUDENTS")
        ? std::max(1, qEnvironmentVariableIntValue("LUMADEX_CHECK_STUDENTS"))
        : 3;
    const QColor photos[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200)};
    for (int i = 0; i < students; ++i) {
        const QString nis = QStringLiteral("100%1").arg(i + 1);
        addStudent(nis, QStringLiteral("Siswa Nomor %1").arg(i + 1));
        writePicture(QStringLiteral("photos/%1.jpg").arg(nis), photos[i % 3], QSize(90, 108), "JPG");
    }
    layout().setPaperType(paper);
    for (int i = 0; i < 10; ++i)
        layout().setFieldCaption(i, QStringLiteral("Field%1").arg(i));
    layout().refillBarcodeValueLists();
    setKey(QStringLiteral("image3w"), QStringLiteral("2600"));
    setKey(QStringLiteral("image3h"), QStringLiteral("700"));
    layout().barcode(1).left = 200;
    layout().barcode(1).top = 2200;
    layout().barcode(1).type = QString::fromLatin1(kBarcodeCode128);
    ASSERT_TRUE(layout().chooseBarcodeValue(1, layout().text3(0)));

    QWidget owner;
    owner.show();
    bool printed = false;
    const bool shown = printToPreview(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"),
                                      [&](report::ReportPreview& preview) {
                                          ASSERT_TRUE(preview.document()->writePdf(QDir(out).filePath(
                                              QStringLiteral("saved.pdf"))));
                                          QPrinter printer(QPrinter::HighResolution);
                                          printer.setPrinterName(queue);
                                          printer.setFullPage(true);
                                          const QString before = qEnvironmentVariable("LUMADEX_CHECK_BEFORE");
                                          if (!before.isEmpty())
                                              QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), before});
                                          printed = preview.printOn(printer);
                                      });
    ASSERT_TRUE(shown);
    std::cout << "queue " << queue.toStdString() << ", paper " << paper.toStdString() << ": "
              << (printed ? "printed" : "not printed") << "\n";
    for (const ShownMessage& m : prompts.messages)
        std::cout << "  message [" << m.title.toStdString() << "] " << m.text.toStdString() << "\n";
}

} // namespace lumadex::test
