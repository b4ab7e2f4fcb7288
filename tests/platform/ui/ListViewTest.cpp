/*
 * These tests drive a ListView through its own calls and through sent mouse and key events, then
 * check the current row, the selection, the sort order, the header marks, the stripes and the
 * signals it emits. Each test gets a new ListViewFixture, so the view starts empty with two
 * columns. rowsOf writes each row's first position into its second cell, so column(view, 1) after
 * a sort shows where every row came from. Tests that click or press keys first show the view and
 * wait until it is exposed, because row and header positions only exist once it is laid out on
 * screen.
 */
#include "platform/ui/ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

// Row i is built from keys[i] and i as a decimal string, so {"b","a"} gives {"b","0"} and
// {"a","1"}; the second cell is a fixed record of the input order.
std::vector<ListRow> rowsOf(const QStringList& keys)
{
    std::vector<ListRow> rows;
    for (int i = 0; i < keys.size(); ++i)
        rows.push_back({keys.at(i), QString::number(i)});
    return rows;
}

// Reads one column top to bottom in the view's present order, through count() and text().
QStringList column(const ListView& v, int c)
{
    QStringList out;
    for (int r = 0; r < v.count(); ++r)
        out << v.text(r, c);
    return out;
}

// Each test builds its own fixture, which is why the first test can expect no current row before
// any fill.
struct ListViewFixture : ::testing::Test {
    ListView view;
    ListViewFixture()
    {
        view.setColumns({{QStringLiteral("NIS"), 950}, {QStringLiteral("Urut"), 700}});
        // Tests that need a shorter page resize again before showing the view.
        view.resize(400, 300);
    }
};

} // namespace

