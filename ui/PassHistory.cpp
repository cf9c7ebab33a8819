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

void PassHistory::undo() {
    if (history_.canUndo())
        Pane::Assign(working_, history_.undo());
}

void PassHistory::redo() {
    if (history_.canRedo())
        Pane::Assign(working_, history_.redo());
}
