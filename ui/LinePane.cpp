#include "LinePane.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <optional>

#include "LineListModel.h"
#include "LongWork.h"
#include "PaneAccessible.h"

LinePane::LinePane(QWidget* parent) : QAbstractItemView(parent) {
    InstallPaneAccessibility();
    setSelectionMode(ExtendedSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void LinePane::setRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

void LinePane::setRowBackground(RowBackground background) {
    rowBackground_ = std::move(background);
    viewport()->update();
}

int LinePane::rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int LinePane::topRow() const {
    return verticalScrollBar()->value();
}

void LinePane::setTopRow(int row) {
    updateScrollRange();
    verticalScrollBar()->setValue(row);
}

void LinePane::reset() {
    QAbstractItemView::reset();
    // Other lines: their widths are measured afresh.
    horizontalScrollBar()->setValue(0);
    // Now rather than at the next layout, so that scrolling right after works.
    updateScrollRange();
    remeasureRows();
}

void LinePane::remeasureRows() {
    widest_ = 0;
    measureRowsOnScreen();
    updateHorizontalRange();
}

int LinePane::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

void LinePane::measureRowsOnScreen() {
    if (!model())
        return;
    const int first = topRow();
    const int last = std::min(rows() - 1, first + pageRows());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = widest_;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        widest = std::max(widest, rowWidth(option, index));
    }
    if (widest != widest_) {
        widest_ = widest;
        updateHorizontalRange();
    }
}

namespace {

// A long line's row shows its text from a byte that is a multiple of this,
// so that a small scroll moves the text the row shows rather than choosing
// another part of the line.
constexpr std::size_t kLongRowStride = 256;

// The line of `index`, when the pane's model holds lines longer than a row
// shows at once; nothing otherwise.
std::optional<std::string_view> LongLineOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const LineListModel*>(index.model());
    if (!model)
        return std::nullopt;
    const std::string_view line = model->lines()[static_cast<std::size_t>(index.row())];
    if (line.size() <= LineListModel::kShownBytes)
        return std::nullopt;
    return line;
}

} // namespace

double LinePane::pixelsPerByte(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int first = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return std::max(1.0, static_cast<double>(first) / LineListModel::kShownBytes);
}

int LinePane::rowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<std::string_view> line = LongLineOf(index);
    if (!line)
        return itemDelegateForIndex(index)->sizeHint(option, index).width();
    // Its last part is painted where its first byte lies at the rate of the
    // line's first bytes; the line ends where that part's text ends.
    const std::size_t last = (line->size() - 1) / kLongRowStride * kLongRowStride;
    const LineListModel::ShownPart part =
        Pane::ModelOf(this)->shownFrom(index.row(), last, line->size() - last);
    const double width = pixelsPerByte(option, index) * static_cast<double>(part.start) +
                         option.fontMetrics.horizontalAdvance(part.text) +
                         2 * option.fontMetrics.height(); // the text's margins, and some room
    return static_cast<int>(std::min<double>(width, std::numeric_limits<int>::max() / 2));
}

void LinePane::paintLongRow(QPainter& painter, QStyleOptionViewItem option,
                            const QModelIndex& index) {
    const double perByte = pixelsPerByte(option, index);
    const int offset = horizontalOffset();
    const std::size_t reached = static_cast<std::size_t>(offset / perByte);
    const std::size_t from = reached / kLongRowStride * kLongRowStride;
    // Enough bytes to fill the pane even where they are half as wide as the
    // first ones.
    const std::size_t bytes =
        kLongRowStride + 2 * static_cast<std::size_t>(viewport()->width() / perByte) + 16;
    const LineListModel::ShownPart part = Pane::ModelOf(this)->shownFrom(index.row(), from, bytes);
    const QRect place = rowsRect(index.row(), index.row());
    const int x = static_cast<int>(static_cast<double>(part.start) * perByte) - offset;
    const int width =
        option.fontMetrics.horizontalAdvance(part.text) + 2 * option.fontMetrics.height();
    option.rect =
        QRect(place.x() + x, place.y(), std::max(width, place.width() - x), place.height());
    option.index = index;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = part.text;
    option.textElideMode = Qt::ElideNone;
    style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
}

