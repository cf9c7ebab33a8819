#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/convert/conversion.h"
#include "core/lines/line_list.h"
#include "core/lines/line_selection.h"
#include "test_util.h"

using namespace rowsmith;

// Every test here checks the list's bookkeeping (LineList::checkInvariants)
// after each step that changes a list.

TEST(LineList, CopiesAreIndependentValues) {
    LineList a{"one", "two"};
    EXPECT_NO_THROW(a.checkInvariants());
    LineList b = a;
    b.replace(0, "uno");
    EXPECT_NO_THROW(b.checkInvariants());
    b.append("three");
    EXPECT_NO_THROW(b.checkInvariants());
    EXPECT_NO_THROW(a.checkInvariants());
    EXPECT_EQ(a.toVector(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(b.toVector(), (std::vector<std::string>{"uno", "two", "three"}));
    LineList c = std::move(b);
    EXPECT_TRUE(b.empty()); // NOLINT: a moved-from list is empty and usable
    EXPECT_NO_THROW(b.checkInvariants());
    b.append("again");
    EXPECT_NO_THROW(b.checkInvariants());
    EXPECT_NO_THROW(c.checkInvariants());
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(c.size(), 3u);
}

TEST(LineList, FileImageFollowsReplacements) {
    LineList list{"a", "", "bc"};
    EXPECT_NO_THROW(list.checkInvariants());
    EXPECT_EQ(list.fileImage().value(), "a\r\n\r\nbc\r\n");
    list.replace(2, "xy"); // same length: in place
    EXPECT_NO_THROW(list.checkInvariants());
    EXPECT_EQ(list.fileImage().value(), "a\r\n\r\nxy\r\n");
    list.replace(0, "longer");
    EXPECT_NO_THROW(list.checkInvariants());
    EXPECT_FALSE(list.fileImage().has_value());
    EXPECT_EQ(list.fileSize(), 14u);
    EXPECT_EQ(list.toVector(), (std::vector<std::string>{"longer", "", "xy"}));
}

TEST(LineList, ReplaceWithItsOwnLine) {
    LineList list{"first", "second line"};
    for (int i = 0; i < 100; ++i) {
        list.replace(0, list[1]);
        ASSERT_NO_THROW(list.checkInvariants()) << i;
    }
    EXPECT_EQ(list[0], "second line");
}

// A line of 16 MiB or more does not fit the length field of its index entry.
TEST(LineList, LinesLongerThanTheLengthField) {
    const std::size_t field = (std::size_t{1} << 24) - 1;
    for (const std::size_t length : {field - 1, field, field + 1, 3 * field}) {
        SCOPED_TRACE(length);
        const std::string long1(length, 'x');
        LineList list{"a", long1, "b"};
        EXPECT_NO_THROW(list.checkInvariants());
        EXPECT_EQ(list[1].size(), length);
        EXPECT_EQ(list[2], "b");
        EXPECT_EQ(list.fileSize(), length + 8);
        LineList copy = list;
        copy.replace(0, std::string(length, 'y'));
        EXPECT_NO_THROW(copy.checkInvariants());
        copy.replace(1, "short");
        EXPECT_NO_THROW(copy.checkInvariants());
        EXPECT_NO_THROW(list.checkInvariants());
        EXPECT_EQ(copy[0], std::string(length, 'y'));
        EXPECT_EQ(copy[1], "short");
        EXPECT_EQ(copy.fileSize(), length + 12);
        EXPECT_EQ(list[1], long1);
        EXPECT_EQ(list.fileImage().value(), "a\r\n" + long1 + "\r\nb\r\n");
    }
}

// Runs of lines: as many as lie one right after another with their CR LF,
// none past the lines asked for or a line that ended otherwise when asked.
TEST(LineList, RunsOfLinesThatFollowEachOther) {
    LineList list{"a", "bb", "c", "dd", "e"};
    list.setLineEnd(4, LineEnd::Lf);
    const LineList packed = list;
    list.replace(2, "CCC");
    // Appended to a copy, a line goes to a segment of its own, whose first
    // position follows the last line of the other.
    LineList grown = packed;
    grown.append("f");
    const struct {
        const LineList* list;
        std::size_t first;
        std::size_t most;
        bool crLfEndsOnly;
        std::string_view run;
        std::size_t count;
    } cases[] = {
        {&packed, 0, 5, false, "a\r\nbb\r\nc\r\ndd\r\ne\r\n", 5},
        {&packed, 0, 5, true, "a\r\nbb\r\nc\r\ndd\r\n", 4},
        {&packed, 4, 1, true, "", 0},
        {&packed, 1, 2, false, "bb\r\nc\r\n", 2},
        {&packed, 3, 9, false, "dd\r\ne\r\n", 2},
        {&packed, 5, 1, false, "", 0},
        {&list, 0, 5, false, "a\r\nbb\r\n", 2},
        {&list, 2, 3, false, "CCC\r\n", 1},
        {&list, 3, 2, false, "dd\r\ne\r\n", 2},
        {&list, 3, 2, true, "dd\r\n", 1},
        {&grown, 0, 6, false, "a\r\nbb\r\nc\r\ndd\r\ne\r\n", 5},
        {&grown, 5, 1, false, "f\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.list == &packed ? "packed"
                                              : c.list == &list ? "changed"
                                                                : "grown")
                                          << " from " << c.first << ", at most " << c.most);
        std::size_t count = 99;
        EXPECT_EQ(c.list->runFrom(c.first, c.most, c.crLfEndsOnly, count), c.run);
        EXPECT_EQ(count, c.count);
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
    EXPECT_NO_THROW(original.checkInvariants());
    const std::string image(original.fileImage().value());

    LineList copy = original;
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{262'143}, std::size_t{262'144}, count - 1}) {
        copy.replace(i, "changed " + std::to_string(i));
        EXPECT_NO_THROW(copy.checkInvariants()) << i;
    }
    copy.replace(5, "9"); // same length: the original's bytes must stay
    EXPECT_NO_THROW(copy.checkInvariants());
    copy.append("more");
    EXPECT_NO_THROW(copy.checkInvariants());
    original.replace(7, "seven");
    EXPECT_NO_THROW(original.checkInvariants());
    EXPECT_NO_THROW(copy.checkInvariants());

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

// Pass after pass over the selected lines, the undo snapshot kept as the
// window keeps it and the comparison copy taken at the start: the bytes of
// replaced lines are given back, so what the working list and the snapshot
// hold stays within twice their lines and every list keeps its own lines; the
// positions the lines take stay within a few times their bytes (had they
// grown by each pass, a long session would run out of them).
TEST(LineList, ManyPassesGiveReplacedBytesBack) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // The lines selected before pass `pass`.
        std::function<LineSelection(std::size_t pass, std::size_t count)> select;
    };
    std::vector<std::string> small;
    for (std::size_t i = 0; i < 4000; ++i)
        small.push_back("line " + std::to_string(i) + std::string(500, 'a'));
    const std::vector<Case> cases = {
        {"one large line",
         {"head", std::string(4 * kMiB, 'x'), "tail"},
         [](std::size_t, std::size_t) { return LineSelection{1}; }},
        {"every line, selected again", small,
         [](std::size_t, std::size_t count) {
             LineSelection all;
             all.add(0, count - 1);
             return all;
         }},
        // Each pass's lines fall out of use two passes later as a whole.
        {"each half in turn", small,
         [](std::size_t pass, std::size_t count) {
             LineSelection half;
             if (pass % 2 == 0)
                 half.add(0, count / 2 - 1);
             else
                 half.add(count / 2, count - 1);
             return half;
         }},
        // Each pass leaves one line behind in the bytes of the pass before,
        // so that no segment ever falls out of use as a whole.
        {"every line but one", small,
         [](std::size_t pass, std::size_t count) {
             LineSelection most;
             const std::size_t kept = pass % count;
             if (kept > 0)
                 most.add(0, kept - 1);
             if (kept + 1 < count)
                 most.add(kept + 1, count - 1);
             return most;
         }},
    };
    OptionState swap;
    swap.CheckBoxT1 = true;
    swap.RadioButtonH1 = false; // swap case: every pass changes every letter
    swap.RadioButtonAll = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList working = ListOf(c.lines);
        const LineList comparison = working;
        LineList undo;
        std::vector<std::string> expected = c.lines;
        bool modified = false, undoEnabled = false;
        for (std::size_t pass = 0; pass < 50; ++pass) {
            const std::vector<std::string> before = expected;
            LineSelection selection = c.select(pass, expected.size());
            for (const std::size_t i : selection.toVector())
                for (char& ch : expected[i])
                    ch = std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch)
                                                                      : std::toupper(ch);
            RunConversion(swap, {working, selection, undo, modified, undoEnabled},
                          [](ErrorKind) {});
            ASSERT_NO_THROW(working.checkInvariants()) << "pass " << pass;
            ASSERT_NO_THROW(undo.checkInvariants()) << "pass " << pass;
            ASSERT_NO_THROW(comparison.checkInvariants()) << "pass " << pass;
            ASSERT_LE(working.heldBytes(), 2 * working.fileSize() + kMiB) << "pass " << pass;
            ASSERT_LE(undo.heldBytes(), 2 * undo.fileSize() + kMiB) << "pass " << pass;
            ASSERT_LE(working.positionEnd(), 5 * working.heldBytes()) << "pass " << pass;
            ASSERT_TRUE(working.toVector() == expected) << "pass " << pass;
            ASSERT_TRUE(undo.toVector() == before) << "pass " << pass;
        }
        EXPECT_EQ(comparison.toVector(), c.lines);
        EXPECT_EQ(comparison.heldBytes(), comparison.fileSize());
    }
}

