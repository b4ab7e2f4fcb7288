// The print queue window "Custome Print": its design, the moves between the
// candidates and the queue with their limits and counters, the search,
// "Cetak Kartu", "Tambahkan Ke Daftar sudah Cetak" and the list of printed
// students opened from it.

#include "printing/PrintedListWindow.h"
#include "shell/StudentRecords.h"
#include "tests/printing/PrintQueueTestSupport.h"
#include "tests/shell/MainWindowSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>

using namespace lumadex;
using namespace lumadex::test;
namespace n = lumadex::printqueuewindow;

namespace {

// Writes an expected rectangle in twips, the design's own unit, and converts it with twipsToPixels
// so that it compares directly with a widget's geometry in pixels.
QRect px(int l, int t, int w, int h)
{
    return twipsToPixels(QRect(l, t, w, h));
}

// The common tail of every full-queue message. Each check puts the variant's own prefix and the
// maximum in front of it.
const QString kFull = QStringLiteral(", Silakan cetak terlebih dahulu");

// Three students as the acceptance names them, a printed one and a group.
class QueueWindowTest : public PrintQueueTest {
protected:
    // Adds three students whose insertion order (B-02, A-01, C-03) differs from their order by
    // number, so a check can tell the candidate sort from the insertion order. P-09 is stored with
    // status "Tercetak" and must never show as a candidate.
    void addThree()
    {
        addStudent({QStringLiteral("B-02"), QStringLiteral("0002"), QStringLiteral("Budi"),
                    QStringLiteral("Bandung, 1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                    QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral("A"), QStringLiteral("0812"),
                    QStringLiteral("IPA")});
        addStudent({QStringLiteral("A-01"), QStringLiteral("0001"), QStringLiteral("Ani"),
                    QStringLiteral("Garut, 2 Juni 2010"), QStringLiteral("Kristen"), QStringLiteral("P"),
                    QStringLiteral("Jl. Mawar"), QStringLiteral("X-2"), QStringLiteral("B"), QStringLiteral("0813"),
                    QStringLiteral("IPA")});
        addStudent({QStringLiteral("C-03"), QStringLiteral("0003"), QStringLiteral("Citra"),
                    QStringLiteral("Bogor, 3 Juli 2009"), QStringLiteral("Hindu"), QStringLiteral("P"),
                    QStringLiteral("Jl. Melati"), QStringLiteral("XI"), QStringLiteral("O"), QStringLiteral("0814"),
                    QStringLiteral("Sosial")});
        // P-09 has only number, second number and name filled. Every other field is an empty
        // string.
        addStudent({QStringLiteral("P-09"), QStringLiteral("0009"), QStringLiteral("Putri"), QStringLiteral(""),
                    QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                    QStringLiteral(""), QStringLiteral("")},
                   QStringLiteral("Tercetak"));
    }
    // Queues the candidates of these numbers in this order with ">".
    void enqueue(const QStringList& wanted)
    {
        // Looks each row up again on every pass, because each ">" removes a row and shifts the
        // candidates below it up by one.
        for (const QString& nis : wanted) {
            const int row = numbers(candidates()).indexOf(nis);
            // Stops the helper with the missing number in the failure text when a wanted student
            // is not among the candidates.
            ASSERT_GE(row, 0) << qPrintable(nis);
            // Makes the row current first, because ">" moves the current row and not the
            // selection.
            clickRow(candidates(), row);
            click(n::Command1);
        }
    }
};

} // namespace

TEST_F(QueueWindowTest, OpeningShowsTheDesignEveryCandidateByNumberAndTheCaptions)
{
    // Four stored students: three candidates and one already printed.
    addThree();
    openWindow();
    // The object name differs from the title; the check pins both as they stand.
    EXPECT_EQ(window->objectName(), QStringLiteral("FrmKenaikanKelas"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Custome Print"));
    // 12345 by 8775 twips, converted, is the fixed window size.
    EXPECT_EQ(window->size(), QSize(twipsToPixels(12345), twipsToPixels(8775)));
    // The window offers neither a minimise nor a maximise button.
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(control<QLabel>(n::Image1)->pixmap().isNull());
    EXPECT_EQ(control<QLabel>(n::Label2)->text(), QStringLiteral("Custome Print"));
    EXPECT_EQ(control<QLabel>(n::Label2)->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(control<QLabel>(n::Label7_0)->text(),
              QStringLiteral("Memungkinkan anda untuk mencetak id card anggota secara acak"));
    EXPECT_EQ(control<QLabel>(n::Label1)->text(), QStringLiteral("Jumlah maksimal Cetak"));
    EXPECT_EQ(control<QGroupBox>(n::Frame1)->title(), QStringLiteral("-**********"));
    EXPECT_TRUE(control<QLabel>(n::Label4)->text().endsWith(QStringLiteral("jika Spesifikasi PC anda Minim.")));
    // Each button with its caption and its place in twips. The ">>" caption carries the maximum
    // box's starting value of 10.
    const struct { const char* name; const char* caption; QRect place; } buttons[] = {
        {n::Command1, ">", px(5400, 2520, 1575, 495)},
        {n::Command2, ">> (1 s/d 10 )", px(5400, 3240, 1575, 495)},
        {n::Command3, "<", px(5400, 4200, 1575, 495)},
        {n::Command4, "<<", px(5400, 4800, 1575, 495)},
        {n::Command6, "Cetak Kartu", px(6600, 7560, 5055, 495)},
        {n::Command8, "Tambahkan Ke Daftar sudah Cetak", px(6600, 8160, 1815, 495)},
        {n::Command9, "Lihat Data sudah Cetak", px(8520, 8160, 1575, 495)},
        {n::Command5, "Tutup", px(10200, 8160, 1575, 495)},
    };
    for (const auto& b : buttons) {
        // The long captions wrap onto a second line, as the classic buttons do.
        EXPECT_EQ(control<QPushButton>(b.name)->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                  QString::fromUtf8(b.caption))
            << b.name;
        // Every geometry is compared exactly, so any change to a button's place shows here.
        EXPECT_EQ(control<QPushButton>(b.name)->geometry(), b.place) << b.name;
    }
    EXPECT_EQ(candidates()->geometry(), px(0, 1800, 5295, 5055));
    EXPECT_EQ(queue()->geometry(), px(7080, 1800, 5175, 5055));
    // The search box sits inside the Frame2 group box, so its geometry on the next line is
    // relative to that frame and not to the window.
    EXPECT_EQ(search()->parentWidget(), control<QGroupBox>(n::Frame2));
    EXPECT_EQ(search()->geometry(), px(1920, 360, 3135, 375));
    // The maximum starts at 10 and is right-aligned, as numbers are.
    EXPECT_EQ(maximum()->text(), QStringLiteral("10"));
    EXPECT_TRUE(maximum()->alignment() & Qt::AlignRight);
    EXPECT_EQ(control<QLabel>(n::Label3)->text(), QStringLiteral("Masukkan NIS"));
    // Typing right after opening goes into the search box.
    EXPECT_EQ(QApplication::focusWidget(), search());

    // Both lists carry the register's ten captions plus a trailing "Filter" column, eleven in all.
    // The widths below are in twips, one per column.
    QStringList headers = registerCaptions();
    headers << QStringLiteral("Filter");
    const int widths[] = {950, 1450, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};
    for (ListView* list : {candidates(), queue()}) {
        EXPECT_EQ(list->rows()->captions(), headers);
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(list->columnWidth(c), twipsToPixels(widths[c])) << c;
    }
    // The candidates: status "0" only, by number as text, every column.
    EXPECT_EQ(numbers(candidates()),
              (QStringList{QStringLiteral("A-01"), QStringLiteral("B-02"), QStringLiteral("C-03")}));
    // Row 1 after the sort is B-02, with every one of its eleven stored fields shown.
    EXPECT_EQ(candidates()->rowAt(1),
              (ListRow{QStringLiteral("B-02"), QStringLiteral("0002"), QStringLiteral("Budi"),
                       QStringLiteral("Bandung, 1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                       QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral("A"),
                       QStringLiteral("0812"), QStringLiteral("IPA")}));
    // The first candidate is current from the start, so ">" works without any click.
    EXPECT_EQ(candidates()->currentRow(), 0);
    EXPECT_EQ(queue()->count(), 0);
    // After opening, both counters use the "Jumlah Siswa : " wording.
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 3"));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah Siswa : 0"));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(QueueWindowTest, MovesTakeTheCurrentRowToTheEndOfTheOtherListAndSetTheirCounters)
{
    // Six candidates, S01 to S06, all with status "0".
    const QStringList all = addNumbered(6);
    openWindow();
    // ">" takes the current row only, also with several rows selected.
    clickRow(candidates(), 2);
    // A Ctrl+click adds row 4 (S05) to the selection and makes it current. Rows 2 and 4 are then
    // both selected.
    QTest::mouseClick(candidates()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      candidates()->rowRect(4).center());
    // Setup checks: two selected rows, and row 4 current, before ">" is pressed.
    ASSERT_EQ(candidates()->selectedRows().size(), 2);
    ASSERT_EQ(candidates()->currentRow(), 4);
    // Only S05, the current row, moves. S03 stays although it is selected.
    click(n::Command1);
    EXPECT_EQ(numbers(queue()), QStringList{QStringLiteral("S05")});
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03"),
                                                  QStringLiteral("S04"), QStringLiteral("S06")}));
    // Row 4 now holds S06, which moved up into S05's place.
    EXPECT_EQ(candidates()->currentRow(), 4); // the row that took its place
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 5"));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah Siswa : 1"));
    click(n::Command1); // S06, the last row: the new last row becomes current
    // S01 to S04 remain, so the last index, 3, is current.
    EXPECT_EQ(candidates()->currentRow(), 3);
    doubleClick(candidates(), 0);
    // A double-click on S01 appends it after S05 and S06, so the queue keeps the order of the
    // moves.
    EXPECT_EQ(numbers(queue()), (QStringList{QStringLiteral("S05"), QStringLiteral("S06"), QStringLiteral("S01")}));

    // "<" and the double-click on the queue bring rows back to the end.
    clickRow(queue(), 0);
    // "<" takes S05, the current queue row, to the end of the candidates after S02, S03 and S04.
    click(n::Command3);
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("S02"), QStringLiteral("S03"), QStringLiteral("S04"),
                                                  QStringLiteral("S05")}));
    // After "<" both counters read "Jumlah data : " instead of "Jumlah Siswa : ". The wording
    // depends on which move last set them.
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah data : 4"));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah data : 2"));
    // The queue holds S06 and S01, so row 1 is S01. It goes back behind S05.
    doubleClick(queue(), 1);
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("S02"), QStringLiteral("S03"), QStringLiteral("S04"),
                                                  QStringLiteral("S05"), QStringLiteral("S01")}));
    EXPECT_EQ(numbers(queue()), QStringList{QStringLiteral("S06")});

    // "<<" brings every queued row back; the candidate counter has no blank.
    clickRow(candidates(), 0);
    // ">" queues S02, the candidate made current just before. The queue becomes S06, S02.
    click(n::Command1);
    // "<<" appends the queued rows in queue order, S06 and then S02, after the remaining
    // candidates.
    click(n::Command4);
    EXPECT_EQ(queue()->count(), 0);
    EXPECT_EQ(numbers(candidates()),
              (QStringList{QStringLiteral("S03"), QStringLiteral("S04"), QStringLiteral("S05"), QStringLiteral("S01"),
                           QStringLiteral("S06"), QStringLiteral("S02")}));
    // Only after "<<" does the candidate counter read "Jumlah data:" with no blank before the
    // colon. The queue counter keeps its blank.
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah data: 6"));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah data : 0"));
    EXPECT_TRUE(prompts.messages.empty());
    // Moves change only the two lists. No status is written.
    EXPECT_EQ(statuses(all), QStringList(6, QStringLiteral("0"))); // nothing is stored
}

