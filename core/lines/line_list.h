// An ordered list of lines, each a byte string without its line break, and
// with the break that ended it when it was read (a LineEnd, CR LF unless told
// otherwise; a replaced line keeps its own).
//
// Built for files of many millions of lines. The bytes of the lines live in a
// few large segments (each line followed by CR LF, so a list built by
// appending is its own file image, whatever breaks the lines had when read);
// the index holds one 8-byte entry per line, its position, break and length,
// in blocks of 256 Ki lines.
//
// Copies share everything until one of them changes, so copying a list into a
// pane or the undo snapshot is O(1). A changed copy still shares what did not
// change: the segments it only reads, and the index blocks without a changed
// line; rewriting some lines of a copy costs those lines and their blocks.
//
// The bytes of a replaced line are given back: a segment that no line of the
// list uses any more is dropped, and when the unused bytes outgrow the lines'
// own the list moves its lines into one new segment (copies that share the
// old segments keep them, unchanged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/lines/big_buffer.h"
#include "core/lines/line_end.h"

namespace rowsmith {

class LineList {
public:
    LineList();
    LineList(std::initializer_list<std::string_view> lines);
    LineList(const LineList&) = default;
    LineList& operator=(const LineList&) = default;
    // A moved-from list is empty.
    LineList(LineList&& other) noexcept;
    LineList& operator=(LineList&& other) noexcept;

    std::size_t size() const { return store_->lines; }
    bool empty() const { return size() == 0; }

    // Line i (0-based); valid until this list next changes.
    std::string_view operator[](std::size_t i) const {
        const Store& s = *store_;
        const std::uint64_t entry = (*s.blocks[i >> kBlockBits])[i & kBlockMask];
        const std::uint64_t position = entry >> kPositionShift;
        std::uint64_t length = entry & kLongLength;
        if (length == kLongLength) [[unlikely]]
            length = s.longLengths.at(position);
        return std::string_view(s.bytesAt(position), length);
    }
    std::string at(std::size_t i) const { return std::string((*this)[i]); }
    // The break that ended line i.
    LineEnd lineEnd(std::size_t i) const {
        return EndOf((*store_->blocks[i >> kBlockBits])[i & kBlockMask]);
    }
    // How many lines end otherwise than in CR LF (with none, the list written
    // with the breaks it was read with is its file image).
    std::size_t otherEnds() const { return store_->otherEnds; }

    void clear();
    void append(std::string_view line, LineEnd end = LineEnd::CrLf);
    // Appends a line whose bytes `write` appends to the string it is given
    // (the list's own buffer, so the line is built in place).
    template <class Write> void appendWith(Write&& write, LineEnd end = LineEnd::CrLf) {
        Store& s = mutableStore();
        ByteBuffer& bytes = s.tail();
        const std::size_t start = bytes.size();
        write(bytes);
        s.push(s.tailStart() + start, bytes.size() - start, end);
        bytes.append("\r\n", 2);
    }
    // Bytes of a line still to come, appended in place behind every other
    // line (a line read in many pieces is never gathered elsewhere);
    // endLine() ends it. A list with a line open must not be copied.
    void appendPart(std::string_view bytes);
    // Ends the line open with its last `bytes` and the break that ended it
    // (or appends them as a line when none is open).
    void endLine(std::string_view bytes, LineEnd end = LineEnd::CrLf);
    // Line i becomes `line` (its break stays); the others stay as they are.
    void replace(std::size_t i, std::string_view line);
    // Line i becomes the bytes `write` appends to the string it is given,
    // built in place behind every other line.
    template <class Write> void replaceWith(std::size_t i, Write&& write) {
        Store& s = mutableStore();
        ByteBuffer& bytes = s.tail();
        const std::size_t start = bytes.size();
        write(bytes);
        const std::size_t length = bytes.size() - start;
        bytes.append("\r\n", 2);
        s.set(i, s.tailStart() + start, length);
    }
    // Line i ended by `end` from now on.
    void setLineEnd(std::size_t i, LineEnd end);
    // Every line ended as the line of `from` at the same place (lines beyond
    // the shorter list's end stay as they are); costs nothing when both end
    // every line in CR LF.
    void copyLineEnds(const LineList& from);
    class Rewriter;

    // Room for `lines` lines and `bytes` bytes of lines in all.
    void reserve(std::size_t lines, std::size_t bytes);
    // Room for `bytes` more bytes of new or replaced lines.
    void reserveMore(std::size_t bytes);
    // Gets the first `bytes` of the room reserved for new lines ready while
    // they are written, and the index room reserved for up to `lines` lines
    // in all; the list must not be destroyed while the result lives.
    PageWarmer warmReserved(std::size_t bytes, std::size_t lines = 0);

    // The whole list as written to a file with CR LF after every line (see
    // otherEnds() for its own breaks), when the buffer holds exactly that;
    // empty otherwise.
    std::optional<std::string_view> fileImage() const;
    // Bytes of the list as written to a file.
    std::uint64_t fileSize() const { return store_->lineBytes + 2 * store_->lines; }
    // Bytes of line text the list keeps: its lines with their CR LF, and those
    // of replaced lines not yet given back.
    std::uint64_t heldBytes() const { return fileSize() + store_->deadBytes; }