// A pass over every line leaves the lines in one segment of their own, which
// counts its positions from 0 again without moving a byte: the next pass
// starts where the lines end, not behind every pass before it.
TEST(LineList, PassOverEveryLineCountsPositionsFromZero) {
    LineList working{"alpha", "Beta", "", "gamma"};
    LineList undo;
    bool modified = false, undoEnabled = false;
    OptionState swap;
    swap.CheckBoxT1 = true;
    swap.RadioButtonH1 = false;
    for (int pass = 0; pass < 3; ++pass) {
        RunConversion(swap, {working, {}, undo, modified, undoEnabled}, [](ErrorKind) {});
        ASSERT_NO_THROW(working.checkInvariants()) << "pass " << pass;
        ASSERT_NO_THROW(undo.checkInvariants()) << "pass " << pass;
        ASSERT_TRUE(working.fileImage().has_value()) << "pass " << pass;
        EXPECT_EQ(working.positionEnd(), working.fileSize()) << "pass " << pass;
    }
    EXPECT_EQ(working.toVector(), (std::vector<std::string>{"ALPHA", "bETA", "", "GAMMA"}));
    EXPECT_EQ(undo.toVector(), (std::vector<std::string>{"alpha", "Beta", "", "gamma"}));
}

// A list that gives back the bytes of its replaced lines moves its lines into
// one new segment: lines longer than the length field keep their length, the
// list is its own file image again, and a copy taken before keeps its lines.
TEST(LineList, CompactedLinesKeepTheirBytes) {
    const std::size_t field = (std::size_t{1} << 24) - 1;
    const std::string long1(field + 1, 'x');
    const std::string long2(field + 2, 'y');
    LineList list{"a", long1, "b"};
    const LineList copy = list;
    list.replace(1, long2); // the copy's bytes are not this list's to give back
    EXPECT_NO_THROW(list.checkInvariants());
    list.replace(1, long1); // long2's bytes are unused now, more than the lines'
    EXPECT_NO_THROW(list.checkInvariants());
    list.replace(0, "first"); // after the move: into the new segment
    EXPECT_NO_THROW(list.checkInvariants());
    EXPECT_NO_THROW(copy.checkInvariants());
    EXPECT_EQ(list.heldBytes(), list.fileSize() + 3);
    EXPECT_EQ(list.toVector(), (std::vector<std::string>{"first", long1, "b"}));
    EXPECT_EQ(list.fileSize(), 5 + long1.size() + 1 + 6);
    EXPECT_EQ(copy.toVector(), (std::vector<std::string>{"a", long1, "b"}));
    LineList again{"a", long2};
    again.replace(1, long1);
    EXPECT_NO_THROW(again.checkInvariants());
    again.replace(1, "c");
    EXPECT_NO_THROW(again.checkInvariants());
    EXPECT_EQ(again.fileImage().value(), "a\r\nc\r\n");
    EXPECT_EQ(again.heldBytes(), again.fileSize());
}

