/*
 * Shows rows of text in a table: a ListView owns the ListModel it creates and shows it through a
 * delegate that tints the row under the pointer. The model keeps the column captions, the rows as
 * lists of text, and one sort mark per column. setColumns resets the captions, which also drops
 * every row, so columns are set before rows. The view reads hoverRow_ from mouse moves, and the
 * delegate reads it when painting. Key presses turn Enter into rowActivated, once for each press,
 * and report keys that move or pick as lineKey on both press and release.
 */
#include "platform/ui/ListView.h"

#include "platform/ui/FormTable.h"
#include "platform/ui/HeldKeys.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace lumadex {

namespace {

// A 16 x 16 sort mark: a light grey triangle with a darker edge on a
// transparent ground, pointing up or down.
QIcon markIcon(bool up)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        // Pointing up: the apex is at (8,4) and the base runs from x 3 to 13 at y 11, so the
        // triangle is 10 pixels wide and 7 high.
        path.moveTo(8, 4);
        path.lineTo(13, 11);
        path.lineTo(3, 11);
    } else {
        path.moveTo(3, 5);
        path.lineTo(13, 5);
        path.lineTo(8, 12);
    }
    path.closeSubpath();
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(212, 212, 212));
    p.drawPath(path);
    return QIcon(pm);
}

const QIcon& upIcon()
{
    // Drawn once, on first use, and shared by every list's header.
    static const QIcon icon = markIcon(true);
    return icon;
}

const QIcon& downIcon()
{
    static const QIcon icon = markIcon(false);
    return icon;
}

// A key that moves the current row.
bool movesInList(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

// A key pressed in the list that moves or picks there: a key that moves
// (with Shift or Ctrl too, which move as well), Space, or a typed character
// (the search by first letters). Never with Alt or Meta: an access key or a
// shortcut of the window.
bool isLineKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Alt and Meta are tested before the moving keys, so Alt+Down is no line key. Ctrl is tested
    // after them, so Ctrl+Home is one but Ctrl+letter is not.
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (movesInList(event.key()))
        return true;
    if (mods & Qt::ControlModifier)
        return false;
    const QString typed = event.text();
    // Every character must be printable, which rules out the control character that Escape, Tab or
    // Backspace carries.
    return !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
}

// ---- Model -----------------------------------------------------------------

void ListModel::setCaptions(const QStringList& captions)
{
    beginResetModel();
    captions_ = captions;
    rows_.clear();
    // One mark per column, all None: a sort left from the old columns means nothing now.
    marks_.assign(static_cast<std::size_t>(captions.size()), Mark::None);
    endResetModel();
}

