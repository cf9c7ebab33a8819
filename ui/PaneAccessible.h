// What assistive technology sees of a LinePane: a list whose children are its
// rows, each with its shown text and its selected and focused states, as a
// stock list view offers them. A row's interface is made only when it is
// asked for, and only a bounded number are kept, so a pane of ten million
// lines is never walked whole.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class LinePane;

// Makes the accessibility of every LinePane come from PaneAccessible (once
// per program; later calls do nothing).
void InstallPaneAccessibility();

class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(LinePane* pane);
    ~PaneAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    LinePane* pane() const;

    // Row interfaces kept at most; past this they are made afresh.
    static constexpr int kKeptRows = 4096;
    // How many row interfaces are kept now.
    int keptRows() const { return static_cast<int>(rows_.size()); }

private:
    // Forgets every row interface made so far (the lines changed).
    void forgetRows() const;

    mutable QHash<int, QAccessible::Id> rows_;
};
