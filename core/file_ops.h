// The system calls that reading and writing files go through. Tests hand in
// their own to make a call fail (a full disk, a failed rename) on purpose.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace rowsmith {

struct FileOps {
    virtual ~FileOps() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int mkstemp(char* pathTemplate);
    virtual ssize_t read(int fd, void* buffer, size_t count);
    virtual ssize_t write(int fd, const void* buffer, size_t count);
    virtual int fstat(int fd, struct stat* st);
    virtual int stat(const char* path, struct stat* st);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);

    // The real calls.
    static FileOps& System();
};

} // namespace rowsmith