TEST_F(QueueWindowTest, FillingTakesTheSameRowsInTheSameOrderAsOneMoveAtATime)
{
    // Four queued rows, M = 10, twenty candidates: six more, the current one
    // and those that become current after it, down to the end and back up.
    addNumbered(24);
    // The four ">" clicks take S01 to S04 from row 0, leaving S05 to S24 (20 rows). With current
    // row 10 (S15), six moves take S15 to S20 and the current row stays at 10. Row 19 is the last
    // row, so each move makes the new last row current and the moves run upwards.
    const struct { int current; } cases[] = {{0}, {10}, {16}, {19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        // Index 0 holds the ">>" result and index 1 the six single moves, so the two can be
        // compared.
        QStringList byButton[2];
        QStringList leftOver[2];
        for (int way = 0; way < 2; ++way) {
            // Each way opens a new window that replaces the old one. Nothing was stored, so both
            // ways start from the same 24 candidates.
            openWindow();
            for (int i = 0; i < 4; ++i)
                click(n::Command1);
            clickRow(candidates(), c.current);
            if (way == 0) {
                // ">>" fills the queue from 4 up to the maximum of 10, which is six rows.
                click(n::Command2);
            } else {
                for (int i = 0; i < 6; ++i)
                    click(n::Command1);
            }
            byButton[way] = numbers(queue());
            // The current row's index is appended to the remaining numbers, so the comparison also
            // covers where the current row ends up.
            leftOver[way] = numbers(candidates()) << QString::number(candidates()->currentRow());
            // 10 queued and 24 - 10 = 14 left, whichever way was used.
            EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah Siswa : 10"));
            EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 14"));
        }
        EXPECT_EQ(byButton[0], byButton[1]);
        EXPECT_EQ(leftOver[0], leftOver[1]);
        EXPECT_EQ(byButton[0].size(), 10);
    }
    EXPECT_TRUE(prompts.messages.empty());

    // Fewer candidates than room: all of them, no message; a huge maximum
    // moves no more than exist.
    for (const char* box : {"10", "99999999999999999999999"}) {
        SCOPED_TRACE(box);
        // Closes the previous window before the rows it listed are deleted and three fresh
        // students are added.
        window.reset();
        db().execute(QStringLiteral("DELETE FROM tblanggota"));
        addNumbered(3);
        openWindow();
        // The second value is far beyond any integer type, yet ">>" moves only the three
        // candidates that exist and shows no message.
        maximum()->setText(QString::fromLatin1(box));
        click(n::Command2);
        EXPECT_EQ(numbers(queue()), (QStringList{QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")}));
        EXPECT_EQ(candidates()->count(), 0);
        EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 0"));
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(QueueWindowTest, AFullQueueRefusesEveryMoveWithItsOwnMessage)
{
    // Fourteen students: ">>" fills the queue to 10 and leaves 4 candidates.
    addNumbered(14);
    openWindow();
    click(n::Command2);
    ASSERT_EQ(queue()->count(), 10);
    ASSERT_TRUE(prompts.messages.empty());

    // Each message with its own spacing; M as a plain number.
    const struct { const char* box; const char* caption; const char* number; } cases[] = {
        {"10", ">> (1 s/d 10 )", "10"},
        {"05", ">> (1 s/d 05 )", "5"}, // lowered below the queue: the rows stay
        {"", ">> (1 s/d  )", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Each case starts with no recorded messages, so the three texts below belong to this case
        // alone.
        prompts.messages.clear();
        maximum()->setText(QString::fromLatin1(c.box));
        EXPECT_EQ(control<QPushButton>(n::Command2)->text(), QString::fromLatin1(c.caption));
        // The three refused moves in this order: ">", a double-click on a candidate, and ">>".
        // Their messages appear in the same order.
        click(n::Command1);
        doubleClick(candidates(), 0);
        click(n::Command2);
        const QString m = QString::fromLatin1(c.number);
        // The spacing differs per move: ">" has a blank before the number, the double-click has
        // none, and ">>" drops "Cetak" and puts a blank before the tail.
        EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Maksimal Query Cetak ") + m + kFull,
                                               QStringLiteral("Maksimal Query Cetak") + m + kFull,
                                               QStringLiteral("Maksimal Query ") + m + QStringLiteral(" ") + kFull}));
        for (const ShownMessage& shown : prompts.messages) {
            EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
            // All three are exclamation messages titled "Tavimora".
            EXPECT_EQ(shown.title, QStringLiteral("Tavimora"));
        }
        // Nothing moved, even when the maximum was lowered to 5 below the 10 already queued.
        EXPECT_EQ(queue()->count(), 10);
        EXPECT_EQ(candidates()->count(), 4);
    }
    // An empty box: even an empty queue is full.
    click(n::Command4);
    prompts.messages.clear();
    click(n::Command1);
    // With a maximum of 0, ">" refuses even though the queue holds no row.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Maksimal Query Cetak 0") + kFull});
    EXPECT_EQ(queue()->count(), 0);
}

TEST_F(QueueWindowTest, EmptyListsRefuseQuietlyOrWithTheirMessage)
{
    // Both students are already printed, so the window opens with no candidate.
    addNumbered(2, QStringLiteral("Tercetak"));
    openWindow();
    EXPECT_EQ(candidates()->count(), 0);
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 0"));
    // ">" and "<" on empty lists do nothing and show no message.
    click(n::Command1);
    click(n::Command3);
    EXPECT_TRUE(prompts.messages.empty());
    // ">>" and "<<" on empty lists each show the same message. The next check expects both.
    click(n::Command2);
    click(n::Command4);
    ASSERT_EQ(messageTexts(),
              (QStringList{QStringLiteral("Daftar Siswa Masih Kosong"), QStringLiteral("Daftar Siswa Masih Kosong")}));
    for (const ShownMessage& shown : prompts.messages) {
        EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
        // These two messages have an empty title, unlike the full-queue ones.
        EXPECT_EQ(shown.title, QString());
    }
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 0"));

    // Caption tables without a row: empty headers and a bare prompt.
    db().execute(QStringLiteral("DELETE FROM templete"));
    openWindow();
    // With no caption row, the ten register headers are empty and only "Filter" keeps its text.
    EXPECT_EQ(candidates()->rows()->captions(), QStringList(10, QString()) << QStringLiteral("Filter"));
    // The prompt keeps "Masukkan " with its blank and loses the caption that normally follows it.
    EXPECT_EQ(control<QLabel>(n::Label3)->text(), QStringLiteral("Masukkan "));
}

TEST_F(QueueWindowTest, TheMaximumBoxTakesDigitsAndBackspaceOnly)
{
    openWindow();
    maximum()->setFocus();
    // Puts the cursor after "10" without selecting, so the typed keys are appended.
    maximum()->end(false);
    // Only the digits 5 and 7 survive: "10" becomes "1057".
    QTest::keyClicks(maximum(), QStringLiteral("a5-x 7"));
    EXPECT_EQ(maximum()->text(), QStringLiteral("1057"));
    // The ">>" caption follows every change of the box.
    EXPECT_EQ(control<QPushButton>(n::Command2)->text(), QStringLiteral(">> (1 s/d 1057 )"));
    QTest::keyClick(maximum(), Qt::Key_Backspace);
    QTest::keyClick(maximum(), Qt::Key_Left);
    // Backspace drops the 7 ("105"), Left moves the cursor between 0 and 5, and the second
    // Backspace drops the 0, which leaves "15".
    QTest::keyClick(maximum(), Qt::Key_Backspace);
    EXPECT_EQ(maximum()->text(), QStringLiteral("15"));
    EXPECT_EQ(control<QPushButton>(n::Command2)->text(), QStringLiteral(">> (1 s/d 15 )"));
}

// Delete takes the digit after the cursor, from the main keys and from the
// keypad, as the window system hands it on (with the DEL character as its
// text).
TEST_F(QueueWindowTest, TheMaximumBoxTakesDelete)
{
    openWindow();
    maximum()->setText(QStringLiteral("1057"));
    maximum()->setFocus();
    // The cursor goes before the first digit, so each Delete removes the digit that is then first.
    QTest::keyClick(maximum(), Qt::Key_Home);
    // One Delete from the main keys and one from the keypad: "1057" becomes "057" and then "57".
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, modifiers, QStringLiteral("\x7f"));
        QApplication::sendEvent(maximum(), &press);
    }
    EXPECT_EQ(maximum()->text(), QStringLiteral("57"));
    EXPECT_EQ(control<QPushButton>(n::Command2)->text(), QStringLiteral(">> (1 s/d 57 )"));
}

// The maximum box drops typed characters, never the keys that move on or
// reach the window: Tab, Shift+Tab, Enter and Escape.
TEST_F(QueueWindowTest, TheMaximumBoxLetsTheKeysThroughThatMoveOnOrReachTheWindow)
{
    openWindow();
    // Counts the keys that reach the window itself.
    struct WindowKeys : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent*>(e)->key();
            // Returning false lets each key go on to its normal handling, so recording it changes
            // nothing.
            return false;
        }
    } reached;
    window->installEventFilter(&reached);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The widget that holds focus after the key. Tab moves to the candidates and Shift+Tab to
        // the search box.
        QWidget* focus; // after the key
        bool reachesWindow;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, candidates(), false},
        {Qt::Key_Backtab, Qt::ShiftModifier, search(), false},
        {Qt::Key_Return, Qt::NoModifier, maximum(), true},
        {Qt::Key_Enter, Qt::KeypadModifier, maximum(), true},
        {Qt::Key_Escape, Qt::NoModifier, maximum(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        reached.keys.clear();
        maximum()->setFocus();
        // Return, keypad Enter and Escape keep focus in the maximum box and still arrive at the
        // window.
        QTest::keyClick(maximum(), c.key, c.modifiers);
        EXPECT_EQ(window->focusWidget(), c.focus);
        EXPECT_EQ(reached.keys.contains(c.key), c.reachesWindow);
        // None of these keys changes the box's text.
        EXPECT_EQ(maximum()->text(), QStringLiteral("10"));
        // Escape reaches the window without closing it.
        EXPECT_TRUE(window->isVisible());
    }
    // Takes the filter off the window before the recording object's scope ends.
    window->removeEventFilter(&reached);
}

