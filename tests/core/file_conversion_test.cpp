// Many files through the engine the batch command and the window's
// "複数のファイルに適用" share: each file comes out as the sentences it was
// made of, converted by rule and encoded apart (tests/support/encoded_text.h);
// a file that fails is named with its cause and left as it was, and a stop
// leaves the file under way as it was.
#include "core/files/file_conversion.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/convert/errors.h"
#include "test_util.h"
#include "tests/support/encoded_text.h"
#include "tests/support/many_files.h"

using namespace rowsmith;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Writes fail as they do past a file-size limit once a file reaches `limit`
// bytes: what fits is written, then EFBIG.
struct SizeLimitedOps : FileOps {
    explicit SizeLimitedOps(std::size_t limit) : limit(limit) {}
    ssize_t write(int fd, const void* buffer, size_t count) override {
        std::size_t& written = sizes[fd];
        if (written >= limit) {
            errno = EFBIG;
            return -1;
        }
        const ssize_t n = FileOps::write(fd, buffer, std::min(count, limit - written));
        if (n > 0)
            written += static_cast<std::size_t>(n);
        return n;
    }
    int close(int fd) override {
        sizes.erase(fd);
        return FileOps::close(fd);
    }
    std::size_t limit;
    std::map<int, std::size_t> sizes;
};

constexpr std::size_t kLimit = 64 * 1024;

// Letters swapped, a number filled with zeros to 4 digits, and texts that
// each encoding holds in bytes of its own.
FileConversionJob Job() {
    FileConversionJob job;
    OptionState& o = job.options;
    o.CheckBoxT1 = true;
    o.RadioButtonH1 = o.RadioButtonH2 = false;
    o.CheckBoxT2 = true;
    o.RadioButtonR1 = false;
    o.RadioButtonR3 = true;
    o.EditR1 = "4";
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM3 = true;
    o.EditM1 = "【";
    o.EditM3 = "】";
    job.encodeTexts = [](OptionState& options, Encoding held) {
        options.EditM1 = *EncodeTyped(held, options.EditM1);
        options.EditM3 = *EncodeTyped(held, options.EditM3);
    };
    return job;
}

// What Job() makes of the sentences, by rule: the number in front, ASCII
// letters swapped (no byte of a multi-byte UTF-8 character is ASCII), the
// texts around; then put in the file's format with CR LF.
std::string Converted(const TextFormat& format) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < encoded_text::kSentences.size(); ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 4 - number.size(), '0');
        lines.push_back("【" + number +
                        encoded_text::AsciiCase(encoded_text::kSentences[i], true, true) + "】");
    }
    return encoded_text::FileOf(lines, format, LineBreak::CrLf);
}

// The name many_files::MakeFiles gives the file of `format` with LF or CR LF.
std::string NameOf(const char* format, bool lf) {
    return std::string(format) + (lf ? "-lf.txt" : "-crlf.txt");
}

class ManyFilesTest : public TempDir {
protected:
    // Into folder "a": the files of many_files::MakeFiles, and a file larger
    // than the size limit.
    void MakeFolders() {
        ASSERT_TRUE(many_files::MakeFiles(dir_ / "a"));
        std::string big;
        while (big.size() < 2 * kLimit)
            big += "a line longer than the others, up to the size limit\r\n";
        write("a/too-big.txt", big);
    }
    std::vector<std::string> FilesIn(const std::string& folder) const {
        return many_files::FilesIn(dir_ / folder);
    }
    std::map<std::string, std::string> Contents(const std::string& folder) const {
        return many_files::Contents(dir_ / folder);
    }
};

// The kind of failure `outcome` holds, and the error the system gave.
std::pair<FailureKind, int> FailureOf(const FileOutcome& outcome) {
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const FileConversionError& e) {
        EXPECT_NE(std::string(e.what()).find(e.failure().file), std::string::npos) << e.what();
        return {e.failure().kind, e.failure().error};
    } catch (...) {
        ADD_FAILURE() << FailureText(outcome.failure);
    }
    return {FailureKind::CannotOpen, -1};
}

