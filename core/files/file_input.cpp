#include "core/files/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/files/file_output.h"
#include "core/files/temporary_file.h"
#include "core/text/codec.h"
#include "core/text/format_detector.h"

namespace rowsmith {
namespace {

// Standard input held back until its encoding is found stays in memory up
// to this size; the rest waits in an unlinked temporary file.
constexpr std::size_t kHoldInMemory = std::size_t{8} << 20;

// An unlinked temporary file in $TMPDIR (or /tmp), read and written; `file`
// names the input it holds bytes for in a failure.
int UnlinkedTemporary(FileOps& ops, const std::string& file) {
    const UnlinkedTemporaryFile made = MakeUnlinkedTemporary(ops);
    if (made.fd < 0)
        throw FileConversionError({FailureKind::NoTemporaryFile, file, made.error, made.folder});
    return made.fd;
}

void WriteTemporary(FileOps& ops, int fd, std::string_view bytes, const std::string& file) {
    try {
        WriteAll(ops, fd, bytes, {});
    } catch (const FileConversionError& e) {
        const int error = e.failure().error;
        throw FileConversionError(
            {FailureKind::NoTemporaryFile, file, error != 0 ? error : ENOSPC});
    }
}

// Reads up to `buffer.size()` bytes of `fd`; 0 at its end. `kind`: what a
// failure is, reading the input or a temporary file.
std::size_t ReadSome(FileOps& ops, int fd, std::span<char> buffer, FailureKind kind,
                     const std::string& file) {
    while (true) {
        const ssize_t n = ops.read(fd, buffer.data(), buffer.size());
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw FileConversionError({kind, file, errno});
    }
}

} // namespace

Input::Input(FileOps& ops, const std::string& input, int standardInput) : ops_(ops) {
    if (input.empty() || input == "-") {
        fd_ = standardInput;
        return;
    }
    file_ = input;
    fd_ = ops_.open(input.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd_ < 0)
        throw FileConversionError({FailureKind::CannotOpen, file_, errno});
    owned_ = true;
    struct stat st {};
    regularFile_ = ops_.fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (regularFile_)
        size_ = static_cast<std::uint64_t>(st.st_size);
}

Input::~Input() {
    if (owned_)
        ops_.close(fd_);
    if (heldBack_ >= 0)
        ops_.close(heldBack_);
}

void Input::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw FileConversionError({FailureKind::CannotRead, file_, errno});
}

std::size_t Input::fill(std::span<char> buffer) {
    std::size_t got = 0;
    while (got < buffer.size()) {
        const std::size_t n = read(buffer.subspan(got));
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::size_t Input::read(std::span<char> buffer) {
    if (replaying_) {
        if (const std::size_t n = readFrom(heldBack_, buffer, FailureKind::NoTemporaryFile))
            return n;
        replaying_ = false;
        ops_.close(std::exchange(heldBack_, -1));
    }
    return readFrom(fd_, buffer, FailureKind::CannotRead);
}

void Input::holdBack(std::string_view bytes) {
    makeHoldingFile();
    WriteTemporary(ops_, heldBack_, bytes, file_);
}

void Input::makeHoldingFile() {
    if (heldBack_ < 0)
        heldBack_ = UnlinkedTemporary(ops_, file_);
}

void Input::replayHeldBack() {
    if (heldBack_ < 0)
        return;
    if (ops_.lseek(heldBack_, 0, SEEK_SET) != 0)
        throw FileConversionError({FailureKind::NoTemporaryFile, file_, errno});
    replaying_ = true;
}

std::size_t Input::readFrom(int fd, std::span<char> buffer, FailureKind kind) {
    return ReadSome(ops_, fd, buffer, kind, file_);
}

FileConversionError NotValid(const Input& input, Encoding encoding, EncodingFault fault) {
    return FileConversionError({FailureKind::NotValidEncoding, input.file(), 0,
                                std::string(EncodingName(encoding)), fault});
}

// How many bytes at the start of `bytes` are ASCII.
std::size_t AsciiLength(std::span<const char> bytes) {
    return static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }) - bytes.begin());
}

