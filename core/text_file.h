// Reading lines from and writing lines to text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "file_ops.h"
#include "line_list.h"

namespace rowsmith {

// Told how many of how many bytes a load or a save has done, now and then;
// a load stops when it returns false.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Replaces `lines` with the lines of the named file (reading rules of
// LineSplitter). The file is opened before the list is touched; a file that
// cannot be opened or read throws FileOpenError and leaves the list as it was.
// Returns false, the list as it was, when `progress` stopped it.
bool LoadLines(LineList& lines, const std::string& fileName, FileOps& ops = FileOps::System(),
               const Progress& progress = {});

// Writes every line followed by CR LF (an empty list gives a 0-byte file).
// The file is replaced safely: see SafeFileWriter. Throws FileCreateError or
// WriteError; on any failure the old file is untouched. A save always runs
// to its end; `progress` only hears how far it is.
void SaveLines(const LineList& lines, const std::string& fileName, FileOps& ops = FileOps::System(),
               const Progress& progress = {});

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
