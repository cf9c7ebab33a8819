// A pane of lines: a list view over a LineListModel whose rows all have one
// fixed height, so that where a row lies is arithmetic and nothing is ever
// laid out per line. Opening, assigning or refreshing ten million lines costs
// the same as ten; only the rows on screen are painted, each from a bounded
// prefix of its line.
//
// The vertical scroll bar counts lines: its value is the first line shown,
// also while the pane is closed to no width by a splitter.
//
// The pane scrolls sideways as far as the widest row it has shown since its
// lines were last set: rows are measured as they come on screen, never all of
// them. The horizontal scroll bar shows once such a row is wider than the
// pane; Left and Right (which also keep their caret-key rule) and Shift with
// the wheel scroll it. A line too long for a row to decode whole is measured
// and placed by the width its first bytes take per byte, and a row shows the
// part of it the scroll has reached: any line can be read to its end.
#pragma once

#include <QAbstractItemView>
#include <QBrush>

#include <functional>
#include <string_view>

#include "core/lines/line_list.h"
#include "core/lines/line_selection.h"

class LineListModel;

class LinePane : public QAbstractItemView {
    Q_OBJECT
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)

public:
    explicit LinePane(QWidget* parent = nullptr);

    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int height);

    // The background of a row, painted under its text; none by default.
    using RowBackground = std::function<QBrush(int row)>;
    void setRowBackground(RowBackground background);
    // The background row `row` is painted on (no brush: the pane's own).
    QBrush rowBackground(int row) const { return rowBackground_ ? rowBackground_(row) : QBrush(); }

    // What a screen reader is told of a row besides its text (its
    // description); nothing by default.
    using RowNote = std::function<QString(int row)>;
    void setRowNote(RowNote note) { rowNote_ = std::move(note); }
    QString rowNote(int row) const { return rowNote_ ? rowNote_(row) : QString(); }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    // The first line shown, and scrolling so that `row` is shown first (as
    // far as the lines below it fill the pane).
    int topRow() const;
    void setTopRow(int row);

    // Puts the selected lines, or with none selected the caret line, on the
    // clipboard: whole, decoded as shown, one per line in their order (what
    // Ctrl+C does).
    void copyLines();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Focus coming in lands on a row: the caret line, or the first line shown
    // when there is none (also for a click on no row). Assistive technology
    // is told of that row after the window has announced the pane itself.
    void focusInEvent(QFocusEvent* event) override;
    // Tell assistive technology which row has the caret and that the
    // selection changed: one event however many rows the change covers.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int rows() const;
    // The scroll bar's range for the line count and the height.
    void updateScrollRange();
    // Lines that fit whole in the line area (at least one).
    int pageRows() const;
    // The line at height `y` of the line area, counted on past either end.
    int rowAt(int y) const;
    // Rows first..last (clamped to the lines there are) as one area of the viewport.
    QRect rowsRect(int first, int last) const;

    // Widens the rows' extent to the widest row now on screen, and the
    // horizontal scroll bar's range with it.
    void measureRowsOnScreen();
    // Forgets the widths measured and measures the rows on screen.
    void remeasureRows();
    void updateHorizontalRange();
    // A row's width in pixels, from its shown text or, for a line longer than
    // a row decodes at once, from its first and last bytes.
    int rowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Width in pixels per byte of a long line, from its first bytes.
    double pixelsPerByte(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Paints the part of the long line of `index` that the sideways scroll
    // has reached.
    void paintLongRow(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index);

    // Sends assistive technology the caret row's focus, if the pane has focus.
    void announceCaretRow();

    int rowHeight_ = 12;
    // The widest row measured since the lines were last set, in pixels.
    int widest_ = 0;
    RowBackground rowBackground_;
    RowNote rowNote_;
};

// The operations the commands do on a pane.
namespace Pane {
// The pane becomes a copy of `lines`: shown from its first line, nothing
// selected, redrawn once.
void Assign(LinePane* view, const rowsmith::LineList& lines);
// The pane's selection as line ranges, and setting it (exactly `selection`).
rowsmith::LineSelection Selection(const LinePane* view);
void Select(LinePane* view, const rowsmith::LineSelection& selection);
// Line `row` becomes `text`: the new line is not selected, every other line
// keeps its selection, and the caret line stays where it is.
void ReplaceLine(LinePane* view, int row, std::string_view text);
// Index of the first line shown, and scrolling so that `row` is shown first.
// A pane that the splitter has closed to no width still has a first line: it
// keeps it while closed and shows it first when opened again.
int TopIndex(const LinePane* view);
void SetTopIndex(LinePane* view, int row);
// The pane's model.
LineListModel* ModelOf(const LinePane* view);
} // namespace Pane
