#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/convert/errors.h"
#include "core/files/text_file.h"
#include "core/lines/line_splitter.h"
#include "test_util.h"

using namespace rowsmith;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

struct ReadCase {
    std::string bytes;
    Lines lines;
};

const ReadCase kReadCases[] = {
    {"a\r\nb", {"a", "b"}},
    {"a\nb", {"a", "b"}},
    {"a\rb", {"a", "b"}},
    {"a\n\rb", {"a", "", "b"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"a\r\n", {"a"}},
    {"a\r\n\r\n", {"a", ""}},
    {"\r\n", {""}},
    {"", {}},
    {"\n\n\n", {"", "", ""}},
    {"last line without break", {"last line without break"}},
    // A NUL is an ordinary byte of its line: nothing behind it is lost.
    {B({'a', 0, 'b', '\r', '\n', 'c'}), {B({'a', 0, 'b'}), "c"}},
    {B({0x82, 0xA0, 0x0D, 0x0A, 0x83, 0x41}), {B({0x82, 0xA0}), B({0x83, 0x41})}},
    // Longer than the 16 bytes searched for breaks at a time.
    {std::string(17, 'x') + "\r" + std::string(40, 'y') + "\n\r" + std::string(16, 'z') + "\r\n",
     {std::string(17, 'x'), std::string(40, 'y'), "", std::string(16, 'z')}},
    {std::string(100, 'q'), {std::string(100, 'q')}},
};

Lines SplitInChunks(const std::string& text, std::size_t chunk) {
    Lines lines;
    LineSplitter splitter;
    auto onLine = [&](std::string_view l) { lines.emplace_back(l); };
    for (std::size_t i = 0; i < text.size(); i += chunk)
        splitter.feed(std::string_view(text).substr(i, chunk), onLine);
    splitter.finish(onLine);
    return lines;
}

// The same, the pieces of each line going straight into a list.
LineList SplitInPieces(const std::string& text, std::size_t chunk) {
    struct Sink {
        LineList& lines;
        void part(std::string_view bytes) { lines.appendPart(bytes); }
        void line(std::string_view bytes, LineEnd end) { lines.endLine(bytes, end); }
    };
    LineList lines;
    Sink sink{lines};
    LineSplitter splitter;
    for (std::size_t i = 0; i < text.size(); i += chunk)
        splitter.feedPieces(std::string_view(text).substr(i, chunk), sink);
    splitter.finishPieces(sink);
    return lines;
}

std::string WithCrLf(const Lines& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\r\n";
    return all;
}

} // namespace

TEST(LineSplitter, ReadingRulesHoldForEveryChunking) {
    for (const ReadCase& c : kReadCases) {
        for (std::size_t chunk = 1; chunk <= c.bytes.size() + 1; ++chunk) {
            EXPECT_EQ(SplitInChunks(c.bytes, chunk), c.lines) << "chunk " << chunk;
            const LineList pieces = SplitInPieces(c.bytes, chunk);
            EXPECT_EQ(pieces.toVector(), c.lines) << "chunk " << chunk;
            EXPECT_EQ(pieces.fileImage(), WithCrLf(c.lines)) << "chunk " << chunk;
        }
    }
}

using TextFile = TempDir;

TEST_F(TextFile, LoadFollowsTheReadingRules) {
    for (const ReadCase& c : kReadCases) {
        write("in.txt", c.bytes);
        LineList lines{"old"};
        LoadLines(lines, path("in.txt"));
        EXPECT_EQ(lines.toVector(), c.lines);
    }
}

// Lines longer than the pieces a file is read in (a mebibyte), breaks on
// the pieces' edges: the lines come out whole, and the list is the file's
// image with CR LF.
TEST_F(TextFile, LoadKeepsLinesThatSpanReadPieces) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const Lines lines{std::string(kPiece - 1, 'a'), std::string(kPiece * 5 / 2, 'b'), "",
                      std::string(kPiece / 2 - 4, 'c'), "d"};
    // A CR as the last byte of a piece, an LF, and a CR LF split by an edge.
    const std::string text =
        lines[0] + "\r" + lines[1] + "\r\n" + lines[2] + "\n" + lines[3] + "\r\n" + lines[4];
    write("in.txt", text);
    LineList loaded{"old"};
    ASSERT_TRUE(LoadLines(loaded, path("in.txt")));
    EXPECT_TRUE(loaded.toVector() == lines);
    ASSERT_TRUE(loaded.fileImage());
    EXPECT_TRUE(*loaded.fileImage() == WithCrLf(lines));
}

