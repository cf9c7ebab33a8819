#include "core/files/file_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/errors.h"
#include "core/files/gated_output.h"
#include "core/files/line_count.h"
#include "core/files/temporary_file.h"
#include "core/files/text_file.h"
#include "core/lines/big_buffer.h"
#include "core/lines/line_splitter.h"
#include "core/text/codec.h"
#include "core/text/format_detector.h"

namespace rowsmith {
namespace {

// Large enough that the system calls cost nothing next to the conversion,
// small enough to stay in the cache.
constexpr std::size_t kReadChunk = std::size_t{1} << 17;
// Standard input held back until its encoding is found stays in memory up
// to this size; the rest waits in an unlinked temporary file.
constexpr std::size_t kHoldInMemory = std::size_t{8} << 20;

// Passes every call on and remembers why the last failing one failed, so a
// failed save can tell the user more than that it failed.
class ReasonKeepingOps : public FileOps {
public:
    explicit ReasonKeepingOps(FileOps& inner) : inner_(inner) {}

    int open(const char* path, int flags, mode_t mode) override {
        return keep(inner_.open(path, flags, mode));
    }
    int mkstemp(char* pathTemplate) override { return keep(inner_.mkstemp(pathTemplate)); }
    ssize_t read(int fd, void* buffer, size_t count) override {
        return keep(inner_.read(fd, buffer, count));
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        return keep(inner_.write(fd, buffer, count));
    }
    off_t lseek(int fd, off_t offset, int whence) override {
        return keep(inner_.lseek(fd, offset, whence));
    }
    int fstat(int fd, struct stat* st) override { return keep(inner_.fstat(fd, st)); }
    // A missing target is no failure of the save: not kept.
    int stat(const char* path, struct stat* st) override { return inner_.stat(path, st); }
    int access(const char* path, int mode) override { return keep(inner_.access(path, mode)); }
    int fchmod(int fd, mode_t mode) override { return keep(inner_.fchmod(fd, mode)); }
    // Keeping the owner is tried and may fail: not kept.
    int fchown(int fd, uid_t owner, gid_t group) override {
        return inner_.fchown(fd, owner, group);
    }
    int ftruncate(int fd, off_t length) override { return keep(inner_.ftruncate(fd, length)); }
    int fsync(int fd) override { return keep(inner_.fsync(fd)); }
    int close(int fd) override { return keep(inner_.close(fd)); }
    int rename(const char* from, const char* to) override { return keep(inner_.rename(from, to)); }
    int unlink(const char* path) override { return keep(inner_.unlink(path)); }

    int lastError() const { return lastError_; }

private:
    template <class R> R keep(R result) {
        if (result < 0)
            lastError_ = errno;
        return result;
    }

    FileOps& inner_;
    int lastError_ = 0;
};

// Why `fileName` could not be made or put in place, `error` the last
// system error on the way: read-only where the file is, or where its file
// system is; not a file where it is something else.
FileFailure CreateFailure(FileOps& ops, const std::string& fileName, int error) {
    struct stat st {};
    const bool exists = ops.stat(fileName.c_str(), &st) == 0;
    if (!exists && error == 0 && errno != ENOENT)
        error = errno; // a loop of links, a file where a folder should be
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return {FailureKind::NotRegularFile, fileName, error};
        if ((st.st_mode & 0222) == 0 || error == EROFS ||
            (ops.access(fileName.c_str(), W_OK) != 0 && errno == EROFS))
            return {FailureKind::ReadOnly, fileName, error};
    }
    if (error == EROFS)
        return {FailureKind::ReadOnly, fileName, error};
    return {FailureKind::CannotCreate, fileName, error};
}

class StandardOutput : public Output {
public:
    StandardOutput(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    void write(std::string_view bytes) override { WriteAll(ops_, fd_, bytes, {}); }
    void finish() override {}

private:
    FileOps& ops_;
    int fd_;
};

// The -o file: written beside the target and renamed over it at the end, so
// that on any failure the old file stays as it was and nothing is left behind.
class FileOutput : public Output {
public:
    FileOutput(FileOps& ops, const std::string& fileName) : ops_(ops), fileName_(fileName) {
        guarded([&] { writer_.emplace(fileName, ops_); });
    }
    void write(std::string_view bytes) override {
        guarded([&] { writer_->write(bytes); });
    }
    void finish() override {
        guarded([&] { writer_->commit(); });
    }

private:
    template <class Step> void guarded(Step step) {
        try {
            step();
        } catch (const WriteError&) {
            writer_.reset();
            throw FileConversionError({FailureKind::CannotWrite, fileName_, ops_.lastError()});
        } catch (const Error&) {
            writer_.reset();
            throw FileConversionError(CreateFailure(ops_, fileName_, ops_.lastError()));
        }
    }

