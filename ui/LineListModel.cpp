#include "LineListModel.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>

LineListModel::LineListModel(QObject* parent)
    : QAbstractListModel(parent),
      codec_(std::make_unique<rowsmith::Codec>(rowsmith::IconvName(rowsmith::Encoding::ShiftJis))) {
}

void LineListModel::setEncoding(rowsmith::Encoding encoding) {
    codec_ =
        std::make_unique<rowsmith::Codec>(rowsmith::IconvName(rowsmith::HeldEncoding(encoding)));
    if (!lines_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const std::string text = codec_->toUtf8(lines_[static_cast<std::size_t>(index.row())]);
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

// The first line of a closed pane, which cannot scroll.
constexpr char kClosedTop[] = "rowsmithClosedTop";

bool IsClosed(const QListView* view) {
    return view->viewport()->width() <= 0 || view->viewport()->height() <= 0;
}

// Watches the pane's line area: on closing it notes the first line, on
// opening it scrolls back to it.
class TopKeeper : public QObject {
public:
    explicit TopKeeper(QListView* view) : QObject(view), view_(view) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Resize)
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        const bool wasClosed = resize->oldSize().isEmpty();
        const bool closed = resize->size().isEmpty();
        if (closed && !wasClosed) {
            // The view has not laid itself out for the new size yet.
            view_->setProperty(kClosedTop, view_->verticalScrollBar()->value());
        } else if (wasClosed && !closed) {
            const int top = view_->property(kClosedTop).toInt();
            view_->setProperty(kClosedTop, QVariant());
            // After the view has laid out its lines for the new size.
            QMetaObject::invokeMethod(
                view_, [view = view_, top] { SetTopIndex(view, top); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QListView* view_;
};
} // namespace

void Assign(QListView* view, const rowsmith::LineList& lines) {
    view->setUpdatesEnabled(false);
    if (view->selectionModel())
        view->selectionModel()->clear();
    ModelOf(view)->setLines(lines);
    view->scrollToTop();
    view->setProperty(kClosedTop, QVariant());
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

void ReplaceLine(QListView* view, int row, std::string_view text) {
    ModelOf(view)->replaceLine(row, text);
    if (QItemSelectionModel* selection = view->selectionModel())
        selection->select(view->model()->index(row, 0), QItemSelectionModel::Deselect);
}

int TopIndex(const QListView* view) {
    if (IsClosed(view))
        return view->property(kClosedTop).toInt();
    return view->verticalScrollBar()->value();
}

void SetTopIndex(QListView* view, int row) {
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return;
    const int clamped = std::clamp(row, 0, rows - 1);
    if (IsClosed(view))
        view->setProperty(kClosedTop, clamped);
    else
        view->verticalScrollBar()->setValue(clamped);
}

void KeepTopWhileClosed(QListView* view) {
    // The scroll bar counts lines, so its value is the first line shown.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->viewport()->installEventFilter(new TopKeeper(view));
}

} // namespace Pane