TEST_F(TextFile, SaveWritesCrLfAfterEveryLine) {
    const std::pair<Lines, std::string> cases[] = {
        {{"a", ""}, "a\r\n\r\n"},
        {{}, ""},
        {{B({'x', 0, 'y'}), B({0x82, 0xA0})}, B({'x', 0, 'y', 13, 10, 0x82, 0xA0, 13, 10})},
    };
    for (const auto& [lines, bytes] : cases) {
        SaveLines(ListOf(lines), path("out.txt"));
        EXPECT_EQ(read("out.txt"), bytes);
    }
    // A list changed line by line is written the same way.
    LineList changed{"a", "b"};
    changed.replace(1, "longer");
    SaveLines(changed, path("out.txt"));
    EXPECT_EQ(read("out.txt"), "a\r\nlonger\r\n");
    // A line longer than the pieces written, between short ones.
    const std::string huge(std::size_t{3} << 20, 'h');
    LineList withHuge{"a", huge, "b"};
    withHuge.replace(2, "bb");
    SaveLines(withHuge, path("out.txt"));
    EXPECT_TRUE(read("out.txt") == "a\r\n" + huge + "\r\nbb\r\n");
    EXPECT_EQ(entries(), (Lines{"out.txt"}));
}

// However a list holds its lines after passes (in the bytes they were read
// in, rewritten in order by a pass, replaced one by one among the others, in
// runs longer than the pieces written and shorter), it is saved with each
// break setting as a list of the same lines built whole, with or without a
// progress to tell.
TEST_F(TextFile, SaveWritesEveryLayoutOfTheLinesAlike) {
    constexpr std::size_t kLines = 40'000; // about 600 KB
    const auto text = [](std::size_t i, char c) {
        return std::string(i % 7 * 3, c) + "#" + std::to_string(i);
    };
    const auto endOf = [](std::size_t i) {
        return i + 1 == kLines ? LineEnd::None
               : i % 97 == 5   ? LineEnd::Lf
               : i % 101 == 7  ? LineEnd::Cr
                               : LineEnd::CrLf;
    };
    struct Layout {
        const char* name;
        std::function<void(LineList&, Lines&)> change;
    };
    const Layout layouts[] = {
        {"as read", [](LineList&, Lines&) {}},
        {"a run rewritten in order",
         [&](LineList& list, Lines& lines) {
             LineList::Rewriter rewriter(list);
             for (std::size_t i = 1000; i < 30'000; ++i) {
                 lines[i] = text(i, 'r');
                 rewriter.rewrite(i, [&](auto& bytes) { bytes.append(lines[i]); });
             }
             rewriter.finish();
         }},
        {"every third line replaced",
         [&](LineList& list, Lines& lines) {
             for (std::size_t i = 0; i < kLines; i += 3) {
                 lines[i] = text(i, 't');
                 list.replace(i, lines[i]);
             }
         }},
        {"a long line that ended in LF",
         [&](LineList& list, Lines& lines) {
             lines[102] = std::string(300'000, 'M');
             list.replace(102, lines[102]);
         }},
        {"a long line and a short one among them",
         [&](LineList& list, Lines& lines) {
             lines[20'000] = std::string(300'000, 'L');
             list.replace(20'000, lines[20'000]);
             lines[20'002] = "s";
             list.replace(20'002, lines[20'002]);
         }},
    };
    const std::pair<LineBreak, const char*> breaks[] = {
        {LineBreak::CrLf, "crlf"}, {LineBreak::Lf, "lf"}, {LineBreak::Keep, "keep"}};
    for (const Layout& layout : layouts) {
        Lines lines;
        LineList list;
        for (std::size_t i = 0; i < kLines; ++i) {
            lines.push_back(text(i, static_cast<char>('a' + i % 26)));
            list.append(lines.back(), endOf(i));
        }
        const LineList asRead = list; // shares the bytes read
        layout.change(list, lines);
        for (const auto& [lineBreak, breakName] : breaks) {
            std::string expected;
            for (std::size_t i = 0; i < kLines; ++i) {
                expected += lines[i];
                if (lineBreak == LineBreak::CrLf)
                    expected += "\r\n";
                else if (lineBreak == LineBreak::Lf)
                    expected += "\n";
                else
                    expected += endOf(i) == LineEnd::CrLf ? "\r\n"
                                : endOf(i) == LineEnd::Lf ? "\n"
                                : endOf(i) == LineEnd::Cr ? "\r"
                                                          : "";
            }
            for (const bool told : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << layout.name << ", " << breakName << (told ? ", told" : ""));
                std::uint64_t heard = 0;
                Progress progress;
                if (told)
                    progress = [&](std::uint64_t done, std::uint64_t) {
                        EXPECT_GE(done, heard);
                        heard = done;
                        return true;
                    };
                SaveLines(list, path("out.txt"), TextFormat{}, lineBreak, FileOps::System(),
                          progress);
                EXPECT_TRUE(read("out.txt") == expected);
            }
        }
    }
}

