// Writes MB megabytes into memory the process has never touched, allocated as
// a line list's buffers are, then the same bytes again into the same memory,
// and prints both times in seconds: "FRESH AGAIN". Every core writes a slice
// of its own, as the load and the pass fill new memory on two threads (the
// writer and the thread that faults pages in ahead of it). The difference
// is what the system charges for handing out new memory; on a virtual
// machine whose memory the host backs lazily it can outweigh the writing many
// times over, and every open or pass that builds a new list pays it for that
// list.
// Usage: bench_fresh_memory MB
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/lines/big_buffer.h"

namespace {

double SecondsToFill(char* bytes, std::size_t size, int value) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slice = (size + threads - 1) / threads;
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> writers;
        for (std::size_t from = 0; from < size; from += slice)
            writers.emplace_back(
                [=] { std::memset(bytes + from, value, std::min(slice, size - from)); });
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main(int argc, char** argv) {
    const long mb = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (mb <= 0) {
        std::fprintf(stderr, "usage: %s MB\n", argv[0]);
        return 2;
    }
    const std::size_t size = static_cast<std::size_t>(mb) << 20;
    rowsmith::BigBufferAllocator<char> allocator;
    const auto release = [&](char* p) { allocator.deallocate(p, size); };
    const std::unique_ptr<char, decltype(release)> buffer(allocator.allocate(size), release);
    const double fresh = SecondsToFill(buffer.get(), size, 1);
    const double again = SecondsToFill(buffer.get(), size, 2);
    std::printf("%.6f %.6f\n", fresh, again);
    return 0;
}
