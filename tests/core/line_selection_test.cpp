/*
 * Checks that LineSelection merges inclusive ranges reaching SIZE_MAX without wrapping around.
 * Ranges that overlap or touch join into one, while ranges separated by a gap stay apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/lines/line_selection.h"

using namespace rowsmith;

// Ranges up to the largest index merge like any others: nothing wraps.
TEST(LineSelection, RangesAtTheLargestIndex) {
    using R = LineSelection::Range;
    constexpr std::size_t kMax = SIZE_MAX;
    struct Case {
        std::vector<R> added;
        std::vector<R> ranges;
        std::size_t count;
    };
    // The ranges {kMax-1,kMax} and {kMax-3,kMax-2} touch, so they merge into {kMax-3,kMax} with
    // count 4. By contrast, kMax and kMax-2 leave kMax-1 between them and stay separate.
    const Case cases[] = {
        {{{0, kMax}, {5, 5}}, {{0, kMax}}, kMax},
        {{{5, 5}, {0, kMax}}, {{0, kMax}}, kMax},
        {{{kMax, kMax}, {0, 0}}, {{0, 0}, {kMax, kMax}}, 2},
        {{{kMax - 1, kMax}, {kMax - 3, kMax - 2}}, {{kMax - 3, kMax}}, 4},
        {{{kMax, kMax}, {kMax - 2, kMax - 2}}, {{kMax - 2, kMax - 2}, {kMax, kMax}}, 2},
    };
    for (const Case& c : cases) {
        LineSelection s;
        for (const R& r : c.added)
            s.add(r.first, r.last);
        EXPECT_EQ(s.ranges(), c.ranges);
        EXPECT_EQ(s.count(), c.count);
        // contains(kMax) must hold exactly when the last range ends at kMax.
        EXPECT_TRUE(s.contains(kMax) == (s.ranges().back().last == kMax));
    }
}
