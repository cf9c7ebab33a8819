#include "core/files/text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/convert/errors.h"
#include "core/lines/line_splitter.h"
#include "core/text/codec.h"
#include "core/text/format_detector.h"

namespace rowsmith {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// A run of lines of this many bytes or more is written as it lies in a list,
// not through the chunk.
constexpr std::size_t kDirectRun = kChunk / 4;

struct FdCloser {
    FileOps& ops;
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ops.close(fd);
    }
};

// Where the bytes of `fileName` really go: a symbolic link is followed to the
// file it names (which need not exist yet). Nothing for a loop of links.
std::optional<std::string> ResolveTarget(const std::string& fileName) {
    std::string path = fileName;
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
    return std::nullopt;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary files that exist right now, for RemoveTemporaryFiles(), which
// runs in signal handlers: fixed slots, no allocation, no lock. With the count
// of writers alive below, it is the one state shared by the whole process,
// because whatever handles the signals that end it can reach nothing else.
struct TemporarySlot {
    enum : int { kFree, kFilling, kHeld };
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr std::size_t kTemporarySlots = 16;

std::array<TemporarySlot, kTemporarySlots>& TemporarySlots() {
    static std::array<TemporarySlot, kTemporarySlots> slots;
    return slots;
}

// How many writers are alive.
std::atomic<int>& WritersAlive() {
    static std::atomic<int> alive{0};
    return alive;
}

// The slot now holding `path`, or -1 when every slot is taken.
int RememberTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    auto& slots = TemporarySlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = TemporarySlot::kFree;
        if (!slots[i].state.compare_exchange_strong(expected, TemporarySlot::kFilling))
            continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(TemporarySlot::kHeld);
        return static_cast<int>(i);
    }
    return -1;
}