    ReasonKeepingOps ops_;
    std::string fileName_;
    std::optional<SafeFileWriter> writer_;
};

// -o naming a character device or a FIFO (/dev/null, a terminal, a pipe to
// another program): written straight, as a shell's redirection writes it,
// since it cannot be replaced.
class DeviceOutput : public Output {
public:
    DeviceOutput(FileOps& ops, const std::string& fileName) : ops_(ops), fileName_(fileName) {
        fd_ = ops_.open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
        if (fd_ < 0)
            throw FileConversionError({FailureKind::CannotWrite, fileName_, errno});
    }
    ~DeviceOutput() override {
        if (fd_ >= 0)
            ops_.close(fd_);
    }
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    void write(std::string_view bytes) override { WriteAll(ops_, fd_, bytes, fileName_); }
    void finish() override {
        if (ops_.close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
            throw FileConversionError({FailureKind::CannotWrite, fileName_, errno});
    }

    // Whether `fileName` is written this way: a character device or a FIFO.
    static bool Takes(FileOps& ops, const std::string& fileName) {
        struct stat st {};
        return ops.stat(fileName.c_str(), &st) == 0 &&
               (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
    }

private:
    FileOps& ops_;
    std::string fileName_;
    int fd_ = -1;
};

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

class Input {
public:
    Input(FileOps& ops, const std::string& input, int standardInput) : ops_(ops) {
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
    ~Input() {
        if (owned_)
            ops_.close(fd_);
        if (heldBack_ >= 0)
            ops_.close(heldBack_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // As the user named it; empty for standard input.
    const std::string& file() const { return file_; }
    // The size of a regular file when it was opened; 0 for anything else.
    std::uint64_t size() const { return size_; }
    // A file that can be read twice (for finding its encoding first).
    bool rereadable() const { return regularFile_; }
    void rewind() {
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            throw FileConversionError({FailureKind::CannotRead, file_, errno});
    }
    // Reads until `buffer` is full or the input ends; the bytes read.
    std::size_t fill(std::span<char> buffer) {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const std::size_t n = read(buffer.subspan(got));
            if (n == 0)
                break;
            got += n;
        }
        return got;
    }

    // Up to `buffer.size()` bytes; 0 at the end of the input. The bytes held
    // back come first.
    std::size_t read(std::span<char> buffer) {
        if (replaying_) {
            if (const std::size_t n = readFrom(heldBack_, buffer, FailureKind::NoTemporaryFile))
                return n;
            replaying_ = false;
            ops_.close(std::exchange(heldBack_, -1));
        }
        return readFrom(fd_, buffer, FailureKind::CannotRead);
    }

    // Keeps bytes already read in an unlinked temporary file (in $TMPDIR, or
    // /tmp), to be read again after replayHeldBack().
    void holdBack(std::string_view bytes) {
        makeHoldingFile();
        WriteTemporary(ops_, heldBack_, bytes, file_);
    }
    void makeHoldingFile() {
        if (heldBack_ < 0)
            heldBack_ = UnlinkedTemporary(ops_, file_);
    }
    bool holdingBack() const { return heldBack_ >= 0; }
    // From now on read() gives the bytes held back first.
    void replayHeldBack() {
        if (heldBack_ < 0)
            return;
        if (ops_.lseek(heldBack_, 0, SEEK_SET) != 0)
            throw FileConversionError({FailureKind::NoTemporaryFile, file_, errno});
        replaying_ = true;
    }

private:
    std::size_t readFrom(int fd, std::span<char> buffer, FailureKind kind) {
        return ReadSome(ops_, fd, buffer, kind, file_);
    }

    FileOps& ops_;
    int fd_ = -1;
    bool owned_ = false;
    bool regularFile_ = false;
    std::uint64_t size_ = 0;
    std::string file_;
    int heldBack_ = -1;
    bool replaying_ = false;
};

// The output of a UTF-16 file: the lines come as UTF-8 and go out as UTF-16.
class Utf16Output : public Output {
public:
    Utf16Output(Output& inner, Encoding encoding, std::string outputName)
        : inner_(inner), encoding_(encoding), encoder_(IconvName(encoding), "UTF-8"),
          outputName_(std::move(outputName)) {}
    void write(std::string_view bytes) override {
        encoded_.clear();
        if (!encoder_.convert(bytes, encoded_))
            throw FileConversionError({FailureKind::NotWritableAsUtf16, outputName_, 0,
                                       std::string(EncodingName(encoding_))});
        inner_.write(encoded_);
    }
    void finish() override { inner_.finish(); }

private:
    Output& inner_;
    Encoding encoding_;
    Transcoder encoder_;
    std::string outputName_;
    std::string encoded_;
};

// The lines --match picks, for lines held in `encoding`; none without it.
// Each copy matches with a copy of the matcher of its own.
std::function<bool(std::string_view)> MatchesOf(const FileConversionJob& job, Encoding encoding) {
    if (!job.match)
        return {};
    return [matcher = LineMatcher(*job.match, encoding)](std::string_view line) mutable {
        return matcher.matches(line);
    };
}

// The lines of the input in scope: the --lines ranges and the lines --match
// picks (a copy of the predicate for each thread's converter).
LineScope ScopeOf(const FileConversionJob& job, Encoding encoding) {
    LineScope scope;
    scope.ranges = job.ranges;
    scope.matches = MatchesOf(job, encoding);
    return scope;
}

// Reads the input into large blocks of whole lines and converts them on up
// to two threads at once, each block straight into an output block that goes
// out in order. A block is placed (the index of its first line, the lines in
// scope before it) as soon as the one before it has found its lines, so the
// conversions overlap; a short input is converted on the calling thread.
// Memory: at most kBlocks input blocks and one output block per thread, each
// of about FileConversionIo::blockBytes (a block grows only to hold a line longer than it).
class BlockStream {
public:
    BlockStream(const FileConversionJob& job, const OptionState& options, Encoding encoding,
                Output& output, const FileConversionIo& io)
        : job_(job), output_(output), io_(io),
          blockBytes_(std::max<std::size_t>(io.blockBytes, 16)),
          outputs_{ByteBlock(blockBytes_ + blockBytes_ / 4),
                   ByteBlock(blockBytes_ + blockBytes_ / 4)} {
        const BlockConverter converter(ReadSettings(options), LeadBytesFor(HeldEncoding(encoding)),
                                       job.lineBreak, ScopeOf(job, encoding), encoding);
        const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
        converters_.assign(cores, converter);
        current_ = std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
        checkText_ = !IsUtf16(encoding);
        scopedBefore_ = job.numberedBefore;
    }
    ~BlockStream() {
        {
            // Stopped early (the run failed): what still waits is dropped.
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::make_exception_ptr(Stopped{});
        }
        stopWorkers();
    }
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // Where the next bytes of the input are to be read; then commit() them.
    std::span<char> space() {
        return {current_->bytes.get() + current_->size, current_->capacity - current_->size};
    }
    void commit(std::size_t n) {
        current_->size += n;
        if (current_->capacity - current_->size < current_->capacity / 8)
            dispatch(false);
    }
    // Takes the next piece of the input (copied).
    void feed(std::span<const char> bytes) {
        while (!bytes.empty()) {
            const std::span<char> room = space();
            const std::size_t n = std::min(room.size(), bytes.size());
            std::memcpy(room.data(), bytes.data(), n);
            bytes = bytes.subspan(n);
            commit(n);
        }
    }

    // The input is in `encoding` after all: only while every byte fed so far
    // is ASCII, which converts alike in every encoding but UTF-16.
    void setEncoding(Encoding encoding) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return written_ == dispatched_ || failure_; });
        rethrowFailure();
        checkText_ = !IsUtf16(encoding);
        for (BlockConverter& converter : converters_) {
            converter.setEncoding(encoding);
            if (job_.match)
                converter.setMatches(MatchesOf(job_, encoding));
        }
    }

    void finish() {
        dispatch(true);
        stopWorkers();
        warnTooWide();
        rethrowFailure();
    }

    // The lines in scope so far (all of them once finished), not counting
    // those numbered before the input.
    std::uint64_t linesInScope() const { return scopedBefore_ - job_.numberedBefore; }
    // The lines read so far (all of them once finished).
    std::uint64_t lines() const { return nextLine_; }

    // A block that holds a NUL byte, in an encoding other than UTF-16, stops
    // the work with NotText naming `file`.
    void refuseNotText(std::string file) {
        refuseNotText_ = true;
        file_ = std::move(file);
    }
    // Whether a NUL byte was found where the encoding is not UTF-16: the
    // input is no text (a binary file).
    bool notText() const { return notText_; }

private:
    static constexpr std::size_t kBlocks = 4;

    struct InputBlock {
        explicit InputBlock(std::size_t capacity)
            : bytes(MakeBigBytes(capacity)), capacity(capacity) {}
        BigBytes bytes;
        std::size_t capacity;
        std::size_t size = 0;
        std::string_view view() const { return {bytes.get(), size}; }
    };
    struct Job {
        std::unique_ptr<InputBlock> block;
        std::uint64_t sequence;
    };
    // A worker stops because another one failed.
    struct Stopped {};

    // Hands the whole lines of the current block on and keeps the rest;
    // `last`: the input has ended, everything goes.
    void dispatch(bool last) {
        std::size_t cut = current_->size;
        if (!last) {
            // After the last break, but a CR at the very end: an LF may follow.
            const char* bytes = current_->bytes.get();
            cut = 0;
            for (std::size_t i = current_->size; i-- > 0;) {
                if ((bytes[i] == '\r' && i + 1 < current_->size) || bytes[i] == '\n') {
                    cut = i + 1;
                    break;
                }
            }
            if (cut == 0) { // one line fills the block: make room for more of it
                auto bigger = std::make_unique<InputBlock>(current_->capacity * 2);
                std::memcpy(bigger->bytes.get(), bytes, current_->size);
                bigger->size = current_->size;
                current_ = std::move(bigger);
                return;
            }
        }
        if (cut == 0)
            return;
        if (last && workers_.empty()) {
            // Short input: converted here, no thread started.
            try {
                convertBlock(converters_[0], std::move(current_), dispatched_++, outputs_[0]);
            } catch (...) {
                warnTooWide(); // as it would have come before the failure
                throw;
            }
            return;
        }
        startWorkers();
        std::unique_ptr<InputBlock> next = freeBlock();
        next->size = current_->size - cut;
        if (next->size + next->capacity / 4 > next->capacity)
            next = std::make_unique<InputBlock>(2 * next->size + blockBytes_);
        next->size = current_->size - cut;
        std::memcpy(next->bytes.get(), current_->bytes.get() + cut, next->size);
        current_->size = cut;
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back({std::move(current_), dispatched_++});
        }
        changed_.notify_all();
        current_ = std::move(next);
    }

