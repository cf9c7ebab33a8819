/*
 * Keeps a list of lines as byte segments plus blocks of packed 64-bit index entries, both held
 * through shared pointers so that copies of a list share them until one of them changes. Every
 * change goes through mutableStore, which gives this list a Store of its own, and then through
 * writableBlock or tail, which give it a private index block or a private segment to write to.
 * Each line's bytes are followed by CR LF in their segment. An entry holds the line's position,
 * its LineEnd and its length, and lengths too long for the field are kept aside in longLengths
 * under their position. Per-segment live counts and deadBytes track unused bytes, so that set,
 * tail and Rewriter::finish can drop segments, rebase positions to 0, or compact every line into
 * one packed segment.
 */
#include "core/lines/line_list.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace rowsmith {

// One empty Store is shared by every fresh, cleared or moved-from list. The static copy always
// holds it too, so its use count stays above 1, mutableStore copies it before any change, and it
// is never written.
const std::shared_ptr<LineList::Store>& LineList::EmptyStore() {
    static const std::shared_ptr<Store> empty = std::make_shared<Store>();
    return empty;
}

LineList::LineList() : store_(EmptyStore()) {}

// The moved-from list gets the empty store rather than null, so every member stays usable on it.
LineList::LineList(LineList&& other) noexcept : store_(std::move(other.store_)) {
    other.store_ = EmptyStore();
}

LineList& LineList::operator=(LineList&& other) noexcept {
    if (this != &other) {
        store_ = std::move(other.store_);
        other.store_ = EmptyStore();
    }
    return *this;
}

LineList::LineList(std::initializer_list<std::string_view> lines) : LineList() {
    for (std::string_view line : lines)
        append(line);
}

// A Store held only by this list is changed in place.
LineList::Store& LineList::mutableStore() {
    // The copy shares the segments and index blocks; each is copied or left
    // behind only when this list changes it.
    if (store_.use_count() > 1)
        store_ = std::make_shared<Store>(*store_);
    return *store_;
}

// Returns the segment that new bytes go into, and it is always one that only this Store holds, so
// appending never shows through to other lists.
ByteBuffer& LineList::Store::tail() {
    // A shared last segment none of whose lines this list uses (room reserved
    // for lines that never came) is left to the lists that use it.
    if (!segments.empty() && segments.back().live == 0 && segments.back().bytes.use_count() > 1) {
        // With live at 0 and no open line, the whole segment was counted dead, so it leaves the
        // dead count as it leaves the list.
        deadBytes -= segments.back().bytes->size();
        segments.pop_back();
    }
    if (segments.empty() || segments.back().bytes.use_count() > 1) {
        // A new segment takes the positions right after the last one's end, so positions only
        // grow. Segments at 0 with 100 bytes and at 100 with 50 bytes give the next one a start of
        // 150.
        std::uint64_t start = 0;
        if (!segments.empty()) {
            const Segment& last = segments.back();
            start = last.start + last.bytes->size();
            std::uint64_t held = 0;
            for (const Segment& seg : segments)
                held += seg.bytes->size();
            // The places of segments given back add up pass after pass.
            if (start > 4 * held && lines > 0 && !openStart) {
                // compact leaves one segment built fresh, so it is already this Store's own.
                compact();
                return *segments.back().bytes;
            }
            // A second segment means the bytes no longer form one file image.
            packed = false;
        }
        segments.push_back({start, std::make_shared<ByteBuffer>()});
    }
    return *segments.back().bytes;
}

