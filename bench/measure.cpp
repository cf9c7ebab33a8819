// Runs one command with standard input from INPUT and standard output to
// OUTPUT (emptied first, before the clock starts), and prints its wall time in
// seconds, its peak resident memory in KiB, its exit status and the processor
// time it used (user and system) in seconds: "SECONDS KIB STATUS CPUSECONDS".
// Spawning costs the same for every tool timed.
// Usage: bench_measure INPUT OUTPUT COMMAND [ARGS...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const int output = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        std::perror(argv[2]);
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, argv[1], O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (const int rc = posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ); rc != 0) {
        errno = rc;
        std::perror(argv[3]);
        return 1;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output);
    const auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    std::printf("%.6f %ld %d %.6f\n", elapsed.count(), usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return 0;
}
