#include "core/convert/block_conversion.h"

#include <algorithm>
#include <cstring>

#include "core/lines/line_splitter.h"

namespace rowsmith {

namespace {

// The case of lines is converted a run of about this many bytes at a time,
// into a buffer that stays in the cache; a longer line makes a run of its own.
constexpr std::size_t kRunBytes = std::size_t{32} << 10;
// What a copy may write past the end of its bytes in the output, and read
// past them in a run of converted lines.
constexpr std::size_t kPad = 64;

// Copies n bytes, k <= n <= 2k, as two overlapping moves of k bytes.
template <std::size_t k>
[[gnu::always_inline]] inline void PutOverlapping(char* to, const char* from, std::size_t n) {
    char a[k], b[k];
    std::memcpy(a, from, k);
    std::memcpy(b, from + n - k, k);
    std::memcpy(to, a, k);
    std::memcpy(to + n - k, b, k);
}

// Copies n bytes without a call for the short pieces a line is made of:
// two overlapping moves cover up to 64 bytes.
[[gnu::always_inline]] inline char* Put(char* to, const char* from, std::size_t n) {
    if (n > 64)
        std::memcpy(to, from, n);
    else if (n > 32)
        PutOverlapping<32>(to, from, n);
    else if (n > 16)
        PutOverlapping<16>(to, from, n);
    else if (n >= 8)
        PutOverlapping<8>(to, from, n);
    else if (n >= 4)
        PutOverlapping<4>(to, from, n);
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// The break after a line: CR LF, LF, or the one it was read with (`kept`).
[[gnu::always_inline]] inline char* PutBreak(char* o, LineBreak lineBreak, const char* kept,
                                             std::size_t keptSize) {
    switch (lineBreak) {
    case LineBreak::CrLf:
        o[0] = '\r';
        o[1] = '\n';
        return o + 2;
    case LineBreak::Lf:
        *o = '\n';
        return o + 1;
    case LineBreak::Keep:
        return Put(o, kept, keptSize);
    }
    return o;
}

// Copies a line's prefix 16 bytes at a time from its start (the last 16
// overlapping). Counting on may have just written a byte or two into it
// (decimal digits do, and other numbers when more than their last
// characters change); read in these pieces rather than by Put()'s two moves
// through the stack, the copy waits less for those writes.
[[gnu::always_inline]] inline char* PutPrefix(char* to, const char* from, std::size_t n) {
    if (n < 16)
        return Put(to, from, n);
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16)
        std::memcpy(to + k, from + k, 16);
    if (k < n)
        std::memcpy(to + n - 16, from + n - 16, 16);
    return to + n;
}

// Where the line that begins at `at` ends: at its first CR or LF, or at
// `end`. The kPad bytes behind `end` may be read.
inline const char* NextBreak(const char* at, const char* end) {
    for (; at < end; at += 64) {
        std::uint64_t cr = 0, lf = 0;
        BreakMasks64(at, cr, lf);
        if (const std::uint64_t breaks = cr | lf; breaks != 0)
            return std::min(at + __builtin_ctzll(breaks), end);
    }
    return end;
}

} // namespace

ByteBlock::ByteBlock(std::size_t capacity) : data_(MakeBigBytes(capacity)), capacity_(capacity) {}

char* ByteBlock::reserveMore(std::size_t n) {
    if (n > capacity_ - size_) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
        BigBytes bigger = MakeBigBytes(capacity);
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void ByteBlock::append(std::string_view bytes) {
    char* at = reserveMore(bytes.size());
    commit(Put(at, bytes.data(), bytes.size()));
}

BlockConverter::BlockConverter(const ConversionSettings& settings, const LeadByteSet& leadBytes,
                               LineBreak lineBreak, LineScope scope, Encoding held)
    : converter_(settings, leadBytes, held), encoding_(held),
      unwritable_(FirstUnwritableLine(settings, held)), lineBreak_(lineBreak),
      scope_(std::move(scope)) {}

void BlockConverter::setEncoding(Encoding held) {
    converter_.setEncoding(held);
    encoding_ = held;
    unwritable_ = FirstUnwritableLine(converter_.settings(), held);
}

BlockConverter::BlockConverter(const ConversionSettings& settings, Encoding held,
                               LineBreak lineBreak, LineScope scope)
    : BlockConverter(settings, LeadBytesFor(HeldEncoding(held)), lineBreak, std::move(scope),
                     held) {}

void BlockConverter::scan(std::string_view text) {
    text_ = text;
    const char* t = text.data();
    const std::size_t n = text.size();
    std::size_t count = 0;
    // Room for the breaks of the next 64 bytes, at most one line each.
    const auto room = [&] {
        if (count + 64 > lines_.size())
            lines_.resize(std::max(2 * lines_.size(), count + 64));
        return lines_.data();
    };
    // 64 bytes at a time: each CR or LF ends a line but an LF right after a
    // CR, whose line the CR ended; a CR right before an LF takes it along.
    std::uint64_t crBefore = 0; // the byte before the block at hand was a CR
    std::size_t at = 0;
    for (; n - at >= 64; at += 64) {
        std::uint64_t cr = 0, lf = 0;
        BreakMasks64(t + at, cr, lf);
        const std::uint64_t lfNext =
            (lf >> 1) | (at + 64 < n && t[at + 64] == '\n' ? 1ULL << 63 : 0);
        const std::uint64_t crLf = cr & lfNext;
        std::uint64_t ends = (cr | lf) & ~(lf & ((cr << 1) | crBefore));
        crBefore = cr >> 63;
        Line* out = room() + count;
        for (; ends != 0; ends &= ends - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
            const std::size_t end = at + bit;
            out->end = end;
            out->next = end + 1 + ((crLf >> bit) & 1);
            ++out;
        }
        count = static_cast<std::size_t>(out - lines_.data());
    }
    for (; at < n; ++at) {
        const char c = t[at];
        if (c == '\n' && crBefore) {
            crBefore = 0;
            continue;
        }
        crBefore = c == '\r';
        if (c == '\r' || c == '\n') {
            room()[count++] = {at, at + 1 + (c == '\r' && at + 1 < n && t[at + 1] == '\n')};
        }
    }
    const std::size_t begin = count == 0 ? 0 : lines_[count - 1].next;
    if (begin < n)
        room()[count++] = {n, n};
    lineCount_ = count;

    matched_.clear();
    if (scope_.matches) {
        matched_.reserve(count);
        std::size_t start = 0;
        for (std::size_t i = 0; i < count; ++i) {
            matched_.push_back(scope_.matches(text.substr(start, lines_[i].end - start)) ? 1 : 0);
            start = lines_[i].next;
        }
    }
}

std::uint64_t BlockConverter::place(std::uint64_t firstLine, std::uint64_t scopedBefore) {
    converter_.seekOrdinal(scopedBefore);
    everyLine_ = !scope_.ranges && !scope_.matches;
    const auto refuse = [&](std::uint64_t scoped) {
        if (!unwritable_ || *unwritable_ < scopedBefore || *unwritable_ - scopedBefore >= scoped)
            return;
        std::uint64_t line = *unwritable_ - scopedBefore; // among this block's lines in scope
        if (!everyLine_)
            for (std::size_t i = 0;; ++i)
                if (inScope_[i] && line-- == 0) {
                    line = i;
                    break;
                }
        throw UnwritableNumber(converter_.settings(), encoding_, *unwritable_,
                               firstLine + line + 1);
    };
    if (everyLine_) {
        refuse(lineCount_);
        return lineCount_;
    }
    inScope_.assign(lineCount_, 1);
    if (scope_.ranges) {
        const auto& ranges = *scope_.ranges;
        auto range = std::lower_bound(
            ranges.begin(), ranges.end(), firstLine,
            [](const LineSelection::Range& r, std::uint64_t line) { return r.last < line; });
        for (std::size_t i = 0; i < lineCount_; ++i) {
            const std::uint64_t index = firstLine + i;
            while (range != ranges.end() && range->last < index)
                ++range;
            inScope_[i] = range != ranges.end() && range->first <= index;
        }
    }
    if (scope_.matches)
        for (std::size_t i = 0; i < lineCount_; ++i)
            inScope_[i] = inScope_[i] && matched_[i];
    const auto scoped = static_cast<std::uint64_t>(std::count(inScope_.begin(), inScope_.end(), 1));
    refuse(scoped);
    return scoped;
}

bool BlockConverter::convertEachLine(ByteBlock& out, std::size_t flushAt,
                                     const std::function<void(ByteBlock&)>& flush) {
    const char* const text = text_.data();
    const char* const inScope = everyLine_ ? nullptr : inScope_.data();
    bool tooWide = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < lineCount_; ++i) {
        const Line line = lines_[i];
        const std::string_view bytes(text + begin, line.end - begin);
        std::string_view converted = bytes;
        if (!inScope || inScope[i]) {
            lineBytes_.clear();
            tooWide |= converter_.appendConverted(bytes, lineBytes_);
            converted = lineBytes_;
        }
        if (!out.empty() && out.size() >= flushAt)
            flush(out);
        char* o = out.reserveMore(converted.size() + 2 + kPad);
        o = Put(o, converted.data(), converted.size());
        o = PutBreak(o, lineBreak_, text + line.end, line.next - line.end);
        out.commit(o);
        begin = line.next;
    }
    return tooWide;
}

bool BlockConverter::convert(ByteBlock& out, std::size_t flushAt,
                             const std::function<void(ByteBlock&)>& flush) {
    const CaseMapper& mapper = converter_.caseMapper();
    // Character kinds change the length of a line. A whole run takes them at
    // once (no line here holds a CR or an LF, and none is converted, so
    // those of the run end its converted lines too), and then its case.
    const KindMapper& kinds = converter_.kindMapper();
    const bool kindsOfLines = !kinds.changesNothing();
    // Replacing text: the lines a rule may change (with texts searched as
    // bytes, those in which they are found; with a pattern, every line) are
    // replaced on their own, and take the room they need. With kinds changed
    // too, each line goes through the converter.
    const bool screened = converter_.replaces();
    const bool screensBytes = screened && converter_.replacesByBytes();
    if (screened && kindsOfLines)
        return convertEachLine(out, flushAt, flush);
    const bool kindsOfRuns = kindsOfLines && converter_.convertsText();
    const std::size_t growth = kindsOfLines ? KindMapper::kMostGrowth : 1;
    // With the case of whole runs converted ahead, each line is one copy;
    // otherwise (a line break could be part of a character, or renumbering
    // reads each line as it was) line by line.
    const bool caseOfRuns = !mapper.changesNothing() && converter_.convertsText();
    const bool caseOfLines = !mapper.changesNothing() && !converter_.convertsText();
    const std::string_view tail = converter_.tail();
    const std::size_t perLine = converter_.prefixBound() + tail.size() + 2;
    const char* const text = text_.data();
    const Line* const lines = lines_.data();
    const std::size_t count = lineCount_;
    const char* const inScope = everyLine_ ? nullptr : inScope_.data();
    const LineBreak lineBreak = lineBreak_;
    const bool renumbers = converter_.renumbers();
    bool tooWide = false;

    for (std::size_t first = 0; first < count;) {
        // A run of lines: up to kRunBytes, or one longer line.
        const std::size_t runBegin = first == 0 ? 0 : lines[first - 1].next;
        std::size_t last = first + 1;
        while (last < count && lines[last].next - runBegin <= kRunBytes)
            ++last;
        const std::size_t runBytes = lines[last - 1].next - runBegin;

        const bool anyInScope =
            !inScope || std::find(inScope + first, inScope + last, 1) != inScope + last;
        if (screened && !screensBytes) {
            replaced_.assign(last - first, 1);
        } else if (screened) {
            hits_.clear();
            if (anyInScope)
                converter_.replaceCandidates(std::string_view(text + runBegin, runBytes), hits_);
            replaced_.assign(last - first, 0);
            std::size_t k = first;
            for (const std::size_t hit : hits_) {
                while (runBegin + hit >= lines[k].next && k + 1 < last)
                    ++k;
                replaced_[k - first] = 1;
            }
        }
        // The lines in scope are copied from here, at their offsets in the run.
        const char* source = text + runBegin;
        bool padded = false;          // 64 bytes may be read past a line's end
        const char* kinded = nullptr; // the run with its kinds converted
        const char* kindedEnd = nullptr;
        if (kindsOfRuns && anyInScope) {
            if (converted_.size() < runBytes * KindMapper::kMostGrowth + kPad)
                converted_.resize(runBytes * KindMapper::kMostGrowth + kPad);
            char* end = kinds.convertTo(std::string_view(source, runBytes), converted_.data(),
                                        text_.size() - runBegin - runBytes);
            const auto bytes = static_cast<std::size_t>(end - converted_.data());
            if (caseOfRuns) {
                bool firstIsTrail = false;
                mapper.convertText(converted_.data(), bytes, firstIsTrail);
            }
            kinded = converted_.data();
            kindedEnd = end;
            padded = true;
        } else if (caseOfRuns && anyInScope) {
            if (converted_.size() < runBytes + kPad)
                converted_.resize(runBytes + kPad);
            bool firstIsTrail = false;
            mapper.convertText(source, converted_.data(), runBytes, firstIsTrail);
            source = converted_.data();
            padded = true;
        }

        if (!out.empty() && out.size() >= flushAt)
            flush(out);
        char* o = out.reserveMore(runBytes * growth + (last - first) * perLine + kPad);
        std::size_t begin = runBegin;
        for (std::size_t i = first; i < last; ++i) {
            const Line line = lines[i];
            std::size_t length = line.end - begin;
            // The line converted, when its run was converted whole.
            const char* kindedLine = kinded;
            std::size_t kindedLength = 0;
            if (kinded) {
                const char* end = NextBreak(kinded, kindedEnd);
                kindedLength = static_cast<std::size_t>(end - kinded);
                kinded = end + (line.next - line.end);
            }
            if (!inScope || inScope[i]) {
                std::size_t own = begin; // where the line's own text begins
                if (renumbers) {
                    const std::string_view kept =
                        converter_.ownText(std::string_view(text + begin, length));
                    own = static_cast<std::size_t>(kept.data() - text);
                    length = kept.size();
                }
                // The line's own text replaced, when a rule may change it.
                const bool replacing = screened && replaced_[i - first];
                std::string_view replaced;
                if (replacing) {
                    replaced = converter_.replacedText(std::string_view(text + own, length));
                    out.commit(o);
                    o = out.reserveMore(replaced.size() + runBytes + (last - i) * perLine + kPad);
                }
                const LineConverter::PrefixParts prefix = converter_.prefixParts();
                tooWide |= converter_.prefixTooWide();
                char* const start = o;
                o = PutPrefix(o, prefix.front.data(), prefix.front.size());
                if (prefix.ones) {
                    if (prefix.onesSize == 2)
                        std::memcpy(start + prefix.onesAt, prefix.ones, 2);
                    else
                        std::memcpy(start + prefix.onesAt, prefix.ones, 3);
                }
                if (prefix.piece) {
                    std::memcpy(o, prefix.piece, 16);
                    o = Put(o + prefix.pieceSize, prefix.back.data(), prefix.back.size());
                }
                converter_.advance();
                const char* from = kindedLine ? kindedLine : source + (own - runBegin);
                std::size_t written = kindedLine ? kindedLength : length;
                if (replacing) {
                    written = replaced.size();
                    std::memcpy(o, replaced.data(), written);
                    if (caseOfRuns)
                        mapper.convertInPlace(o, written);
                } else if (kindsOfLines && !kindedLine) {
                    written =
                        static_cast<std::size_t>(kinds.convertTo(std::string_view(from, length), o,
                                                                 text_.size() - own - length) -
                                                 o);
                } else if (padded) {
                    // 64 bytes at once cover most lines; the rest 16 at a time.
                    std::memcpy(o, from, 64);
                    for (std::size_t k = 64; k < written; k += 16)
                        std::memcpy(o + k, from + k, 16);
                } else {
                    Put(o, from, length);
                }
                if (caseOfLines)
                    mapper.convertInPlace(o, written);
                o += written;
                o = Put(o, tail.data(), tail.size());
            } else {
                o = Put(o, text + begin, length);
            }
            o = PutBreak(o, lineBreak, text + line.end, line.next - line.end);
            begin = line.next;
        }
        out.commit(o);
        first = last;
    }
    return tooWide;
}

bool BlockConverter::convertAll(std::string_view text, ByteBlock& out) {
    scan(text);
    place(0, 0);
    return convert(out, static_cast<std::size_t>(-1), [](ByteBlock&) {});
}

} // namespace rowsmith