// When one segment remains but starts past 0, shifts every entry's position and every long-length
// key down by its start, since checkInvariants requires a lone segment at 0. With several
// segments, positions stay as they are.
void LineList::Store::rebase() {
    if (segments.size() != 1 || segments.front().start == 0)
        return;
    const std::uint64_t shift = segments.front().start;
    // Positions sit above kPositionShift in an entry, so subtracting the shifted amount moves only
    // the position. Every position is at least the segment's start, so nothing borrows into the
    // end and length bits.
    const std::uint64_t moved = shift << kPositionShift;
    // Only blocks that hold lines are touched; blocks reserved ahead are empty.
    const std::size_t used = (lines + kBlockLines - 1) >> kBlockBits;
    for (std::size_t b = 0; b < used; ++b)
        for (std::uint64_t& entry : writableBlock(b))
            entry -= moved;
    if (!longLengths.empty()) {
        std::unordered_map<std::uint64_t, std::uint64_t> rebased;
        for (const auto& [position, length] : longLengths)
            rebased.emplace(position - shift, length);
        longLengths = std::move(rebased);
    }
    segments.front().start = 0;
}

// Copy-on-write for one index block: a block shared with another list is replaced by a private
// copy of the same capacity, so later pushes into it do not reallocate.
LineList::Block& LineList::Store::writableBlock(std::size_t block) {
    std::shared_ptr<Block>& b = blocks[block];
    if (b.use_count() > 1) {
        auto copy = std::make_shared<Block>();
        copy->reserve(b->capacity());
        copy->assign(b->begin(), b->end());
        b = std::move(copy);
    }
    return *b;
}

// Position goes in the high bits, the LineEnd above kLengthBits, and the length below. A length
// that reaches kLongLength is kept in longLengths under the position, and the field holds
// kLongLength, all length bits set, as a marker.
std::uint64_t LineList::Store::entryFor(std::uint64_t position, std::uint64_t length, LineEnd end) {
    if (length >= kLongLength) {
        longLengths[position] = length;
        length = kLongLength;
    }
    return position << kPositionShift |
           std::uint64_t{static_cast<std::uint8_t>(end)} << kLengthBits | length;
}

void LineList::Store::addBlock() {
    // A list that has filled a block goes on in whole blocks.
    auto fresh = std::make_shared<Block>();
    // The first block starts at reservedLines entries, at least 16 and at most kBlockLines, so a
    // small list keeps a small block.
    fresh->reserve(blocks.empty() ? std::min(std::max<std::size_t>(reservedLines, 16), kBlockLines)
                                  : kBlockLines);
    blocks.push_back(std::move(fresh));
}

// Records a line whose bytes already lie at `position` in the tail segment. The +2 counts the CR
// LF written behind it, which is live along with the line.
void LineList::Store::push(std::uint64_t position, std::uint64_t length, LineEnd end) {
    // Lines fill blocks in order, so a line count that is a multiple of kBlockLines needs a new
    // block, unless reserve already made it.
    const std::size_t block = lines >> kBlockBits;
    if (block == blocks.size())
        addBlock();
    writableBlock(block).push_back(entryFor(position, length, end));
    otherEnds += end != LineEnd::CrLf;
    ++lines;
    lineBytes += length;
    segments.back().live += length + 2;
}

// Points line i at new bytes already written to the tail. The old length is read back, its counts
// move from the old segment to the dead count, and the line's end is kept.
void LineList::Store::set(std::size_t i, std::uint64_t position, std::uint64_t length) {
    std::uint64_t& entry = writableBlock(i >> kBlockBits)[i & kBlockMask];
    const std::uint64_t oldPosition = entry >> kPositionShift;
    std::uint64_t oldLength = entry & kLongLength;
    // For a long line, the real length is kept aside under the old position. It is erased before
    // entryFor, which may store a new one under the new position.
    if (oldLength == kLongLength) {
        const auto found = longLengths.find(oldPosition);
        oldLength = found->second;
        longLengths.erase(found);
    }
    entry = entryFor(position, length, EndOf(entry));
    lineBytes -= oldLength;
    lineBytes += length;
    // The line now lies out of order, at the tail.
    packed = false;
    segments.back().live += length + 2;

    const auto old = segmentOf(oldPosition);
    old->live -= oldLength + 2;
    deadBytes += oldLength + 2;
    // A segment none of whose lines is used any more goes (unless new lines go
    // there); copies that still use it keep it.
    if (old->live == 0 && old != segments.end() - 1) {
        deadBytes -= old->bytes->size();
        segments.erase(old);
        // If only the tail is left after the erase, its positions go back to 0.
        rebase();
    }
    // Compaction needs at least kMinDeadBytes dead and more dead bytes than live ones. For
    // example, 3 lines of 10 bytes are 36 live bytes, so 37 dead bytes trigger it, if that reaches
    // kMinDeadBytes.
    if (deadBytes >= kMinDeadBytes && deadBytes > lineBytes + 2 * lines)
        compact();
}

