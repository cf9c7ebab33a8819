/*
 * Connects the undo and redo actions to an edit history and writes each step it returns into the
 * working pane.
 */
#include "PassHistory.h"

#include <QAction>

#include "LinePane.h"

PassHistory::PassHistory(QAction* undo, QAction* redo, LinePane* working, QObject* parent,
                         rowsmith::HistoryBound bound)
    : QObject(parent), working_(working), history_(bound, [undo, redo](bool canUndo, bool canRedo) {
          undo->setEnabled(canUndo);
          redo->setEnabled(canRedo);
      }) {
    history_.clear();
}

void PassHistory::undo(bool& modified) {
    if (!history_.canUndo())
        return;
    Pane::Assign(working_, history_.undo());
    // Modified is only ever set here, never cleared, so undoing back to the saved lines leaves it
    // set.
    modified = modified || !history_.atSaved();
}

void PassHistory::redo(bool& modified) {
    if (!history_.canRedo())
        return;
    Pane::Assign(working_, history_.redo());
    modified = modified || !history_.atSaved();
}
