// What assistive technology sees of a LinePane: a list named as the pane is
// (its accessible name), whose children are its rows, each with its shown
// text, its selected and focused states and, as description, the pane's note
// on it ("変換で変更" on a line a pass changed). As a stock list view does, the
// pane also offers the table interface, one column wide, through which a
// reader learns how many rows are selected and which. A row's interface is
// made only when it is asked for, and only a bounded number are kept, so a
// pane of ten million lines is never walked whole: the selection is counted
// from its ranges, and the selected rows and cells handed out are the first
// kListedSelection of them.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>

class LinePane;

// Makes the accessibility of every LinePane come from PaneAccessible (once
// per program; later calls do nothing).
void InstallPaneAccessibility();

class PaneAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Selected rows (and cells) listed at most by selectedRows() and
    // selectedCells(); the counts are always whole.
    static constexpr int kListedSelection = 256;

    explicit PaneAccessible(LinePane* pane);
    ~PaneAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    void* interface_cast(QAccessible::InterfaceType type) override;

    // The table interface: one column, a row per line.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    LinePane* pane() const;

    // Row interfaces kept at most; past this they are made afresh.
    static constexpr int kKeptRows = 4096;
    // How many row interfaces are kept now.
    int keptRows() const { return static_cast<int>(rows_.size()); }

private:
    // Selects or unselects line `row`; false when there is no such line.
    bool changeRow(int row, QItemSelectionModel::SelectionFlags how);
    // Forgets every row interface made so far (the lines changed).
    void forgetRows() const;

    mutable QHash<int, QAccessible::Id> rows_;
};