// Walks back from the last segment to the first one whose start is at or below the position. The
// position must not lie before the first segment.
std::vector<LineList::Segment>::iterator LineList::Store::segmentOf(std::uint64_t position) {
    auto seg = segments.end() - 1;
    while (position < seg->start)
        --seg;
    return seg;
}

// Copies every indexed line with its CR LF, in index order, into one fresh buffer at position 0
// and repoints the entries, so the list becomes packed with no dead bytes. The old segments are
// left to any other lists still holding them. For example, lines "ab" and "c" give "ab\r\nc\r\n"
// at positions 0 and 4.
void LineList::Store::compact() {
    const std::uint64_t live = lineBytes + 2 * lines;
    const ByteBuffer& tail = *segments.back().bytes;
    auto fresh = std::make_shared<ByteBuffer>();
    // The room reserved for lines still to come stays.
    fresh->reserve(live + (tail.capacity() - tail.size()));
    std::unordered_map<std::uint64_t, std::uint64_t> freshLengths;
    const std::size_t used = (lines + kBlockLines - 1) >> kBlockBits;
    for (std::size_t b = 0; b < used; ++b) {
        for (std::uint64_t& entry : writableBlock(b)) {
            const std::uint64_t position = entry >> kPositionShift;
            std::uint64_t length = entry & kLongLength;
            const std::uint64_t at = fresh->size();
            if (length == kLongLength) {
                length = longLengths.at(position);
                freshLengths.emplace(at, length);
            }
            fresh->append(bytesAt(position), length);
            fresh->append("\r\n", 2);
            // Only the position changes; the end and the long-length marker stay, and long lengths
            // move to their new keys in freshLengths.
            entry = at << kPositionShift | (entry & (kEndMask | kLongLength));
        }
    }
    longLengths = std::move(freshLengths);
    segments.assign(1, Segment{0, std::move(fresh), live});
    deadBytes = 0;
    packed = true;
}

// Drops only this list's hold on its Store; other lists sharing it keep it whole.
void LineList::clear() {
    store_ = EmptyStore();
}

void LineList::append(std::string_view line, LineEnd end) {
    appendWith([line](ByteBuffer& bytes) { bytes.append(line.data(), line.size()); }, end);
}

// Starts or extends the open line. The first part records the offset in the tail where the line
// starts, and later parts go straight into the same segment without calling tail() again, since a
// new segment or a compaction would split the line or lose it.
void LineList::appendPart(std::string_view bytes) {
    Store& s = mutableStore();
    ByteBuffer& tail = s.openStart ? *s.segments.back().bytes : s.tail();
    if (!s.openStart)
        s.openStart = tail.size();
    tail.append(bytes.data(), bytes.size());
}

// Closes the open line: it is indexed at the tail's start plus the offset of its first part, and
// its length covers every part. Without an open line, this is a plain append.
void LineList::endLine(std::string_view bytes, LineEnd end) {
    Store& s = mutableStore();
    if (!s.openStart)
        return append(bytes, end);
    ByteBuffer& tail = *s.segments.back().bytes;
    tail.append(bytes.data(), bytes.size());
    // The exchange also clears openStart, so the next appendPart starts a new line.
    const std::size_t start = *std::exchange(s.openStart, std::nullopt);
    s.push(s.tailStart() + start, tail.size() - start, end);
    tail.append("\r\n", 2);
}

