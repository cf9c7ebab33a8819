/*
 * Gives the line pane an accessibility tree. A factory, registered once, makes a table interface
 * for each LinePane, and that interface hands out one light row interface per model row on demand.
 * Rows are registered with QAccessible, and their ids are cached by row number. The cache is
 * emptied when the model resets, relays out or loses rows, when it is full, and when the pane's
 * interface goes. Selection queries read the pane's selection model or Pane::Selection, and listed
 * rows are capped.
 */
#include "PaneAccessible.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <limits>

#include "LinePane.h"
#include "core/lines/line_selection.h"

namespace {

// One row of a pane, known by its index; a cell of the pane's one column.
class PaneRowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The pane is held through a QPointer, so a pane that has been destroyed makes the row invalid
    // instead of leaving a dangling pointer.
    PaneRowAccessible(LinePane* pane, int row) : pane_(pane), row_(row) {}

    bool isValid() const override {
        // The row number is fixed, so validity is checked against the current row count, which can
        // have shrunk since the row was made.
        return pane_ && pane_->model() && row_ < pane_->model()->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pane_ ? pane_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(pane_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Name and Value both give the display text, and Description gives the pane's note for the
    // row; any other kind gives empty.
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        if (kind == QAccessible::Description)
            return pane_->rowNote(row_);
        if (kind != QAccessible::Name && kind != QAccessible::Value)
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // A row scrolled out of view has no visual rect and gives empty. Otherwise the
    // viewport-relative rect is moved into screen coordinates.
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect place = pane_->visualRect(index());
        if (place.isEmpty())
            return {};
        return QRect(pane_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const QModelIndex at = index();
        if (const QItemSelectionModel* selection = pane_->selectionModel())
            s.selected = selection->isSelected(at);
        s.focused = pane_->hasFocus() && pane_->currentIndex() == at;
        // A row counts as invisible and offscreen when it has no visual rect or its rect misses
        // the viewport, e.g. a row scrolled above the top.
        s.invisible = s.offscreen = pane_->visualRect(at).isEmpty() ||
                                    !pane_->viewport()->rect().intersects(pane_->visualRect(at));
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }
    bool isSelected() const override { return isValid() && state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    int row() const { return row_; }
    const LinePane* pane() const { return pane_; }

private:
    QModelIndex index() const { return pane_->model()->index(row_, 0); }

    QPointer<LinePane> pane_;
    int row_;
};

QAccessibleInterface* PaneFactory(const QString& className, QObject* object) {
    // Returning null for any other class leaves it to the other factories.
    if (className == QLatin1String("LinePane") && object && object->isWidgetType())
        return new PaneAccessible(static_cast<LinePane*>(object));
    return nullptr;
}

} // namespace

void InstallPaneAccessibility() {
    // A function-local static runs the lambda once, so repeated calls never install the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(PaneFactory);
        return true;
    }();
    (void)installed;
}

namespace {

// The first rows of `selection`, at most `limit` of them, in order.
QList<int> FirstRows(const rowsmith::LineSelection& selection, int limit) {
    // Walks the inclusive ranges in order and stops at `limit`; e.g. ranges 2–4 and 9–9 with a
    // limit of 3 give 2, 3, 4.
    QList<int> rows;
    for (const rowsmith::LineSelection::Range& range : selection.ranges()) {
        for (std::size_t row = range.first; row <= range.last; ++row) {
            if (rows.size() >= limit)
                return rows;
            rows.append(static_cast<int>(row));
        }
    }
    return rows;
}

} // namespace

PaneAccessible::PaneAccessible(LinePane* pane) : QAccessibleWidget(pane, QAccessible::List) {
    // Other lines: the rows known so far may no longer exist.
    if (QAbstractItemModel* model = pane->model()) {
        // A cached row index may now be past the end or name another line, so the whole cache
        // goes. The pane is the connection's context, so the connections end with the pane.
        QObject::connect(model, &QAbstractItemModel::modelReset, pane, [this] { forgetRows(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, pane, [this] { forgetRows(); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, pane, [this] { forgetRows(); });
    }
}

PaneAccessible::~PaneAccessible() {
    // Unregisters the rows still cached, so they do not stay registered after the table is gone.
    forgetRows();
}

LinePane* PaneAccessible::pane() const {
    return static_cast<LinePane*>(widget());
}

void PaneAccessible::forgetRows() const {
    // deleteAccessibleInterface unregisters the row and deletes it; this runs from const queries,
    // which is why the cache can change here.
    for (const QAccessible::Id id : std::as_const(rows_))
        QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}

int PaneAccessible::childCount() const {
    return pane()->model() ? pane()->model()->rowCount() : 0;
}

QAccessibleInterface* PaneAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // A cached id is reused only while QAccessible still knows it.
    if (const auto found = rows_.find(index); found != rows_.end()) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
            return known;
        rows_.erase(found); // deleted by someone else (the program ending)
    }
    // The cache is emptied in one go before a new row is added, so no more than kKeptRows rows
    // stay registered.
    if (rows_.size() >= kKeptRows)
        forgetRows();
    auto* row = new PaneRowAccessible(pane(), index);
    // Registering gives QAccessible ownership of the row and an id, and forgetRows later deletes
    // by that id.
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int PaneAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Interfaces of another class, rows of another pane, and rows past the current end all give
    // -1.
    const auto* row = dynamic_cast<const PaneRowAccessible*>(child);
    return row && row->pane() == pane() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* PaneAccessible::childAt(int x, int y) const {
    // x and y are screen coordinates and are mapped into the viewport first; a point on no row
    // gives null.
    const QPoint at = pane()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = pane()->indexAt(at);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* PaneAccessible::focusChild() const {
    const QModelIndex current = pane()->currentIndex();
    // Only the current row counts, and only while the pane has focus.
    return pane()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

QAccessible::State PaneAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

void* PaneAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* PaneAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int PaneAccessible::selectedRowCount() const {
    // The size_t count is clamped to the largest int.
    const std::size_t count = Pane::Selection(pane()).count();
    return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

QList<int> PaneAccessible::selectedRows() const {
    // Only the first kListedSelection rows are listed, in order, so a large selection does not
    // become a huge list.
    return FirstRows(Pane::Selection(pane()), kListedSelection);
}

QList<QAccessibleInterface*> PaneAccessible::selectedCells() const {
    const QList<int> rows = selectedRows();
    // Every cell handed out must outlive the call: make room for them all
    // first rather than forget some of them half way.
    if (rows_.size() + rows.size() > kKeptRows)
        forgetRows();
    // E.g. with a limit of 100, 90 rows cached and 20 selected, the cache is emptied before the
    // loop, so all 20 rows handed out stay registered.
    QList<QAccessibleInterface*> cells;
    cells.reserve(rows.size());
    for (const int row : rows)
        cells.append(child(row));
    return cells;
}

int PaneAccessible::selectedColumnCount() const {
    return isColumnSelected(0) ? 1 : 0;
}

QList<int> PaneAccessible::selectedColumns() const {
    return isColumnSelected(0) ? QList<int>{0} : QList<int>{};
}

bool PaneAccessible::isColumnSelected(int column) const {
    const int rows = childCount();
    // The single column counts as selected only when there is at least one row and all rows are
    // selected; 5 of 5 gives true, and 0 rows gives false.
    return column == 0 && rows > 0 && selectedRowCount() == rows;
}

bool PaneAccessible::isRowSelected(int row) const {
    const QItemSelectionModel* selection = pane()->selectionModel();
    // Reads the selection model directly; a row out of range, or no selection model, gives false.
    return row >= 0 && row < childCount() && selection &&
           selection->isSelected(pane()->model()->index(row, 0));
}

bool PaneAccessible::selectRow(int row) {
    return changeRow(row, QItemSelectionModel::Select);
}

bool PaneAccessible::unselectRow(int row) {
    return changeRow(row, QItemSelectionModel::Deselect);
}

// Serves both selectRow and unselectRow: it checks the row and the selection model, then applies
// the flag to that one row and leaves the other rows as they are.
bool PaneAccessible::changeRow(int row, QItemSelectionModel::SelectionFlags how) {
    QItemSelectionModel* selection = pane()->selectionModel();
    if (row < 0 || row >= childCount() || !selection)
        return false;
    selection->select(pane()->model()->index(row, 0), how);
    return true;
}

bool PaneAccessible::selectColumn(int column) {
    if (column != 0 || childCount() == 0)
        return false;
    pane()->selectAll();
    return true;
}

bool PaneAccessible::unselectColumn(int column) {
    QItemSelectionModel* selection = pane()->selectionModel();
    if (column != 0 || !selection)
        return false;
    // Unselecting the one column clears the whole selection.
    selection->clearSelection();
    return true;
}
