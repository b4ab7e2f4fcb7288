/*
 * Drives the student list window through its fixture: the opening layout, the group filter, the
 * live keyword search, the Cari button, the exact-number lookup on Enter, Refrash, header sorting,
 * Hapus, the hand-off to the entry window, and closing. Each test fills the register with
 * addRegister or its own addStudent calls, opens the window with fake hooks, and acts through key
 * presses, mouse clicks or control setters. It then checks the listed numbers, the count label,
 * the recorded messages and the database. Messages go to the scripted prompts, except in the
 * held-key test, which switches to real message boxes with setPrompts(nullptr) and switches back
 * at its end.
 */
#include "register/EntryWindow.h"
#include "register/ExcelImport.h"
#include "register/StudentEntry.h"
#include "shell/StudentRecords.h"
#include "tests/shell/MainWindowSupport.h"
#include "shell/StudentSearch.h"
#include "tests/register/StudentListTestSupport.h"
#include "tests/support/KeyFeed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>

using namespace lumadex;
using namespace lumadex::test;
namespace n = lumadex::studentlistwindow;

namespace {

// px turns a rectangle given in twips into the pixel rectangle the window lays out, so expected
// geometry can be written in the form's own units.
QRect px(int l, int t, int w, int h)
{
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST_F(StudentListTest, OpeningShowsTheDesignTheCaptionsEveryStudentOnceAndTheGroups)
{
    addRegister();
    openWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("Frmcari"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Data Siswa"));
    EXPECT_EQ(window->size(), QSize(twipsToPixels(11775), twipsToPixels(8265)));
    EXPECT_EQ(control<QLabel>(n::Label3)->text(), QStringLiteral("DATA SISWA"));
    EXPECT_TRUE(control<QLabel>(n::Label3)->font().bold());
    EXPECT_FALSE(control<QLabel>(n::Image1)->pixmap().isNull());
    EXPECT_EQ(control<QGroupBox>(n::Frame1)->title(), QStringLiteral("Filter PEncarian Seluruh data"));
    EXPECT_EQ(control<QLabel>(n::Label4)->text(), QStringLiteral("Total Record"));
    EXPECT_EQ(control<QPushButton>(n::Command1)->text(), QStringLiteral("&Cari"));
    EXPECT_EQ(control<QPushButton>(n::Cmdbersih)->text(), QStringLiteral("&Refrash"));
    EXPECT_EQ(control<QPushButton>(n::Export)->text(), QStringLiteral("&Export To Excel"));
    EXPECT_EQ(control<QPushButton>(n::Command2)->text(), QStringLiteral("&Ubah"));
    EXPECT_EQ(control<QPushButton>(n::Command3)->text(), QStringLiteral("Hapus"));
    EXPECT_EQ(control<QPushButton>(n::Cmdtutup)->text(), QStringLiteral("&Tutup"));
    EXPECT_EQ(list()->geometry(), px(0, 1680, 11775, 5775));
    EXPECT_EQ(keyword()->geometry(), px(2040, 360, 3375, 375)); // in the frame
    EXPECT_EQ(keyword()->parentWidget(), control<QGroupBox>(n::Frame1));

    // The list has 11 columns: the register captions plus "Filter" for the group. The widths array
    // below follows the same order.
    QStringList headers = registerCaptions();
    headers << QStringLiteral("Filter");
    EXPECT_EQ(list()->rows()->captions(), headers);
    const int widths[] = {950, 1450, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(list()->columnWidth(c), twipsToPixels(widths[c])) << c;
    EXPECT_EQ(control<QLabel>(n::Label2)->text(),
              QStringLiteral(" Kata Kunci : NIS atau NISN atau Nama atau Tempat/Tgl Lahir"));

    // Every student in the database's order, once: the window's first
    // activation does not fill it again.
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007"), QStringLiteral("12/A")}));
    // ColKelas2 shows each student's group, in the same database order as the numbers.
    EXPECT_EQ(listed(ColKelas2), (QStringList{QStringLiteral("IPA"), QStringLiteral("IPA"), QStringLiteral("Sosial"),
                                              QStringLiteral("Sosial")}));
    EXPECT_EQ(count(), QStringLiteral("4"));
    EXPECT_EQ(list()->currentRow(), 0);
    // The filter box holds "Semua Filter" and then each group name once, sorted. addRegister adds
    // "IPA" twice and "Sosial" once, yet only three entries appear.
    auto* groups = control<QComboBox>(n::CmbKelas);
    ASSERT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("Semua Filter"));
    EXPECT_EQ(groups->itemText(1), QStringLiteral("IPA"));
    EXPECT_EQ(groups->itemText(2), QStringLiteral("Sosial"));
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(StudentListTest, AnEmptyRegisterOpensEmptyAndEveryFillSaysSo)
{
    // The register has a group but no students.
    addGroup(QStringLiteral("IPA"));
    openWindow();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(count(), QStringLiteral("0"));
    auto* groups = control<QComboBox>(n::CmbKelas);
    // Each move of the box runs a fill. Neither "IPA" nor "Semua Filter" finds anyone, so two
    // exclamation messages titled "Tavimora" appear.
    groups->setFocus();
    QTest::keyClick(groups, Qt::Key_Down); // "IPA"
    QTest::keyClick(groups, Qt::Key_Up);   // "Semua Filter"
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Tidak ditemukan data untuk Filter tersebut"),
                                           QStringLiteral("Tidak ditemukan data untuk Filter tersebut")}));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Tavimora"));
    // With no rows, Hapus asks nothing, so the message count stays at 2.
    click(n::Command3); // nothing to delete
    EXPECT_EQ(prompts.messages.size(), 2u);
    // With no current row, Ubah still calls the entry hook, handing it a row of 11 empty texts.
    click(n::Command2); // the entry window opens empty
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], ListRow(11, QString()));
}