    // A block to read into: one given back, or a new one while fewer than
    // kBlocks are out.
    std::unique_ptr<InputBlock> freeBlock() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || blocksMade_ < kBlocks || failure_; });
        rethrowFailure();
        if (free_.empty()) {
            ++blocksMade_;
            return std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
        }
        std::unique_ptr<InputBlock> block = std::move(free_.back());
        free_.pop_back();
        // A block grown for a long line goes back to the usual size.
        if (block->capacity > 2 * blockBytes_)
            block = std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
        block->size = 0;
        return block;
    }

    void startWorkers() {
        if (!workers_.empty())
            return;
        // The first block is taken by the thread that found it.
        blocksMade_ = 1;
        for (std::size_t i = 0; i < converters_.size(); ++i)
            workers_.emplace_back([this, i] { work(i); });
    }

    void stopWorkers() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    void work(std::size_t index) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || done_ || failure_; });
                if (queue_.empty() || failure_)
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                convertBlock(converters_[index], std::move(job.block), job.sequence,
                             outputs_[index]);
            } catch (const Stopped&) {
                return;
            } catch (...) {
                {
                    const std::lock_guard lock(mutex_);
                    if (!failure_)
                        failure_ = std::current_exception();
                }
                changed_.notify_all();
                return;
            }
        }
    }

    // Finds the lines of block `sequence`, places it after the one before,
    // converts it and writes it after the one before; then gives it back.
    void convertBlock(BlockConverter& converter, std::unique_ptr<InputBlock> block,
                      std::uint64_t sequence, ByteBlock& out) {
        // Every byte of the input passes here once; a text has no NUL but in
        // UTF-16.
        if (checkText_ && !notText_.load(std::memory_order_relaxed) &&
            std::memchr(block->bytes.get(), 0, block->size) != nullptr) {
            notText_ = true;
            if (refuseNotText_)
                throw FileConversionError({FailureKind::NotText, file_});
        }
        converter.scan(block->view());
        std::uint64_t firstLine = 0;
        std::uint64_t scopedBefore = 0;
        waitFor(placed_, sequence, [&] {
            firstLine = nextLine_;
            scopedBefore = scopedBefore_;
        });
        const std::uint64_t scoped = converter.place(firstLine, scopedBefore);
        waitFor(placed_, sequence, [&] {
            nextLine_ += converter.lineCount();
            // Held at the last 64-bit count, as the numbers are.
            scopedBefore_ =
                scoped > UINT64_MAX - scopedBefore_ ? UINT64_MAX : scopedBefore_ + scoped;
            ++placed_;
        });
        const auto write = [&](ByteBlock& bytes) {
            waitFor(written_, sequence, [] {});
            output_.write(bytes.view());
            bytes.clear();
        };
        if (converter.convert(out, blockBytes_, write))
            tooWide_ = true;
        write(out);
        waitFor(written_, sequence, [&] {
            ++written_;
            free_.push_back(std::move(block));
        });
    }

    // Runs `step` under the lock once `counter` has reached `sequence`.
    template <class Step>
    void waitFor(const std::uint64_t& counter, std::uint64_t sequence, Step step) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return counter == sequence || failure_; });
            if (failure_)
                throw Stopped{};
            step();
        }
        changed_.notify_all();
    }

    void rethrowFailure() {
        if (failure_) {
            warnTooWide();
            std::rethrow_exception(failure_);
        }
    }

    void warnTooWide() {
        if (tooWide_ && !warnedTooWide_) {
            warnedTooWide_ = true;
            if (io_.warn)
                io_.warn(kSerialTooWide);
        }
    }

    const FileConversionJob& job_;
    Output& output_;
    const FileConversionIo& io_;
    std::vector<BlockConverter> converters_; // one per thread
    const std::size_t blockBytes_;
    std::array<ByteBlock, 2> outputs_;
    std::unique_ptr<InputBlock> current_; // being read into
    std::atomic<bool> tooWide_ = false;
    bool warnedTooWide_ = false;
    bool checkText_ = true;
    bool refuseNotText_ = false;
    std::string file_; // for NotText
    std::atomic<bool> notText_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::unique_ptr<InputBlock>> free_;
    std::size_t blocksMade_ = 0;
    std::uint64_t dispatched_ = 0; // blocks handed on
    std::uint64_t placed_ = 0;     // blocks placed
    std::uint64_t written_ = 0;    // blocks written
    std::uint64_t nextLine_ = 0;
    std::uint64_t scopedBefore_ = 0;
    bool done_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_; // last: they use everything above
};

