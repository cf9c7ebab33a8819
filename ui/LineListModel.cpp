#include "LineListModel.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>

LineListModel::LineListModel(QObject* parent) : QAbstractListModel(parent) {}

int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const std::string text = codec_.toUtf8(lines_[static_cast<std::size_t>(index.row())]);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void LineListModel::setLines(const rowsmith::LineList& lines) {
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

void LineListModel::updateLines(const rowsmith::LineList& lines) {
    if (lines.size() != lines_.size()) {
        setLines(lines);
        return;
    }
    lines_ = lines;
    if (!lines_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

void LineListModel::replaceLine(int row, std::string_view text) {
    lines_.replace(static_cast<std::size_t>(row), text);
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

namespace Pane {

namespace {
LineListModel* ModelOf(const QListView* view) {
    return qobject_cast<LineListModel*>(view->model());
}
} // namespace

void Assign(QListView* view, const rowsmith::LineList& lines) {
    view->setUpdatesEnabled(false);
    if (view->selectionModel())
        view->selectionModel()->clear();
    ModelOf(view)->setLines(lines);
    view->scrollToTop();
    view->setUpdatesEnabled(true);
}

rowsmith::LineSelection Selection(const QListView* view) {
    rowsmith::LineSelection result;
    if (!view->selectionModel())
        return result;
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        result.add(static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom()));
    return result;
}

void Select(QListView* view, const rowsmith::LineSelection& selection) {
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

int TopIndex(const QListView* view) {
    const QModelIndex top = view->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void SetTopIndex(QListView* view, int row) {
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return;
    const int clamped = std::clamp(row, 0, rows - 1);
    view->scrollTo(view->model()->index(clamped, 0), QAbstractItemView::PositionAtTop);
}

} // namespace Pane
