#include "core/files/line_count.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/lines/line_splitter.h"
#include "tests/core/test_util.h"

using namespace rowsmith;

namespace {

// How many lines the splitter reads in `text`: the rule the count keeps.
std::uint64_t SplitterLines(std::string_view text) {
    std::uint64_t lines = 0;
    LineSplitter::Split(text, [&](std::string_view, LineEnd) { ++lines; });
    return lines;
}

// Texts of breaks in every neighbourhood: the short ones by hand, and runs of
// letters, CRs and LFs long enough to span 64-byte blocks and pieces.
std::vector<std::string> Texts() {
    std::vector<std::string> texts = {"",       "a",     "\n",      "\r",       "\r\n",
                                      "\n\r",   "\r\r",  "\n\n",    "a\r\r\nb", "a\rb\nc\r\n",
                                      "a\r\nb", "\r\na", "\n\r\n\r"};
    std::uint32_t seed = 12345;
    for (const std::size_t length : {63, 64, 65, 129, 1000}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245 + 12345;
            text += "aaa\r\n"[(seed >> 16) % 5];
        }
        texts.push_back(text);
    }
    // A CR LF astride a 64-byte block, and a lone CR at the end of one.
    texts.push_back(std::string(63, 'x') + "\r\n" + std::string(62, 'y') + "\rz");
    return texts;
}

TEST(LineCount, AgreesWithTheSplitterHoweverTheBytesArePieced) {
    for (const std::string& text : Texts()) {
        for (const std::size_t piece : {1, 2, 63, 64, 65, 1000}) {
            SCOPED_TRACE(::testing::Message() << testing::PrintToString(text.substr(0, 40))
                                              << " in pieces of " << piece);
            LineCounter counter;
            for (std::size_t at = 0; at < text.size(); at += piece)
                counter.add(std::string_view(text).substr(at, piece));
            EXPECT_EQ(counter.lines(), SplitterLines(text));
        }
    }
}

// Reads fail with EIO once `failAfter` of them have been made.
struct FailingReadOps : FileOps {
    explicit FailingReadOps(int failAfter) : left(failAfter) {}
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (left-- == 0) {
            errno = EIO;
            return -1;
        }
        return FileOps::read(fd, buffer, count);
    }
    int left;
};

// The lines of a file's first lines that --lines ranges hold: the most a
// conversion over them can number.
TEST(LineCount, LinesInRanges) {
    constexpr std::uint64_t kAll = UINT64_MAX;
    constexpr std::size_t kEnd = SIZE_MAX;
    const struct {
        std::vector<LineSelection::Range> ranges;
        std::uint64_t lines;
        std::uint64_t in;
    } cases[] = {
        {{}, 100, 0},
        {{{0, 19}}, kAll, 20},
        {{{0, 19}}, 20, 20},
        {{{0, 19}}, 7, 7},
        {{{2, 2}, {5, 5}, {9, 12}}, kAll, 6},
        {{{2, 2}, {5, 5}, {9, 12}}, 11, 4},
        {{{2, 2}, {5, 5}, {9, 12}}, 5, 1},
        {{{5, 9}}, 5, 0},
        {{{5, 9}}, 0, 0},
        {{{3, kEnd}}, 1000, 997},
        {{{0, kEnd}}, kAll, kAll},
        {{{0, 9}, {20, kEnd}}, kAll, kAll - 10},
        {{{0, kEnd}, {4, 4}}, kAll, kAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ranges.size() << " ranges, " << c.lines << " lines");
        EXPECT_EQ(LinesInRanges(c.ranges, c.lines), c.in);
    }
}

using LineCountFile = TempDir;

// A file is read to its end, 128 KiB at a time (a CR LF astride two reads);
// one that cannot be opened or read has no count, on this thread or aside.
TEST_F(LineCountFile, CountsTheWholeFileOrNothing) {
    std::string text;
    for (const std::string& t : Texts())
        text += t;
    while (text.size() < 300'000)
        text += text;
    text.insert(131'071, "\r\n");
    write("in.txt", text);
    const std::string in = path("in.txt");
    EXPECT_EQ(CountFileLines(FileOps::System(), in.c_str()), SplitterLines(text));
    EXPECT_EQ(CountFileLinesAside(FileOps::System(), in).get(), SplitterLines(text));

    EXPECT_EQ(CountFileLines(FileOps::System(), path("missing.txt").c_str()), std::nullopt);
    FailingReadOps failing(1);
    EXPECT_EQ(CountFileLines(failing, in.c_str()), std::nullopt);
    FailingReadOps failingAside(2);
    EXPECT_EQ(CountFileLinesAside(failingAside, in).get(), std::nullopt);
}

} // namespace
