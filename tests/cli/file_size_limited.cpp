// Runs a program under a file-size limit, as `ulimit -f` in a shell would,
// with SIGXFSZ at its default action as a shell leaves it, so that what the
// program does about the signal is its own doing:
//
//   file_size_limited BYTES PROGRAM [ARG...]
//
// Exits with 127 when the limit cannot be set or PROGRAM cannot be started.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: file_size_limited BYTES PROGRAM [ARG...]\n", stderr);
        return 127;
    }
    const std::string_view text = argv[1];
    rlim_t bytes = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (ec != std::errc() || end != text.data() + text.size()) {
        std::fprintf(stderr, "file_size_limited: '%s' is no number of bytes\n", argv[1]);
        return 127;
    }
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("file_size_limited: getrlimit");
        return 127;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, limit.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("file_size_limited: setrlimit");
        return 127;
    }
    ::signal(SIGXFSZ, SIG_DFL);
    ::execv(argv[2], argv + 2);
    std::perror("file_size_limited: execv");
    return 127;
}
