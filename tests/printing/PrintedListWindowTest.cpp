// "Daftar data sudah Cetak": the printed students, their search and the
// return of one student to the print queue's candidates.

#include "printing/PrintedListWindow.h"
#include "tests/printing/PrintQueueTestSupport.h"

#include <QGroupBox>

using namespace lumadex;
using namespace lumadex::test;
namespace pl = lumadex::printedlistwindow;

namespace {

// The tests compare each prompt's text to this question exactly, so any change to the window's
// wording has to be made here too.
const QString kQuestion =
    QStringLiteral("Apakah anda ingin mengeluarkan data dari daftar cetak agar bisa di cetak lagi?");

// Builds on the print queue fixture, so the queue window, the student helpers and the captured
// prompts are all at hand; the printed list window itself is made only by openList, once the data
// is in place.
class PrintedListTest : public PrintQueueTest {
protected:
    std::unique_ptr<PrintedListWindow> printedList;

    // Four students: the first three are stored with the status "Tercetak" and should be listed;
    // the fourth keeps the default status and has to stay out of the list and out of every search.
    void addPrinted()
    {
        const QString p = QStringLiteral("Tercetak");
        // The values follow the list's columns: the number, the nisn, the name, the ttl and so on,
        // with the filter group last; Budi has an empty ninth value.
        addStudent({QStringLiteral("9"), QStringLiteral("0091"), QStringLiteral("Budi Santoso"),
                    QStringLiteral("Bandung"), QStringLiteral("Islam"), QStringLiteral("L"),
                    QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral(""), QStringLiteral("0812"),
                    QStringLiteral("IPA")},
                   p);
        // Siti's name holds an apostrophe, which the search has to match as typed, in any letter
        // case.
        addStudent({QStringLiteral("10"), QStringLiteral("0010"), QStringLiteral("Siti Ma'ruf"),
                    QStringLiteral("Garut"), QStringLiteral("Kristen"), QStringLiteral("P"),
                    QStringLiteral("Jl. Mawar"), QStringLiteral("X-2"), QStringLiteral("12"), QStringLiteral("0813"),
                    QStringLiteral("IPA")},
                   p);
        // An apostrophe in the number: the search finds it with "o'0", and later it goes back to
        // the queue, where it has to be taken as an ordinary character.
        addStudent({QStringLiteral("O'07"), QStringLiteral("0100"), QStringLiteral("Andi Wijaya"),
                    QStringLiteral("Cimahi"), QStringLiteral("Hindu"), QStringLiteral("L"),
                    QStringLiteral("Gang Melati"), QStringLiteral("XI"), QStringLiteral("3"), QStringLiteral("007"),
                    QStringLiteral("Sosial")},
                   p);
        // With no status argument Dewi stays unprinted, so neither her name nor her number ever
        // appears in the list.
        addStudent({QStringLiteral("12"), QStringLiteral("0200"), QStringLiteral("Dewi Lestari"),
                    QStringLiteral("Bogor"), QStringLiteral("Katolik"), QStringLiteral("P"),
                    QStringLiteral("Jl. Utomo"), QStringLiteral("XII"), QStringLiteral(""), QStringLiteral(""),
                    QStringLiteral("Sosial")});
    }
    // The window is built after the students exist, because it reads the printed rows when it
    // opens; waiting until it is active lets the clicks and key presses that follow reach it.
    void openList()
    {
        printedList = std::make_unique<PrintedListWindow>();
        printedList->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(printedList.get()));
    }
    // The window is destroyed before the queue fixture tears down, so none of it outlives the
    // state that fixture set up.
    void TearDown() override
    {
        printedList.reset();
        PrintQueueTest::TearDown();
    }
    ListView* list() const { return printedList->list(); }
    // The search box is found by its control name; each setText on it searches at once, which is
    // why the tests check the list right after typing.
    QLineEdit* keyword() const { return form::find<QLineEdit>(printedList.get(), pl::Text1); }
};

