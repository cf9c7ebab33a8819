// An allocator for the large buffers of line lists: blocks of a megabyte or
// more are aligned to 2 MiB and asked to be backed by huge pages, which cuts
// the page faults of filling hundreds of megabytes by a factor of 512.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace rowsmith {

template <class T> struct BigBufferAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = std::size_t{1} << 20;

    BigBufferAllocator() = default;
    template <class U> BigBufferAllocator(const BigBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        void* p = nullptr;
        if (bytes >= kLarge) {
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            p = std::aligned_alloc(kHugePage, rounded);
            if (p)
                ::madvise(p, rounded, MADV_HUGEPAGE);
        } else {
            p = std::malloc(bytes);
        }
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> bool operator==(const BigBufferAllocator<U>&) const noexcept { return true; }
};

using ByteBuffer = std::basic_string<char, std::char_traits<char>, BigBufferAllocator<char>>;

// Faults in the pages of a buffer about to be filled, on a thread of its own,
// so that the writer finds them ready: fresh memory costs the kernel more to
// hand out than it costs to fill. The pages' bytes are not changed (the
// kernel only populates what is not there yet), so the writer may run into the
// same pages at any time. The thread stops and is joined on destruction.
class PageWarmer {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kStep = 16 * kHugePage;

    PageWarmer() = default;
    PageWarmer(char* begin, std::size_t bytes) {
        const auto first =
            (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
        const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
        if (bytes < kStep || first >= end)
            return;
        thread_ = std::jthread([first, end](std::stop_token stop) {
            for (std::uintptr_t at = first; at < end && !stop.stop_requested(); at += kStep) {
                const std::size_t n = std::min<std::size_t>(kStep, end - at);
                if (::madvise(reinterpret_cast<void*>(at), n, MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
    }

private:
    std::jthread thread_;
};
template <class T> using BigVector = std::vector<T, BigBufferAllocator<T>>;

} // namespace rowsmith
