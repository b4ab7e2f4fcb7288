// The print dialogs "Preview", "Print By Kelas" and "Print ": their design,
// the students they find and what they hand to the card report.

#include "platform/ui/FormTable.h"
#include "printing/PrintDialogs.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/shell/MainWindowSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lumadex;
using namespace lumadex::test;

namespace {

namespace pd = printdialog;

// Exact refusal texts the dialogs show when a class or a NIS selection finds no student.
const QString kNoGroup = QStringLiteral("Data kelas yang anda masukkan tidak ada didalam database..!");
const QString kNoNumber = QStringLiteral("Data NIS yang anda masukkan tidak ada didalam database..!");

// PrintTest records each card report handed over in previews (owner, sql, params, cards, doc) and
// each message box in prompts, so the tests read what would have been shown.
class PrintDialogsTest : public PrintTest {
protected:
    // Command1 is the print button in each dialog.
    void click(QWidget* dialog) { QTest::mouseClick(form::find<QPushButton>(dialog, pd::Command1), Qt::LeftButton); }
    // A refusal means no preview, exactly one exclamation message titled "Cetak" with the given
    // text; the messages are then cleared so the next check starts from none.
    void expectRefused(const QString& message)
    {
        EXPECT_TRUE(previews.empty());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->text, message);
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.last()->title, QStringLiteral("Cetak"));
        prompts.messages.clear();
    }
};

