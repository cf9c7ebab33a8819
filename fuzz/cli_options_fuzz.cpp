// The batch command's option parsing: any argument list gives a conversion, a
// failure to reach a file (exit 1) or a usage error (exit 2), never a crash;
// a usage error or a failure writes nothing, and a conversion writes as many
// lines as the input has, each followed by the break --eol asks for. Files
// are not touched: every file name fails to open, and standard input and
// output live in memory. What the run should have done is read here from the
// arguments and the input's bytes alone, not by the parser or the detector
// under test.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "core/lines/line_end.h"
#include "core/text/encoding.h"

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

// The input has no byte-order mark and is no valid UTF-8 (0x82 0xA0 is
// Shift-JIS's あ): found, it is read in bytes, as Shift-JIS, EUC-JP and
// UTF-8 all read its breaks; chosen as UTF-16, in 16-bit units, none of
// which is a CR or an LF: one line without a break.

// What a successful run of `args` was asked to do, read here on its own:
// the option names that take a value, "--" ending the options, a value
// after "=" or in the next argument, and the last --eol and --encoding.
struct Asked {
    enum class Action { Convert, Help, Version, Count, Detect } action = Action::Convert;
    std::string eol = "crlf";
    bool utf16 = false;
    bool bigEndian = false;
};

Asked ReadAsked(const std::vector<std::string_view>& args) {
    static constexpr std::string_view kTakeValues[] = {
        "--output", "--case",     "--half",   "--full",   "--kana",           "--pad",   "--width",
        "--step",   "--start",    "--head",   "--after",  "--tail",           "--lines", "--match",
        "--eol",    "--encoding", "--format", "--repeat", "--numbered-before"};
    Asked asked;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help") {
            asked.action = Asked::Action::Help;
            break;
        }
        if (arg == "--version") {
            asked.action = Asked::Action::Version;
            break;
        }
        if (arg == "-o") {
            ++i;
            continue;
        }
        // One line about the input instead of the conversion (unless
        // --help or --version comes after).
        if (arg == "--count" || arg == "--detect") {
            asked.action = arg == "--count" ? Asked::Action::Count : Asked::Action::Detect;
            continue;
        }
        if (!arg.starts_with("--"))
            continue;
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        if (std::find(std::begin(kTakeValues), std::end(kTakeValues), name) ==
            std::end(kTakeValues))
            continue;
        std::string_view value;
        if (eq != std::string_view::npos)
            value = arg.substr(eq + 1);
        else if (++i < args.size())
            value = args[i];
        std::string lower(value);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "--eol") {
            asked.eol = lower;
        } else if (name == "--encoding") {
            asked.utf16 = lower == "utf-16le" || lower == "utf-16be";
            asked.bigEndian = lower == "utf-16be";
        }
    }
    return asked;
}

// The text as the code units its lines are split in: bytes, or the 16-bit
// units of UTF-16.
std::u16string Units(std::string_view bytes, Encoding encoding) {
    std::u16string units;
    if (!IsUtf16(encoding)) {
        for (const char b : bytes)
            units.push_back(static_cast<unsigned char>(b));
        return units;
    }
    Check(bytes.size() % 2 == 0);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(encoding == Encoding::Utf16LE ? first | second << 8
                                                                            : first << 8 | second));
    }
    return units;
}

// The break after each line of a text: CR LF, LF, a lone CR, or none after a
// last line that has none.
std::vector<LineEnd> BreaksOf(std::u16string_view text) {
    std::vector<LineEnd> breaks;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            breaks.push_back(LineEnd::Lf);
        } else if (text[i] == u'\r') {
            const bool crLf = i + 1 < text.size() && text[i + 1] == u'\n';
            breaks.push_back(crLf ? LineEnd::CrLf : LineEnd::Cr);
            i += crLf;
        } else {
            continue;
        }
        lineStart = i + 1;
    }
    if (lineStart < text.size())
        breaks.push_back(LineEnd::None);
    return breaks;
}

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
    if (code != cli::kExitOk)
        return 0;
    // Read again, the arguments tell what the run did.
    const Asked asked = ReadAsked(args);
    if (asked.action == Asked::Action::Count || asked.action == Asked::Action::Detect) {
        // One line: the lines and those in scope (4 lines, or one unit line
        // of UTF-16), or the encoding and the break.
        Check(ops.out.ends_with("\n") && std::count(ops.out.begin(), ops.out.end(), '\n') == 1);
        if (asked.action == Asked::Action::Count)
            Check(ops.out.starts_with(asked.utf16 ? "1 " : "4 "));
        else if (asked.utf16)
            Check(ops.out.starts_with(asked.bigEndian ? "utf-16be " : "utf-16le "));
        return 0;
    }
    if (asked.action != Asked::Action::Convert) {
        Check(
            ops.out.starts_with(asked.action == Asked::Action::Help ? "Usage:" : "rowsmith-cli "));
        return 0;
    }
    // A conversion of standard input (no file opens): its lines, each with
    // the break --eol asks for. No text typed can hold a break, nor does
    // converting a line make one. The input's own breaks, as read above.
    const Encoding encoding = !asked.utf16      ? Encoding::ShiftJis
                              : asked.bigEndian ? Encoding::Utf16BE
                                                : Encoding::Utf16LE;
    std::vector<LineEnd> expected =
        asked.utf16 ? std::vector<LineEnd>{LineEnd::None}
                    : std::vector<LineEnd>{LineEnd::CrLf, LineEnd::Lf, LineEnd::Lf, LineEnd::None};
    for (LineEnd& end : expected) {
        if (asked.eol == "crlf")
            end = LineEnd::CrLf;
        else if (asked.eol == "lf")
            end = LineEnd::Lf;
    }
    Check(BreaksOf(Units(ops.out, encoding)) == expected);
    return 0;
}