void LineList::replace(std::size_t i, std::string_view line) {
    Store& s = mutableStore();
    const std::uint64_t entry = (*s.blocks[i >> kBlockBits])[i & kBlockMask];
    const std::uint64_t position = entry >> kPositionShift;
    const std::uint64_t length = entry & kLongLength;
    // Long lengths are excluded because their real length is not in the field. A line of the same
    // length overwrites its bytes without changing any count.
    if (length == line.size() && length != kLongLength) {
        // Same length: in place, when no other list reads that segment.
        auto seg = s.segments.end() - 1;
        while (position < seg->start)
            --seg;
        // A segment shared with a copy would show the change there as well, so in that case the
        // line goes through replaceWith instead.
        if (seg->bytes.use_count() == 1) {
            line.copy(seg->bytes->data() + (position - seg->start), line.size());
            return;
        }
    }
    // The new text goes behind every other line; the old bytes become unused.
    replaceWith(i, [line](ByteBuffer& bytes) { bytes.append(line.data(), line.size()); });
}

// Checking first means that setting an unchanged end does not unshare the Store.
void LineList::setLineEnd(std::size_t i, LineEnd end) {
    if (lineEnd(i) == end)
        return;
    Store& s = mutableStore();
    s.setEnd(s.writableBlock(i >> kBlockBits)[i & kBlockMask], end);
}

// Gives each line of this list the end of the same line in `from`, up to the shorter list. When
// both lists have only CR LF ends, there is nothing to change.
void LineList::copyLineEnds(const LineList& from) {
    if (from.store_->otherEnds == 0 && store_->otherEnds == 0)
        return;
    Store& s = mutableStore();
    const Store& f = *from.store_;
    const std::size_t lines = std::min(s.lines, f.lines);
    // b << kBlockBits is the first line of block b.
    for (std::size_t b = 0; b << kBlockBits < lines; ++b) {
        const Block& source = *f.blocks[b];
        // Entries past the shorter block of the two are left alone.
        const std::size_t n = std::min(s.blocks[b]->size(), source.size());
        // A block whose entries end as the source's already stays shared.
        const Block& mine = *s.blocks[b];
        std::size_t k = 0;
        while (k < n && (mine[k] & kEndMask) == (source[k] & kEndMask))
            ++k;
        if (k == n)
            continue;
        Block& block = s.writableBlock(b);
        for (; k < n; ++k)
            s.setEnd(block[k], EndOf(source[k]));
    }
}

// Makes room for `lines` lines and `bytes` bytes in all. Every index block is built now, and the
// tail gets room for `bytes` less tailStart().
void LineList::reserve(std::size_t lines, std::size_t bytes) {
    Store& s = mutableStore();
    s.reservedLines = lines;
    // The blocks are made now (their pages come when written), so that the
    // room can be got ready ahead.
    s.blocks.reserve((lines >> kBlockBits) + 1);
    while (s.blocks.size() * kBlockLines < lines)
        s.addBlock();
    ByteBuffer& tail = s.tail();
    const std::size_t held = static_cast<std::size_t>(s.tailStart());
    if (bytes > held)
        tail.reserve(bytes - held);
}

// Adds room for `bytes` more beyond what the tail holds; tail() first makes the tail this list's
// own.
void LineList::reserveMore(std::size_t bytes) {
    ByteBuffer& tail = mutableStore().tail();
    tail.reserve(tail.size() + bytes);
}

// Hands a PageWarmer the unused room of the tail, up to `bytes`, and the unfilled room of the
// index blocks that up to `lines` lines will reach, starting from the block of the next line. The
// caller keeps the warmer while filling; it joins on destruction.
PageWarmer LineList::warmReserved(std::size_t bytes, std::size_t lines) {
    Store& s = mutableStore();
    ByteBuffer& tail = s.tail();
    std::vector<std::span<char>> room{
        {tail.data() + tail.size(), std::min(bytes, tail.capacity() - tail.size())}};
    // The index blocks up to `lines` lines will fill.
    const std::size_t blocks = std::min(s.blocks.size(), (lines + kBlockLines - 1) >> kBlockBits);
    for (std::size_t b = s.lines >> kBlockBits; b < blocks; ++b) {
        Block& block = *s.blocks[b];
        // A shared block is copied by writableBlock before it is written, so warming it would
        // fault in pages of a block this list is about to leave.
        if (s.blocks[b].use_count() == 1)
            room.emplace_back(reinterpret_cast<char*>(block.data() + block.size()),
                              (block.capacity() - block.size()) * sizeof(std::uint64_t));
    }
    return PageWarmer(std::move(room));
}