// The input's format, and the bytes read ahead to find it (to be converted
// first). A file is read until its encoding is settled (a UTF-16 file is
// checked whole, so that nothing is written of a file that is no UTF-16) and
// read again from its start. Standard input is held back until its encoding
// is settled: in memory up to kHoldInMemory, the rest in a temporary file
// that is read again before the rest of the input; but an ASCII beginning
// longer than kHoldInMemory goes to `goAhead` (if set) as it comes.
TextFormat FindFormat(const FileConversionJob& job, Input& input, std::vector<char>& ahead,
                      const std::function<void(std::span<char>)>& goAhead, bool& closeCall) {
    std::vector<char> chunk(kReadChunk);
    if (input.rereadable() && (!job.encoding || IsUtf16(*job.encoding))) {
        FormatDetector detector;
        std::optional<Transcoder> utf16;
        Encoding utf16Encoding = Encoding::Utf16LE;
        std::string ignored;
        bool first = true;
        while (const std::size_t n = input.read(chunk)) {
            const std::string_view bytes(chunk.data(), n);
            detector.feed(bytes);
            if (first) {
                first = false;
                const Encoding e = job.encoding.value_or(detector.result(false).encoding);
                if (IsUtf16(e))
                    utf16.emplace("UTF-8", IconvName(utf16Encoding = e));
            }
            // A UTF-16 file is checked to its end; for the others reading
            // stops once the rest cannot change what they are.
            if (!utf16 && detector.settled())
                break;
            ignored.clear();
            if (utf16 && !utf16->convert(bytes, ignored))
                throw NotValid(input, utf16Encoding, EncodingFault::LoneSurrogate);
        }
        input.rewind();
        chunk.resize(input.fill(chunk));
        ahead = std::move(chunk);
        const TextFormat format =
            job.encoding ? TextFormat{*job.encoding, false} : detector.result();
        if (utf16 && !utf16->finished())
            throw NotValid(input, utf16Encoding, EncodingFault::OddByteCount);
        closeCall = !job.encoding && detector.closeCall();
        if (!job.encoding)
            return format;
    } else if (!job.encoding) {
        FormatDetector detector;
        bool ended = false;
        // Past kHoldInMemory of ASCII, that ASCII goes ahead (when `goAhead`
        // takes it) until the first byte above 0x7F; from there on the input
        // is held back again.
        bool goingAhead = false;
        while (!detector.settled()) {
            const std::size_t n = input.read(chunk);
            if (n == 0) {
                ended = true;
                break;
            }
            std::span<char> bytes(chunk.data(), n);
            detector.feed(std::string_view(bytes.data(), bytes.size()));
            if (!goingAhead && !input.holdingBack() && ahead.size() + n > kHoldInMemory) {
                // The temporary file is made before anything is written.
                input.makeHoldingFile();
                if (goAhead && AsciiLength(ahead) == ahead.size()) {
                    goingAhead = true;
                    goAhead(ahead);
                    ahead.clear();
                }
            }
            if (goingAhead) {
                const std::size_t ascii = AsciiLength(bytes);
                goAhead(bytes.first(ascii));
                bytes = bytes.subspan(ascii);
                if (!bytes.empty())
                    goingAhead = false;
            }
            if (!input.holdingBack())
                ahead.insert(ahead.end(), bytes.begin(), bytes.end());
            else
                input.holdBack(std::string_view(bytes.data(), bytes.size()));
        }
        input.replayHeldBack();
        closeCall = detector.closeCall(ended);
        return detector.result(ended);
    } else {
        ahead.resize(3);
        ahead.resize(input.fill(ahead));
    }
    const std::string_view head(ahead.data(), ahead.size());
    return {*job.encoding, !ByteOrderMark(*job.encoding).empty() &&
                               head.starts_with(ByteOrderMark(*job.encoding))};
}

} // namespace rowsmith