TEST_F(StudentListTest, TheCountGroupsItsDigitsAndEveryRowIsStripedAlsoWhenScrolled)
{
    // The Indonesian locale groups digits with a dot, so 1234 students are counted as "1.234". The
    // default locale goes back to C only after the window has set the count text.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    {
        // All 1234 inserts run in one transaction, committed before the window opens.
        Transaction t(db());
        for (int i = 0; i < 1234; ++i)
            addStudent({QString::number(100000 + i), QString(), QStringLiteral("Siswa %1").arg(i)});
        t.commit();
    }
    openWindow();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(count(), QStringLiteral("1.234"));

    // Stripes: darker first row, then alternating, measured on the screen
    // away from the selected first row and after scrolling to the end.
    auto shadeOf = [&](int row) {
        // shadeOf samples the pixel 3 px inside the right edge of the name cell, at mid height,
        // away from the text. It reads the viewport's current rendering, so scrolled rows are
        // measured as drawn.
        const QRect cell = list()->visualRect(list()->rows()->index(row, 2));
        return list()->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    // Even rows are 200 and odd rows 225. After scrolling to the end, 1232 stays dark and 1233
    // light, so the shade follows the row index, not the row's place on screen.
    EXPECT_EQ(shadeOf(1), QColor(225, 225, 225));
    EXPECT_EQ(shadeOf(2), QColor(200, 200, 200));
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    EXPECT_EQ(shadeOf(1232), QColor(200, 200, 200));
    EXPECT_EQ(shadeOf(1233), QColor(225, 225, 225));
}

TEST_F(StudentListTest, TheFilterListsAGroupOrderedByNumberAsTextAndLeavesTheKeyword)
{
    addRegister();
    openWindow();
    keyword()->setText(QStringLiteral("Budi"));
    auto* groups = control<QComboBox>(n::CmbKelas);
    groups->setFocus();
    // Picking "IPA" lists that group sorted by NIS as text, so "10" comes before "9". The keyword
    // "Budi" in the box does not narrow this fill, since both IPA students show.
    QTest::keyClick(groups, Qt::Key_I); // "IPA", picked by its first letter
    EXPECT_EQ(groups->currentText(), QStringLiteral("IPA"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("10"), QStringLiteral("9")})); // ordered as text
    EXPECT_EQ(count(), QStringLiteral("2"));
    EXPECT_EQ(keyword()->text(), QStringLiteral("Budi"));

    // Sorted as text, "007" < "10" < "12/A" < "9".
    QTest::keyClick(groups, Qt::Key_Up); // "Semua Filter": everyone, by number
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("007"), QStringLiteral("10"), QStringLiteral("12/A"), QStringLiteral("9")}));

    // The group and its student are added after the window opened, so the window is rebuilt to
    // read the new group list before "K" picks it.
    addGroup(QStringLiteral("Kelas D'Arcy")); // an apostrophe is an ordinary character
    addStudent({QStringLiteral("20"), QStringLiteral(""), QStringLiteral("Tono"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("Kelas D'Arcy")});
    window.reset();
    openWindow();
    groups = control<QComboBox>(n::CmbKelas);
    groups->setFocus();
    QTest::keyClick(groups, Qt::Key_K);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("20")});
    // Waiting past the keyboard input interval keeps "S" from being joined to "K" as one
    // type-ahead search.
    QTest::qWait(QApplication::keyboardInputInterval() + 50); // the next letter starts a new search

    // Sosial is still listed in the box but has no students left, so the fill empties the list,
    // sets the count to 0 and warns once.
    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE KELAS2 = ?"), {QStringLiteral("Sosial")});
    QTest::keyClick(groups, Qt::Key_S); // a group no one belongs to
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(count(), QStringLiteral("0"));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Tidak ditemukan data untuk Filter tersebut")});
}

