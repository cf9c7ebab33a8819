#include <gtest/gtest.h>

#include "core/line_list.h"
#include "core/line_selection.h"
#include "test_util.h"

using namespace rowsmith;

TEST(LineList, CopiesAreIndependentValues) {
    LineList a{"one", "two"};
    LineList b = a;
    b.replace(0, "uno");
    b.append("three");
    EXPECT_EQ(a.toVector(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(b.toVector(), (std::vector<std::string>{"uno", "two", "three"}));
    LineList c = std::move(b);
    EXPECT_TRUE(b.empty()); // NOLINT: a moved-from list is empty and usable
    b.append("again");
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(c.size(), 3u);
}

TEST(LineList, FileImageFollowsReplacements) {
    LineList list{"a", "", "bc"};
    EXPECT_EQ(list.fileImage().value(), "a\r\n\r\nbc\r\n");
    list.replace(2, "xy"); // same length: in place
    EXPECT_EQ(list.fileImage().value(), "a\r\n\r\nxy\r\n");
    list.replace(0, "longer");
    EXPECT_FALSE(list.fileImage().has_value());
    EXPECT_EQ(list.fileSize(), 14u);
    EXPECT_EQ(list.toVector(), (std::vector<std::string>{"longer", "", "xy"}));
}

TEST(LineList, ReplaceWithItsOwnLine) {
    LineList list{"first", "second line"};
    for (int i = 0; i < 100; ++i)
        list.replace(0, list[1]);
    EXPECT_EQ(list[0], "second line");
}

TEST(LineSelection, MergesRangesInAnyOrder) {
    LineSelection s;
    s.add(10, 12);
    s.add(2);
    s.add(5, 6);
    s.add(7);      // touches 5-6
    s.add(11, 20); // overlaps 10-12
    s.add(3);      // touches 2
    using R = LineSelection::Range;
    EXPECT_EQ(s.ranges(), (std::vector<R>{{2, 3}, {5, 7}, {10, 20}}));
    EXPECT_EQ(s.count(), 16u);
    EXPECT_TRUE(s.contains(7));
    EXPECT_FALSE(s.contains(8));
    EXPECT_FALSE(s.contains(21));
    s.add(0, 100);
    EXPECT_EQ(s.ranges(), (std::vector<R>{{0, 100}}));
}
