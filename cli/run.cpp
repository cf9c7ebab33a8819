#include "cli/run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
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

#include "cli/command_line.h"
#include "core/codec.h"
#include "core/conversion.h"
#include "core/encoding.h"
#include "core/errors.h"
#include "core/format_detector.h"
#include "core/line_splitter.h"
#include "core/messages.h"
#include "core/text_file.h"

#ifndef ROWSMITH_VERSION
#define ROWSMITH_VERSION "unknown"
#endif

namespace rowsmith::cli {
namespace {

constexpr std::string_view kProgram = "rowsmith-cli";
// Large enough that the system calls cost nothing next to the conversion,
// small enough to stay in the cache.
constexpr std::size_t kReadChunk = std::size_t{1} << 17;
constexpr std::size_t kFlushAt = std::size_t{1} << 17;
// Standard input held back until its encoding is found stays in memory up
// to this size; the rest waits in an unlinked temporary file.
constexpr std::size_t kHoldInMemory = std::size_t{8} << 20;

// A file could not be read or written; the message names it and the reason.
class IoFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Reason(int error) {
    return std::generic_category().message(error);
}

std::string Quoted(std::string_view text) {
    std::string q = "'";
    q.append(text);
    q += '\'';
    return q;
}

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

class Output {
public:
    virtual ~Output() = default;
    virtual void write(std::string_view bytes) = 0;
    // All bytes are written; for a file, it now replaces the old one.
    virtual void finish() = 0;
};

void WriteAll(FileOps& ops, int fd, std::string_view bytes, std::string_view name) {
    while (!bytes.empty()) {
        const ssize_t n = ops.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoFailure("cannot write " + std::string(name) + ": " +
                            (n < 0 ? Reason(errno) : std::string("nothing was written")));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

class StandardOutput : public Output {
public:
    StandardOutput(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    void write(std::string_view bytes) override { WriteAll(ops_, fd_, bytes, "standard output"); }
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
        } catch (const Error& e) {
            writer_.reset();
            const int error = ops_.lastError();
            throw IoFailure("cannot write " + Quoted(fileName_) + ": " +
                            (error != 0 ? Reason(error) : std::string(e.what())));
        }
    }

    ReasonKeepingOps ops_;
    std::string fileName_;
    std::optional<SafeFileWriter> writer_;
};

class Input {
public:
    Input(FileOps& ops, const CommandLine& cl, int standardInput) : ops_(ops) {
        if (cl.usesStandardInput()) {
            fd_ = standardInput;
            name_ = "standard input";
            return;
        }
        name_ = Quoted(cl.input);
        fd_ = ops_.open(cl.input.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd_ < 0)
            throw IoFailure("cannot open " + name_ + ": " + Reason(errno));
        owned_ = true;
        struct stat st {};
        regularFile_ = ops_.fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    }
    ~Input() {
        if (owned_)
            ops_.close(fd_);
        if (heldBack_ >= 0)
            ops_.close(heldBack_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    const std::string& name() const { return name_; }
    // A file that can be read twice (for finding its encoding first).
    bool rereadable() const { return regularFile_; }
    void rewind() {
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            throw IoFailure("cannot read " + name_ + ": " + Reason(errno));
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
            if (const std::size_t n = readFrom(heldBack_, buffer, "its temporary file"))
                return n;
            replaying_ = false;
            ops_.close(std::exchange(heldBack_, -1));
        }
        return readFrom(fd_, buffer, "");
    }

    // Keeps bytes already read in an unlinked temporary file (in $TMPDIR, or
    // /tmp), to be read again after replayHeldBack().
    void holdBack(std::string_view bytes) {
        makeHoldingFile();
        WriteAll(ops_, heldBack_, bytes, name_ + "'s temporary file");
    }
    void makeHoldingFile() {
        if (heldBack_ < 0)
            heldBack_ = UnlinkedTemporary();
    }
    bool holdingBack() const { return heldBack_ >= 0; }
    // From now on read() gives the bytes held back first.
    void replayHeldBack() {
        if (heldBack_ < 0)
            return;
        if (ops_.lseek(heldBack_, 0, SEEK_SET) != 0)
            throw IoFailure("cannot read " + name_ + "'s temporary file: " + Reason(errno));
        replaying_ = true;
    }

private:
    std::size_t readFrom(int fd, std::span<char> buffer, std::string_view what) {
        while (true) {
            const ssize_t n = ops_.read(fd, buffer.data(), buffer.size());
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw IoFailure("cannot read " + name_ + (what.empty() ? "" : "'s ") +
                                std::string(what) + ": " + Reason(errno));
        }
    }

    int UnlinkedTemporary() {
        const char* env = std::getenv("TMPDIR");
        const std::string folder = env && *env ? env : "/tmp";
        int fd = ops_.open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
            // A file system without O_TMPFILE: a named file, unlinked at once.
            std::string name = folder + "/rowsmith-cli-XXXXXX";
            fd = ops_.mkstemp(name.data());
            if (fd >= 0)
                ops_.unlink(name.c_str());
        }
        if (fd < 0)
            throw IoFailure("cannot hold " + name_ +
                            " back until its encoding is found: no temporary file in " +
                            Quoted(folder) + ": " + Reason(errno));
        return fd;
    }

    FileOps& ops_;
    int fd_ = -1;
    bool owned_ = false;
    bool regularFile_ = false;
    std::string name_;
    int heldBack_ = -1;
    bool replaying_ = false;
};

// The output of a UTF-16 file: the lines come as UTF-8 and go out as UTF-16.
class Utf16Output : public Output {
public:
    Utf16Output(Output& inner, Encoding encoding)
        : inner_(inner), encoding_(encoding), encoder_(IconvName(encoding), "UTF-8") {}
    void write(std::string_view bytes) override {
        encoded_.clear();
        if (!encoder_.convert(bytes, encoded_))
            throw IoFailure("a line holds bytes that are no UTF-8 and cannot be written as " +
                            std::string(EncodingName(encoding_)));
        inner_.write(encoded_);
    }
    void finish() override { inner_.finish(); }

private:
    Output& inner_;
    Encoding encoding_;
    Transcoder encoder_;
    std::string encoded_;
};

// The output collected between two writes. Lines are appended a few bytes at a
// time, so appending is kept inline: a capacity test and a copy.
class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t capacity)
        : data_(std::make_unique<char[]>(capacity)), capacity_(capacity) {}
    OutputBuffer(OutputBuffer&& other) noexcept
        : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    OutputBuffer& operator=(OutputBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    void append(const char* bytes, std::size_t n) {
        if (n > capacity_ - size_)
            grow(n);
        std::memcpy(data_.get() + size_, bytes, n);
        size_ += n;
    }
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    void append(std::size_t n, char c) {
        if (n > capacity_ - size_)
            grow(n);
        std::memset(data_.get() + size_, c, n);
        size_ += n;
    }
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    operator std::string_view() const { return std::string_view(data_.get(), size_); }

private:
    void grow(std::size_t n) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
        auto bigger = std::make_unique<char[]>(capacity);
        std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Writes the output on a thread of its own, so that converting one block
// overlaps the system's copying of the one before. At most one block waits;
// a failure to write stops the run at the next block handed over.
class BackgroundWriter {
public:
    BackgroundWriter(Output& output, std::size_t capacity)
        : output_(output), capacity_(capacity), thread_([this] { loop(); }) {}
    ~BackgroundWriter() {
        if (!thread_.joinable())
            return;
        {
            // Stopped early (the run failed): what still waits is dropped.
            const std::lock_guard lock(mutex_);
            queued_.reset();
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands `block` over and gives back an empty buffer in its place.
    void write(OutputBuffer& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queued_ || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        queued_.emplace(std::move(block));
        if (free_.empty()) {
            block = OutputBuffer(capacity_);
        } else {
            block = std::move(free_.back());
            free_.pop_back();
        }
        lock.unlock();
        changed_.notify_all();
    }

    // Waits until every block is written; throws what writing threw.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void loop() {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return queued_ || done_; });
            if (!queued_)
                return;
            OutputBuffer block = std::move(*queued_);
            queued_.reset();
            lock.unlock();
            changed_.notify_all();
            try {
                output_.write(block);
            } catch (...) {
                lock.lock();
                failure_ = std::current_exception();
                lock.unlock();
                changed_.notify_all();
                return;
            }
            block.clear();
            lock.lock();
            free_.push_back(std::move(block));
        }
    }

    Output& output_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<OutputBuffer> queued_;
    std::vector<OutputBuffer> free_;
    bool done_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: starts once everything above is set up
};

// Splits the input into lines, converts those in scope, and collects the
// output into one buffer that goes out in large blocks.
class LineStream {
public:
    LineStream(const CommandLine& cl, Encoding encoding, Output& output, const Io& io)
        : converter_(ReadSettings(cl.options), LeadBytesFor(HeldEncoding(encoding))),
          lineBreak_(LineBreakBytes(cl.lineBreak)), keepBreaks_(cl.lineBreak == LineBreak::Keep),
          output_(output), io_(io) {
        if (cl.lines)
            scope_ = &cl.lines->ranges();
        // With every line in scope, the case of each whole piece of input is
        // converted before it is split into lines.
        wholeText_ = !scope_ && converter_.convertsText();
    }

    // The input is in `encoding` after all: only while every byte fed so far
    // is ASCII, which converts alike in every encoding but UTF-16.
    void setEncoding(Encoding encoding) {
        converter_.setLeadBytes(LeadBytesFor(HeldEncoding(encoding)));
    }

    // Takes the next piece of the input; its bytes may be changed in place.
    void feed(std::span<char> chunk) {
        if (wholeText_)
            converter_.convertTextCase(chunk.data(), chunk.size());
        splitter_.feed(std::string_view(chunk.data(), chunk.size()),
                       [this](std::string_view line, LineEnd end) { take(line, end); });
    }
    void finish() {
        splitter_.finish([this](std::string_view line, LineEnd end) { take(line, end); });
        flush();
        writer_.finish();
    }

private:
    void take(std::string_view line, LineEnd end) {
        if (inScope()) {
            const bool tooWide = wholeText_ ? converter_.appendDecorated(line, buffer_)
                                            : converter_.appendConverted(line, buffer_);
            if (tooWide && !warnedTooWide_) {
                warnedTooWide_ = true;
                const MessageText m = MessageFor(kSerialTooWide);
                io_.diagnostics(std::string(kProgram) + ": " + std::string(m.caption) + ": " +
                                std::string(m.text) + "\n");
            }
        } else {
            buffer_.append(line);
        }
        buffer_.append(keepBreaks_ ? LineEndBytes(end) : lineBreak_);
        ++lineIndex_;
        if (buffer_.size() >= kFlushAt)
            flush();
    }

    bool inScope() {
        if (!scope_)
            return true;
        while (nextRange_ < scope_->size() && (*scope_)[nextRange_].last < lineIndex_)
            ++nextRange_;
        return nextRange_ < scope_->size() && (*scope_)[nextRange_].first <= lineIndex_;
    }

    void flush() {
        if (buffer_.empty())
            return;
        writer_.write(buffer_);
    }

    LineSplitter splitter_;
    LineConverter converter_;
    std::string_view lineBreak_;
    bool keepBreaks_; // each line followed by its own break instead
    Output& output_;
    const Io& io_;
    const std::vector<LineSelection::Range>* scope_ = nullptr; // null: every line
    std::size_t nextRange_ = 0;
    std::size_t lineIndex_ = 0;
    bool warnedTooWide_ = false;
    bool wholeText_ = false;
    OutputBuffer buffer_{kFlushAt + kFlushAt / 4};
    BackgroundWriter writer_{output_, kFlushAt + kFlushAt / 4};
};

std::string NotValid(const Input& input, Encoding encoding, std::string_view why) {
    return "cannot read " + input.name() + ": it is not valid " +
           std::string(EncodingName(encoding)) + " (" + std::string(why) + ")";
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
TextFormat FindFormat(const CommandLine& cl, Input& input, std::vector<char>& ahead,
                      const std::function<void(std::span<char>)>& goAhead) {
    std::vector<char> chunk(kReadChunk);
    if (input.rereadable() && (!cl.encoding || IsUtf16(*cl.encoding))) {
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
                const Encoding e = cl.encoding.value_or(detector.result(false).encoding);
                if (IsUtf16(e))
                    utf16.emplace("UTF-8", IconvName(utf16Encoding = e));
            }
            // A UTF-16 file is checked to its end; for the others reading
            // stops once the rest cannot change what they are.
            if (!utf16 && detector.settled())
                break;
            ignored.clear();
            if (utf16 && !utf16->convert(bytes, ignored))
                throw IoFailure(NotValid(input, utf16Encoding, "a lone surrogate"));
        }
        input.rewind();
        chunk.resize(input.fill(chunk));
        ahead = std::move(chunk);
        const TextFormat format = cl.encoding ? TextFormat{*cl.encoding, false} : detector.result();
        if (utf16 && !utf16->finished())
            throw IoFailure(NotValid(input, utf16Encoding, "an odd byte count"));
        if (!cl.encoding)
            return format;
    } else if (!cl.encoding) {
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
        return detector.result(ended);
    } else {
        ahead.resize(3);
        ahead.resize(input.fill(ahead));
    }
    const std::string_view head(ahead.data(), ahead.size());
    return {*cl.encoding,
            !ByteOrderMark(*cl.encoding).empty() && head.starts_with(ByteOrderMark(*cl.encoding))};
}

// The window's warning of `kind`, on standard error; the run goes on.
void Warn(const Io& io, ErrorKind kind) {
    const MessageText m = MessageFor(kind);
    io.diagnostics(std::string(kProgram) + ": " + std::string(m.caption) + ": " +
                   std::string(m.text) + "\n");
}

int Convert(CommandLine cl, const Io& io, bool warnNothingEnabled = true) {
    FileOps& ops = *io.files;
    Input input(ops, cl, io.standardInput);
    std::unique_ptr<Output> output;
    const auto openOutput = [&] {
        if (cl.output.empty())
            output = std::make_unique<StandardOutput>(ops, io.standardOutput);
        else
            output = std::make_unique<FileOutput>(ops, cl.output);
        if (warnNothingEnabled && cl.nothingEnabled())
            Warn(io, kNothingEnabled);
    };
    // Declared before the stream, which writes into them until it ends.
    std::optional<Utf16Output> utf16Output;
    std::optional<Transcoder> utf16Input;
    std::optional<LineStream> stream;
    // Standard input that begins with much ASCII converts it as it comes when
    // the typed texts are ASCII too: it comes out alike in every encoding but
    // UTF-16, which a byte-order mark announces at the very start.
    std::function<void(std::span<char>)> goAhead;
    if (cl.usesStandardInput() && !cl.encoding && TypedTextsAreAscii(cl.options)) {
        goAhead = [&](std::span<char> bytes) {
            if (!stream) {
                openOutput();
                stream.emplace(cl, Encoding::ShiftJis, *output, io);
            }
            stream->feed(bytes);
        };
    }
    std::vector<char> ahead;
    const TextFormat format = FindFormat(cl, input, ahead, goAhead);
    EncodeTexts(cl, HeldEncoding(format.encoding));
    if (!output)
        openOutput();

    // The byte-order mark belongs to the file: it goes out first, as it was.
    const std::string_view mark = HeadBytes(format);
    if (!mark.empty())
        output->write(mark);
    if (IsUtf16(format.encoding)) {
        utf16Output.emplace(*output, format.encoding);
        utf16Input.emplace("UTF-8", IconvName(format.encoding));
    }
    Output& lineOutput = utf16Output ? static_cast<Output&>(*utf16Output) : *output;

    if (stream)
        stream->setEncoding(format.encoding);
    else
        stream.emplace(cl, format.encoding, lineOutput, io);
    std::string text;
    const auto feed = [&](std::span<char> bytes) {
        if (!utf16Input)
            return stream->feed(bytes);
        text.clear();
        if (!utf16Input->convert(std::string_view(bytes.data(), bytes.size()), text))
            throw IoFailure(NotValid(input, format.encoding, "a lone surrogate"));
        stream->feed(std::span<char>(text.data(), text.size()));
    };
    feed(std::span<char>(ahead).subspan(mark.size()));
    std::vector<char> chunk(kReadChunk);
    while (const std::size_t n = input.read(chunk))
        feed(std::span<char>(chunk.data(), n));
    if (utf16Input && !utf16Input->finished())
        throw IoFailure(NotValid(input, format.encoding, "an odd byte count"));
    stream->finish();
    output->finish();
    return kExitOk;
}

// --in-place: each file converted as `-o FILE FILE` converts it. A file that
// fails is named and stays as it was; the others are still converted. A file
// named more than once (by a symbolic link to it, or by another of its hard
// links) is converted once. Anything but a regular file is refused before it
// is opened: a FIFO would wait for a writer, and none can be replaced.
int ConvertInPlace(const CommandLine& cl, const Io& io) {
    if (cl.nothingEnabled())
        Warn(io, kNothingEnabled);
    int status = kExitOk;
    CommandLine one = cl;
    one.inPlace.clear();
    std::set<std::pair<dev_t, ino_t>> converted;
    for (const std::string& file : cl.inPlace) {
        // A name that cannot be looked at is left to the conversion, which
        // says why it cannot open it.
        struct stat st {};
        if (io.files->stat(file.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                io.diagnostics(std::string(kProgram) + ": cannot open " + Quoted(file) +
                               ": not a regular file\n");
                status = kExitIoFailure;
                continue;
            }
            if (!converted.emplace(st.st_dev, st.st_ino).second)
                continue;
        }
        one.input = file;
        one.output = file;
        try {
            Convert(one, io, false);
        } catch (const IoFailure& e) {
            io.diagnostics(std::string(kProgram) + ": " + e.what() + "\n");
            status = kExitIoFailure;
        } catch (const std::exception& e) {
            io.diagnostics(std::string(kProgram) + ": " + Quoted(file) + ": " + e.what() + "\n");
            status = kExitIoFailure;
        }
        // Replaced by renaming, the file is a new one now: named again (by a
        // link to it), it is still the file converted.
        if (io.files->stat(file.c_str(), &st) == 0)
            converted.emplace(st.st_dev, st.st_ino);
    }
    return status;
}

} // namespace

int Run(std::span<const std::string_view> args, const Io& io) {
    const auto report = [&](std::string_view message) {
        io.diagnostics(std::string(kProgram) + ": " + std::string(message) + "\n");
    };
    try {
        const CommandLine cl = ParseCommandLine(args);
        switch (cl.action) {
        case CommandLine::Action::Help:
            WriteAll(*io.files, io.standardOutput, UsageText(), "standard output");
            return kExitOk;
        case CommandLine::Action::Version:
            WriteAll(*io.files, io.standardOutput,
                     std::string(kProgram) + " " + ROWSMITH_VERSION + "\n", "standard output");
            return kExitOk;
        case CommandLine::Action::Convert:
            return cl.inPlace.empty() ? Convert(cl, io) : ConvertInPlace(cl, io);
        }
    } catch (const UsageError& e) {
        report(e.what());
        io.diagnostics("Try 'rowsmith-cli --help' for more information.\n");
        return kExitUsage;
    } catch (const IoFailure& e) {
        report(e.what());
        return kExitIoFailure;
    } catch (const std::exception& e) {
        report(e.what());
        return kExitIoFailure;
    }
    return kExitIoFailure;
}

} // namespace rowsmith::cli