TEST_F(StudentListTest, TheLiveSearchRunsOnEveryKeystrokeInFiveColumnsOverEveryGroup)
{
    addRegister();
    openWindow();
    auto* groups = control<QComboBox>(n::CmbKelas);
    groups->setFocus();
    // Choosing IPA first shows that the live search ignores the chosen group. The check at the end
    // shows that the choice survives the typing.
    QTest::keyClick(groups, Qt::Key_I); // a chosen group does not limit the live search
    prompts.messages.clear();

    struct Case {
        const char* typed;
        QStringList numbers;
    };
    // The keyword acts as a LIKE pattern over NIS, nisn, Nama, ttl and agama, without regard to
    // case. "_" and "%" keep their wildcard meaning, and matches come in database order, unlike
    // the sorted filter.
    const Case cases[] = {
        {"budi", {QStringLiteral("9")}},              // Nama, without regard to case
        {"ma'ruf", {QStringLiteral("10")}},           // an apostrophe finds the name that holds it
        {"0010", {QStringLiteral("10")}},             // nisn
        {"Cimahi", {QStringLiteral("007")}},          // ttl
        {"kato", {QStringLiteral("12/A")}},           // agama
        {"Mei", {QStringLiteral("9"), QStringLiteral("12/A")}},       // ttl of two, in the database's order
        {"12/", {QStringLiteral("12/A")}},            // NIS
        {"Utomo", {}},                // alamat is not searched
        {"Sosial", {}},               // nor the group
        {"B_di", {QStringLiteral("9")}},              // "_" is any one character
        {"a%ya", {QStringLiteral("007")}},            // "%" any run of characters
        {"", {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007"), QStringLiteral("12/A")}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty box and is typed key by key, so every keystroke runs a
        // search. Only the search after the last key is checked.
        keyword()->clear();
        keyword()->setFocus();
        QTest::keyClicks(keyword(), QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(), c.numbers) << c.typed;
        EXPECT_EQ(count(), QString::number(c.numbers.size())) << c.typed;
    }
    EXPECT_TRUE(prompts.messages.empty()); // the live search never reports
    EXPECT_EQ(groups->currentText(), QStringLiteral("IPA"));

    // Deleting the keyword back to nothing lists everyone again.
    keyword()->setText(QStringLiteral("Siti"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("10")});
    // Backspace over the selected text empties the box, and an empty keyword lists all four
    // students.
    keyword()->selectAll();
    QTest::keyClick(keyword(), Qt::Key_Backspace);
    EXPECT_EQ(list()->count(), 4);
}

TEST_F(StudentListTest, CariSearchesWithinTheChosenGroupOrderedByNumber)
{
    addRegister();
    // Student 8, "Budiman", is in Sosial, giving "budi" a match in each group.
    addStudent({QStringLiteral("8"), QStringLiteral(""), QStringLiteral("Budiman"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("Sosial")});
    openWindow();
    auto* groups = control<QComboBox>(n::CmbKelas);

    // "Semua Filter": the keyword search, as the live search lists it.
    keyword()->setText(QStringLiteral("budi"));
    // Under "Semua Filter", Cari gives exactly the live search's rows, in database order: "9" then
    // "8".
    const QStringList live = listed();
    click(n::Command1);
    EXPECT_EQ(listed(), live);
    EXPECT_EQ(live, (QStringList{QStringLiteral("9"), QStringLiteral("8")}));

    groups->setFocus();
    QTest::keyClick(groups, Qt::Key_S);
    keyword()->setText(QStringLiteral("budi"));
    click(n::Command1);
    // Within Sosial, Cari finds only 8, though 9 matches the keyword too.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("8")}); // never a student of another group

    keyword()->setText(QString());
    // Sosial's three students, sorted as text: "007" < "12/A" < "8".
    click(n::Command1); // an empty keyword: the whole group, by number as text
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("007"), QStringLiteral("12/A"), QStringLiteral("8")}));
    EXPECT_TRUE(prompts.messages.empty());

    // "Siti" exists only in IPA, so the search within Sosial lists nobody and warns once.
    keyword()->setText(QStringLiteral("Siti")); // in the other group only
    click(n::Command1);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(count(), QStringLiteral("0"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Data yang anda cai tidak ditemukan"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Tavimora"));
}