// Converts a rectangle given in twips into the pixels the widgets use, so a stored design
// rectangle compares directly with a geometry.
QRect px(int l, int t, int w, int h)
{
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST_F(PrintedListTest, OpeningListsThePrintedStudentsByNumberUnderTheCaptions)
{
    addPrinted();
    openList();
    EXPECT_EQ(printedList->objectName(), QStringLiteral("FrmDatacetak"));
    EXPECT_EQ(printedList->windowTitle(), QStringLiteral("Daftar data sudah Cetak"));
    // The window size is stored in twips and converted the same way as the list's rectangle below.
    EXPECT_EQ(printedList->size(), QSize(twipsToPixels(10635), twipsToPixels(7860)));
    EXPECT_EQ(form::find<QGroupBox>(printedList.get(), pl::Frame2)->title(), QStringLiteral("Pencarian <"));
    auto* hint = form::find<QLabel>(printedList.get(), pl::Label1);
    EXPECT_EQ(hint->text(), QStringLiteral("Double Klik pada data yang dipilih untuk mengeluarkan dari data sudah di "
                                           "cetak agar bisa di cetak ulang"));
    // The hint's colour is read from its palette's WindowText role, the role a label draws its
    // text with.
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    EXPECT_EQ(form::find<QPushButton>(printedList.get(), pl::Command1)->text(), QStringLiteral("Tutup"));
    EXPECT_EQ(list()->geometry(), px(120, 240, 10095, 5895));
    // The list lies inside Frame1, so its geometry is measured from that group box, not from the
    // window.
    EXPECT_EQ(list()->parentWidget(), form::find<QGroupBox>(printedList.get(), pl::Frame1));
    // The columns are the register's captions followed by one more, "Filter", for the filter
    // group.
    QStringList headers = registerCaptions();
    headers << QStringLiteral("Filter");
    EXPECT_EQ(list()->rows()->captions(), headers);

    // Numbers sort as text, so "10" comes before "9" and "O'07" comes last.
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("10"), QStringLiteral("9"),
                                            QStringLiteral("O'07")})); // as text; the unprinted one is not listed
    // Row 1 is Budi once sorted; an empty field comes back as an empty string in its place, so the
    // columns keep their positions.
    EXPECT_EQ(list()->rowAt(1), (ListRow{QStringLiteral("9"), QStringLiteral("0091"), QStringLiteral("Budi Santoso"),
                                         QStringLiteral("Bandung"), QStringLiteral("Islam"), QStringLiteral("L"),
                                         QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral(""),
                                         QStringLiteral("0812"), QStringLiteral("IPA")}));
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrintedListTest, TheSearchLooksInNumberNameAndNisnOfThePrintedOnly)
{
    addPrinted();
    openList();
    // The keywords are typed one after another into the same box. A keyword that finds none of the
    // printed students leaves the list as the previous one left it, so "Dewi" keeps the full list
    // that "i" gave, and "zzz" keeps Budi's single row from "Budi".
    const struct { const char* keyword; QStringList found;
    } cases[] = {
        {"ma'ruf", {QStringLiteral("10")}}, // name, an apostrophe, any letter case
        {"0100", {QStringLiteral("O'07")}}, // nisn
        {"o'0", {QStringLiteral("O'07")}},  // number
        {"i", {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}}, // ordered by number as text
        {"Dewi",
         {QStringLiteral("10"), QStringLiteral("9"),
          QStringLiteral("O'07")}}, // only an unprinted student: the list stays
        {"Bandung", {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}}, // ttl is not searched
        {"Sosial", {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}},  // nor the filter group
        {"Budi", {QStringLiteral("9")}},
        {"zzz", {QStringLiteral("9")}},                                            // nothing found: the list stays
        {"", {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}}, // an empty box lists them all
    };
    for (const auto& c : cases) {
        // The trace names the keyword in any failure, since the loop's cases share one assertion.
        SCOPED_TRACE(c.keyword);
        keyword()->setText(QString::fromUtf8(c.keyword));
        EXPECT_EQ(numbers(list()), c.found);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrintedListTest, AKeywordFindsANameAsItIsWrittenWhateverQuoteItWasStoredWith)
{
    // As the entry window and the Excel import store them: a typed
    // apostrophe of a name as a back-quote, a typographic one kept, a
    // number's apostrophes kept and its back-quotes dropped.
    const QString p = QStringLiteral("Tercetak");
    addStudent({QStringLiteral("21"), QStringLiteral("0021"), QStringLiteral("MA`RUF NASUTION")}, p);
    // The nisn holds a back-quote, yet "00'2" has to find it, just as a name's stored back-quote
    // answers to a typed apostrophe.
    addStudent({QStringLiteral("22'B"), QStringLiteral("00`22"), QStringLiteral("Budi Santoso")}, p);
    // This is "22`B" as it would be stored with the back-quote dropped, so the keyword "22`B"
    // finds only this one and never "22'B".
    addStudent({QStringLiteral("22B"), QString(), QStringLiteral("TONO")}, p);
    addStudent({QStringLiteral("24"), QString(), QStringLiteral("Ma\u2019ruf Tipografi")}, p);
    addStudent({QStringLiteral("25\u2019C"), QString(), QStringLiteral("EKO")}, p);
    // Nur`aini is not printed, so "nur'aini" matches nobody and the list stays as the empty
    // keyword left it.
    addStudent({QStringLiteral("23"), QStringLiteral(""), QStringLiteral("Nur`aini")}); // not printed
    openList();
    const QString maruf = QStringLiteral("21"), budi = QStringLiteral("22'B"), tono = QStringLiteral("22B"),
                  tipografi = QStringLiteral("24"), eko = QStringLiteral("25\u2019C");
    // The order is number as text: "21", "22'B", "22B", "24", then "25’C".
    const QStringList everyone{maruf, budi, tono, tipografi, eko};
    // These cases also run in order: "zz'zz" follows "00'2" and so leaves Budi alone, and
    // "nur'aini" follows "" and so leaves everyone. A lone apostrophe matches back-quotes,
    // apostrophes and typographic quotes alike, and misses only Tono, whose number and name hold
    // no quote mark.
    const struct { const char* keyword; QStringList found;
    } cases[] = {
        {"'ruf", {maruf, tipografi}},
        {"Ma`ruf", {maruf, tipografi}},
        {"ma\u2019ruf", {maruf, tipografi}},
        {"22'b", {budi}}, // the number keeps its apostrophe
        {"22`B", {tono}}, // and drops its back-quotes
        {"25'c", {eko}},
        {"25\u2018C", {eko}},
        {"00'2", {budi}},        // nisn
        {"zz'zz", {budi}},       // nothing found: the list stays
        {"", everyone},
        {"nur'aini", everyone},  // only an unprinted student
        {"ma_ruf", {maruf, tipografi}}, // "_" stays a wildcard
        {"'", {maruf, budi, tipografi, eko}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        keyword()->setText(QString::fromUtf8(c.keyword));
        EXPECT_EQ(numbers(list()), c.found);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrintedListTest, ADoubleClickReturnsTheCurrentStudentAfterTheQuestion)
{
    addPrinted();
    openList();
    // The first answer is No: the question is asked, and the list and every status stay exactly as
    // they were.
    prompts.answers = {MsgResult::No};
    // Row 1 is "9" in the number-as-text order.
    doubleClick(list(), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, kQuestion);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::None);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::YesNo);
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}));
    EXPECT_EQ(statuses({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}),
              QStringList(3, QStringLiteral("Tercetak")));

    // Yes: that student alone; an apostrophe in the number is an ordinary
    // character.
    prompts.messages.clear();
    // Row 2 is "O'07"; this time the question is followed by the success message, and both are
    // captured in order.
    doubleClick(list(), 2);
    EXPECT_EQ(messageTexts(), (QStringList{kQuestion, QStringLiteral("data berhasil di keluarkan")}));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last()->title, QString());
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("10"), QStringLiteral("9")}));
    // Removing the last row makes the new last row, index 1, current.
    EXPECT_EQ(list()->currentRow(), 1); // the new last row
    // Only "O'07" goes back to "0"; "12" was "0" already, and the two students not chosen keep
    // "Tercetak".
    EXPECT_EQ(statuses({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07"), QStringLiteral("12")}),
              (QStringList{QStringLiteral("Tercetak"), QStringLiteral("Tercetak"), QStringLiteral("0"),
                           QStringLiteral("0")}));

    // The returned student is a candidate at the queue window's next opening.
    openWindow();
    // The queue window lists unprinted students as candidates, sorted by number as text, so "12"
    // comes before "O'07".
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("12"), QStringLiteral("O'07")}));
}

