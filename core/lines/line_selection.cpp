#include "core/lines/line_selection.h"

#include <algorithm>
#include <cstdint>

namespace rowsmith {

LineSelection::LineSelection(std::initializer_list<std::size_t> lines) {
    for (std::size_t line : lines)
        add(line);
}

namespace {

// Does the range end with a gap before `line`? (Written so that nothing wraps
// at the largest index.)
bool EndsBefore(const LineSelection::Range& r, std::size_t line) {
    return r.last < line && line - r.last > 1;
}

} // namespace

void LineSelection::add(std::size_t first, std::size_t last) {
    if (last < first)
        std::swap(first, last);
    // Fast path: ranges arriving in ascending order.
    if (ranges_.empty() || EndsBefore(ranges_.back(), first)) {
        ranges_.push_back({first, last});
        return;
    }
    // Merge with every range it overlaps or touches.
    auto lo = std::lower_bound(ranges_.begin(), ranges_.end(), first, EndsBefore);
    auto hi = lo;
    while (hi != ranges_.end() && !EndsBefore({last, last}, hi->first)) {
        first = std::min(first, hi->first);
        last = std::max(last, hi->last);
        ++hi;
    }
    lo = ranges_.erase(lo, hi);
    ranges_.insert(lo, {first, last});
}

bool LineSelection::contains(std::size_t line) const {
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), line,
                               [](const Range& r, std::size_t v) { return r.last < v; });
    return it != ranges_.end() && it->first <= line;
}

std::size_t LineSelection::count() const {
    // Saturates: every index selected is one more than the largest count.
    std::size_t n = 0;
    for (const Range& r : ranges_) {
        const std::size_t span = r.last - r.first;
        if (span >= SIZE_MAX - n)
            return SIZE_MAX;
        n += span + 1;
    }
    return n;
}

std::vector<std::size_t> LineSelection::toVector() const {
    std::vector<std::size_t> out;
    for (const Range& r : ranges_)
        for (std::size_t i = r.first; i <= r.last; ++i)
            out.push_back(i);
    return out;
}

} // namespace rowsmith