    // Where the bytes of a new segment would begin among the list's
    // positions. New bytes go behind the last segment, and segments no line
    // uses any more leave their place unused: the list counts its positions
    // from 0 again once its lines lie in one segment, and moves its lines
    // into one (compacts) before the places in use outgrow its bytes four
    // times, so that passes without end never run out of positions.
    std::uint64_t positionEnd() const;

    // Bytes of lines first..last (inclusive) as written to a file, each with
    // CR LF; at once when those lines lie in order in one segment.
    std::uint64_t runBytes(std::size_t first, std::size_t last) const;

    // The lines from `first` on (at most `most` of them) that lie one right
    // after another in the list's bytes, each with its CR LF: those bytes, a
    // piece of the file image that they make, and in `count` how many lines
    // they are (at least 1 when `most` is). With `crLfEndsOnly`, only lines
    // that ended in CR LF when read (none when line `first` did not). Costs
    // a look at the index entry of each line.
    std::string_view runFrom(std::size_t first, std::size_t most, bool crLfEndsOnly,
                             std::size_t& count) const;

    // Visits the pieces of memory the list holds: its segments of bytes and
    // its index blocks, each as visit(piece, bytes) with the address that
    // names it (copies that share a piece name the same one) and the bytes
    // it takes, room reserved included. What copies share is thus told
    // apart from what one of them alone holds.
    template <class Visit> void forEachPiece(Visit&& visit) const {
        for (const Segment& segment : store_->segments)
            visit(static_cast<const void*>(segment.bytes.get()),
                  std::uint64_t{segment.bytes->capacity()});
        for (const std::shared_ptr<Block>& block : store_->blocks)
            visit(static_cast<const void*>(block.get()),
                  std::uint64_t{block->capacity() * sizeof(std::uint64_t)});
    }

    std::vector<std::string> toVector() const;
    // Lists of the same lines are equal, whatever breaks ended them.
    friend bool operator==(const LineList& a, const LineList& b);

    // Checks the bookkeeping of the list's bytes and positions; throws
    // std::logic_error naming the first rule broken. It walks every line, so
    // it is for tests and fuzzers, never for the program's own paths. The
    // rules hold whenever no Rewriter is at work on the list:
    //
    // - Segments: in ascending order of position, none running into the
    //   next; the last one's end (positionEnd()) fits the 38 bits of an index
    //   entry; a list of one segment counts its positions from 0 (rebase); no
    //   lines, no segment needed, but lines need one.
    // - Index: as many entries as lines, every block but the last in use
    //   full, the blocks reserved beyond it empty.
    // - Lines: each lies whole in one segment, followed there by CR LF, and
    //   overlaps no other line nor the line still open (appendPart); the
    //   lengths kept aside are those of the lines whose length field is full
    //   (each 16 MiB - 1 or more), no more and no fewer.
    // - Counts: the line lengths add up to lineBytes, the lines not ended in
    //   CR LF to otherEnds().
    // - Live and dead bytes: each segment's live count is the bytes of its
    //   lines with their CR LF; every segment but the last holds at least one
    //   line (the others are given back); every byte held is live, dead
    //   (counted in deadBytes) or the open line's.
    // - Compaction: the dead bytes never outgrow the lines' own while there
    //   are kMinDeadBytes of them or more (the list compacts first).
    // - Packed: a list marked packed is its own file image: one segment (or
    //   none) of every line with CR LF, in order, and nothing else but the
    //   open line.
    void checkInvariants() const;

private:
    // An index entry: the line's position among all bytes of the list (the
    // upper 38 bits, up to 256 GiB), its LineEnd (2 bits) and its length (the
    // lower 24); a line of 16 MiB - 1 or more has kLongLength there and its
    // length in longLengths.
    static constexpr unsigned kLengthBits = 24;
    static constexpr unsigned kPositionShift = kLengthBits + 2;
    static constexpr std::uint64_t kLongLength = (std::uint64_t{1} << kLengthBits) - 1;
    static constexpr std::uint64_t kEndMask = std::uint64_t{3} << kLengthBits;
    static LineEnd EndOf(std::uint64_t entry) {
        return static_cast<LineEnd>((entry & kEndMask) >> kLengthBits);
    }
    static constexpr unsigned kBlockBits = 18;
    static constexpr std::size_t kBlockLines = std::size_t{1} << kBlockBits;
    static constexpr std::size_t kBlockMask = kBlockLines - 1;
    using Block = BigVector<std::uint64_t>;

    // Unused bytes are given back once there are more of them than the
    // lines' own, and at least this many.
    static constexpr std::uint64_t kMinDeadBytes = std::uint64_t{1} << 20;

    struct Segment {
        std::uint64_t start; // position of its first byte
        std::shared_ptr<ByteBuffer> bytes;
        std::uint64_t live = 0; // bytes of this list's lines in it, CR LF included
    };