void LinePane::updateHorizontalRange() {
    QScrollBar* bar = horizontalScrollBar();
    const int width = viewport()->width();
    bar->setSingleStep(4 * std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))));
    bar->setPageStep(std::max(1, width));
    bar->setRange(0, std::max(0, widest_ - width));
}

int LinePane::pageRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

int LinePane::rowAt(int y) const {
    // Rounded down, also above the line area.
    return topRow() + (y >= 0 ? y / rowHeight_ : -((rowHeight_ - 1 - y) / rowHeight_));
}

int LinePane::verticalOffset() const {
    return topRow() * rowHeight_;
}

QRect LinePane::rowsRect(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, rows() - 1);
    if (first > last)
        return {};
    return {0, (first - topRow()) * rowHeight_, viewport()->width(),
            (last - first + 1) * rowHeight_};
}

void LinePane::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
    // Changed lines have other widths (a long one's is reckoned from its first
    // bytes, so a line made longer may even be reckoned narrower): the rows
    // are measured afresh from those on screen, as when new lines are set,
    // and the scroll bar's end stays the end of the widest of them.
    remeasureRows();
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The base class would ask for the place of every changed row; only the
    // rows on screen are redrawn.
    const int first = std::max(topLeft.row(), topRow());
    const int last = std::min(bottomRight.row(), topRow() + pageRows());
    if (first <= last)
        viewport()->update(rowsRect(first, last));
}

QRect LinePane::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    return rowsRect(index.row(), index.row());
}

QModelIndex LinePane::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = topRow() + point.y() / rowHeight_;
    return row < rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void LinePane::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int page = pageRows();
    int first = topRow();
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            first = row;
        else if (row >= first + page)
            first = row - page + 1;
        break;
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        first = row - page + 1;
        break;
    case PositionAtCenter:
        first = row - page / 2;
        break;
    }
    setTopRow(first);
}

QModelIndex LinePane::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= pageRows();
        break;
    case MovePageDown:
        row += pageRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void LinePane::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    const int first = std::max(0, rowAt(area.top()));
    const int last = std::min(rows() - 1, rowAt(area.bottom()));
    QItemSelection items;
    if (first <= last)
        items.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(items, command);
}

QRegion LinePane::visualRegionForSelection(const QItemSelection& selection) const {
    // Only the part of each range that is on screen.
    const int first = topRow();
    const int last = first + pageRows();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int from = std::max(range.top(), first);
        const int to = std::min(range.bottom(), last);
        if (from <= to)
            region += rowsRect(from, to);
    }
    return region;
}

void LinePane::updateScrollRange() {
    // The scroll bar counts lines; its range depends on the height alone, so a
    // pane closed to no width keeps its first line.
    QScrollBar* bar = verticalScrollBar();
    const int page = pageRows();
    bar->setSingleStep(1);
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, rows() - page));
}

void LinePane::updateGeometries() {
    updateScrollRange();
    updateHorizontalRange();
    measureRowsOnScreen();
    QAbstractItemView::updateGeometries();
}

void LinePane::scrollContentsBy(int dx, int dy) {
    if (dy != 0)
        measureRowsOnScreen();
    if (dx != 0 && dy == 0)
        viewport()->scroll(dx, 0);
    else if (dx == 0 && std::abs(dy) < pageRows())
        viewport()->scroll(0, dy * rowHeight_);
    else
        viewport()->update();
}

void LinePane::paintEvent(QPaintEvent* event) {
    if (!model())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = std::max(0, rowAt(area.top()));
    const int last = std::min(rows() - 1, rowAt(area.bottom()));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem rowOption = option;
        const QRect place = rowsRect(row, row);
        // The row as wide as its widest neighbour, shifted by the sideways scroll.
        const int offset = horizontalOffset();
        rowOption.rect = QRect(place.x() - offset, place.y(),
                               std::max(place.width() + offset, widest_), place.height());
        if (selection && selection->isSelected(index))
            rowOption.state |= QStyle::State_Selected;
        if (focused && index == current)
            rowOption.state |= QStyle::State_HasFocus;
        if (rowBackground_) {
            const QBrush background = rowBackground_(row);
            if (background.style() != Qt::NoBrush)
                painter.fillRect(place, background);
        }
        if (LongLineOf(index))
            paintLongRow(painter, rowOption, index);
        else
            itemDelegateForIndex(index)->paint(&painter, rowOption, index);
    }
}

