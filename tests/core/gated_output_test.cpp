// Standard output held back until nothing can fail: past what is held in
// memory, in an unlinked temporary file; written out whole and in order at
// the end, or not at all.
#include "core/files/gated_output.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/file_failure.h"

using namespace rowsmith;

namespace {

// What reaches standard output, and whether it was finished.
struct Recorded {
    std::string bytes;
    bool finished = false;
};

class RecordingOutput : public Output {
public:
    explicit RecordingOutput(Recorded& into) : into_(into) {}
    void write(std::string_view bytes) override { into_.bytes.append(bytes); }
    void finish() override { into_.finished = true; }

private:
    Recorded& into_;
};

// The system's calls, with the temporary files watched: how many were made,
// the bytes written to them and whether they were closed. With `noTemporary`,
// none can be made (as in a folder that does not exist).
struct WatchingOps : FileOps {
    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) != O_TMPFILE)
            return FileOps::open(path, flags, mode);
        if (noTemporary) {
            errno = ENOENT;
            return -1;
        }
        const int fd = FileOps::open(path, flags, mode);
        if (fd >= 0) {
            ++made;
            spool = fd;
        }
        return fd;
    }
    int mkstemp(char*) override {
        ADD_FAILURE() << "a named temporary file where O_TMPFILE is at hand";
        errno = EINVAL;
        return -1;
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        const ssize_t n = FileOps::write(fd, buffer, count);
        if (fd == spool && n > 0)
            spooled += static_cast<std::size_t>(n);
        return n;
    }
    int close(int fd) override {
        if (fd == spool) {
            spool = -1;
            ++closed;
        }
        return FileOps::close(fd);
    }

    bool noTemporary = false;
    int made = 0;
    int closed = 0;
    int spool = -1;
    std::size_t spooled = 0;
};

// Pieces of every size around the limits, each of other bytes.
std::vector<std::string> Pieces(std::size_t total) {
    std::vector<std::string> pieces;
    std::size_t size = 0;
    for (std::size_t k = 0; size < total; ++k) {
        std::string piece((k * 37) % 1500 + 1, 'a');
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<char>('!' + (size + i) % 90);
        size += piece.size();
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

constexpr std::size_t kInMemory = 10'000;

// Held to the end (none to ask, or told no): nothing reaches standard output
// before finish(), then every byte in order. Past the bytes held in memory
// the rest waits in one temporary file, closed at the end.
TEST(GatedOutput, HeldToTheEndInMemoryThenInATemporaryFile) {
    const struct {
        const char* name;
        std::size_t total;
        bool asked; // a gate to ask, which says no
        bool spooled;
    } cases[] = {
        {"a little, none to ask", 3'000, false, false},
        {"up to the memory held, told no", kInMemory - 1'000, true, false},
        {"past it, none to ask", 5 * kInMemory, false, true},
        {"past it, told no", 50 * kInMemory, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded recorded;
        WatchingOps ops;
        std::string expected;
        {
            int asked = 0;
            std::function<bool()> mayWrite;
            if (c.asked)
                mayWrite = [&] {
                    ++asked;
                    return false;
                };
            GatedOutput out(std::make_unique<RecordingOutput>(recorded), mayWrite, ops, kInMemory);
            for (const std::string& piece : Pieces(c.total)) {
                out.write(piece);
                expected += piece;
            }
            EXPECT_EQ(recorded.bytes, "");
            EXPECT_EQ(ops.made, c.spooled ? 1 : 0);
            if (c.spooled) {
                EXPECT_GE(ops.spooled, expected.size() - kInMemory);
            }
            EXPECT_EQ(asked, c.asked && expected.size() > 4096 ? 1 : 0);
            out.finish();
        }
        EXPECT_TRUE(recorded.bytes == expected);
        EXPECT_TRUE(recorded.finished);
        EXPECT_EQ(ops.closed, ops.made);
    }
}

// Told yes, it writes through: nothing is held however much follows.
TEST(GatedOutput, ToldItMayWriteItWritesThrough) {
    Recorded recorded;
    WatchingOps ops;
    GatedOutput out(
        std::make_unique<RecordingOutput>(recorded), [] { return true; }, ops, kInMemory);
    std::string expected;
    for (const std::string& piece : Pieces(5 * kInMemory)) {
        out.write(piece);
        expected += piece;
        if (expected.size() > 4096) {
            EXPECT_EQ(recorded.bytes.size(), expected.size());
        }
    }
    out.finish();
    EXPECT_TRUE(recorded.bytes == expected);
    EXPECT_EQ(ops.made, 0);
}

// A conversion that fails ends without finish(): nothing held reaches
// standard output, and the temporary file is closed (being unlinked, it is
// gone with that). Without a temporary file to be had, the write that needs
// one fails, naming the folder, and nothing is written either.
TEST(GatedOutput, NothingIsWrittenWhenTheConversionOrTheTemporaryFileFails) {
    for (const bool noTemporary : {false, true}) {
        SCOPED_TRACE(noTemporary ? "no temporary file" : "the conversion fails");
        Recorded recorded;
        WatchingOps ops;
        ops.noTemporary = noTemporary;
        bool failed = false;
        {
            GatedOutput out(std::make_unique<RecordingOutput>(recorded), {}, ops, kInMemory);
            try {
                for (const std::string& piece : Pieces(3 * kInMemory))
                    out.write(piece);
            } catch (const FileConversionError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("cannot hold standard output back"),
                          std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("No such file or directory"),
                          std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(failed, noTemporary);
        EXPECT_EQ(recorded.bytes, "");
        EXPECT_FALSE(recorded.finished);
        EXPECT_EQ(ops.made, noTemporary ? 0 : 1);
        EXPECT_EQ(ops.closed, ops.made);
    }
}

} // namespace
