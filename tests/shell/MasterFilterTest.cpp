/*
 * Drives the Master Filter window the way an operator would and checks both what it shows and what
 * ends up in the t_kelas table. Its Tambah button first opens entry, turning itself into Simpan
 * and Tutup into Batal, then saves the name in Text1. Hapus deletes the name in Text1 after a
 * yes/no question. The fixture's prompts record every message the window shows and hand out queued
 * answers, so tests read prompts.messages after each step and clear it between steps. The window
 * lists names in the order added, while filterGroupNames returns them sorted by name.
 */
#include "shell/MasterFilter.h"

#include "platform/ui/FormTable.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace lumadex;
namespace mf = lumadex::masterfilterwindow;

namespace {

// Helpers shared by the tests; the database connection and the prompts recorder come from
// ShellDatabaseTest.
class MasterFilterTest : public test::ShellDatabaseTest {
protected:
    Connection& db() { return dbConnection(); }
    // Reads the table directly, in id order, which in these tests is the order of adding.
    QStringList tableNames() { return test::firstColumn(db(), QStringLiteral("SELECT kelas FROM t_kelas ORDER BY id")); }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Adds a name through the window: "Tambah", type, "Simpan".
    static void addThroughWindow(MasterFilterWindow& w, const QString& name)
    {
        // Clicking Tambah outside entry opens it and empties the box, so the name is typed after
        // it; after a refused name the window is still in entry and only the save click is needed.
        if (!w.inEntry())
            click(form::find<QPushButton>(&w, mf::Cmdtambah));
        form::find<QLineEdit>(&w, mf::Text1)->setText(name);
        click(form::find<QPushButton>(&w, mf::Cmdtambah));
    }
    static void clickItem(MasterFilterWindow& w, int row)
    {
        QTreeWidgetItem* it = form::find<QTreeWidget>(&w, mf::lv1)->topLevelItem(row);
        ASSERT_NE(it, nullptr);
        // Clicks the item's centre in the viewport, as the mouse would, so the window's click
        // handling runs and not just a change of current item.
        QTest::mouseClick(form::find<QTreeWidget>(&w, mf::lv1)->viewport(), Qt::LeftButton, {}, form::find<QTreeWidget>(&w, mf::lv1)->visualItemRect(it).center());
    }
};

TEST_F(MasterFilterTest, LooksAsDesigned)
{
    MasterFilterWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Master Filter"));
    EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtambah)->text(), QStringLiteral("Tambah"));
    EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdhapus)->text(), QStringLiteral("Hapus"));
    EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtutup)->text(), QStringLiteral("Tutup"));
    EXPECT_EQ(form::find<QTreeWidget>(&w, mf::lv1)->headerItem()->text(0), QStringLiteral("Kelas"));
    EXPECT_EQ(form::find<QTreeWidget>(&w, mf::lv1)->columnCount(), 1);
    auto* heading = form::find<QLabel>(&w, mf::Label2);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Untuk Input data yang digunakan filter"));
    auto* label1 = form::find<QLabel>(&w, mf::Label1);
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), QStringLiteral("Nama Filter"));
    EXPECT_TRUE(w.listedNames().isEmpty());
    // A fixed window: its size cannot change.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // No minimise or maximise buttons either.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    // Opening an empty table shows no message.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MasterFilterTest, Picture)
{
    for (const char* n : {"X IPA 1", "X IPA 2", "XI IPS 1", "XII Bahasa"})
        addFilterGroup(db(), QString::fromLatin1(n));
    MasterFilterWindow w;
    w.show();
    clickItem(w, 1);
    // Checks nothing; hands the shown window, with its second line clicked, to grabIfAsked under
    // the name masterfilter.
    test::grabIfAsked(w, "masterfilter");
}

