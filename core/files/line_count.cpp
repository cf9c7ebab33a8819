/*
 * Counts the lines of a text the way LineSplitter splits them, without splitting it.
 * LineCounter::add takes each piece in order: a wide loop handles whole 64-byte blocks and a byte
 * loop handles the rest. A CR that ends a piece is settled by the next piece's first byte through
 * last_. CountFileLines feeds a file through the counter in 128 KiB reads, and CountFileLinesAside
 * runs that on another thread; LinesInRanges bounds a selection by the count.
 */
#include "core/files/line_count.h"

#include <fcntl.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <new>
#include <system_error>
#include <vector>

#include "core/lines/line_splitter.h"

namespace rowsmith {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 17;

// The lines that end in the 64-byte blocks at the start of `c` (each with
// the byte behind it, of `m` in all), from `i` on; `i` is left after them.
// The processor's own population count where it has one.
[[gnu::target_clones("popcnt", "default")]] std::uint64_t
CountLineEnds64(const char* c, std::size_t m, std::size_t& i) {
    std::uint64_t ends = 0;
    // The loop stops while a byte still follows the block, since the CR test reads c[i + 64]. With
    // m = 129, blocks start at 0 and 64, and byte 128 is never in one.
    for (; i + 64 < m; i += 64) {
        std::uint64_t cr = 0, lf = 0;
        BreakMasks64(c + i, cr, lf);
        const std::uint64_t lfBehind = lf >> 1 | std::uint64_t{c[i + 64] == '\n'} << 63;
        ends += static_cast<std::uint64_t>(std::popcount(lf) + std::popcount(cr & ~lfBehind));
    }
    return ends;
}

} // namespace

void LineCounter::add(std::string_view piece) {
    if (piece.empty())
        return;
    const char* const c = piece.data();
    const std::size_t m = piece.size();
    // Each byte against the next.
    ends_ += last_ == '\r' && c[0] != '\n';
    // The last byte is counted here only if it is an LF, because both loops stop before it; a CR
    // there is left to the next piece or to lines().
    ends_ += c[m - 1] == '\n';
    std::size_t i = 0;
    ends_ += CountLineEnds64(c, m, i);
    for (; i + 1 < m; ++i)
        ends_ += (c[i] == '\n') | (c[i] == '\r' && c[i + 1] != '\n');
    last_ = c[m - 1];
}

std::optional<std::uint64_t> CountFileLines(FileOps& ops, const char* path) {
    const int fd = ops.open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    LineCounter counter;
    std::vector<char> chunk(kReadChunk);
    ssize_t n = 0;
    while ((n = ops.read(fd, chunk.data(), chunk.size())) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        counter.add(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
    ops.close(fd);
    if (n < 0)
        return std::nullopt;
    return counter.lines();
}

std::uint64_t LinesInRanges(std::span<const LineSelection::Range> ranges, std::uint64_t lines) {
    std::uint64_t in = 0;
    for (const LineSelection::Range& range : ranges) {
        // With no lines every range is skipped here, so lines - 1 never wraps.
        if (range.first >= lines || range.first > range.last)
            continue;
        const std::uint64_t last = std::min<std::uint64_t>(range.last, lines - 1);
        if (__builtin_add_overflow(in, last - range.first + 1, &in))
            return UINT64_MAX;
    }
    return in;
}

std::future<std::optional<std::uint64_t>> CountFileLinesAside(FileOps& ops, std::string path) {
    auto count = [&ops, path = std::move(path)]() -> std::optional<std::uint64_t> {
        try {
            return CountFileLines(ops, path.c_str());
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    };
    try {
        return std::async(std::launch::async, count);
    } catch (const std::system_error&) {
        // Deferred: the count then runs in the caller's thread on get().
        return std::async(std::launch::deferred, std::move(count));
    }
}

} // namespace rowsmith