// Names stored as the entry window and the Excel import store them: a typed
// apostrophe of a name a back-quote, a typographic one (LibreOffice's, in the
// workbook) kept, a number's apostrophes kept and its back-quotes dropped. A
// keyword is typed as the name is spelled.
TEST_F(StudentListTest, AKeywordFindsANameAsItIsWrittenWhateverQuoteItWasStoredWith)
{
    addRegister();
    // Both typed entries pass through cleanStudentEntry before insertion. "12'A" keeps its
    // apostrophe while MA'RUF's becomes a back-quote. "12`A" loses its back-quote and is stored as
    // "12A".
    for (const auto& [number, name] : {std::pair{"12'A", "MA'RUF NASUTION"}, std::pair{"12`A", "TONO"}}) {
        StudentEntry typed;
        typed.fields = {QString::fromUtf8(number), QString(), QString::fromUtf8(name)};
        typed.group = QStringLiteral("IPA");
        insertStudent(db(), cleanStudentEntry(typed));
    }
    ImportPreview sheet;
    // row appends a preview row of 12 texts: a running row number, then the number, an empty nisn,
    // the name, the ttl, six empty columns and the group. It also records the number in
    // sheet.numbers.
    const auto row = [&sheet](const char* number, const char* name, const char* ttl, const char* group) {
        sheet.rows.push_back(previewRow({QString::number(sheet.rows.size() + 1), QString::fromUtf8(number), QString(),
                                         QString::fromUtf8(name), QString::fromUtf8(ttl), QString(), QString(),
                                         QString(), QString(), QString(), QString(), QString::fromUtf8(group)}));
        sheet.numbers << QString::fromUtf8(number);
    };
    row("13", "Nur'aini", "Jum'at, 1 Mei 2010", "Sosial");
    row("14", "Ma\u2019ruf Tipografi", "Jum\u2019at, 3 Mei 2009", "Sosial");
    row("12\u2019E", "EKO", "", "IPA");
    // The import stores an ASCII apostrophe of a name or ttl as a back-quote ("Nur`aini"). It
    // keeps typographic quotes as they are, both in names and in the number "12’E".
    ASSERT_EQ(importStudents(db(), sheet, QStringLiteral("NIS"), QStringLiteral("Nama")).imported, 3);
    // stored joins NIS=Nama of every row after the first four, which are the five students this
    // test adds.
    const auto stored = [this] {
        return db().scalar(QStringLiteral("SELECT group_concat(NIS || '=' || Nama, ' ') FROM tblanggota "
                                          "WHERE rowid > 4"))
            .toString();
    };
    const QString asStored = QStringLiteral("12'A=MA`RUF NASUTION 12A=TONO 13=Nur`aini 14=Ma\u2019ruf Tipografi "
                                            "12\u2019E=EKO");
    ASSERT_EQ(stored(), asStored);
    openWindow();
    auto* groups = control<QComboBox>(n::CmbKelas);

    const QString ipa = QStringLiteral("IPA"), all = QStringLiteral("Semua Filter");
    const QString maruf = QStringLiteral("12'A"), tono = QStringLiteral("12A"), nuraini = QStringLiteral("13"),
                  tipografi = QStringLiteral("14"), eko = QStringLiteral("12\u2019E"), siti = QStringLiteral("10");
    struct Case {
        const char* typed;
        QStringList live;  // as typed, and "Cari" over every group, in the database's order
        QStringList inIpa; // "Cari" with the group IPA, ordered by number as text
    };
    // A quote in a keyword (', `, ’ or ‘) matches a name stored with any of them. Examples are the
    // fixture's "Siti Ma'ruf", MA`RUF and Ma’ruf. The live list is in database order; the IPA list
    // is sorted as text.
    const Case cases[] = {
        {"Ma'ruf", {siti, maruf, tipografi}, {siti, maruf}}, // a back-quote, an apostrophe, a typographic quote
        {"ma`ruf", {siti, maruf, tipografi}, {siti, maruf}},
        {"Ma\u2019ruf", {siti, maruf, tipografi}, {siti, maruf}},
        {"MA\u2018RUF", {siti, maruf, tipografi}, {siti, maruf}},
        {"'ruf nas", {maruf}, {maruf}},
        {"nur'aini", {nuraini}, {}}, // imported
        {"jum'at", {nuraini, tipografi}, {}}, // ttl, imported
        {"jum\u2019at", {nuraini, tipografi}, {}},
        {"12'A", {maruf}, {maruf}}, // the number keeps its apostrophe
        {"12`a", {tono}, {tono}},   // and drops its back-quotes
        {"12'E", {eko}, {eko}},
        {"12\u2019e", {eko}, {eko}},
        {"12E", {}, {}},
        {"ma_ruf", {siti, maruf, tipografi}, {siti, maruf}}, // "_" stays a wildcard
        {"nur%ni", {nuraini}, {}},                           // and "%"
        {"zz'zz", {}, {}},
        {"`", {siti, maruf, nuraini, tipografi}, {siti, maruf}}, // no number is only back-quotes
        {"\u2019", {siti, maruf, nuraini, tipografi, eko}, {siti, maruf, eko}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.messages.clear();
        groups->setCurrentText(all);
        keyword()->clear();
        keyword()->setFocus();
        // ASCII characters are sent as named keys. Each other character is sent as a Key_unknown
        // event carrying its text.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // A character beyond ASCII comes as the keyboard gives it: a key
            // Qt has no name for, carrying its text.
            if (ch.unicode() < 0x80)
                QTest::keyClick(keyword(), ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, keyword(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        EXPECT_EQ(listed(), c.live);
        EXPECT_TRUE(prompts.messages.empty());
        // Cari over every group must give the live list. Then, with IPA chosen and the keyword set
        // directly, Cari gives the IPA list and its count.
        click(n::Command1);
        EXPECT_EQ(listed(), c.live);
        groups->setCurrentText(ipa);
        keyword()->setText(QString::fromUtf8(c.typed));
        click(n::Command1);
        EXPECT_EQ(listed(), c.inIpa);
        EXPECT_EQ(count(), QString::number(c.inIpa.size()));
        // The live search never reports. Each Cari that finds nobody reports once, so an empty
        // result in both lists means two messages.
        QStringList expected;
        for (const QStringList* found : {&c.live, &c.inIpa})
            if (found->isEmpty())
                expected << QStringLiteral("Data yang anda cai tidak ditemukan");
        EXPECT_EQ(messageTexts(), expected);
    }

    // Enter takes the keyword as a whole number, read as a number is stored.
    const struct {
        const char* typed;
        QStringList found;
    } numbers[] = {{"12'a", {maruf}}, {"12\u2018A", {maruf}}, {"12`A", {tono}},  {"12'e", {eko}},
                   {"12\u2019E", {eko}}, {"12E", {}},         {"Ma'ruf", {}}, {"`", {}}};
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.typed);
        prompts.messages.clear();
        keyword()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(keyword(), Qt::Key_Return);
        EXPECT_EQ(listed(), c.found);
        EXPECT_EQ(messageTexts().size(), c.found.isEmpty() ? 1 : 0);
    }
    // None of the searches above changed a stored number or name.
    EXPECT_EQ(stored(), asStored); // nothing stored changes
}

TEST_F(StudentListTest, EnterFindsTheWholeNumberOnly)
{
    addRegister();
    // "1%" checks that "%" is matched literally here. "12/a/x" checks that "12/a" finds only the
    // whole number, not one it begins.
    addStudent({QStringLiteral("1%"), QStringLiteral(""), QStringLiteral("Persen"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    addStudent({QStringLiteral("12/a/x"), QStringLiteral(""), QStringLiteral("Huruf"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    openWindow();
    struct Case {
        const char* typed;
        QStringList numbers;
    };
    const Case cases[] = {
        {"12/a", {QStringLiteral("12/A")}}, // letter case ignored
        {"12", {}},         // part of a number finds nobody
        {"1%", {QStringLiteral("1%")}},     // "%" is an ordinary character here
        {"", {}},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        keyword()->setText(QString::fromUtf8(c.typed));
        keyword()->setFocus();
        QTest::keyClick(keyword(), Qt::Key_Return);
        EXPECT_EQ(listed(), c.numbers) << c.typed;
        EXPECT_EQ(count(), QString::number(c.numbers.size())) << c.typed;
        EXPECT_EQ(messageTexts(), c.numbers.isEmpty()
                                      ? QStringList{QStringLiteral("Data yang anda cai tidak ditemukan")}
                                      : QStringList{})
            << c.typed;
    }
    EXPECT_TRUE(window->isVisible()); // Enter does not close the window
}

TEST_F(StudentListTest, RefrashListsEveryoneAndEmptiesTheKeywordButKeepsTheGroup)
{
    addRegister();
    openWindow();
    auto* groups = control<QComboBox>(n::CmbKelas);
    groups->setFocus();
    // With Sosial chosen and "Dewi" typed, one row shows. Student 30, added afterwards, appears
    // after Refrash, which lists everyone in database order while the box keeps "Sosial".
    QTest::keyClick(groups, Qt::Key_S);
    keyword()->setText(QStringLiteral("Dewi"));
    EXPECT_EQ(list()->count(), 1);
    addStudent({QStringLiteral("30"), QStringLiteral(""), QStringLiteral("Baru"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    click(n::Cmdbersih);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007"),
                                     QStringLiteral("12/A"), QStringLiteral("30")}));
    EXPECT_EQ(count(), QStringLiteral("5"));
    EXPECT_EQ(keyword()->text(), QString());
    EXPECT_EQ(groups->currentText(), QStringLiteral("Sosial"));
}

TEST_F(StudentListTest, HeaderClicksSortTheShownRowsAsTextWithTheMarkOnThatHeaderOnly)
{
    addRegister();
    openWindow();
    auto* header = list()->horizontalHeader();
    // clickHeader presses 8 px into the column's header section, at mid height.
    auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 8, header->height() / 2));
    };
    using Mark = ListModel::Mark;
    ListModel* m = list()->rows();

    // The first click sorts ascending as text and marks Down. A second click on the same column
    // reverses the order and marks Up.
    clickHeader(0);
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("007"), QStringLiteral("10"), QStringLiteral("12/A"), QStringLiteral("9")}));
    EXPECT_EQ(m->mark(0), Mark::Down);
    clickHeader(0);
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("9"), QStringLiteral("12/A"), QStringLiteral("10"), QStringLiteral("007")}));
    EXPECT_EQ(m->mark(0), Mark::Up);

    clickHeader(ColNama); // another column: ascending, the first loses its mark
    EXPECT_EQ(listed(ColNama), (QStringList{QStringLiteral("Andi Wijaya"), QStringLiteral("Budi Santoso"),
                                            QStringLiteral("Dewi Lestari"), QStringLiteral("Siti Ma'ruf")}));
    EXPECT_EQ(m->mark(0), Mark::None);
    EXPECT_EQ(m->mark(ColNama), Mark::Down);

    // A search shows its rows unsorted and keeps the mark; the sort orders
    // only the rows shown.
    keyword()->setText(QStringLiteral("Mei"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("9"), QStringLiteral("12/A")}));
    EXPECT_EQ(m->mark(ColNama), Mark::Down);
    clickHeader(ColNama);
    EXPECT_EQ(listed(ColNama), (QStringList{QStringLiteral("Dewi Lestari"), QStringLiteral("Budi Santoso")}));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(StudentListTest, HapusDeletesTheCurrentStudentItsRowAndItsPhotosAndNothingElse)
{
    addRegister();
    openWindow();
    // Rows 1 and 3 selected, row 3 clicked last: it alone is deleted.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->rowRect(1).center());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, list()->rowRect(3).center());
    EXPECT_EQ(list()->selectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(list()->currentRow(), 3);

    // The first answer is No, so nothing is removed. The question names the student by nisn
    // ("0200"), not by NIS.
    prompts.answers.push_back(MsgResult::No);
    click(n::Command3);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Apakah Anda Yakin Menghapus siswa 0200 ?"));
    EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Tavimora"));
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(), 4);

    // Three messages in all: the first question, the second question and "Telah dihapus". Row 3
    // goes, and the new last row becomes current.
    click(n::Command3); // Yes
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007")}));
    EXPECT_EQ(studentRows(db(), QStringLiteral("select * from tblanggota")).size(), 3u);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota WHERE NIS = '12/A'")).toInt(), 0);
    EXPECT_EQ(photosDeleted, QStringList{QStringLiteral("12/A")});
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[2].text, QStringLiteral("Telah dihapus"));
    EXPECT_EQ(prompts.messages[2].icon, MsgIcon::Information);
    EXPECT_EQ(count(), QStringLiteral("4")); // the count is set by fills only
    EXPECT_EQ(list()->currentRow(), 2);      // the new last row
}

