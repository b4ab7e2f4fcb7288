// The report's callers: the modal preview under its owner, the headless PDF,
// and an empty selection.

#include "tests/cardreport/CardFixture.h"

#include "platform/ui/ReportPreview.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/support/PreviewChecks.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lumadex::test {

namespace {
// Whether the report lets go of everything its last print held.
bool holdsNothingOfTheLastPrint(const CardReport& r)
{
    if (r.document() || r.band().context().layout || r.band().context().pictures)
        return false;
    for (int i = 0; i < r.detail().controlCount(); ++i) {
        const report::Control& c = r.detail().controlAt(i);
        if (c.kind() == report::ControlKind::Image && static_cast<const report::Image&>(c).hasPicture())
            return false;
    }
    return true;
}
} // namespace

TEST_F(CardReportTest, PreviewOpensModallyUnderItsOwnerAndFormatsOnce)
{
    for (int i = 1; i <= 7; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i));
    layout().setPaperType(QStringLiteral("A4 HVS"));
    QWidget owner;
    owner.show();

    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        poll.stop();
        seen = true;
        EXPECT_EQ(preview->parentWidget(), &owner);
        EXPECT_TRUE(preview->isModal());
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Lumadex"));
        EXPECT_EQ(preview->pageCount(), 2);
        // Paging, zooming and repainting only replay the document; the view
        // paints only once its window is on screen.
        if (!QTest::qWaitForWindowExposed(preview->pageView())) {
            ADD_FAILURE() << "preview never shown";
            preview->accept();
            return;
        }
        const int before = preview->pageView()->paintCount();
        for (int i = 0; i < 3; ++i) {
            preview->nextPage();
            preview->zoomIn();
            preview->pageView()->repaint();
            preview->previousPage();
            preview->pageView()->repaint();
        }
        EXPECT_GT(preview->pageView()->paintCount(), before);
        EXPECT_EQ(cardReport().cardsFormatted(), 7);
        preview->accept();
    });
    poll.start();
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota WHERE kelas = ? ORDER BY nis"),
               {QStringLiteral("X")});
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(cardReport().cardsFormatted(), 7);
    EXPECT_TRUE(holdsNothingOfTheLastPrint(cardReport()));
    EXPECT_TRUE(prompts.messages.empty());
}