void ListModel::setRows(std::vector<ListRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ListModel::appendRow(ListRow row)
{
    // Taken before the insert, this is the index the new row gets.
    const int at = count();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void ListModel::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void ListModel::clear()
{
    // An empty list sends no reset, so views keep their state.
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QString ListModel::text(int row, int column) const
{
    if (row < 0 || row >= count())
        return QString();
    const ListRow& r = rows_[static_cast<std::size_t>(row)];
    // A row with fewer cells than columns gives empty text for the cells it lacks.
    return column >= 0 && column < r.size() ? r.at(column) : QString();
}

void ListModel::sortByText(int column, Qt::SortOrder order)
{
    // With a bad column or fewer than two rows there is nothing to sort, and no layout signals are
    // sent.
    if (column < 0 || column >= columnCount() || rows_.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // byOld[i] becomes the old index of the row that ends up at position i.
    std::vector<int> byOld(rows_.size());
    std::iota(byOld.begin(), byOld.end(), 0);
    auto key = [&](int r) -> const QString& {
        static const QString empty;
        const ListRow& row = rows_[static_cast<std::size_t>(r)];
        return column < row.size() ? row.at(column) : empty;
    };
    const int direction = order == Qt::AscendingOrder ? 1 : -1;
    // The sort is stable and descending only negates the comparison, so rows that compare equal
    // keep their order either way. Ascending, "b","A","a" becomes "A","a","b".
    std::stable_sort(byOld.begin(), byOld.end(), [&](int a, int b) {
        return direction * QString::compare(key(a), key(b), Qt::CaseInsensitive) < 0;
    });

    std::vector<ListRow> sorted;
    sorted.reserve(rows_.size());
    // newOf inverts byOld: byOld {2,0,1} gives newOf {1,2,0}.
    std::vector<int> newOf(rows_.size());
    for (std::size_t i = 0; i < byOld.size(); ++i) {
        sorted.push_back(std::move(rows_[static_cast<std::size_t>(byOld[i])]));
        newOf[static_cast<std::size_t>(byOld[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);

    // Persistent indexes (the current row, the selection) are moved to where their rows went, so
    // the selection follows the rows and not the positions.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to << index(newOf[static_cast<std::size_t>(i.row())], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::setMark(int column, Mark mark)
{
    if (column < 0 || column >= static_cast<int>(marks_.size()))
        return;
    marks_[static_cast<std::size_t>(column)] = mark;
    // Makes the header repaint the section, whose icon comes from mark().
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::SortOrder ListModel::sortByHeaderClick(int column)
{
    // Clears the mark on every other column, so only the clicked column shows one.
    for (int c = 0; c < static_cast<int>(marks_.size()); ++c)
        if (c != column && marks_[static_cast<std::size_t>(c)] != Mark::None)
            setMark(c, Mark::None);
    // The marks cycle: None, then Ascending and marked Down; Down, then Descending and marked Up;
    // Up, then Ascending and marked Down again.
    const Qt::SortOrder order = mark(column) == Mark::Down ? Qt::DescendingOrder : Qt::AscendingOrder;
    setMark(column, order == Qt::AscendingOrder ? Mark::Down : Mark::Up);
    sortByText(column, order);
    return order;
}

ListModel::Mark ListModel::mark(int column) const
{
    return column >= 0 && column < static_cast<int>(marks_.size()) ? marks_[static_cast<std::size_t>(column)]
                                                                    : Mark::None;
}

void ListModel::setStriped(bool on)
{
    if (striped_ == on)
        return;
    striped_ = on;
    // Only the background of each cell changes, so only BackgroundRole is reported, over the whole
    // range.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(count() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QColor ListModel::stripeColor(int row)
{
    // Colour depends on the row's position, so after a sort the stripes stay in place while the
    // rows move.
    return row % 2 == 0 ? QColor(200, 200, 200) : QColor(225, 225, 225);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : count();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : captions_.size();
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::BackgroundRole:
        // An empty variant leaves the background to the view's palette.
        return striped_ ? QVariant(stripeColor(index.row())) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return captions_.at(section);
    if (role == Qt::DecorationRole) {
        switch (mark(section)) {
        case Mark::Up: return upIcon();
        case Mark::Down: return downIcon();
        case Mark::None: break;
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

// ---- View ------------------------------------------------------------------

// Tints the hot-tracked row: its background is blended towards the
// highlight colour, over the stripe where the list is striped.
class ListRowDelegate : public QStyledItemDelegate {
public:
    explicit ListRowDelegate(ListView* view) : QStyledItemDelegate(view), view_(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A selected row keeps the selection colour; only the hovered row that is not selected is
        // tinted.
        if (index.row() != view_->hoverRow_ || (option->state & QStyle::State_Selected))
            return;
        // The base is the stripe when the model gave one, and otherwise the palette's Base.
        const QColor base = option->backgroundBrush.style() == Qt::NoBrush
            ? option->palette.color(QPalette::Base)
            : option->backgroundBrush.color();
        const QColor hi = option->palette.color(QPalette::Highlight);
        // Three parts base to one part highlight: base (200,200,200) with a highlight of
        // (0,120,215) gives (150,180,203).
        option->backgroundBrush = QColor((base.red() * 3 + hi.red()) / 4, (base.green() * 3 + hi.green()) / 4,
                                         (base.blue() * 3 + hi.blue()) / 4);
    }

private:
    ListView* view_;
};

ListView::ListView(QWidget* parent)
    : QTableView(parent)
    , model_(new ListModel(this))
{
    setModel(model_);
    // The delegate reads the view's hoverRow_ when painting.
    setItemDelegate(new ListRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    // The view's own sorting is off; header clicks go to headerClicked instead.
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // Without tracking, mouseMoveEvent would come only with a button held, and the hover tint
    // would not follow the pointer.
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 4 pixels; changeEvent sets this again when the font
    // changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ListView::headerClicked);
    // Clicks are reported by row alone; the column is dropped.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit rowClicked(i.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowActivated(i.row()); });
}

void ListView::setColumns(const QVector<Column>& columns)
{
    QStringList captions;
    for (const Column& c : columns)
        captions << c.caption;
    // setCaptions drops every row, so rows set before this call are lost.
    model_->setCaptions(captions);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, twipsToPixels(columns.at(i).widthTwips));
}

void ListView::setRows(std::vector<ListRow> rows)
{
    // The old hover row may not exist among the new rows.
    hoverRow_ = -1;
    model_->setRows(std::move(rows));
    // The first row becomes current and selected; an empty list has no current row.
    if (count() > 0)
        setCurrentRow(0);
}

void ListView::addRow(ListRow row)
{
    const bool wasEmpty = count() == 0;
    model_->appendRow(std::move(row));
    // Only the first row added to an empty list becomes current; later rows leave the current row
    // as it is.
    if (wasEmpty)
        setCurrentRow(0);
}

void ListView::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    // Read before the removal, while the row numbers still match.
    const int current = currentRow();
    model_->removeRowAt(row);
    if (count() == 0)
        return;
    // When the current row is removed, the row that moves into its place becomes current, or the
    // last row if it was last: removing current row 2 of 3 makes row 1 current.
    if (row == current)
        setCurrentRow(std::min(row, count() - 1));
}

void ListView::clear()
{
    hoverRow_ = -1;
    model_->clear();
}

int ListView::currentRow() const
{
    // An empty list reports -1 even if the selection model still holds an index.
    if (count() == 0)
        return -1;
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::setCurrentRow(int row)
{
    if (row < 0 || row >= count())
        return;
    // ClearAndSelect with Rows leaves only this row selected, across all its columns.
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::clearCurrentRow()
{
    selectionModel()->clear();
}

QList<int> ListView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    // Sorted ascending, whatever order the selection model lists them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QRect ListView::rowRect(int row) const
{
    return visualRect(model_->index(row, 0));
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A list of rows has its ends at its first and last row (in the column
    // it stands in, so a wide list does not scroll aside), not at the
    // current row's first and last column.
    if ((action == MoveHome || action == MoveEnd) && !(modifiers & Qt::ControlModifier) && count() > 0) {
        const QModelIndex current = currentIndex();
        return model_->index(action == MoveHome ? 0 : count() - 1, current.isValid() ? current.column() : 0);
    }
    return QTableView::moveCursor(action, modifiers);
}

void ListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
    // Enter is taken only when something listens to rowActivated; otherwise it goes to QTableView
    // and on towards the window, for example to its default button.
    if (enter && currentRow() >= 0 && isSignalConnected(QMetaMethod::fromSignal(&ListView::rowActivated))) {
        // A key held down asks once, as one double-click does.
        event->accept();
        // isKeyRepeat also counts a repeat that the held-keys watch found among presses Qt
        // delivered as new.
        if (!isKeyRepeat(*event))
            emit rowActivated(currentRow());
        return;
    }
    // The view handles the key first, so when lineKey is emitted the current row has already
    // moved.
    QTableView::keyPressEvent(event);
    if (!isLineKey(*event))
        return;
    // Only keys pressed here are recorded, so a release is reported only for a key whose press the
    // list saw. Each key is recorded once.
    if (!lineKeysDown_.contains(key))
        lineKeysDown_ << key;
    emit lineKey(key);
}

void ListView::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    const int key = event->key();
    if (!lineKeysDown_.contains(key))
        return;
    // The release of an auto-repeat leaves the key recorded, since it is still held; lineKey is
    // emitted on every release.
    if (!event->isAutoRepeat())
        lineKeysDown_.removeAll(key);
    emit lineKey(key);
}

void ListView::focusOutEvent(QFocusEvent* event)
{
    // A key still down is let go elsewhere, or here after the list lost and
    // took the focus again: either way its release is not this list's.
    lineKeysDown_.clear();
    QTableView::focusOutEvent(event);
}

void ListView::mouseMoveEvent(QMouseEvent* event)
{
    // Outside every row indexAt gives an invalid index, so hoverRow_ is -1. The viewport repaints
    // only when the row changes.
    const int row = indexAt(event->pos()).row();
    if (row != hoverRow_) {
        hoverRow_ = row;
        viewport()->update();
    }
    QTableView::mouseMoveEvent(event);
}

void ListView::leaveEvent(QEvent* event)
{
    // Leaving the list removes the tint.
    if (hoverRow_ != -1) {
        hoverRow_ = -1;
        viewport()->update();
    }
    QTableView::leaveEvent(event);
}

} // namespace lumadex