FileConversionError NotValid(const Input& input, Encoding encoding, EncodingFault fault) {
    return FileConversionError({FailureKind::NotValidEncoding, input.file(), 0,
                                std::string(EncodingName(encoding)), fault});
}

// How many bytes at the start of `bytes` are ASCII.
std::size_t AsciiLength(std::span<const char> bytes) {
    return static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }) - bytes.begin());
}

// Whether every text typed for the file is ASCII, and so the same bytes in
// every encoding but UTF-16.
bool TypedTextsAreAscii(const OptionState& o) {
    const auto ascii = [](const std::string& text) { return AsciiLength(text) == text.size(); };
    return (!o.RadioButtonR4 || ascii(o.EditR2)) && (!o.CheckBoxM1 || ascii(o.EditM1)) &&
           (!o.CheckBoxM2 || ascii(o.EditM2)) && (!o.CheckBoxM3 || ascii(o.EditM3));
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

// The byte count of progress reports between two calls of the hook, at least.
constexpr std::uint64_t kProgressStep = std::uint64_t{1} << 20;

// Whether standard output has to be held back for a number its format
// cannot write (see GatedOutput), and what tells it that it may write: for a
// named file, its lines, counted aside meanwhile, being too few to get one;
// nothing for standard input, which is held to the end. Not held when the
// numbers never run out, or when the lines in scope cannot reach the first
// number that cannot be written: the --lines ranges hold too few lines, or
// the size of the file (standard input's too, when it is a regular file)
// bounds its lines, a line taking a byte at least.
std::optional<std::function<bool()>>
OutputGate(FileOps& ops, const OptionState& options, const std::string& inputName,
           const Input& input, int standardInput, Encoding encoding,
           const std::vector<LineSelection::Range>* ranges, std::uint64_t numberedBefore,
           std::future<std::optional<std::uint64_t>>& lineCount) {
    const std::optional<std::uint64_t> first = FirstUnwritableLine(ReadSettings(options), encoding);
    if (!first)
        return std::nullopt;
    // Whether every line in scope among the first `lines` lines gets a number
    // that can be written, after those numbered before the input.
    const auto allWritable = [ranges, numberedBefore, first = *first](std::uint64_t lines) {
        const std::uint64_t scope = ranges ? LinesInRanges(*ranges, lines) : lines;
        return numberedBefore <= first && scope <= first - numberedBefore;
    };
    if (allWritable(UINT64_MAX))
        return std::nullopt;
    struct stat st {};
    const bool sized = input.rereadable()
                           ? ops.stat(inputName.c_str(), &st) == 0
                           : ops.fstat(standardInput, &st) == 0 && S_ISREG(st.st_mode);
    if (sized && allWritable(static_cast<std::uint64_t>(st.st_size)))
        return std::nullopt;
    if (!input.rereadable())
        return std::function<bool()>();
    lineCount = CountFileLinesAside(ops, inputName);
    return [&lineCount, allWritable] {
        const std::optional<std::uint64_t> lines = lineCount.get();
        return lines && allWritable(*lines);
    };
}

// Takes a pass's unconverted lines, written with their own breaks, and counts
// those breaks; writes nothing.
class BreakCounter : public Output {
public:
    explicit BreakCounter(FileSurvey& survey) : survey_(survey) {}
    void write(std::string_view bytes) override {
        for (const char c : bytes) {
            if (c == '\n') {
                if (afterCr_)
                    ++survey_.crLf;
                else
                    ++survey_.lf;
            } else if (afterCr_) {
                ++survey_.cr;
            }
            afterCr_ = c == '\r';
        }
    }
    void finish() override {
        if (afterCr_)
            ++survey_.cr;
        afterCr_ = false;
    }

private:
    FileSurvey& survey_;
    bool afterCr_ = false;
};

} // namespace

