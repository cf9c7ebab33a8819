// An allocator for the large buffers of line lists: blocks of a megabyte or
// more are aligned to 2 MiB and asked to be backed by huge pages, which
// cuts the page faults of filling hundreds of megabytes by a factor of 512;
// those of 4 MiB or more are mapped on their own.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace rowsmith {

template <class T> struct BigBufferAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = std::size_t{1} << 20;
    static constexpr std::size_t kMapped = std::size_t{4} << 20;

    BigBufferAllocator() = default;
    template <class U> BigBufferAllocator(const BigBufferAllocator<U>&) noexcept {}

    // A block of kMapped or more (the bytes of a large file or a long line)
    // is mapped on its own and given back to the system whole when freed:
    // left to the heap, a freed block seldom fits the next one aligned, and
    // the heap grew by one block after another. Smaller ones, such as the
    // index blocks, come from the heap, which hands them out again ready.
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMapped) {
            void* p = nullptr;
            if (bytes >= kLarge) {
                p = std::aligned_alloc(kHugePage, Rounded(bytes));
                if (p)
                    ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);
            } else {
                p = std::malloc(bytes);
            }
            if (!p)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        const std::size_t rounded = Rounded(bytes);
        void* mapped = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        // Aligned to a huge page: the pages before and after go back.
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            ::munmap(mapped, aligned - start);
        const std::uintptr_t end = start + rounded + kHugePage;
        if (end > aligned + rounded)
            ::munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
        ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
        return reinterpret_cast<T*>(aligned);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMapped)
            std::free(p);
        else
            ::munmap(p, Rounded(bytes));
    }

    template <class U> bool operator==(const BigBufferAllocator<U>&) const noexcept { return true; }

private:
    static std::size_t Rounded(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

using ByteBuffer = std::basic_string<char, std::char_traits<char>, BigBufferAllocator<char>>;

// Faults in the pages of buffers about to be filled, on a thread of its own,
// so that the writer finds them ready: fresh memory costs the kernel more to
// hand out than it costs to fill. The buffers are taken a slice of each at a
// time, as a writer filling them side by side goes; buffers smaller than a
// slice (the blocks of a line index, filled one after the other) are taken
// whole, each in the round in which the writer is about to reach it. The
// pages' bytes are not changed (the kernel only populates what is not there
// yet), so the writer may run into the same pages at any time. Stops and
// joins on destruction.
class PageWarmer {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kStep = 16 * kHugePage;

    PageWarmer() = default;
    explicit PageWarmer(std::vector<std::span<char>> buffers) {
        std::size_t largest = 0;
        for (const std::span<char> b : buffers)
            largest = std::max(largest, b.size());
        if (largest < kStep)
            return;
        const std::size_t rounds = (largest + kStep - 1) / kStep;
        std::vector<std::span<char>> large, small;
        for (const std::span<char> b : buffers)
            (b.size() >= kStep ? large : small).push_back(b);
        thread_ = std::jthread(
            [large = std::move(large), small = std::move(small), rounds](std::stop_token stop) {
                for (std::size_t r = 0; r < rounds && !stop.stop_requested(); ++r) {
                    for (const std::span<char> b : large) {
                        const std::size_t slice = (b.size() + rounds - 1) / rounds;
                        const std::size_t from = std::min(b.size(), r * slice);
                        Populate(b.data() + from, std::min(slice, b.size() - from));
                    }
                    for (std::size_t i = r * small.size() / rounds;
                         i < (r + 1) * small.size() / rounds && !stop.stop_requested(); ++i)
                        Populate(small[i].data(), small[i].size());
                }
            });
    }

private:
    static void Populate(char* begin, std::size_t bytes) {
        // Whole huge pages only: the ends may be shared with other data. A
        // few at a time: the call holds the process's memory map, and the
        // writer must not wait long to map memory of its own meanwhile.
        constexpr std::size_t kAtOnce = 2 * kHugePage;
        auto first =
            (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
        const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / kHugePage * kHugePage;
        for (; first < end; first += kAtOnce)
            ::madvise(reinterpret_cast<void*>(first),
                      std::min<std::uintptr_t>(kAtOnce, end - first), MADV_POPULATE_WRITE);
    }

    std::jthread thread_;
};

template <class T> using BigVector = std::vector<T, BigBufferAllocator<T>>;

// Bytes of a block that is filled and emptied over and over (a piece of a
// stream), from the allocator above: from a megabyte up, huge pages, so that
// the first filling costs a few page faults rather than one every 4 KiB.
struct BigBytesRelease {
    std::size_t size = 0;
    void operator()(char* bytes) const noexcept {
        BigBufferAllocator<char>().deallocate(bytes, size);
    }
};
using BigBytes = std::unique_ptr<char[], BigBytesRelease>;

// `size` bytes, not initialised (none for 0).
inline BigBytes MakeBigBytes(std::size_t size) {
    if (size == 0)
        return BigBytes();
    return BigBytes(BigBufferAllocator<char>().allocate(size), BigBytesRelease{size});
}

} // namespace rowsmith
