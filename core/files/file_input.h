// Reading the input of a conversion: a file, or standard input, whose bytes
// read to find its format are held back (in memory, then in an unlinked
// temporary file) and read again; and finding that format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_conversion.h"
#include "core/files/file_failure.h"
#include "core/files/file_ops.h"
#include "core/text/encoding.h"

namespace rowsmith {

// Large enough that the system calls cost nothing next to the conversion,
// small enough to stay in the cache.
inline constexpr std::size_t kReadChunk = std::size_t{1} << 17;

class Input {
public:
    // `input` empty or "-": standard input, `standardInput`. Throws
    // FileConversionError (CannotOpen).
    Input(FileOps& ops, const std::string& input, int standardInput);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // As the user named it; empty for standard input.
    const std::string& file() const { return file_; }
    // The size of a regular file when it was opened; 0 for anything else.
    std::uint64_t size() const { return size_; }
    // A file that can be read twice (for finding its encoding first).
    bool rereadable() const { return regularFile_; }
    void rewind();
    // Reads until `buffer` is full or the input ends; the bytes read.
    std::size_t fill(std::span<char> buffer);

    // Up to `buffer.size()` bytes; 0 at the end of the input. The bytes held
    // back come first.
    std::size_t read(std::span<char> buffer);

    // Keeps bytes already read in an unlinked temporary file (in $TMPDIR, or
    // /tmp), to be read again after replayHeldBack().
    void holdBack(std::string_view bytes);
    void makeHoldingFile();
    bool holdingBack() const { return heldBack_ >= 0; }
    // From now on read() gives the bytes held back first.
    void replayHeldBack();

private:
    std::size_t readFrom(int fd, std::span<char> buffer, FailureKind kind);

    FileOps& ops_;
    int fd_ = -1;
    bool owned_ = false;
    bool regularFile_ = false;
    std::uint64_t size_ = 0;
    std::string file_;
    int heldBack_ = -1;
    bool replaying_ = false;
};

// The failure of an input that is not valid in `encoding`.
FileConversionError NotValid(const Input& input, Encoding encoding, EncodingFault fault);

// How many bytes at the start of `bytes` are ASCII.
std::size_t AsciiLength(std::span<const char> bytes);

// The input's format, and the bytes read ahead to find it (to be converted
// first). A file is read until its encoding is settled (a UTF-16 file is
// checked whole, so that nothing is written of a file that is no UTF-16) and
// read again from its start. Standard input is held back until its encoding
// is settled: in memory up to kHoldInMemory, the rest in a temporary file
// that is read again before the rest of the input; but an ASCII beginning
// longer than kHoldInMemory goes to `goAhead` (if set) as it comes.
TextFormat FindFormat(const FileConversionJob& job, Input& input, std::vector<char>& ahead,
                      const std::function<void(std::span<char>)>& goAhead, bool& closeCall);

} // namespace rowsmith