// Enter on a focused button presses it; Enter on a list's current row does
// what a double-click on the row does.
TEST_F(QueueWindowTest, EnterPressesTheFocusedButtonAndActsOnTheCurrentRowAsADoubleClick)
{
    addNumbered(4);
    openWindow();
    control<QPushButton>(n::Command1)->setFocus();
    // Return on the focused ">" presses it, and S01, the current row, is queued.
    QTest::keyClick(control<QPushButton>(n::Command1), Qt::Key_Return);
    EXPECT_EQ(numbers(queue()), QStringList{QStringLiteral("S01")});
    // After S01 left, the candidates are S02, S03 and S04, so row 1 is S03.
    clickRow(candidates(), 1); // S03
    QTest::keyClick(candidates(), Qt::Key_Return);
    EXPECT_EQ(numbers(queue()), (QStringList{QStringLiteral("S01"), QStringLiteral("S03")}));
    // A double-click, or Enter, keeps the "Jumlah Siswa" wording.
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 2"));
    clickRow(queue(), 0);
    // Keypad Enter on queue row 0 returns S01 to the end of the candidates, as a double-click on
    // the queue does.
    QTest::keyClick(queue(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(numbers(queue()), QStringList{QStringLiteral("S03")});
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("S02"), QStringLiteral("S04"), QStringLiteral("S01")}));
    // A move back from the queue sets the "Jumlah data" wording.
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah data : 1"));
    // A full queue: Enter in the list answers with the double-click's message.
    maximum()->setText(QStringLiteral("1"));
    QTest::keyClick(candidates(), Qt::Key_Return);
    // The message has no blank before the 1, as the double-click's message has.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Maksimal Query Cetak1") + kFull});
    control<QPushButton>(n::Command6)->setFocus();
    // Return on the focused "Cetak Kartu" hands the one queued student to the queue report.
    QTest::keyClick(control<QPushButton>(n::Command6), Qt::Key_Return);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].records.count(), 1);
}