TEST_F(PrintedListTest, EnterOnARowAsksTheDoubleClicksQuestion)
{
    addPrinted();
    openList();
    list()->setFocus();
    // Down moves from the current row 0, "10", to row 1.
    QTest::keyClick(list(), Qt::Key_Down); // "9"
    // Two answers are queued: No for the Return key, Yes for the keypad Enter that follows.
    prompts.answers = {MsgResult::No, MsgResult::Yes};
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(messageTexts(), QStringList{kQuestion});
    EXPECT_EQ(status(QStringLiteral("9")), QStringLiteral("Tercetak"));
    // The keypad's Enter arrives as Key_Enter with the keypad modifier, a different key from
    // Return, and it has to ask the same question.
    QTest::keyClick(list(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(messageTexts(), (QStringList{kQuestion, kQuestion, QStringLiteral("data berhasil di keluarkan")}));
    EXPECT_EQ(status(QStringLiteral("9")), QStringLiteral("0"));
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("10"), QStringLiteral("O'07")}));
}

TEST_F(PrintedListTest, AReturnThatChangesNothingSaysSoAndAFailureKeepsTheList)
{
    addPrinted();
    openList();
    // Refused by a read-only database: shown, nothing changes.
    makeReadOnly();
    doubleClick(list(), 0);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    // The error ends with the read-only fault's own text and must not carry the raw word
    // "readonly".
    EXPECT_TRUE(prompts.last()->text.endsWith(databaseFaultText(DbFault::ReadOnly))) << qPrintable(prompts.last()->text);
    EXPECT_FALSE(prompts.last()->text.contains(QStringLiteral("readonly"))) << qPrintable(prompts.last()->text);
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("O'07")}));
    // Lifts query_only again, so the status can be read back and the second half can write.
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_EQ(status(QStringLiteral("10")), QStringLiteral("Tercetak"));

    // A student deleted meanwhile: no success, the stale row goes.
    prompts.messages.clear();
    // Deletes "10" behind the window, which still shows a row for a student no longer stored.
    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = '10'"));
    doubleClick(list(), 0);
    ASSERT_EQ(prompts.messages.size(), 2u);
    // The update changes no row: instead of the success message an exclamation is shown, and the
    // stale row is dropped while the others keep their status.
    EXPECT_NE(prompts.last()->text, QStringLiteral("data berhasil di keluarkan"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(numbers(list()), (QStringList{QStringLiteral("9"), QStringLiteral("O'07")}));
    EXPECT_EQ(statuses({QStringLiteral("9"), QStringLiteral("O'07")}), QStringList(2, QStringLiteral("Tercetak")));
}

TEST_F(PrintedListTest, WithoutPrintedStudentsTheListIsEmptyAndADoubleClickDoesNothing)
{
    // Ani keeps the default status, so nothing is listed at all.
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    openList();
    EXPECT_EQ(list()->count(), 0);
    // A double click on the empty viewport hits no row, so it must ask nothing.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    // A search over an empty list finds nothing and shows nothing.
    keyword()->setText(QStringLiteral("Ani"));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(prompts.messages.empty());
}
