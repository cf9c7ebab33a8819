// Running the batch command: read the input in large chunks, convert it line
// by line as the window's pass does, write the lines in large blocks.
#pragma once

#include <unistd.h>

#include <functional>
#include <span>
#include <string_view>

#include "core/files/file_ops.h"

namespace rowsmith::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitIoFailure = 1;
inline constexpr int kExitUsage = 2;

// Where the command reads, writes and reports. Files named on the command line
// are opened, read and written through `files`.
struct Io {
    int standardInput = STDIN_FILENO;
    int standardOutput = STDOUT_FILENO;
    // Receives every message for standard error, a whole line at a time.
    std::function<void(std::string_view)> diagnostics;
    FileOps* files = &FileOps::System();
    // The input is converted in blocks of about this many bytes of whole
    // lines (tests make them small, so that lines and breaks span blocks).
    std::size_t blockBytes = std::size_t{1} << 20;
};

// Runs the command with `args` (without the program name); returns the exit
// status.
int Run(std::span<const std::string_view> args, const Io& io);

} // namespace rowsmith::cli