namespace {

// A list's lines and breaks as plain values.
struct Model {
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
};

Model ModelOf(const LineList& list) {
    Model m{list.toVector(), {}};
    for (std::size_t i = 0; i < list.size(); ++i)
        m.ends.push_back(list.lineEnd(i));
    return m;
}

bool operator==(const Model& a, const Model& b) {
    return a.lines == b.lines && a.ends == b.ends;
}

} // namespace

// Every way of changing a list, in random order, on the list and on copies
// of it taken on the way (sharing its segments and index blocks, some of them
// reserved room for lines that never came): after each step every list holds
// the lines and breaks it should, and its bookkeeping holds. Some lines are
// long enough that the bytes given back reach the size at which the list
// compacts.
TEST(LineList, AnyStepsKeepTheBookkeeping) {
    std::mt19937 rng(2024);
    const auto below = [&rng](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const auto text = [&](std::size_t maxLength) {
        std::string t(below(maxLength + 1), 'a');
        for (char& c : t)
            c = static_cast<char>('a' + below(26));
        return t;
    };
    const auto anyEnd = [&] { return static_cast<LineEnd>(below(4)); };
    struct Kept {
        LineList list;
        Model model;
    };
    LineList list;
    Model model;
    std::vector<Kept> copies;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t kind = below(13);
        const std::size_t n = model.lines.size();
        switch (kind) {
        case 0: // append
        case 1: {
            const std::string line = text(30);
            const LineEnd end = anyEnd();
            list.append(line, end);
            model.lines.push_back(line);
            model.ends.push_back(end);
            break;
        }
        case 2: { // a line in pieces
            std::string line;
            for (std::size_t pieces = below(4); pieces > 0; --pieces) {
                const std::string piece = text(20);
                list.appendPart(piece);
                line += piece;
            }
            const std::string last = text(10);
            const LineEnd end = anyEnd();
            list.endLine(last, end);
            model.lines.push_back(line + last);
            model.ends.push_back(end);
            break;
        }
        case 3: // replace: in place, shorter or longer, now and then long
        case 4:
            if (n > 0) {
                const std::size_t i = below(n);
                const std::string line =
                    below(4) == 0 ? std::string(model.lines[i].size(), 'z')
                    : below(3) == 0
                        ? std::string(below(300'000), static_cast<char>('a' + below(26)))
                        : text(30);
                list.replace(i, line);
                model.lines[i] = line;
            }
            break;
        case 5: // rewrite lines in order, maybe none
            if (n > 0) {
                LineList::Rewriter rewriter(list);
                for (std::size_t i = below(n); i < n; i += 1 + below(4)) {
                    const std::string line = text(30);
                    rewriter.rewrite(
                        i, [&](ByteBuffer& bytes) { bytes.append(line.data(), line.size()); });
                    model.lines[i] = line;
                    if (below(3) == 0)
                        break;
                }
                rewriter.finish();
            }
            break;
        case 6:
            if (n > 0) {
                const std::size_t i = below(n);
                model.ends[i] = anyEnd();
                list.setLineEnd(i, model.ends[i]);
            }
            break;
        case 7:
            if (!copies.empty()) {
                const Kept& from = copies[below(copies.size())];
                list.copyLineEnds(from.list);
                for (std::size_t i = 0; i < std::min(n, from.model.ends.size()); ++i)
                    model.ends[i] = from.model.ends[i];
            }
            break;
        case 8: // room for lines that may never come
            if (below(2) == 0)
                list.reserveMore(below(1000));
            else
                list.reserve(n + below(100), static_cast<std::size_t>(list.fileSize()) + 4000);
            break;
        case 9: {
            const PageWarmer warm = list.warmReserved(below(1000), n + below(10));
            break;
        }
        case 10: // a copy kept
        case 11:
            if (copies.size() == 4)
                copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(below(4)));
            copies.push_back({list, model});
            break;
        default:
            if (below(16) == 0) {
                list.clear();
                model = {};
            } else if (!copies.empty()) {
                copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(below(copies.size())));
            }
            break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ", kind " + std::to_string(kind));
        ASSERT_NO_THROW(list.checkInvariants());
        ASSERT_TRUE(ModelOf(list) == model);
        for (const Kept& copy : copies) {
            ASSERT_NO_THROW(copy.list.checkInvariants());
            ASSERT_TRUE(ModelOf(copy.list) == copy.model);
        }
    }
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