TEST_F(MasterFilterTest, AddsInOrderAndOtherListsSortByName)
{
    MasterFilterWindow w;
    w.show();
    addThroughWindow(w, QStringLiteral("B"));
    // A successful save ends entry, so the helper clicks Tambah again for A.
    ASSERT_FALSE(w.inEntry());
    addThroughWindow(w, QStringLiteral("A"));
    // The window keeps the order added, B before A, while filterGroupNames sorts them.
    EXPECT_EQ(w.listedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(filterGroupNames(db()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // One message per save; the second confirms saving A.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Data Sudah Tersimpan"));
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Simpan"));
    // The saved name stays in the box; the captions are back.
    EXPECT_EQ(form::find<QLineEdit>(&w, mf::Text1)->text(), QStringLiteral("A"));
    EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtambah)->text(), QStringLiteral("Tambah"));
    EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtutup)->text(), QStringLiteral("Tutup"));

    // A new window lists what the table holds, in the order added.
    MasterFilterWindow again;
    EXPECT_EQ(again.listedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(MasterFilterTest, RefusedNamesKeepTheEntryState)
{
    struct Case {
        QString name;
        QString message;
        QString title;
    };
    // An empty name and names equal to the stored a in any case are all refused; A shows that the
    // match ignores case.
    const Case cases[] = {
        {QString(), QStringLiteral("Data belum lengkap"), QStringLiteral("Simpan")},
        {QStringLiteral("A"), QStringLiteral("Nama Filter sudah digunakan, silakan pilih  yang lain"),
         QStringLiteral("Master Filter")},
        {QStringLiteral("a"), QStringLiteral("Nama Filter sudah digunakan, silakan pilih  yang lain"),
         QStringLiteral("Master Filter")},
    };
    addFilterGroup(db(), QStringLiteral("a"));
    MasterFilterWindow w;
    w.show();
    for (const Case& c : cases) {
        // Cleared per case, so each refusal shows exactly one message.
        prompts.messages.clear();
        addThroughWindow(w, c.name);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.name.toStdString();
        EXPECT_EQ(prompts.messages[0].text, c.message);
        EXPECT_EQ(prompts.messages[0].title, c.title);
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
        // A refusal keeps the entry state, the Simpan and Batal captions and the typed text, so
        // the next case saves straight away.
        EXPECT_TRUE(w.inEntry());
        EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtambah)->text(), QStringLiteral("Simpan"));
        EXPECT_EQ(form::find<QPushButton>(&w, mf::Cmdtutup)->text(), QStringLiteral("Batal"));
        EXPECT_EQ(form::find<QLineEdit>(&w, mf::Text1)->text(), c.name);
    }
    // Nothing refused reached the table.
    EXPECT_EQ(tableNames(), QStringList{QStringLiteral("a")});
}

TEST_F(MasterFilterTest, NamesAreStoredAsTyped)
{
    // Quotes, an OR clause and leading and trailing blanks must be stored and found exactly as
    // typed.
    const QString evil = QStringLiteral("x' OR '1'='1");
    const QString blanks = QStringLiteral("  Kelas 'X'  ");
    MasterFilterWindow w;
    w.show();
    for (const QString& n : {QStringLiteral("a"), evil, blanks, QStringLiteral("b")})
        addThroughWindow(w, n);
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("a"), evil, blanks, QStringLiteral("b")}));
    // The whole string is matched: x, the part before the first quote, is not found.
    EXPECT_TRUE(filterGroupExists(db(), evil));
    EXPECT_FALSE(filterGroupExists(db(), QStringLiteral("x")));

    // Deleting the odd name removes its row alone.
    prompts.messages.clear();
    // Row 1 holds the odd name, since the list keeps the order added; clicking it copies it into
    // Text1.
    clickItem(w, 1);
    EXPECT_EQ(form::find<QLineEdit>(&w, mf::Text1)->text(), evil);
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    // No answer is queued, yet the delete goes ahead after the yes/no question and then reports
    // Telah dihapus.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Apakah Anda Yakin Menghapus?"));
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Konfirmasi"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Telah dihapus"));
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Hapus"));
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("a"), blanks, QStringLiteral("b")}));
    EXPECT_EQ(w.listedNames(), tableNames());
    // A delete empties the box.
    EXPECT_TRUE(form::find<QLineEdit>(&w, mf::Text1)->text().isEmpty());
}

