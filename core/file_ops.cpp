/*
 * Forwards each FileOps call straight to the POSIX call of the same name and returns its result,
 * with errno left as that call set it. System() hands out one shared instance of these real calls.
 */
#include "file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace rowsmith {

int FileOps::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int FileOps::mkstemp(char* pathTemplate) {
    // mkostemp with O_CLOEXEC closes the descriptor across exec; the "XXXXXX" at the end of the
    // template is overwritten in place with the name made.
    return ::mkostemp(pathTemplate, O_CLOEXEC);
}
ssize_t FileOps::read(int fd, void* buffer, size_t count) {
    return ::read(fd, buffer, count);
}
ssize_t FileOps::write(int fd, const void* buffer, size_t count) {
    return ::write(fd, buffer, count);
}
int FileOps::fstat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}
int FileOps::stat(const char* path, struct stat* st) {
    return ::stat(path, st);
}
int FileOps::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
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
    // A function-local static, built on the first call; C++ makes that first construction happen
    // once even across threads.
    static FileOps ops;
    return ops;
}

} // namespace rowsmith
