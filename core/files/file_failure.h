// Why a file could not be converted, as facts: what failed, the file, and the
// system's error number. Core never words a failure for the user; the window
// says it in Japanese (ui/FailureText), the batch command in the user's
// language (cli/messages).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace rowsmith {

enum class FailureKind {
    CannotOpen,           // the input could not be opened (error)
    CannotRead,           // reading the input failed (error)
    NotRegularFile,       // a folder, device, FIFO or socket where a file was to be converted
    NotText,              // the input holds a NUL byte and is not UTF-16: a binary file
    NotValidEncoding,     // the input is not valid in its encoding (detail: the encoding's name;
                          // reason: what is wrong)
    CannotWrite,          // writing the output failed (error: ENOSPC, EDQUOT, EIO, ...)
    CannotCreate,         // the output (or its temporary file) could not be made or put in place
    ReadOnly,             // the output exists and may not be written (its mode has no write bit
                          // for us, or its file system is mounted read-only)
    NoTemporaryFile,      // no temporary file could be made to hold the input back (error)
    TargetIsSource,       // into a folder: the target is one of the files converted
    TargetWrittenThisRun, // into a folder: a file of the same name was written there in this run
    NotWritableAsUtf16,   // a line holds bytes that are no UTF-8, for a UTF-16 output
    CannotHoldOutput,     // standard output, held until every number is known to be writable,
                          // found no temporary file, or its temporary file failed (error;
                          // detail: the folder, when none could be made)
};

// What InvalidEncoding found wrong.
enum class EncodingFault {
    None,
    OddByteCount,
    LoneSurrogate,
};

struct FileFailure {
    FileFailure(FailureKind kind, std::string file = {}, int error = 0, std::string detail = {},
                EncodingFault fault = EncodingFault::None)
        : kind(kind), file(std::move(file)), error(error), detail(std::move(detail)), fault(fault) {
    }

    FailureKind kind;
    std::string file; // as the user named it (empty: standard input or output)
    int error = 0;    // errno, 0 when the system reported none
    // The encoding's name for NotValidEncoding and NotWritableAsUtf16, the
    // folder for NoTemporaryFile.
    std::string detail;
    EncodingFault fault = EncodingFault::None;
};

// A file could not be read or written. what() is a plain English wording for
// logs and tests; users are told through the kind.
class FileConversionError : public std::runtime_error {
public:
    explicit FileConversionError(FileFailure failure);
    const FileFailure& failure() const noexcept { return failure_; }

private:
    FileFailure failure_;
};

// The English wording of `failure` (what() of its error).
std::string EnglishText(const FileFailure& failure);

} // namespace rowsmith
