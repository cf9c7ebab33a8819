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

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <type_traits>

#include "big_buffer.h"
#include "line_end.h"

namespace rowsmith {

class LineSplitter {
public:
    // Calls onLine(std::string_view) or onLine(std::string_view, LineEnd) for
    // each line that `chunk` completes.
    template <class OnLine> void feed(std::string_view chunk, OnLine&& onLine) {
        constexpr bool kEnds = TellsEnds<OnLine>;
        const char* p = chunk.data();
        const char* end = p + chunk.size();
        if (p == end)
            return;
        if constexpr (kEnds) {
            if (pendingCr_) {
                // The line held back at the end of the last chunk: its CR
                // stands alone unless this chunk starts with LF.
                pendingCr_ = false;
                const bool lf = *p == '\n';
                p += lf;
                onLine(std::string_view(partial_), lf ? LineEnd::CrLf : LineEnd::Cr);
                partial_.clear();
            }
        } else if (skipLf_) {
            skipLf_ = false;
            if (*p == '\n')
                ++p;
        }
        while (p != end) {
            const char* brk = findBreak(p, end);
            if (brk == end) {
                partial_.append(p, end);
                return;
            }
            if constexpr (kEnds) {
                LineEnd lineEnd = LineEnd::Lf;
                if (*brk == '\r') {
                    if (brk + 1 == end) {
                        // LF may come first thing in the next chunk.
                        partial_.append(p, brk);
                        pendingCr_ = true;
                        return;
                    }
                    lineEnd = brk[1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
                }
                if (partial_.empty()) {
                    onLine(std::string_view(p, brk - p), lineEnd);
                } else {
                    partial_.append(p, brk);
                    onLine(std::string_view(partial_), lineEnd);
                    partial_.clear();
                }
                p = brk + 1 + (lineEnd == LineEnd::CrLf);
            } else {
                if (partial_.empty()) {
                    onLine(std::string_view(p, brk - p));
                } else {
                    partial_.append(p, brk);
                    onLine(std::string_view(partial_));
                    partial_.clear();
                }
                p = brk + 1;
                if (*brk == '\r') {
                    if (p == end) {
                        skipLf_ = true;
                        return;
                    }
                    if (*p == '\n')
                        ++p;
                }
            }
        }
    }

    // Ends the text: the bytes behind the last break, if any, are its last line.
    template <class OnLine> void finish(OnLine&& onLine) {
        if constexpr (TellsEnds<OnLine>) {
            if (pendingCr_) {
                onLine(std::string_view(partial_), LineEnd::Cr);
            } else if (!partial_.empty()) {
                onLine(std::string_view(partial_), LineEnd::None);
            }
            pendingCr_ = false;
            partial_.clear();
        } else if (!partial_.empty()) {
            onLine(std::string_view(partial_));
            partial_.clear();
        }
        skipLf_ = false;
    }

    // Splits a whole text at once.
    template <class OnLine> static void Split(std::string_view text, OnLine&& onLine) {
        LineSplitter s;
        s.feed(text, onLine);
        s.finish(onLine);
    }

private:
    template <class OnLine>
    static constexpr bool TellsEnds = std::is_invocable_v<OnLine&, std::string_view, LineEnd>;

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
    bool skipLf_ = false; // the last chunk ended in CR: an LF that follows belongs to it
    // With LineEnds told: the last chunk ended in CR, and the line it ends is
    // held in partial_ until the next byte shows which break that is.
    bool pendingCr_ = false;
};

} // namespace rowsmith