void ForgetTemporary(int& slot) noexcept {
    if (slot >= 0)
        TemporarySlots()[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
    slot = -1;
}

// Makes RemoveTemporaryFiles() find a temporary file while this object
// lives; by the time it goes, the file is removed or kept on purpose.
class RememberedTemporary {
public:
    explicit RememberedTemporary(const std::string& path) : slot_(RememberTemporary(path)) {}
    ~RememberedTemporary() { ForgetTemporary(slot_); }
    RememberedTemporary(const RememberedTemporary&) = delete;
    RememberedTemporary& operator=(const RememberedTemporary&) = delete;

private:
    int slot_;
};

// Keeps SIGINT, SIGTERM and SIGHUP from this thread while it lives: a file
// being written in place is not left half-written by them.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, s);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

bool WriteAll(FileOps& ops, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ops.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the file `to` hold exactly the bytes of the file `from`, flushed to
// disk. False on any failure.
bool CopyContent(FileOps& ops, int from, int to) {
    if (ops.lseek(from, 0, SEEK_SET) != 0 || ops.lseek(to, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(kChunk);
    off_t total = 0;
    for (;;) {
        const ssize_t n = ops.read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!WriteAll(ops, to, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return false;
        total += n;
    }
    return ops.ftruncate(to, total) == 0 && ops.fsync(to) == 0;
}

} // namespace

bool LoadLines(LineList& lines, const std::string& fileName, FileOps& ops,
               const Progress& progress) {
    return LoadLines(lines, fileName, Encoding::ShiftJis, ops, progress).has_value();
}

namespace {

// Takes the bytes of a file as they are read and turns them into lines: the
// byte-order mark set aside, UTF-16 turned into UTF-8, the format found.
class LineReader {
    // The lines go straight into the list, a line that spans pieces too.
    struct Append {
        LineList& lines;
        void part(std::string_view bytes) { lines.appendPart(bytes); }
        void line(std::string_view bytes, LineEnd end) { lines.endLine(bytes, end); }
    };

public:
    LineReader(LineList& lines, EncodingChoice choice, std::string_view fileName)
        : lines_(lines), choice_(choice), fileName_(fileName) {}

    void feed(std::string_view bytes) {
        if (started_)
            return feedBody(bytes);
        // The byte-order mark is decided on the first three bytes.
        head_.append(bytes);
        if (head_.size() >= 3)
            startBody();
    }
    TextFormat finish() {
        if (!started_)
            startBody();
        if (utf16_ && !utf16_->finished())
            throw EncodingError(fileName_, EncodingName(format_.encoding));
        Append append{lines_};
        splitter_.finishPieces(append);
        if (!choice_)
            format_ = detector_.result();
        return format_;
    }

private:
    void startBody() {
        started_ = true;
        const std::string head = std::exchange(head_, std::string());
        const std::string_view view = head;
        EncodingChoice encoding = choice_;
        if (!encoding) {
            for (Encoding e : {Encoding::Utf16LE, Encoding::Utf16BE}) {
                if (view.starts_with(ByteOrderMark(e)))
                    encoding = e;
            }
        }
        std::size_t skip = 0;
        const std::string_view mark = ByteOrderMark(encoding.value_or(Encoding::Utf8));
        if (!mark.empty() && view.starts_with(mark))
            skip = mark.size();
        format_ = {encoding.value_or(Encoding::ShiftJis), skip > 0};
        if (IsUtf16(format_.encoding)) {
            choice_ = format_.encoding; // found by its mark: nothing more to detect
            utf16_.emplace("UTF-8", IconvName(format_.encoding));
        }
        if (!choice_)
            detector_.feed(view.substr(0, skip));
        feedBody(view.substr(skip));
    }
    void feedBody(std::string_view bytes) {
        if (!choice_)
            detector_.feed(bytes);
        if (utf16_) {
            text_.clear();
            if (!utf16_->convert(bytes, text_))
                throw EncodingError(fileName_, EncodingName(format_.encoding));
            bytes = text_;
        }
        Append append{lines_};
        splitter_.feedPieces(bytes, append);
    }

    LineList& lines_;
    EncodingChoice choice_;
    std::string fileName_;
    bool started_ = false;
    std::string head_;
    TextFormat format_;
    FormatDetector detector_;
    std::optional<Transcoder> utf16_;
    std::string text_;
    LineSplitter splitter_;
};

} // namespace

InputFile::InputFile(FileOps& ops, std::string fileName, int fd, std::size_t size)
    : ops_(ops), fileName_(std::move(fileName)), fd_(fd), size_(size), left_(size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : ops_(other.ops_), fileName_(std::move(other.fileName_)), fd_(std::exchange(other.fd_, -1)),
      size_(other.size_), left_(other.left_) {}

InputFile::~InputFile() {
    if (fd_ >= 0)
        ops_.close(fd_);
}

std::size_t InputFile::read(std::span<char> buffer) {
    // At the expected end one byte more is asked for: there must be none.
    char probe = 0;
    const std::span<char> into =
        left_ == 0 ? std::span<char>(&probe, 1) : buffer.first(std::min(buffer.size(), left_));
    for (;;) {
        const ssize_t n = ops_.read(fd_, into.data(), into.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0) != (left_ == 0))
            throw FileOpenError(fileName_);
        left_ -= static_cast<std::size_t>(n);
        return static_cast<std::size_t>(n);
    }
}

InputFile OpenForReading(const std::string& fileName, FileOps& ops) {
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = fileName.empty() ? -1
                                    : ops.open(fileName.c_str(),
                                               O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0)
        throw FileOpenError(fileName);
    FdCloser closer{ops, fd};
    struct stat st {};
    if (ops.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw FileOpenError(fileName);
    closer.fd = -1;
    return InputFile(ops, fileName, fd, static_cast<std::size_t>(st.st_size));
}

std::optional<TextFormat> LoadLines(LineList& lines, const std::string& fileName,
                                    EncodingChoice choice, FileOps& ops, const Progress& progress) {
    InputFile file = OpenForReading(fileName, ops);

    LineList loaded;
    const std::size_t expected = file.size();
    // Every line gains at most one byte of break (a lone CR or LF becomes CR LF);
    // a guess of 40 bytes a line keeps the line table from regrowing too often.
    loaded.reserve(expected / 40 + 16, expected + expected / 8 + 64);
    LineReader reader(loaded, choice, fileName);
    // A small file is read in one piece of its own size. Made before the
    // pages are warmed: memory mapped meanwhile waits for the warmer.
    std::vector<char> buffer(std::clamp<std::size_t>(expected, 1, kChunk));
    // The pages are warmed once the first piece tells how long the lines
    // are: the index room for as many lines as the file likely holds at that
    // rate, and not the guess above, whose unused blocks would stay resident.
    std::optional<PageWarmer> warm;
    std::uint64_t done = 0;
    while (const std::size_t n = file.read(buffer)) {
        reader.feed(std::string_view(buffer.data(), n));
        done += n;
        if (!warm && done < expected) {
            const double perByte = static_cast<double>(loaded.size()) / static_cast<double>(done);
            warm.emplace(loaded.warmReserved(
                expected - done,
                static_cast<std::size_t>(perByte * static_cast<double>(expected))));
        }
        if (progress && !progress(done, expected))
            return std::nullopt;
    }
    const TextFormat format = reader.finish();
    lines = std::move(loaded);
    return format;
}

void SaveLines(const LineList& lines, const std::string& fileName, FileOps& ops,
               const Progress& progress) {
    SaveLines(lines, fileName, TextFormat{}, LineBreak::CrLf, ops, progress);
}

std::string_view LineBreakBytes(LineBreak lineBreak) {
    return lineBreak == LineBreak::Lf ? std::string_view("\n", 1) : std::string_view("\r\n", 2);
}

void SaveLines(const LineList& lines, const std::string& fileName, const TextFormat& format,
               LineBreak lineBreak, FileOps& ops, const Progress& progress) {
    SafeFileWriter writer(fileName, ops);
    writer.write(HeadBytes(format));
    std::optional<Transcoder> utf16;
    if (IsUtf16(format.encoding))
        utf16.emplace(IconvName(format.encoding), "UTF-8");
    std::string encoded;
    auto put = [&](std::string_view bytes) {
        if (!utf16)
            return writer.write(bytes);
        encoded.clear();
        if (!utf16->convert(bytes, encoded))
            throw EncodingError(fileName, EncodingName(format.encoding));
        writer.write(encoded);
    };
    auto image = lines.fileImage();
    // The image has CR LF after every line. Lines written with their own
    // breaks come straight from it too when all of them end so, or all but
    // the last, whose own break then follows instead.
    std::string_view lastEnd;
    if (image && lineBreak == LineBreak::Keep && !lines.empty()) {
        const LineEnd last = lines.lineEnd(lines.size() - 1);
        if (lines.otherEnds() != (last == LineEnd::CrLf ? 0 : 1)) {
            image.reset();
        } else if (last != LineEnd::CrLf) {
            image->remove_suffix(2);
            lastEnd = LineEndBytes(last);
        }
    }
    if (image && lineBreak != LineBreak::Lf && !utf16) {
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
        writer.write(lastEnd);
    } else if (!utf16 && lineBreak != LineBreak::Lf) {
        // Lines that lie one right after another in the list's bytes, each
        // with its CR LF, are pieces of the file image: lines a pass left as
        // they were, and those it wrote in order. A long run of them goes out
        // as it lies, short ones through the chunk; with Keep, a line that
        // ended otherwise goes with its own break.
        const bool keep = lineBreak == LineBreak::Keep;
        std::string chunk;
        chunk.reserve(kChunk + kDirectRun);
        const std::uint64_t total = lines.fileSize();
        std::uint64_t done = 0;
        const auto flush = [&] {
            writer.write(chunk);
            done += chunk.size();
            chunk.clear();
            if (progress)
                progress(done, total);
        };
        // What goes out as it lies, after the chunk; in pieces only so that
        // the progress can be told.
        const auto writeAsItLies = [&](std::string_view bytes) {
            if (!chunk.empty())
                flush();
            const std::size_t piece = progress ? kChunk * 16 : bytes.size();
            while (!bytes.empty()) {
                const std::string_view part = bytes.substr(0, piece);
                writer.write(part);
                bytes.remove_prefix(part.size());
                done += part.size();
                if (progress)
                    progress(done, total);
            }
        };
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t count = 0;
            const std::string_view run = lines.runFrom(i, lines.size() - i, keep, count);
            if (count == 0) {
                const std::string_view line = lines[i];
                if (line.size() >= kDirectRun)
                    writeAsItLies(line);
                else
                    chunk.append(line);
                chunk.append(LineEndBytes(lines.lineEnd(i)));
                ++i;
            } else {
                if (run.size() >= kDirectRun)
                    writeAsItLies(run);
                else
                    chunk.append(run);
                i += count;
            }
            if (chunk.size() >= kChunk)
                flush();
        }
        flush();
    } else {
        const std::string_view brk = LineBreakBytes(lineBreak);
        const bool keep = lineBreak == LineBreak::Keep;
        std::string chunk;
        chunk.reserve(kChunk + 1024);
        const std::uint64_t total = lines.fileSize();
        std::uint64_t done = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (line.size() >= kChunk) {
                // A long line goes out as it is, not through the chunk.
                put(chunk);
                put(line);
                done += chunk.size() + line.size();
                chunk.clear();
                if (progress)
                    progress(done, total);
            } else {
                chunk.append(line);
            }
            chunk.append(keep ? LineEndBytes(lines.lineEnd(i)) : brk);
            if (chunk.size() >= kChunk) {
                put(chunk);
                done += chunk.size();
                chunk.clear();
                if (progress)
                    progress(done, total);
            }
        }
        put(chunk);
    }
    if (utf16 && !utf16->finished())
        throw EncodingError(fileName, EncodingName(format.encoding));
    writer.commit();
}

int CheckFileAccess(const std::string& fileName) {
    return ::access(fileName.c_str(), F_OK) == 0 ? 0 : -1;
}

SafeFileWriter::Alive::Alive() noexcept {
    ++WritersAlive();
}

SafeFileWriter::Alive::~Alive() {
    --WritersAlive();
}

bool SafeFileWriter::AnyAlive() noexcept {
    return WritersAlive().load() > 0;
}

SafeFileWriter::SafeFileWriter(const std::string& fileName, FileOps& ops)
    : ops_(ops), fileName_(fileName) {
    if (fileName.empty())
        throw FileCreateError(fileName);
    const std::optional<std::string> target = ResolveTarget(fileName);
    if (!target)
        throw FileCreateError(fileName); // a loop of symbolic links
    targetPath_ = *target;
    struct stat st {};
    const bool exists = ops_.stat(targetPath_.c_str(), &st) == 0;
    if (exists) {
        // A folder or a device is not replaced, nor a file the saver may not
        // write. Read-only is read-only for the superuser too.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
            ops_.access(targetPath_.c_str(), W_OK) != 0)
            throw FileCreateError(fileName);
        mode_ = st.st_mode & 07777;
        links_ = st.st_nlink;
    } else if (errno != ENOENT) {
        throw FileCreateError(fileName); // a loop, a file where a folder should be
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    std::string pattern = FolderOf(targetPath_) + "/.rowsmith-XXXXXX";
    fd_ = ops_.mkstemp(pattern.data());
    if (fd_ < 0)
        throw FileCreateError(fileName);
    tempPath_ = pattern;
    slot_ = RememberTemporary(tempPath_);
    // The owner and group of the file replaced: both where the system allows,
    // else the group alone, else the saver's.
    if (exists && links_ == 1 && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ops_.fchown(fd_, st.st_uid, st.st_gid) != 0)
        ops_.fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
}

SafeFileWriter::~SafeFileWriter() {
    discard();
}

void SafeFileWriter::RemoveTemporaryFiles() noexcept {
    for (TemporarySlot& slot : TemporarySlots()) {
        if (slot.state.load() == TemporarySlot::kHeld)
            ::unlink(slot.path);
    }
}

void SafeFileWriter::discard() noexcept {
    if (fd_ >= 0) {
        ops_.close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ops_.unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    ForgetTemporary(slot_);
}

void SafeFileWriter::write(std::string_view bytes) {
    if (fd_ < 0)
        throw WriteError();
    if (!WriteAll(ops_, fd_, bytes)) {
        discard();
        throw WriteError();
    }
}

void SafeFileWriter::commit() {
    if (fd_ < 0)
        throw WriteError();
    if (links_ > 1) {
        commitInPlace();
        return;
    }
    if (ops_.fchmod(fd_, mode_) != 0) {
        discard();
        throw FileCreateError(fileName_);
    }
    if (ops_.fsync(fd_) != 0) {
        discard();
        throw WriteError();
    }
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
    tempPath_.clear();
    ForgetTemporary(slot_);
}

void SafeFileWriter::commitInPlace() {
    const EndingSignalsHeld held;
    FdCloser target{ops_, ops_.open(targetPath_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0)};
    if (target.fd < 0) {
        discard();
        throw FileCreateError(fileName_);
    }
    std::string backupPath = FolderOf(targetPath_) + "/.rowsmith-XXXXXX";
    FdCloser backup{ops_, ops_.mkstemp(backupPath.data())};
    if (backup.fd < 0) {
        discard();
        throw FileCreateError(fileName_);
    }
    {
        // Until the file itself is written, the copy aside is a temporary
        // file like the other, removed with it by a program that a signal
        // ends; from then on it may be the one whole copy of the old bytes.
        const RememberedTemporary aside(backupPath);
        if (!CopyContent(ops_, target.fd, backup.fd)) {
            ops_.unlink(backupPath.c_str());
            discard();
            throw WriteError();
        }
    }
    if (!CopyContent(ops_, fd_, target.fd)) {
        // The old bytes go back; the copy aside is removed only once they have.
        if (CopyContent(ops_, backup.fd, target.fd))
            ops_.unlink(backupPath.c_str());
        discard();
        throw WriteError();
    }
    // The new bytes are on disk: the copy aside and the temporary file go.
    ops_.unlink(backupPath.c_str());
    discard();
}

} // namespace rowsmith