TEST_F(ManyFilesTest, EveryFileConvertedByRuleAndEachFailureWithItsCause) {
    MakeFolders();
    const std::map<std::string, std::string> before = Contents("a");
    SizeLimitedOps ops(kLimit);
    FileConversionIo io;
    io.files = &ops;
    const std::vector<std::string> files = FilesIn("a");
    std::map<std::string, FileOutcome> outcomes;
    std::vector<std::size_t> started;
    ASSERT_TRUE(ConvertFiles(
        files, {}, Job(), io, [&](std::size_t i) { started.push_back(i); },
        [&](std::size_t i, const FileOutcome& o) { outcomes[fs::path(files[i]).filename()] = o; }));
    EXPECT_EQ(started.size(), files.size());
    for (const auto& [format, textFormat] : encoded_text::kFormats) {
        for (const bool lf : {false, true}) {
            SCOPED_TRACE(NameOf(format, lf));
            EXPECT_TRUE(Contents("a")[NameOf(format, lf)] == Converted(textFormat));
        }
    }

    const std::map<std::string, std::pair<FailureKind, int>> failures = {
        {"fifo.txt", {FailureKind::NotRegularFile, 0}},
        {"read-only.txt", {FailureKind::ReadOnly, 0}},
        {"too-big.txt", {FailureKind::CannotWrite, EFBIG}},
    };
    for (const auto& [name, outcome] : outcomes) {
        SCOPED_TRACE(name);
        const auto failure = failures.find(name);
        if (failure == failures.end()) {
            EXPECT_EQ(outcome.status, FileOutcome::Status::Converted);
            EXPECT_EQ(outcome.result.linesConverted, encoded_text::kSentences.size());
            EXPECT_NE(Contents("a")[name], before.at(name));
            continue;
        }
        ASSERT_EQ(outcome.status, FileOutcome::Status::Failed);
        EXPECT_EQ(FailureOf(outcome), failure->second);
        EXPECT_EQ(Contents("a")[name], before.at(name));
    }
    // Each encoding as found from its bytes.
    EXPECT_EQ(outcomes["EucJp-lf.txt"].result.format, (TextFormat{Encoding::EucJp, false}));
    EXPECT_EQ(outcomes["Utf16BE-crlf.txt"].result.format, (TextFormat{Encoding::Utf16BE, true}));
    // Nothing left beside the files.
    EXPECT_EQ(Contents("a").size(), before.size());
}

// A stop asked for as the second file begins: the first is converted, the
// second and those after it stay as they were.
TEST_F(ManyFilesTest, StoppedAsAFileBeginsLeavesItAndTheRestAsTheyWere) {
    MakeFolders();
    const std::map<std::string, std::string> before = Contents("a");
    const std::vector<std::string> files = {path("a/ShiftJis-crlf.txt"), path("a/Utf8-lf.txt"),
                                            path("a/EucJp-crlf.txt")};
    std::size_t current = 0;
    FileConversionIo io;
    io.progress = [&](std::uint64_t, std::uint64_t) { return current < 1; };
    std::vector<std::size_t> done;
    EXPECT_FALSE(ConvertFiles(
        files, {}, Job(), io, [&](std::size_t i) { current = i; },
        [&](std::size_t i, const FileOutcome&) { done.push_back(i); }));
    EXPECT_EQ(done, std::vector<std::size_t>{0});
    EXPECT_NE(read("a/ShiftJis-crlf.txt"), before.at("ShiftJis-crlf.txt"));
    EXPECT_EQ(read("a/Utf8-lf.txt"), before.at("Utf8-lf.txt"));
    EXPECT_EQ(read("a/EucJp-crlf.txt"), before.at("EucJp-crlf.txt"));
    EXPECT_EQ(Contents("a").size(), before.size());
}

