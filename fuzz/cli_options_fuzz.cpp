// The batch command's option parsing: any argument list gives a conversion, a
// failure to reach a file (exit 1) or a usage error (exit 2), never a crash;
// a usage error or a failure writes nothing. Files are not touched: every
// file name fails to open, and standard input and output live in memory.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"

using namespace rowsmith;

namespace {

constexpr int kIn = 1000;
constexpr int kOut = 1001;
constexpr std::string_view kInput = "aB\r\nc\x82\xa0z\n\nlast";

void Check(bool holds) {
    if (!holds)
        __builtin_trap();
}

class MemoryOps : public FileOps {
public:
    int open(const char*, int, mode_t) override { return fail(ENOENT); }
    int mkstemp(char*) override { return fail(EACCES); }
    int stat(const char*, struct stat*) override { return fail(ENOENT); }
    int access(const char*, int) override { return fail(ENOENT); }
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (fd != kIn)
            return fail(EBADF);
        const std::size_t n = std::min(count, kInput.size() - read_);
        kInput.copy(static_cast<char*>(buffer), n, read_);
        read_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (fd != kOut)
            return fail(EBADF);
        out.append(static_cast<const char*>(buffer), count);
        return static_cast<ssize_t>(count);
    }

    std::string out;

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
    std::size_t read_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The arguments are the input cut at NUL bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    for (std::size_t at = 0; at <= text.size() && args.size() < 24;) {
        const std::size_t end = std::min(text.find('\0', at), text.size());
        args.push_back(text.substr(at, end - at));
        at = end + 1;
    }

    MemoryOps ops;
    std::string diagnostics;
    cli::Io io;
    io.standardInput = kIn;
    io.standardOutput = kOut;
    io.files = &ops;
    io.diagnostics = [&](std::string_view line) { diagnostics += line; };
    const int code = cli::Run(args, io);

    Check(code == cli::kExitOk || code == cli::kExitIoFailure || code == cli::kExitUsage);
    if (code != cli::kExitOk) {
        Check(ops.out.empty());
        Check(diagnostics.starts_with("rowsmith-cli: "));
    }
    if (code == cli::kExitUsage)
        Check(diagnostics.ends_with("Try 'rowsmith-cli --help' for more information.\n"));
    if (code == cli::kExitOk && !ops.out.starts_with("Usage:") &&
        !ops.out.starts_with("rowsmith-cli ")) {
        // A conversion of the four lines of the input.
        std::size_t breaks = 0;
        for (std::size_t at = 0; (at = ops.out.find("\r\n", at)) != std::string::npos; at += 2)
            ++breaks;
        Check(breaks == 4 && ops.out.ends_with("\r\n"));
    }
    return 0;
}