TEST_F(MasterFilterTest, DeleteAsksAndRereadsTheTable)
{
    for (const char* n : {"a", "b", "c"})
        addFilterGroup(db(), QString::fromLatin1(n));
    // A student whose KELAS2 is b, to show that deleting a group leaves students untouched.
    db().execute(QStringLiteral("INSERT INTO tblanggota (NIS, KELAS2) VALUES ('1', 'b')"));
    MasterFilterWindow w;
    w.show();

    // Empty box.
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Pilih Record yang akan di hapus"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Hapus"));

    // Answered No: nothing goes.
    prompts.messages.clear();
    clickItem(w, 0);
    // Answers are taken in order; No ends the delete after the question, with the table and the
    // box unchanged.
    prompts.answers = {MsgResult::No};
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(tableNames().size(), 3);
    EXPECT_EQ(form::find<QLineEdit>(&w, mf::Text1)->text(), QStringLiteral("a"));

    // A typed name (in other case) is deleted while another item is selected:
    // the list shows what the table holds.
    form::find<QLineEdit>(&w, mf::Text1)->setText(QStringLiteral("B"));
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(w.listedNames(), tableNames());
    // Students keep their group name.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KELAS2 FROM tblanggota")).toString(), QStringLiteral("b"));
    EXPECT_EQ(filterGroupNames(db()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

// A line reached by the keys is named in the box as a clicked one is, so
// "Hapus" deletes the line highlighted; a name typed afterwards is what goes.
TEST_F(MasterFilterTest, ALineReachedByKeysIsTheOneDeleted)
{
    for (const char* n : {"7A", "7B", "8A", "9C"})
        addFilterGroup(db(), QString::fromLatin1(n));
    MasterFilterWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* list = form::find<QTreeWidget>(&w, mf::lv1);
    auto* box = form::find<QLineEdit>(&w, mf::Text1);
    // Each case starts from 7B clicked; a key that moves the current line writes that line's name
    // into the box, and typing 9 jumps to the line starting with 9.
    const struct {
        const char* keys;
        std::vector<Qt::Key> sequence;
        const char* named;
    } cases[] = {
        {"Up", {Qt::Key_Up}, "7A"},
        {"Down", {Qt::Key_Down}, "8A"},
        {"End", {Qt::Key_End}, "9C"},
        {"Home", {Qt::Key_Home}, "7A"},
        {"a letter", {Qt::Key_9}, "9C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        clickItem(w, 1);
        ASSERT_EQ(box->text(), QStringLiteral("7B"));
        for (Qt::Key k : c.sequence)
            QTest::keyClick(list, k);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.named));
        EXPECT_EQ(list->currentItem()->text(0), QString::fromLatin1(c.named));
    }
    // A key that stays on the line already current names it too, over a
    // name typed meanwhile.
    const struct {
        const char* keys;
        int row;
        Qt::Key key;
        const char* named;
    } staying[] = {
        {"Home on the first line", 0, Qt::Key_Home, "7A"},
        {"Up on the first line", 0, Qt::Key_Up, "7A"},
        {"End on the last line", 3, Qt::Key_End, "9C"},
        {"Down on the last line", 3, Qt::Key_Down, "9C"},
        {"a letter finding the current line", 2, Qt::Key_8, "8A"},
    };
    // The box is overwritten with 7B first, so a correct result can only come from the key naming
    // the line.
    for (const auto& c : staying) {
        SCOPED_TRACE(c.keys);
        clickItem(w, c.row);
        box->setText(QStringLiteral("7B"));
        list->setFocus();
        QTest::keyClick(list, c.key);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.named));
        EXPECT_EQ(list->currentItem()->text(0), QString::fromLatin1(c.named));
    }
    // A line current but no longer highlighted is highlighted and named.
    clickItem(w, 0);
    list->clearSelection();
    box->setText(QStringLiteral("7B"));
    list->setFocus();
    // Home must select 7A again, not only leave it current, and replace the typed 7B.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(box->text(), QStringLiteral("7A"));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), QStringLiteral("7A"));

    // Tab into the list highlights no line: the typed name stays.
    box->setText(QStringLiteral("8A"));
    list->clearSelection();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("8A"));

    // Click 7B, Up, Hapus, Yes: 7A goes, 7B stays, in the table and the list.
    clickItem(w, 1);
    QTest::keyClick(list, Qt::Key_Up);
    prompts.answers = {MsgResult::Yes};
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    // The list is reread after the delete and matches the table.
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("7B"), QStringLiteral("8A"), QStringLiteral("9C")}));
    EXPECT_EQ(w.listedNames(), tableNames());

    // Click 7B, type 8A, the focus to the list, Home: 7B is named and goes.
    clickItem(w, 0);
    box->setText(QStringLiteral("8A"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(box->text(), QStringLiteral("7B"));
    prompts.answers = {MsgResult::Yes};
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    // Home on the current line overrode the typed 8A, so 7B went and 8A stayed.
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("8A"), QStringLiteral("9C")}));
}