// Design positions are written in twips; px converts them so they can be compared with widget
// geometry in pixels.
QRect px(int l, int t, int w, int h)
{
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST_F(PrintDialogsTest, SelectionsAreBoundAndMatchWithoutLetterCaseButUntrimmed)
{
    // The eleventh field is the student's group, "IPA 1" here; the NIS holds an apostrophe to test
    // binding.
    addStudent({QStringLiteral("12'A"), QStringLiteral(""), QStringLiteral("Ani"), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral("IPA 1")});
    // Selections carry SQL plus bound parameters: the group text travels as a parameter, and even
    // a NIS shaped like SQL leaves the statement ending in a placeholder.
    EXPECT_EQ(allStudentsSelection().sql, QStringLiteral("SELECT * from tblanggota"));
    EXPECT_EQ(groupSelection(QStringLiteral("x")).params, QVariantList{QStringLiteral("x")});
    EXPECT_TRUE(numberSelection(QStringLiteral("'; drop table tblanggota; --")).sql.endsWith(QStringLiteral("?")));

    // Matching ignores letter case ("12'a", "ipa 1") but needs the whole value with no trimming: a
    // leading space or the partial "IPA" finds nothing, and a null group misses this student, who
    // has one.
    const struct { CardSelection s; bool found; } cases[] = {
        {numberSelection(QStringLiteral("12'A")), true},
        {numberSelection(QStringLiteral("12'a")), true},
        {numberSelection(QStringLiteral(" 12'A")), false},
        {numberSelection(QStringLiteral("'; drop table tblanggota; --")), false},
        {groupSelection(QStringLiteral("ipa 1")), true},
        {groupSelection(QStringLiteral("IPA")), false},
        {groupSelection(QString()), false},
        {allStudentsSelection(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionHasStudents(db(), c.s), c.found) << c.s.params.value(0).toString().toStdString();
    // The table still holds its single row after the SQL-shaped NIS was run, showing it was bound
    // and not executed.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tblanggota")).toInt(), 1);
}

TEST_F(PrintDialogsTest, PrintAllShowsItsDesignAndPrintsEveryStudent)
{
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi")});
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    PrintAllDialog d;
    d.show();
    EXPECT_EQ(d.objectName(), QStringLiteral("frmprintsemua"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Preview"));
    // The dialog's designed size of 6600 by 3435 twips, converted to pixels.
    EXPECT_EQ(d.size(), QSize(twipsToPixels(6600), twipsToPixels(3435)));
    auto* button = form::find<QPushButton>(&d, pd::Command1);
    EXPECT_EQ(button->text(), QStringLiteral("Tampilkan"));
    EXPECT_EQ(button->geometry(), px(2280, 720, 1935, 495));
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(d.focusWidget(), button);
    auto* help = form::find<QLabel>(&d, pd::Label8);
    EXPECT_EQ(help->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    auto* line7 = form::find<QLabel>(&d, pd::Label7);
    EXPECT_TRUE(line7->text().startsWith(QStringLiteral("Untuk Merk CANON")));
    EXPECT_TRUE(line7->wordWrap());
    EXPECT_DOUBLE_EQ(line7->font().pointSizeF(), 9.75);
    // The first help line lies under the others.
    EXPECT_LT(d.children().indexOf(form::find<QLabel>(&d, pd::Label4)), d.children().indexOf(line7));
    grabIfAsked(d, "print-all");

    click(&d);
    ASSERT_EQ(previews.size(), 1u);
    // The dialog is passed as the report's owner.
    EXPECT_EQ(previews[0].owner, &d);
    EXPECT_EQ(previews[0].sql, QStringLiteral("SELECT * from tblanggota"));
    EXPECT_EQ(previews[0].cards, 2);
    EXPECT_TRUE(d.isVisible()); // stays open for another print
    click(&d);
    EXPECT_EQ(previews.size(), 2u);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrintDialogsTest, PrintAllNamesAStudentWhoseBarcodeCannotBeMadeThenPreviewsEveryCard)
{
    const QString chinese = QStringLiteral("\u674e\u5a1c");
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), chinese});
    CardLayout& layout = sharedLayout();
    // Barcode 1 becomes Code 128, fed from the field chosen by chooseBarcodeValue; judged by the
    // expected message, that field carries the name, and the name in chinese is expected not to
    // encode.
    layout.barcode(1).type = QString::fromLatin1(kBarcodeCode128);
    ASSERT_TRUE(layout.chooseBarcodeValue(1, layout.text3(2)));
    PrintAllDialog d;
    d.show();
    click(&d);
    ASSERT_EQ(previews.size(), 1u);
    // The failed barcode does not drop the card: both cards are previewed, and one warning lists
    // "NIS - name (Barcode n)" for each failure.
    EXPECT_EQ(previews[0].cards, 2);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Barcode siswa berikut tidak dapat dibuat; kartunya tampil tanpa barcode itu:\n2 - ")
                  + chinese + QStringLiteral(" (Barcode 1)"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Cetak"));
}

TEST_F(PrintDialogsTest, PrintByGroupListsEachGroupOnceAndPrintsOnlyGroupsWithStudents)
{
    addGroup(QStringLiteral("IPS"));
    addGroup(QStringLiteral("IPA"));
    // IPS is added twice but is listed once, and the list comes out sorted: Bahasa, IPA, IPS.
    addGroup(QStringLiteral("IPS"));
    addGroup(QStringLiteral("Bahasa"));
    // Students in "ipa" and "IPA" both count for the listed group IPA, since matching ignores
    // letter case.
    addStudent({QStringLiteral("1"), QStringLiteral(""), QStringLiteral("Ani"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("ipa")});
    addStudent({QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Budi"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("IPA")});
    addStudent({QStringLiteral("3"), QStringLiteral(""), QStringLiteral("Cici"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("IPS")});

    PrintByGroupDialog d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Print By Kelas"));
    auto* combo = form::find<QComboBox>(&d, pd::Combo1);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->geometry().topLeft(), px(1800, 720, 0, 0).topLeft());
    auto* prompt = form::find<QLabel>(&d, pd::Label1);
    EXPECT_EQ(prompt->text(), QStringLiteral("Masukkan Data Kelas"));
    // Never cut: it grows about its centre when the face is wider.
    EXPECT_GE(prompt->width(), std::min(prompt->sizeHint().width(), d.width()));
    // The label stays centred on its designed rect to within one pixel.
    EXPECT_NEAR(prompt->geometry().center().x(), px(1920, 240, 2655, 375).center().x(), 1);
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Bahasa"), QStringLiteral("IPA"), QStringLiteral("IPS")}));
    // Nothing is picked at first, which selects the students with no group.
    EXPECT_EQ(combo->currentIndex(), -1);
    grabIfAsked(d, "print-by-group");
    // Tab from the button goes to the list.
    EXPECT_EQ(d.focusWidget(), d.showButton());
    QTest::keyClick(d.showButton(), Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), combo);

    click(&d); // nothing picked: the students of no group
    // Every student has a group at this point, so the empty selection is refused just like Bahasa,
    // which has nobody.
    expectRefused(kNoGroup);
    combo->setCurrentIndex(0); // Bahasa: nobody
    click(&d);
    expectRefused(kNoGroup);
    EXPECT_EQ(combo->currentIndex(), 0);

    combo->setCurrentIndex(1); // IPA: both letter cases
    click(&d);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].cards, 2);
    // The parameter is the listed text "IPA", yet two cards print because "ipa" also matches.
    EXPECT_EQ(previews[0].params, QVariantList{QStringLiteral("IPA")});
    EXPECT_TRUE(prompts.messages.empty());

    // Dedi has no group field, so the empty selection now finds exactly one student.
    addStudent({QStringLiteral("4"), QStringLiteral(""), QStringLiteral("Dedi")}); // no group at all
    combo->setCurrentIndex(-1);
    click(&d);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].cards, 1);
}

TEST_F(PrintDialogsTest, PrintByNumberAsksForTheKeyFieldAndPrintsTheNumberAsTyped)
{
    // The prompt label is "Masukkan " followed by the template's Label5 caption, so changing that
    // caption changes the prompt.
    db().execute(QStringLiteral("UPDATE templete SET Label5 = ?"), {QStringLiteral("No. Induk")});
    addStudent({QStringLiteral("12'A"), QStringLiteral(""), QStringLiteral("Ani")});
    addStudent({QStringLiteral("7"), QStringLiteral(""), QStringLiteral("Budi")});

    PrintByNumberDialog d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Print "));
    EXPECT_EQ(form::find<QLabel>(&d, pd::Label1)->text(), QStringLiteral("Masukkan No. Induk"));
    QLineEdit* box = d.number();
    EXPECT_EQ(box->geometry(), px(2040, 720, 2775, 495));
    EXPECT_TRUE(box->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(box->text().isEmpty());
    grabIfAsked(d, "print-by-number");

    click(&d); // an empty number
    expectRefused(kNoNumber);
    // Leading or trailing spaces and unknown numbers are refused, and the box keeps the text
    // exactly as typed.
    for (const char* typed : {" 7", "8", "7 "}) {
        box->setText(QString::fromUtf8(typed));
        click(&d);
        expectRefused(kNoNumber);
        EXPECT_EQ(box->text(), QString::fromUtf8(typed));
    }
    // Lower case still finds "12'A": the parameter keeps the typed text, while the card shows the
    // stored value.
    box->setText(QStringLiteral("12'a"));
    click(&d);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].cards, 1);
    EXPECT_EQ(previews[0].params, QVariantList{QStringLiteral("12'a")});
    EXPECT_TRUE(texts(*previews[0].doc, 0, ctl::valueLabel(0)).contains(QStringLiteral("12'A")));
    // Enter in the box prints too.
    box->setText(QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(previews.size(), 2u);
}

TEST_F(PrintDialogsTest, OpenedWithANumberEnterPrintsThatStudentAtOnce)
{
    addStudent({QStringLiteral("7/B"), QStringLiteral(""), QStringLiteral("Budi")});
    // ModalCloser runs onOpen for each modal dialog it sees; only the print-by-number dialog is
    // handled, checking the prefilled number and the focus on Command1, then pressing Enter to
    // print.
    ModalCloser closer;
    closer.onOpen = [&](QWidget* w) {
        if (w->objectName() != QLatin1String(pd::PrintByNumber))
            return;
        EXPECT_EQ(form::find<QLineEdit>(w, pd::Text1)->text(), QStringLiteral("7/B"));
        ASSERT_EQ(w->focusWidget(), form::find<QPushButton>(w, pd::Command1));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    };
    QWidget owner;
    // Returns after the modal dialog has closed, with one preview for the prefilled number; titles
    // lists each dialog the closer saw.
    openPrintByNumberDialog(&owner, QStringLiteral("7/B"));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].params, QVariantList{QStringLiteral("7/B")});
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Print ")});

    // Opened again from the ribbon: an empty box.
    closer.onOpen = [&](QWidget* w) { EXPECT_TRUE(form::find<QLineEdit>(w, pd::Text1)->text().isEmpty()); };
    // Without a number the box opens empty, and the callback presses nothing, so no preview is
    // added.
    openPrintByNumberDialog(&owner);
    EXPECT_EQ(previews.size(), 1u);
}

TEST_F(PrintDialogsTest, AStatementThatFailsIsReportedAndPrintsNothing)
{
    // Without t_kelas the group list read fails inside the constructor: one Critical message with
    // the generic fault text, and an empty list.
    db().execute(QStringLiteral("DROP TABLE t_kelas"));
    PrintByGroupDialog groups;
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    // The program's own words; SQLite's ("no such table") stay in the log.
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Daftar filter tidak dapat dibaca.\n") + databaseFaultText(DbFault::Other));
    EXPECT_EQ(groups.groups()->count(), 0);
    prompts.messages.clear();

    // Without tblanggota the print read fails on click: a Critical message and no preview.
    db().execute(QStringLiteral("DROP TABLE tblanggota"));
    PrintByNumberDialog d;
    d.show();
    d.number()->setText(QStringLiteral("1"));
    click(&d);
    EXPECT_TRUE(previews.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Data tidak dapat dibaca.\n") + databaseFaultText(DbFault::Other));
}
