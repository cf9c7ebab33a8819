// Reading lines from and writing lines to text files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encoding.h"
#include "file_ops.h"
#include "line_list.h"

namespace rowsmith {

// Replaces `lines` with the lines of the named file (reading rules of
// LineSplitter). The file is opened before the list is touched; a file that
// cannot be opened or read throws FileOpenError and leaves the list as it was.
void LoadLines(LineList& lines, const std::string& fileName, FileOps& ops = FileOps::System());

// Replaces `lines` with the lines of the named file read as `choice` says, and
// returns the file's format. The bytes are read once. A byte-order mark of the
// encoding read is not part of the first line. Shift-JIS, EUC-JP and UTF-8
// lines keep the file's bytes; UTF-16 lines are held as UTF-8. Throws
// FileOpenError, or EncodingError for a UTF-16 file that is not valid UTF-16;
// the list is then as it was.
TextFormat LoadLines(LineList& lines, const std::string& fileName, EncodingChoice choice,
                     FileOps& ops = FileOps::System());

// Writes every line followed by CR LF (an empty list gives a 0-byte file).
// The file is replaced safely: see SafeFileWriter. Throws FileCreateError or
// WriteError; on any failure the old file is untouched.
void SaveLines(const LineList& lines, const std::string& fileName,
               FileOps& ops = FileOps::System());
// The same for lines held for a file of `format`: its byte-order mark first,
// then every line followed by `lineBreak`, in the file's encoding.
void SaveLines(const LineList& lines, const std::string& fileName, const TextFormat& format,
               LineBreak lineBreak, FileOps& ops = FileOps::System());
// The bytes of a line break.
std::string_view LineBreakBytes(LineBreak lineBreak);

// Does the named file or folder exist? 0 when it does, -1 otherwise
// (an empty name counts as missing).
int CheckFileAccess(const std::string& fileName);

// Writes a file without ever leaving it half-written: the bytes go to a new
// temporary file in the target's folder (created exclusively, readable only by
// its owner), which on commit() is flushed to disk, given the permission bits
// of the file it replaces (or those of a new file), and renamed over the
// target. A symbolic link as target is followed: the file it points to is
// replaced, the link stays. Destroyed without commit(), or on any failure, the
// temporary file is removed and the target left as it was.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& fileName, FileOps& ops = FileOps::System());
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void write(std::string_view bytes); // throws WriteError (then discards)
    void commit();                      // throws WriteError or FileCreateError

private:
    void discard() noexcept;

    FileOps& ops_;
    std::string fileName_;   // as the caller named it, for messages
    std::string targetPath_; // the file that gets replaced (links followed)
    std::string tempPath_;
    int fd_ = -1;
    mode_t mode_ = 0;
};

} // namespace rowsmith