// Enter held on "Hapus", its repeats in every form Qt delivers them: no
// student is deleted while its question stands; an Enter pressed while the
// question shows deletes the one student. Space held likewise, answered by
// Escape: nobody is deleted.
TEST_F(StudentListTest, AKeyHeldOnHapusAnswersNoQuestionItDidNotSee)
{
    addRegister();
    openWindow();
    // Real message boxes are used so that key events reach an actual question window.
    setPrompts(nullptr); // the real message boxes
    const auto students = [this] { return db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(); };
    // holdOn sends 10 repeats in each of the three forms KeyFeed offers, then releases the key.
    const auto holdOn = [](KeyFeed& keys, QWindow* w, int key) {
        keys.repeat(w, key, KeyFeed::Repeats::Presses, 10);
        keys.repeat(w, key, KeyFeed::Repeats::Pairs, 10);
        keys.repeat(w, key, KeyFeed::Repeats::UnmarkedPairs, 10);
        keys.release(w, key);
    };
    KeyFeed keys;
    QWindow* w = window->windowHandle();
    QPushButton* hapus = control<QPushButton>(n::Command3);
    {
        int before = 0;
        bool stood = false;
        // BoxScript handles the boxes in order. First comes the question: Enter repeats are fed to
        // it, it must still be showing with all 4 students present, and then a fresh Enter answers
        // Yes. Second comes the "Telah dihapus" notice, closed with Enter.
        BoxScript enter({
            [&](QMessageBox* question) {
                holdOn(keys, question->windowHandle(), Qt::Key_Return);
                before = students();
                stood = question->isVisible();
                keys.click(question->windowHandle(), Qt::Key_Return); // Yes
            },
            [&](QMessageBox* told) {
                EXPECT_EQ(told->text(), QStringLiteral("Telah dihapus"));
                keys.click(told->windowHandle(), Qt::Key_Return);
            },
        });
        hapus->setFocus();
        // This press on the focused Hapus opens the question. The test checks that the repeats fed
        // afterwards answer nothing.
        keys.press(w, Qt::Key_Return);
        EXPECT_TRUE(enter.done());
        EXPECT_EQ(enter.unexpected(), 0);
        EXPECT_TRUE(stood);
        EXPECT_EQ(before, 4);
        EXPECT_EQ(students(), 3);
    }
    // The window has the keyboard again, on a student.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Row 0 is made current so that Hapus has a student to ask about.
    list()->setCurrentRow(0);
    {
        bool stood = false;
        BoxScript space({[&](QMessageBox* question) {
            // Space reaches the question first, then held repeats. Escape answers No, so 3
            // students remain.
            keys.send(question->windowHandle(), QEvent::KeyPress, Qt::Key_Space, false, true);
            holdOn(keys, question->windowHandle(), Qt::Key_Space);
            stood = question->isVisible();
            keys.click(question->windowHandle(), Qt::Key_Escape); // No
        }});
        hapus->setFocus();
        keys.press(w, Qt::Key_Space);
        keys.send(w, QEvent::KeyRelease, Qt::Key_Space); // a repeat Qt took for a key let go: it asks
        EXPECT_TRUE(space.done());
        EXPECT_EQ(space.unexpected(), 0);
        EXPECT_TRUE(stood);
        EXPECT_EQ(students(), 3);
    }
    // The scripted prompts take over again for the rest of the fixture.
    setPrompts(&prompts);
}

