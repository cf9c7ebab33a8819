// The system calls that reading and writing files go through. Tests hand in
// their own to make a call fail (a full disk, a failed rename) on purpose.
// A conversion that may run out of numbers counts its input's lines on a
// thread of its own (core/files/line_count.h): open, read and close may then be
// called from two threads at once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace rowsmith {

struct FileOps {
    virtual ~FileOps() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    // Creates a new file from a template ending in "XXXXXX" (replaced by the
    // name chosen) through open() with O_CREAT | O_EXCL | O_NOFOLLOW and mode
    // 0600: an existing file or link of the chosen name is never opened, and
    // another name is tried instead.
    virtual int mkstemp(char* pathTemplate);
    virtual ssize_t read(int fd, void* buffer, size_t count);
    virtual ssize_t write(int fd, const void* buffer, size_t count);
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int fstat(int fd, struct stat* st);
    virtual int stat(const char* path, struct stat* st);
    virtual int access(const char* path, int mode);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);

    // The real calls.
    static FileOps& System();
};

} // namespace rowsmith
