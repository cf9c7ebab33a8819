#include "core/files/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "core/convert/errors.h"
#include "core/files/text_file.h"

namespace rowsmith {
namespace {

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

std::unique_ptr<Output> MakeStandardOutput(FileOps& ops, int fd) {
    return std::make_unique<StandardOutput>(ops, fd);
}

std::unique_ptr<Output> MakeFileOutput(FileOps& ops, const std::string& fileName) {
    return std::make_unique<FileOutput>(ops, fileName);
}

bool IsWrittenStraight(FileOps& ops, const std::string& fileName) {
    return DeviceOutput::Takes(ops, fileName);
}

std::unique_ptr<Output> MakeDeviceOutput(FileOps& ops, const std::string& fileName) {
    return std::make_unique<DeviceOutput>(ops, fileName);
}

} // namespace rowsmith