TEST_F(StudentListTest, AFailedOrEmptyDeletionIsShownAndRemovesNothing)
{
    addRegister();
    openWindow();
    // Gone from the table since the list was filled: nothing deleted.
    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = '9'"));
    click(n::Command3);
    EXPECT_EQ(list()->count(), 4);
    EXPECT_TRUE(photosDeleted.isEmpty());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Data siswa tidak ditemukan, tidak ada yang dihapus"));

    // The database refuses the statement.
    db().execute(QStringLiteral("ALTER TABLE tblanggota RENAME TO tblanggota_old"));
    list()->setCurrentRow(1);
    click(n::Command3);
    EXPECT_EQ(list()->count(), 4);
    EXPECT_TRUE(photosDeleted.isEmpty());
    ASSERT_EQ(prompts.messages.size(), 4u);
    // The program's own words; SQLite's ("no such table") stay in the log.
    EXPECT_EQ(prompts.messages[3].text, QStringLiteral("Data gagal dihapus: ") + databaseFaultText(DbFault::Other));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota_old")).toInt(), 3);
}

TEST_F(StudentListTest, AStatementTheDatabaseRefusesLeavesTheListUsableAndEmpty)
{
    addRegister();
    openWindow();
    // From here on, every fill fails. The live search empties the list silently, while Cari, Enter
    // and the filter each show a message ending in the program's fault text, without the table's
    // name.
    db().execute(QStringLiteral("ALTER TABLE tblanggota RENAME TO tblanggota_old"));
    keyword()->setText(QStringLiteral("a")); // live: no message
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(prompts.messages.empty());
    click(n::Command1);
    QTest::keyClick(keyword(), Qt::Key_Return);
    auto* groups = control<QComboBox>(n::CmbKelas);
    groups->setFocus();
    QTest::keyClick(groups, Qt::Key_I);
    ASSERT_EQ(prompts.messages.size(), 3u);
    const char* const starts[] = {"Pencarian gagal dijalankan: ", "Pencarian gagal dijalankan: ",
                                  "Filter gagal dijalankan: "};
    for (int i = 0; i < 3; ++i) {
        const ShownMessage& m = prompts.messages[std::size_t(i)];
        EXPECT_TRUE(m.text.startsWith(QString::fromLatin1(starts[i]))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(databaseFaultText(DbFault::Other))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QStringLiteral("tblanggota"), Qt::CaseInsensitive)) << m.text.toStdString();
        EXPECT_EQ(list()->count(), 0);
    }
    // Once the table is renamed back, Refrash fills all four rows again: the failed fills left the
    // list usable.
    db().execute(QStringLiteral("ALTER TABLE tblanggota_old RENAME TO tblanggota"));
    click(n::Cmdbersih);
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(count(), QStringLiteral("4"));
}