void WriteAll(FileOps& ops, int fd, std::string_view bytes, std::string_view file) {
    while (!bytes.empty()) {
        const ssize_t n = ops.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw FileConversionError(
                {FailureKind::CannotWrite, std::string(file), n < 0 ? errno : 0});
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

namespace {

// ConvertFile; `oneOfMany`: a file of ConvertFiles, which is left as it was
// when it is no text, and whose target is always replaced safely; `survey`:
// SurveyFile, the lines going to a BreakCounter.
FileConversionResult Convert(const std::string& inputName, const std::string& outputName,
                             const FileConversionJob& job, const FileConversionIo& io,
                             bool oneOfMany, FileSurvey* survey = nullptr) {
    FileOps& ops = *io.files;
    Input input(ops, inputName, io.standardInput);
    const bool standardInput = inputName.empty() || inputName == "-";
    // A stream named with -o (a device, a FIFO) is written as standard output is.
    const bool device = !outputName.empty() && !oneOfMany && DeviceOutput::Takes(ops, outputName);
    const bool toStream = outputName.empty() || device;
    OptionState options = job.options;
    // Before the output, which may wait for it.
    std::future<std::optional<std::uint64_t>> lineCount;
    std::unique_ptr<Output> output;
    // Standard output is held back when a line may get a number its format
    // cannot write: then nothing is to be written.
    std::optional<std::function<bool()>> holdOutput;
    // UTF-16 standard input is checked as it is converted: a stream holds
    // everything until it has ended valid.
    bool holdToEnd = false;
    const auto openOutput = [&] {
        if (survey) {
            output = std::make_unique<BreakCounter>(*survey);
        } else if (!toStream) {
            output = std::make_unique<FileOutput>(ops, outputName);
        } else {
            if (device)
                output = std::make_unique<DeviceOutput>(ops, outputName);
            else
                output = std::make_unique<StandardOutput>(ops, io.standardOutput);
            if (holdOutput)
                output = std::make_unique<GatedOutput>(std::move(output), *holdOutput, ops);
            if (holdToEnd)
                output =
                    std::make_unique<GatedOutput>(std::move(output), std::function<bool()>(), ops);
        }
        if (io.outputOpened)
            io.outputOpened();
    };
    std::uint64_t read = 0;
    std::uint64_t told = 0;
    const auto tell = [&](std::size_t n) {
        read += n;
        if (io.progress && read - told >= kProgressStep) {
            told = read;
            if (!io.progress(read, input.size()))
                throw FileConversionCancelled();
        }
    };
    // Declared before the stream, which writes into them until it ends.
    std::optional<Utf16Output> utf16Output;
    std::optional<Transcoder> utf16Input;
    std::optional<BlockStream> stream;
    // Standard input that begins with much ASCII converts it as it comes when
    // the typed texts are ASCII too and no ASCII is made full-width: it comes
    // out alike in every encoding but UTF-16, which a byte-order mark
    // announces at the very start. (Numbers that can run out wait for the
    // whole input.)
    std::function<void(std::span<char>)> goAhead;
    if (standardInput && !job.encoding && TypedTextsAreAscii(options) &&
        !NumbersCanRunOut(ReadSettings(options)) &&
        !(options.CheckBoxK1 && options.Kinds.widensAscii())) {
        goAhead = [&](std::span<char> bytes) {
            if (!stream) {
                openOutput();
                stream.emplace(job, options, Encoding::ShiftJis, *output, io);
            }
            stream->feed(bytes);
        };
    }
    std::vector<char> ahead;
    bool closeCall = false;
    const TextFormat format = FindFormat(job, input, ahead, goAhead, closeCall);
    if (job.formatFound)
        job.formatFound(format);
    if (job.encodeTexts)
        job.encodeTexts(options, HeldEncoding(format.encoding));
    if (toStream && !survey)
        holdOutput = OutputGate(ops, options, inputName, input, io.standardInput, format.encoding,
                                job.ranges, job.numberedBefore, lineCount);
    holdToEnd = toStream && !input.rereadable() && IsUtf16(format.encoding);
    if (io.progress && !io.progress(0, input.size()))
        throw FileConversionCancelled();
    if (!output)
        openOutput();

    // The byte-order mark belongs to the file: it goes out first, as it was,
    // but for a piece after the first, which has written it.
    const std::string_view mark = HeadBytes(format);
    if (!mark.empty() && job.numberedBefore == 0 && !survey)
        output->write(mark);
    if (IsUtf16(format.encoding)) {
        if (!survey)
            utf16Output.emplace(*output, format.encoding, outputName);
        utf16Input.emplace("UTF-8", IconvName(format.encoding));
    }
    Output& lineOutput = utf16Output ? static_cast<Output&>(*utf16Output) : *output;

    if (stream)
        stream->setEncoding(format.encoding);
    else
        stream.emplace(job, options, format.encoding, lineOutput, io);
    if (oneOfMany)
        stream->refuseNotText(input.file());
    std::string text;
    const auto feed = [&](std::span<char> bytes) {
        if (!utf16Input)
            return stream->feed(bytes);
        text.clear();
        if (!utf16Input->convert(std::string_view(bytes.data(), bytes.size()), text))
            throw NotValid(input, format.encoding, EncodingFault::LoneSurrogate);
        stream->feed(std::span<char>(text.data(), text.size()));
    };
    feed(std::span<char>(ahead).subspan(mark.size()));
    tell(ahead.size());
    if (!utf16Input) {
        // Read straight into the stream's blocks.
        while (const std::size_t n = input.read(stream->space())) {
            stream->commit(n);
            tell(n);
        }
    } else {
        std::vector<char> chunk(kReadChunk);
        while (const std::size_t n = input.read(chunk)) {
            feed(std::span<char>(chunk.data(), n));
            tell(n);
        }
    }
    if (utf16Input && !utf16Input->finished())
        throw NotValid(input, format.encoding, EncodingFault::OddByteCount);
    stream->finish();
    output->finish();
    return {format, stream->linesInScope(), stream->lines(), closeCall, stream->notText()};
}

} // namespace

FileConversionResult ConvertFile(const std::string& inputName, const std::string& outputName,
                                 const FileConversionJob& job, const FileConversionIo& io) {
    return Convert(inputName, outputName, job, io, false);
}

FileSurvey SurveyFile(const std::string& input, const FileConversionJob& job,
                      const FileConversionIo& io) {
    FileConversionJob read;
    read.encoding = job.encoding;
    read.lineBreak = LineBreak::Keep;
    read.ranges = job.ranges;
    read.match = job.match;
    read.formatFound = job.formatFound;
    FileSurvey survey;
    survey.result = Convert(input, {}, read, io, false, &survey);
    return survey;
}

std::string TargetOf(const std::string& file, const std::string& folder) {
    if (folder.empty())
        return file;
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ConvertFiles(std::span<const std::string> files, const std::string& folder,
                  const FileConversionJob& job, const FileConversionIo& io,
                  const std::function<void(std::size_t index)>& started,
                  const std::function<void(std::size_t index, const FileOutcome&)>& done) {
    using FileId = std::pair<dev_t, ino_t>;
    const auto idOf = [&](const std::string& name) -> std::optional<FileId> {
        struct stat st {};
        if (io.files->stat(name.c_str(), &st) != 0)
            return std::nullopt;
        return FileId{st.st_dev, st.st_ino};
    };
    // Into a folder: the files read are never written.
    std::set<FileId> sources;
    if (!folder.empty()) {
        for (const std::string& file : files) {
            if (const std::optional<FileId> id = idOf(file))
                sources.insert(*id);
        }
    }
    std::set<FileId> converted;
    std::set<FileId> written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (started)
            started(i);
        FileOutcome outcome;
        outcome.target = TargetOf(file, folder);
        const auto fail = [&](FailureKind kind, const std::string& name) {
            outcome.status = FileOutcome::Status::Failed;
            outcome.failure = std::make_exception_ptr(FileConversionError({kind, name}));
        };
        // A name that cannot be looked at is left to the conversion, which
        // says why it cannot open it.
        struct stat st {};
        if (io.files->stat(file.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                fail(FailureKind::NotRegularFile, file);
            else if (!converted.emplace(st.st_dev, st.st_ino).second)
                outcome.status = FileOutcome::Status::AlreadyConverted;
        }
        if (outcome.status == FileOutcome::Status::Converted && !folder.empty()) {
            if (const std::optional<FileId> id = idOf(outcome.target)) {
                if (sources.contains(*id))
                    fail(FailureKind::TargetIsSource, outcome.target);
                else if (written.contains(*id))
                    fail(FailureKind::TargetWrittenThisRun, outcome.target);
            }
        }
        if (outcome.status == FileOutcome::Status::Converted) {
            try {
                outcome.result = Convert(file, outcome.target, job, io, true);
            } catch (const FileConversionCancelled&) {
                return false;
            } catch (...) {
                outcome.status = FileOutcome::Status::Failed;
                outcome.failure = std::current_exception();
            }
            // Replaced by renaming, the file is a new one now: named again (by
            // a link to it), it is still the file converted.
            if (const std::optional<FileId> id = idOf(outcome.target)) {
                (folder.empty() ? converted : written).insert(*id);
            }
        }
        if (done)
            done(i, outcome);
    }
    return true;
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

} // namespace rowsmith