// When packed in one segment, the bytes are the lines in order, each followed by CR LF, as a file
// would hold them. An empty list gives an empty view, and any other list gives no image.
std::optional<std::string_view> LineList::fileImage() const {
    const Store& s = *store_;
    if (s.segments.empty())
        return std::string_view();
    if (!s.packed || s.segments.size() != 1)
        return std::nullopt;
    return std::string_view(*s.segments.front().bytes);
}

// One past the last position used; checkInvariants keeps it within the entry's position bits.
std::uint64_t LineList::positionEnd() const {
    const Store& s = *store_;
    if (s.segments.empty())
        return 0;
    return s.segments.back().start + s.segments.back().bytes->size();
}

// Counts the bytes of lines first to last inclusive, with a CR LF for each, and needs first ≤ last
// < size(). A packed list has its lines back to back, so the result is the last line's end minus
// the first line's position: lines of 3 and 5 bytes at 0 and 5 give 5 + 5 + 2 − 0 = 12. Otherwise
// the lengths are summed.
std::uint64_t LineList::runBytes(std::size_t first, std::size_t last) const {
    const Store& s = *store_;
    const auto entryOf = [&s](std::size_t i) {
        return (*s.blocks[i >> kBlockBits])[i & kBlockMask];
    };
    const auto lengthOf = [&s](std::uint64_t entry) {
        const std::uint64_t length = entry & kLongLength;
        return length == kLongLength ? s.longLengths.at(entry >> kPositionShift) : length;
    };
    if (s.packed) {
        const std::uint64_t end = entryOf(last);
        return (end >> kPositionShift) + lengthOf(end) + 2 - (entryOf(first) >> kPositionShift);
    }
    std::uint64_t bytes = 0;
    for (std::size_t i = first; i <= last; ++i)
        bytes += lengthOf(entryOf(i)) + 2;
    return bytes;
}

// Returns the bytes, CR LFs included, of the longest run of at most `most` lines from `first` that
// lie back to back in one segment, and sets count to their number. With crLfEndsOnly, the run
// stops at a line with any other end, and it is empty with count 0 if the first line has one.
std::string_view LineList::runFrom(std::size_t first, std::size_t most, bool crLfEndsOnly,
                                   std::size_t& count) const {
    const Store& s = *store_;
    count = 0;
    // A `first` at or past the end makes most 0, which gives an empty run.
    most = std::min(most, s.lines > first ? s.lines - first : 0);
    if (most == 0)
        return {};
    const auto lengthOf = [&s](std::uint64_t entry) {
        const std::uint64_t length = entry & kLongLength;
        return length == kLongLength ? s.longLengths.at(entry >> kPositionShift) : length;
    };
    const auto ends = [crLfEndsOnly](std::uint64_t entry) {
        return !crLfEndsOnly || EndOf(entry) == LineEnd::CrLf;
    };
    const std::uint64_t firstEntry = (*s.blocks[first >> kBlockBits])[first & kBlockMask];
    if (!ends(firstEntry))
        return {};
    const std::uint64_t start = firstEntry >> kPositionShift;
    const Segment* seg = &s.segments.back();
    while (start < seg->start)
        --seg;
    // A line lies whole in one segment: one that begins before its end is
    // in it.
    const std::uint64_t segmentEnd = seg->start + seg->bytes->size();
    std::uint64_t end = start + lengthOf(firstEntry) + 2;
    count = 1;
    // The outer loop steps one index block at a time, and the inner loop goes through that block's
    // entries until the first line out of place.
    while (count < most) {
        const std::size_t i = first + count;
        const Block& block = *s.blocks[i >> kBlockBits];
        const std::size_t k0 = i & kBlockMask;
        const std::size_t k1 = std::min(block.size(), k0 + (most - count));
        std::size_t k = k0;
        for (; k < k1; ++k) {
            const std::uint64_t entry = block[k];
            // A new segment starts right at the previous one's end position, so a next line at
            // segmentEnd has the expected position yet lies in other memory; the segmentEnd check
            // stops the run there.
            if ((entry >> kPositionShift) != end || end >= segmentEnd || !ends(entry))
                break;
            end += lengthOf(entry) + 2;
        }
        count += k - k0;
        if (k < k1)
            break;
    }
    return std::string_view(seg->bytes->data() + (start - seg->start), end - start);
}