void LinePane::copyLines() {
    rowsmith::LineSelection rows = Pane::Selection(this);
    if (rows.empty() && currentIndex().isValid())
        rows.add(static_cast<std::size_t>(currentIndex().row()));
    if (rows.empty() || !Pane::ModelOf(this))
        return;
    LongWork work(window());
    QGuiApplication::clipboard()->setText(Pane::ModelOf(this)->text(rows));
}

void LinePane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyLines();
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QAbstractItemView::keyPressEvent(event);
    // A caret key without modifiers leaves the caret line alone selected,
    // also when the caret is already at its end and does not move.
    const bool caretKey = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                          event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                          event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                          event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (caretKey && plain && before.isValid() && currentIndex() == before)
        setCurrentIndex(before);
    // Left and Right also scroll sideways.
    if (event->key() == Qt::Key_Left)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (event->key() == Qt::Key_Right)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void LinePane::wheelEvent(QWheelEvent* event) {
    // Shift turns the wheel sideways, three steps a notch as up and down.
    const QPoint delta = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0 && delta.y() != 0) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - delta.y() * 3 * bar->singleStep() / 120);
        event->accept();
        return;
    }
    QAbstractItemView::wheelEvent(event);
}

void LinePane::focusInEvent(QFocusEvent* event) {
    if (!currentIndex().isValid() && rows() > 0 && selectionModel())
        selectionModel()->setCurrentIndex(model()->index(topRow(), 0, rootIndex()),
                                          QItemSelectionModel::NoUpdate);
    QAbstractItemView::focusInEvent(event);
    // The window tells of the pane itself once this returns; the row comes
    // after it, so that the row is what keeps the focus.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(this, &LinePane::announceCaretRow, Qt::QueuedConnection);
}

void LinePane::announceCaretRow() {
    const QModelIndex current = currentIndex();
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void LinePane::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (current.isValid())
        announceCaretRow();
}

void LinePane::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive() || (selected.isEmpty() && deselected.isEmpty()))
        return;
    // One event for the whole change, however many lines it covers: the
    // selected state of one row it touched (the caret row when the change
    // covers it), and the change within the pane.
    const QModelIndex current = currentIndex();
    int row = -1;
    if (current.isValid() && (selected.contains(current) || deselected.contains(current)))
        row = current.row();
    else
        row = (selected.isEmpty() ? deselected : selected).constFirst().top();
    QAccessibleEvent rowEvent(this, QAccessible::Selection);
    rowEvent.setChild(row);
    QAccessible::updateAccessibility(&rowEvent);
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
}

namespace Pane {

LineListModel* ModelOf(const LinePane* view) {
    return qobject_cast<LineListModel*>(view->model());
}

void Assign(LinePane* view, const rowsmith::LineList& lines) {
    view->setUpdatesEnabled(false);
    if (view->selectionModel())
        view->selectionModel()->clear();
    ModelOf(view)->setLines(lines);
    view->setTopRow(0);
    view->setUpdatesEnabled(true);
}

rowsmith::LineSelection Selection(const LinePane* view) {
    rowsmith::LineSelection result;
    if (!view->selectionModel())
        return result;
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        result.add(static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom()));
    return result;
}

void Select(LinePane* view, const rowsmith::LineSelection& selection) {
    QItemSelectionModel* model = view->selectionModel();
    QItemSelection items;
    const int rows = view->model()->rowCount();
    for (const auto& range : selection.ranges()) {
        if (range.first >= static_cast<std::size_t>(rows))
            break;
        const int last = static_cast<int>(std::min<std::size_t>(range.last, rows - 1));
        items.select(view->model()->index(static_cast<int>(range.first), 0),
                     view->model()->index(last, 0));
    }
    // Keeps the caret line where it is.
    model->select(items, QItemSelectionModel::ClearAndSelect);
}

void ReplaceLine(LinePane* view, int row, std::string_view text) {
    ModelOf(view)->replaceLine(row, text);
    if (QItemSelectionModel* selection = view->selectionModel())
        selection->select(view->model()->index(row, 0), QItemSelectionModel::Deselect);
}

int TopIndex(const LinePane* view) {
    return view->topRow();
}

void SetTopIndex(LinePane* view, int row) {
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return;
    view->setTopRow(std::clamp(row, 0, rows - 1));
}

} // namespace Pane