TEST_F(TextFile, LoadThenSaveKeepsEveryByteButTheBreaks) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 3000);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        const int n = len(rng);
        for (int i = 0; i < n; ++i)
            text.push_back(static_cast<char>(byte(rng) < 20 ? "\r\n"[byte(rng) & 1] : byte(rng)));
        write("in.txt", text);
        LineList first;
        LoadLines(first, path("in.txt"));
        SaveLines(first, path("out.txt"));
        LineList second;
        LoadLines(second, path("out.txt"));
        ASSERT_EQ(first, second);
        // Without its breaks the text is unchanged, byte for byte.
        std::string plain, saved = read("out.txt");
        for (char c : text)
            if (c != '\r' && c != '\n')
                plain.push_back(c);
        std::erase_if(saved, [](char c) { return c == '\r' || c == '\n'; });
        ASSERT_EQ(saved, plain);
    }
}

TEST_F(TextFile, LoadFailuresLeaveTheListAlone) {
    LineList lines{"kept"};
    EXPECT_THROW(LoadLines(lines, path("missing.txt")), FileOpenError);
    EXPECT_THROW(LoadLines(lines, dir_.string()), FileOpenError); // a folder
    EXPECT_THROW(LoadLines(lines, ""), FileOpenError);
    EXPECT_EQ(lines.toVector(), (Lines{"kept"}));
    try {
        LoadLines(lines, path("missing.txt"));
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル " + path("missing.txt") + " は開けません");
    }
}

TEST_F(TextFile, CheckFileAccess) {
    write("here.txt", "x");
    EXPECT_EQ(CheckFileAccess(path("here.txt")), 0);
    EXPECT_EQ(CheckFileAccess(dir_.string()), 0);
    EXPECT_EQ(CheckFileAccess(path("gone.txt")), -1);
    EXPECT_EQ(CheckFileAccess(""), -1);
}