// Takes this list's own Store and tail at the start. freshTail_ records whether the tail was still
// empty, which is one condition for packed in finish.
LineList::Rewriter::Rewriter(LineList& list)
    : store_(list.mutableStore()), tail_(&store_.tail()), tailStart_(store_.tailStart()),
      freshTail_(tail_->empty()) {}

// Unshares the index blocks of lines first to last ahead of a rewrite. A range starting past the
// end does nothing, and one running past it is cut at the last line.
void LineList::Rewriter::willRewrite(std::size_t first, std::size_t last) {
    if (first >= store_.lines)
        return;
    last = std::min(last, store_.lines - 1);
    for (std::size_t b = first >> kBlockBits; b <= last >> kBlockBits; ++b)
        store_.writableBlock(b);
}

// The raw pointer stays valid only while the block is neither copied nor grown.
void LineList::Rewriter::enterBlock(std::size_t block) {
    entries_ = store_.writableBlock(block).data();
    block_ = block;
}

// Moves the bytes counted for old lines in the current old segment from its live count to the dead
// count.
void LineList::Rewriter::settleSegment() {
    if (oldBytes_ == 0)
        return;
    store_.segments[oldSegment_].live -= oldBytes_;
    store_.deadBytes += oldBytes_;
    oldBytes_ = 0;
}

// Settles the segment left behind, then records which segment holds `position` and the span of
// positions it covers.
void LineList::Rewriter::enterSegment(std::uint64_t position) {
    settleSegment();
    oldSegment_ = static_cast<std::size_t>(store_.segmentOf(position) - store_.segments.begin());
    const Segment& seg = store_.segments[oldSegment_];
    oldStart_ = seg.start;
    oldEnd_ = seg.start + seg.bytes->size();
}

// A long length must be kept for `position`; it is removed as the line gets a new entry.
std::uint64_t LineList::Rewriter::takeLongLength(std::uint64_t position) {
    const auto found = store_.longLengths.find(position);
    const std::uint64_t length = found->second;
    store_.longLengths.erase(found);
    return length;
}

// Settles the counts, drops segments whose lines have all moved, decides packed, and then compacts
// or rebases as set does.
void LineList::Rewriter::finish() {
    settleSegment();
    Store& s = store_;
    // The bytes written to the tail during the rewrite are counted live there.
    s.segments.back().live += written_;
    written_ = 0;
    // With nothing rewritten, segments, packed and positions stay as they were.
    if (rewritten_ == 0)
        return;
    // The segments none of whose lines is used any more go (copies that
    // still use them keep them); the one new lines go to stays.
    for (auto seg = s.segments.begin(); seg != s.segments.end() - 1;) {
        if (seg->live == 0) {
            s.deadBytes -= seg->bytes->size();
            seg = s.segments.erase(seg);
        } else {
            ++seg;
        }
    }
    // Every line rewritten in order into a segment of its own: the file image.
    s.packed = inOrder_ && rewritten_ == s.lines && freshTail_ && s.segments.size() == 1;
    if (s.deadBytes >= kMinDeadBytes && s.deadBytes > s.lineBytes + 2 * s.lines)
        s.compact();
    else
        s.rebase();
}

