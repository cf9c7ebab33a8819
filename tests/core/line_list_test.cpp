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

// A line of 16 MiB or more does not fit the length field of its index entry.
TEST(LineList, LinesLongerThanTheLengthField) {
    const std::size_t field = (std::size_t{1} << 24) - 1;
    for (const std::size_t length : {field - 1, field, field + 1, 3 * field}) {
        SCOPED_TRACE(length);
        const std::string long1(length, 'x');
        LineList list{"a", long1, "b"};
        EXPECT_EQ(list[1].size(), length);
        EXPECT_EQ(list[2], "b");
        EXPECT_EQ(list.fileSize(), length + 8);
        LineList copy = list;
        copy.replace(0, std::string(length, 'y'));
        copy.replace(1, "short");
        EXPECT_EQ(copy[0], std::string(length, 'y'));
        EXPECT_EQ(copy[1], "short");
        EXPECT_EQ(copy.fileSize(), length + 12);
        EXPECT_EQ(list[1], long1);
        EXPECT_EQ(list.fileImage().value(), "a\r\n" + long1 + "\r\nb\r\n");
    }
}

// A changed copy of a list of more lines than one index block holds: the
// original keeps every line, in either order of change, and a copy that
// gained lines is no file image any more.
TEST(LineList, ChangedCopiesAcrossIndexBlocks) {
    const std::size_t count = 600'000; // a little over two blocks of 256 Ki
    LineList original;
    for (std::size_t i = 0; i < count; ++i)
        original.append(std::to_string(i));
    const std::string image(original.fileImage().value());

    LineList copy = original;
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{262'143}, std::size_t{262'144}, count - 1})
        copy.replace(i, "changed " + std::to_string(i));
    copy.replace(5, "9"); // same length: the original's bytes must stay
    copy.append("more");
    original.replace(7, "seven");

    EXPECT_EQ(copy.size(), count + 1);
    EXPECT_EQ(copy[262'144], "changed 262144");
    EXPECT_EQ(copy[262'145], "262145");
    EXPECT_EQ(copy[5], "9");
    EXPECT_EQ(copy[7], "7");
    EXPECT_EQ(copy[count], "more");
    EXPECT_FALSE(copy.fileImage().has_value());
    EXPECT_EQ(original.size(), count);
    EXPECT_EQ(original[5], "5");
    EXPECT_EQ(original[7], "seven");
    EXPECT_EQ(original[262'144], "262144");
    EXPECT_EQ(original.fileSize(), image.size() + 4);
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
