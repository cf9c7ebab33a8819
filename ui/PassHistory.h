// The history behind "変換取り消し(&U)" and "変換やり直し(&R)": undo takes
// back the passes one after another, back to the lines as opened, and redo
// applies again what undo took back, until the next pass. Each item is
// enabled only while it can act. Either sets Modified when it leaves lines
// other than those last opened or saved, and leaves it as it is otherwise
// (after a pass, undone back to the lines as opened, it stays set).
#pragma once

#include <QObject>

#include "core/convert/edit_history.h"

class LinePane;
class QAction;

class PassHistory : public QObject {
    Q_OBJECT

public:
    // Steps of the passes over the lines of `working`; `undo` and `redo` are
    // enabled as the history allows, from now on.
    PassHistory(QAction* undo, QAction* redo, LinePane* working, QObject* parent,
                rowsmith::HistoryBound bound = {});

    // What a pass records its step in.
    rowsmith::EditHistory* history() { return &history_; }
    // The working pane becomes the lines before the last pass applied, or
    // those after the pass taken back last; `modified` is set when they are
    // not the lines last opened or saved.
    void undo(bool& modified);
    void redo(bool& modified);
    // A file was opened: nothing to take back or apply again.
    void clear() { history_.clear(); }
    // The working lines were saved.
    void saved() { history_.markSaved(); }
    // The working lines were replaced by the comparison lines.
    void replaced() { history_.markReplaced(); }
    // The bound from the next pass on.
    void setBound(rowsmith::HistoryBound bound) { history_.setBound(bound); }

private:
    LinePane* working_;
    rowsmith::EditHistory history_;
};
