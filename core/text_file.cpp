#include "text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "codec.h"
#include "errors.h"
#include "format_detector.h"
#include "line_splitter.h"

namespace rowsmith {

namespace {

constexpr std::size_t kChunk = 1 << 20;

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

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

void LoadLines(LineList& lines, const std::string& fileName, FileOps& ops) {
    LoadLines(lines, fileName, Encoding::ShiftJis, ops);
}

namespace {

// Takes the bytes of a file as they are read and turns them into lines: the
// byte-order mark set aside, UTF-16 turned into UTF-8, the format found.
class LineReader {
    struct Append {
        LineList& lines;
        void operator()(std::string_view line) const { lines.append(line); }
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
        splitter_.finish(Append{lines_});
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
        splitter_.feed(bytes, Append{lines_});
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

TextFormat LoadLines(LineList& lines, const std::string& fileName, EncodingChoice choice,
                     FileOps& ops) {
    const int fd = fileName.empty() ? -1 : ops.open(fileName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        throw FileOpenError(fileName);
    FdCloser closer{ops, fd};
    struct stat st {};
    if (ops.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        throw FileOpenError(fileName);

    LineList loaded;
    const std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    // Every line gains at most one byte of break (a lone CR or LF becomes CR LF);
    // a guess of 40 bytes a line keeps the line table from regrowing too often.
    loaded.reserve(expected / 40 + 16, expected + expected / 8 + 64);
    LineReader reader(loaded, choice, fileName);
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = ops.read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileOpenError(fileName);
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    const TextFormat format = reader.finish();
    lines = std::move(loaded);
    return format;
}

void SaveLines(const LineList& lines, const std::string& fileName, FileOps& ops) {
    SaveLines(lines, fileName, TextFormat{}, LineBreak::CrLf, ops);
}

std::string_view LineBreakBytes(LineBreak lineBreak) {
    return lineBreak == LineBreak::CrLf ? std::string_view("\r\n", 2) : std::string_view("\n", 1);
}

void SaveLines(const LineList& lines, const std::string& fileName, const TextFormat& format,
               LineBreak lineBreak, FileOps& ops) {
    SafeFileWriter writer(fileName, ops);
    if (format.byteOrderMark)
        writer.write(ByteOrderMark(format.encoding));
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
    const auto image = lines.fileImage();
    if (image && lineBreak == LineBreak::CrLf && !utf16) {
        writer.write(*image);
    } else {
        const std::string_view brk = LineBreakBytes(lineBreak);
        std::string chunk;
        chunk.reserve(kChunk + 1024);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            chunk.append(lines[i]);
            chunk.append(brk);
            if (chunk.size() >= kChunk) {
                put(chunk);
                chunk.clear();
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

SafeFileWriter::SafeFileWriter(const std::string& fileName, FileOps& ops)
    : ops_(ops), fileName_(fileName) {
    if (fileName.empty())
        throw FileCreateError(fileName);
    targetPath_ = ResolveTarget(fileName);
    struct stat st {};
    if (ops_.stat(targetPath_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw FileCreateError(fileName); // a folder or a device is not replaced
        mode_ = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    std::string pattern = FolderOf(targetPath_) + "/.rowsmith-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ops_.mkstemp(name.data());
    if (fd_ < 0)
        throw FileCreateError(fileName);
    tempPath_ = name.data();
}

SafeFileWriter::~SafeFileWriter() {
    discard();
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
}

void SafeFileWriter::write(std::string_view bytes) {
    if (fd_ < 0)
        throw WriteError();
    while (!bytes.empty()) {
        const ssize_t n = ops_.write(fd_, bytes.data(), bytes.size());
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
}

} // namespace rowsmith
