#pragma once
// The program's list view in report style: rows of texts under captioned
// columns, with full-row and multiple selection, grid lines, hot tracking and
// optional grey stripes. The rows are held in one model (texts only, no
// widget per cell), so lists of tens of thousands of students fill, scroll
// and sort quickly.
//
// The list has a current row while it holds rows: the first row after a fill,
// then the row the operator clicked or moved to last; after the current row
// is removed, the row that took its place (the new last row when the last row
// was removed). A window may take it away (clearCurrentRow) until the
// operator moves in the list again.
//
// Keys: only a key that moves or picks in the list is told (lineKey); Tab
// passing through, a modifier alone, a chord with Alt, Ctrl or Meta (an
// access key, a shortcut) and a key let go whose press came elsewhere (a
// dialog closed by Enter, another window) are not. Enter on the current row
// does what a double-click on it does (rowActivated), in a list that acts on
// double-clicks; elsewhere Enter goes on to the window as before. Home and
// End go to the first and the last row (with Shift selecting to it), as
// Ctrl+Home and Ctrl+End do.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <vector>

class QKeyEvent;

namespace lumadex {

// A key that moves or picks in a list: the arrows, Home, End, Page Up and
// Page Down (with Shift or Ctrl too), Space, or a typed character (the
// search by first letters); never with Alt or Meta.
bool isLineKey(const QKeyEvent& event);

// One row: its texts, column by column (a missing text is an empty cell).
using ListRow = QStringList;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Mark { None, Up, Down };
    using QAbstractTableModel::QAbstractTableModel;

    void setCaptions(const QStringList& captions);
    QStringList captions() const { return captions_; }

    void setRows(std::vector<ListRow> rows);
    void appendRow(ListRow row);
    void removeRowAt(int row);
    void clear();
    const ListRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    QString text(int row, int column) const;
    int count() const { return static_cast<int>(rows_.size()); }

    // Orders the rows by the texts of column, compared as text without
    // regard to letter case; rows of equal text keep their order. Selections
    // and the current row follow their rows.
    void sortByText(int column, Qt::SortOrder order);

    // The sort mark of a column's header ("down" marks ascending order).
    void setMark(int column, Mark mark);
    Mark mark(int column) const;

    // The sort of a click on a column's header, in a list that sorts: every
    // other header loses its mark; a column marked "down" is sorted
    // descending and marked "up", any other ascending and marked "down".
    // The marks are the only record of the sort: a later fill leaves them
    // (and the rows unsorted). Returns the order used.
    Qt::SortOrder sortByHeaderClick(int column);

    void setStriped(bool on);
    bool striped() const { return striped_; }
    // The stripe colour of a row: the first row is the darker one.
    static QColor stripeColor(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList captions_;
    std::vector<ListRow> rows_;
    std::vector<Mark> marks_;
    bool striped_ = false;
};

class ListView : public QTableView {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int widthTwips;
    };

    explicit ListView(QWidget* parent = nullptr);

    ListModel* rows() const { return model_; }

    // Replaces the columns (and empties the list).
    void setColumns(const QVector<Column>& columns);

    // Fills the list anew; the first row becomes current.
    void setRows(std::vector<ListRow> rows);
    // Adds a row at the end; in an empty list it becomes current.
    void addRow(ListRow row);
    // Removes a row; the current row moves as described above.
    void removeRowAt(int row);
    void clear();
    int count() const { return model_->count(); }
    QString text(int row, int column) const { return model_->text(row, column); }
    const ListRow& rowAt(int row) const { return model_->rowAt(row); }

    // The current row, -1 when the list is empty.
    int currentRow() const;
    void setCurrentRow(int row);
    // No row is current (and none selected) until one is clicked or moved to.
    void clearCurrentRow();
    // The selected rows in ascending order.
    QList<int> selectedRows() const;

    // The pixel rectangle of a row's first cell (tests click there).
    QRect rowRect(int row) const;

signals:
    void rowClicked(int row);
    // A double-click on a row, or Enter (Return) on the current row.
    void rowActivated(int row);
    // A key that moves or picks in the list: the arrows, Home, End, Page Up,
    // Page Down, Space and a typed character (the search by first letters),
    // Ctrl only with a key that moves; on its press, after the list handled
    // it (the current row is already moved), and on its release when the
    // press came to this list too.
    void lineKey(int key);
    void headerClicked(int column);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ListRowDelegate;
    ListModel* model_;
    int hoverRow_ = -1;
    // The line keys pressed in this list and not let go yet.
    QList<int> lineKeysDown_;
};

} // namespace lumadex
