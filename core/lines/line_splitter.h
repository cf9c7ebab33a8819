// The reading rules of a text file, for text that arrives in pieces.
//
// CR LF, a lone CR and a lone LF each end a line; LF followed by CR ends two.
// A break at the very end adds no empty line after it, text behind the last
// break is the last line, and an empty text has no lines. Every other byte,
// NUL included, belongs to its line.
//
// A caller that wants to know which break ended each line passes a callback
// that also takes a LineEnd (LineEnd::None for a last line without one); the
// others pay nothing for it. A splitter is fed one kind of callback throughout.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <type_traits>

#include "core/lines/big_buffer.h"
#include "core/lines/line_end.h"

namespace rowsmith {

// One bit for each of the 64 bytes at `p` that is a CR, and one for each
// that is an LF (bit i: p[i]).
inline void BreakMasks64(const char* p, std::uint64_t& cr, std::uint64_t& lf) {
    cr = 0;
    lf = 0;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        cr |= static_cast<std::uint64_t>(
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs))))
              << (16 * k);
        lf |= static_cast<std::uint64_t>(
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs))))
              << (16 * k);
    }
#else
    for (int i = 0; i < 64; ++i) {
        cr |= static_cast<std::uint64_t>(p[i] == '\r') << i;
        lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
    }
#endif
}

class LineSplitter {
public:
    // Calls onLine(std::string_view) or onLine(std::string_view, LineEnd) for
    // each line that `chunk` completes.
    template <class OnLine> void feed(std::string_view chunk, OnLine&& onLine) {
        Gathered<OnLine> gathered{partial_, onLine};
        feedPieces(chunk, gathered);
    }

    // The same with the bytes of a line handed on as they come, so that a
    // line spanning many chunks is never gathered here: sink.part(bytes) for
    // bytes of a line that goes on in a later chunk, sink.line(bytes, end)
    // for the last bytes of a line (those of a whole line when no part came
    // before) and the break that ended it.
    template <class Sink> void feedPieces(std::string_view chunk, Sink& sink) {
        const char* p = chunk.data();
        const char* end = p + chunk.size();
        if (p == end)
            return;
        if (pendingCr_) {
            // The line before ended in the CR that ended the last chunk.
            pendingCr_ = false;
            open_ = false;
            if (*p == '\n') {
                ++p;
                sink.line(std::string_view(), LineEnd::CrLf);
            } else {
                sink.line(std::string_view(), LineEnd::Cr);
            }
        }
        while (p != end) {
            const char* brk = findBreak(p, end);
            if (brk == end) {
                sink.part(std::string_view(p, static_cast<std::size_t>(end - p)));
                open_ = true;
                return;
            }
            const std::string_view bytes(p, static_cast<std::size_t>(brk - p));
            if (*brk == '\r' && brk + 1 == end) {
                // LF may come first thing in the next chunk.
                sink.part(bytes);
                open_ = true;
                pendingCr_ = true;
                return;
            }
            const LineEnd lineEnd = *brk == '\n'     ? LineEnd::Lf
                                    : brk[1] == '\n' ? LineEnd::CrLf
                                                     : LineEnd::Cr;
            sink.line(bytes, lineEnd);
            open_ = false;
            p = brk + (lineEnd == LineEnd::CrLf ? 2 : 1);
        }
    }
    // Ends the text of feedPieces(): a line still open ends with it.
    template <class Sink> void finishPieces(Sink& sink) {
        if (open_)
            sink.line(std::string_view(), pendingCr_ ? LineEnd::Cr : LineEnd::None);
        open_ = false;
        pendingCr_ = false;
    }

    // Ends the text: the bytes behind the last break, if any, are its last line.
    template <class OnLine> void finish(OnLine&& onLine) {
        Gathered<OnLine> gathered{partial_, onLine};
        finishPieces(gathered);
    }

    // Splits a whole text at once.
    template <class OnLine> static void Split(std::string_view text, OnLine&& onLine) {
        LineSplitter s;
        s.feed(text, onLine);
        s.finish(onLine);
    }

private:
    // Gathers the pieces of a line that spans chunks, for a callback that
    // takes the break or one that does not.
    template <class OnLine> struct Gathered {
        ByteBuffer& partial;
        OnLine& onLine;
        void part(std::string_view bytes) { partial.append(bytes.data(), bytes.size()); }
        void line(std::string_view bytes, LineEnd lineEnd) {
            if (partial.empty())
                return call(bytes, lineEnd);
            partial.append(bytes.data(), bytes.size());
            call(std::string_view(partial), lineEnd);
            partial.clear();
        }
        void call(std::string_view bytes, LineEnd lineEnd) {
            if constexpr (std::is_invocable_v<OnLine&, std::string_view, LineEnd>)
                onLine(bytes, lineEnd);
            else
                onLine(bytes);
        }
    };

    static const char* findBreak(const char* p, const char* end) {
#if defined(__SSE2__)
        // 16 bytes at a time: the split costs as much as the conversion otherwise.
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int hits =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            if (hits != 0)
                return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
#endif
        for (; p != end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c <= '\r' && (c == '\r' || c == '\n'))
                return p;
        }
        return end;
    }

    // A line that spans pieces; as large as the longest such line, so it
    // takes the allocator of large buffers.
    ByteBuffer partial_;
    bool open_ = false;      // a line goes on in the next chunk
    bool pendingCr_ = false; // ... ended by the CR that ended the last chunk, or by CR LF
};

} // namespace rowsmith
