/*
 * Keeps each pass as a step holding line lists from before and after it, in a deque, with applied_
 * counting the steps in effect; steps past it were taken back and can be applied again. A new
 * pass, or a pass that stopped, first drops the taken-back steps; then trim drops the oldest steps
 * while the pieces only they hold exceed the bound. State numbers drawn from nextState_ tag the
 * lines shown and the lines saved, so atSaved compares numbers and never lines. Each change to
 * what undo or redo can do ends in tell, which reports it to the listener.
 */
#include "core/convert/edit_history.h"

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rowsmith {

namespace {

// The pieces the lines shown hold: no step pays for them.
std::unordered_set<const void*> PiecesOf(const LineList& lines) {
    std::unordered_set<const void*> pieces;
    lines.forEachPiece([&](const void* piece, std::uint64_t) { pieces.insert(piece); });
    return pieces;
}

} // namespace

EditHistory::EditHistory(HistoryBound bound, Listener listener)
    : bound_(bound), listener_(std::move(listener)) {}

void EditHistory::clear() {
    steps_.clear();
    applied_ = 0;
    // Opening gets a fresh state number, so no state reached before the clear can equal the saved
    // one.
    shown_ = saved_ = nextState_++;
    tell();
}

void EditHistory::markSaved() {
    saved_ = shown_;
}

void EditHistory::markReplaced() {
    // A fresh number that no step holds: atSaved stays false until undo, redo or markSaved sets
    // shown_ or saved_ again.
    shown_ = nextState_++;
}

void EditHistory::makeRoom(const LineList& lines, std::uint64_t bytes) {
    dropTakenBack();
    // keep is 0: with the coming pass's bytes counted in, every step may go, because the pass will
    // add a step of its own.
    trim(lines, bytes, 0);
    tell();
}

void EditHistory::pass(const LineList& before, const LineList& after) {
    dropTakenBack();
    // `before` is a copy of the lines shown.
    const std::uint64_t afterState = nextState_++;
    // beforeState is the state shown now, so undoing this step returns to it, and atSaved holds
    // again if those lines were the saved ones.
    steps_.push_back({before, after, shown_, afterState});
    shown_ = afterState;
    applied_ = steps_.size();
    // keep is 1, so the step just pushed survives even when it alone exceeds the bound.
    trim(after, 0, 1);
    tell();
}

void EditHistory::failedPass(const LineList& lines) {
    dropTakenBack();
    // With nothing to take back, no step is added, so a stopped pass cannot make undo possible;
    // both states are shown_, so taking the step back leaves atSaved as it was.
    if (applied_ > 0) {
        steps_.push_back({lines, lines, shown_, shown_});
        applied_ = steps_.size();
    }
    tell();
}

const LineList& EditHistory::undo() {
    if (!canUndo())
        throw std::logic_error("nothing to take back");
    --applied_;
    shown_ = steps_[applied_].beforeState;
    tell();
    return steps_[applied_].before;
}

const LineList& EditHistory::redo() {
    if (!canRedo())
        throw std::logic_error("nothing to apply again");
    ++applied_;
    shown_ = steps_[applied_ - 1].afterState;
    tell();
    return steps_[applied_ - 1].after;
}

const LineList& EditHistory::current() const {
    // With no step applied, the lines are those before the oldest step; steps_ must not be empty
    // (ownBytes tests this first).
    return applied_ > 0 ? steps_[applied_ - 1].after : steps_.front().before;
}

std::uint64_t EditHistory::ownBytes() const {
    if (steps_.empty())
        return 0;
    // Seeding the set with the pieces shown leaves them uncounted; insert().second is true only
    // the first time, so shared pieces count once.
    std::unordered_set<const void*> counted = PiecesOf(current());
    std::uint64_t bytes = 0;
    const auto count = [&](const void* piece, std::uint64_t size) {
        if (counted.insert(piece).second)
            bytes += size;
    };
    for (const Step& step : steps_) {
        step.before.forEachPiece(count);
        step.after.forEachPiece(count);
    }
    return bytes;
}

void EditHistory::trim(const LineList& lines, std::uint64_t extra, std::size_t keep) {
    if (steps_.size() <= keep)
        return;
    // Each piece the steps hold beyond the lines shown, with its size and the
    // number of lists that hold it: dropping the oldest step gives back the
    // pieces that no later one holds.
    const std::unordered_set<const void*> shown = PiecesOf(lines);
    struct Held {
        std::uint64_t bytes;
        std::size_t lists;
    };
    // lists counts how many step lists hold a piece; total adds each piece's size only when it
    // first appears.
    std::unordered_map<const void*, Held> held;
    std::uint64_t total = 0;
    const auto hold = [&](const LineList& lines) {
        lines.forEachPiece([&](const void* piece, std::uint64_t size) {
            if (shown.contains(piece))
                return;
            auto [at, fresh] = held.try_emplace(piece, Held{size, 0});
            ++at->second.lists;
            if (fresh)
                total += size;
        });
    };
    for (const Step& step : steps_) {
        hold(step.before);
        hold(step.after);
    }
    const std::uint64_t limit = bound_.of(lines);
    const auto release = [&](const LineList& lines) {
        lines.forEachPiece([&](const void* piece, std::uint64_t) {
            const auto at = held.find(piece);
            if (at != held.end() && --at->second.lists == 0) {
                total -= at->second.bytes;
                held.erase(at);
            }
        });
    };
    // Example: a floor of 1 GiB and a 300 MiB file give a limit of 1 GiB, since twice 300 MiB is
    // only 600 MiB. Steps then go from the front until total plus extra fits. applied_ drops with
    // each one, which stays correct because dropTakenBack ran first and left every step applied.
    while (total + extra > limit && steps_.size() > keep) {
        release(steps_.front().before);
        release(steps_.front().after);
        steps_.pop_front();
        --applied_;
    }
}

void EditHistory::dropTakenBack() {
    // Steps past applied_ were taken back; a new pass makes them unreachable.
    steps_.resize(applied_);
}

void EditHistory::tell() const {
    if (listener_)
        listener_(canUndo(), canRedo());
}

} // namespace rowsmith