TEST_F(ListViewFixture, AFillMakesTheFirstRowCurrentAndAnEmptyListHasNone)
{
    EXPECT_EQ(view.currentRow(), -1);
    view.setRows(rowsOf({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(view.currentRow(), 0);
    view.clear();
    EXPECT_EQ(view.currentRow(), -1);
    // Adding to an emptied list makes that first row current, just as a fill does.
    view.addRow({QStringLiteral("x")});
    EXPECT_EQ(view.currentRow(), 0);
    EXPECT_EQ(view.text(0, 1), QString()); // a missing text is an empty cell
}

TEST_F(ListViewFixture, RemovingRowsMovesTheCurrentRowAsTheRowThatTookItsPlace)
{
    struct Case {
        int current, removed, expectedCurrent;
        QString expectedKey;
    };
    // Traced on the rows a b c d: {3,3} removes the current last row "d", so the current row moves
    // to the new last row, 2 ("c"); {2,0} removes "a" above the current row, so "c" moves from 2
    // to 1; {0,3} removes a row below the current one and leaves it on "a".
    const Case cases[] = {
        {1, 1, 1, QStringLiteral("c")}, // the next row takes the place
        {3, 3, 2, QStringLiteral("c")}, // the last row removed: the new last
        {2, 0, 1, QStringLiteral("c")}, // another row removed: it stays on its row
        {0, 3, 0, QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        // Refilled for every case, so each case starts from the same four rows.
        view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
        view.setCurrentRow(c.current);
        view.removeRowAt(c.removed);
        EXPECT_EQ(view.currentRow(), c.expectedCurrent) << c.current << "/" << c.removed;
        EXPECT_EQ(view.text(view.currentRow(), 0), c.expectedKey) << c.current << "/" << c.removed;
    }
    // Removing the only row leaves nothing current, -1.
    view.setRows(rowsOf({QStringLiteral("a")}));
    view.removeRowAt(0);
    EXPECT_EQ(view.currentRow(), -1);
}

TEST_F(ListViewFixture, SortingOrdersByTextStablyAndTheSelectionFollowsItsRows)
{
    // The expected orders show comparison by text, not number: "10" sorts before "9". A and a
    // compare equal and keep their input order (indices 3 then 4), as do b and B (2 then 5).
    view.setRows(rowsOf({QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("b"), QStringLiteral("A"),
                         QStringLiteral("a"), QStringLiteral("B")}));
    view.setCurrentRow(2); // "b"
    view.rows()->sortByText(0, Qt::AscendingOrder);
    EXPECT_EQ(column(view, 0), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("A"),
                                            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")}));
    EXPECT_EQ(column(view, 1),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("2"), QStringLiteral("5")})); // equal texts keep their order
    EXPECT_EQ(view.text(view.currentRow(), 0), QStringLiteral("b"));
    // After the sort the selection is exactly the current row, which followed "b" from row 2 to
    // row 4.
    EXPECT_EQ(view.selectedRows(), QList<int>{view.currentRow()});

    view.rows()->sortByText(0, Qt::DescendingOrder);
    // The equal groups keep their input order when descending too ("b" before "B", "A" before
    // "a"); they are not reversed.
    EXPECT_EQ(column(view, 0), (QStringList{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("A"),
                                            QStringLiteral("a"), QStringLiteral("9"), QStringLiteral("10")}));
    EXPECT_EQ(view.text(view.currentRow(), 0), QStringLiteral("b"));
}

TEST_F(ListViewFixture, HeaderMarksStripesAndSignals)
{
    // The mark is set before any rows exist, and a header decoration appears only on the marked
    // column.
    ListModel* m = view.rows();
    m->setMark(1, ListModel::Mark::Down);
    EXPECT_EQ(m->mark(1), ListModel::Mark::Down);
    EXPECT_EQ(m->mark(0), ListModel::Mark::None);
    EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_FALSE(m->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());

    view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Without striping, cells give no background at all.
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    m->setStriped(true);
    // Row 0 gets 200 grey and row 1 gets 225 grey, whatever the column; row 3, being odd, matches
    // row 1.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(200, 200, 200));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(225, 225, 225));
    view.addRow({QStringLiteral("d")}); // rows added later are striped too
    EXPECT_EQ(m->data(m->index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(225, 225, 225));

    // The clicks that follow need on-screen geometry, so the view must be exposed first.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &ListView::rowClicked);
    QSignalSpy lineKeys(&view, &ListView::lineKey);
    QSignalSpy header(&view, &ListView::headerClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(2).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(view.currentRow(), 2);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentRow(), 3); // moved before the signals came
    EXPECT_EQ(lineKeys.count(), 2);    // pressed and let go
    auto* h = view.horizontalHeader();
    // Clicks 5 pixels into section 1 at half the header's height, so the click lands inside column
    // 1's header.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
    ASSERT_EQ(header.count(), 1);
    EXPECT_EQ(header.at(0).at(0).toInt(), 1);

    QSignalSpy doubled(&view, &ListView::rowActivated);
    // A double-click as the system delivers it: press, release, double-click, release.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
    // Only the double-click counts as an activation, reported for row 1; the single click before
    // it does not.
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toInt(), 1);
}

TEST_F(ListViewFixture, HeaderClicksSortAscendingThenAlternatelyWithOneMarkAndAFillKeepsTheMarks)
{
    using Mark = ListModel::Mark;
    ListModel* m = view.rows();
    view.setRows(rowsOf({QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("b")}));
    // Traced: "9", "10", "b" sorted as text gives "10", "9", "b"; the second click reverses this
    // to "b", "9", "10".
    EXPECT_EQ(m->sortByHeaderClick(0), Qt::AscendingOrder);
    EXPECT_EQ(column(view, 0), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("b")}));
    EXPECT_EQ(m->mark(0), Mark::Down); // "down" marks ascending order
    EXPECT_EQ(m->sortByHeaderClick(0), Qt::DescendingOrder);
    EXPECT_EQ(column(view, 0), (QStringList{QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("10")}));
    EXPECT_EQ(m->mark(0), Mark::Up);
    EXPECT_EQ(m->sortByHeaderClick(0), Qt::AscendingOrder);
    EXPECT_EQ(m->mark(0), Mark::Down);

    // Another column starts ascending and takes the only mark.
    m->sortByHeaderClick(0); // column 0 now "up"
    EXPECT_EQ(m->sortByHeaderClick(1), Qt::AscendingOrder);
    EXPECT_EQ(m->mark(0), Mark::None);
    EXPECT_EQ(m->mark(1), Mark::Down);
    // Sorting by the index column restores the input order "0", "1", "2".
    EXPECT_EQ(column(view, 1), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));

    // A fill is unsorted and keeps the mark; the next click goes on from it.
    view.setRows(rowsOf({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(column(view, 0), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(m->mark(1), Mark::Down);
    // The mark was Down (ascending), so the click after the fill sorts descending.
    EXPECT_EQ(m->sortByHeaderClick(1), Qt::DescendingOrder);

    view.clear(); // an empty list takes the mark and sorts nothing
    // Clicking column 0 on an empty list still gives ascending and moves the mark from column 1 to
    // column 0.
    EXPECT_EQ(m->sortByHeaderClick(0), Qt::AscendingOrder);
    EXPECT_EQ(m->mark(0), Mark::Down);
    EXPECT_EQ(m->mark(1), Mark::None);
}

TEST_F(ListViewFixture, RowsAreAsTallAsTheListsFont)
{
    QFont big = view.font();
    big.setPointSizeF(20);
    view.setFont(big);
    view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b")}));
    // At 20 points a row must be at least one font line high.
    EXPECT_GE(view.rowRect(0).height(), QFontMetrics(big).height());
}

namespace {

// A key as it reaches the list: pressed, let go, or both.
struct KeyStep {
    // Press sends only a key press, Release only a release and Click both, as the loop in the test
    // below shows.
    enum Action { Press, Release, Click } action;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct LineKeyCase {
    const char* name;
    std::vector<KeyStep> steps;
    int lineKeys;   // lineKey signals the steps give
    int currentRow; // the current row afterwards (row 1 before)
};

} // namespace

// Only the keys that move or pick in the list are told, each on its press
// and on its release when the press came to the list too.
TEST_F(ListViewFixture, OnlyKeysThatMoveOrPickInTheListAreTold)
{
    using S = KeyStep;
    // Traced from row 1 of a to e: the held arrow sends two presses and one release, so 3 signals
    // and two moves to row 3; Page Down lands on row 4 in the 110-high view; Space is told but
    // does not move. A release with no press (Tab, Enter, an arrow) and Enter itself give no
    // signal.
    const LineKeyCase cases[] = {
        // First: a letter typed soon after another continues its search.
        {"a letter searches", {{S::Click, Qt::Key_C}}, 2, 2},
        {"arrow down", {{S::Click, Qt::Key_Down}}, 2, 2},
        {"arrow held down", {{S::Press, Qt::Key_Down}, {S::Press, Qt::Key_Down}, {S::Release, Qt::Key_Down}}, 3, 3},
        {"end, page up, home", {{S::Click, Qt::Key_End}, {S::Click, Qt::Key_PageUp}, {S::Click, Qt::Key_Home}}, 6,
         0},
        {"page down", {{S::Click, Qt::Key_PageDown}}, 2, 4},
        {"shift and ctrl with an arrow", {{S::Click, Qt::Key_Down, Qt::ShiftModifier}, {S::Click, Qt::Key_Up,
                                                                                       Qt::ControlModifier}},
         4, 1},
        {"space", {{S::Click, Qt::Key_Space}}, 2, 1},
        {"tab let go in the list", {{S::Release, Qt::Key_Tab}}, 0, 1},
        {"shift alone", {{S::Click, Qt::Key_Shift}}, 0, 1},
        {"alt alone", {{S::Click, Qt::Key_Alt, Qt::AltModifier}}, 0, 1},
        {"access key chord",
         {{S::Press, Qt::Key_Alt, Qt::AltModifier}, {S::Click, Qt::Key_U, Qt::AltModifier},
          {S::Release, Qt::Key_Alt}},
         0, 1},
        {"ctrl with a letter", {{S::Click, Qt::Key_C, Qt::ControlModifier}}, 0, 1},
        {"enter let go after a dialog", {{S::Release, Qt::Key_Return}}, 0, 1},
        {"enter", {{S::Click, Qt::Key_Return}}, 0, 1},
        {"arrow let go after a dialog", {{S::Release, Qt::Key_Down}}, 0, 1},
    };
    view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                         QStringLiteral("e")}));
    // A short page, so Page Up and Page Down move by a few rows.
    view.resize(400, 110); // a page of a few rows
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const LineKeyCase& c : cases) {
        // Each case starts on row 1 with a new spy, so counts never carry over from the case
        // before.
        view.setCurrentRow(1);
        QSignalSpy told(&view, &ListView::lineKey);
        for (const KeyStep& s : c.steps) {
            // A Ctrl or Alt chord carries no text; other keys carry keyToAscii's character in
            // lower case, or nothing when there is none. For example Key_C gives "c", which the
            // letter search matches to row "c".
            const QString text = s.modifiers & (Qt::ControlModifier | Qt::AltModifier)
                ? QString()
                : QTest::keyToAscii(s.key) ? QString(QChar::fromLatin1(QTest::keyToAscii(s.key)).toLower())
                                           : QString();
            if (s.action != S::Release) {
                QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, text);
                QApplication::sendEvent(&view, &press);
            }
            if (s.action != S::Press) {
                QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, text);
                QApplication::sendEvent(&view, &release);
            }
        }
        EXPECT_EQ(told.count(), c.lineKeys) << c.name;
        EXPECT_EQ(view.currentRow(), c.currentRow) << c.name;
    }
}

