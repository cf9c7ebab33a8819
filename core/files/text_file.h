// Reading lines from and writing lines to text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/files/file_ops.h"
#include "core/lines/line_list.h"
#include "core/lines/progress.h"
#include "core/text/encoding.h"

namespace rowsmith {

// A file opened for reading by OpenForReading: a regular file, read from its
// start to the size it had when it was opened.
class InputFile {
public:
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    ~InputFile();

    // The size when the file was opened.
    std::size_t size() const { return size_; }
    // Up to `buffer.size()` bytes; 0 at the end. Throws FileOpenError when the
    // file cannot be read or turns out shorter or longer than when it was
    // opened (another program is writing it): a part of it is never taken
    // for the whole.
    std::size_t read(std::span<char> buffer);

private:
    friend InputFile OpenForReading(const std::string& fileName, FileOps& ops);
    InputFile(FileOps& ops, std::string fileName, int fd, std::size_t size);

    FileOps& ops_;
    std::string fileName_;
    int fd_;
    std::size_t size_;
    std::size_t left_;
};

// Opens the named file for reading. Anything but a regular file (a folder, a
// FIFO, a device) is refused, without ever waiting for a writer or reading
// endlessly. Throws FileOpenError.
InputFile OpenForReading(const std::string& fileName, FileOps& ops = FileOps::System());

// Replaces `lines` with the lines of the named file (reading rules of
// LineSplitter). The file is opened before the list is touched; a file that
// cannot be opened or read throws FileOpenError and leaves the list as it was.
// Returns false, the list as it was, when `progress` stopped it.
bool LoadLines(LineList& lines, const std::string& fileName, FileOps& ops = FileOps::System(),
               const Progress& progress = {});

// Replaces `lines` with the lines of the named file read as `choice` says, and
// returns the file's format. The bytes are read once. A byte-order mark of the
// encoding read is not part of the first line. Shift-JIS, EUC-JP and UTF-8
// lines keep the file's bytes; UTF-16 lines are held as UTF-8. Throws
// FileOpenError, or EncodingError for a UTF-16 file that is not valid UTF-16;
// the list is then as it was, as it is when `progress` stopped the load
// (nothing is returned then).
std::optional<TextFormat> LoadLines(LineList& lines, const std::string& fileName,
                                    EncodingChoice choice, FileOps& ops = FileOps::System(),
                                    const Progress& progress = {});

// Writes every line followed by CR LF (an empty list gives a 0-byte file).
// The file is replaced safely: see SafeFileWriter. Throws FileCreateError or
// WriteError; on any failure the old file is untouched. A save always runs
// to its end; `progress` only hears how far it is.
void SaveLines(const LineList& lines, const std::string& fileName, FileOps& ops = FileOps::System(),
               const Progress& progress = {});
// The same for lines held for a file of `format`: its byte-order mark (or the
// bytes of the mark read, see HeadBytes) first, then every line followed by
// `lineBreak` (with Keep, by its own LineEnd), in the file's encoding.
void SaveLines(const LineList& lines, const std::string& fileName, const TextFormat& format,
               LineBreak lineBreak, FileOps& ops = FileOps::System(),
               const Progress& progress = {});
// The bytes of a line break (for Keep, CR LF: the break of a line whose own
// was not told).
std::string_view LineBreakBytes(LineBreak lineBreak);

// Does the named file or folder exist? 0 when it does, -1 otherwise
// (an empty name counts as missing).
int CheckFileAccess(const std::string& fileName);

// Writes a file without ever leaving it half-written: the bytes go to a new
// temporary file ".rowsmith-XXXXXX" in the target's folder (created
// exclusively with mode 0600, never through an existing file or link of that
// name), which on commit() is flushed to disk, given the permission bits, and
// where the system allows the owner and group, of the file it replaces (or
// those of a new file), and renamed over the target.
//
// A symbolic link as target is followed: the file it points to is replaced,
// the link stays; a loop of links is refused. A target that the saver may not
// write (a read-only file, even for a user whom the system would let write it)
// is refused like any file that cannot be created. A target with more than one
// hard link keeps its links: on commit() its old bytes are first copied aside
// into a second temporary file, then the new bytes are written into the file
// itself; if that fails, the old bytes are written back (and when even that
// fails, the copy aside stays on disk). Destroyed without commit(), or on any
// failure, the temporary file is removed and the target left as it was.
//
// A write past the file-size limit (RLIMIT_FSIZE) is a failure like a full
// disk only where SIGXFSZ is ignored; its default action ends the program in
// the middle of the write, so the programs that save through this ignore it.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& fileName, FileOps& ops = FileOps::System());
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void write(std::string_view bytes); // throws WriteError (then discards)
    void commit();                      // throws WriteError or FileCreateError

    // Removes the temporary files of every writer alive in the process (and
    // the copy aside of a file of several hard links while its old bytes are
    // being copied, not once the file itself is being written). Safe to call
    // from a signal handler; a program that is ended by a signal calls it so
    // that no temporary file stays behind.
    static void RemoveTemporaryFiles() noexcept;
    // Is a writer alive anywhere in the process (a save under way)?
    static bool AnyAlive() noexcept;

private:
    // Counts the writers alive, from the start of construction on.
    struct Alive {
        Alive() noexcept;
        ~Alive();
        Alive(const Alive&) = delete;
        Alive& operator=(const Alive&) = delete;
    };

    void discard() noexcept;
    void commitInPlace();

    Alive alive_;
    FileOps& ops_;
    std::string fileName_;   // as the caller named it, for messages
    std::string targetPath_; // the file that gets replaced (links followed)
    std::string tempPath_;
    int fd_ = -1;
    int slot_ = -1; // where RemoveTemporaryFiles() finds the temporary file
    mode_t mode_ = 0;
    nlink_t links_ = 0; // of the target; 0 when it does not exist yet
};

} // namespace rowsmith
