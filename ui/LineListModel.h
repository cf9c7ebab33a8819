// A pane's lines as a Qt list model: one row per line of a rowsmith::LineList,
// shown decoded from the encoding the lines are held in (bytes that do not
// decode show as U+FFFD); the bytes themselves are never changed by showing them.
#pragma once

#include <QAbstractListModel>
#include <QItemSelection>

#include <memory>
#include <string_view>

#include "core/codec.h"
#include "core/encoding.h"
#include "core/line_list.h"
#include "core/line_selection.h"

class QListView;

class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LineListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const rowsmith::LineList& lines() const { return lines_; }
    // The model's lines become `lines` (a cheap shared copy); views reset.
    void setLines(const rowsmith::LineList& lines);
    // The model's lines become `lines`, which has as many lines as before
    // (the result of a conversion pass): views keep their selection, caret
    // line and scroll position. With another line count it is setLines().
    void updateLines(const rowsmith::LineList& lines);
    // Line `row` becomes `text`.
    void replaceLine(int row, std::string_view text);
    // The lines are shown as text held in `encoding` (Shift-JIS at first).
    void setEncoding(rowsmith::Encoding encoding);

private:
    rowsmith::LineList lines_;
    std::unique_ptr<rowsmith::Codec> codec_;
};

// The operations the commands do on a pane (a QListView over a LineListModel).
namespace Pane {
// The pane becomes a copy of `lines`: shown from its first line, nothing
// selected, redrawn once.
void Assign(QListView* view, const rowsmith::LineList& lines);
// The pane's selection as line ranges, and setting it (exactly `selection`).
rowsmith::LineSelection Selection(const QListView* view);
void Select(QListView* view, const rowsmith::LineSelection& selection);
// Line `row` becomes `text`: the new line is not selected, every other line
// keeps its selection, and the caret line stays where it is.
void ReplaceLine(QListView* view, int row, std::string_view text);
// Index of the first line shown, and scrolling so that `row` is shown first.
// A pane that the splitter has closed to no width still has a first line: it
// keeps it while closed and shows it first when opened again.
int TopIndex(const QListView* view);
void SetTopIndex(QListView* view, int row);
// Makes the pane keep its first line while it is closed; once, when set up.
void KeepTopWhileClosed(QListView* view);
} // namespace Pane