TEST_F(QueueWindowTest, TheSearchNarrowsTheCandidatesByNumberButNeverListsAQueuedStudent)
{
    // An apostrophe in a number must not disturb the search.
    addStudent({QStringLiteral("X'01"), QStringLiteral("1"), QStringLiteral("Ani")});
    addStudent({QStringLiteral("X-02"), QStringLiteral("2"), QStringLiteral("Budi")});
    // The name starts with X but the number does not, so a match here would show that names are
    // searched.
    addStudent({QStringLiteral("Y-03"), QStringLiteral("3"), QStringLiteral("X Citra")});
    // A lower-case number, to check that the search ignores letter case.
    addStudent({QStringLiteral("x-04"), QStringLiteral("4"), QStringLiteral("Dodi")});
    // A printed student whose number matches but must stay hidden.
    addStudent({QStringLiteral("X-05"), QStringLiteral("5"), QStringLiteral("Eka")}, QStringLiteral("Tercetak"));
    openWindow();
    // Sorted by number, X'01 comes first and is current, so ">" queues it.
    click(n::Command1); // X'01 queued
    ASSERT_EQ(numbers(queue()), QStringList{QStringLiteral("X'01")});

    // Both counters before the search, kept to show below that searching leaves them alone.
    const QString counters = candidateCounter() + queueCounter();
    search()->setText(QStringLiteral("x"));
    // By number only, letter case ignored, status "0" only, not the queued one.
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("X-02"), QStringLiteral("x-04")}));
    EXPECT_EQ(candidates()->currentRow(), 0);
    EXPECT_EQ(candidateCounter() + queueCounter(), counters); // the counters stay

    // When nothing matches, the previous result stays on screen instead of being emptied.
    search()->setText(QStringLiteral("zzz")); // nothing found: the list stays
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("X-02"), QStringLiteral("x-04")}));
    search()->setText(QStringLiteral("X'")); // an apostrophe searches like any text
    EXPECT_EQ(numbers(candidates()),
              (QStringList{QStringLiteral("X-02"), QStringLiteral("x-04")})); // only the queued one matches
    // "-0_" matches X-02, Y-03 and x-04, but not X'01, whose second character is an apostrophe.
    search()->setText(QStringLiteral("-0_"));
    EXPECT_EQ(numbers(candidates()), (QStringList{QStringLiteral("X-02"), QStringLiteral("Y-03"),
                                                  QStringLiteral("x-04")})); // "_" stands for any character

    // "<" returns X'01, the only queue row, to the candidates. From then on the search can list
    // it.
    click(n::Command3); // back to the candidates: the search finds it again
    search()->setText(QStringLiteral("X'"));
    EXPECT_EQ(numbers(candidates()), QStringList{QStringLiteral("X'01")});
    search()->clear();
    // Clearing the search lists every status "0" candidate again: X'01, X-02, Y-03 and x-04.
    EXPECT_EQ(candidates()->count(), 4);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(QueueWindowTest, CetakKartuHandsTheQueueInItsOrderAndChangesNoStatus)
{
    addThree();
    openWindow();
    // Printing an empty queue shows an information message titled "Preview" and hands nothing
    // over.
    click(n::Command6); // an empty queue
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Tidak ada data yang bisa ditampilkan"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Preview"));
    EXPECT_TRUE(printed.empty());

    // Queued in an order other than the number order, so the handed collection can show whether it
    // keeps the queue's order.
    enqueue({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")});
    click(n::Command6);
    // A second print of the unchanged queue hands a second, equal collection.
    click(n::Command6); // the same queue again
    ASSERT_EQ(printed.size(), 2u);
    for (const Printed& p : printed) {
        EXPECT_EQ(p.owner, window.get());
        // The keys are "1", "2" and "3", numbered by queue position, and do not follow the student
        // numbers.
        EXPECT_EQ(p.records.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        ASSERT_EQ(p.records.count(), 3);
        EXPECT_EQ(p.records.item(QStringLiteral("1"))->nis(), QStringLiteral("B-02"));
        EXPECT_EQ(p.records.item(QStringLiteral("2"))->nis(), QStringLiteral("A-01"));
        EXPECT_EQ(p.records.item(QStringLiteral("3"))->nis(), QStringLiteral("C-03"));
        // Each record carries the stored fields of its student. B-02 is checked field by field.
        const StudentRecord& b = *p.records.item(QStringLiteral("1"));
        EXPECT_EQ((QStringList{b.nisn(), b.nama(), b.ttl(), b.agama(), b.kelamin(), b.alamat(), b.kelas(), b.data8(),
                               b.data9()}),
                  (QStringList{QStringLiteral("0002"), QStringLiteral("Budi"), QStringLiteral("Bandung, 1 Mei 2010"),
                               QStringLiteral("Islam"), QStringLiteral("L"), QStringLiteral("Jl. Kenanga"),
                               QStringLiteral("X-1"), QStringLiteral("A"), QStringLiteral("0812")}));
    }
    // Printing adds no message; the one counted is the earlier "Preview".
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(numbers(queue()), (QStringList{QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}));
    // Printing alone leaves every status at "0"; only the marking button changes it.
    EXPECT_EQ(statuses({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}),
              QStringList(3, QStringLiteral("0")));

    // Closing without marking: every student is a candidate again.
    click(n::Command5);
    EXPECT_FALSE(window->isVisible());
    openWindow();
    // The unmarked students are candidates again in number order, and the new queue is empty.
    EXPECT_EQ(numbers(candidates()),
              (QStringList{QStringLiteral("A-01"), QStringLiteral("B-02"), QStringLiteral("C-03")}));
    EXPECT_EQ(queue()->count(), 0);
}

TEST_F(QueueWindowTest, MarkingSetsEveryQueuedStudentPrintedAndEmptiesTheQueue)
{
    addThree();
    // A number with an apostrophe, to be marked like any other.
    addStudent({QStringLiteral("D'04"), QStringLiteral("0004"), QStringLiteral("Dewi")});
    openWindow();
    // Marking an empty queue shows an exclamation message and stores nothing.
    click(n::Command8); // an empty queue
    ASSERT_EQ(messageTexts(), QStringList{QStringLiteral("data masih kosong")});
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    prompts.messages.clear();

    // Marking does not require a print beforehand.
    enqueue({QStringLiteral("B-02"), QStringLiteral("D'04"), QStringLiteral("C-03")}); // marking without printing first
    click(n::Command8);
    ASSERT_EQ(messageTexts(), QStringList{QStringLiteral("Berhasil ditambahkan")});
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    // This success message is titled "tavimora" in lower case, unlike the other messages.
    EXPECT_EQ(prompts.last()->title, QStringLiteral("tavimora"));
    // Only the three queued students become "Tercetak". A-01, which was never queued, keeps "0".
    EXPECT_EQ(
        statuses({QStringLiteral("B-02"), QStringLiteral("D'04"), QStringLiteral("C-03"), QStringLiteral("A-01")}),
        (QStringList{QStringLiteral("Tercetak"), QStringLiteral("Tercetak"), QStringLiteral("Tercetak"),
                     QStringLiteral("0")}));
    EXPECT_EQ(queue()->count(), 0);
    // The marked students do not go back to the candidates, so only A-01 is left.
    EXPECT_EQ(numbers(candidates()), QStringList{QStringLiteral("A-01")});
    EXPECT_EQ(candidateCounter(), QStringLiteral("Jumlah Siswa : 1"));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah Siswa : 0"));
    // Marking hands nothing to the queue report.
    EXPECT_TRUE(printed.empty());

    window.reset();
    // A new window reads the candidates from the database, which confirms that the statuses were
    // stored.
    openWindow(); // they are no candidates any more
    EXPECT_EQ(numbers(candidates()), QStringList{QStringLiteral("A-01")});
    // The printed list opened over the window shows the three marked students and the P-09 that
    // was stored as printed, in number order.
    PrintedListWindow printedList(window.get()); // but printed students
    EXPECT_EQ(numbers(printedList.list()), (QStringList{QStringLiteral("B-02"), QStringLiteral("C-03"),
                                                        QStringLiteral("D'04"), QStringLiteral("P-09")}));
}

TEST_F(QueueWindowTest, AQueuedStudentDeletedMeanwhileIsNamedAndTheOthersAreMarked)
{
    addThree();
    openWindow();
    enqueue({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")});
    // A-01 is deleted from the database while it is still queued, so marking finds no row to
    // update for it.
    db().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS = ?"), {QStringLiteral("A-01")});
    click(n::Command8);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The success line comes first and the missing number is named at the end.
    EXPECT_TRUE(prompts.last()->text.startsWith(QStringLiteral("Berhasil ditambahkan\n")));
    EXPECT_TRUE(prompts.last()->text.endsWith(QStringLiteral(": A-01"))) << qPrintable(prompts.last()->text);
    // The partial success shows an exclamation icon instead of the information icon.
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(statuses({QStringLiteral("B-02"), QStringLiteral("C-03")}),
              (QStringList{QStringLiteral("Tercetak"), QStringLiteral("Tercetak")}));
    // The queue is emptied even though one student could not be marked.
    EXPECT_EQ(queue()->count(), 0);
}

TEST_F(QueueWindowTest, ARefusedMarkingChangesNoStatusAndKeepsTheQueue)
{
    addThree();
    openWindow();
    enqueue({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")});
    // From here every write on the shared connection fails.
    makeReadOnly();
    click(n::Command8);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Tavimora"));
    // The message ends with the window's own wording for a read-only database and does not pass on
    // the database's raw error text.
    EXPECT_TRUE(prompts.last()->text.endsWith(databaseFaultText(DbFault::ReadOnly))) << qPrintable(prompts.last()->text);
    EXPECT_FALSE(prompts.last()->text.contains(QStringLiteral("readonly"))) << qPrintable(prompts.last()->text);
    // A refused marking is all or nothing: the queue, its counter and every status stay as they
    // were.
    EXPECT_EQ(numbers(queue()), (QStringList{QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}));
    EXPECT_EQ(queueCounter(), QStringLiteral("Jumlah Siswa : 3"));
    EXPECT_EQ(statuses({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}),
              QStringList(3, QStringLiteral("0")));

    // Once the database takes changes again the same queue is marked.
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    click(n::Command8);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Berhasil ditambahkan"));
    EXPECT_EQ(statuses({QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}),
              QStringList(3, QStringLiteral("Tercetak")));
}

TEST_F(QueueWindowTest, LihatDataSudahCetakOpensThePrintedListOverTheWindowAndReadsNothingAfter)
{
    addThree();
    openWindow();
    enqueue({QStringLiteral("C-03")});
    // Every number in both lists before the printed list opens, to show afterwards that nothing
    // was reloaded.
    const QStringList before = numbers(candidates()) + numbers(queue());
    QStringList listed;
    QWidget* owner = nullptr;
    ModalCloser closer;
    // Runs for each modal window that opens. Only the printed list is inspected; any other window
    // is left alone.
    closer.onOpen = [&](QWidget* w) {
        auto* list = qobject_cast<PrintedListWindow*>(w);
        if (!list)
            return;
        owner = list->parentWidget();
        listed = numbers(list->list());
        // While the printed list is open, P-09 is set back to status "0" directly in the database.
        db().execute(QStringLiteral("UPDATE tblanggota SET status = '0' WHERE NIS = 'P-09'"));
    };
    click(n::Command9);
    // Exactly one modal window opened, with this title.
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Daftar data sudah Cetak")});
    EXPECT_EQ(owner, window.get());
    // Only P-09 was printed at that time; C-03 was queued but not marked.
    EXPECT_EQ(listed, QStringList{QStringLiteral("P-09")});
    // The returned student shows only at the next opening.
    EXPECT_EQ(numbers(candidates()) + numbers(queue()), before);
}
