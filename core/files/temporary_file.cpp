/*
 * Makes an unnamed temporary file in $TMPDIR, or in /tmp when that is unset or empty, keeping
 * errno when none can be made.
 */
#include "core/files/temporary_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>

namespace rowsmith {

UnlinkedTemporaryFile MakeUnlinkedTemporary(FileOps& ops) {
    UnlinkedTemporaryFile made;
    const char* env = std::getenv("TMPDIR");
    made.folder = env && *env ? env : "/tmp";
    made.fd = ops.open(made.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors are taken as a folder that cannot be used, so no named file is tried
    // there.
    if (made.fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        // A file system without O_TMPFILE: a named file, unlinked at once.
        std::string name = made.folder + "/rowsmith-cli-XXXXXX";
        made.fd = ops.mkstemp(name.data());
        if (made.fd >= 0)
            ops.unlink(name.c_str());
    }
    if (made.fd < 0)
        made.error = errno;
    return made;
}

} // namespace rowsmith