TEST_F(StudentListTest, UbahHandsTheShownRowToTheEntryWindowAndReloadsWhenActiveAgain)
{
    addRegister();
    openWindow();
    keyword()->setText(QStringLiteral("Mei"));
    auto* groups = control<QComboBox>(n::CmbKelas);

    // The entry window: another active window, in which the operator
    // changes the student; the list reloads once it is active again.
    QDialog entry;
    whileEditing = [&] {
        entry.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
        db().execute(QStringLiteral("UPDATE tblanggota SET Nama = 'Dewi L.' WHERE NIS = '12/A'"));
        entry.hide();
    };
    // agama changes before the double-click, yet the hook still receives "Katolik", so the row
    // comes from the list, not from the database.
    db().execute(QStringLiteral("UPDATE tblanggota SET agama = 'Budha' WHERE NIS = '12/A'"));
    // A double-click as the system delivers it: press, release, double-click, release.
    const QPoint row1 = list()->rowRect(1).center();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, row1);
    ASSERT_EQ(edited.size(), 1u);
    // The row as shown, not a fresh read.
    EXPECT_EQ(edited[0], (ListRow{QStringLiteral("12/A"), QStringLiteral("0200"), QStringLiteral("Dewi Lestari"),
                                  QStringLiteral("Bogor, 4 Mei 2009"), QStringLiteral("Katolik"), QStringLiteral("P"),
                                  QStringLiteral("Jl. Utomo"), QStringLiteral("XII"), QStringLiteral(""),
                                  QStringLiteral(""), QStringLiteral("Sosial")}));
    // Activation after an edit refills everyone with the filter at index 0. The keyword still
    // reads "Mei" even though the list is not narrowed by it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007"),
                                     QStringLiteral("12/A")})); // everyone, unfiltered
    EXPECT_EQ(listed(ColNama).last(), QStringLiteral("Dewi L."));
    EXPECT_EQ(keyword()->text(), QStringLiteral("Mei"));
    EXPECT_EQ(groups->currentIndex(), 0);

    // Switching back from another program does not reload: a search stays.
    whileEditing = nullptr;
    keyword()->setText(QStringLiteral("Siti"));
    // A plain window standing in for another program takes activation, and student 40 is added
    // meanwhile. Coming back keeps the "Siti" search, so 40 is not listed.
    QWidget otherProgram;
    otherProgram.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
    addStudent({QStringLiteral("40"), QStringLiteral(""), QStringLiteral("Siti Baru"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("10")});

    // "&Ubah" acts on the current row; an entry window that leaves this one
    // active reloads at once.
    list()->setCurrentRow(0);
    click(n::Command2);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[1].at(ColNis), QStringLiteral("10"));
    // The reload lists five rows, student 40 included.
    EXPECT_EQ(list()->count(), 5);
}

