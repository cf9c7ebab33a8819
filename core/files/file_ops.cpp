/*
 * Gives the default FileOps, whose virtual methods pass each call straight to the POSIX function
 * of the same name, so a test can override single calls. System() returns one shared instance,
 * made on first use. mkstemp is the only method with logic of its own: it fills the template's
 * last six characters with random letters and digits and creates the file exclusively, trying
 * other names when one is taken.
 */
#include "core/files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace rowsmith {

int FileOps::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int FileOps::mkstemp(char* pathTemplate) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kSuffix = 6;
    const std::size_t length = std::strlen(pathTemplate);
    // A template shorter than six characters, or not ending in exactly "XXXXXX", fails with EINVAL
    // and no file is made.
    if (length < kSuffix || std::strcmp(pathTemplate + length - kSuffix, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    char* suffix = pathTemplate + length - kSuffix;
    std::random_device seed;
    std::minstd_rand pick(seed());
    // sizeof counts the trailing NUL, so the indices run from 0 to 61 over the 62 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = 0; i < kSuffix; ++i)
            suffix[i] = kLetters[letter(pick)];
        // Goes through the virtual open, so an override sees this call; O_EXCL with O_NOFOLLOW
        // means an existing file or link is never opened.
        const int fd = open(pathTemplate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Any error but EEXIST is returned at once, with errno as open set it.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // After 100 taken names the template keeps the last name tried.
    errno = EEXIST;
    return -1;
}
ssize_t FileOps::read(int fd, void* buffer, size_t count) {
    return ::read(fd, buffer, count);
}
ssize_t FileOps::write(int fd, const void* buffer, size_t count) {
    return ::write(fd, buffer, count);
}
off_t FileOps::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}
int FileOps::fstat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}
int FileOps::stat(const char* path, struct stat* st) {
    return ::stat(path, st);
}
int FileOps::access(const char* path, int mode) {
    return ::access(path, mode);
}
int FileOps::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int FileOps::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int FileOps::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int FileOps::fsync(int fd) {
    return ::fsync(fd);
}
int FileOps::close(int fd) {
    return ::close(fd);
}
int FileOps::rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileOps::unlink(const char* path) {
    return ::unlink(path);
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}

} // namespace rowsmith