// A stop asked for in the middle of a file, its first part already
// written to the temporary file: the file stays as it was, nothing is left
// beside it.
TEST_F(ManyFilesTest, StoppedInTheMiddleOfAFileLeavesItAsItWas) {
    std::string text;
    while (text.size() < (std::size_t{3} << 20))
        text += "a line of the file stopped in the middle\r\n";
    write("big.txt", text);
    FileConversionIo io;
    io.blockBytes = 64 * 1024;
    std::uint64_t stoppedAt = 0;
    io.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, text.size());
        stoppedAt = done;
        return done == 0;
    };
    const std::vector<std::string> files = {path("big.txt")};
    EXPECT_FALSE(ConvertFiles(files, {}, Job(), io, {}, {}));
    EXPECT_GT(stoppedAt, 0u);
    EXPECT_LT(stoppedAt, text.size());
    EXPECT_EQ(read("big.txt"), text);
    EXPECT_EQ(entries(), std::vector<std::string>{"big.txt"});
}

// Into a folder: the same bytes as in place, the sources untouched, and a
// target that is a source, or that another file of the same name was written
// to, refused.
TEST_F(ManyFilesTest, IntoAFolderNeverOverwritesASourceOrAFileJustWritten) {
    MakeFolders();
    fs::create_directory(dir_ / "out");
    fs::create_directory(dir_ / "c");
    write("c/Utf8-lf.txt", "another file of the same name\n");
    write("out/ShiftJis-crlf.txt", "an old file, replaced\r\n");
    const std::map<std::string, std::string> sources = Contents("a");
    const std::vector<std::string> files = {path("a/ShiftJis-crlf.txt"), path("a/Utf8-lf.txt"),
                                            path("c/Utf8-lf.txt")};
    std::vector<FileOutcome> outcomes(files.size());
    ASSERT_TRUE(ConvertFiles(files, path("out"), Job(), {}, {},
                             [&](std::size_t i, const FileOutcome& o) { outcomes[i] = o; }));
    EXPECT_EQ(Contents("a"), sources);
    EXPECT_TRUE(read("out/ShiftJis-crlf.txt") == Converted({Encoding::ShiftJis, false}));
    EXPECT_TRUE(read("out/Utf8-lf.txt") == Converted({Encoding::Utf8, false}));
    EXPECT_EQ(outcomes[0].target, path("out/ShiftJis-crlf.txt"));
    ASSERT_EQ(outcomes[2].status, FileOutcome::Status::Failed);
    EXPECT_EQ(FailureOf(outcomes[2]), std::make_pair(FailureKind::TargetWrittenThisRun, 0));
    EXPECT_EQ(read("c/Utf8-lf.txt"), "another file of the same name\n");

    // The files' own folder as the target: each would overwrite itself.
    std::vector<FileOutcome> own(2);
    ASSERT_TRUE(ConvertFiles(std::vector<std::string>(files.begin(), files.begin() + 2), path("a"),
                             Job(), {}, {},
                             [&](std::size_t i, const FileOutcome& o) { own[i] = o; }));
    for (const FileOutcome& outcome : own) {
        ASSERT_EQ(outcome.status, FileOutcome::Status::Failed);
        EXPECT_EQ(FailureOf(outcome), std::make_pair(FailureKind::TargetIsSource, 0));
    }
    EXPECT_EQ(Contents("a"), sources);
}

// A file named twice, once by a link to it, is converted once.
TEST_F(ManyFilesTest, AFileNamedTwiceIsConvertedOnce) {
    write("one.txt", "abc\r\n");
    fs::create_symlink(path("one.txt"), path("link.txt"));
    std::vector<FileOutcome::Status> statuses;
    ConvertFiles(std::vector<std::string>{path("one.txt"), path("link.txt")}, {}, Job(), {}, {},
                 [&](std::size_t, const FileOutcome& o) { statuses.push_back(o.status); });
    EXPECT_EQ(statuses,
              (std::vector{FileOutcome::Status::Converted, FileOutcome::Status::AlreadyConverted}));
    // ASCII is taken for Shift-JIS: the texts go in as Shift-JIS.
    EXPECT_EQ(read("one.txt"), encoded_text::Encode("【0000ABC】\r\n", Encoding::ShiftJis));
}

