/*
 * Loads a file into a LineList and saves one back. Loading reads the file in fixed chunks through
 * a LineSplitter into a fresh list, which replaces the caller's list only once the whole file has
 * been read. Saving sends the list's bytes through a SafeFileWriter: the bytes go into a temporary
 * file in the target's folder, and commit() renames that file over the target. All system calls
 * except readlink, umask and access go through the FileOps passed in.
 */
#include "text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "errors.h"
#include "line_splitter.h"

namespace rowsmith {

namespace {

// The size of each read when loading and of each write batch when saving line by line; a save of a
// whole file image uses 16 of these per piece.
constexpr std::size_t kChunk = 1 << 20;

// Closes the descriptor on every way out of LoadLines, including the throws after the open.
struct FdCloser {
    FileOps& ops;
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ops.close(fd);
    }
};

// Where the bytes of `fileName` really go: a symbolic link is followed to the
// file it names (which need not exist yet).
std::string ResolveTarget(const std::string& fileName) {
    std::string path = fileName;
    // Follows at most 40 links. A relative link is read against the folder of the current path:
    // "docs/list.txt" linking to "../x.txt" gives "docs/../x.txt", and with no slash in the path
    // the link text is used as it is.
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return path; // not a link (or missing): the name itself
        std::string link(buffer, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] == '/') {
            path = link;
        } else {
            const auto slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return path;
}

// "a.txt" gives ".", "/a.txt" gives "/", and "d/e/f" gives "d/e", so appending "/name" always
// gives a path in the same folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool LoadLines(LineList& lines, const std::string& fileName, FileOps& ops,
               const Progress& progress) {
    // An empty name counts as a failed open, and ops.open is not called for it.
    const int fd = fileName.empty() ? -1 : ops.open(fileName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        throw FileOpenError(fileName);
    FdCloser closer{ops, fd};
    struct stat st {};
    if (ops.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        throw FileOpenError(fileName);

    LineList loaded;
    // Only a regular file has a size to go by. For a pipe or a device this is 0, so the reserve is
    // minimal and progress is told a total of 0.
    const std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    // Every line gains at most one byte of break (a lone CR or LF becomes CR LF);
    // a guess of 40 bytes a line keeps the line table from regrowing too often.
    loaded.reserve(expected / 40 + 16, expected + expected / 8 + 64);
    const PageWarmer warm = loaded.warmReserved(expected);
    LineSplitter splitter;
    auto onLine = [&](std::string_view line) { loaded.append(line); };
    std::vector<char> buffer(kChunk);
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t n = ops.read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileOpenError(fileName);
        }
        if (n == 0)
            break;
        // The splitter can hold back a line that runs across two chunks. finish() then hands over
        // the last line when no break follows it.
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), onLine);
        done += static_cast<std::uint64_t>(n);
        // Returning here drops `loaded`, so a stopped load leaves the caller's list as it was.
        if (progress && !progress(done, expected))
            return false;
    }
    splitter.finish(onLine);
    // The list is replaced only after the last read. Any throw before this point leaves `lines`
    // untouched.
    lines = std::move(loaded);
    return true;
}

void SaveLines(const LineList& lines, const std::string& fileName, FileOps& ops,
               const Progress& progress) {
    // The temporary file exists from here on. If anything below throws, the writer's destructor
    // removes it.
    SafeFileWriter writer(fileName, ops);
    if (auto image = lines.fileImage()) {
        // In pieces only so that the progress can be told.
        const std::size_t piece = progress ? kChunk * 16 : image->size();
        const std::uint64_t total = image->size();
        while (!image->empty()) {
            const std::string_view part = image->substr(0, piece);
            writer.write(part);
            image->remove_prefix(part.size());
            if (progress)
                progress(total - image->size(), total);
        }
    } else {
        std::string chunk;
        chunk.reserve(kChunk + 1024);
        const std::uint64_t total = lines.fileSize();
        std::uint64_t done = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            chunk.append(lines[i]);
            chunk.append("\r\n", 2);
            // A batch can pass kChunk by one line plus its two break bytes. The extra 1024
            // reserved covers short lines without regrowth.
            if (chunk.size() >= kChunk) {
                writer.write(chunk);
                done += chunk.size();
                chunk.clear();
                if (progress)
                    progress(done, total);
            }
        }
        // Writes what is left, possibly nothing.
        writer.write(chunk);
    }
    writer.commit();
}

int CheckFileAccess(const std::string& fileName) {
    return ::access(fileName.c_str(), F_OK) == 0 ? 0 : -1;
}

SafeFileWriter::SafeFileWriter(const std::string& fileName, FileOps& ops)
    : ops_(ops), fileName_(fileName) {
    if (fileName.empty())
        throw FileCreateError(fileName);
    targetPath_ = ResolveTarget(fileName);
    struct stat st {};
    // An existing file keeps all of its permission bits, including setuid, setgid and sticky.
    if (ops_.stat(targetPath_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw FileCreateError(fileName); // a folder or a device is not replaced
        mode_ = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put straight back. With
        // a mask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    // Creating the temporary file in the target's own folder keeps the rename within one file
    // system.
    std::string pattern = FolderOf(targetPath_) + "/.rowsmith-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp rewrites the X's in place, so it needs a writable, NUL-ended buffer.
    fd_ = ops_.mkstemp(name.data());
    if (fd_ < 0)
        throw FileCreateError(fileName);
    tempPath_ = name.data();
}

SafeFileWriter::~SafeFileWriter() {
    discard();
}

// Safe to call repeatedly. After a successful commit both members are already cleared, so the
// destructor does nothing.
void SafeFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        ops_.close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ops_.unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void SafeFileWriter::write(std::string_view bytes) {
    if (fd_ < 0)
        throw WriteError();
    while (!bytes.empty()) {
        const ssize_t n = ops_.write(fd_, bytes.data(), bytes.size());
        // A result of 0 counts as a failure, so the loop cannot spin forever. A short write just
        // continues with the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            discard();
            throw WriteError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void SafeFileWriter::commit() {
    if (fd_ < 0)
        throw WriteError();
    // Flushed to disk before the rename, so the name never points to a file whose data is not yet
    // stored.
    if (ops_.fchmod(fd_, mode_) != 0) {
        discard();
        throw FileCreateError(fileName_);
    }
    if (ops_.fsync(fd_) != 0) {
        discard();
        throw WriteError();
    }
    // fd_ is cleared before close, so the discard after a failed close does not close the
    // descriptor a second time.
    const int fd = fd_;
    fd_ = -1;
    if (ops_.close(fd) != 0) {
        discard();
        throw WriteError();
    }
    if (ops_.rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        discard();
        throw FileCreateError(fileName_);
    }
    // After the rename the temporary name is gone. Clearing it keeps discard from unlinking
    // anything under that name.
    tempPath_.clear();
}

} // namespace rowsmith
