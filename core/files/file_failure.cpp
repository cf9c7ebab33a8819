/*
 * Turns the facts of a FileFailure into one plain English sentence, which FileConversionError
 * hands to std::runtime_error as its what() text while keeping the failure itself for callers.
 * EnglishText chooses a wording by kind. Small helpers name the file, give the system's message
 * for a nonzero error number or a fixed fallback, and add what was wrong with an encoding in
 * parentheses.
 */
#include "core/files/file_failure.h"

#include <string_view>
#include <system_error>
#include <utility>

namespace rowsmith {
namespace {

// An empty name stands for standard input or output, so the caller's wording is used; a file
// "a.csv" comes out as 'a.csv' in quotes.
std::string Named(const FileFailure& f, std::string_view standard) {
    return f.file.empty() ? std::string(standard) : "'" + f.file + "'";
}

std::string Because(const FileFailure& f, std::string_view otherwise) {
    // Zero means the system reported no error, so the fixed fallback is used instead of a message.
    return f.error != 0 ? std::generic_category().message(f.error) : std::string(otherwise);
}

std::string FaultText(EncodingFault fault) {
    switch (fault) {
    case EncodingFault::OddByteCount:
        return " (an odd byte count)";
    case EncodingFault::LoneSurrogate:
        return " (a lone surrogate)";
    case EncodingFault::None:
        break;
    }
    // None adds nothing, so a NotValidEncoding sentence then ends at the encoding's name.
    return {};
}

} // namespace

// The base is built first, from the whole failure, before the failure is moved into failure_.
FileConversionError::FileConversionError(FileFailure failure)
    : std::runtime_error(EnglishText(failure)), failure_(std::move(failure)) {}

std::string EnglishText(const FileFailure& f) {
    // Both names are made for every kind; the reading kinds use in and the writing kinds use out.
    const std::string in = Named(f, "standard input");
    const std::string out = Named(f, "standard output");
    switch (f.kind) {
    case FailureKind::CannotOpen:
        return "cannot open " + in + ": " + Because(f, "failed");
    case FailureKind::CannotRead:
        return "cannot read " + in + ": " + Because(f, "failed");
    case FailureKind::NotRegularFile:
        return "cannot convert " + in + ": not a regular file";
    case FailureKind::NotText:
        return "left " + in + " as it was: not a text file (it holds a NUL byte)";
    case FailureKind::NotValidEncoding:
        return "cannot read " + in + ": it is not valid " + f.detail + FaultText(f.fault);
    case FailureKind::CannotWrite:
        return "cannot write " + out + ": " + Because(f, "nothing was written");
    case FailureKind::CannotCreate:
        return "cannot create " + out + ": " + Because(f, "failed");
    case FailureKind::ReadOnly:
        return "cannot write " + out + ": it is read-only";
    case FailureKind::NoTemporaryFile:
        // Here detail is the folder where no temporary file could be made; when it is empty, the
        // folder part is left out.
        return "cannot hold " + in + " back: no temporary file" +
               (f.detail.empty() ? std::string() : " in '" + f.detail + "'") + ": " +
               Because(f, "failed");
    case FailureKind::CannotHoldOutput:
        return "cannot hold standard output back until the input has ended: " +
               (f.detail.empty()
                    ? Because(f, "failed")
                    : "no temporary file in '" + f.detail + "': " + Because(f, "failed"));
    case FailureKind::TargetIsSource:
        return "cannot write " + out + ": it is one of the files converted";
    case FailureKind::TargetWrittenThisRun:
        return "cannot write " + out + ": another file of the same name was written there";
    case FailureKind::NotWritableAsUtf16:
        return "cannot write " + out +
               ": a line holds bytes that are no UTF-8 and cannot be written as " + f.detail;
    }
    // Reached only for a kind value outside the listed ones, since each case returns.
    return "cannot convert " + in;
}

} // namespace rowsmith
