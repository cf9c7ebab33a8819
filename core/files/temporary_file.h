// Unlinked temporary files: bytes kept aside on disk for a while (standard
// input until its encoding is found, standard output until it is known that
// nothing can fail), gone from the folder from the start and given back when
// closed, whatever ends the program.
#pragma once

#include <string>

#include "core/files/file_ops.h"

namespace rowsmith {

struct UnlinkedTemporaryFile {
    int fd = -1;        // open for reading and writing; -1: none could be made
    int error = 0;      // why not (an errno value)
    std::string folder; // the folder tried: $TMPDIR, or /tmp
};

// A new unlinked temporary file in $TMPDIR (or /tmp): made with O_TMPFILE,
// or where the file system has none, as a named file unlinked at once. The
// caller closes it through `ops`.
UnlinkedTemporaryFile MakeUnlinkedTemporary(FileOps& ops);

} // namespace rowsmith