TEST_F(StudentListTest, TutupClosesTheWindow)
{
    openWindow();
    click(n::Cmdtutup);
    EXPECT_FALSE(window->isVisible());
    // Tutup closes the dialog as accepted.
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(StudentListTest, WithoutHooksTheEntryWindowChangesAndDeletedStudentsLoseTheirPhotos)
{
    addRegister();
    // Photos are named by number, with "/" written as "-". Both files of 12/A should go, and 9.jpg
    // should stay.
    folder.write(QStringLiteral("photos/12-A.jpg"), "x");
    folder.write(QStringLiteral("photos/12-A.png"), "x");
    folder.write(QStringLiteral("photos/9.jpg"), "x");
    // Empty hooks make the window open the real entry window and delete the real photo files.
    window = std::make_unique<StudentListWindow>(StudentListHooks{});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    list()->setCurrentRow(3); // "12/A"
    QStringList shown;
    // ModalCloser closes each modal window as it opens and records its title. onOpen also records
    // which number the entry window shows.
    ModalCloser closer;
    closer.onOpen = [&](QWidget* w) {
        if (auto* entry = qobject_cast<EntryWindow*>(w))
            shown << entry->currentNumber();
    };
    QTest::mouseClick(control<QPushButton>(n::Command2), Qt::LeftButton);
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Entry Data")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("12/A")});

    list()->setCurrentRow(3);
    QTest::mouseClick(control<QPushButton>(n::Command3), Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("007")}));
    // The deletion removed 12/A's row and both its photos, leaving 9.jpg.
    EXPECT_EQ(QDir(photosFolder()).entryList(QDir::Files), QStringList{QStringLiteral("9.jpg")});
}

// Class names are long and much alike: the open filter list is as wide as
// its widest name and shows each whole, with a scroll bar too; the closed
// box keeps its place and size.
TEST_F(StudentListTest, TheOpenFilterListShowsEveryGroupWhole)
{
    // The test runs twice: with five long names, then with seventeen, so that the open list needs
    // a scroll bar.
    const QStringList classes{QStringLiteral("Kelas VII A 2025/2026"), QStringLiteral("Kelas VII B 2025/2026"),
                              QStringLiteral("Kelas VIII A 2025/2026"), QStringLiteral("XII IPA 1 (2024/2025)"),
                              QStringLiteral("XII IPA 2 (2024/2025)")};
    QStringList many = classes;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("Kelas IX Bahasa %1 2025/2026").arg(i);
    for (const QStringList& groups : {classes, many}) {
        // Between runs, the groups are replaced and the window is rebuilt to read them.
        db().execute(QStringLiteral("DELETE FROM t_kelas"));
        for (const QString& g : groups)
            addGroup(g);
        window.reset();
        openWindow();
        auto* box = control<QComboBox>(n::CmbKelas);
        ASSERT_EQ(box->count(), groups.size() + 1);
        // The closed box's place, in twips, which must not change while or after the list is open.
        const QRect closed = px(120, 360, 1695, 360);
        EXPECT_EQ(box->geometry(), closed);

        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        // Without elision, an item is drawn whole or not at all. The checks below require each
        // cell to fit its text and the size hint inside the viewport.
        EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
        const QRect room = view->viewport()->rect();
        for (int i = 0; i < box->count(); ++i) {
            const QModelIndex item = box->model()->index(i, box->modelColumn());
            const QString text = box->itemText(i);
            const QRect cell = view->visualRect(item);
            // The whole text with the margins the list draws it within, inside the list.
            EXPECT_GE(cell.width(), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            EXPECT_GE(cell.width(), view->sizeHintForIndex(item).width()) << text.toStdString();
            EXPECT_GE(cell.left(), room.left()) << text.toStdString();
            EXPECT_LE(cell.right(), room.right()) << text.toStdString();
        }
        // The scroll bar shows exactly when the items outnumber maxVisibleItems.
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), box->count() > box->maxVisibleItems());
        box->hidePopup();
        EXPECT_EQ(box->geometry(), closed);
    }
}
