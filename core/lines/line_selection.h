// A set of line indices, kept as sorted, disjoint, non-touching ranges so that
// "all of ten million lines" costs one entry.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace rowsmith {

class LineSelection {
public:
    struct Range {
        std::size_t first; // inclusive
        std::size_t last;  // inclusive
        friend bool operator==(const Range&, const Range&) = default;
    };

    LineSelection() = default;
    LineSelection(std::initializer_list<std::size_t> lines);

    // Adds first..last (inclusive); ranges may come in any order and overlap.
    void add(std::size_t first, std::size_t last);
    void add(std::size_t line) { add(line, line); }
    void clear() { ranges_.clear(); }

    bool contains(std::size_t line) const;
    bool empty() const { return ranges_.empty(); }
    std::size_t count() const;
    const std::vector<Range>& ranges() const { return ranges_; }
    std::vector<std::size_t> toVector() const;

    friend bool operator==(const LineSelection&, const LineSelection&) = default;

private:
    std::vector<Range> ranges_;
};

} // namespace rowsmith