// Home and End go to the first and the last row, in the column the list
// stands in; with Shift they select to it; Ctrl+Home and Ctrl+End as before.
TEST_F(ListViewFixture, HomeAndEndGoToTheFirstAndLastRow)
{
    // Per key: the expected current row, the selected rows and the column of the current index
    // afterwards.
    const struct {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        QList<int> selected;
        int column;
    } cases[] = {
        {"End", Qt::Key_End, Qt::NoModifier, 5, {5}, 0},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0, {0}, 0},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier, 5, {2, 3, 4, 5}, 0},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, 0, {0, 1, 2}, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 5, {2}, 1},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, {2}, 0},
    };
    view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                         QStringLiteral("e"), QStringLiteral("f")}));
    // Only part of the six rows fits in 80 pixels, so the viewport check below shows that the key
    // also scrolled.
    view.resize(400, 80); // fewer rows than it holds
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // An earlier case may have scrolled row 2 out of view; it has to be visible for the click
        // to hit it.
        view.scrollTo(view.model()->index(2, 0));
        // The click resets the current row and the selection to row 2 before every key.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(2).center());
        ASSERT_EQ(view.selectedRows(), QList<int>{2});
        QSignalSpy told(&view, &ListView::lineKey);
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_EQ(view.currentRow(), c.current);
        EXPECT_EQ(view.selectedRows(), c.selected);
        EXPECT_EQ(view.currentIndex().column(), c.column);
        EXPECT_TRUE(view.viewport()->rect().intersects(view.rowRect(c.current)));
        EXPECT_EQ(told.count(), 2); // on its press and its release
    }
}

TEST_F(ListViewFixture, EnterActsOnTheCurrentRowAsADoubleClickOnlyInAListThatActsOnOne)
{
    view.setRows(rowsOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setCurrentRow(2);
    // Without a receiver Enter goes on to the window.
    QKeyEvent unanswered(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&view, &unanswered);
    EXPECT_FALSE(unanswered.isAccepted());

    // The spy connects a receiver to rowActivated, which this test's first step did without.
    QSignalSpy activated(&view, &ListView::rowActivated);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&view, key);
    // Alt+Return produces no activation, so the count stays at the two plain presses.
    QTest::keyClick(&view, Qt::Key_Return, Qt::AltModifier); // a chord is the window's
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 2);
    // Held down, it acts once.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(&view, &repeated);
    EXPECT_EQ(activated.count(), 2);
    // Nothing is current: nothing to act on.
    view.clearCurrentRow();
    EXPECT_EQ(view.currentRow(), -1);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 2);
}
