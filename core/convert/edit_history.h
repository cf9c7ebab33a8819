// The passes made since a file was opened, to take back one after another,
// back to the lines as they were opened, and to apply again after that until
// the next pass.
//
// Each step holds the lines before its pass and after it as copies of line
// lists, which share what did not change: a step costs what its pass rewrote
// (its new bytes and the index blocks of the lines changed), whatever the size
// of the file. The steps are kept while the bytes that they alone hold stay
// within a bound; past it the oldest go first, but the last pass always stays,
// so that it can always be taken back.
//
// The history also knows which of the lines it can give are those last opened
// or saved, so that undo and redo can tell whether they leave the file's lines
// behind: each state of the lines (as opened, after each pass, or copied in
// from elsewhere) has a number of its own, and a state reached again has the
// same one. No lines are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "core/lines/line_list.h"

namespace rowsmith {

// The most bytes the steps may hold beyond the lines shown: the larger of
// `floor` and `perFileSize` times the bytes of those lines as a file.
struct HistoryBound {
    std::uint64_t floor = std::uint64_t{1} << 30; // 1 GiB
    std::uint64_t perFileSize = 2;

    std::uint64_t of(const LineList& lines) const {
        const std::uint64_t scaled = perFileSize * lines.fileSize();
        return scaled > floor ? scaled : floor;
    }
};

class EditHistory {
public:
    // Told whenever what undo() and redo() can do changes.
    using Listener = std::function<void(bool canUndo, bool canRedo)>;

    explicit EditHistory(HistoryBound bound = {}, Listener listener = {});

    // Nothing to take back or apply again (a file was opened): the lines shown
    // are those last opened.
    void clear();
    // A pass over `lines` is about to write about `bytes` of new lines and
    // index: the steps taken back go, and the oldest steps while the bytes
    // they alone hold and these together exceed the bound, all of them if
    // need be. Memory is thus given back before the pass takes more, and the
    // steps, the lines shown and the pass's new lines stay within the bound
    // beyond what a pass takes without a history.
    void makeRoom(const LineList& lines, std::uint64_t bytes);
    // A pass turned `before` into `after`: the steps taken back are gone,
    // and this one is the last; the oldest steps go while the bound is
    // exceeded, all but this one if need be.
    void pass(const LineList& before, const LineList& after);
    // A pass stopped after it took its snapshot of `lines`, which stay as
    // they were: the steps taken back are gone, and the pass is a step that
    // changes nothing. Taken back, it gives the lines as they are; that can be
    // done only when an earlier step could be taken back, so a pass that stops
    // leaves undo as it found it.
    void failedPass(const LineList& lines);

    bool canUndo() const { return applied_ > 0; }
    bool canRedo() const { return applied_ < steps_.size(); }
    // Takes back the last step applied: the lines before its pass. Only when
    // canUndo().
    const LineList& undo();
    // Applies again the step taken back last: the lines after its pass. Only
    // when canRedo().
    const LineList& redo();

    // The lines shown were just saved.
    void markSaved();
    // The lines shown were replaced by others than the steps give (the
    // comparison lines copied over them): until the next pass, undo or redo
    // they are a state of their own. A pass over them takes them as its
    // lines before.
    void markReplaced();
    // Whether the lines shown are those last opened or saved: the same state
    // reached again, by undo and redo or through passes that stopped, with no
    // other lines between. Lines that came out equal another way (a pass that
    // changed nothing, undone lines copied back from the comparison pane)
    // count as others.
    bool atSaved() const { return shown_ == saved_; }

    // Steps kept, and how many of them are applied (the others were taken back).
    std::size_t steps() const { return steps_.size(); }
    std::size_t applied() const { return applied_; }
    // The bytes the kept steps hold beyond the lines of the step reached (the
    // lines shown after a pass, an undo or a redo), each piece shared between
    // steps counted once.
    std::uint64_t ownBytes() const;
    const HistoryBound& bound() const { return bound_; }
    // The bound from the next pass on.
    void setBound(HistoryBound bound) { bound_ = bound; }

private:
    struct Step {
        LineList before;
        LineList after;
        // The states of `before` and `after` (equal for a pass that stopped).
        std::uint64_t beforeState;
        std::uint64_t afterState;
    };

    // The lines the steps have reached.
    const LineList& current() const;
    // Drops the oldest steps, keeping at least `keep`, while the bytes they
    // hold beyond the pieces of `shown`, with `extra`, exceed the bound.
    void trim(const LineList& shown, std::uint64_t extra, std::size_t keep);
    void dropTakenBack();
    void tell() const;

    HistoryBound bound_;
    Listener listener_;
    std::deque<Step> steps_;
    std::size_t applied_ = 0;
    // The state of the lines shown, of those last opened or saved, and the
    // number of the next new state.
    std::uint64_t shown_ = 0;
    std::uint64_t saved_ = 0;
    std::uint64_t nextState_ = 1;
};

} // namespace rowsmith