TEST_F(TextFile, SaveKeepsPermissionBitsAndFollowsLinks) {
    write("target.txt", "old");
    ::chmod(path("target.txt").c_str(), 0640);
    fs::create_symlink("target.txt", path("link.txt"));
    SaveLines(LineList{"new"}, path("link.txt"));
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(read("target.txt"), "new\r\n");
    EXPECT_EQ(fs::status(path("target.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const mode_t mask = ::umask(022);
    SaveLines(LineList{"n"}, path("fresh.txt"));
    ::umask(mask);
    EXPECT_EQ(fs::status(path("fresh.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

namespace {

// Fails one system call the way a full disk or a lost folder would.
struct FailingOps : FileOps {
    enum What { Write, ShortWrite, Fsync, Rename, Mkstemp } what;
    explicit FailingOps(What w) : what(w) {}
    ssize_t write(int fd, const void* b, size_t n) override {
        if (what == Write) {
            errno = ENOSPC;
            return -1;
        }
        if (what == ShortWrite) {
            if (n > 3 && FileOps::write(fd, b, 3) == 3)
                return 3;
            errno = ENOSPC;
            return 0;
        }
        return FileOps::write(fd, b, n);
    }
    int fsync(int fd) override { return what == Fsync ? (errno = EIO, -1) : FileOps::fsync(fd); }
    int rename(const char* a, const char* b) override {
        return what == Rename ? (errno = EXDEV, -1) : FileOps::rename(a, b);
    }
    int mkstemp(char* t) override {
        return what == Mkstemp ? (errno = EACCES, -1) : FileOps::mkstemp(t);
    }
};

} // namespace

TEST_F(TextFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        FailingOps::What what;
        bool createError; // otherwise a write error
    };
    const Case cases[] = {{FailingOps::Write, false},
                          {FailingOps::ShortWrite, false},
                          {FailingOps::Fsync, false},
                          {FailingOps::Rename, true},
                          {FailingOps::Mkstemp, true}};
    for (const Case& c : cases) {
        write("keep.txt", "precious");
        FailingOps ops(c.what);
        try {
            SaveLines(LineList{"new content that is long enough"}, path("keep.txt"), ops);
            ADD_FAILURE() << "no failure for case " << c.what;
        } catch (const FileCreateError& e) {
            EXPECT_TRUE(c.createError) << c.what;
            EXPECT_EQ(std::string(e.what()), "ファイル " + path("keep.txt") + " を作成できません");
        } catch (const WriteError&) {
            EXPECT_FALSE(c.createError) << c.what;
        }
        EXPECT_EQ(read("keep.txt"), "precious") << c.what;
        EXPECT_EQ(entries(), (Lines{"keep.txt"})) << c.what;
    }
}

TEST_F(TextFile, SaveIntoAMissingFolderOrOverAFolderFails) {
    EXPECT_THROW(SaveLines(LineList{"x"}, path("no/such/folder.txt")), FileCreateError);
    fs::create_directory(path("sub"));
    EXPECT_THROW(SaveLines(LineList{"x"}, path("sub")), FileCreateError);
    EXPECT_THROW(SaveLines(LineList{"x"}, ""), FileCreateError);
    EXPECT_EQ(entries(), (Lines{"sub"}));
}

namespace {

// Puts something of its own at the first name the writer picks for its
// temporary file, just before the writer's open: what another user could
// place in the folder at that moment.
struct NamePlantingOps : FileOps {
    std::function<void(const std::string&)> plant;
    std::vector<std::string> triedNames;
    int open(const char* path, int flags, mode_t mode) override {
        if (flags & O_CREAT) {
            triedNames.push_back(path);
            if (triedNames.size() == 1)
                plant(path);
        }
        return FileOps::open(path, flags, mode);
    }
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// The temporary file is a new file of the writer's own, readable by its owner
// alone, whatever stands at the name first picked.
TEST_F(TextFile, TemporaryFileIsNewAndPrivate) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a link to another file",
         [&](const std::string& at) { fs::create_symlink(path("victim.txt"), at); }},
        {"a dangling link",
         [&](const std::string& at) { fs::create_symlink(path("made-through-link.txt"), at); }},
        {"a file", [&](const std::string& at) { std::ofstream(at) << "someone's"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        write("victim.txt", "victim");
        NamePlantingOps ops;
        ops.plant = c.plant;
        const mode_t mask = ::umask(0);
        {
            SafeFileWriter writer(path("out.txt"), ops);
            writer.write("new");
            ASSERT_EQ(ops.triedNames.size(), 2u);
            EXPECT_NE(ops.triedNames[0], ops.triedNames[1]);
            EXPECT_EQ(ModeOf(ops.triedNames[1]), S_IFREG | 0600);
            writer.commit();
        }
        ::umask(mask);
        EXPECT_EQ(read("out.txt"), "new");
        EXPECT_EQ(read("victim.txt"), "victim");
        EXPECT_FALSE(fs::exists(path("made-through-link.txt")));
        // What was planted stays as it was; the writer's own file is gone.
        EXPECT_TRUE(fs::exists(fs::symlink_status(ops.triedNames[0])));
        EXPECT_FALSE(fs::exists(fs::symlink_status(ops.triedNames[1])));
    }
}

// Targets that must not be replaced: the save fails with the create error and
// leaves every file as it was, and no temporary file.
TEST_F(TextFile, SaveRefusesTargetsItMustNotReplace) {
    struct Case {
        const char* what;
        std::function<void()> make; // makes "target" and what else the case needs
        Lines left;                 // the folder's names afterwards
    };
    const Case cases[] = {
        {"a read-only file",
         [&] {
             write("target", "old");
             ::chmod(path("target").c_str(), 0444);
         },
         {"target"}},
        {"a read-only file behind a link",
         [&] {
             write("file", "old");
             ::chmod(path("file").c_str(), 0444);
             fs::create_symlink("file", path("target"));
         },
         {"file", "target"}},
        {"a loop of links",
         [&] {
             fs::create_symlink("lb", path("target"));
             fs::create_symlink("target", path("lb"));
         },
         {"lb", "target"}},
        {"a link to itself", [&] { fs::create_symlink("target", path("target")); }, {"target"}},
        {"a FIFO", [&] { ::mkfifo(path("target").c_str(), 0644); }, {"target"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        c.make();
        const auto before = fs::symlink_status(path("target")).type();
        try {
            SaveLines(LineList{"new"}, path("target"));
            ADD_FAILURE() << "saved";
        } catch (const FileCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル " + path("target") + " を作成できません");
        }
        EXPECT_EQ(fs::symlink_status(path("target")).type(), before);
        if (fs::exists(path("file"))) {
            EXPECT_EQ(read("file"), "old");
        }
        EXPECT_EQ(entries(), c.left);
    }
}

TEST_F(TextFile, SaveKeepsOwnerAndGroupWhereAllowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another owner";
    write("target.txt", "old");
    ASSERT_EQ(::chown(path("target.txt").c_str(), 4321, 8765), 0);
    SaveLines(LineList{"new"}, path("target.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(path("target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(read("target.txt"), "new\r\n");
}

namespace {

// Fails the n-th call of ftruncate (the end of a copy of whole content).
struct FailingTruncateOps : FileOps {
    int failAt;
    int calls = 0;
    explicit FailingTruncateOps(int n) : failAt(n) {}
    int ftruncate(int fd, off_t length) override {
        if (++calls == failAt) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::ftruncate(fd, length);
    }
};

} // namespace

// A file with more than one name keeps them all: every name shows the new
// bytes, or, when the save fails, the old ones.
TEST_F(TextFile, SaveKeepsHardLinks) {
    struct Case {
        const char* what;
        int failAt; // which copy of content fails: 0 none, 1 the copy aside, 2 the new bytes
        std::string after;
    };
    const Case cases[] = {
        {"saved", 0, "new\r\n"},
        {"the copy aside fails", 1, std::string(5000, 'o')},
        {"writing into the file fails", 2, std::string(5000, 'o')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        write("a", std::string(5000, 'o'));
        fs::create_hard_link(path("a"), path("b"));
        FailingTruncateOps ops(c.failAt);
        if (c.failAt == 0)
            SaveLines(LineList{"new"}, path("a"), ops);
        else
            EXPECT_THROW(SaveLines(LineList{"new"}, path("a"), ops), WriteError);
        EXPECT_EQ(read("a"), c.after);
        EXPECT_EQ(read("b"), c.after);
        EXPECT_EQ(fs::hard_link_count(path("a")), 2u);
        EXPECT_EQ(entries(), (Lines{"a", "b"}));
    }
}

namespace {

// Hands `atTruncate` the count of each ftruncate (the end of a copy of whole
// content, 1 for the first); the call fails with ENOSPC when it says false.
struct TruncateHookOps : FileOps {
    std::function<bool(int)> atTruncate;
    int calls = 0;
    explicit TruncateHookOps(std::function<bool(int)> hook) : atTruncate(std::move(hook)) {}
    int ftruncate(int fd, off_t length) override {
        if (!atTruncate(++calls)) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::ftruncate(fd, length);
    }
};

} // namespace

// The clean-up of a program that a signal ends, run in the middle of a save
// of a file of two names: while the old bytes are being copied aside, their
// copy is removed with the temporary file; once the file itself is being
// written, the copy may be the one whole copy of the old bytes, and stays.
TEST_F(TextFile, CleanUpInTheMiddleOfASaveInPlace) {
    struct Case {
        const char* what;
        int at;              // the ftruncate the clean-up runs at
        bool copyAsideStays; // beside a and b right after it
    };
    const Case cases[] = {
        {"the old bytes copied aside", 1, false},
        {"the new bytes written into the file", 2, true},
    };
    const std::string old(5000, 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        write("a", old);
        fs::create_hard_link(path("a"), path("b"));
        Lines left;
        std::string copyAside;
        TruncateHookOps ops([&](int call) {
            if (call == c.at) {
                SafeFileWriter::RemoveTemporaryFiles();
                left = entries();
                if (left.size() == 3 && left[0].starts_with(".rowsmith-"))
                    copyAside = read(left[0]);
            }
            return true;
        });
        SaveLines(LineList{"new"}, path("a"), ops);
        EXPECT_EQ(left.size(), c.copyAsideStays ? 3u : 2u);
        EXPECT_EQ(left.back(), "b");
        if (c.copyAsideStays) {
            EXPECT_TRUE(copyAside == old);
        }
        // The save itself went on to its end.
        EXPECT_EQ(read("a"), "new\r\n");
        EXPECT_EQ(read("b"), "new\r\n");
        EXPECT_EQ(entries(), (Lines{"a", "b"}));
    }
}

// When even the old bytes cannot be written back, their copy aside stays on
// disk, and the clean-up of a program that a signal ends leaves it too.
TEST_F(TextFile, CopyAsideKeptWhenTheOldBytesCannotGoBack) {
    const std::string old(5000, 'o');
    write("a", old);
    fs::create_hard_link(path("a"), path("b"));
    TruncateHookOps ops([](int call) { return call == 1; });
    EXPECT_THROW(SaveLines(LineList{"new"}, path("a"), ops), WriteError);
    SafeFileWriter::RemoveTemporaryFiles();
    const Lines left = entries();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_TRUE(left[0].starts_with(".rowsmith-")) << left[0];
    EXPECT_TRUE(read(left[0]) == old);
}

// A signal handler removes the temporary files of the writers alive.
TEST_F(TextFile, TemporaryFilesCanBeRemovedAtOnce) {
    write("kept.txt", "old");
    SafeFileWriter first(path("kept.txt"));
    SafeFileWriter second(path("new.txt"));
    first.write("new");
    ASSERT_EQ(entries().size(), 3u);
    SafeFileWriter::RemoveTemporaryFiles();
    EXPECT_EQ(entries(), (Lines{"kept.txt"}));
    EXPECT_THROW(first.commit(), FileCreateError);
    EXPECT_EQ(read("kept.txt"), "old");
}

namespace {

// Changes the file being read after its first read, as another program might.
struct ChangingOps : FileOps {
    std::function<void()> change;
    int reads = 0;
    ssize_t read(int fd, void* buffer, size_t count) override {
        const ssize_t n = FileOps::read(fd, buffer, count);
        if (++reads == 1)
            change();
        return n;
    }
};

} // namespace

// Anything but a regular file is refused at once; a file that changes while
// it is read is refused rather than taken in part. The list stays.
TEST_F(TextFile, LoadRefusesWhatIsNoSteadyRegularFile) {
    ::mkfifo(path("fifo").c_str(), 0644);
    const std::string big(3 << 20, 'x');
    struct Case {
        const char* what;
        std::string name;
        std::function<void()> change = [] {};
    };
    const Case cases[] = {
        {"a FIFO without a writer", path("fifo")},
        {"an endless device", "/dev/zero"},
        {"a device", "/dev/null"},
        {"a folder", dir_.string()},
        {"a file that grows while it is read", path("grows"),
         [&] { std::ofstream(path("grows"), std::ios::app) << "more"; }},
        {"a file that shrinks while it is read", path("shrinks"),
         [&] { fs::resize_file(path("shrinks"), 10); }},
    };
    write("grows", big);
    write("shrinks", big);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangingOps ops;
        ops.change = c.change;
        LineList lines{"kept"};
        try {
            LoadLines(lines, c.name, ops);
            ADD_FAILURE() << "loaded";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル " + c.name + " は開けません");
        }
        EXPECT_EQ(lines.toVector(), Lines{"kept"});
    }
}