// Rebuilds every count from the index and the segments, and throws std::logic_error naming the
// first rule broken: for segments, their order, overlap and idle segments other than the tail; for
// index blocks, their sizes; for lines, their bounds, the CR LF behind each and any shared bytes;
// then the counts, and compaction left undone.
void LineList::checkInvariants() const {
    const Store& s = *store_;
    const auto fail = [](const std::string& what) { throw std::logic_error("LineList: " + what); };
    const auto n = [](std::uint64_t value) { return std::to_string(value); };

    // Segments.
    std::uint64_t held = 0;
    for (std::size_t k = 0; k < s.segments.size(); ++k) {
        const Segment& seg = s.segments[k];
        if (!seg.bytes)
            fail("segment " + n(k) + " has no bytes");
        const std::uint64_t end = seg.start + seg.bytes->size();
        held += seg.bytes->size();
        if (k + 1 < s.segments.size() && end > s.segments[k + 1].start)
            fail("segment " + n(k) + " (positions " + n(seg.start) + " to " + n(end) +
                 ") runs into segment " + n(k + 1) + " at " + n(s.segments[k + 1].start));
        if (seg.live > seg.bytes->size())
            fail("segment " + n(k) + " counts " + n(seg.live) + " live bytes of " +
                 n(seg.bytes->size()));
        if (k + 1 < s.segments.size() && seg.live == 0)
            fail("segment " + n(k) + " holds no line but is kept");
    }
    if (s.segments.empty() && (s.lines > 0 || s.openStart))
        fail("no segment holds the " + n(s.lines) + " lines");
    if (s.segments.size() == 1 && s.segments.front().start != 0)
        fail("the only segment starts at position " + n(s.segments.front().start) + ", not 0");
    // Positions must fit in the 64 − kPositionShift bits above the end and length fields.
    if (positionEnd() > std::uint64_t{1} << (64 - kPositionShift))
        fail("positions reach " + n(positionEnd()) + ", past what an index entry holds");
    std::uint64_t openBytes = 0;
    if (s.openStart) {
        const std::uint64_t size = s.segments.back().bytes->size();
        if (*s.openStart > size)
            fail("the open line starts at " + n(*s.openStart) + " of a segment of " + n(size));
        openBytes = size - *s.openStart;
    }

    // Index.
    const std::size_t usedBlocks = (s.lines + kBlockLines - 1) >> kBlockBits;
    if (s.blocks.size() < usedBlocks)
        fail(n(s.blocks.size()) + " index blocks for " + n(s.lines) + " lines");
    // Blocks past the used ones must be empty, since reserve builds them ahead.
    for (std::size_t b = 0; b < s.blocks.size(); ++b) {
        const std::size_t first = b << kBlockBits;
        const std::size_t expected =
            s.lines > first ? std::min(kBlockLines, s.lines - first) : std::size_t{0};
        if (!s.blocks[b])
            fail("index block " + n(b) + " is missing");
        if (s.blocks[b]->size() != expected)
            fail("index block " + n(b) + " holds " + n(s.blocks[b]->size()) + " entries, not " +
                 n(expected));
    }

    // Lines.
    std::vector<std::uint64_t> live(s.segments.size(), 0);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans; // [position, end) of each line
    spans.reserve(s.lines);
    std::uint64_t lineBytes = 0;
    std::size_t otherEnds = 0;
    std::size_t longLines = 0;
    std::uint64_t packedAt = s.segments.empty() ? 0 : s.segments.front().start;
    for (std::size_t i = 0; i < s.lines; ++i) {
        const std::uint64_t entry = (*s.blocks[i >> kBlockBits])[i & kBlockMask];
        const std::uint64_t position = entry >> kPositionShift;
        std::uint64_t length = entry & kLongLength;
        if (length == kLongLength) {
            const auto found = s.longLengths.find(position);
            if (found == s.longLengths.end())
                fail("line " + n(i) + " at " + n(position) + " has no length kept aside");
            length = found->second;
            if (length < kLongLength)
                fail("line " + n(i) + " has its length " + n(length) +
                     " kept aside, though it fits the field");
            ++longLines;
        }
        lineBytes += length;
        otherEnds += EndOf(entry) != LineEnd::CrLf;
        // upper_bound finds the first segment starting after the position; the one before it holds
        // the line.
        const auto after =
            std::upper_bound(s.segments.begin(), s.segments.end(), position,
                             [](std::uint64_t p, const Segment& seg) { return p < seg.start; });
        if (after == s.segments.begin())
            fail("line " + n(i) + " at " + n(position) + " lies before every segment");
        const std::size_t k = static_cast<std::size_t>(after - s.segments.begin()) - 1;
        const Segment& seg = s.segments[k];
        const std::uint64_t end = position + length + 2;
        if (end > seg.start + seg.bytes->size())
            fail("line " + n(i) + " (positions " + n(position) + " to " + n(end) +
                 ") runs past the end of segment " + n(k) + " at " +
                 n(seg.start + seg.bytes->size()));
        if (s.openStart && k + 1 == s.segments.size() && end > seg.start + *s.openStart)
            fail("line " + n(i) + " runs into the line still open");
        if (std::string_view(seg.bytes->data() + (position + length - seg.start), 2) != "\r\n")
            fail("line " + n(i) + " is not followed by CR LF");
        if (s.packed && position != packedAt)
            fail("the list is packed, but line " + n(i) + " lies at " + n(position) + ", not at " +
                 n(packedAt));
        packedAt = end;
        live[k] += length + 2;
        spans.emplace_back(position, end);
    }
    // Lines replaced out of place are no longer in index order, so the spans are sorted before
    // neighbours are checked for overlap.
    if (!std::is_sorted(spans.begin(), spans.end()))
        std::sort(spans.begin(), spans.end());
    for (std::size_t j = 1; j < spans.size(); ++j) {
        if (spans[j - 1].second > spans[j].first)
            fail("two lines share the bytes at position " + n(spans[j].first));
    }
    if (longLines != s.longLengths.size())
        fail(n(s.longLengths.size()) + " lengths kept aside for " + n(longLines) + " long lines");

    // Counts.
    if (lineBytes != s.lineBytes)
        fail("the lines hold " + n(lineBytes) + " bytes, counted " + n(s.lineBytes));
    if (otherEnds != s.otherEnds)
        fail(n(otherEnds) + " lines end otherwise than in CR LF, counted " + n(s.otherEnds));

    // Live and dead bytes.
    std::uint64_t liveBytes = 0;
    for (std::size_t k = 0; k < s.segments.size(); ++k) {
        if (live[k] != s.segments[k].live)
            fail("segment " + n(k) + " holds " + n(live[k]) + " bytes of lines, counted " +
                 n(s.segments[k].live));
        liveBytes += live[k];
    }
    // Every held byte belongs to a line, is counted dead, or belongs to the open line.
    if (held != liveBytes + s.deadBytes + openBytes)
        fail(n(held) + " bytes held, but " + n(liveBytes) + " live, " + n(s.deadBytes) +
             " counted dead and " + n(openBytes) + " of the open line");

    // Compaction.
    if (s.deadBytes >= kMinDeadBytes && s.deadBytes > s.lineBytes + 2 * s.lines)
        fail(n(s.deadBytes) + " dead bytes outgrow the lines' " + n(s.lineBytes + 2 * s.lines) +
             " and were not given back");

    // Packed.
    if (s.packed && s.segments.size() > 1)
        fail("the list is packed, but in " + n(s.segments.size()) + " segments");
    if (s.packed && !s.segments.empty() &&
        s.segments.front().bytes->size() != liveBytes + openBytes)
        fail("the list is packed, but its segment holds " + n(s.segments.front().bytes->size()) +
             " bytes for " + n(liveBytes) + " of lines");
}

// Copies each line's text into a string of its own.
std::vector<std::string> LineList::toVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

// Lists sharing one Store are equal at once; otherwise the sizes are compared, then a[i] against
// b[i] for each line.
bool operator==(const LineList& a, const LineList& b) {
    if (a.store_ == b.store_)
        return true;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace rowsmith
