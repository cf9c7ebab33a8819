// An allocator for the large buffers of line lists: blocks of a megabyte or
// more are aligned to 2 MiB and asked to be backed by huge pages, which cuts
// the page faults of filling hundreds of megabytes by a factor of 512.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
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
template <class T> using BigVector = std::vector<T, BigBufferAllocator<T>>;

} // namespace rowsmith