    struct Store {
        std::vector<Segment> segments;
        std::vector<std::shared_ptr<Block>> blocks;
        std::unordered_map<std::uint64_t, std::uint64_t> longLengths; // by position
        std::size_t lines = 0;
        std::uint64_t lineBytes = 0; // sum of the line lengths
        std::uint64_t deadBytes = 0; // in the segments, of lines replaced
        std::size_t reservedLines = 0;
        std::size_t otherEnds = 0; // lines whose LineEnd is not CR LF
        bool packed = true;        // one segment == every line + CR LF, in order
        // Where in the last segment the line open (appendPart) begins.
        std::optional<std::size_t> openStart;

        const char* bytesAt(std::uint64_t position) const {
            const Segment* seg = &segments.back();
            while (position < seg->start)
                --seg;
            return seg->bytes->data() + (position - seg->start);
        }
        // The segment new bytes go to: the last one when no other list shares it.
        ByteBuffer& tail();
        std::uint64_t tailStart() const { return segments.back().start; }
        Block& writableBlock(std::size_t block);
        void addBlock();
        // Line `lines` is `length` bytes (and CR LF) at `position` of the
        // last segment, ended by `end`.
        void push(std::uint64_t position, std::uint64_t length, LineEnd end);
        // Line i is now `length` bytes (and CR LF) at `position` of the last
        // segment, its end as it was; the bytes it had are unused from now on.
        void set(std::size_t i, std::uint64_t position, std::uint64_t length);
        // The segment holding `position`.
        std::vector<Segment>::iterator segmentOf(std::uint64_t position);
        // Every line moved, in order, into one new segment.
        void compact();
        // Positions count from 0 again when one segment is left.
        void rebase();
        std::uint64_t entryFor(std::uint64_t position, std::uint64_t length, LineEnd end);
        // Sets the end of the line whose entry is `entry`.
        void setEnd(std::uint64_t& entry, LineEnd end) {
            otherEnds -= EndOf(entry) != LineEnd::CrLf;
            otherEnds += end != LineEnd::CrLf;
            entry = (entry & ~kEndMask) | std::uint64_t{static_cast<std::uint8_t>(end)}
                                              << kLengthBits;
        }
    };
    Store& mutableStore();
    static const std::shared_ptr<Store>& EmptyStore();

    std::shared_ptr<Store> store_;
};

// Rewrites lines of a list in ascending order, each new line built in place
// behind every other line, as replaceWith() does but at a small fixed cost a
// line: made for passes over runs of lines. The lines not rewritten stay as
// they are, shared with the list's copies. Rewriting every line, in order,
// leaves a list that is its own file image again. The list must not be used
// otherwise until finish().
class LineList::Rewriter {
public:
    explicit Rewriter(LineList& list);
    Rewriter(const Rewriter&) = delete;
    Rewriter& operator=(const Rewriter&) = delete;

    // Line i (greater than the one before) becomes the bytes `write`
    // appends to the string it is given.
    template <class Write> void rewrite(std::size_t i, Write&& write) {
        ByteBuffer& bytes = *tail_;
        const std::size_t start = bytes.size();
        write(bytes);
        const std::uint64_t length = bytes.size() - start;
        bytes.append("\r\n", 2);
        if ((i >> kBlockBits) != block_)
            enterBlock(i >> kBlockBits);
        std::uint64_t& entry = entries_[i & kBlockMask];
        const std::uint64_t oldPosition = entry >> kPositionShift;
        std::uint64_t oldLength = entry & kLongLength;
        if (oldLength == kLongLength) [[unlikely]]
            oldLength = takeLongLength(oldPosition);
        entry = store_.entryFor(tailStart_ + start, length, EndOf(entry));
        store_.lineBytes += length;
        store_.lineBytes -= oldLength;
        written_ += length + 2;
        if (oldPosition < oldStart_ || oldPosition >= oldEnd_) [[unlikely]]
            enterSegment(oldPosition);
        oldBytes_ += oldLength + 2;
        inOrder_ = inOrder_ && i == rewritten_;
        ++rewritten_;
    }

    // Lines first..last will be rewritten: the index blocks that hold them
    // become the list's own now, ahead of the work (so that it allocates
    // nothing on the way while other threads fill memory for it).
    void willRewrite(std::size_t first, std::size_t last);

    // Settles the list: the segments no line uses any more are given back,
    // and the unused bytes too when they outgrow the lines' own.
    void finish();

private:
    void enterBlock(std::size_t block);
    void enterSegment(std::uint64_t position);
    void settleSegment();
    std::uint64_t takeLongLength(std::uint64_t position);

    Store& store_;
    ByteBuffer* tail_;
    std::uint64_t tailStart_;
    bool freshTail_; // nothing in the new lines' segment before
    std::size_t block_ = SIZE_MAX;
    std::uint64_t* entries_ = nullptr;
    // The segment that held the last line rewritten, and how many bytes of
    // its lines have been rewritten since it was entered.
    std::size_t oldSegment_ = 0;
    std::uint64_t oldStart_ = 1;
    std::uint64_t oldEnd_ = 0;
    std::uint64_t oldBytes_ = 0;
    std::uint64_t written_ = 0;
    std::size_t rewritten_ = 0;
    bool inOrder_ = true;
};

} // namespace rowsmith
