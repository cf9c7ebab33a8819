// Converting whole files as one pass of the window converts its lines: the
// input read in large chunks, its format found, its lines converted in blocks
// on up to two threads and written in large blocks, a file written replaced
// safely. The batch command and the window's "複数のファイルに適用" both run
// files through here.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/conversion.h"
#include "core/convert/line_matcher.h"
#include "core/convert/messages.h"
#include "core/files/file_failure.h"
#include "core/files/file_ops.h"
#include "core/lines/line_selection.h"
#include "core/lines/progress.h"
#include "core/text/encoding.h"

namespace rowsmith {

// The progress hook asked to stop: the file under way stays as it was.
class FileConversionCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// What is done to every file.
struct FileConversionJob {
    // The option controls, their texts as typed (UTF-8) until encodeTexts
    // has put them into a file's encoding.
    OptionState options;
    // Puts the texts of the options into the encoding a file's lines are held
    // in (HeldEncoding of the file's), once that is known; throws for a text
    // the encoding cannot hold. None: the texts are used as they are.
    std::function<void(OptionState& options, Encoding heldEncoding)> encodeTexts;
    // None: each file's encoding is found from its bytes.
    EncodingChoice encoding;
    LineBreak lineBreak = LineBreak::CrLf;
    // Only the lines of these ranges are converted; none: every line.
    const std::vector<LineSelection::Range>* ranges = nullptr;
    // Only the lines this rule picks are converted (with ranges, only those
    // of them in the ranges).
    std::optional<MatchRule> match;
    // The input is a piece of a larger text after this many lines in scope:
    // its first line in scope is numbered as the one after them would be, a
    // number that cannot be written is found against the whole, and with more
    // than none the input's byte-order mark is not written (the first piece
    // writes it).
    std::uint64_t numberedBefore = 0;
    // Called with the input's format once it is found, before anything is
    // written; may throw to refuse it.
    std::function<void(const TextFormat& format)> formatFound;
};

// Where the files are read and written, and who hears of the work.
struct FileConversionIo {
    int standardInput = STDIN_FILENO;
    int standardOutput = STDOUT_FILENO;
    FileOps* files = &FileOps::System();
    // The input is converted in blocks of about this many bytes of whole
    // lines (tests make them small, so that lines and breaks span blocks).
    std::size_t blockBytes = std::size_t{1} << 20;
    // A warning of the window's; the work goes on (kSerialTooWide, once a file).
    std::function<void(ErrorKind)> warn;
    // Called once the input's format is found and the output is open.
    std::function<void()> outputOpened;
    // How many bytes of the input are read, of its size (0 for standard
    // input), now and then; false stops the work with FileConversionCancelled.
    Progress progress;
};

struct FileConversionResult {
    TextFormat format;                // of the input, as found or chosen
    std::uint64_t linesConverted = 0; // the lines in scope
    std::uint64_t lines = 0;          // every line read
    // Found, not chosen, and a close call between Shift-JIS and EUC-JP
    // (FormatDetector::closeCall()).
    bool closeCall = false;
    // The input holds a NUL byte and is not UTF-16: it is no text (a binary
    // file), converted all the same (ConvertFile only: ConvertFiles leaves
    // such a file as it was).
    bool notText = false;
};

// Converts the file `input` (empty or "-": standard input) into the file
// `output` (empty: standard output), which is replaced safely (see
// SafeFileWriter): on any failure it stays as it was. A character device or a
// FIFO named as `output` is written straight, as standard output is.
// Standard output (or such a stream) gets nothing of UTF-16 standard input
// that turns out not to be valid UTF-16: it is held back to the end. Throws
// FileConversionError, FileConversionCancelled, what encodeTexts throws, or
// ReplaceRuleError (before the output is opened) for a replacement that
// cannot be used on the file: its pattern, or its encoding.
FileConversionResult ConvertFile(const std::string& input, const std::string& output,
                                 const FileConversionJob& job, const FileConversionIo& io);

// A file read as a pass reads it, nothing written: its format, its lines and
// the breaks that end them.
struct FileSurvey {
    FileConversionResult result; // the lines, those in scope, the format
    std::uint64_t crLf = 0;      // lines ended by CR LF
    std::uint64_t lf = 0;        // by LF alone
    std::uint64_t cr = 0;        // by CR alone
};

// Reads `input` (empty or "-": standard input) as ConvertFile would convert
// it with `job`: its format found (or job.encoding), its lines split at CR,
// LF and CR LF (a last line without a break counts), those in scope (the
// ranges, the match) counted. The conversions of the job are not made.
// Throws FileConversionError, or what job.formatFound throws.
FileSurvey SurveyFile(const std::string& input, const FileConversionJob& job,
                      const FileConversionIo& io);

// What came of one file of ConvertFiles.
struct FileOutcome {
    enum class Status {
        Converted,
        // Named before (by a link to it, or by another of its hard links):
        // converted once only.
        AlreadyConverted,
        Failed,
    };
    Status status = Status::Converted;
    FileConversionResult result; // when converted
    std::exception_ptr failure;  // when failed: what was thrown
    std::string target;          // the file written, or that would have been
};

// Converts each of `files` as ConvertFile does: into itself when `folder` is
// empty, otherwise into the file of the same name in `folder`. A file that
// fails stays as it was, and so does its target; the others are still
// converted. A file that is no text (a NUL byte, found as it is converted,
// where the encoding is not UTF-16) fails with NotText, its target untouched
// and its temporary file gone. A file named more than once (by a symbolic link to it, or by
// another of its hard links) is converted once. Anything but a regular file
// is refused before it is opened: a FIFO would wait for a writer, and none
// can be replaced. Into a folder, a target that is one of `files` (the folder
// is theirs, or holds another of them) or that another of them was written
// to before (two files of one name) is refused: a file is never overwritten
// that way. `started(index)` is called before each file, `done(index,
// outcome)` after it. Returns false when io.progress stopped the work: the
// file under way stays as it was, the files after it are not started, and no
// `done` is called for it.
bool ConvertFiles(std::span<const std::string> files, const std::string& folder,
                  const FileConversionJob& job, const FileConversionIo& io,
                  const std::function<void(std::size_t index)>& started,
                  const std::function<void(std::size_t index, const FileOutcome&)>& done);

// The file ConvertFiles writes for `file` into `folder` (empty: the file).
std::string TargetOf(const std::string& file, const std::string& folder);

// The message of a failure thrown by ConvertFile.
std::string FailureText(const std::exception_ptr& failure);

} // namespace rowsmith