// Standard input read and standard output written, the order of the two
// watched: whether a byte went out before the input had ended.
struct StreamWatchingOps : FileOps {
    StreamWatchingOps(int in, int out) : in(in), out(out) {}
    ssize_t read(int fd, void* buffer, size_t count) override {
        const ssize_t n = FileOps::read(fd, buffer, count);
        if (fd == in && n == 0)
            inputEnded = true;
        return n;
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (fd == out && count > 0 && !inputEnded)
            writtenBeforeTheEnd = true;
        return FileOps::write(fd, buffer, count);
    }
    int in;
    int out;
    std::atomic<bool> inputEnded = false;
    std::atomic<bool> writtenBeforeTheEnd = false;
};

using NumbersRunningOut = TempDir;

// Numbers that run out, from standard input (here a regular file): --lines
// ranges that hold no more lines than the numbers last cannot fail, nor can
// a file of no more bytes, and the output goes out as it is converted, before
// the input has ended (the input is many blocks longer than those the
// conversion holds at once). Otherwise it is held back to the end, and when a
// line gets a number past ⑳ (or below 0), nothing is written.
TEST_F(NumbersRunningOut, LinesRangesThatCannotReachTheLastNumberWriteThrough) {
    constexpr std::size_t kLines = 2000; // 6,000 bytes
    std::string input;
    for (std::size_t i = 0; i < kLines; ++i)
        input += "x\r\n";
    write("in.txt", input);
    using Ranges = std::vector<LineSelection::Range>;
    const struct {
        const char* name;
        std::optional<Ranges> ranges;
        bool down; // decimal numbers down, or circled numbers up
        int start;
        bool through;
        std::optional<std::size_t> failsAt; // the line (from 1) past the last number
    } cases[] = {
        {"20 lines from ①", Ranges{{0, 19}}, false, 1, true, std::nullopt},
        {"20 lines in two ranges far apart", Ranges{{0, 9}, {1990, 1999}}, false, 1, true,
         std::nullopt},
        {"ranges past the end, 10 lines in the file", Ranges{{1990, 5000}}, false, 1, false,
         std::nullopt},
        {"20 lines from ②", Ranges{{0, 18}, {1500, 1500}}, false, 2, false, 1501},
        {"21 lines", Ranges{{0, 20}}, false, 1, false, 21},
        {"down from 5,999: a number for each byte", std::nullopt, true, 5999, true, std::nullopt},
        {"down from 5,998", std::nullopt, true, 5998, false, std::nullopt},
        {"down from 1,998", std::nullopt, true, 1998, false, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileConversionJob job;
        job.options.CheckBoxT2 = true;
        job.options.EditS1 = std::to_string(c.start);
        job.options.ComboBoxN1 = c.down ? NumberFormat::Decimal : NumberFormat::Circled;
        job.options.CheckBoxN1 = c.down;
        job.encoding = Encoding::ShiftJis;
        if (c.ranges)
            job.ranges = &*c.ranges;
        const int in = ::open(path("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
        const int out =
            ::open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        StreamWatchingOps ops(in, out);
        FileConversionIo io;
        io.standardInput = in;
        io.standardOutput = out;
        io.files = &ops;
        io.blockBytes = 64;
        std::optional<std::string> failure;
        try {
            ConvertFile("", "", job, io);
        } catch (const UnwritableNumberError& e) {
            failure = e.what();
        }
        ::close(in);
        ::close(out);
        if (c.failsAt) {
            ASSERT_TRUE(failure);
            EXPECT_TRUE(failure->starts_with(std::to_string(*c.failsAt) + " 行目に付く番号 " +
                                             (c.down ? "-1 " : "21 ")))
                << *failure;
            EXPECT_EQ(read("out.txt"), "");
            EXPECT_FALSE(ops.writtenBeforeTheEnd);
            continue;
        }
        ASSERT_FALSE(failure) << *failure;
        EXPECT_TRUE(ops.inputEnded);
        EXPECT_EQ(ops.writtenBeforeTheEnd, c.through);
        // ① is 0x87 0x40 in Shift-JIS, ⑳ 0x87 0x53.
        std::string expected;
        int number = c.start;
        for (std::size_t i = 0; i < kLines; ++i) {
            const bool inScope =
                !c.ranges || std::any_of(c.ranges->begin(), c.ranges->end(), [&](const auto& r) {
                    return r.first <= i && i <= r.last;
                });
            if (inScope && c.down)
                expected += std::to_string(number--);
            else if (inScope)
                expected += std::string{'\x87', static_cast<char>(0x40 + number++ - 1)};
            expected += "x\r\n";
        }
        EXPECT_TRUE(read("out.txt") == expected);
    }
}

// A file that is no text (a NUL byte where its encoding is not UTF-16) fails
// with NotText and stays as it was, in place and into a folder, however late
// the NUL comes: the blocks before it went to the temporary file, which is
// gone. One file converted alone is converted and said to be no text.
TEST_F(ManyFilesTest, AFileThatIsNoTextStaysAsItWas) {
    std::string lines;
    while (lines.size() < 4096)
        lines += "text before the NUL\n";
    const std::map<std::string, std::string> texts = {
        {"a.txt", "abc\n"},
        {"late-nul.txt", lines + "\0"s},
        {"png.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s},
        {"utf16.txt", "\xFF\xFE"s + "a\0\n\0"s},
    };
    std::vector<std::string> files;
    for (const auto& [name, bytes] : texts) {
        write(name, bytes);
        files.push_back(path(name));
    }
    std::filesystem::create_directory(dir_ / "out");
    FileConversionIo io;
    io.blockBytes = 64;
    // Into the folder first: in place, the text files change.
    for (const std::string folder : {"out", ""}) {
        SCOPED_TRACE(folder);
        std::map<std::string, FileOutcome> outcomes;
        ASSERT_TRUE(ConvertFiles(files, folder.empty() ? "" : path(folder), Job(), io, {},
                                 [&](std::size_t i, const FileOutcome& o) {
                                     outcomes[fs::path(files[i]).filename()] = o;
                                 }));
        for (const std::string name : {"late-nul.txt", "png.png"}) {
            ASSERT_EQ(outcomes[name].status, FileOutcome::Status::Failed) << name;
            EXPECT_EQ(FailureOf(outcomes[name]), std::make_pair(FailureKind::NotText, 0));
            EXPECT_TRUE(read(name) == texts.at(name)) << name;
        }
        const std::string written = folder.empty() ? "" : folder + "/";
        EXPECT_EQ(read(written + "a.txt"),
                  encoded_text::Encode("【0000ABC】\r\n", Encoding::ShiftJis));
        EXPECT_TRUE(read(written + "utf16.txt") ==
                    "\xFF\xFE"s + encoded_text::Encode("【0000A】\r\n", Encoding::Utf16LE));
        if (!folder.empty()) {
            EXPECT_EQ(many_files::FilesIn(dir_ / folder).size(), 2u);
        }
    }
    EXPECT_EQ(entries().size(), texts.size() + 1);

    const FileConversionResult alone = ConvertFile(path("png.png"), path("png.out"), Job(), io);
    EXPECT_TRUE(alone.notText);
    EXPECT_FALSE(ConvertFile(path("a.txt"), path("a.out"), Job(), io).notText);
    EXPECT_FALSE(ConvertFile(path("utf16.txt"), path("u.out"), Job(), io).notText);
}

} // namespace