// On every paper the preview opens with the whole first page in view: the A4
// sheet as much as the card printer's one card a page, also in a window as
// wide as a full-HD screen gives it.
TEST_F(CardReportTest, ThePreviewOpensWithTheWholeFirstPageInViewOnEveryPaper)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    addStudent(QStringLiteral("S2"), QStringLiteral("N2"));
    QWidget owner;
    owner.show();
    for (const QString& paper : paperTypes()) {
        SCOPED_TRACE(paper.toStdString());
        ASSERT_TRUE(layout().setPaperType(paper));
        const bool shown = printToPreview(&owner, QStringLiteral("SELECT * FROM tblanggota ORDER BY nis"),
                                          [](report::ReportPreview& preview) {
                                              EXPECT_EQ(preview.currentPage(), 0);
                                              EXPECT_TRUE(wholePageInView(preview)) << "on opening";
                                              preview.resize(1360, 850);
                                              QApplication::processEvents();
                                              EXPECT_TRUE(wholePageInView(preview)) << "in a wide window";
                                          });
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CardReportTest, AnEmptySelectionShowsNullAndMakesNoCard)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    int previews = 0;
    report::setPreviewHandler([&](report::Report&, report::DocumentPtr, QWidget*) { ++previews; });
    QWidget owner;
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota WHERE nis = ?"), {QStringLiteral("nobody")});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.at(0).text, QStringLiteral("Null!"));
    EXPECT_EQ(prompts.messages.at(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages.at(0).title, QStringLiteral("Cetak"));
    EXPECT_EQ(previews, 0);

    // The bound value selects the one student; quotes in it are only data.
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota WHERE nis = ?"), {QStringLiteral("S1' OR '1'='1")});
    EXPECT_EQ(previews, 0);
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota WHERE nis = ?"), {QStringLiteral("S1")});
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(cardReport().cardsFormatted(), 1);

    QString error;
    int cards = -1;
    const QString file = folder.file(QStringLiteral("none.pdf"));
    EXPECT_FALSE(writeCardsPdf(file, QStringLiteral("SELECT * FROM tblanggota WHERE nis = ?"),
                               {QStringLiteral("nobody")}, &error, &cards));
    EXPECT_EQ(error, QStringLiteral("Null!"));
    EXPECT_EQ(cards, 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(prompts.messages.size(), 2u); // the headless call shows nothing
}

TEST_F(CardReportTest, TheProgressWindowSpeaksTheProgramsLanguage)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    int previews = 0;
    report::setPreviewHandler([&](report::Report&, report::DocumentPtr, QWidget*) { ++previews; });
    QWidget owner;
    QString label;
    QStringList buttons;
    // The progress window lets events through at the latest after the last card.
    QTimer::singleShot(0, &owner, [&] {
        if (auto* progress = owner.findChild<QProgressDialog*>()) {
            label = progress->labelText();
            for (const QPushButton* b : progress->findChildren<QPushButton*>())
                buttons << b->text();
        }
    });
    printCards(&owner, QStringLiteral("SELECT * FROM tblanggota"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(label, QStringLiteral("Memproses kartu..."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("Batal")});
}

TEST_F(CardReportTest, ProgressFollowsEveryCardOfTheSelection)
{
    for (int i = 1; i <= 12; ++i)
        addStudent(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N%1").arg(i));
    CardReport& r = cardReport();
    r.setSelection(QStringLiteral("SELECT * FROM tblanggota ORDER BY nis"));
    std::vector<std::pair<int, int>> seen;
    ASSERT_TRUE(r.run([&](int done, int expected) {
        seen.emplace_back(done, expected);
        return true;
    }));
    ASSERT_EQ(seen.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(seen[size_t(i)], std::make_pair(i + 1, 12));
    // Stopping it makes no document.
    EXPECT_FALSE(r.run([](int done, int) { return done < 3; }));
    EXPECT_EQ(r.cardsFormatted(), 3);
}

TEST_F(CardReportTest, HeadlessPdfReportsFailures)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    QString error;
    int cards = -1;
    EXPECT_FALSE(writeCardsPdf(folder.file(QStringLiteral("x.pdf")), QStringLiteral("SELECT * FROM nosuchtable"), {},
                               &error, &cards));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeCardsPdf(folder.file(QStringLiteral("missing/dir/x.pdf")),
                               QStringLiteral("SELECT * FROM tblanggota"), {}, &error, &cards));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(holdsNothingOfTheLastPrint(cardReport()));
    const QString ok = folder.file(QStringLiteral("ok.pdf"));
    EXPECT_TRUE(writeCardsPdf(ok, QStringLiteral("SELECT * FROM tblanggota"), {}, &error, &cards));
    EXPECT_EQ(cards, 1);
    EXPECT_GT(QFileInfo(ok).size(), 1000);
    // The report lives on; the printed document and pictures do not.
    EXPECT_TRUE(holdsNothingOfTheLastPrint(cardReport()));
    EXPECT_TRUE(prompts.messages.empty());
}

// While another program holds the database the layout cannot be read: no
// card is printed with the design values in place of the stored ones, and
// once the lock is gone the next print reads the layout.
TEST_F(CardReportTest, ALayoutNotReadWholeIsNotPrinted)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("N1"));
    const QString sql = QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS");
    const auto writePdf = [&](const QString& file, QString* error, int* cards) {
        return writeCardsPdf(file, sql, {}, error, cards);
    };
    expectRefusedWhileLocked([&](QWidget* owner) { printCards(owner, sql); }, writePdf);

    // The layout read whole, the extra fields' own table locked at the print.
    QWidget owner;
    QString error;
    int cards = -1;
    {
        ExclusiveLock lock(QStringLiteral("kunci"));
        printCards(&owner, sql);
        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_TRUE(prompts.messages.at(1).text.startsWith(
            QStringLiteral("Desain kartu tidak dapat dibaca: tabel ukuran3. Database sedang dikunci oleh program lain.")))
            << prompts.messages.at(1).text.toStdString();
        EXPECT_FALSE(writePdf(folder.file(QStringLiteral("extra.pdf")), &error, &cards));
    }
    EXPECT_TRUE(writePdf(folder.file(QStringLiteral("extra.pdf")), &error, &cards)) << error.toStdString();
}

} // namespace lumadex::test
