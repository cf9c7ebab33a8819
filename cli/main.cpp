// rowsmith-cli: the window's conversion pass as a batch command.
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "cli/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    rowsmith::cli::Io io;
    io.diagnostics = [](std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    return rowsmith::cli::Run(args, io);
}
