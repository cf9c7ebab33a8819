/*
 * Gives two line panes shared change marks: each pane asks changed() for every row it paints, both
 * for the row's background brush and for its row note, and changed() compares the two panes'
 * LineListModel lines at that index. No marks are stored, so each model signal from either pane
 * only triggers a repaint of both viewports.
 */
#include "ChangeMarks.h"

#include <QAbstractItemModel>

#include "LineListModel.h"
#include "LinePane.h"

ChangeMarks::ChangeMarks(LinePane* working, LinePane* comparison, QObject* parent)
    : QObject(parent), working_(working), comparison_(comparison) {
    working_->setRowBackground(
        [this](int row) { return changed(row) ? QBrush(kWorkingTint) : QBrush(); });
    comparison_->setRowBackground(
        [this](int row) { return changed(row) ? QBrush(kComparisonTint) : QBrush(); });
    // A reader is told it in words.
    for (LinePane* pane : {working_, comparison_})
        pane->setRowNote([this](int row) { return changed(row) ? kChangedNote : QString(); });
    // A change of either pane's lines changes the marks of both.
    for (LinePane* pane : {working_, comparison_}) {
        const QAbstractItemModel* model = pane->model();
        connect(model, &QAbstractItemModel::modelReset, this, &ChangeMarks::redraw);
        connect(model, &QAbstractItemModel::dataChanged, this, &ChangeMarks::redraw);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ChangeMarks::redraw);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ChangeMarks::redraw);
    }
}

bool ChangeMarks::changed(int row) const {
    const rowsmith::LineList& working = Pane::ModelOf(working_)->lines();
    const rowsmith::LineList& comparison = Pane::ModelOf(comparison_)->lines();
    const auto at = static_cast<std::size_t>(row);
    // A row past the end of either list counts as changed. With 5 working lines and 3 comparison
    // lines, rows 3 and 4 of the working pane are marked.
    if (at >= working.size() || at >= comparison.size())
        return true;
    const std::string_view a = working[at];
    const std::string_view b = comparison[at];
    // Lines the two lists share are the same bytes: no need to compare them.
    return !(a.data() == b.data() && a.size() == b.size()) && a != b;
}

// Only repaints; changed() is asked again for each row as it is painted.
void ChangeMarks::redraw() {
    working_->viewport()->update();
    comparison_->viewport()->update();
}