TEST_F(MasterFilterTest, BatalTutupAndCloseBox)
{
    addFilterGroup(db(), QStringLiteral("a"));
    MasterFilterWindow w;
    QSignalSpy closed(&w, &MasterFilterWindow::closed);
    w.show();
    click(form::find<QPushButton>(&w, mf::Cmdtambah));
    EXPECT_TRUE(w.inEntry());
    EXPECT_TRUE(form::find<QLineEdit>(&w, mf::Text1)->text().isEmpty());
    form::find<QLineEdit>(&w, mf::Text1)->setText(QStringLiteral("typed"));
    // In entry this button reads Batal: it leaves entry, empties the box, saves nothing and keeps
    // the window open.
    click(form::find<QPushButton>(&w, mf::Cmdtutup)); // "Batal"
    EXPECT_FALSE(w.inEntry());
    EXPECT_TRUE(form::find<QLineEdit>(&w, mf::Text1)->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(tableNames(), QStringList{QStringLiteral("a")});

    // Outside entry the same button hides the window and emits closed once.
    click(form::find<QPushButton>(&w, mf::Cmdtutup)); // "Tutup"
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(closed.count(), 1);

    // The close box closes from the entry state without saving.
    MasterFilterWindow w2;
    QSignalSpy closed2(&w2, &MasterFilterWindow::closed);
    w2.show();
    click(form::find<QPushButton>(&w2, mf::Cmdtambah));
    form::find<QLineEdit>(&w2, mf::Text1)->setText(QStringLiteral("not saved"));
    // The window's own close emits closed as Tutup does, saves nothing and asks nothing.
    w2.close();
    EXPECT_EQ(closed2.count(), 1);
    EXPECT_EQ(tableNames(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MasterFilterTest, FailedWritesAreReportedNotPraised)
{
    addFilterGroup(db(), QStringLiteral("a"));
    // Triggers aborting every insert and delete on t_kelas make both writes fail.
    db().execute(QStringLiteral("CREATE TRIGGER no_add BEFORE INSERT ON t_kelas BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    db().execute(QStringLiteral("CREATE TRIGGER no_del BEFORE DELETE ON t_kelas BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    MasterFilterWindow w;
    w.show();

    addThroughWindow(w, QStringLiteral("b"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // A failed save is reported as Critical under the Simpan title, not praised, and the window
    // stays in entry with the list unchanged.
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Simpan"));
    EXPECT_NE(prompts.messages[0].text, QStringLiteral("Data Sudah Tersimpan"));
    EXPECT_TRUE(w.inEntry());
    EXPECT_EQ(w.listedNames(), QStringList{QStringLiteral("a")});

    prompts.messages.clear();
    // In entry this is Batal, which leaves entry so a line can be picked.
    click(form::find<QPushButton>(&w, mf::Cmdtutup));
    clickItem(w, 0);
    click(form::find<QPushButton>(&w, mf::Cmdhapus));
    // The question comes first, then the Critical failure; the name stays listed and in the box.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Hapus"));
    EXPECT_NE(prompts.messages[1].text, QStringLiteral("Telah dihapus"));
    EXPECT_EQ(w.listedNames(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(form::find<QLineEdit>(&w, mf::Text1)->text(), QStringLiteral("a"));
}

TEST_F(MasterFilterTest, UnreadableTableIsReported)
{
    // With the table gone, the window's constructor reports one Critical message and lists
    // nothing, while filterGroupNames throws DbError.
    db().execute(QStringLiteral("DROP TABLE t_kelas"));
    MasterFilterWindow w;
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(w.listedNames().isEmpty());
    EXPECT_THROW(filterGroupNames(db()), DbError);
}

TEST_F(MasterFilterTest, OpenRunsTheCallbackOnClose)
{
    addFilterGroup(db(), QStringLiteral("z"));
    QStringList refilled;
    // Close the modal window from inside its own event loop.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<MasterFilterWindow*>(top)) {
                // Typed before Tambah only to show that Tambah empties the box; the name is typed
                // again after it.
                form::find<QLineEdit>(w, mf::Text1)->setText(QStringLiteral("y"));
                QTest::mouseClick(form::find<QPushButton>(w, mf::Cmdtambah), Qt::LeftButton); // "Tambah" empties the box
                form::find<QLineEdit>(w, mf::Text1)->setText(QStringLiteral("y"));
                QTest::mouseClick(form::find<QPushButton>(w, mf::Cmdtambah), Qt::LeftButton); // "Simpan"
                QTest::mouseClick(form::find<QPushButton>(w, mf::Cmdtutup), Qt::LeftButton);  // "Tutup"
            }
    });
    // openMasterFilter returns once the window closes, having run the callback, which reads y and
    // z sorted by name.
    openMasterFilter(nullptr, [&] { refilled = filterGroupNames(dbConnection()); });
    EXPECT_EQ(refilled, (QStringList{QStringLiteral("y"), QStringLiteral("z")}));
}

} // namespace
